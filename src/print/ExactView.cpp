/*
 * Shows a template the way the printer would print it. PrinterLinesOf turns the header settings
 * and each element into printer command lines tagged with the element they came from. SampleFields
 * makes preview values from the variable and counter definitions, and JustifiedFields fits values
 * a caller supplies to those definitions. DrawAsPrinted renders the lines with those values
 * through TLabelRenderer, looking pictures up through a TGraphicBytes such as the one from
 * PicturesInFolder. It also maps each drawn box back to its element index.
 */
#include "print/ExactView.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "model/DrawList.h"
#include "model/PageSettings.h"
#include "model/Template.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "print/LabelLines.h"
#include "print/PrinterClock.h"
#include "render/ExactBarcode.h"

namespace tessera {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Empty lines are dropped, so every returned line has at least one character; callers index
    // line[0] on that basis.
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string ElementText(const TTemplate& label) {
  TMemoryStream stream;
  label.Elements.SaveToStream(stream);
  return stream.Bytes();
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Variables whose value a numeric barcode (EAN-13, EAN-8, UPC-A) prints: their samples
// must be digits, or the printer would refuse the label.
std::set<int32_t> VariablesInNumericBarcodes(const TTemplate& label) {
  std::set<int32_t> numbers;
  for (const std::string& line : SplitLines(ElementText(label))) {
    // A barcode line is 'B' followed by eight comma-separated fields and then its data; fields[3]
    // holds the symbology code.
    if (line[0] != 'B') continue;
    std::vector<std::string> fields;
    size_t start = 1;
    for (int i = 0; i < 8; ++i) {
      const size_t comma = line.find(',', start);
      if (comma == std::string::npos) break;
      fields.push_back(line.substr(start, comma - start));
      start = comma + 1;
    }
    if (fields.size() < 8) continue;
    const std::string kind = Upper(fields[3]);
    if (kind != "E30" && kind != "E80" && kind != "UA") continue;
    const std::string data = line.substr(start);
    bool quoted = false;
    // Quotes toggle a literal section, so a 'V' inside a quoted string is text and not a variable
    // reference. For data "AB"V05 only V05 is counted, as variable 5.
    for (size_t i = 0; i + 2 < data.size(); ++i) {
      if (data[i] == '"') quoted = !quoted;
      if (!quoted && data[i] == 'V' && std::isdigit(static_cast<unsigned char>(data[i + 1])) &&
          std::isdigit(static_cast<unsigned char>(data[i + 2]))) {
        numbers.insert((data[i + 1] - '0') * 10 + (data[i + 2] - '0'));
      }
    }
  }
  return numbers;
}

std::string SampleText(const TVariable& variable, bool digits) {
  const size_t length = static_cast<size_t>(std::max(variable.Length, 0));
  std::string text;
  if (digits) {
    // The digits cycle 1..9, 0, and the last digit is replaced by a check digit. Length 5 gives
    // "1234" plus the check digit of "1234", while length 1 stays "1".
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('0' + (i + 1) % 10);
    if (length > 1) text.back() = NumericCheckDigit(text.substr(0, length - 1));
    return text;
  }
  // A non-numeric sample is the variable's name cut or padded with 'X' to the field length. Name
  // "Lot" with length 5 gives "LotXX"; a negative length gives "".
  text = variable.Name.substr(0, length);
  text.resize(length, 'X');
  return text;
}

}  // namespace

std::vector<TLabelLine> PrinterLinesOf(const TTemplate& label) {
  std::vector<TLabelLine> lines;
  const int32_t code_page = label.Settings.CodePage;
  TMemoryStream header;
  label.Settings.SaveToStream(header);
  for (const std::string& line : SplitLines(header.Bytes())) {
    // Header lines carry element -1, which marks them as belonging to no element.
    if (IsLabelLine(line)) lines.push_back({ToPrinterCodePage(line, code_page), -1});
  }
  for (int i = 0; i < label.Elements.Count(); ++i) {
    // EmitLine may produce several lines; each one kept carries the same element index.
    for (const std::string& line : SplitLines(label.Elements.Items(i).EmitLine(""))) {
      if (!IsLabelLine(line)) continue;
      lines.push_back({ToPrinterCodePage(line, code_page), i});
    }
  }
  return lines;
}

TLabelFields SampleFields(const TTemplate& label, const std::tm& now) {
  TLabelFields fields;
  const std::set<int32_t> numeric = VariablesInNumericBarcodes(label);
  const TVariableList& variables = label.Settings.Variables;
  for (int i = 0; i < variables.Count(); ++i) {
    const TVariable& v = variables.Items(i);
    fields.variables[v.Number] =
        JustifyValue(SampleText(v, numeric.count(v.Number) > 0), v.Length, v.Align, v.PadChar);
  }
  const TCounterList& counters = label.Settings.Counters;
  for (int i = 0; i < counters.Count(); ++i) {
    const TVariable& c = counters.Items(i);
    // Every counter previews as "1", justified into its field.
    fields.counters[c.Number] = JustifyValue("1", c.Length, c.Align, c.PadChar);
  }
  std::string date_format = "TDDD-ME-Y2", time_format = "TTH-M-S";
  for (const std::string& line : SplitLines(ElementText(label))) {
    // When several elements set a date or time format, the last one wins; without any, the
    // defaults are used.
    if (line.rfind("TD", 0) == 0) date_format = line;
    if (line.rfind("TT", 0) == 0) time_format = line;
  }
  fields.date = FormatDateTime(date_format, now);
  fields.time = FormatDateTime(time_format, now);
  return fields;
}

TLabelFields JustifiedFields(const TTemplate& label, const TLabelFields& values) {
  TLabelFields out = values;
  const TVariableList& variables = label.Settings.Variables;
  for (int i = 0; i < variables.Count(); ++i) {
    const TVariable& v = variables.Items(i);
    // Only values present in `values` are justified; numbers with no definition pass through
    // unchanged.
    auto it = out.variables.find(v.Number);
    if (it != out.variables.end())
      it->second = JustifyValue(it->second, v.Length, v.Align, v.PadChar);
  }
  const TCounterList& counters = label.Settings.Counters;
  for (int i = 0; i < counters.Count(); ++i) {
    const TVariable& c = counters.Items(i);
    auto it = out.counters.find(c.Number);
    if (it == out.counters.end()) continue;
    std::string& text = it->second;
    // A counter wider than its field rolls over: the printer keeps its last digits.
    if (c.Length > 0 && text.size() > static_cast<size_t>(c.Length)) {
      // With length 3, a counter at "1234" becomes "234".
      text = text.substr(text.size() - static_cast<size_t>(c.Length));
    }
    text = JustifyValue(text, c.Length, c.Align, c.PadChar);
  }
  return out;
}

TGraphicBytes PicturesInFolder(const std::string& folder) {
  // Each picture is read once; the renderer keeps pointers to the bytes.
  auto cache = std::make_shared<std::map<std::string, std::string>>();
  return [cache, folder](const std::string& name) -> const std::string* {
    if (auto it = cache->find(name); it != cache->end()) return &it->second;
    namespace fs = std::filesystem;
    const std::string wanted = Upper(name + ".PCX");
    std::error_code error;
    fs::path found;
    // The exact name with ".PCX" is tried first; otherwise the folder is scanned for a
    // case-insensitive match. Directory errors go into `error` and leave the scan empty.
    if (fs::exists(fs::path(folder) / (name + ".PCX"), error))
      found = fs::path(folder) / (name + ".PCX");
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
      if (!found.empty()) break;
      if (Upper(entry.path().filename().string()) == wanted) found = entry.path();
    }
    if (found.empty()) return nullptr;
    try {
      // A picture larger than 64 MiB is refused by LoadFromFile, and this lookup reports it as
      // missing.
      std::string bytes = TMemoryStream::LoadFromFile(found.string(), 64 * 1024 * 1024).Bytes();
      std::string& stored = (*cache)[name];
      stored = std::move(bytes);
      return &stored;
    } catch (const ETessera&) {
      return nullptr;
    }
  };
}

