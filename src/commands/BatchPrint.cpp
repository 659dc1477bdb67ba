/*
 * Plans and sends a batch print: one label of a template per row of a CSV table. PlanBatch checks
 * the column map, the counters' start values, each row's values and each filled element line, and
 * yields a TBatchPlan with the rows to print, messages for skipped rows and each counter's next
 * value. TBatchLabel splits the template's print lines into V/C declarations, which the printer's
 * prompts answer, and element lines, whose Vnn/Cnn references it fills with justified, quoted
 * values. WriteBatchJob produces the bytes for a plan and PrintBatch sends them to a printer,
 * counting finished rows and whether the last print may have gone out. BatchSummary and ResumeRow
 * turn that count into a report and a row to resume from.
 */
#include "commands/BatchPrint.h"

#include <cctype>
#include <chrono>
#include <exception>

#include "commands/BoundedList.h"
#include "commands/LabelCheck.h"
#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "model/ElementKinds.h"
#include "model/Template.h"
#include "model/Variables.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/CodePage1251.h"
#include "platform/Convert.h"
#include "platform/Host.h"

namespace tessera {

namespace {

// Only spaces and tabs are stripped, at both ends; an all-blank string gives "". Names are
// compared through this, so "  Qty\t" matches "Qty".
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Takes Windows-1251 bytes and gives UTF-8 between double quotes, for messages; quotes inside the
// value are not escaped.
std::string Quoted(const std::string& cp1251) {
  // Appended piece by piece: "\"" + std::string&& trips a false -Wrestrict in GCC 12 at -O3.
  std::string quoted = "\"";
  quoted += Windows1251ToUtf8(cp1251);
  quoted += '"';
  return quoted;
}

// Row is the 1-based data row; Line is the record's line in the file, which can differ when the
// header or quoted line breaks take lines.
std::string RowPlace(const TCsvRecord& record, size_t row) {
  return Format("row %zu (line %lld)", row, static_cast<long long>(record.Line));
}

// "Vnn" / "Cnn" at position i: the number, or -1.
int32_t ReferenceNumber(const std::string& data, size_t i, char letter) {
  // Needs three characters from i, so "V5" at the end of the data gives -1; "V05" gives 5, so
  // numbers run from 0 to 99.
  if (i + 2 >= data.size() || data[i] != letter) return -1;
  if (!std::isdigit(static_cast<unsigned char>(data[i + 1])) ||
      !std::isdigit(static_cast<unsigned char>(data[i + 2])))
    return -1;
  return (data[i + 1] - '0') * 10 + (data[i + 2] - '0');
}

// Splits a line after its n-th comma: the data field of a text (7) or barcode (8) line.
bool SplitAfterComma(const std::string& line, int commas, std::string& head, std::string& data) {
  // Each pass steps just past the next comma, so head keeps its commas: "A1,2,3" with 2 commas
  // gives head "A1,2," and data "3". Fewer commas than asked returns false.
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
  // CR and LF are tested first so they get the more specific reason; other bytes below 0x20 and
  // DEL are refused, while bytes from 0x80 up (Windows-1251 letters) pass. An empty value gives
  // "".
  for (const char c : value) {
    if (c == '\r' || c == '\n') return "holds a line break";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
  }
  return {};
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// With counters each set is its own label, so the copy count moves out of P into SetsPerRow:
// Copies 3 and Duplicates 2 give "P1,2" sent three times, without counters "P3,2" sent once.
std::string PrintCommand(const TBatchLabel& label, const TPrintCounts& counts) {
  return Format("P%d,%d", label.HasCounters() ? 1 : counts.Copies, counts.Duplicates);
}

// Label sets one row sends with its values in place: with counters each set is its own label.
int32_t SetsPerRow(const TBatchLabel& label, const TPrintCounts& counts) {
  return label.HasCounters() ? counts.Copies : 1;
}

// A quote cannot go into a line from Lines, which wraps each value in quotes; such rows go through
// the printer's prompts.
bool HoldsQuote(const TBatchRow& row) {
  for (const auto& [number, value] : row.Variables) {
    if (value.find('"') != std::string::npos) return true;
  }
  return false;
}

bool HoldsEmptyValue(const TBatchRow& row) {
  for (const auto& [number, value] : row.Variables) {
    if (value.empty()) return true;
  }
  return false;
}

// "rows 1-4, 6" from ascending row numbers.
std::string RowList(const std::vector<size_t>& rows) {
  // Runs of consecutive numbers become ranges joined by an en dash: {1, 2, 3, 4, 6} gives "1–4,
  // 6". An empty list gives "".
  std::string text;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    text += text.empty() ? "" : ", ";
    text += j == i ? std::to_string(rows[i])
                   : std::to_string(rows[i]) + "\u2013" + std::to_string(rows[j]);
    i = j + 1;
  }
  return text;
}

std::string Rows(const std::vector<size_t>& rows) {
  return (rows.size() == 1 ? "row " : "rows ") + RowList(rows);
}

// Why a filled element would not print as the row means it, or empty.
std::string FilledProblem(const std::string& line, const TPageSettings& page) {
  // Only kinds with a data field are checked; other lines and unknown first letters pass. The line
  // without its kind letter is parsed into a new element at 0,0, whose PrintProblem is asked
  // first; any ETessera from parsing or drawing becomes the returned problem.
  const TElementKind* kind = line.empty() ? nullptr : FindElementKind(line[0]);
  if (!kind || kind->DataAfterCommas == 0) return {};
  try {
    TElementPtr element = kind->Create(0, 0);
    element->ParseLine(line.substr(1));
    if (std::string problem = element->PrintProblem(); !problem.empty()) return problem;
    // Its extent as printed: the real symbol, drawn on a one-dot page, leaves it in Bounds.
    element->SetExactSymbols(true);
    TBitmap scratch(1, 1);
    TCanvas canvas(scratch);
    element->Draw(canvas);
    const TRect bounds = element->GetBounds();
    // The right edge is taken on the page, left margin included, and compared with the head's
    // width in 64 bits so a large margin cannot overflow.
    const int64_t right = int64_t{bounds.right} + page.MarginLeft;
    if (right > kPrintHeadWidth) {
      return Format("the %s runs to x %lld once filled, beyond the print head's %d dots",
                    kind->Name, static_cast<long long>(right), kPrintHeadWidth);
    }
  } catch (const ETessera& e) {
    return e.what();
  }
  return {};
}

}  // namespace

// A negative length counts as 0, which always gives "". Too long values are cut: counters keep
// their last digits ("12345" at 3 gives "345"), variables their first characters ("123").
// Alignment ignores case; R pads on the left ("7" at 4 with pad '0' gives "0007"), L on the right,
// and any other alignment returns the value unpadded.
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

// Only the map and the skip flag are set; the other settings keep TBatchSettings's defaults.
TBatchPlan PlanBatch(const TTemplate& label, const TCsvTable& table, const TColumnMap& map,
                     bool skip_bad_rows) {
  TBatchSettings settings;
  settings.Map = map;
  settings.SkipBadRows = skip_bad_rows;
  return PlanBatch(label, table, settings);
}

TBatchPlan PlanBatch(const TTemplate& label, const TCsvTable& table,
                     const TBatchSettings& settings) {
  const TColumnMap& map = settings.Map;
  const bool skip_bad_rows = settings.SkipBadRows;
  const TVariableList& variables = label.Settings.Variables;
  const TCounterList& counters = label.Settings.Counters;
  // The first column whose trimmed header equals the trimmed name, or -1.
  auto column_named = [&](const std::string& name) -> int {
    for (size_t c = 0; c < table.Columns.size(); ++c) {
      if (Trimmed(table.Columns[c]) == Trimmed(name)) return static_cast<int>(c);
    }
    return -1;
  };
  // Counters are searched through the variable list type too, so a map entry may name a counter.
  auto declared = [&](const std::string& name) {
    for (const TVariableList* list : {&variables, static_cast<const TVariableList*>(&counters)}) {
      for (int i = 0; i < list->Count(); ++i) {
        if (Trimmed(list->Items(i).Name) == Trimmed(name)) return true;
      }
    }
    return false;
  };
  std::vector<std::string> column_names;
  // At most kListedItems names are quoted; ListBoundedOfTotal is given the full count for the
  // rest.
  for (size_t c = 0; c < std::min(table.Columns.size(), kListedItems); ++c) {
    column_names.push_back(QuotedForMessage(Windows1251ToUtf8(table.Columns[c])));
  }
  const std::string columns_listed = ListBoundedOfTotal(column_names, table.Columns.size());
  // Every --map entry must name an existing column and a declared variable or counter, checked
  // before any row is read.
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
    // The first map entry naming the variable wins over a column of the variable's own name.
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
  // Every variable needs a column, while counters may have none; all missing variables are
  // gathered into one message.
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
  // A FromRow of 0 means row 1 and Copies below 1 mean 1, so the plan's values are always at least
  // 1.
  plan.FromRow = std::max<size_t>(settings.FromRow, 1);
  plan.Copies = std::max<int32_t>(settings.Copies, 1);
  // An empty table is not refused here: it simply plans no rows.
  if (plan.FromRow > table.Rows.size() && !table.Rows.empty()) {
    throw ETessera(Format("the data file has %zu row(s); there is no row %zu to resume from.",
                          table.Rows.size(), plan.FromRow));
  }

  // Every counter needs a value to start from: a silent 1 repeats the numbers of the last run.
  std::map<int32_t, int64_t> values;
  std::string unstarted;
  // A counter counts as started by a --start entry (the last matching one sets the value) or by a
  // non-blank field in its column on the first row; the column value itself is applied in the row
  // loop.
  for (int i = 0; i < counters.Count(); ++i) {
    const TCounter& c = counters.Items(i);
    bool started = false;
    for (const auto& [name, start] : settings.CounterStarts) {
      if (Trimmed(name) != Trimmed(c.Name)) continue;
      values[c.Number] = start;
      started = true;
    }
    for (const TUse& use : counter_uses) {
      // A column that starts the counter on the file's first row is a start too.
      if (use.item != &c || table.Rows.empty()) continue;
      const TCsvRecord& first = table.Rows.front();
      if (static_cast<size_t>(use.column) < first.Fields.size() &&
          !Trimmed(first.Fields[static_cast<size_t>(use.column)]).empty()) {
        started = true;
      }
    }
    if (!started) unstarted += (unstarted.empty() ? "" : ", ") + Quoted(c.Name);
    // Next is 0 until it is filled in after the last row.
    plan.Counters.push_back({c.Number, c.Name, 0});
  }
  // Every --start must name a counter of the template.
  for (const auto& [name, start] : settings.CounterStarts) {
    bool known = false;
    for (int i = 0; i < counters.Count(); ++i)
      known = known || Trimmed(counters.Items(i).Name) == Trimmed(name);
    if (!known) {
      throw ETessera(Format("--start %s: the template has no counter %s.",
                            Windows1251ToUtf8(name).c_str(), Quoted(name).c_str()));
    }
  }
  if (!unstarted.empty()) {
    throw ETessera(
        Format("The counter(s) %s have no start value; nothing was printed. Give the value of the "
               "first label with --start NAME=VALUE (the next value the last batch reported), or a "
               "column of that name whose first row holds it.",
               unstarted.c_str()));
  }

  // Used only to build the filled lines that FilledProblem checks.
  const TBatchLabel filler(label, false);
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const TCsvRecord& record = table.Rows[r];
    // A row of blank fields takes no label and steps no counter; it is counted only at or after
    // FromRow.
    bool empty = true;
    for (const std::string& field : record.Fields) empty = empty && Trimmed(field).empty();
    if (empty) {
      // Bare commas at the end of a spreadsheet export: no label, no serial number used.
      if (r + 1 >= plan.FromRow) ++plan.EmptyRows;
      continue;
    }
    TBatchRow row;
    row.Row = r + 1;
    row.Line = record.Line;
    std::string fault;
    // A field count unlike the header's is a fault; the loops below stop on any fault, so Fields
    // is never indexed by a column it may not have.
    if (record.Fields.size() != table.Columns.size()) {
      fault = Format("has %zu field(s) where the header names %zu column(s)", record.Fields.size(),
                     table.Columns.size());
    }
    for (const TUse& use : variable_uses) {
      if (!fault.empty()) break;
      const std::string& value = record.Fields[static_cast<size_t>(use.column)];
      const std::string why = UnsendableValue(value);
      const std::string column = Quoted(table.Columns[static_cast<size_t>(use.column)]);
      if (!why.empty()) {
        fault = Format("column %s: the value of %s %s", column.c_str(),
                       Quoted(use.item->Name).c_str(), why.c_str());
      } else if (value.size() > static_cast<size_t>(std::max(use.item->Length, 0))) {
        fault =
            Format("column %s: the value of %s has %zu characters; the variable takes at most %d",
                   column.c_str(), Quoted(use.item->Name).c_str(), value.size(), use.item->Length);
      } else {
        row.Variables[use.item->Number] = value;
      }
    }
    // Counters are changed on a copy, so a faulty row leaves the running values as they were.
    std::map<int32_t, int64_t> row_values = values;
    for (const TUse& use : counter_uses) {
      if (!fault.empty()) break;
      const std::string value = Trimmed(record.Fields[static_cast<size_t>(use.column)]);
      if (value.empty()) continue;  // the counter goes on from the row before
      int32_t start = 0;
      if (!TryStrToInt(value, start)) {
        fault = Format("column %s: the counter %s starts at \"%s\", which is not a whole number",
                       Quoted(table.Columns[static_cast<size_t>(use.column)]).c_str(),
                       Quoted(use.item->Name).c_str(), Windows1251ToUtf8(value).c_str());
      } else {
        // A number in the counter's column restarts it at this row: the label sets of this row
        // take it.
        row_values[use.item->Number] = start;
      }
    }
    // Rows with a quote need the prompts, where an empty answer cannot be given, so the two
    // together cannot be sent either way.
    if (fault.empty() && HoldsQuote(row) && HoldsEmptyValue(row)) {
      fault =
          "a value with a double quote goes through the printer's own prompts, where an empty "
          "value cannot be given; fill the empty field (a space will do)";
    }
    if (fault.empty()) {
      // The row as the printer will print it: what a filled field does to its element.
      const std::vector<std::string> lines = filler.Lines(row, row_values);
      // The filled lines are checked in order from index 1, and the first problem found becomes
      // the row's fault.
      for (size_t i = 1; i < lines.size() && fault.empty(); ++i) {
        const std::string problem = FilledProblem(lines[i], label.Settings);
        if (problem.empty()) continue;
        // The columns whose values went into the line: where the user corrects it.
        std::string columns;
        // UnfilledLines holds the same lines before filling, so its Vnn references show which
        // columns fed the line.
        const std::string& unfilled = filler.UnfilledLines()[i];
        for (const TUse& use : variable_uses) {
          if (unfilled.find(Format("V%02d", use.item->Number)) == std::string::npos) continue;
          columns += (columns.empty() ? "" : ", ") +
                     Quoted(table.Columns[static_cast<size_t>(use.column)]);
        }
        fault = (columns.empty() ? std::string() : "column " + columns + ": ") + "label line \"" +
                EscapeControlBytes(lines[i]) + "\": " + problem;
      }
    }
    // Rows before FromRow still step the counters, so resumed numbers match a full run: with start
    // 100, step 1 and one copy, rows 1 and 2 take 100 and 101 and row 3 plans with 102.
    const bool before_resume = r + 1 < plan.FromRow;
    if (fault.empty()) {
      row.Counters = row_values;
      values = row_values;
      // Each copy is a separate counter set, so counters step by plan.Copies times their step per
      // row.
      filler.Step(values, plan.Copies);
      if (!before_resume) plan.Rows.push_back(std::move(row));
      continue;
    }
    // Rows before a resume did not print in the run being resumed either.
    if (before_resume) continue;
    const std::string message = RowPlace(record, r + 1) + ": " + fault;
    // Without --skip-bad-rows the first bad row at or after FromRow ends planning before anything
    // prints.
    if (!skip_bad_rows) {
      throw ETessera(message +
                     ". Nothing was printed; correct the row, or give --skip-bad-rows "
                     "to print the other rows.");
    }
    // A skipped row steps no counter, so the next good row takes the numbers it would have used.
    plan.Skipped.push_back(message);
  }
  // Next is the value after the last planned or passed row: what the next batch should start from.
  for (TBatchCounter& counter : plan.Counters) counter.Next = values[counter.Number];
  return plan;
}

