/*
 * Checks a label template against the printer's rules and returns findings tied to lines of the
 * template text. CheckLabel empties the immediate-command lines and hands the rest to TChecker.
 * TChecker first maps header items and elements to their lines, then walks the elements in order.
 * As it goes, a shared context of declared variable and counter lengths and the current date and
 * time formats lets each text and barcode be rebuilt with its references at full width and
 * measured against the label. Overlaps come from CheckFilledLabel, and all findings are
 * stable-sorted by line.
 */
#include "commands/LabelCheck.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>

#include "commands/FilledLabelCheck.h"
#include "commands/TemplateText.h"
#include "image/Pcx.h"
#include "link/Inventory.h"
#include "model/ElementKinds.h"
#include "model/ImmediateCommands.h"
#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterDateTime.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "model/Template.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "print/ExactView.h"
#include "print/PrinterClock.h"
#include "render/BitFont.h"

namespace tessera {

namespace {

// Which line of the text each header item and element was read from, found by the rules
// the readers follow: trimmed non-empty lines, the header up to "FE", elements everywhere.
struct TLineMap {
  // 1-based line numbers of every line whose first byte is an element kind, in text order;
  // SkipPreambles then replaces them with one line per template element.
  std::vector<int> elements;
  // Matched to Settings.Variables by position, so the i-th V line in the header is taken as the
  // i-th declared variable; counters below work the same way.
  std::vector<int> variables;
  std::vector<int> counters;
  int form = 0;  // the FS/FI line that named the form
  int size = 0;  // the Q line that gave the label length
};

// Numbers count every line of the text, blank ones included, so they match what an editor shows.
// Lines that trim to nothing are skipped but still use up a number.
TLineMap MapLines(const std::string& text) {
  TLineMap map;
  const std::vector<std::string> lines = SplitTemplateLines(text);
  bool in_header = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = TrimControls(lines[i]);
    if (line.empty()) continue;
    const int number = static_cast<int>(i + 1);
    if (in_header) {
      // Only the second byte is upper-cased; the first is compared as written, so "fs" names no
      // form while "Fs" does.
      const char second = line.size() > 1
                              ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[1])))
                              : '\0';
      if (line[0] == 'V') map.variables.push_back(number);
      if (line[0] == 'C') map.counters.push_back(number);
      if (line[0] == 'F' && (second == 'S' || second == 'I')) map.form = number;
      // The header ends at the first FE line. That line is still tested as an element below, like
      // every line in and out of the header.
      if (line[0] == 'F' && second == 'E') in_header = false;
      // A later Q line overwrites an earlier one, so the last one counts; the form line works the
      // same way.
      if (line[0] == 'Q') map.size = number;
    }
    if (FindElementKind(line[0])) map.elements.push_back(number);
  }
  return map;
}

// Any index out of range, negative ones included, gives 0, which the findings use for "no line".
int LineAt(const std::vector<int>& lines, int index) {
  return index >= 0 && static_cast<size_t>(index) < lines.size() ? lines[static_cast<size_t>(index)]
                                                                 : 0;
}

