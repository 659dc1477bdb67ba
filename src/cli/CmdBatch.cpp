// Batch printing, proofs and job files of tessera-cli (see CliBatch.h).

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliBatch.h"
#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "commands/BatchPrint.h"
#include "commands/CsvReader.h"
#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "model/PrinterImage.h"
#include "model/Template.h"
#include "platform/CodePage1251.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"
#include "platform/Stream.h"
#include "print/LabelRenderer.h"
#include "print/PrinterClock.h"
#include "print/PrinterStore.h"

namespace tessera::cli {
namespace {

// Command-line arguments are UTF-8; the model's names and values are Windows-1251. A
// character the code page lacks is refused rather than sent as bytes the printer misreads.
std::string FromArgument(const std::string& text) {
  // The whole argument is converted or nothing is. On failure, bad is the zero-based byte offset,
  // shown one-based in the message.
  std::string converted;
  size_t bad = 0;
  if (Utf8ToWindows1251(text, converted, bad)) return converted;
  throw ETessera(
      Format("\"%s\": the character at byte %zu is not in the printer's code page "
             "(Windows-1251: Latin and Cyrillic); nothing was printed",
             text.c_str(), bad + 1));
}

// Each entry splits at its first '=', so a column name cannot hold '=' but the variable name can.
// "=X", "X=" and "X" are refused. "Name=NAME" gives the pair (Name, NAME), both converted to
// Windows-1251.
TColumnMap ParseMap(const std::vector<std::string>& entries) {
  TColumnMap map;
  for (const std::string& entry : entries) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size()) {
      throw ETessera("--map " + entry + ": write it as COLUMN=VARIABLE");
    }
    map.emplace_back(FromArgument(entry.substr(0, eq)), FromArgument(entry.substr(eq + 1)));
  }
  return map;
}

// The text is checked before it is loaded, and a check failure is rethrown naming the file. A
// template counts only if some line begins with "FS" after trimming control bytes, or if it loaded
// at least one element.
std::unique_ptr<TTemplate> ReadTemplate(const std::string& path) {
  const std::string text = LoadCliTemplate(path).Bytes();
  try {
    CheckTemplateText(text);
  } catch (const ETemplateReadError& e) {
    throw e.From(path);
  }
  auto label = std::make_unique<TTemplate>();
  label->LoadFromText(text);
  bool has_header = false;
  for (const std::string& line : SplitTemplateLines(text)) {
    has_header = has_header || TrimControls(line).rfind("FS", 0) == 0;
  }
  if (!has_header && label->Elements.Count() == 0) {
    throw ETessera(
        Format("%s: no template lines (no \"FS\" line and no element); nothing was "
               "sent to the printer.",
               path.c_str()));
  }
  return label;
}

// The value is read as a 32-bit whole number and stored as 64-bit. An empty counter name, or a
// value that does not parse, is refused. "SERIAL=100" gives the pair (SERIAL, 100).
std::vector<std::pair<std::string, int64_t>> ParseStarts(const std::vector<std::string>& entries) {
  std::vector<std::pair<std::string, int64_t>> starts;
  for (const std::string& entry : entries) {
    const size_t eq = entry.find('=');
    int32_t value = 0;
    if (eq == std::string::npos || eq == 0 || !TryStrToInt(entry.substr(eq + 1), value)) {
      throw ETessera("--start " + entry +
                     ": write it as COUNTER=VALUE, the value a whole number (the counter's value "
                     "on the first label)");
    }
    starts.emplace_back(FromArgument(entry.substr(0, eq)), value);
  }
  return starts;
}

TBatchSettings Settings(const TBatchCliOptions& options, const TPrintCounts& counts) {
  TBatchSettings settings;
  settings.Map = ParseMap(options.map);
  settings.SkipBadRows = options.skip_bad_rows;
  settings.CounterStarts = ParseStarts(options.starts);
  settings.FromRow = options.from_row;
  settings.Copies = counts.Copies;
  return settings;
}

// Bounded: a job of a hundred thousand bad rows must not write as many lines.
constexpr size_t kMaxListedRows = 20;

