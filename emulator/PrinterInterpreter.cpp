/*
 * Emulates the printer's command reader. Feed echoes each byte, gathers lines of at most kMaxLine
 * bytes and hands each finished one to HandleLine. HandleLine sends the line to the value prompts,
 * the hang-up and refuse triggers, the form being stored, or HandleCommand. Commands store, list
 * and remove forms and graphics in TPrinterStore, read and set the clock, build an immediate
 * label, ask for variable and counter values and print through TLabelOutput. GM switches Feed to
 * counted raw data, which FinishData closes or LineQuiet drops. source_ decides which lines
 * printing and prompting use, and SelectSource drops entered values whenever it changes.
 */
#include "emulator/PrinterInterpreter.h"

#include <algorithm>
#include <exception>

#include "model/PageSettings.h"
#include "model/Toolkit.h"
#include "model/Variables.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "print/LabelLines.h"

namespace tessera {

namespace {

// Most bytes of label lines held for immediate printing.
constexpr size_t kMaxImmediateBytes = 64 * 1024;

// Lines are joined by CRLF with the prompt right after the last one: A and B give A, CRLF, B, then
// kPrompt.
std::string Answer(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out + TPrinterInterpreter::kPrompt;
}

std::string Error(const std::string& reason) {
  return Answer({"ERROR: " + reason});
}

// The name after a two-letter command: "NAME" in double quotes, or bare.
bool ParseName(const std::string& rest, std::string& name) {
  if (rest.empty()) return false;
  if (rest.front() == '"') {
    // An opening quote needs a closing one; a pair of quotes with nothing between gives an empty
    // name, which ValidName then judges.
    if (rest.size() < 2 || rest.back() != '"') return false;
    name = rest.substr(1, rest.size() - 2);
  } else {
    name = rest;
  }
  return true;
}

// A name fit to appear inside an answer line.
std::string Shown(const std::string& name) {
  // Names that fail ValidName are never echoed back in answers.
  return TPrinterStore::ValidName(name) ? name : std::string("(invalid name)");
}

// Splits on LF, drops trailing CRs and skips empty lines, so A, CRLF, CRLF, B gives just A and B.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Every line, the last included, ends in CRLF.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// store, clock and output are held by reference and must outlive the interpreter.
TPrinterInterpreter::TPrinterInterpreter(TPrinterStore& store, TPrinterClock& clock,
                                         TLabelOutput& output, TInterpreterOptions options)
    : store_(store), clock_(clock), output_(output), options_(std::move(options)) {}

std::string TPrinterInterpreter::Feed(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (hung_up_) break;
    // Data bytes are counted down even when refused, so the whole block the sender announced is
    // swallowed before commands are read again.
    if (data_remaining_ > 0) {
      // Raw data is not echoed: the sender writes it all before it reads anything.
      if (!data_refused_) data_ += c;
      if (--data_remaining_ == 0) out += Trailed(FinishData());
      continue;
    }
    // Every line byte is echoed first, so a line's answer always follows its own echo.
    out += c;
    if (c == '\n') {
      std::string line;
      // The swap leaves line_ empty for the next line.
      line.swap(line_);
      while (!line.empty() && line.back() == '\r') line.pop_back();
      // Only GI sets raw_answer_, so it must be cleared before each line is handled.
      raw_answer_ = false;
      // An overlong line is answered with an error only; none of it is handled.
      if (line_overflow_) {
        line_overflow_ = false;
        out += Trailed(Error(Format("line longer than %zu bytes", kMaxLine)));
      } else {
        std::string answer;
        labels_this_line_ = 0;
        try {
          answer = HandleLine(line);
        } catch (const std::exception& error) {
          // Whatever went wrong inside, the printer answers and goes on reading.
          answer = Error(error.what());
        }
        // The print is recorded at the offset where this line's answer starts in out, after the
        // echo; the fault layer adds its own base to it.
        if (labels_this_line_ > 0) prints_.push_back({out.size(), labels_this_line_});
        out += Trailed(std::move(answer));
      }
    } else if (line_.size() < kMaxLine) {
      line_ += c;
    } else {
      line_overflow_ = true;
    }
  }
  return out;
}

// The swap empties prints_, so each print is handed out once.
std::vector<TPrintedLabels> TPrinterInterpreter::TakePrints() {
  std::vector<TPrintedLabels> out;
  out.swap(prints_);
  return out;
}

// Only a data block cut short matters here: its bytes are dropped and Feed reads commands again.
std::string TPrinterInterpreter::LineQuiet() {
  if (data_remaining_ == 0 || hung_up_) return {};
  data_remaining_ = 0;
  data_.clear();
  return Trailed(Error("data block incomplete, dropped"));
}

std::string TPrinterInterpreter::Trailed(std::string answer) const {
  // The extra space follows prompts only; a raw answer such as a GI picture is left exactly as
  // stored.
  if (options_.trailing && !raw_answer_ && answer.ends_with(kPrompt)) answer += ' ';
  return answer;
}

std::string TPrinterInterpreter::HandleLine(const std::string& line) {
  // Values are taken before anything else, so a value starting with the hang-up or refuse prefix
  // is still a value. The two triggers come before form storing, so they act inside a form too. An
  // empty prefix never matches.
  if (asking_) return HandleValue(line);
  const std::string t = TrimControls(line);
  auto starts = [&t](const std::string& prefix) {
    return !prefix.empty() && t.compare(0, prefix.size(), prefix) == 0;
  };
  if (starts(options_.hang_up_on)) {
    hung_up_ = true;
    // Hanging up answers nothing beyond the echo.
    return {};
  }
  if (starts(options_.refuse)) return Error("refused");
  if (storing_) return HandleFormLine(line);
  return HandleCommand(line);
}

std::string TPrinterInterpreter::HandleCommand(const std::string& line) {
  const std::string t = TrimControls(line);
  if (t.empty()) return kPrompt;
  const char second = t.size() > 1 ? t[1] : '\0';
  // Unmatched commands, and lines such as GG or a T line other than TS, fall through to be tried
  // as label lines below.
  switch (t[0]) {
    case 'F':
      return FormCommand(t);
    case 'G':
      if (second != 'G') return GraphicCommand(t);
      break;
    case 'T':
      if (second == 'S') return SetClock(t.substr(2));
      break;
    case 'N':
      // N starts a fresh immediate label even when one is already being built, and SelectSource
      // drops the entered values.
      if (t == "N") {
        SelectSource(TSource::Immediate);
        immediate_.clear();
        immediate_bytes_ = 0;
        return kPrompt;
      }
      break;
    case '?':
      if (t == "?") return BeginValues();
      break;
    case 'P': {
      std::string answer = Print(t.substr(1));
      // Every P counts, failed ones included; only the P that makes the count equal hangs up,
      // after its labels were printed.
      if (options_.hang_up_after_prints > 0 && ++prints_run_ == options_.hang_up_after_prints) {
        hung_up_ = true;  // the labels are out; the answer never comes
        return {};
      }
      return answer;
    }
    case 'o':
      if (t == "o") return SwitchReport();
      break;
    case 'O':
      if (t == "O") return Answer({options_.identity});
      break;
    default:
      break;
  }
  if (IsLabelLine(t)) return LabelLine(t);
  return Error("unknown command");
}

std::string TPrinterInterpreter::LabelLine(const std::string& line) {
  std::string reason = CheckLabelLine(line);
  if (!reason.empty()) return Error(reason);
  // A label line after FR drops the stored form and its values and starts a new immediate label.
  if (source_ != TSource::Immediate) {
    SelectSource(TSource::Immediate);
    immediate_.clear();
    immediate_bytes_ = 0;
  }
  // Each line counts with its CRLF. Example: 65530 bytes held and a 5-byte line make 65537, over
  // 65536, so the line is refused and the earlier ones are kept.
  if (immediate_bytes_ + line.size() + 2 > kMaxImmediateBytes) {
    return Error("label too big for the buffer; send N to start a new one");
  }
  immediate_.push_back(line);
  immediate_bytes_ += line.size() + 2;
  return kPrompt;
}

std::string TPrinterInterpreter::HandleFormLine(const std::string& line) {
  const std::string t = TrimControls(line);
  if (t.empty()) return kPrompt;
  // FE ends the form; the FE line, untrimmed like the others, becomes its last line.
  if (t.rfind("FE", 0) == 0) {
    storing_ = false;
    std::vector<std::string> lines;
    lines.swap(store_lines_);
    // A refused form ends quietly, because its error was already given.
    if (store_refused_) return kPrompt;  // refused at "FS" already
    lines.push_back(line);
    try {
      if (!store_.Put(TStoreKind::Form, store_name_, JoinLines(lines))) {
        return Error(Format("not enough memory for form %s (%d blocks needed, %d free)",
                            store_name_.c_str(), TPrinterStore::BlocksFor(store_bytes_),
                            store_.FreeBlocks()));
      }
    } catch (const ETessera& error) {
      return Error(NotStored(TStoreKind::Form, store_name_, error.what()));
    }
    // Replacing the selected form reloads its lines so the next print uses them; entered values
    // stay because SelectSource is not called.
    if (source_ == TSource::Stored && active_form_ == store_name_) active_lines_ = lines;
    return kPrompt;
  }
  // After a refusal, the rest of the form is swallowed with plain prompts until FE.
  if (store_refused_) return kPrompt;
  if (!IsLabelLine(t)) {
    return Error(Format("not a label line inside form %s; send FE to end the form",
                        Shown(store_name_).c_str()));
  }
  std::string reason = CheckLabelLine(t);
  if (!reason.empty()) return Error(reason);
  // The form is checked against the whole memory here; free blocks are checked only when Put runs
  // at FE.
  const size_t capacity = static_cast<size_t>(store_.CapacityBlocks()) * TPrinterStore::kBlockSize;
  // One line too many refuses the whole form, not only that line.
  if (store_bytes_ + line.size() + 2 > capacity) {
    store_refused_ = true;
    store_lines_.clear();
    return Error("form too big for the memory; it will not be stored");
  }
  store_lines_.push_back(line);
  store_bytes_ += line.size() + 2;
  return kPrompt;
}

std::string TPrinterInterpreter::FormCommand(const std::string& t) {
  const char second = t.size() > 1 ? t[1] : '\0';
  std::string name;
  const bool has_name = ParseName(t.substr(std::min<size_t>(2, t.size())), name);
  switch (second) {
    case 'S':
      // Storing starts even for a bad name, so the form's lines until FE are swallowed rather than
      // run as commands; the FS line itself is the form's first line.
      storing_ = true;
      store_refused_ = !has_name || !TPrinterStore::ValidName(name);
      store_name_ = name;
      store_lines_ = {t};
      store_bytes_ = t.size() + 2;
      if (store_refused_) {
        return Error(Format("form names are 1 to %zu characters in double quotes",
                            TPrinterStore::kMaxNameLength));
      }
      return kPrompt;
    case 'E':
      return Error("FE without FS");
    case 'K':
      if (!has_name || !store_.Remove(TStoreKind::Form, name)) {
        return Error("no form " + Shown(name));
      }
      // Removing the selected form leaves nothing to print.
      if (source_ == TSource::Stored && active_form_ == name) SelectSource(TSource::None);
      return kPrompt;
    case 'I': {
      if (!has_name) return Listing(TStoreKind::Form, "Forms");
      const std::string* form = store_.Find(TStoreKind::Form, name);
      if (!form) return Error("no form " + Shown(name));
      return Answer(SplitLines(*form));
    }
    case 'R': {
      const std::string* form = has_name ? store_.Find(TStoreKind::Form, name) : nullptr;
      if (!form) return Error("no form " + Shown(name));
      // Selecting the form already selected keeps its entered values, while another form starts
      // with none; the lines are reloaded either way.
      if (source_ != TSource::Stored || active_form_ != name) {
        SelectSource(TSource::Stored);
        active_form_ = name;
      }
      active_lines_ = SplitLines(*form);
      return kPrompt;
    }
    default:
      return Error("unknown command");
  }
}

std::string TPrinterInterpreter::GraphicCommand(const std::string& t) {
  const char second = t.size() > 1 ? t[1] : '\0';
  const std::string rest = t.substr(std::min<size_t>(2, t.size()));
  std::string name;
  switch (second) {
    case 'I': {
      if (!ParseName(rest, name)) return Listing(TStoreKind::Graphic, "Graphics");
      const std::string* bytes = store_.Find(TStoreKind::Graphic, name);
      if (!bytes) return Error("no graphic " + Shown(name));
      // A CR, then the picture exactly as stored, then nothing: the reader saves
      // everything up to the quiet line.
      raw_answer_ = true;
      return "\r" + *bytes;
    }
    case 'K':
      if (!ParseName(rest, name) || !store_.Remove(TStoreKind::Graphic, name)) {
        return Error("no graphic " + Shown(name));
      }
      return kPrompt;
    case 'M': {
      // Expects a quoted name, a comma and the count: for LOGO in quotes followed by ,1200 the
      // closing quote is at 5, the name is LOGO and the count is 1200.
      size_t close = rest.size() > 1 && rest[0] == '"' ? rest.find('"', 1) : std::string::npos;
      int32_t count = 0;
      if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ',' ||
          !TryStrToInt(rest.substr(close + 2), count) || count <= 0) {
        return Error("GM needs a name in double quotes, a comma and the byte count");
      }
      name = rest.substr(1, close - 1);
      // Raw data mode starts even when the graphic is refused, so the announced bytes are
      // swallowed rather than read as commands.
      data_remaining_ = count;
      data_name_ = name;
      data_.clear();
      data_refused_ = false;
      const std::string* old = store_.Find(TStoreKind::Graphic, name);
      // A graphic of the same name would be replaced, so its blocks count as free: 10 free blocks
      // and an old copy of 4 blocks allow 14.
      const int64_t available =
          int64_t{store_.FreeBlocks()} + (old ? TPrinterStore::BlocksFor(old->size()) : 0);
      if (!TPrinterStore::ValidName(name)) {
        data_refused_ = true;
        data_error_ = Format("graphic names are 1 to %zu characters in double quotes",
                             TPrinterStore::kMaxNameLength);
      } else if (TPrinterStore::BlocksFor(static_cast<size_t>(count)) > available) {
        data_refused_ = true;
        data_error_ =
            Format("not enough memory for graphic %s (%d blocks needed, %d free)", name.c_str(),
                   TPrinterStore::BlocksFor(static_cast<size_t>(count)), store_.FreeBlocks());
      } else {
        data_.reserve(static_cast<size_t>(count));
      }
      return {};  // the answer follows the data
    }
    default:
      return Error("unknown command");
  }
}

