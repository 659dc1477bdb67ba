// The print spooler's filter: on its own (the job's bytes and its error reports), and end to
// end through a private spooler daemon whose queue prints on the virtual printer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/TcpBridge.h"
#include "emulator/VirtualPrinter.h"
#include "platform/CodePage1251.h"
#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::Shell;
using testing::TRun;

const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";
const std::string kFilter = TESSERA_CUPS_FILTER;
// The PPD and MIME files made for the build tree.
const std::string kData = TESSERA_BINARY_DIR "/cups";
constexpr int kSpeed = 115200;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Two labels without dates or times, so that what prints does not depend on the clock.
const std::string kTemplate =
    "FS\"BOX\"\r\nQ120,24\r\nX8,8,2,200,100\r\nA20,30,0,2,1,1,N,\"HELLO\"\r\nFE\r\n";
const std::string kForm =
    "FS\"ITEM\"\r\nV00,10,N,\"Article\"\r\nV01,04,R0,\"Qty\"\r\nQ120,24\r\n"
    "A10,10,0,2,1,1,N,\"ART \"V00\"\"\r\nA10,50,0,2,1,1,N,\"QTY \"V01\"\"\r\nFE\r\n";
const std::string kRows = "Article,Qty\nBOLT-8,12\nNUT-8,7\nWASHER,150\n";

class Filter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-filter");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the filter as the spooler does: standard output goes to out.bin, and the run's
  // output is what it reports on standard error.
  TRun RunFilter(const std::string& copies, const std::string& options, const std::string& job,
                 const std::string& env = "CONTENT_TYPE=application/vnd.norvik-tessera-template") {
    WriteFile(dir_ / "job", job);
    TRun run = Shell("cd / && env " + env + " timeout 30 " + Quote(kFilter) + " 7 user title " +
                     copies + " " + Quote(options) + " " + Quote((dir_ / "job").string()) + " > " +
                     Quote((dir_ / "out.bin").string()) + " 2> " +
                     Quote((dir_ / "err.txt").string()) + " 3</dev/null");
    run.output = ReadFile(dir_ / "err.txt");
    return run;
  }
  std::string Out() const { return ReadFile(dir_ / "out.bin"); }

  fs::path dir_;
};

TEST_F(Filter, TemplateJobIsTheEmittedPrintJob) {
  for (const int copies : {1, 3}) {
    const TRun run = RunFilter(std::to_string(copies), "", kTemplate);
    ASSERT_EQ(run.status, 0) << run.output;
    WriteFile(dir_ / "label.txt", kTemplate);
    const TRun emit =
        Shell(Quote(kCli) + " print " + Quote((dir_ / "label.txt").string()) + " --copies " +
              std::to_string(copies) + " --emit " + Quote((dir_ / "emit.bin").string()) + " 2>&1");
    ASSERT_EQ(emit.status, 0) << emit.output;
    EXPECT_EQ(Out(), ReadFile(dir_ / "emit.bin"));
    EXPECT_EQ(run.output.rfind("INFO: ", 0), 0u) << run.output;
    EXPECT_NE(Out().find("P" + std::to_string(copies) + ",1\r\n"), std::string::npos);
  }
  // A form named for a template job is not followed, and the user is told so.
  const TRun run = RunFilter("1", "form=ITEM", kTemplate);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("WARNING: form=ITEM is for data files", 0), 0u) << run.output;
  EXPECT_NE(Out().find("HELLO"), std::string::npos);
}

TEST_F(Filter, ACancelBeforeTheFirstLabelPrintsNothing) {
  // The spooler cancels with SIGTERM while the filter is still reading the job.
  WriteFile(dir_ / "job", kTemplate);
  const TRun run =
      Shell("cd / && (cat " + Quote((dir_ / "job").string()) + "; sleep 3) | env " +
            "CONTENT_TYPE=application/vnd.norvik-tessera-template timeout 30 " + Quote(kFilter) +
            " 7 user title 1 '' > " + Quote((dir_ / "out.bin").string()) + " 2> " +
            Quote((dir_ / "err.txt").string()) + " 3</dev/null & pid=$!; sleep 0.5; " +
            "pkill -TERM -f " + Quote("^" + kFilter + " 7 user title") + "; wait $pid");
  EXPECT_EQ(run.status, 0) << ReadFile(dir_ / "err.txt");
  EXPECT_EQ(Out(), "");
  EXPECT_NE(ReadFile(dir_ / "err.txt").find("the job was cancelled; nothing more was printed"),
            std::string::npos)
      << ReadFile(dir_ / "err.txt");
}

