#pragma once
// The printer link: the one object through which the program talks to the label printer.
// An exchange outside a job opens the port, sends, reads the answer up to the printer's
// prompt and closes the port again. A print job (TLineHold) holds the port from its first
// exchange to its last, so no other station's commands land between ours. The monitor log,
// progress texts and the "ERROR" box go through the host interface.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/CommPort.h"

namespace tessera {

enum class TCodePageDirection { ToPrinter, FromPrinter };

// Transfers without a status panel.
constexpr int kNoPanel = -1;

// What an answer must hold for the exchange to count as answered.
enum class TAnswerCheck {
  EchoAndPrompt,  // every ordinary command: the printer echoed it and came back to its prompt
  Echo,           // a variable prompt exchange: the printer asks a question instead
  None,           // a raw look at whatever the line says (the probe)
};

// The printer did not answer as a printer does: nothing came back, or no echo, or no
// prompt, or it would not stop sending. Distinct from a refusal ("ERROR"), which is an
// answer.
class ENoAnswer : public ETessera {
 public:
  using ETessera::ETessera;
};

class TCPrinter {
 public:
  // Persistent instances read the port settings at creation and write them back at
  // destruction. Transient ones (probes, the command-line tool) only read them.
  enum class TSettingsMode { Persistent, Transient };

  explicit TCPrinter(TSettingsMode mode = TSettingsMode::Persistent);
  ~TCPrinter();
  TCPrinter(const TCPrinter&) = delete;
  TCPrinter& operator=(const TCPrinter&) = delete;

  // Writes "COM" and "Speed" now. Raises EInOutError when the store cannot be written;
  // the destructor calls it and swallows that error, having nowhere to report it.
  void SaveSettings();

  // One exchange. `prompt` is accepted for callers' sake; the prompts that end an answer
  // are fixed (CR LF ">" and LF CR ">", one character later; once the prompt is there
  // that character gets only a short grace). Raises the port's errors when it cannot be
  // opened or written, and ENoAnswer when the answer fails `check` or the printer keeps
  // sending past MaxAnswerTime. Before the port closes the line is drained until quiet,
  // so nothing of this answer reaches the next exchange.
  void SendCommand(const std::string& cmd, const std::string& prompt = kDefaultPrompt,
                   int32_t code_page = 0, TAnswerCheck check = TAnswerCheck::EchoAndPrompt);
  // The first line of Answer, taken off it; empty when Answer holds no CR LF after its
  // first character.
  std::string GetLine();
  // Answer translated from the printer with code page 1, whatever page the exchange used.
  std::string GetAnswerText() const;
  static std::string Translate(const std::string& text, int32_t code_page,
                               TCodePageDirection direction);
  void SetShowErrors(bool show) { ShowErrors = show; }
  // Asks the printer for its switch report; true when the first DIP switch reads "0".
  bool FirstDipSwitchIsZero();

  // Prints: sends `cmd` (a "P" line) and waits for its answer as long as printing `labels`
  // labels of `length_dots` dots can take (PrintAllowance), not the quiet second of other
  // answers. LastCommandSent tells afterwards whether every byte of it went out, also when
  // this raises: a print sent without an answer may have printed.
  void SendPrint(const std::string& cmd, int64_t labels, int32_t length_dots);
  // How long printing `labels` labels of `length_dots` dots may take at the slowest print
  // speed, with a floor and an upper bound (kMaxPrintWait). An unknown length (0) counts as
  // kUnknownLabelDots.
  static std::chrono::milliseconds PrintAllowance(int64_t labels, int32_t length_dots);
  // Whether the last command's bytes all went out (false while it is being written).
  bool LastCommandSent() const { return command_sent_; }

  // A job: the first BeginJob opens the port (waiting up to BusyWait while another program
  // holds it) and brings a printer left in its value prompts back to its prompt; exchanges
  // until the matching EndJob share that port. EndJob drains the line and closes it.
  void BeginJob();
  void EndJob() noexcept;
  bool InJob() const { return job_depth_ > 0; }