std::string TPrinterInterpreter::FinishData() {
  std::string bytes;
  bytes.swap(data_);
  // A refused block answers only now, after its last byte.
  if (data_refused_) return Error(data_error_);
  try {
    if (!store_.Put(TStoreKind::Graphic, data_name_, bytes)) {
      return Error("not enough memory for graphic " + data_name_);
    }
  } catch (const ETessera& error) {
    return Error(NotStored(TStoreKind::Graphic, data_name_, error.what()));
  }
  return kPrompt;
}

std::string TPrinterInterpreter::NotStored(TStoreKind kind, const std::string& name,
                                           const std::string& reason) const {
  // The sender must know whether its old copy is still there to print from.
  const char* what = kind == TStoreKind::Form ? "form" : "graphic";
  const std::string shown = Shown(name);
  // Example: graphic LOGO not stored: the reason; the printer still holds its old graphic LOGO.
  const std::string held =
      store_.Find(kind, name) ? Format("the printer still holds its old %s %s", what, shown.c_str())
                              : Format("the printer holds no %s %s", what, shown.c_str());
  return Format("%s %s not stored: %s; %s", what, shown.c_str(), reason.c_str(), held.c_str());
}

std::string TPrinterInterpreter::Listing(TStoreKind kind, const std::string& title) {
  std::vector<std::string> lines{title};
  // One blank, the name in columns 2 to 10, the size right-aligned in columns 11 to 26.
  for (const auto& [name, blocks] : store_.List(kind)) {
    lines.push_back(Format(" %-9s%16d", name.c_str(), blocks));
  }
  lines.push_back(Format("Free: %d", store_.FreeBlocks()));
  return Answer(lines);
}