TBatchPlan Plan(const TTemplate& label, const TBatchCliOptions& options,
                const TPrintCounts& counts) {
  const TCsvTable table = ReadCliCsv(options.data, CsvEncodingFromName(options.encoding));
  TBatchPlan plan = PlanBatch(label, table, Settings(options, counts));
  // At most kMaxListedRows skipped rows are listed, followed by a count of the rest: 25 skipped
  // rows give 20 lines and then "and 5 more".
  for (size_t i = 0; i < plan.Skipped.size() && i < kMaxListedRows; ++i) {
    std::fprintf(stderr, "tessera-cli: skipped %s\n", EscapeControlBytes(plan.Skipped[i]).c_str());
  }
  if (plan.Skipped.size() > kMaxListedRows) {
    std::fprintf(stderr, "tessera-cli: and %zu more skipped row(s)\n",
                 plan.Skipped.size() - kMaxListedRows);
  }
  if (plan.Rows.empty()) {
    throw ETessera(Format("%s: no row to print (%zu row(s) in the file, %zu skipped, %zu empty).",
                          options.data.c_str(), plan.TotalRows, plan.Skipped.size(),
                          plan.EmptyRows));
  }
  return plan;
}

// An argument as a POSIX shell reads it back.
std::string ShellQuoted(const std::string& argument) {
  // Arguments made only of characters a shell leaves alone pass as they are. Anything else,
  // including the empty string, is wrapped in single quotes, with each inner quote written as
  // '\''. So it's becomes 'it'\''s', and an empty argument becomes ''.
  if (!argument.empty() &&
      argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                 "_-./=:,+@%") == std::string::npos) {
    return argument;
  }
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// This very command line with --from-row ROW in place of any earlier one.
std::string ResumeCommand(size_t row) {
  // Both spellings of an earlier --from-row are dropped, the two-word form together with its
  // value, and the program path is cut down to its file name. For example, /usr/bin/tessera-cli
  // print a.txt --from-row 3 with row 7 gives tessera-cli print a.txt --from-row 7.
  std::string command;
  const std::vector<std::string>& line = CommandLine();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == "--from-row") {
      ++i;
      continue;
    }
    if (line[i].rfind("--from-row=", 0) == 0) continue;
    std::string word = i == 0 ? std::filesystem::path(line[i]).filename().string() : line[i];
    command += (command.empty() ? "" : " ") + ShellQuoted(word);
  }
  return command + Format(" --from-row %zu", row);
}

// The counters' values at a row of the plan, for the resume advice.
std::string CountersAt(const TBatchPlan& plan, size_t row) {
  // Lists the counters recorded for the row with that number, in the plan's counter order, with
  // their names turned into UTF-8. A row not in the plan, or one with no counters, gives an empty
  // string.
  std::string text;
  for (const TBatchRow& r : plan.Rows) {
    if (r.Row != row) continue;
    for (const TBatchCounter& c : plan.Counters) {
      const auto at = r.Counters.find(c.Number);
      if (at == r.Counters.end()) continue;
      text +=
          (text.empty() ? "" : ", ") + Windows1251ToUtf8(c.Name) + " " + std::to_string(at->second);
    }
  }
  return text.empty() ? text : " (counters there: " + text + ")";
}

// One row from --var values in the order the printer would ask: variables, then counter
// starts.
TBatchPlan PlanFromValues(const TTemplate& label, const std::vector<std::string>& values) {
  // Builds a one-row CSV in memory with columns "value 1", "value 2", and so on, mapped to the
  // variables and then to the counters, so the usual batch planner does the rest. For example,
  // variables A and B and counter C with values x, y and 5 map value 1 to A, value 2 to B and
  // value 3 to C.
  const TVariableList& variables = label.Settings.Variables;
  const TCounterList& counters = label.Settings.Counters;
  if (values.size() < static_cast<size_t>(variables.Count())) {
    throw ETessera(
        Format("the template has %d variable(s) and %zu --var value(s) were given; "
               "give one --var for each, in order, or use --data",
               variables.Count(), values.size()));
  }
  std::string header;
  std::string row;
  auto add = [&](const std::string& name, const std::string& value) {
    // Every field is quoted and inner double quotes are doubled, so a"b becomes "a""b" and commas
    // stay inside their field.
    auto quote = [](const std::string& s) {
      std::string q = "\"";
      for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      return q + "\"";
    };
    header += (header.empty() ? "" : ",") + quote(name);
    row += (row.empty() ? "" : ",") + quote(value);
  };
  TColumnMap map;
  size_t next = 0;
  for (int i = 0; i < variables.Count(); ++i, ++next) {
    const std::string column = Format("value %zu", next + 1);
    add(column, FromArgument(values[next]));
    map.emplace_back(column, variables.Items(i).Name);
  }
  for (int i = 0; i < counters.Count() && next < values.size(); ++i, ++next) {
    const std::string column = Format("value %zu", next + 1);
    add(column, FromArgument(values[next]));
    map.emplace_back(column, counters.Items(i).Name);
  }
  if (next < values.size()) {
    std::fprintf(stderr, "tessera-cli: %zu --var value(s) were not asked for\n",
                 values.size() - next);
  }
  // The map is empty only when the template has no variables and either no counters or no values
  // left for them.
  if (map.empty()) {
    // Nothing to fill in: one label as the template stands.
    TBatchPlan plan;
    plan.Rows.resize(1);
    plan.Rows[0].Row = 1;
    plan.TotalRows = 1;
    return plan;
  }
  TBatchSettings settings;
  settings.Map = map;
  // Counters not given a value start where the printer starts them; nothing is printed here.
  for (int i = 0; i < counters.Count(); ++i)
    settings.CounterStarts.emplace_back(counters.Items(i).Name, 1);
  return PlanBatch(label, ReadCsv(header + "\n" + row + "\n", TCsvEncoding::Windows1251), settings);
}

