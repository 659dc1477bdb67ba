#include "commands/BatchPrint.h"

#include <cctype>
#include <chrono>
#include <exception>

#include "commands/BoundedList.h"
#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "model/Template.h"
#include "model/Variables.h"
#include "platform/CodePage1251.h"
#include "platform/Convert.h"
#include "platform/Host.h"

namespace tessera {

namespace {

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string Quoted(const std::string& cp1251) {
  // Appended piece by piece: "\"" + std::string&& trips a false -Wrestrict in GCC 12 at -O3.
  std::string quoted = "\"";
  quoted += Windows1251ToUtf8(cp1251);
  quoted += '"';
  return quoted;
}

std::string RowPlace(const TCsvRecord& record, size_t row) {
  return Format("row %zu (line %lld)", row, static_cast<long long>(record.Line));
}

// "Vnn" / "Cnn" at position i: the number, or -1.
int32_t ReferenceNumber(const std::string& data, size_t i, char letter) {
  if (i + 2 >= data.size() || data[i] != letter) return -1;
  if (!std::isdigit(static_cast<unsigned char>(data[i + 1])) ||
      !std::isdigit(static_cast<unsigned char>(data[i + 2])))
    return -1;
  return (data[i + 1] - '0') * 10 + (data[i + 2] - '0');
}

// Splits a line after its n-th comma: the data field of a text (7) or barcode (8) line.
bool SplitAfterComma(const std::string& line, int commas, std::string& head, std::string& data) {
  size_t at = 0;
  for (int i = 0; i < commas; ++i) {
    at = line.find(',', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  head = line.substr(0, at);
  data = line.substr(at);
  return true;
}

// Why a value cannot go into a label line, or empty.
std::string UnsendableValue(const std::string& value) {
  for (const char c : value) {
    if (c == '\r' || c == '\n') return "holds a line break";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
    if (c == '"') return "holds a double quote, which a label line cannot carry";
  }
  return {};
}

// A failure already said with its row; passed on as it is.
class EBatchFailed : public ETessera {
 public:
  using ETessera::ETessera;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string PrintCommand(const TBatchLabel& label, const TPrintCounts& counts) {
  return Format("P%d,%d", label.HasCounters() ? 1 : counts.Copies, counts.Duplicates);
}

// Label sets one row sends: with counters in place each set is its own label.
int32_t SetsPerRow(const TBatchLabel& label, const TPrintCounts& counts) {
  return label.HasCounters() ? counts.Copies : 1;
}

}  // namespace

std::string JustifyField(const std::string& value, int32_t length, char align, char pad,
                         bool counter) {
  std::string text = value;
  const size_t size = static_cast<size_t>(std::max(length, 0));
  if (counter && size > 0 && text.size() > size) text = text.substr(text.size() - size);
  align = static_cast<char>(std::toupper(static_cast<unsigned char>(align)));
  if (text.size() > size) return text.substr(0, size);
  if (align == 'R') return std::string(size - text.size(), pad) + text;
  if (align == 'L') return text + std::string(size - text.size(), pad);
  return text;
}

TBatchPlan PlanBatch(const TTemplate& label, const TCsvTable& table, const TColumnMap& map,
                     bool skip_bad_rows) {
  const TVariableList& variables = label.Settings.Variables;
  const TCounterList& counters = label.Settings.Counters;
  auto column_named = [&](const std::string& name) -> int {
    for (size_t c = 0; c < table.Columns.size(); ++c) {
      if (Trimmed(table.Columns[c]) == Trimmed(name)) return static_cast<int>(c);
    }
    return -1;
  };
  auto declared = [&](const std::string& name) {
    for (const TVariableList* list : {&variables, static_cast<const TVariableList*>(&counters)}) {
      for (int i = 0; i < list->Count(); ++i) {
        if (Trimmed(list->Items(i).Name) == Trimmed(name)) return true;
      }
    }
    return false;
  };
  std::vector<std::string> column_names;
  for (size_t c = 0; c < std::min(table.Columns.size(), kListedItems); ++c) {
    column_names.push_back(QuotedForMessage(Windows1251ToUtf8(table.Columns[c])));
  }
  const std::string columns_listed = ListBoundedOfTotal(column_names, table.Columns.size());
  for (const auto& [column, variable] : map) {
    if (column_named(column) < 0) {
      throw ETessera(Format("--map %s=%s: the data file has no column %s; its columns are %s.",
                            Windows1251ToUtf8(column).c_str(), Windows1251ToUtf8(variable).c_str(),
                            Quoted(column).c_str(), columns_listed.c_str()));
    }
    if (!declared(variable)) {
      throw ETessera(Format("--map %s=%s: the template has no variable or counter %s.",
                            Windows1251ToUtf8(column).c_str(), Windows1251ToUtf8(variable).c_str(),
                            Quoted(variable).c_str()));
    }
  }
  // The column of a variable: an explicit map entry first, else the column of its name.
  auto column_of = [&](const std::string& name) -> int {
    for (const auto& [column, variable] : map) {
      if (Trimmed(variable) == Trimmed(name)) return column_named(column);
    }
    return column_named(name);
  };

  struct TUse {
    const TVariable* item;
    int column;
  };
  std::vector<TUse> variable_uses, counter_uses;
  std::string missing;
  for (int i = 0; i < variables.Count(); ++i) {
    const TVariable& v = variables.Items(i);
    const int column = column_of(v.Name);
    if (column < 0) {
      missing += (missing.empty() ? "" : ", ") + Quoted(v.Name);
    } else {
      variable_uses.push_back({&v, column});
    }
  }
  if (!missing.empty()) {
    throw ETessera(
        Format("No column of the data file gives the variable(s) %s; nothing was "
               "printed. Name a column after each variable or give --map "
               "COLUMN=VARIABLE. The file's columns are %s.",
               missing.c_str(), columns_listed.c_str()));
  }
  for (int i = 0; i < counters.Count(); ++i) {
    const int column = column_of(counters.Items(i).Name);
    if (column >= 0) counter_uses.push_back({&counters.Items(i), column});
  }

  TBatchPlan plan;
  plan.TotalRows = table.Rows.size();
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const TCsvRecord& record = table.Rows[r];
    TBatchRow row;
    row.Row = r + 1;
    row.Line = record.Line;
    std::string fault;
    if (record.Fields.size() != table.Columns.size()) {
      fault = Format("has %zu field(s) where the header names %zu column(s)", record.Fields.size(),
                     table.Columns.size());
    }
    for (const TUse& use : variable_uses) {
      if (!fault.empty()) break;
      const std::string& value = record.Fields[static_cast<size_t>(use.column)];
      const std::string why = UnsendableValue(value);
      if (!why.empty()) {
        fault = Format("the value of %s %s", Quoted(use.item->Name).c_str(), why.c_str());
      } else if (value.size() > static_cast<size_t>(std::max(use.item->Length, 0))) {
        fault = Format(
            "the value of %s (column %s) has %zu characters; the variable takes at "
            "most %d",
            Quoted(use.item->Name).c_str(),
            Quoted(table.Columns[static_cast<size_t>(use.column)]).c_str(), value.size(),
            use.item->Length);
      } else {
        row.Variables[use.item->Number] = value;
      }
    }
    for (const TUse& use : counter_uses) {
      if (!fault.empty()) break;
      const std::string value = Trimmed(record.Fields[static_cast<size_t>(use.column)]);
      if (value.empty()) continue;  // the counter goes on from the row before
      int32_t start = 0;
      if (!TryStrToInt(value, start)) {
        fault = Format("the counter %s starts at \"%s\", which is not a whole number",
                       Quoted(use.item->Name).c_str(), Windows1251ToUtf8(value).c_str());
      } else {
        row.CounterStarts[use.item->Number] = start;
      }
    }
    if (fault.empty()) {
      plan.Rows.push_back(std::move(row));
      continue;
    }
    const std::string message = RowPlace(record, r + 1) + ": " + fault;
    if (!skip_bad_rows) {
      throw ETessera(message +
                     ". Nothing was printed; correct the row, or give --skip-bad-rows "
                     "to print the other rows.");
    }
    plan.Skipped.push_back(message);
  }
  return plan;
}

TBatchLabel::TBatchLabel(const TTemplate& label, bool zero_length)
    : code_page_(label.Settings.CodePage) {
  const TVariableList& variables = label.Settings.Variables;
  for (int i = 0; i < variables.Count(); ++i) {
    const TVariable& v = variables.Items(i);
    variables_[v.Number] = {v.Length, v.Align, v.PadChar, 0};
  }
  const TCounterList& counters = label.Settings.Counters;
  for (int i = 0; i < counters.Count(); ++i) {
    const TCounter& c = counters.Items(i);
    counters_[c.Number] = {c.Length, c.Align, c.PadChar, c.Step};
  }
  std::vector<std::string> lines = PrintLines(SplitTemplateLines(label.Text()));
  for (std::string& line : lines) {
    const std::string command = TrimControls(line);
    // Declarations are for the printer's prompts; the values go into the lines instead.
    if (!command.empty() && (command[0] == 'V' || command[0] == 'C')) continue;
    if (zero_length && !command.empty() && command[0] == 'Q') {
      const size_t comma = command.find(',');
      lines_.push_back("Q0" + (comma == std::string::npos ? "" : command.substr(comma)));
      continue;
    }
    lines_.push_back(line);
  }
}

std::map<int32_t, int64_t> TBatchLabel::FirstCounters() const {
  std::map<int32_t, int64_t> values;
  for (const auto& [number, field] : counters_) values[number] = 1;
  return values;
}

void TBatchLabel::Step(std::map<int32_t, int64_t>& counters) const {
  for (const auto& [number, field] : counters_) counters[number] += field.step;
}

std::vector<std::string> TBatchLabel::Lines(const TBatchRow& row,
                                            const std::map<int32_t, int64_t>& counters) const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const std::string& line : lines_) {
    const int commas = line.empty() ? 0 : line[0] == 'A' ? 7 : line[0] == 'B' ? 8 : 0;
    std::string head, data;
    if (commas == 0 || !SplitAfterComma(line, commas, head, data)) {
      out.push_back(line);
      continue;
    }
    std::string filled;
    for (size_t i = 0; i < data.size();) {
      if (data[i] == '"') {
        size_t close = data.find('"', i + 1);
        close = close == std::string::npos ? data.size() : close + 1;
        filled.append(data, i, close - i);
        i = close;
        continue;
      }
      int32_t number;
      if ((number = ReferenceNumber(data, i, 'V')) >= 0 && variables_.count(number)) {
        const TField& f = variables_.at(number);
        const auto value = row.Variables.find(number);
        // Appended piece by piece: "\"" + std::string&& trips a false -Wrestrict in GCC 12 at -O3.
        filled += '"';
        filled += JustifyField(value == row.Variables.end() ? std::string() : value->second,
                               f.length, f.align, f.pad, false);
        filled += '"';
        i += 3;
      } else if ((number = ReferenceNumber(data, i, 'C')) >= 0 && counters_.count(number)) {
        const TField& f = counters_.at(number);
        const auto value = counters.find(number);
        filled += '"';
        filled += JustifyField(std::to_string(value == counters.end() ? 1 : value->second),
                               f.length, f.align, f.pad, true);
        filled += '"';
        i += 3;
      } else {
        filled += data[i++];
      }
    }
    out.push_back(head + filled);
  }
  return out;
}

std::string BatchJobBytes(const TBatchLabel& label, const TBatchPlan& plan,
                          const TPrintCounts& counts) {
  std::string job;
  std::map<int32_t, int64_t> counters = label.FirstCounters();
  for (const TBatchRow& row : plan.Rows) {
    for (const auto& [number, start] : row.CounterStarts) counters[number] = start;
    for (int32_t set = 0; set < SetsPerRow(label, counts); ++set) {
      for (const std::string& line : label.Lines(row, counters)) {
        job += TCPrinter::Translate(line, label.CodePage(), TCodePageDirection::ToPrinter) + "\r\n";
      }
      job += PrintCommand(label, counts) + "\r\n";
      label.Step(counters);
    }
  }
  return job;
}

TBatchResult PrintBatch(TCPrinter& printer, const TTemplate& tmpl, const TBatchPlan& plan,
                        const TPrintCounts& counts,
                        const std::function<void(const TBatchProgress&)>& progress,
                        const std::function<bool()>& stop_requested) {
  TBatchResult result;
  const auto start = std::chrono::steady_clock::now();
  const TBatchRow* current = nullptr;
  auto failed = [&](const std::string& why) {
    std::string where = current ? Format("Printing stopped at row %zu (line %lld): ", current->Row,
                                         static_cast<long long>(current->Line))
                                : std::string("Printing did not start: ");
    return EBatchFailed(where + why +
                        Format(" %zu label(s) from %zu row(s) were printed before it.",
                               result.Labels, result.RowsDone));
  };
  try {
    const TBatchLabel label(tmpl, printer.FirstDipSwitchIsZero());
    const std::string print = PrintCommand(label, counts);
    const size_t labels_per_set = static_cast<size_t>(label.HasCounters() ? 1 : counts.Copies) *
                                  static_cast<size_t>(counts.Duplicates);
    std::map<int32_t, int64_t> counters = label.FirstCounters();
    // The printer's refusals are reported by the error raised below, once.
    TShowErrorsScope quiet(printer, false);
    for (const TBatchRow& row : plan.Rows) {
      current = &row;
      for (const auto& [number, first] : row.CounterStarts) counters[number] = first;
      for (int32_t set = 0; set < SetsPerRow(label, counts); ++set) {
        const std::vector<std::string> lines = label.Lines(row, counters);
        printer.UploadForm(lines, label.CodePage(), kNoPanel);
        for (size_t i = 0; i < printer.LineAnswers.size(); ++i) {
          if (!AnswerRefused(printer.LineAnswers[i])) continue;
          throw failed(Format("the printer refused the line \"%s\": %s.",
                              EscapeControlBytes(i < lines.size() ? lines[i] : "").c_str(),
                              AnswerReply(printer.LineAnswers[i]).c_str()));
        }
        printer.SendCommand(print);
        if (AnswerRefused(printer.GetAnswerText())) {
          throw failed("the printer refused to print: " + AnswerReply(printer.GetAnswerText()) +
                       ".");
        }
        for (const std::string& line : lines) result.BytesSent += line.size() + 2;
        result.BytesSent += print.size() + 2;
        result.Labels += labels_per_set;
        label.Step(counters);
        if (set + 1 < SetsPerRow(label, counts) && stop_requested && stop_requested()) {
          result.Stopped = true;
          result.Seconds = SecondsSince(start);
          return result;
        }
      }
      ++result.RowsDone;
      result.Seconds = SecondsSince(start);
      if (progress) progress({result.RowsDone, plan.Rows.size(), result.Labels, result.Seconds});
      if (result.RowsDone < plan.Rows.size() && stop_requested && stop_requested()) {
        result.Stopped = true;
        return result;
      }
    }
  } catch (const ECancelled&) {
    throw;
  } catch (const EBatchFailed&) {
    throw;
  } catch (const ETessera& e) {
    if (const auto* comm = dynamic_cast<const ECommError*>(&e)) {
      throw failed(std::string(comm->what()) +
                   (comm->Detail().empty() ? "" : " (" + comm->Detail() + ")") + ".");
    }
    throw failed(std::string(e.what()));
  }
  result.Seconds = SecondsSince(start);
  return result;
}

}  // namespace tessera
