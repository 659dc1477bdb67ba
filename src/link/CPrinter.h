#pragma once
// The printer link: the one object through which the program talks to the label printer.
// Each exchange opens the port, sends, reads the answer up to the printer's prompt and
// closes the port again; the monitor log, progress texts and the "ERROR" box go through
// the host interface.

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
  // are fixed (CR LF ">" and LF CR ">", one character later). Raises the port's errors
  // when it cannot be opened or written, and ETessera when the answer passes
  // MaxAnswerBytes without a prompt; a failed read only ends the answer.
  void SendCommand(const std::string& cmd, const std::string& prompt = kDefaultPrompt,
                   int32_t code_page = 0);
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

  // Sends a template line by line; `panel` receives the percent texts.
  void UploadForm(const std::vector<std::string>& lines, int32_t code_page, int panel);
  // Sends raw bytes, then reads the answer to the prompt or, with `read_to_silence`,
  // until the line goes quiet.
  void WriteDataBlock(const std::string& data, bool read_to_silence, int panel);
  // Sends `cmd` untranslated and saves what follows its echo, until the line goes quiet,
  // as `file_name`. Needs a panel (does nothing without one). The file is replaced only
  // when the import succeeds.
  void ImportFile(const std::string& cmd, const std::string& file_name, int panel);

  int32_t Port = kDefaultPort;
  int32_t Speed = kDefaultSpeed;
  // The port of the exchange in progress; empty between exchanges.
  std::unique_ptr<TCommPort> Comm;
  std::string Answer;
  bool ShowErrors = true;
  // When set, exchanges open this device instead of the one mapped to Port.
  std::string DevicePath;
  // When set, each exchange gets its port from here instead (a scripted line for fuzzing
  // and fast tests); overrides DevicePath and Port.
  std::function<std::unique_ptr<TCommPort>()> PortFactory;
  // An answer that grows past this without an end is a failure, not a memory leak.
  size_t MaxAnswerBytes = kDefaultMaxAnswerBytes;

  static constexpr int32_t kDefaultPort = 1;
  static constexpr int32_t kDefaultSpeed = 9600;
  static constexpr size_t kDefaultMaxAnswerBytes = 16u << 20;
  static const char* const kDefaultPrompt;
  static const char* const kSettingsKey;

 private:
  void BeginExchange();
  void EndExchange() noexcept;
  // Runs `body` with the port open and closes it afterwards, also when `body` throws.
  void Exchange(const std::function<void()>& body);
  // Shows an answer that holds "ERROR", unless errors are not to be shown.
  void ShowErrorAnswer() const;
  // Reads one answer into `answer`. Stops one character after a prompt when
  // `stop_at_prompt`, and at any failed read (dropped). `budget` caps its length.
  void ReadAnswer(std::string& answer, bool stop_at_prompt, size_t budget);
  [[noreturn]] void AnswerTooLong() const;

  TSettingsMode mode_;
};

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