TEST_F(Filter, RefusedJobsSayWhyAndPrintNothing) {
  struct TCase {
    const char* name;
    std::string copies, options, job, env, says;
  };
  const std::string tpl = "CONTENT_TYPE=application/vnd.norvik-tessera-template";
  const std::string data = "CONTENT_TYPE=application/vnd.norvik-tessera-data";
  const std::vector<TCase> cases = {
      {"variables without values", "1", "", kForm, tpl, "form=NAME"},
      {"not a template", "1", "", "FS\"X\"\r\nA10,x,0,2,1,1,N,\"A\"\r\nFE\r\n", tpl, "Line 2"},
      {"no element", "1", "", "FS\"X\"\r\nFE\r\n", tpl, "no label element"},
      {"a clock line", "1", "",
       "FS\"X\"\r\nA10,10,0,2,1,1,N,\"A\"\r\nTS01,02,26,10,00,00\r\nFE\r\n", tpl,
       "Line 3 of the template does not read: \"TS\" is a printer command that sets"},
      {"data without a form", "1", "", kRows, data, "-o form=NAME"},
      {"data on a file device", "1", "form=ITEM", kRows, data + " DEVICE_URI=file:/dev/null",
       "file: device"},
      {"bad data file", "1", "form=ITEM", "Article\n\"open", data, "line 2"},
      {"bad copies", "0", "", kTemplate, tpl, "copies"},
      {"bad encoding", "1", "form=ITEM data-encoding=latin9", kRows, data, "latin9"},
      {"no answer through the queue", "1", "form=ITEM", kRows, data + " DEVICE_URI=socket://x",
       "the speed in the queue's device address (lpstat -v)"},
  };
  for (const TCase& c : cases) {
    const TRun run = RunFilter(c.copies, c.options, c.job, c.env);
    EXPECT_EQ(run.status, 1) << c.name;
    // Nothing goes out but, for a data job, the question for the stored form.
    // The empty line first brings a printer left in its questions back to its prompt.
    EXPECT_TRUE(Out().empty() || Out() == "\r\n" || Out() == "\r\nFI\"ITEM\"\r\n\r\n")
        << c.name << ": " << Out();
    // One error line, the last, saying what to do; the exchange log may come before it.
    const std::string out = run.output;
    const size_t error = out.find("ERROR: ");
    ASSERT_NE(error, std::string::npos) << c.name << ": " << out;
    EXPECT_TRUE(error == 0 || out[error - 1] == '\n') << c.name << ": " << out;
    EXPECT_EQ(out.find('\n', error), out.size() - 1) << c.name << ": " << out;
    EXPECT_NE(out.find(c.says, error), std::string::npos) << c.name << ": " << out;
  }
}

TEST_F(Filter, WithoutItsArgumentsItShowsUsage) {
  const TRun run = Shell(Quote(kFilter) + " 1 2 3 2>&1");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("job-id user title copies options [file]"), std::string::npos);
  const TRun version = Shell(Quote(kFilter) + " --version 2>&1");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("tessera-cups-filter ") + TESSERA_VERSION + "\n");
  const TRun help = Shell(Quote(kFilter) + " --help 2>&1");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("job-id user title copies options [file]"), std::string::npos);
}