  // Sends a template line by line; `panel` receives the percent texts. Every line must be
  // echoed and answered with the prompt (ENoAnswer otherwise).
  void UploadForm(const std::vector<std::string>& lines, int32_t code_page, int panel);
  // Sends raw bytes, then reads the answer to the prompt or, with `read_to_silence`,
  // until the line goes quiet. Without `read_to_silence` the first line must be echoed
  // and the prompt must come (ENoAnswer otherwise).
  void WriteDataBlock(const std::string& data, bool read_to_silence, int panel);
  // Sends `cmd` untranslated and saves what follows its echo, until the line goes quiet,
  // as `file_name`. Needs a panel (does nothing without one). The file is replaced only
  // when the import succeeds and `accept` (when given) takes the bytes; `accept` raises
  // to refuse them.
  void ImportFile(const std::string& cmd, const std::string& file_name, int panel,
                  const std::function<void(const std::string&)>& accept = {});

  // One character's time on the line at Speed, and the waits built from it.
  std::chrono::microseconds CharacterTime() const;
  // How long the character after a prompt is waited for.
  int PromptGraceMs() const;
  // How long the line must stay quiet before the port is closed.
  int DrainQuietMs() const;
  // How long the line must stay quiet after a value question's "?" to end its answer.
  int QuestionQuietMs() const;

  int32_t Port = kDefaultPort;
  int32_t Speed = kDefaultSpeed;
  // The port of the exchange in progress; empty between exchanges.
  std::unique_ptr<TCommPort> Comm;
  std::string Answer;
  // After UploadForm: each line's own answer, translated, in the order of the lines.
  std::vector<std::string> LineAnswers;
  bool ShowErrors = true;
  // When set, exchanges open this device instead of the one mapped to Port.
  std::string DevicePath;
  // When set, each exchange gets its port from here instead (a scripted line for fuzzing
  // and fast tests); overrides DevicePath and Port.
  std::function<std::unique_ptr<TCommPort>()> PortFactory;
  // Total time one answer (and the drain after it) may take; a printer that keeps sending
  // fails the exchange after this. Progress is bounded separately by the read time-out.
  std::chrono::milliseconds MaxAnswerTime = kDefaultMaxAnswerTime;
  // Total time an import may take (a stored graphic at the slowest speed).
  std::chrono::milliseconds MaxImportTime = kDefaultMaxImportTime;
  // How long a job waits for a port that another program holds, and for the first answer
  // of a device server that keeps our connection waiting behind another station's.
  std::chrono::milliseconds BusyWait = kDefaultBusyWait;

  static constexpr int32_t kDefaultPort = 1;
  static constexpr int32_t kDefaultSpeed = 9600;
  static constexpr std::chrono::milliseconds kDefaultMaxAnswerTime{30000};
  static constexpr std::chrono::milliseconds kDefaultMaxImportTime{600000};
  static constexpr std::chrono::milliseconds kDefaultBusyWait{10000};
  // More than a printer holds (its whole memory of forms and graphics): an answer this long
  // is a flood, not an answer, and is cut off instead of filling the program's memory.
  static constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;
  // The slowest print speed allowed for: 25 mm/s at 8 dots/mm.
  static constexpr int64_t kSlowestDotsPerSecond = 200;
  static constexpr int32_t kUnknownLabelDots = 1000;
  static constexpr std::chrono::milliseconds kMinPrintWait{2000};
  static constexpr std::chrono::milliseconds kMaxPrintWait{900000};
  // Empty lines sent at the start of a job to end any value prompts left open.
  static constexpr int kMaxPromptReturns = 4;
  // Floors of the short waits, for scheduling delays on a loaded machine.
  static constexpr int kMinPromptGraceMs = 3;
  static constexpr int kMinDrainQuietMs = 30;
  static constexpr int kMinQuestionQuietMs = 30;
  static const char* const kDefaultPrompt;
  static const char* const kSettingsKey;