std::string TPrinterInterpreter::SwitchReport() {
  return Answer(
      {options_.identity, Format("Speed: %d", options_.speed), "DIP switches: " + options_.dip,
       Format("Memory: %d blocks, %d free", store_.CapacityBlocks(), store_.FreeBlocks())});
}

std::string TPrinterInterpreter::SetClock(const std::string& args) {
  const std::string text = TrimControls(args);
  // With no arguments, the clock is reported in the order TS takes: month, day, two-digit year,
  // hour, minute, second.
  if (text.empty()) {
    std::tm now = clock_.Now();
    return Answer({Format("%02d,%02d,%02d,%02d,%02d,%02d", now.tm_mon + 1, now.tm_mday,
                          (now.tm_year + 1900) % 100, now.tm_hour, now.tm_min, now.tm_sec)});
  }
  std::string rest = text, field;
  int32_t values[6];
  // TS takes exactly six comma-separated whole numbers, with nothing left over.
  for (int i = 0; i < 6; ++i) {
    NextField(rest, ",", field);
    if (!TryStrToInt(field, values[i])) {
      return Error("TS needs month,day,year,hour,minute,second");
    }
  }
  if (!rest.empty()) return Error("TS needs month,day,year,hour,minute,second");
  // A year from 0 to 99 gets 2000 added; any other year is taken as it stands.
  int32_t year = values[2] >= 0 && values[2] < 100 ? 2000 + values[2] : values[2];
  // clock_.Set decides which combinations exist; a refusal gives the error.
  if (!clock_.Set(year, values[0], values[1], values[3], values[4], values[5])) {
    return Error("TS: no such date or time");
  }
  return kPrompt;
}

