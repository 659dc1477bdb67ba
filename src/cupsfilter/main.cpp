// tessera-cups-filter: the print spooler's filter for label printer queues. The spooler runs
// it as `tessera-cups-filter job user title copies options [file]`; it turns the job into
// the printer's byte stream on standard output and reports on standard error in the
// spooler's terms ("ERROR: ...", "INFO: ...").
//
// A template file prints as the label it describes, exactly the bytes `tessera-cli print
// --emit` writes, so any device will do. A data file (CSV) prints one label per row through
// the form stored in the printer, named by the option form=NAME: the form is read back from
// the printer, so that needs a device whose backend relays the printer's answers (a serial
// line or a network socket).

#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/BatchPrint.h"
#include "commands/CsvReader.h"
#include "commands/PrinterCommands.h"
#include "commands/TemplateText.h"
#include "cupsfilter/SpoolerPort.h"
#include "link/CPrinter.h"
#include "model/Template.h"
#include "model/Variables.h"
#include "platform/CodePage1251.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/Stream.h"

namespace tessera::cups {
namespace {

const char kDataType[] = "application/vnd.norvik-tessera-data";

std::atomic<bool> g_cancelled{false};

extern "C" void OnTerminate(int) {
  g_cancelled = true;
}

// The spooler shows INFO lines as the queue's state and keeps DEBUG lines in its log.
class TSpoolerHost : public THost {
 public:
  void ShowMessage(const std::string& text) override { Say("INFO", text); }
  void ShowError(const std::string& text) override { Say("DEBUG", "printer: " + text); }
  void Log(const std::string& line) override { Say("DEBUG", line); }

  static void Say(const char* level, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", level, EscapeControlBytes(InQueueTerms(text)).c_str());
  }

  // The spooler's log and state are UTF-8: a line holding the printer's own bytes (its
  // Windows-1251 code page) is converted; the link and the batch speak of tessera-cli's
  // options, which on a queue are job options.
  static std::string InQueueTerms(const std::string& text) {
    std::string out = IsUtf8(text) ? text : Windows1251ToUtf8(text);
    static const std::pair<const char*, const char*> kTerms[] = {
        {"--skip-bad-rows", "-o skip-bad-rows"},
        {"--from-row ", "-o from-row="},
        {"--start ", "-o start="},
        {"--map ", "-o map="},
        {"--encoding ", "-o data-encoding="},
        {"the port settings (Setup Communication)",
         "the speed in the queue's device address (lpstat -v)"},
    };
    for (const auto& [cli, queue] : kTerms) {
      const std::string from = cli, to = queue;
      for (size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size()) {
        out.replace(at, from.size(), to);
      }
    }
    return out;
  }

 private:
  static bool IsUtf8(const std::string& text) {
    char32_t c = 0;
    for (size_t i = 0; i < text.size();) {
      if (!DecodeUtf8(text, i, c)) return false;
    }
    return true;
  }
};

struct TJobOptions {
  int copies = 1;
  std::string form;
  TCsvEncoding encoding = TCsvEncoding::Utf8;
  bool skip_bad_rows = false;
  TColumnMap map;
  std::vector<std::pair<std::string, int64_t>> starts;  // counter=value
  size_t from_row = 1;
};

bool IsTrue(const char* value) {
  const std::string v = value ? value : "";
  return v.empty() || v == "true" || v == "yes" || v == "on" || v == "1";
}

// Calls `take` with each non-empty entry of a list joined by ';'.
void ForEachEntry(const std::string& list, const std::function<void(const std::string&)>& take) {
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(';', start), list.size());
    if (end > start) take(list.substr(start, end - start));
    start = end + 1;
  }
}

TJobOptions ParseJobOptions(const char* copies_text, const char* options_text) {
  TJobOptions job;
  int32_t copies = 0;
  if (!TryStrToInt(copies_text, copies) || copies < 1 || copies > 1000) {
    throw ETessera(Format("the copies argument \"%s\" is not a count from 1 to 1000", copies_text));
  }
  job.copies = copies;
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(options_text, 0, &options);
  struct TFree {
    int count;
    cups_option_t* options;
    ~TFree() { cupsFreeOptions(count, options); }
  } free_options{count, options};
  if (const char* form = cupsGetOption("form", count, options)) {
    size_t offset = 0;
    if (!Utf8ToWindows1251(form, job.form, offset)) job.form = form;
  }
  if (const char* encoding = cupsGetOption("data-encoding", count, options)) {
    job.encoding = CsvEncodingFromName(encoding);
  }
  if (const char* skip = cupsGetOption("skip-bad-rows", count, options)) {
    job.skip_bad_rows = IsTrue(skip);
  }
  if (const char* from = cupsGetOption("from-row", count, options)) {
    int32_t row = 0;
    if (!TryStrToInt(from, row) || row < 1) {
      throw ETessera(Format("from-row=%s: give the data row to start from, 1 or more", from));
    }
    job.from_row = static_cast<size_t>(row);
  }
  // start=COUNTER=VALUE, several separated by ';': the counters' values on the first label.
  if (const char* start = cupsGetOption("start", count, options)) {
    ForEachEntry(start, [&job](const std::string& entry) {
      const size_t eq = entry.find('=');
      int32_t value = 0;
      std::string name;
      size_t offset = 0;
      if (eq == std::string::npos || eq == 0 || !TryStrToInt(entry.substr(eq + 1), value) ||
          !Utf8ToWindows1251(entry.substr(0, eq), name, offset)) {
        throw ETessera("start=" + entry +
                       ": write it as start=COUNTER=VALUE (several joined by ;), the value a "
                       "whole number");
      }
      job.starts.emplace_back(name, value);
    });
  }
  // map=COLUMN=VARIABLE, several separated by ';'.
  if (const char* map = cupsGetOption("map", count, options)) {
    ForEachEntry(map, [&job](const std::string& entry) {
      const size_t eq = entry.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size()) {
        throw ETessera("map=" + entry + ": write it as map=COLUMN=VARIABLE (several joined by ;)");
      }
      std::string column, variable;
      size_t offset = 0;
      if (!Utf8ToWindows1251(entry.substr(0, eq), column, offset)) column = entry.substr(0, eq);
      if (!Utf8ToWindows1251(entry.substr(eq + 1), variable, offset))
        variable = entry.substr(eq + 1);
      job.map.emplace_back(column, variable);
    });
  }
  return job;
}