 private:
  void BeginExchange();
  void EndExchange() noexcept;
  // Opens the port for a job, waiting while another program holds it.
  void OpenForJob();
  // An empty line until the printer shows its prompt (ENoAnswer when it never does).
  void ReturnToPrompt();
  // How long the first byte of the next answer may take: the read time-out, or longer while
  // the printer may still be printing what it answered last.
  int FirstByteWaitMs() const;
  // Runs `body` with the port open and closes it afterwards, also when `body` throws.
  void Exchange(const std::function<void()>& body);
  // Shows an answer that holds "ERROR", unless errors are not to be shown.
  void ShowErrorAnswer() const;
  using TDeadline = std::chrono::steady_clock::time_point;
  // Reads one answer into `answer`. Stops one character after a prompt when
  // `stop_at_prompt`, and at any failed read (a quiet line is normal; another failure is
  // remembered in read_failure_). Raises ENoAnswer past `deadline`.
  // `wait_after_prompt` false ends the answer at the prompt itself: a character that
  // follows then opens the next answer of the same upload, so the whole stays the same.
  void ReadAnswer(std::string& answer, bool stop_at_prompt, TDeadline deadline,
                  const std::string& what, bool wait_after_prompt = true, int first_byte_ms = 0);
  // SendCommand with the first byte of the answer awaited up to `first_byte_ms`.
  void Send(const std::string& cmd, int32_t code_page, TAnswerCheck check, int first_byte_ms,
            std::chrono::milliseconds extra_time);
  // Reads what still arrives until the line has been quiet for DrainQuietMs and returns
  // it (logged, not part of Answer).
  std::string Drain(const std::string& what);
  // Raises ENoAnswer when `raw` (the untranslated answer to `sent`) fails `check`.
  void CheckAnswer(const std::string& sent, const std::string& raw, TAnswerCheck check) const;
  [[noreturn]] void KeptSending(const std::string& what) const;
  [[noreturn]] void SentTooMuch(const std::string& what) const;
  // Asks the host at a progress point whether the user stopped the transfer.
  static void CheckCancel();

  std::string read_failure_;
  bool command_sent_ = false;
  bool expect_question_ = false;
  // While a print is answered: how long the printer may pause inside its answer.
  int patience_ms_ = 0;
  int job_depth_ = 0;
  // Until then the printer may be busy printing and slow to take the next command.
  TDeadline busy_until_{};

  TSettingsMode mode_;
};

// Holds the printer's line for one print job (a template, a stored form, a batch, a spooler
// job) and lets it go at the end of the scope, also when the job fails.
class TLineHold {
 public:
  explicit TLineHold(TCPrinter& printer) : printer_(printer) { printer_.BeginJob(); }
  ~TLineHold() { printer_.EndJob(); }
  TLineHold(const TLineHold&) = delete;
  TLineHold& operator=(const TLineHold&) = delete;

 private:
  TCPrinter& printer_;
};

// True when the printer answered with an error. The echo of the command is left out: a
// name or value may hold the word itself.
bool AnswerRefused(const std::string& answer);
// The printer's answer without the echo and the prompt, on one line, for messages.
std::string AnswerReply(const std::string& answer);

// Keeps ShowErrors at a value for a scope and puts the old value back afterwards, also
// when an exchange fails on the way.
class TShowErrorsScope {
 public:
  TShowErrorsScope(TCPrinter& printer, bool show) : printer_(printer), old_(printer.ShowErrors) {
    printer_.SetShowErrors(show);
  }
  ~TShowErrorsScope() { printer_.SetShowErrors(old_); }
  TShowErrorsScope(const TShowErrorsScope&) = delete;
  TShowErrorsScope& operator=(const TShowErrorsScope&) = delete;

 private:
  TCPrinter& printer_;
  bool old_;
};

// The program-wide printer link. The program makes one TProgramPrinter first thing and
// lets it go last; CPrinter() raises ETessera while none exists. Tests make their own
// TCPrinter instances instead.
TCPrinter& CPrinter();
bool HasCPrinter();

class TProgramPrinter {
 public:
  TProgramPrinter();
  ~TProgramPrinter();
  TProgramPrinter(const TProgramPrinter&) = delete;
  TProgramPrinter& operator=(const TProgramPrinter&) = delete;

 private:
  std::unique_ptr<TCPrinter> printer_;
  TCPrinter* previous_;
};

}  // namespace tessera