// Ctrl+C asks the batch to stop after the label being printed; a second one ends the
// program at once. The signal is taken by a thread of its own, so no exchange is ever
// interrupted half-way.
class TStopOnInterrupt {
 public:
  // SIGINT and SIGUSR2 are blocked in the calling thread before the listener starts, so the new
  // thread inherits the mask and sigwait can take both signals. No handler ever runs in the
  // printing thread.
  TStopOnInterrupt() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
    thread_ = std::thread([this, set] {
      for (int signal = 0;;) {
        // SIGUSR2 is what the destructor sends to end the listener; a sigwait error ends it too.
        if (sigwait(&set, &signal) != 0 || signal == SIGUSR2) return;
        // exchange returns the earlier value. The first Ctrl+C sets the flag and writes the
        // notice; the second finds the flag set and leaves with status 130 through _exit, so no
        // destructors or exit handlers run.
        if (stop_.exchange(true)) _exit(130);
        static const char kText[] =
            "\ntessera-cli: stopping after the current row (Ctrl+C again to quit now)\n";
        (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
      }
    });
  }
  ~TStopOnInterrupt() {
    // Wakes the listener out of sigwait and waits for it to end. Only then is the old mask
    // restored, so the listener is gone before SIGINT is unblocked again.
    pthread_kill(thread_.native_handle(), SIGUSR2);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  TStopOnInterrupt(const TStopOnInterrupt&) = delete;
  TStopOnInterrupt& operator=(const TStopOnInterrupt&) = delete;
  // Polled by PrintBatch through its stop callback. The flag only ever goes from false to true.
  bool Requested() const { return stop_; }

 private:
  sigset_t old_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// On a terminal, each call overwrites the line with a carriage return, and a newline follows only
// the last row; elsewhere every call writes its own line. The rate shows 0 while no time has
// passed.
void ShowProgress(const TBatchProgress& p) {
  const bool terminal = isatty(STDERR_FILENO) != 0;
  std::fprintf(stderr, "%srow %zu/%zu, %zu label(s), %.2f labels/s%s", terminal ? "\r" : "",
               p.RowsDone, p.RowsTotal, p.Labels,
               p.Seconds > 0 ? static_cast<double>(p.Labels) / p.Seconds : 0.0,
               terminal ? "" : "\n");
  if (terminal && p.RowsDone == p.RowsTotal) std::fputc('\n', stderr);
}

// label_of and plan_of run inside the link under the line hold, so reading a stored form and
// printing its labels happen in one session. The interrupt listener starts only after planning, so
// a Ctrl+C while the form is read is not turned into a stop request.
void RunBatch(const TLinkOptions& link,
              const std::function<std::unique_ptr<TTemplate>(TCPrinter&)>& label_of,
              const std::function<TBatchPlan(const TTemplate&)>& plan_of,
              const TPrintCounts& counts) {
  // The plan is made before the first byte goes out when the template is at hand.
  WithPrinter(link, [&](TCPrinter& printer) {
    // One hold of the line for the form's read and every label: nobody prints in between.
    TLineHold hold(printer);
    const std::unique_ptr<TTemplate> label = label_of(printer);
    const TBatchPlan plan = plan_of(*label);
    TStopOnInterrupt interrupt;
    TBatchResult result;
    try {
      result = PrintBatch(printer, *label, plan, counts, ShowProgress,
                          [&] { return interrupt.Requested(); });
    } catch (const EBatchFailed& e) {
      const size_t resume = ResumeRow(plan, e.Result);
      std::string advice;
      // When the failing label may have printed, two resume commands are offered. For example,
      // with resume 42, the advice gives --from-row 43 if row 42 printed and --from-row 42 if it
      // did not, and the error is thrown as EMayHavePrinted.
      if (e.Result.NextMayHavePrinted) {
        const size_t after = resume + 1;
        advice = Format(
            " Look at the last label: if row %zu printed, resume with: %s; if it did not, with: "
            "%s",
            resume, ResumeCommand(after).c_str(), ResumeCommand(resume).c_str());
        throw EMayHavePrinted(std::string(e.what()) + advice);
      }
      // Otherwise one resume command is given, along with the counters' values at that row so they
      // can be compared with the last label.
      advice = Format(" Resume with: %s%s", ResumeCommand(resume).c_str(),
                      CountersAt(plan, resume).c_str());
      throw ETessera(std::string(e.what()) + advice);
    }
    const double rate =
        result.Seconds > 0 ? static_cast<double>(result.Labels) / result.Seconds : 0;
    // A stop by Ctrl+C is thrown as an error rather than reported as success, and it carries the
    // same resume advice.
    if (result.Stopped) {
      const size_t resume = ResumeRow(plan, result);
      throw ETessera(Format("stopped by Ctrl+C after %zu label(s) (%.1f s): %s. Resume with: %s%s",
                            result.Labels, result.Seconds, BatchSummary(plan, result).c_str(),
                            ResumeCommand(resume).c_str(), CountersAt(plan, resume).c_str()));
    }
    std::printf("Printed %zu label(s) from %zu row(s) in %.1f s (%.2f labels/s, %zu bytes): %s.\n",
                result.Labels, result.RowsDone, result.Seconds, rate, result.BytesSent,
                BatchSummary(plan, result).c_str());
  });
}

}  // namespace

// --emit is registered only when emit is true, so commands that cannot write a job file do not
// offer it.
void AddBatchOptions(CLI::App* cmd, TBatchCliOptions& options, bool emit) {
  cmd->add_option("--data", options.data,
                  "CSV file: one label per row, columns named after the variables");
  cmd->add_option("--encoding", options.encoding,
                  "Encoding of the data file: utf-8 or windows-1251")
      ->capture_default_str();
  cmd->add_option("--map", options.map,
                  "COLUMN=VARIABLE: the column that gives a variable (repeat)");
  cmd->add_flag("--skip-bad-rows", options.skip_bad_rows,
                "Leave out rows that cannot print (each is reported) instead of stopping");
  cmd->add_option("--from-row", options.from_row,
                  "Print from this data row on, every counter at the value a full run gives it "
                  "there (to resume a stopped batch)")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--start", options.starts,
                  "COUNTER=VALUE: the counter's value on the file's first label (repeat); "
                  "needed for every counter no column starts");
  if (emit) {
    cmd->add_option("--emit", options.emit,
                    "Write the print job's bytes to this file instead of sending them");
  }
}