const std::vector<std::string>& TPrinterInterpreter::SourceLines() const {
  // A static empty list keeps the returned reference valid when there is no source.
  static const std::vector<std::string> kNone;
  switch (source_) {
    case TSource::Immediate:
      return immediate_;
    case TSource::Stored:
      return active_lines_;
    default:
      return kNone;
  }
}

// Any change of source drops the form name, its lines and every entered value; callers set
// active_form_ and the lines afterwards.
void TPrinterInterpreter::SelectSource(TSource source) {
  source_ = source;
  active_form_.clear();
  active_lines_.clear();
  variable_values_.clear();
  counter_values_.clear();
}

// The V and C declarations, in source order, become the fields in the order they are asked for; a
// variable has step 0.
std::vector<TPrinterInterpreter::TField> TPrinterInterpreter::SourceFields() const {
  std::vector<TField> fields;
  for (const std::string& line : SourceLines()) {
    const std::string t = TrimControls(line);
    if (t.empty() || (t[0] != 'V' && t[0] != 'C')) continue;
    try {
      TField field;
      if (t[0] == 'V') {
        TVariable item;
        item.ParseLine(t.substr(1));
        field = {false, item.Number, item.Length, item.Align, item.PadChar, 0, item.Name};
      } else {
        TCounter item;
        item.ParseLine(t.substr(1));
        field = {true, item.Number, item.Length, item.Align, item.PadChar, item.Step, item.Name};
      }
      fields.push_back(field);
    } catch (const ETessera&) {
      // A declaration the printer cannot read asks for nothing.
    }
  }
  return fields;
}