// One piece of a data field as the printer reads it: text inside double quotes, or outside
// them a reference (Vnn, Cnn, TD, TT) or a byte printed as it stands.
struct TDataPart {
  enum TKind { Literal, Variable, Counter, Date, Time } kind = Literal;
  std::string text;    // the literal bytes, or the reference as written
  int32_t number = 0;  // of a variable or counter
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Adjacent literal bytes merge into one part. For example, "AB"V01C gives the literal AB, variable
// 1 (text V01), then the literal C, because that C has no two digits after it.
std::vector<TDataPart> SplitData(const std::string& data) {
  std::vector<TDataPart> parts;
  const auto literal = [&parts](const std::string& bytes) {
    if (parts.empty() || parts.back().kind != TDataPart::Literal) parts.push_back({});
    parts.back().text += bytes;
  };
  for (size_t i = 0; i < data.size();) {
    if (data[i] == '"') {
      size_t close = data.find('"', i + 1);
      // With no closing quote, the rest of the data is literal, and i becomes size + 1, which ends
      // the loop.
      if (close == std::string::npos) close = data.size();
      literal(data.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    const char c = data[i];
    // Exactly two digits make a reference, so V123 reads as V12 followed by the literal 3.
    if ((c == 'V' || c == 'C') && i + 2 < data.size() && IsDigit(data[i + 1]) &&
        IsDigit(data[i + 2])) {
      parts.push_back({c == 'V' ? TDataPart::Variable : TDataPart::Counter, data.substr(i, 3),
                       (data[i + 1] - '0') * 10 + (data[i + 2] - '0')});
      i += 3;
    } else if (data.compare(i, 2, "TD") == 0 || data.compare(i, 2, "TT") == 0) {
      parts.push_back({data[i + 1] == 'D' ? TDataPart::Date : TDataPart::Time, data.substr(i, 2)});
      i += 2;
    } else {
      literal(std::string(1, c));
      ++i;
    }
  }
  return parts;
}

// The most characters a date or time format line ("DDD-ME-Y2", "TH:M") prints.
size_t DateTimeWidth(const std::string& format) {
  if (format.empty()) return 0;
  const bool date = format[0] == 'D';
  size_t width = 0;
  for (size_t i = 1; i < format.size();) {
    const std::string two = format.substr(i, 2);
    if (date && (two == "Y2" || two == "DD")) {
      width += 2;
      i += 2;
    } else if (date && (two == "ME" || two == "MN")) {
      width += 3;  // a month's digits or its short name
      i += 2;
    } else if (date && two == "Y4") {
      width += 4;
      i += 2;
    } else if (!date && (format[i] == 'H' || format[i] == 'M' || format[i] == 'S')) {
      width += 2;
      ++i;
    } else {
      width += 1;
      ++i;
    }
  }
  return width;
}

// What the printer knows while it reads the elements in order.
struct TContext {
  // Number to declared length, from the first declaration of each number only (see
  // CheckDeclarations).
  std::map<int32_t, int32_t> variable_lengths;
  std::map<int32_t, int32_t> counter_lengths;
  // The printer's own formats until a "TD"/"TT" line sets another.
  size_t date_width = DateTimeWidth("DDD-ME-Y2");
  size_t time_width = DateTimeWidth("TH-M-S");
};

// The data as the printer fills it at the longest: every reference at its full width, in
// '0's, which every symbology and font has. `references` collects what was referenced.
std::string FilledData(const std::vector<TDataPart>& parts, const TContext& context) {
  std::string filled;
  const auto width = [](const std::map<int32_t, int32_t>& lengths, int32_t number) {
    const auto it = lengths.find(number);
    return it == lengths.end() ? size_t{0} : static_cast<size_t>(std::max(it->second, 0));
  };
  for (const TDataPart& part : parts) {
    switch (part.kind) {
      case TDataPart::Literal:
        filled += part.text;
        break;
      case TDataPart::Variable:
        filled.append(width(context.variable_lengths, part.number), '0');
        break;
      case TDataPart::Counter:
        filled.append(width(context.counter_lengths, part.number), '0');
        break;
      case TDataPart::Date:
        filled.append(context.date_width, '0');
        break;
      case TDataPart::Time:
        filled.append(context.time_width, '0');
        break;
    }
  }
  return filled;
}

// Date and time parts count as references too, so any part that is not literal makes the data
// change from label to label.
bool HasReferences(const std::vector<TDataPart>& parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [](const TDataPart& p) { return p.kind != TDataPart::Literal; });
}

// Drops every reference, so the barcode checks that use this see only the fixed bytes of the data.
std::string Literals(const std::vector<TDataPart>& parts) {
  std::string text;
  for (const TDataPart& part : parts)
    if (part.kind == TDataPart::Literal) text += part.text;
  return text;
}

// Built piece by piece: a literal plus a temporary string trips a false -Wrestrict in GCC 12
// at -O3.
std::string Quoted(const std::string& text) {
  // Quoting makes the measuring element read all the filled bytes as literal, so a literal such as
  // V01 is not read back as a reference.
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

// A rectangle on the paper in 64 bits: elements may sit anywhere in 32 bits and the
// reference point moves them further.
struct TArea {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  // Measured on a picture cut to its bounds: the element reaches at least this far.
  bool cut = false;
  // A zero or negative width or height is empty, and CheckArea reports nothing for it.
  bool Empty() const { return right <= left || bottom <= top; }
};

TArea AreaOf(const TRect& r) {
  return {r.left, r.top, r.right, r.bottom};
}

// The area an element's own drawing covers, through Draw on a one-dot page: the element
// places its picture by its rotation and leaves the result in Bounds.
// `side` and `dots` are the bounds the element's picture is cut to.
TArea DrawnArea(TPrinterAbstract& element, int64_t side, int64_t dots) {
  TBitmap page(1, 1);
  TCanvas canvas(page);
  element.Draw(canvas);
  TArea area = AreaOf(element.Bounds);
  const int64_t w = area.right - area.left, h = area.bottom - area.top;
  // A picture cut by its dot count keeps its width and loses rows, so it ends within one
  // row (or column, turned) of the bound.
  area.cut = w >= side || h >= side || w * h + std::max(w, h) > dots;
  return area;
}

// Singular only for exactly 1: "1 dot", "0 dots", "2 dots".
std::string Dots(int64_t n) {
  return Format("%lld dot%s", static_cast<long long>(n), n == 1 ? "" : "s");
}

// Single use: the constructor maps and realigns the lines, and Run gathers findings into
// findings_, so a second Run would report everything twice. The checker holds references to the
// template and options, so both must outlive it.
class TChecker {
 public:
  TChecker(const TTemplate& label, const std::string& text, const TLabelCheckOptions& options)
      : label_(label), options_(options), lines_(MapLines(text)) {
    SkipPreambles();
  }

  std::vector<TLabelFinding> Run() {
    CheckFormName();
    // Reported once here; CheckArea then skips every element, so a bad length does not bring one
    // finding per element.
    if (label_.Settings.YSize <= 0) {
      Add(lines_.size, -1,
          Format("The label length is %d dots, so no element can be placed on it. Set the label "
                 "length in Page Setup.",
                 label_.Settings.YSize));
    }
    // Declarations are read before any element, so each reference can be checked against every
    // declaration, wherever it sits in the header.
    CheckDeclarations();
    for (int i = 0; i < label_.Elements.Count(); ++i) CheckElement(i);
    // Runs after every element has marked its references in the used maps.
    CheckUnused();
    CheckOverlapsOnceFilled();
    std::stable_sort(
        findings_.begin(), findings_.end(),
        [](const TLabelFinding& a, const TLabelFinding& b) { return a.Line < b.Line; });
    return findings_;
  }

 private:
  void Add(int line, int element, std::string text) {
    findings_.push_back({line, element, std::move(text)});
  }
  // A text being edited carries the date and time lines inserted into it ahead of its own
  // line (they become elements of their own only when the text is read back), so the text
  // has more element lines than the template has elements.
  void SkipPreambles() {
    std::vector<int> lines;
    int next = 0;
    for (int i = 0; i < label_.Elements.Count(); ++i) {
      if (const auto* text = dynamic_cast<const TPrinterText*>(&label_.Elements.Items(i))) {
        for (const std::string& line : PreambleLines(*text)) {
          if (FindElementKind(line[0])) ++next;
        }
      }
      lines.push_back(LineAt(lines_.elements, next++));
    }
    lines_.elements = std::move(lines);
  }

  static std::vector<std::string> PreambleLines(const TPrinterText& text) {
    std::vector<std::string> lines;
    for (const std::string& line : SplitTemplateLines(text.Preamble)) {
      const std::string trimmed = TrimControls(line);
      if (!trimmed.empty()) lines.push_back(trimmed);
    }
    return lines;
  }

  // The format stays in force for every later element until another date or time line replaces it;
  // a format starting with any other byte changes nothing.
  void DateTimeLine(const std::string& format) {
    if (format.empty()) return;
    if (format[0] == 'D') context_.date_width = DateTimeWidth(format);
    if (format[0] == 'T') context_.time_width = DateTimeWidth(format);
  }

  void AddForElement(int index, std::string text) {
    Add(LineAt(lines_.elements, index), index, std::move(text));
  }

  // Sizes once filled are measured element by element above; what only the whole printed
  // label shows is which elements then print over each other.
  void CheckOverlapsOnceFilled() {
    if (!options_.Overlaps) return;
    TFilledCheckOptions filled;
    // Sizes once filled were already measured in CheckElement, so only overlaps are wanted here.
    filled.Overflow = false;
    // Points the filled check at the realigned element lines; it captures this, so it is only
    // valid while the checker lives.
    filled.LineOf = [this](int element) { return LineAt(lines_.elements, element); };
    for (const TLabelFinding& finding :
         CheckFilledLabel(label_, SampleFields(label_, TPrinterClock().Now()), filled)) {
      findings_.push_back(finding);
    }
  }

  void CheckFormName() {
    try {
      CheckStoredName(label_.Settings.Name, "form",
                      "The form has no name: the printer stores forms by name. Give it a name "
                      "(at most 8 characters).");
    } catch (const ETessera& e) {
      Add(lines_.form, -1, e.what());
    }
  }

  void CheckDeclarations() {
    const auto declare = [this](const TVariableList& list, const std::vector<int>& lines,
                                const char* what, char letter, std::map<int32_t, int32_t>& into) {
      std::map<int32_t, int> first_line;
      for (int i = 0; i < list.Count(); ++i) {
        const TVariable& item = list.Items(i);
        const int line = LineAt(lines, i);
        if (first_line.count(item.Number)) {
          Add(line, -1,
              Format("%s %c%02d is declared twice (also on line %d): a reference cannot tell "
                     "the two apart. Give each %s its own number in Page Setup, or delete one.",
                     what, letter, item.Number, first_line[item.Number], what));
          continue;
        }
        first_line[item.Number] = line;
        into[item.Number] = item.Length;
      }
    };
    declare(label_.Settings.Variables, lines_.variables, "Variable", 'V',
            context_.variable_lengths);
    declare(label_.Settings.Counters, lines_.counters, "Counter", 'C', context_.counter_lengths);
  }

  // Items that share a number are reported or skipped together, because the test goes by number.
  void CheckUnused() {
    const auto unused = [this](const TVariableList& list, const std::vector<int>& lines,
                               const std::map<int32_t, bool>& used, const char* what, char letter,
                               const char* consequence) {
      for (int i = 0; i < list.Count(); ++i) {
        const TVariable& item = list.Items(i);
        if (used.count(item.Number)) continue;
        Add(LineAt(lines, i), -1,
            Format("%s %c%02d \"%s\" is declared but no text or barcode uses it: %s. Insert it "
                   "into a text or barcode, or delete it in Page Setup.",
                   what, letter, item.Number, item.Name.c_str(), consequence));
      }
    };
    unused(label_.Settings.Variables, lines_.variables, used_variables_, "Variable", 'V',
           "the printer asks for a value it never prints");
    unused(label_.Settings.Counters, lines_.counters, used_counters_, "Counter", 'C',
           "it is counted but never printed");
  }

  // A reference counts as used even when it is undeclared, so it is reported here and not again as
  // unused. Date and time parts are skipped.
  void CheckReferences(int index, const std::vector<TDataPart>& parts) {
    for (const TDataPart& part : parts) {
      const bool variable = part.kind == TDataPart::Variable;
      if (!variable && part.kind != TDataPart::Counter) continue;
      (variable ? used_variables_ : used_counters_)[part.number] = true;
      const auto& declared = variable ? context_.variable_lengths : context_.counter_lengths;
      // An undeclared reference fills to no characters in FilledData, so its element is then
      // measured without it.
      if (declared.count(part.number)) continue;
      const char* what = variable ? "variable" : "counter";
      AddForElement(index, Format("%s is used here but no %s %02d is declared, so the printer "
                                  "prints nothing in its place. Declare the %s in Page Setup, "
                                  "or remove the reference.",
                                  part.text.c_str(), what, part.number, what));
    }
  }

  // Date and time elements are not measured; they only set the format that later elements use.
  // Element kinds matching none of these casts get no check.
  void CheckElement(int index) {
    TPrinterAbstract& element = label_.Elements.Items(index);
    if (const auto* date = dynamic_cast<const TPrinterDateTime*>(&element)) {
      DateTimeLine(date->Format);
    } else if (const auto* text = dynamic_cast<const TPrinterText*>(&element)) {
      CheckText(index, *text);
    } else if (const auto* barcode = dynamic_cast<const TPrinterBarCode*>(&element)) {
      CheckBarcode(index, *barcode);
    } else if (const auto* line = dynamic_cast<const TPrinterLine*>(&element)) {
      // The end is inclusive, hence the + 1. For example, X 10 and DX -5 cover 5 up to (but not
      // including) 11.
      const int64_t x0 = line->X, y0 = line->Y, x1 = x0 + line->DX, y1 = y0 + line->DY;
      CheckArea(index, "line",
                {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1},
                "Move it or make it shorter.");
    } else if (const auto* box = dynamic_cast<const TPrinterBox*>(&element)) {
      // The extra x0 + 1 and y0 + 1 keep a box at least one dot in each direction: X 10 and Right
      // 10 cover 10 up to 11.
      const int64_t x0 = box->X, y0 = box->Y, x1 = box->Right, y1 = box->Bottom;
      CheckArea(index, "box",
                {std::min(x0, x1), std::min(y0, y1), std::max({x0, x1, x0 + 1}),
                 std::max({y0, y1, y0 + 1})},
                "Move it or make it smaller.");
    } else if (const auto* image = dynamic_cast<const TPrinterImage*>(&element)) {
      CheckImage(index, *image);
    }
  }

  void CheckText(int index, const TPrinterText& text) {
    for (const std::string& line : PreambleLines(text)) {
      // substr(1) drops the leading T of the preamble line, so the remaining format starts with D
      // or T, as DateTimeLine expects. These lines apply before this text is measured.
      if (line[0] == 'T') DateTimeLine(line.substr(1));
    }
    const std::vector<TDataPart> parts = SplitData(text.Data);
    CheckReferences(index, parts);
    // The text as printed, references at their longest, measured by a text element of its
    // own so that the measure is the one the preview and the printer draw with.
    TPrinterText printed(0, 0);
    // Only position, rotation, font and multipliers are copied, since these and the data decide
    // the drawn size.
    printed.X = text.X;
    printed.Y = text.Y;
    printed.Rotation = text.Rotation;
    printed.Font = text.Font;
    printed.XMul = text.XMul;
    printed.YMul = text.YMul;
    printed.Data = Quoted(FilledData(parts, context_));
    printed.Render();
    const std::string what = Format(
        "text (font %d at %dx%d%s)", text.Font, text.XMul, text.YMul,
        HasReferences(parts) ? ", its variables, counters and dates at their full length" : "");
    CheckArea(index, what, DrawnArea(printed, TBitFont::kMaxPreviewSide, TBitFont::kMaxPreviewDots),
              "Use a smaller font or multiplier, shorten the text, or move it.");
  }

  void CheckBarcode(int index, const TPrinterBarCode& barcode) {
    const std::vector<TDataPart> parts = SplitData(barcode.Data);
    CheckReferences(index, parts);
    // An in-range kind other than the two Code 39 kinds goes to CheckEanUpc, which uses it as an
    // index into its three-entry tables.
    if (barcode.Kind < 0 || barcode.Kind > bkCode39Check) {
      AddForElement(index,
                    Format("The barcode type \"%s\" is not one the printer knows (E30, E80, UA, 3 "
                           "or 3C), so nothing prints. Choose a barcode type in its properties.",
                           barcode.KindCode().c_str()));
      // Nothing is measured for a type the printer does not know.
      return;
    }
    if (barcode.Kind == bkCode39 || barcode.Kind == bkCode39Check) {
      CheckCode39(index, parts);
    } else {
      CheckEanUpc(index, barcode.Kind, parts);
    }
    TPrinterBarCode printed(0, 0);
    printed.X = barcode.X;
    printed.Y = barcode.Y;
    printed.Rotation = barcode.Rotation;
    printed.Kind = barcode.Kind;
    printed.Narrow = barcode.Narrow;
    printed.Wide = barcode.Wide;
    printed.Height = barcode.Height;
    printed.HumanReadable = barcode.HumanReadable;
    printed.Data = Quoted(FilledData(parts, context_));
    // Builds the bar picture. CheckLabel's quiet host keeps any complaints about the data out of
    // message boxes.
    printed.Configure();
    CheckArea(
        index, "barcode",
        DrawnArea(printed, TBarcodeGenerator::kMaxPictureSide, TBarcodeGenerator::kMaxPictureDots),
        "Move it, or make it smaller: narrower bars, a lower height or shorter data.");
  }

  void CheckEanUpc(int index, int32_t kind, const std::vector<TDataPart>& parts) {
    static const char* const kNames[] = {"EAN-13", "EAN-8", "UPC-A"};
    static const size_t kDigits[] = {13, 8, 12};  // with the check digit
    const char* name = kNames[kind];
    const size_t full = kDigits[kind];
    const std::string digits = Literals(parts);
    // Non-digits are checked even when the data holds references, since the literal bytes print as
    // they are.
    const auto bad = std::find_if(digits.begin(), digits.end(), [](char c) { return !IsDigit(c); });
    if (bad != digits.end()) {
      AddForElement(index, Format("%s data may hold only digits, but \"%s\" holds \"%c\". Use "
                                  "digits only.",
                                  name, digits.c_str(), *bad));
      return;
    }
    // A value filled in by the printer is not known here: only fixed data is counted.
    if (HasReferences(parts)) return;
    // For EAN-13: 12 digits pass (the printer adds the check digit), 13 digits have their last
    // digit checked, and any other count is reported.
    if (digits.size() != full && digits.size() != full - 1) {
      AddForElement(index,
                    Format("%s data has %zu digits; it needs %zu (the printer adds the check "
                           "digit) or %zu with the check digit. Correct the number.",
                           name, digits.size(), full - 1, full));
      return;
    }
    if (digits.size() == full) {
      const char expected = EanCheckDigit(digits.substr(0, full - 1));
      if (digits.back() != expected) {
        AddForElement(index,
                      Format("The check digit of %s %s is wrong: it should be %c, not %c. "
                             "Correct the last digit, or leave it out and the printer adds it.",
                             name, digits.c_str(), expected, digits.back()));
      }
    }
  }

  // Lower-case letters and other bytes outside the alphabet are each collected once, in order of
  // first use, and each kind gives its own finding, so one element can get both.
  void CheckCode39(int index, const std::vector<TDataPart>& parts) {
    static const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    const std::string data = Literals(parts);
    // Empty fixed data with a reference is not reported, since the printer fills it in.
    if (data.empty() && !HasReferences(parts)) {
      AddForElement(index,
                    "The Code 39 barcode has no data, so it prints only its start and "
                    "stop bars. Type its data in its properties.");
      return;
    }
    std::string lower, missing;
    for (const char c : data) {
      if (c >= 'a' && c <= 'z') {
        if (lower.find(c) == std::string::npos) lower += c;
      } else if (kAlphabet.find(c) == std::string::npos && missing.find(c) == std::string::npos) {
        missing += c;
      }
    }
    if (!missing.empty()) {
      std::string shown;
      for (const char c : missing) {
        const auto byte = static_cast<unsigned char>(c);
        if (!shown.empty()) shown += ", ";
        // Control bytes are shown by number so that an invisible byte can still be seen in the
        // message; all other bytes are shown in quotes.
        shown += byte < 0x20 || byte == 0x7F ? Format("code %u", byte) : Quoted(std::string(1, c));
      }
      AddForElement(index, "Code 39 has no " + shown +
                               ": those characters cannot be printed as bars. Use only capitals, "
                               "digits, space and - . $ / + %.");
    }
    if (!lower.empty()) {
      AddForElement(index, "Code 39 has no small letters (\"" + lower +
                               "\"): they are printed as capitals. Type the data in capitals.");
    }
  }

  // The name is checked first; a bad name ends the check. The printer's list of stored graphics,
  // when given, is matched exactly, case included.
  void CheckImage(int index, const TPrinterImage& image) {
    try {
      CheckStoredName(image.Name, "graphic",
                      "The image names no graphic, so nothing prints. Choose the graphic in its "
                      "properties.");
    } catch (const ETessera& e) {
      AddForElement(index, e.what());
      return;
    }
    if (options_.PrinterGraphics) {
      const auto& stored = *options_.PrinterGraphics;
      if (std::find(stored.begin(), stored.end(), image.Name) == stored.end()) {
        AddForElement(index,
                      Format("The graphic \"%s\" is not stored in the printer, so the label "
                             "prints without it. Upload %s.PCX to the printer (Upload Graphic "
                             "to Printer), or correct the name.",
                             image.Name.c_str(), image.Name.c_str()));
      }
    }
    int64_t width = -1, height = -1;
    // The size comes from a picture already loaded, or else from the file that FindPicture
    // returns. A path of "" means no file was found.
    if (image.Bitmap) {
      width = image.Bitmap->Width();
      height = image.Bitmap->Height();
    } else if (options_.FindPicture) {
      const std::string path = options_.FindPicture(image.Name);
      if (!path.empty()) ReadPicture(index, image.Name, path, width, height);
    }
    // Width is still -1 when no picture was found or ReadPicture failed.
    if (width < 0) return;  // nothing shows how large it is
    CheckArea(index, "image",
              {image.X, image.Y, int64_t{image.X} + width, int64_t{image.Y} + height},
              "Move it, or use a smaller picture.");
  }

  // Width and height are only set on success. A null picture is reported with the loader's result
  // code, and any ETessera from loading is reported as a picture with too many colours.
  void ReadPicture(int index, const std::string& name, const std::string& path, int64_t& width,
                   int64_t& height) {
    try {
      int code = pcxOk;
      const std::unique_ptr<TBitmap> picture = LoadPCXBitmap(path, &code);
      if (!picture) {
        AddForElement(index, Format("The picture %s of graphic \"%s\" cannot be read (%s). Save "
                                    "it again as a two-colour PCX file.",
                                    path.c_str(), name.c_str(), PcxResultText(code)));
        return;
      }
      width = picture->Width();
      height = picture->Height();
    } catch (const ETessera&) {
      AddForElement(index, Format("The picture %s of graphic \"%s\" has more than two colours, "
                                  "but the printer prints only black and white. Save it as a "
                                  "two-colour (1-bit) PCX file and upload it again.",
                                  path.c_str(), name.c_str()));
    }
  }

  // Says whether the element's area, moved by the reference point, stays on the label.
  void CheckArea(int index, const std::string& what, TArea area, const char* advice) {
    // The reference point (the margins) moves every element. For example, with reference point
    // 20,0, an element from x 0 to 10 dots short of the print width ends 10 dots past it.
    if (area.Empty() || label_.Settings.YSize <= 0) return;
    const TPageSettings& page = label_.Settings;
    area.left += page.MarginLeft;
    area.right += page.MarginLeft;
    area.top += page.MarginTop;
    area.bottom += page.MarginTop;
    const int64_t width = kPrintHeadWidth, length = page.YSize;
    const std::string reference =
        page.MarginLeft || page.MarginTop
            ? Format(", counting the reference point %d,%d", page.MarginLeft, page.MarginTop)
            : std::string();
    // An area wholly off the label gets this one finding and no list of edges.
    if (area.right <= 0 || area.left >= width || area.bottom <= 0 || area.top >= length) {
      AddForElement(index, Format("The %s lies wholly outside the label (it starts at x %lld, y "
                                  "%lld%s; the label is %lld dots wide and %lld long), so none of "
                                  "it prints. Move it onto the label.",
                                  what.c_str(), static_cast<long long>(area.left),
                                  static_cast<long long>(area.top), reference.c_str(),
                                  static_cast<long long>(width), static_cast<long long>(length)));
      return;
    }
    // A cut picture reaches at least this far, so every distance is only a lower bound.
    const std::string least = area.cut ? "at least " : "";
    std::vector<std::string> beyond;
    if (area.right > width)
      beyond.push_back(least + Dots(area.right - width) +
                       Format(" past the print width (%lld dots)", static_cast<long long>(width)));
    if (area.bottom > length)
      beyond.push_back(
          least + Dots(area.bottom - length) +
          Format(" past the end of the label (%lld dots long)", static_cast<long long>(length)));
    if (area.left < 0) beyond.push_back(least + Dots(-area.left) + " before its left edge");
    if (area.top < 0) beyond.push_back(least + Dots(-area.top) + " above its top");
    if (beyond.empty()) return;
    std::string where;
    // One edge stands alone, two are joined by "and", and three or more read "a, b and c".
    for (size_t i = 0; i < beyond.size(); ++i)
      where += (i == 0 ? "" : i + 1 == beyond.size() ? " and " : ", ") + beyond[i];
    AddForElement(index, Format("The %s runs %s%s, so that part does not print. %s", what.c_str(),
                                where.c_str(), reference.c_str(), advice));
  }

  // References to the caller's objects, not copies.
  const TTemplate& label_;
  const TLabelCheckOptions& options_;
  TLineMap lines_;
  TContext context_;
  std::map<int32_t, bool> used_variables_;
  std::map<int32_t, bool> used_counters_;
  std::vector<TLabelFinding> findings_;
};

}  // namespace

// Weights go 3, 1, 3 and so on from the right, and digits must be '0' to '9'. For "400638133393"
// the sum is 89, so the check digit is (10 - 9) % 10, which is 1. The outer % 10 turns a sum
// ending in 0 into 0, not 10.
char EanCheckDigit(const std::string& digits) {
  int sum = 0;
  bool triple = true;  // the digit next to the check digit weighs 3
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * (triple ? 3 : 1);
    triple = !triple;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Returns the first match in folder order, or "". The exact name is tried first; failing that, the
// folder is scanned for a file whose name matches ignoring case. Errors while checking a folder
// are caught by error_code.
std::string FindGraphicPicture(const std::vector<std::string>& folders, const std::string& name) {
  namespace fs = std::filesystem;
  // A name is a file in the folder, never a path to somewhere else.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return {};
  // Searches for the name with a .PCX extension.
  const std::string file = name + ".PCX";
  const auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  };
  for (const std::string& folder : folders) {
    std::error_code error;
    if (fs::is_regular_file(fs::path(folder) / file, error))
      return (fs::path(folder) / file).string();
    // When the folder cannot be opened, error is set and the loop sees no entries, so the search
    // goes on to the next folder.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (same(entry.path().filename().string(), file) && entry.is_regular_file(error))
        return entry.path().string();
    }
  }
  return {};
}

// The quiet host stays in place only as long as scope exists, and it is restored when CheckLabel
// returns. The checker reads the text with immediate commands emptied, while their own problems
// are reported from the original lines.
std::vector<TLabelFinding> CheckLabel(const TTemplate& label, const std::string& text,
                                      const TLabelCheckOptions& options) {
  // The measuring elements build barcode pictures, whose complaints about data are findings
  // here, not message boxes.
  THost quiet;
  TScopedHost scope(&quiet);
  std::vector<TLabelFinding> findings =
      TChecker(label, WithoutImmediateCommands(text), options).Run();
  const std::vector<std::string> lines = SplitTemplateLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::string problem = ImmediateCommandProblem(lines[i]); !problem.empty())
      findings.push_back({static_cast<int>(i + 1), -1, std::move(problem)});
  }
  // Merges the immediate-command findings into line order; within a line, the checker's findings
  // stay ahead of them.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const TLabelFinding& a, const TLabelFinding& b) { return a.Line < b.Line; });
  return findings;
}

// Problem lines are emptied rather than removed. When nothing was emptied, the text is returned
// unchanged without being split and joined again.
std::string WithoutImmediateCommands(const std::string& text) {
  std::vector<std::string> lines = SplitTemplateLines(text);
  bool blanked = false;
  for (std::string& line : lines) {
    if (ImmediateCommandProblem(line).empty()) continue;
    line.clear();
    blanked = true;
  }
  return blanked ? JoinTemplateLines(lines) : text;
}

}  // namespace tessera
