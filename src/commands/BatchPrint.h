#pragma once
// Printing one label per row of a data file. Columns give the template's variables their
// values by name (or through an explicit column-to-variable map); every row is checked
// before the first label goes out. Each label is sent with its values in place rather
// than answered through the printer's variable prompts: a prompt ends only when the line
// has been quiet for a second, which costs more than sending the whole label again.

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
  // Counters whose column holds a number in this row start there; the rest go on.
  std::map<int32_t, int64_t> CounterStarts;
};

struct TBatchPlan {
  std::vector<TBatchRow> Rows;
  size_t TotalRows = 0;              // data rows in the file
  std::vector<std::string> Skipped;  // one message per skipped row
};

// Column name -> variable (or counter) name, both Windows-1251 bytes.
using TColumnMap = std::vector<std::pair<std::string, std::string>>;

// Matches columns to the template's variables and counters and checks every row. A
// variable without a column, a map entry naming an unknown column or variable, raises
// ETessera. A bad row (missing or extra fields, a value longer than its variable's declared
// length, a value with a line break, control byte or double quote, a counter start that is
// not a whole number) raises ETessera naming the row, unless `skip_bad_rows`, which keeps
// a message for it in Skipped instead.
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
  bool HasCounters() const { return !counters_.empty(); }
  // Every counter at its first value (1, as the printer starts them).
  std::map<int32_t, int64_t> FirstCounters() const;
  // Steps every counter once, as the printer does after a label set.
  void Step(std::map<int32_t, int64_t>& counters) const;
  int32_t CodePage() const { return code_page_; }

 private:
  struct TField {
    int32_t length;
    char align;
    char pad;
    int32_t step;
  };
  std::vector<std::string> lines_;
  std::map<int32_t, TField> variables_;
  std::map<int32_t, TField> counters_;
  int32_t code_page_ = 0;
};

// Justified as the printer justifies a value in a field: "R" pads on the left, "L" on the
// right; a counter wider than its field keeps its last digits.
std::string JustifyField(const std::string& value, int32_t length, char align, char pad,
                         bool counter);

// The print job of a batch: for each label set "N", its lines and "P", in the printer's
// code page, each line with CR LF. Exactly what PrintBatch sends (less the switch query).
std::string BatchJobBytes(const TBatchLabel& label, const TBatchPlan& plan,
                          const TPrintCounts& counts);

struct TBatchProgress {
  size_t RowsDone = 0;
  size_t RowsTotal = 0;
  size_t Labels = 0;  // labels printed so far, copies and duplicates counted
  double Seconds = 0;
};

struct TBatchResult {
  size_t RowsDone = 0;
  size_t Labels = 0;
  size_t BytesSent = 0;
  double Seconds = 0;
  bool Stopped = false;  // `stop_requested` said so before every row was printed
};

// Prints the plan: the switch query once, then per label set one upload of its lines and
// "P". `stop_requested` is asked after each label set. A failed exchange or a refused line
// or print raises ETessera saying which row failed and how many labels were printed.
TBatchResult PrintBatch(TCPrinter& printer, const TTemplate& label, const TBatchPlan& plan,
                        const TPrintCounts& counts,
                        const std::function<void(const TBatchProgress&)>& progress,
                        const std::function<bool()>& stop_requested);

}  // namespace tessera
