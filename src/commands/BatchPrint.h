#pragma once
// Printing one label per row of a data file. Columns give the template's variables their
// values by name (or through an explicit column-to-variable map); every row is checked,
// filled, before the first label goes out. A batch is a plan: each row with its values and
// the counter values a full run gives it, so a resume starts the same plan at a row.
//
// A label is normally sent with its values in place. A row whose values a label line cannot
// carry (a double quote), or a row of several label sets with counters (which the printer
// steps itself in one "P"), goes through the printer's own value prompts instead.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/CsvReader.h"
#include "commands/PrinterCommands.h"

namespace tessera {

class TCPrinter;
class TTemplate;

// The values of one data row, by variable and counter number, as Windows-1251 bytes.
struct TBatchRow {
  size_t Row = 0;    // 1-based data row (the header is not counted)
  int64_t Line = 0;  // line of the file where it starts
  std::map<int32_t, std::string> Variables;
  // Every counter's value at this row's first label set, as a full run from row 1 gives it.
  std::map<int32_t, int64_t> Counters;
};

// Column name -> variable (or counter) name, both Windows-1251 bytes.
using TColumnMap = std::vector<std::pair<std::string, std::string>>;

struct TBatchSettings {
  TColumnMap Map;
  bool SkipBadRows = false;
  // Counter name (Windows-1251) -> its value at the first label of the file, for counters
  // that no column starts.
  std::vector<std::pair<std::string, int64_t>> CounterStarts;
  // The first data row to print; the rows before it only move the counters on, as a full
  // run would have.
  size_t FromRow = 1;
  // Label sets per row: the counters step once per set.
  int32_t Copies = 1;
};

struct TBatchCounter {
  int32_t Number = 0;
  std::string Name;  // Windows-1251
  int64_t Next = 0;  // the value after the plan's last label: where the next batch goes on
};

struct TBatchPlan {
  std::vector<TBatchRow> Rows;
  size_t TotalRows = 0;              // data rows in the file
  std::vector<std::string> Skipped;  // one message per skipped row
  size_t EmptyRows = 0;              // rows whose fields are all empty, left out
  size_t FromRow = 1;
  int32_t Copies = 1;
  std::vector<TBatchCounter> Counters;
};

// Matches columns to the template's variables and counters and checks every row, filled,
// as the printer would print it. A variable without a column, a map entry naming an unknown
// column or variable, a counter without a start, raises ETessera. A bad row (missing or
// extra fields, a value longer than its variable's declared length, a value with a line
// break or control byte, a counter start that is not a whole number, barcode data the
// printer refuses, an element that runs beyond the print head once filled) raises ETessera
// naming the row, column and rule, unless SkipBadRows, which keeps a message for it in
// Skipped instead. Rows whose fields are all empty are left out and counted.
TBatchPlan PlanBatch(const TTemplate& label, const TCsvTable& table,
                     const TBatchSettings& settings);
// One label set per row, counters started by their columns only.
TBatchPlan PlanBatch(const TTemplate& label, const TCsvTable& table, const TColumnMap& map,
                     bool skip_bad_rows);

// The label lines of a template ready for values: "N" first, the variable and counter
// declarations left out (their values go in place), the label length 0 when asked.
class TBatchLabel {
 public:
  TBatchLabel(const TTemplate& label, bool zero_length);
  // One label set's lines with the row's values and these counter values in place.
  std::vector<std::string> Lines(const TBatchRow& row,
                                 const std::map<int32_t, int64_t>& counters) const;
  // The lines as Lines fills them, before filling (the same order).
  const std::vector<std::string>& UnfilledLines() const { return lines_; }
  // The lines with their declarations and references kept, for the printer's prompts.
  const std::vector<std::string>& PromptLines() const { return prompt_lines_; }
  // The answers to the printer's prompts for a row, in the order it asks them, each with
  // the name it asks by.
  std::vector<std::pair<std::string, std::string>> PromptAnswers(
      const TBatchRow& row, const std::map<int32_t, int64_t>& counters) const;
  bool HasCounters() const { return !counters_.empty(); }
  // Steps every counter `sets` times, as the printer does after each label set.
  void Step(std::map<int32_t, int64_t>& counters, int64_t sets = 1) const;
  int32_t CodePage() const { return code_page_; }
  int32_t Length() const { return length_; }

 private:
  struct TField {
    int32_t length;
    char align;
    char pad;
    int32_t step;
  };
  struct TDeclaration {
    bool counter;
    int32_t number;
    std::string name;
  };
  std::vector<std::string> lines_;
  std::vector<std::string> prompt_lines_;
  std::vector<TDeclaration> declarations_;
  std::map<int32_t, TField> variables_;
  std::map<int32_t, TField> counters_;
  int32_t code_page_ = 0;
  int32_t length_ = 0;
};

// Justified as the printer justifies a value in a field: "R" pads on the left, "L" on the
// right; a counter wider than its field keeps its last digits.
std::string JustifyField(const std::string& value, int32_t length, char align, char pad,
                         bool counter);

// Whether a row goes through the printer's value prompts (see the top of this file).
bool RowThroughPrompts(const TBatchLabel& label, const TBatchRow& row, const TPrintCounts& counts);

// The print job of a batch as PrintBatch sends it: for each label set "N", its lines with
// the values in place and "P" (or, for a row through the prompts, the lines, "?", the
// answers and one "P"), in the printer's code page, each line with CR LF. Label sets are
// made one at a time and handed to `write`, so a job of any size needs memory for one set.
void WriteBatchJob(const TBatchLabel& label, const TBatchPlan& plan, const TPrintCounts& counts,
                   const std::function<void(const std::string&)>& write);
// The whole job as one string (tests and small jobs).
std::string BatchJobBytes(const TBatchLabel& label, const TBatchPlan& plan,
                          const TPrintCounts& counts);

struct TBatchProgress {
  size_t RowsDone = 0;
  size_t RowsTotal = 0;
  size_t Labels = 0;  // labels printed so far, copies and duplicates counted
  double Seconds = 0;
};

struct TBatchResult {
  size_t RowsDone = 0;  // the plan's first rows, each printed whole
  size_t Labels = 0;
  size_t BytesSent = 0;
  double Seconds = 0;
  bool Stopped = false;  // `stop_requested` said so before every row was printed
  // The row after the printed ones sent its "P" and no answer came: it may have printed.
  bool NextMayHavePrinted = false;
};

// A batch that stopped on a failure. What() says which rows printed, which may have and
// which did not; Result holds the same as numbers.
class EBatchFailed : public ETessera {
 public:
  EBatchFailed(const std::string& message, TBatchResult result)
      : ETessera(message), Result(result) {}
  TBatchResult Result;
};

// "rows 1-4 printed; row 5 may have printed - look at the last label before resuming;
// rows 6-10 not printed", and each counter's next value when everything printed.
std::string BatchSummary(const TBatchPlan& plan, const TBatchResult& result);
// The data row to resume from after `result`: the first row not printed for certain.
size_t ResumeRow(const TBatchPlan& plan, const TBatchResult& result);

// Prints the plan on one hold of the line: the switch query once, then per row one upload of
// its lines and "P" (or the lines, the value prompts and one "P" for a row through prompts).
// `stop_requested` is asked after each row. A failed exchange or a refused line or print
// raises EBatchFailed saying which rows printed.
TBatchResult PrintBatch(TCPrinter& printer, const TTemplate& label, const TBatchPlan& plan,
                        const TPrintCounts& counts,
                        const std::function<void(const TBatchProgress&)>& progress,
                        const std::function<bool()>& stop_requested);

}  // namespace tessera