// Returns false without doing anything when neither --data nor --emit is given. With --emit, the
// job is built from --data or, without it, from the --var values, and it is written without any
// printer. Otherwise the rows are planned before connecting, and the template is read again inside
// the link.
bool PrintTemplateBatch(const TLinkOptions& link, const std::string& template_path,
                        const TBatchCliOptions& options, const TPrintCounts& counts,
                        const std::vector<std::string>& values) {
  if (options.data.empty() && options.emit.empty()) return false;
  if (!options.data.empty() && !values.empty()) {
    throw ETessera("--var and --data do not go together: the values come from the data file");
  }
  const std::unique_ptr<TTemplate> label = ReadTemplate(template_path);
  const TBatchPlan plan =
      options.data.empty() ? PlanFromValues(*label, values) : Plan(*label, options, counts);
  if (!options.emit.empty()) {
    // No printer to ask for its switches: the label length goes out as the template has it.
    const std::string job = BatchJobBytes(TBatchLabel(*label, false), plan, counts);
    WriteCliFile(options.emit, job);
    // The report goes to stderr, so a job written to standard output is not mixed with it.
    std::fprintf(stderr, "tessera-cli: wrote the print job of %zu row(s), %zu bytes, to %s\n",
                 plan.Rows.size(), job.size(),
                 IsStandardStream(options.emit) ? "standard output" : options.emit.c_str());
    return true;
  }
  RunBatch(
      link, [&](TCPrinter&) { return ReadTemplate(template_path); },
      [&](const TTemplate&) { return plan; }, counts);
  return true;
}