TExactPicture DrawAsPrinted(const TTemplate& label, const TLabelFields& values,
                            const TGraphicBytes& graphics, bool leave_out_missing) {
  TExactPicture out;
  std::vector<std::string> lines;
  std::vector<int> elements;
  for (const TLabelLine& line : PrinterLinesOf(label)) {
    // The picture name is taken between the first and last quote. With leave_out_missing set, a
    // picture line whose picture cannot be found is dropped and its element recorded in LeftOut.
    if (leave_out_missing && line.Text.rfind("GG", 0) == 0) {
      const size_t open = line.Text.find('"'), close = line.Text.rfind('"');
      const std::string name =
          open < close ? line.Text.substr(open + 1, close - open - 1) : std::string();
      if (!graphics || !graphics(name)) {
        out.LeftOut.push_back(line.Element);
        continue;
      }
    }
    lines.push_back(line.Text);
    // Only element lines are listed here, so header lines drawn by the renderer have no entry in
    // `elements`.
    if (line.Element >= 0) elements.push_back(line.Element);
  }
  // Values travel to the printer in its code page too, as the program sends them.
  const int32_t code_page = label.Settings.CodePage;
  TLabelFields sent = values;
  for (auto* list : {&sent.variables, &sent.counters}) {
    for (auto& [number, value] : *list) value = ToPrinterCodePage(value, code_page);
  }
  sent.date = ToPrinterCodePage(sent.date, code_page);
  sent.time = ToPrinterCodePage(sent.time, code_page);
  std::vector<TRect> bounds;
  out.Picture = TLabelRenderer(graphics).RenderUnturned(lines, sent, &bounds);
  // Each element starts with an empty box at its own X,Y, which remains for elements that drew
  // nothing or were left out.
  out.Bounds.resize(static_cast<size_t>(label.Elements.Count()));
  for (int i = 0; i < label.Elements.Count(); ++i) {
    const TPrinterAbstract& element = label.Elements.Items(i);
    out.Bounds[static_cast<size_t>(i)] = {element.X, element.Y, element.X, element.Y};
  }
  // One element line gives one drawn element, in order.
  for (size_t k = 0; k < bounds.size() && k < elements.size(); ++k) {
    out.Bounds[static_cast<size_t>(elements[k])] = bounds[k];
  }
  return out;
}

}  // namespace tessera