// Where a program is installed, also outside a normal user's PATH (cupsd is in /usr/sbin).
std::string FindProgram(const std::string& name) {
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin";
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// A spooler daemon of the test's own: its configuration, state, spool and socket all in a
// temporary folder, in the foreground, so it never touches the system's spooler.
class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"cupsd", "lp", "lpadmin", "lpstat", "cancel"}) {
      tools_[program] = FindProgram(program);
      if (tools_[program].empty()) {
        GTEST_SKIP() << program
                     << " is not installed, so the print spooler test cannot run; install the "
                        "Debian packages cups, cups-client and cups-bsd to run it.";
      }
    }
    root_ = testing::TestFolderPath("tessera-cups");
    fs::remove_all(root_);
    for (const char* sub : {"etc", "state", "cache", "spool", "tmp", "log", "bin/filter"}) {
      fs::create_directories(root_ / sub);
    }
    // As root the daemon runs filters as lp, which must reach them whatever the umask.
    fs::permissions(root_ / "bin", fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const fs::path system_bin = "/usr/lib/cups";
    for (const char* sub : {"backend", "daemon", "cgi-bin", "monitor", "notifier"}) {
      if (fs::exists(system_bin / sub)) {
        fs::create_directory_symlink(system_bin / sub, root_ / "bin" / sub);
      }
    }
    // The filter and its glyph file are copied where the daemon's user (lp, when the test
    // runs as root) can surely reach them: the filter into the daemon's filter folder, which
    // is where the PPD and the conversions (naming it only) send the daemon, and the glyph
    // file into the data folder the filter looks for from there.
    fs::copy_file(kFilter, root_ / "bin/filter/tessera-cups-filter");
    fs::create_directories(root_ / "share/norvik-tessera");
    fs::copy_file(fs::path(kFilter).parent_path().parent_path() / "share/norvik-tessera/08x12.fnt",
                  root_ / "share/norvik-tessera/08x12.fnt");
    for (const char* file : {"norvik-tessera.types", "norvik-tessera.convs", "norvik-rk31.ppd"}) {
      const std::string text = ReadFile(fs::path(kData) / file);
      WriteFile(root_ / (std::string(file) == "norvik-rk31.ppd" ? "" : "etc") / file, text);
    }
    const std::string r = root_.string();
    std::string files = "ServerRoot " + r + "/etc\nStateDir " + r + "/state\nCacheDir " + r +
                        "/cache\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nServerBin " +
                        r + "/bin\nAccessLog " + r + "/log/access_log\nErrorLog " + r +
                        "/log/error_log\nPageLog " + r + "/log/page_log\nPrintcap " + r +
                        "/printcap\nServerKeychain " + r + "/ssl\nFileDevice Yes\n";
    if (geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
    WriteFile(root_ / "etc/cups-files.conf", files);
    socket_ = r + "/cups.sock";
    WriteFile(root_ / "etc/cupsd.conf",
              "LogLevel debug\nListen " + socket_ +
                  "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                  "</Policy>\n");

    // The first switch at 1: the designer then sends the template's own label length, as a
    // template job through the spooler does, so the two print the same pictures.
    TVirtualPrinterOptions options;
    options.output_dir = r + "/labels";
    options.speed = kSpeed;
    options.dip = "10000000";
    printer_ = std::make_unique<TVirtualPrinter>(options);
    printer_->Start();
    bridge_ = std::make_unique<TTcpBridge>(printer_->DevicePath(), kSpeed, "127.0.0.1:0");
    bridge_->Start();

    daemon_ = fork();
    ASSERT_GE(daemon_, 0);
    if (daemon_ == 0) {
      setpgid(0, 0);
      const int log = open((r + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 1);
      dup2(log, 2);
      execl(tools_["cupsd"].c_str(), "cupsd", "-f", "-c", (r + "/etc/cupsd.conf").c_str(), "-s",
            (r + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(daemon_, daemon_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Client("lpstat", "-r").status != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the private spooler did not start: " << ReadFile(root_ / "log/cupsd.out")
          << ReadFile(root_ / "log/error_log");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  void TearDown() override {
    if (daemon_ > 0) {
      kill(-daemon_, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (waitpid(daemon_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(-daemon_, SIGKILL);
          waitpid(daemon_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    if (bridge_) bridge_->Stop();
    if (printer_) printer_->Stop();
    if (!root_.empty() && (HasFailure() || getenv("TESSERA_KEEP_CUPS"))) {
      std::fprintf(stderr, "spooler log:\n%s\n", ReadFile(root_ / "log/error_log").c_str());
    }
    if (!root_.empty()) fs::remove_all(root_);
  }

  // A spooler client program against the private daemon, bounded in time. A connection
  // refused under load is tried again: nothing reached the daemon, so nothing is repeated.
  TRun Client(const std::string& program, const std::string& args) {
    TRun run;
    for (int attempt = 0; attempt < 5; ++attempt) {
      run = Shell("CUPS_SERVER=" + Quote(socket_) + " timeout 30 " + Quote(tools_[program]) + " " +
                  args + " 2>&1");
      if (run.output.find("Unable to connect to server") == std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return run;
  }
  TRun Cli(const std::string& args) {
    return Shell("timeout 60 " + Quote(kCli) + " " + args + " --device " +
                 Quote(printer_->DevicePath()) + " --speed " + std::to_string(kSpeed) + " 2>&1");
  }

  void AddQueue(const std::string& name, const std::string& device) {
    // A loaded machine sometimes fails the first connection ("Unable to connect to server"),
    // so a few tries before the queue counts as missing.
    TRun run;
    for (int attempt = 0; attempt < 5; ++attempt) {
      run = Client("lpadmin", "-p " + name + " -E -v " + Quote(device) + " -P " +
                                  Quote((root_ / "norvik-rk31.ppd").string()) +
                                  " -o printer-error-policy=abort-job");
      if (run.status == 0 && Client("lpstat", "-p " + name).status == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    FAIL() << "the queue " << name << " was not added: " << run.output;
  }
  // No supply-level queries: the printer has no SNMP agent, and asking costs seconds a job.
  std::string Network() const {
    return "socket://127.0.0.1:" + std::to_string(bridge_->Port()) + "/?snmp=false";
  }

  // Submits a job and waits until the spooler has finished with it: completed, or stopped
  // by a filter error (the spooler keeps such a job, with its reason, until cancelled).
  void Print(const std::string& queue, const std::string& options, const fs::path& file) {
    WaitForJob(queue, Submit(queue, options, file));
  }
  // The job's id ("rk31-3"), or empty when the spooler refused it.
  std::string Submit(const std::string& queue, const std::string& options, const fs::path& file) {
    const TRun run = Client("lp", "-d " + queue + " " + options + " " + Quote(file.string()));
    const size_t at = run.output.find(queue + "-");
    EXPECT_TRUE(run.status == 0 && at != std::string::npos) << run.output;
    if (run.status != 0 || at == std::string::npos) return {};
    return run.output.substr(at, run.output.find_first_of(" \n", at) - at);
  }
  void WaitForJob(const std::string& queue, const std::string& job) {
    if (job.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (;;) {
      const TRun done = Client("lpstat", "-W completed -o " + queue);
      if ((done.output + "\n").find(job + " ") != std::string::npos) return;
      const std::string open = Client("lpstat", "-l -o " + queue).output;
      const size_t entry = open.find(job + " ");
      const size_t next = open.find(queue + "-", entry + job.size());
      if (entry != std::string::npos &&
          open.substr(entry, next - entry).find("completed-with-errors") != std::string::npos) {
        return;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << job << " did not finish: " << open;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // The spooler is done with a job once the bytes are out; the printer takes them at its
  // line speed. Waits until `count` labels are printed, then a little longer, so that one
  // too many would show.
  size_t WaitForLabels(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (printer_->PrintedFiles().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return printer_->PrintedFiles().size();
  }

  // The labels printed since `from`, as their PNG files' bytes.
  std::vector<std::string> Labels(size_t from = 0) const {
    std::vector<std::string> labels;
    const std::vector<std::string> files = printer_->PrintedFiles();
    for (size_t i = from; i < files.size(); ++i) labels.push_back(ReadFile(files[i]));
    return labels;
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    WriteFile(root_ / name, bytes);
    fs::permissions(root_ / name, fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
    return root_ / name;
  }

  std::map<std::string, std::string> tools_;
  fs::path root_;
  std::string socket_;
  pid_t daemon_ = -1;
  std::unique_ptr<TVirtualPrinter> printer_;
  std::unique_ptr<TTcpBridge> bridge_;
};

TEST_F(Spooler, TemplateAndDataJobsPrintTheLabelsTheDesignerWould) {
  AddQueue("rk31", Network());
  const fs::path label = Write("label.txt", kTemplate);
  const fs::path form = Write("item.txt", kForm);
  const fs::path rows = Write("rows.csv", "Item" + kRows.substr(kRows.find(',')));

  // The same labels printed directly are the reference.
  TRun run = Cli("print " + Quote(label.string()) + " --copies 2");
  ASSERT_EQ(run.status, 0) << run.output;
  run = Cli("store " + Quote(form.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  run = Cli("print-form ITEM --data " + Quote(rows.string()) + " --map Item=Article");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> direct = Labels();
  ASSERT_EQ(direct.size(), 5u);
  EXPECT_NE(direct[2], direct[3]);  // each row its own label

  Print("rk31", "-n 2", label);
  Print("rk31", "-o form=ITEM -o map=Item=Article", rows);
  EXPECT_EQ(WaitForLabels(2 * direct.size()), 2 * direct.size());
  EXPECT_EQ(Labels(direct.size()), direct);
}

TEST_F(Spooler, ABadRowPrintsNothingAndTheQueueGoesOn) {
  AddQueue("rk31", Network());
  // The form's caption in the printer's code page ("ИЗД"), as the printer sends it back.
  std::string form = kForm;
  form.replace(form.find("ART "), 4, "\xC8\xC7\xC4 ");
  ASSERT_EQ(Cli("store " + Quote(Write("item.txt", form).string())).status, 0);
  Print("rk31", "-o form=ITEM", Write("bad.csv", "Article,Qty\nBOLT-8,12\nTOO-LONG-NAME,1\n"));
  EXPECT_TRUE(Labels().empty());
  const std::string log = ReadFile(root_ / "log/error_log");
  EXPECT_NE(log.find("row 2 (line 3)"), std::string::npos) << log;
  // Told in the queue's terms, and logged as UTF-8 text.
  EXPECT_NE(log.find("give -o skip-bad-rows"), std::string::npos) << log;
  EXPECT_EQ(log.find("--skip-bad-rows"), std::string::npos) << log;
  EXPECT_NE(log.find("FI\\\"ITEM\\\""), std::string::npos) << log;  // the exchange is logged
  char32_t c = 0;
  for (size_t at = 0; at < log.size();) {
    const size_t start = at;
    ASSERT_TRUE(DecodeUtf8(log, at, c)) << "not UTF-8: " << log.substr(start, 80);
  }
  // A missing form is said as such.
  Print("rk31", "-o form=NOSUCH", Write("rows.csv", kRows));
  EXPECT_TRUE(Labels().empty());
  EXPECT_NE(ReadFile(root_ / "log/error_log").find("NOSUCH"), std::string::npos);
  // The queue still takes the next job.
  Print("rk31", "", Write("label.txt", kTemplate));
  EXPECT_EQ(WaitForLabels(1), 1u);
}

TEST_F(Spooler, CancellingADataJobStopsItBetweenLabels) {
  AddQueue("rk31", Network());
  ASSERT_EQ(Cli("store " + Quote(Write("item.txt", kForm).string())).status, 0);
  std::string rows = "Article,Qty\n";
  for (int i = 1; i <= 200; ++i)
    rows += "ROW-" + std::to_string(i) + "," + std::to_string(i) + "\n";
  const std::string job = Submit("rk31", "-o form=ITEM", Write("many.csv", rows));
  ASSERT_FALSE(job.empty());
  ASSERT_GE(WaitForLabels(1), 1u);
  const TRun cancel = Client("cancel", job);
  ASSERT_EQ(cancel.status, 0) << cancel.output;
  WaitForJob("rk31", job);
  // Whatever was on its way is printed; then nothing more comes.
  size_t printed = 0;
  do {
    printed = printer_->PrintedFiles().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  } while (printer_->PrintedFiles().size() != printed);
  EXPECT_GE(printed, 1u);
  EXPECT_LT(printed, 200u);
  // The queue is free for the next job.
  Print("rk31", "", Write("label.txt", kTemplate));
  EXPECT_EQ(WaitForLabels(printed + 1), printed + 1);
}

// A data job queued right behind a template job: the template job's echoes may still be on
// the line when the data job starts, and must not be taken for the data job's answers.
TEST_F(Spooler, ADataJobRightBehindATemplateJobPrints) {
  ASSERT_EQ(Cli("store " + Quote(Write("item.txt", kForm).string())).status, 0);
  std::vector<std::pair<std::string, std::string>> queues = {{"rk31", Network()}};
  if (geteuid() == 0) {
    queues.emplace_back("rk31serial", "serial:" + printer_->DevicePath() + "?baud=" +
                                          std::to_string(kSpeed) + "+bits=8+parity=none+flow=none");
  }
  const fs::path label = Write("label.txt", kTemplate);
  const fs::path rows = Write("rows.csv", kRows);
  size_t expected = 0;
  for (const auto& [queue, device] : queues) {
    SCOPED_TRACE(queue);
    AddQueue(queue, device);
    for (int round = 0; round < 2; ++round) {
      const std::string first = Submit(queue, "", label);
      const std::string second = Submit(queue, "-o form=ITEM", rows);
      WaitForJob(queue, first);
      WaitForJob(queue, second);
      expected += 4;  // one template label and three rows
      EXPECT_EQ(WaitForLabels(expected), expected) << ReadFile(root_ / "log/error_log");
    }
  }
}

// The documented address without ?snmp=false: the socket backend first queries the network
// for the printer's status, which makes the job's first answer seconds late.
TEST_F(Spooler, ASlowFirstAnswerStillPrints) {
  ASSERT_EQ(Cli("store " + Quote(Write("item.txt", kForm).string())).status, 0);
  AddQueue("rk31", "socket://127.0.0.1:" + std::to_string(bridge_->Port()));
  Print("rk31", "-o form=ITEM", Write("rows.csv", kRows));
  EXPECT_EQ(WaitForLabels(3), 3u) << ReadFile(root_ / "log/error_log");
}

// The printer switched off (nothing listens at the queue's address): jobs end within the
// bound the address gives, and the spooler is told why.
TEST_F(Spooler, WithThePrinterOffJobsGiveUpAndSayWhy) {
  const std::string address = "socket://127.0.0.1:" + std::to_string(bridge_->Port());
  bridge_->Stop();
  AddQueue("rk31", address + "/?snmp=false&contimeout=3");
  const auto started = std::chrono::steady_clock::now();
  Print("rk31", "", Write("label.txt", kTemplate));
  Print("rk31", "-o form=ITEM", Write("rows.csv", kRows));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(80));
  EXPECT_TRUE(Labels().empty());
  const std::string log = ReadFile(root_ / "log/error_log");
  EXPECT_NE(log.find("The printer is not responding"), std::string::npos) << log;
  EXPECT_NE(log.find("did not come back to its prompt"), std::string::npos) << log;
  EXPECT_EQ(log.find("Setup Communication"), std::string::npos) << log;
  // The queue shows why, not "Waiting for printer to finish."
  const std::string state = Client("lpstat", "-p rk31 -l").output;
  EXPECT_EQ(state.find("Waiting for printer to finish"), std::string::npos) << state;
  EXPECT_NE(state.find("did not come back to its prompt"), std::string::npos) << state;
  EXPECT_NE(log.find("STATE: +offline-report"), std::string::npos) << log;
}

TEST_F(Spooler, SerialLineQueue) {
  // The spooler's serial backend is only for root (it is not executable by others).
  if (geteuid() != 0) GTEST_SKIP() << "the serial backend runs only when the spooler is root";
  AddQueue("rk31serial", "serial:" + printer_->DevicePath() + "?baud=" + std::to_string(kSpeed) +
                             "+bits=8+parity=none+flow=none");
  ASSERT_EQ(Cli("store " + Quote(Write("item.txt", kForm).string())).status, 0);
  Print("rk31serial", "", Write("label.txt", kTemplate));
  Print("rk31serial", "-o form=ITEM", Write("rows.csv", kRows));
  EXPECT_EQ(WaitForLabels(4), 4u);
}

}  // namespace
}  // namespace tessera