// With zero_length the Q line's first value becomes 0 and the rest stays ("Q480,24" becomes
// "Q0,24"), and Length() reports 0.
TBatchLabel::TBatchLabel(const TTemplate& label, bool zero_length)
    : code_page_(label.Settings.CodePage), length_(zero_length ? 0 : label.Settings.YSize) {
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
  // prompt_lines_ keeps every line, declarations included; lines_ keeps all but the V and C
  // declarations.
  std::vector<std::string> lines = PrintLines(SplitTemplateLines(label.Text()));
  for (std::string& line : lines) {
    const std::string command = TrimControls(line);
    if (zero_length && !command.empty() && command[0] == 'Q') {
      const size_t comma = command.find(',');
      line = "Q0" + (comma == std::string::npos ? "" : command.substr(comma));
    }
    prompt_lines_.push_back(line);
    // Declarations are for the printer's prompts; the values go into the lines instead.
    if (!command.empty() && (command[0] == 'V' || command[0] == 'C')) {
      // The printer asks in the order of the declarations.
      const bool counter = command[0] == 'C';
      const TVariableList& list = counter ? static_cast<const TVariableList&>(counters) : variables;
      int32_t number = -1;
      // The two digits after the letter give the number; a declaration whose number no declared
      // item has adds no declaration.
      if (command.size() > 2 && std::isdigit(static_cast<unsigned char>(command[1])) &&
          std::isdigit(static_cast<unsigned char>(command[2]))) {
        number = (command[1] - '0') * 10 + (command[2] - '0');
      }
      for (int i = 0; i < list.Count(); ++i) {
        if (list.Items(i).Number == number)
          declarations_.push_back({counter, number, list.Items(i).Name});
      }
      continue;
    }
    lines_.push_back(line);
  }
}