std::string TPrinterInterpreter::PromptFor(const TField& field) const {
  std::string name;
  // The reader of the prompts strips line ends and "?"; ">" would end its exchange.
  for (char c : field.name) {
    // Control bytes, the prompt character and question marks are dropped; bytes from 0x80 up are
    // kept by the unsigned compare.
    if (static_cast<unsigned char>(c) >= 0x20 && c != '>' && c != '?') name += c;
  }
  return name + "?";
}

std::string TPrinterInterpreter::BeginValues() {
  ask_fields_ = SourceFields();
  ask_index_ = 0;
  // With no fields to ask for, ? answers with the plain prompt.
  asking_ = !ask_fields_.empty();
  return asking_ ? PromptFor(ask_fields_.front()) : std::string(kPrompt);
}

std::string TPrinterInterpreter::HandleValue(const std::string& line) {
  if (line.empty()) {
    // Nobody sends an empty value: an empty line asks for the prompt, so give up the
    // remaining values and give it.
    asking_ = false;
    return kPrompt;
  }
  // ask_index_ stays below the field count while asking_ is set, since asking ends after the last
  // field.
  const TField& field = ask_fields_[ask_index_];
  if (field.counter) {
    int32_t value = 0;
    // A counter value that is not a whole number asks for the same field again.
    if (!TryStrToInt(TrimControls(line), value)) {
      return "ERROR: a counter starts at a whole number. " + PromptFor(field);
    }
    counter_values_[field.number] = value;
  } else {
    // A variable keeps its value as sent, untrimmed; a field number declared twice keeps the later
    // value.
    variable_values_[field.number] = line;
  }
  if (++ask_index_ < ask_fields_.size()) return PromptFor(ask_fields_[ask_index_]);
  asking_ = false;
  return kPrompt;
}