// Prints a batch from a form stored in the printer; --emit is refused, and the function returns
// false when there is no --data. The CSV is read once before connecting, so an unreadable file
// fails without an exchange, and then read again by Plan once the form is loaded.
bool PrintFormBatch(const TLinkOptions& link, const std::string& name,
                    const TBatchCliOptions& options, const TPrintCounts& counts,
                    const std::vector<std::string>& values) {
  if (!options.emit.empty())
    throw ETessera("--emit needs a template file: use print TEMPLATE --emit");
  if (options.data.empty()) return false;
  if (!values.empty()) {
    throw ETessera("--var and --data do not go together: the values come from the data file");
  }
  // The data file is read first: a file that cannot be read costs no exchange.
  const TCsvTable table = ReadCliCsv(options.data, CsvEncodingFromName(options.encoding));
  (void)table;
  RunBatch(
      link,
      [&](TCPrinter& printer) {
        auto label = std::make_unique<TTemplate>();
        LoadStoredForm(printer, *label, name);
        return label;
      },
      [&](const TTemplate& label) { return Plan(label, options, counts); }, counts);
  return true;
}

// Draws each planned row as a PNG file in folder without a printer, printing each file name on
// stdout. Graphics the template uses are loaded first from NAME.PCX files, matched without regard
// to ASCII case. A missing picture or an unreadable folder stops the run before any PNG is
// written.
void RenderProofs(const std::string& template_path, const TBatchCliOptions& options,
                  const std::string& folder, const std::string& pictures) {
  namespace fs = std::filesystem;
  const std::unique_ptr<TTemplate> label = ReadTemplate(template_path);
  const TBatchPlan plan = Plan(*label, options, TPrintCounts{});
  // Stored graphics are drawn from NAME.PCX (any case) beside the template.
  const fs::path picture_folder =
      pictures.empty() ? fs::absolute(template_path).parent_path() : fs::path(pictures);
  TPrinterStore graphics("", 1 << 20);
  for (int i = 0; i < label->Elements.Count(); ++i) {
    const auto* image = dynamic_cast<const TPrinterImage*>(&label->Elements.Items(i));
    // Non-images are skipped, and so is a graphic already loaded, so an image placed twice is read
    // only once.
    if (!image || graphics.Find(TStoreKind::Graphic, image->Name)) continue;
    std::error_code error;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(picture_folder, error)) {
      std::string file = entry.path().filename().string();
      for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::string wanted = image->Name + ".PCX";
      for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (file != wanted) continue;
      graphics.Put(TStoreKind::Graphic, image->Name,
                   TMemoryStream::LoadFromFile(entry.path().string(), 64 * 1024 * 1024).Bytes());
      found = true;
      break;
    }
    if (!found) {
      throw ETessera(
          Format("the template prints the graphic \"%s\" and %s holds no %s.PCX; put "
                 "the picture there or name its folder with --pictures",
                 image->Name.c_str(), picture_folder.string().c_str(), image->Name.c_str()));
    }
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw ETessera("cannot create the folder " + folder + ": " + error.message());
  const TBatchLabel batch(*label, false);
  const TLabelRenderer renderer(graphics);
  // Dates and times as the printer would print them now.
  TLabelFields now;
  const std::tm moment = TPrinterClock().Now();
  std::string date_format = "TDDD-ME-Y2", time_format = "TTH-M-S";
  // The last TD and TT lines of the template win; without them the defaults above are used.
  for (const std::string& line : SplitTemplateLines(label->Text())) {
    const std::string t = TrimControls(line);
    if (t.rfind("TD", 0) == 0) date_format = t;
    if (t.rfind("TT", 0) == 0) time_format = t;
  }
  now.date = FormatDateTime(date_format, moment);
  now.time = FormatDateTime(time_format, moment);
  // File numbers are padded to at least four digits, or more when the total needs it: with 12345
  // rows, row 7 becomes row-00007.png.
  const int digits = std::max<int>(4, static_cast<int>(std::to_string(plan.TotalRows).size()));
  for (const TBatchRow& row : plan.Rows) {
    std::vector<std::string> lines = batch.Lines(row, row.Counters);
    lines.erase(lines.begin());  // "N"
    for (std::string& line : lines) {
      line = TCPrinter::Translate(line, batch.CodePage(), TCodePageDirection::ToPrinter);
    }
    const fs::path file = fs::path(folder) / Format("row-%0*zu.png", digits, row.Row);
    SavePng(renderer.Render(lines, now), file.string());
    std::printf("%s\n", file.string().c_str());
  }
}

}  // namespace tessera::cli