// Adds step times sets to each counter the template declares, starting a missing entry from 0:
// step 1 and 3 sets take 100 to 103.
void TBatchLabel::Step(std::map<int32_t, int64_t>& counters, int64_t sets) const {
  for (const auto& [number, field] : counters_) counters[number] += field.step * sets;
}

// One answer per declaration, in their order: a counter missing from counters answers "1", a
// variable missing from the row answers "".
std::vector<std::pair<std::string, std::string>> TBatchLabel::PromptAnswers(
    const TBatchRow& row, const std::map<int32_t, int64_t>& counters) const {
  std::vector<std::pair<std::string, std::string>> answers;
  for (const TDeclaration& d : declarations_) {
    std::string value;
    if (d.counter) {
      const auto at = counters.find(d.number);
      value = std::to_string(at == counters.end() ? 1 : at->second);
    } else {
      const auto at = row.Variables.find(d.number);
      if (at != row.Variables.end()) value = at->second;
    }
    answers.emplace_back(PromptName(d.name), value);
  }
  return answers;
}

// In each data field, quoted literals are copied whole (an unclosed quote runs to the end), so
// references inside text stay as typed; a Vnn or Cnn of an undeclared number is copied too. Others
// become the justified value in quotes: V01 of length 5, align R, pad space and value "ab" gives "
// ab" in quotes.
std::vector<std::string> TBatchLabel::Lines(const TBatchRow& row,
                                            const std::map<int32_t, int64_t>& counters) const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const std::string& line : lines_) {
    const TElementKind* kind = line.empty() ? nullptr : FindElementKind(line[0]);
    const int commas = kind ? kind->DataAfterCommas : 0;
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

// Prompts are used when a value holds a quote, or counters print several copies and the printer
// must step them itself; any empty value rules them out.
bool RowThroughPrompts(const TBatchLabel& label, const TBatchRow& row, const TPrintCounts& counts) {
  // An empty value cannot be answered at a prompt (an empty line ends the questions).
  if (HoldsEmptyValue(row)) return false;
  return HoldsQuote(row) || (label.HasCounters() && counts.Copies > 1);
}

// Each call of write gets one whole set: lines in the label's code page ending in CRLF, then the
// print command. The prompt route writes the prompt lines, "?", the answers and one P for the row.
void WriteBatchJob(const TBatchLabel& label, const TBatchPlan& plan, const TPrintCounts& counts,
                   const std::function<void(const std::string&)>& write) {
  auto line_of = [&label](const std::string& line) {
    return TCPrinter::Translate(line, label.CodePage(), TCodePageDirection::ToPrinter) + "\r\n";
  };
  for (const TBatchRow& row : plan.Rows) {
    std::map<int32_t, int64_t> counters = row.Counters;
    if (RowThroughPrompts(label, row, counts)) {
      // The same dialogue PrintBatch has with the printer, its answers in line.
      std::string job;
      for (const std::string& line : label.PromptLines()) job += line_of(line);
      job += "?\r\n";
      for (const auto& [name, value] : label.PromptAnswers(row, counters)) job += line_of(value);
      job += Format("P%d,%d\r\n", std::max(counts.Copies, 1), counts.Duplicates);
      write(job);
      continue;
    }
    for (int32_t set = 0; set < SetsPerRow(label, counts); ++set) {
      std::string job;
      for (const std::string& line : label.Lines(row, counters)) job += line_of(line);
      job += PrintCommand(label, counts) + "\r\n";
      write(job);
      // Only the local copy steps, set by set; the plan's row keeps its starting values.
      label.Step(counters);
    }
  }
}

std::string BatchJobBytes(const TBatchLabel& label, const TBatchPlan& plan,
                          const TPrintCounts& counts) {
  std::string job;
  WriteBatchJob(label, plan, counts, [&job](const std::string& set) { job += set; });
  return job;
}

// The first RowsDone plan rows printed, the next may have printed when NextMayHavePrinted says so,
// and the rest did not. Five rows with RowsDone 2 give "rows 1–2 printed; row 3 may have printed
// …; rows 4–5 not printed". Next counter values are given only when every row printed.
std::string BatchSummary(const TBatchPlan& plan, const TBatchResult& result) {
  std::vector<size_t> printed, uncertain, not_printed;
  for (size_t i = 0; i < plan.Rows.size(); ++i) {
    const size_t row = plan.Rows[i].Row;
    if (i < result.RowsDone) {
      printed.push_back(row);
    } else if (i == result.RowsDone && result.NextMayHavePrinted) {
      uncertain.push_back(row);
    } else {
      not_printed.push_back(row);
    }
  }
  std::vector<std::string> parts;
  if (!printed.empty()) parts.push_back(Rows(printed) + " printed");
  if (!uncertain.empty()) {
    parts.push_back(Rows(uncertain) +
                    " may have printed \u2014 look at the last label before resuming");
  }
  if (!not_printed.empty()) parts.push_back(Rows(not_printed) + " not printed");
  if (parts.empty()) parts.push_back("no row printed");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  if (!plan.Skipped.empty()) text += Format("; %zu bad row(s) skipped", plan.Skipped.size());
  if (plan.EmptyRows > 0) text += Format("; %zu empty row(s) left out", plan.EmptyRows);
  if (not_printed.empty() && uncertain.empty() && !plan.Counters.empty()) {
    std::string next;
    for (const TBatchCounter& c : plan.Counters) {
      next += (next.empty() ? "" : ", ") + Windows1251ToUtf8(c.Name) + " " + std::to_string(c.Next);
    }
    text += "; next counter value(s): " + next;
  }
  return text;
}

// The first row not known to be printed, the uncertain one included; after all rows, one past the
// last, or FromRow when the plan has none.
size_t ResumeRow(const TBatchPlan& plan, const TBatchResult& result) {
  const size_t index = result.RowsDone;
  if (index >= plan.Rows.size()) return plan.Rows.empty() ? plan.FromRow : plan.Rows.back().Row + 1;
  return plan.Rows[index].Row;
}

TBatchResult PrintBatch(TCPrinter& printer, const TTemplate& tmpl, const TBatchPlan& plan,
                        const TPrintCounts& counts,
                        const std::function<void(const TBatchProgress&)>& progress,
                        const std::function<bool()>& stop_requested) {
  TBatchResult result;
  const auto start = std::chrono::steady_clock::now();
  // The row being sent, for messages; null until the first row starts.
  const TBatchRow* current = nullptr;
  bool print_sent = false;
  // Builds, but does not throw, the error carrying the result so far and its summary;
  // NextMayHavePrinted copies print_sent at that moment.
  auto failed = [&](const std::string& why) {
    result.Seconds = SecondsSince(start);
    result.NextMayHavePrinted = print_sent;
    std::string where = current ? Format("Printing stopped at row %zu (line %lld): ", current->Row,
                                         static_cast<long long>(current->Line))
                                : std::string("Printing did not start: ");
    return EBatchFailed(
        where + why +
            Format(" %zu label(s) from %zu row(s) were printed before it: %s.", result.Labels,
                   result.RowsDone, BatchSummary(plan, result).c_str()),
        result);
  };
  // Counter values were planned by stepping plan.Copies sets per row; another copy count would
  // number the labels wrongly.
  if (plan.Copies != std::max(counts.Copies, 1) && !plan.Counters.empty()) {
    throw ETessera("The batch was planned for another number of label sets; plan it again.");
  }
  try {
    TLineHold hold(printer);
    // The Q length is set to 0 when the printer reports its first DIP switch as zero.
    const TBatchLabel label(tmpl, printer.FirstDipSwitchIsZero());
    const std::string print = PrintCommand(label, counts);
    const size_t labels_per_set = static_cast<size_t>(label.HasCounters() ? 1 : counts.Copies) *
                                  static_cast<size_t>(counts.Duplicates);
    // The printer's refusals are reported by the error raised below, once.
    TShowErrorsScope quiet(printer, false);
    auto check_lines = [&](const std::vector<std::string>& lines) {
      // LineAnswers is matched to the lines by index; the first refused line ends the batch.
      for (size_t i = 0; i < printer.LineAnswers.size(); ++i) {
        if (!AnswerRefused(printer.LineAnswers[i])) continue;
        throw failed(Format("the printer refused the line \"%s\": %s.",
                            EscapeControlBytes(i < lines.size() ? lines[i] : "").c_str(),
                            AnswerReply(printer.LineAnswers[i]).c_str()));
      }
    };
    // print_sent is true only while a P may have printed: after a failed send, as LastCommandSent
    // reports, or after refusing a print of more than one label.
    auto send_print = [&](const std::string& command, int64_t labels) {
      print_sent = false;
      try {
        printer.SendPrint(command, labels, label.Length());
      } catch (...) {
        print_sent = printer.LastCommandSent();
        throw;
      }
      if (AnswerRefused(printer.GetAnswerText())) {
        // A refusal of several labels may come after some of them printed.
        print_sent = labels > 1;
        throw failed("the printer refused to print: " + AnswerReply(printer.GetAnswerText()) + ".");
      }
      print_sent = false;
    };
    for (const TBatchRow& row : plan.Rows) {
      current = &row;
      std::map<int32_t, int64_t> counters = row.Counters;
      if (RowThroughPrompts(label, row, counts)) {
        // The printer steps the counters itself from set to set: one "P" for the row.
        const std::vector<std::string>& lines = label.PromptLines();
        printer.UploadForm(lines, label.CodePage(), kNoPanel);
        check_lines(lines);
        const auto answers = label.PromptAnswers(row, counters);
        // Answers are given in declaration order; a prompt for any other name ends the row with an
        // error rather than a wrong answer.
        size_t next = 0;
        AnswerVariablePrompts(
            printer,
            [&](const std::string& prompt) -> std::optional<std::string> {
              if (next >= answers.size() || answers[next].first != PromptName(prompt)) {
                throw ETessera("the printer asked for \"" + PromptName(prompt) +
                               "\", which is not the next variable of the label.");
              }
              return answers[next++].second;
            },
            label.CodePage());
        const int32_t copies = std::max(counts.Copies, 1);
        const std::string command = Format("P%d,%d", copies, counts.Duplicates);
        send_print(command, static_cast<int64_t>(copies) * counts.Duplicates);
        // Each line counts its bytes plus two for CR LF.
        for (const std::string& line : lines) result.BytesSent += line.size() + 2;
        result.BytesSent += command.size() + 2;
        result.Labels += static_cast<size_t>(copies) * static_cast<size_t>(counts.Duplicates);
      } else {
        for (int32_t set = 0; set < SetsPerRow(label, counts); ++set) {
          const std::vector<std::string> lines = label.Lines(row, counters);
          printer.UploadForm(lines, label.CodePage(), kNoPanel);
          check_lines(lines);
          send_print(print, static_cast<int64_t>(labels_per_set));
          for (const std::string& line : lines) result.BytesSent += line.size() + 2;
          result.BytesSent += print.size() + 2;
          result.Labels += labels_per_set;
          label.Step(counters);
          // A stop inside a row would leave it half printed: the row is finished first.
        }
      }
      // A row counts as done only after all its sets were sent.
      ++result.RowsDone;
      result.Seconds = SecondsSince(start);
      if (progress) progress({result.RowsDone, plan.Rows.size(), result.Labels, result.Seconds});
      // A stop is checked only between rows and not after the last, so a finished batch is never
      // marked stopped.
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
