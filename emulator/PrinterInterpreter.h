#pragma once
// The printer's command reader: bytes from the line go in, the bytes the printer sends
// back come out (echo, reply lines, prompt). No I/O of its own, so it can be driven by
// the pseudo-terminal, by tests and by the fuzzer alike.

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "print/LabelFields.h"
#include "print/PrinterClock.h"
#include "print/PrinterStore.h"

namespace tessera {

// What "P" does with the labels: render them and put them somewhere.
class TLabelOutput {
 public:
  virtual ~TLabelOutput() = default;
  // One label set: the label's lines with these field values, printed `copies` times.
  // Raises ETessera when the label cannot be printed.
  virtual void Print(const std::vector<std::string>& lines, const TLabelFields& fields,
                     int32_t copies) = 0;
};

struct TInterpreterOptions {
  std::string dip = "00000000";
  std::string identity = "NORVIK RK31 virtual printer";
  int32_t speed = 9600;
  // A command line that starts with this text answers "ERROR: refused" (empty: none).
  std::string refuse;
  // A command line that starts with this text makes the printer hang up (empty: none).
  std::string hang_up_on;
  // One space after every ">" prompt.
  bool trailing = false;
  // The paper runs out after this many labels (0: never); see TPrinterInterpreter::Print.
  int64_t paper_out_after = 0;
  // The printer hangs up right after running this many "P" commands, their labels
  // printed and their answer never sent (0: never).
  int64_t hang_up_after_prints = 0;
};

// Labels one "P" printed, and where in the bytes sent back its answer begins: the printer
// is busy printing them between the echo and the answer.
struct TPrintedLabels {
  size_t answer_at;
  int64_t labels;
};

class TPrinterInterpreter {
 public:
  static constexpr char kPrompt[] = "\r\n>";
  // Longest command line; the rest of a longer line is dropped and the line refused.
  static constexpr size_t kMaxLine = 4096;
  // Most labels one "P" may print (sets times copies).
  static constexpr int64_t kMaxLabelsPerPrint = 1000;

  TPrinterInterpreter(TPrinterStore& store, TPrinterClock& clock, TLabelOutput& output,
                      TInterpreterOptions options = {});

  // Takes received bytes, answers the bytes to send back.
  std::string Feed(std::string_view bytes);
  // The line has been quiet for a long time: a data block that stopped arriving is
  // dropped (its sender is gone), so the next command is read as a command again.
  std::string LineQuiet();

  bool ReceivingData() const { return data_remaining_ > 0; }
  bool AskingValues() const { return asking_; }
  bool StoringForm() const { return storing_; }
  // A hang-up command arrived: the printer takes and answers nothing more.
  bool HungUp() const { return hung_up_; }
  // Labels printed since start; and the prints of the last Feed, with their places in its
  // bytes (taken once).
  int64_t LabelsPrinted() const { return labels_printed_; }
  std::vector<TPrintedLabels> TakePrints();
  bool PaperOut() const {
    return options_.paper_out_after > 0 && labels_printed_ >= options_.paper_out_after;
  }

 private:
  enum class TSource { None, Immediate, Stored };
  struct TField {
    bool counter = false;
    int32_t number = 0;
    int32_t length = 0;
    char align = 'N';
    char pad = ' ';
    int32_t step = 0;
    std::string name;
  };

  std::string HandleLine(const std::string& line);
  std::string HandleCommand(const std::string& line);
  std::string HandleFormLine(const std::string& line);
  std::string HandleValue(const std::string& line);
  std::string LabelLine(const std::string& line);
  std::string FormCommand(const std::string& line);
  std::string GraphicCommand(const std::string& line);
  std::string Listing(TStoreKind kind, const std::string& title);
  std::string BeginValues();
  std::string Print(const std::string& args);
  std::string SetClock(const std::string& args);
  std::string SwitchReport();
  std::string FinishData();
  std::string NotStored(TStoreKind kind, const std::string& name, const std::string& reason) const;
  std::string Trailed(std::string answer) const;

  const std::vector<std::string>& SourceLines() const;
  std::vector<TField> SourceFields() const;
  TLabelFields FieldsNow(const std::vector<TField>& fields) const;
  std::string PromptFor(const TField& field) const;
  void SelectSource(TSource source);

  TPrinterStore& store_;
  TPrinterClock& clock_;
  TLabelOutput& output_;
  TInterpreterOptions options_;

  std::string line_;
  bool line_overflow_ = false;
  bool hung_up_ = false;
  bool raw_answer_ = false;  // the answer is stored bytes, not text with a prompt
  int64_t labels_printed_ = 0;
  int64_t labels_this_line_ = 0;
  int64_t prints_run_ = 0;
  std::vector<TPrintedLabels> prints_;

  // "FS" ... "FE"
  bool storing_ = false;
  bool store_refused_ = false;  // a bad name or too big: swallow to "FE", then refuse
  std::string store_name_;
  std::vector<std::string> store_lines_;
  size_t store_bytes_ = 0;

  // "GM": raw bytes still to come
  int64_t data_remaining_ = 0;
  bool data_refused_ = false;
  std::string data_error_;
  std::string data_name_;
  std::string data_;

  // "?": values being asked for
  bool asking_ = false;
  size_t ask_index_ = 0;
  std::vector<TField> ask_fields_;

  TSource source_ = TSource::None;
  std::string active_form_;
  std::vector<std::string> active_lines_;
  std::vector<std::string> immediate_;
  size_t immediate_bytes_ = 0;
  std::map<int32_t, std::string> variable_values_;
  std::map<int32_t, int64_t> counter_values_;
};

}  // namespace tessera