// The job's bytes, from the file the spooler names or from standard input.
std::string ReadJob(int argc, char** argv) {
  if (argc == 7) return TMemoryStream::LoadFromFile(argv[6], 256 * 1024 * 1024).Bytes();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    if (g_cancelled) return bytes;  // the caller sees the cancel before anything prints
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ETessera(std::string("cannot read the job: ") + std::strerror(errno));
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kMaxTemplateFileBytes * 16) throw ETessera("the job is larger than 256 MiB");
  }
}

const char kTemplateType[] = "application/vnd.norvik-tessera-template";

// The spooler says what the job is; run by hand, form=NAME says it is data.
bool LooksLikeData(const TJobOptions& job) {
  const std::string type = std::getenv("CONTENT_TYPE") ? std::getenv("CONTENT_TYPE") : "";
  if (type == kDataType) return true;
  if (type == kTemplateType) {
    if (!job.form.empty()) {
      TSpoolerHost::Say("WARNING", "form=" + Windows1251ToUtf8(job.form) +
                                       " is for data files; the job is a template and prints "
                                       "as it stands");
    }
    return false;
  }
  return !job.form.empty();
}

void WriteAll(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ETessera(std::string("cannot pass the job on: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

// A job cancelled before its first label prints nothing; one cancelled later stops between
// labels.
class ECancelledJob : public ETessera {
 public:
  using ETessera::ETessera;
};

void ThrowIfCancelled() {
  if (g_cancelled) throw ECancelledJob("the job was cancelled");
}

// Bounded: a job of a hundred thousand bad rows must not write as many log lines.
constexpr size_t kMaxListedRows = 20;

// A template job: the label as it stands, `copies` label sets.
void PrintTemplate(const std::string& text, const TJobOptions& job) {
  if (text.size() > static_cast<size_t>(kMaxTemplateFileBytes)) {
    throw ETessera("the template is larger than 16 MiB");
  }
  CheckTemplateText(text);
  TTemplate label;
  label.LoadFromText(text);
  if (label.Elements.Count() == 0) {
    throw ETessera("the job holds no label element; print a template saved by the designer");
  }
  const TVariableList& variables = label.Settings.Variables;
  if (variables.Count() > 0) {
    std::string names;
    for (int i = 0; i < variables.Count(); ++i) {
      names += (names.empty() ? "" : ", ") + Windows1251ToUtf8(variables.Items(i).Name);
    }
    throw ETessera(
        Format("the template has variables (%s) and a template job carries no values; store "
               "the form in the printer and print a data file with -o form=NAME",
               names.c_str()));
  }
  const TCounterList& counters = label.Settings.Counters;
  TBatchPlan plan;
  plan.Rows.resize(1);
  plan.Rows[0].Row = 1;
  plan.TotalRows = 1;
  // A template job's counters start where the printer starts them.
  for (int i = 0; i < counters.Count(); ++i) plan.Rows[0].Counters[counters.Items(i).Number] = 1;
  ThrowIfCancelled();
  // Each label set goes out as it is made: a job of many sets never sits whole in memory,
  // and a cancel stops it between two sets.
  size_t bytes = 0, sets = 0;
  WriteBatchJob(TBatchLabel(label, false), plan, {job.copies, 1}, [&](const std::string& set) {
    ThrowIfCancelled();
    WriteAll(set);
    bytes += set.size();
    ++sets;
  });
  std::fprintf(stderr, "INFO: sent %zu label set(s), %zu bytes\n", sets, bytes);
}

// The speed of a serial device URI (serial:/dev/ttyS0?baud=9600), for the link's waits.
int32_t DeviceSpeed() {
  const char* uri = std::getenv("DEVICE_URI");
  if (!uri) return TCPrinter::kDefaultSpeed;
  const std::string text = uri;
  const size_t at = text.find("baud=");
  int32_t speed = 0;
  if (at == std::string::npos ||
      !TryStrToInt(text.substr(at + 5, text.find_first_not_of("0123456789", at + 5) - at - 5),
                   speed) ||
      speed <= 0) {
    return TCPrinter::kDefaultSpeed;
  }
  return speed;
}

// A data job: one label per row through the stored form.
void PrintData(const std::string& bytes, const TJobOptions& job) {
  if (job.form.empty()) {
    throw ETessera(
        "a data file prints through a form stored in the printer: give its name with "
        "-o form=NAME");
  }
  const TCsvTable table = ReadCsv(bytes, job.encoding);
  ThrowIfCancelled();
  const char* uri = std::getenv("DEVICE_URI");
  if (uri && std::string(uri).rfind("file:", 0) == 0) {
    throw ETessera(
        "form=" + Windows1251ToUtf8(job.form) +
        ": the form is read back from the printer, and a file: device carries no answers; "
        "give the queue a serial: or socket: device, or print the template file instead");
  }
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.Speed = DeviceSpeed();
  printer.PortFactory = [speed = printer.Speed] {
    return std::make_unique<TSpoolerPort>(static_cast<uint32_t>(speed));
  };
  // One hold of the line from the form's read to the last label.
  TLineHold hold(printer);
  TTemplate label;
  LoadStoredForm(printer, label, job.form);
  std::fputs("STATE: -offline-report\n", stderr);  // it answers: clear an earlier report
  ThrowIfCancelled();
  TBatchSettings settings;
  settings.Map = job.map;
  settings.SkipBadRows = job.skip_bad_rows;
  settings.Copies = job.copies;
  settings.CounterStarts = job.starts;
  settings.FromRow = job.from_row;
  const TBatchPlan plan = PlanBatch(label, table, settings);
  for (size_t i = 0; i < plan.Skipped.size() && i < kMaxListedRows; ++i) {
    TSpoolerHost::Say("WARNING", "skipped " + plan.Skipped[i]);
  }
  if (plan.Skipped.size() > kMaxListedRows) {
    TSpoolerHost::Say("WARNING",
                      Format("and %zu more skipped row(s)", plan.Skipped.size() - kMaxListedRows));
  }
  if (plan.Rows.empty()) {
    throw ETessera(Format("no row to print (%zu row(s) in the file, %zu skipped, %zu empty)",
                          plan.TotalRows, plan.Skipped.size(), plan.EmptyRows));
  }
  ThrowIfCancelled();
  TBatchResult result;
  try {
    result = PrintBatch(
        printer, label, plan, {job.copies, 1},
        [](const TBatchProgress& p) {
          std::fprintf(stderr, "INFO: printed row %zu of %zu (%zu label(s))\n", p.RowsDone,
                       p.RowsTotal, p.Labels);
        },
        [] { return g_cancelled.load(); });
  } catch (const EBatchFailed& e) {
    throw ETessera(std::string(e.what()) +
                   Format(" To resume, print the data file again with -o from-row=%zu",
                          ResumeRow(plan, e.Result)));
  }
  if (result.Stopped) {
    TSpoolerHost::Say("INFO", Format("cancelled after %zu label(s): %s", result.Labels,
                                     BatchSummary(plan, result).c_str()));
    return;
  }
  TSpoolerHost::Say("INFO", Format("printed %zu label(s): %s", result.Labels,
                                   BatchSummary(plan, result).c_str()));
}

int Run(int argc, char** argv) {
  static const char kUsage[] =
      "Usage: %s job-id user title copies options [file]\n"
      "A print spooler filter: it writes the label printer's byte stream to "
      "standard output.\n";
  const char* name = argc > 0 ? argv[0] : "tessera-cups-filter";
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tessera-cups-filter %s\n", TESSERA_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(kUsage, name);
    return 0;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, kUsage, name);
    return 1;
  }
  // The spooler cancels a job with SIGTERM: the label being printed is finished first.
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  TSpoolerHost host;
  TScopedHost scoped(&host);
  try {
    const TJobOptions job = ParseJobOptions(argv[4], argv[5]);
    const std::string bytes = ReadJob(argc, argv);
    ThrowIfCancelled();
    if (LooksLikeData(job)) {
      PrintData(bytes, job);
    } else {
      PrintTemplate(bytes, job);
    }
  } catch (const ECancelledJob&) {
    TSpoolerHost::Say("INFO", "the job was cancelled; nothing more was printed");
    return 0;
  } catch (const ENoAnswer& e) {
    // The spooler shows the reason with the queue (lpstat -p -l) until a job gets through.
    std::fputs("STATE: +offline-report\n", stderr);
    TSpoolerHost::Say("ERROR", e.what());
    return 1;
  } catch (const ECommError& e) {
    std::fputs("STATE: +offline-report\n", stderr);
    TSpoolerHost::Say("ERROR", std::string(e.what()) + " (" + e.Detail() + ")");
    return 1;
  } catch (const std::exception& e) {
    TSpoolerHost::Say("ERROR", e.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tessera::cups

int main(int argc, char** argv) {
  return tessera::cups::Run(argc, argv);
}