TLabelFields TPrinterInterpreter::FieldsNow(const std::vector<TField>& fields) const {
  TLabelFields out;
  for (const TField& field : fields) {
    if (field.counter) {
      auto it = counter_values_.find(field.number);
      // An unset counter starts at 1, and an unset variable is empty.
      std::string text = std::to_string(it == counter_values_.end() ? 1 : it->second);
      // A counter wider than its field rolls over: keep its last digits.
      if (field.length > 0 && text.size() > static_cast<size_t>(field.length)) {
        // Example: length 3 and value 1234 give 234; a length of 0 or less never cuts.
        text = text.substr(text.size() - static_cast<size_t>(field.length));
      }
      out.counters[field.number] = JustifyValue(text, field.length, field.align, field.pad);
    } else {
      auto it = variable_values_.find(field.number);
      out.variables[field.number] =
          JustifyValue(it == variable_values_.end() ? std::string() : it->second, field.length,
                       field.align, field.pad);
    }
  }
  std::string date_format = "TDDD-ME-Y2", time_format = "TTH-M-S";
  for (const std::string& line : SourceLines()) {
    const std::string t = TrimControls(line);
    // The last TD and TT lines of the source win, with the whole line serving as the format.
    if (t.rfind("TD", 0) == 0) date_format = t;
    if (t.rfind("TT", 0) == 0) time_format = t;
  }
  const std::tm now = clock_.Now();
  out.date = FormatDateTime(date_format, now);
  out.time = FormatDateTime(time_format, now);
  return out;
}

std::string TPrinterInterpreter::Print(const std::string& args) {
  if (source_ == TSource::None) {
    return Error("nothing to print; send N and the label lines, or FR with a form name");
  }
  const std::string text = TrimControls(args);
  int32_t sets = 1, copies = 1;
  // No arguments print one set of one copy; P2,5 asks for 2 sets of 5 copies, 10 labels.
  if (!text.empty()) {
    const size_t comma = text.find(',');
    bool ok = TryStrToInt(text.substr(0, comma), sets);
    if (ok && comma != std::string::npos) ok = TryStrToInt(text.substr(comma + 1), copies);
    if (!ok) return Error("P needs the label count and the copies of each: P<labels>,<copies>");
  }
  // The product is taken in 64 bits so two large counts cannot wrap before the check.
  if (sets < 1 || copies < 1 || int64_t{sets} * copies > kMaxLabelsPerPrint) {
    return Error(
        Format("P prints 1 to %lld labels at a time", static_cast<long long>(kMaxLabelsPerPrint)));
  }
  const std::vector<TField> fields = SourceFields();
  const std::vector<std::string> lines = SourceLines();
  const int64_t asked = int64_t{sets} * copies;
  int64_t printed = 0;
  for (int32_t set = 0; set < sets; ++set) {
    // Out of paper, the label that would come next is not printed, and neither is the rest.
    int64_t room = copies;
    // labels_printed_ persists across P commands, so once paper is out every later P prints
    // nothing. Example: a limit of 5 with 3 printed and 4 copies gives room 2.
    if (options_.paper_out_after > 0) {
      room = std::min<int64_t>(copies, options_.paper_out_after - labels_printed_);
    }
    if (room > 0) {
      try {
        output_.Print(lines, FieldsNow(fields), static_cast<int32_t>(room));
      } catch (const std::exception& error) {
        // A failing output ends the print; counters of the sets printed before have already
        // stepped.
        return Error(error.what());
      }
      printed += room;
      labels_printed_ += room;
      labels_this_line_ += room;
    }
    if (room < copies) {
      return Error(
          Format("paper out: %lld of %lld labels printed; load paper and restart the "
                 "printer",
                 static_cast<long long>(printed), static_cast<long long>(asked)));
    }
    // Counters step once per set, so all copies of a set share a value: a counter at 1 with step 1
    // and P3,2 prints 1,1,2,2,3,3 and leaves 4.
    for (const TField& f : fields) {
      if (!f.counter) continue;
      auto it = counter_values_.find(f.number);
      int64_t value = it == counter_values_.end() ? 1 : it->second;
      counter_values_[f.number] = value + f.step;
    }
  }
  return kPrompt;
}

}  // namespace tessera
