#include "link/CPrinter.h"

#include <algorithm>
#include <thread>

#include "platform/Host.h"
#include "platform/SettingsStore.h"

namespace tessera {

const char* const TCPrinter::kDefaultPrompt = "\n\r>";
const char* const TCPrinter::kSettingsKey = "Software\\NORVIK\\RUREREZERORO";

namespace {

TCPrinter* g_program_printer = nullptr;

// -1 stands for "absent", as a value that cannot be read does.
int32_t ReadSetting(const std::optional<TSettingsKey>& key, const char* name) {
  int32_t value = -1;
  if (!key || key->ReadInteger(name, value) != TValueStatus::Ok) return -1;
  return value;
}

bool EndsAnswer(const std::string& answer) {
  const size_t n = answer.size();
  if (n < 3) return false;
  // The prompt counts one character late: the window ends just before the newest byte,
  // except that an answer of exactly three bytes is its own window.
  const size_t start = n == 3 ? 0 : n - 4;
  return answer.compare(start, 3, "\r\n>") == 0 || answer.compare(start, 3, "\n\r>") == 0;
}

// The prompt has just arrived: only the one character after it is still to come.
bool EndsWithPrompt(const std::string& answer) {
  return answer.ends_with("\r\n>") || answer.ends_with("\n\r>");
}

bool HasPrompt(const std::string& answer) {
  return answer.find("\r\n>") != std::string::npos || answer.find("\n\r>") != std::string::npos;
}

// The command as the user would recognise it: no line ends, control bytes escaped.
std::string Shown(const std::string& command) {
  std::string text = command;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += Format("\\x%02X", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

using TClock = std::chrono::steady_clock;

constexpr auto kMaxDrainTime = std::chrono::seconds(2);

}  // namespace

TCPrinter::TCPrinter(TSettingsMode mode) : mode_(mode) {
  try {
    const auto key = TSettingsKey::Open(TSettingsRoot::Machine, kSettingsKey, false);
    const int32_t port = ReadSetting(key, "COM");
    const int32_t speed = ReadSetting(key, "Speed");
    Port = port == -1 ? kDefaultPort : port;
    Speed = speed == -1 ? kDefaultSpeed : speed;
  } catch (const ETessera&) {
    // An unreadable store leaves the defaults; the program must still start.
  }
}

TCPrinter::~TCPrinter() {
  if (mode_ != TSettingsMode::Persistent) return;
  try {
    SaveSettings();
  } catch (const ETessera&) {
    // Nowhere to report from a destructor; callers who care call SaveSettings first.
  }
}

void TCPrinter::SaveSettings() {
  auto key = TSettingsKey::Open(TSettingsRoot::Machine, kSettingsKey, true);
  key->WriteInteger("COM", Port);
  key->WriteInteger("Speed", Speed);
}

void TCPrinter::BeginExchange() {
  const uint32_t baud = static_cast<uint32_t>(Speed);
  if (PortFactory) {
    Comm = PortFactory();
    if (!Comm) throw ECommError("Error opening", "the port factory gave no port");
  } else if (!DevicePath.empty()) {
    Comm = std::make_unique<TCommPort>(DevicePath, baud);
  } else if (Port >= 1 && Port <= 255) {
    Comm = std::make_unique<TCommPort>(static_cast<uint8_t>(Port), baud);
  } else {
    Comm = std::make_unique<TCommPort>(std::string(), baud);  // no device: "Error opening"
  }
  Comm->Open();
  Comm->Purge();
}

void TCPrinter::EndExchange() noexcept {
  if (!Comm) return;
  Comm->Purge();
  Comm->Close();
  Comm.reset();
}

void TCPrinter::Exchange(const std::function<void()>& body) {
  if (job_depth_ > 0) {
    // The job holds the port; a line lost on the way fails here, not by reopening it.
    if (!Comm) throw ECommError("I", "the line to the printer was lost during the job");
    body();
    return;
  }
  try {
    BeginExchange();
    body();
  } catch (...) {
    EndExchange();
    throw;
  }
  EndExchange();
}

void TCPrinter::OpenForJob() {
  const auto give_up = TClock::now() + BusyWait;
  for (;;) {
    try {
      BeginExchange();
      return;
    } catch (const ECommError& e) {
      const bool busy = Comm && Comm->Busy();
      Comm.reset();
      if (!busy) throw;
      if (TClock::now() >= give_up) {
        throw ECommError(
            e.what(),
            Format("%s: in use by another program for more than %lld s; wait for "
                   "its job to end or close it, then try again",
                   e.Detail().c_str(),
                   static_cast<long long>(
                       std::chrono::duration_cast<std::chrono::seconds>(BusyWait).count())));
      }
      Host().Log("Port in use by another program; waiting ...");
      CheckCancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

void TCPrinter::ReturnToPrompt() {
  const int quiet_ms = Comm->ReadTimeout();
  // A device server may keep our connection waiting while another station finishes.
  const int first_wait = std::max<int>(quiet_ms, static_cast<int>(BusyWait.count()));
  for (int tries = 0; tries < kMaxPromptReturns; ++tries) {
    read_failure_.clear();
    Host().Log("Command>");
    Comm->WriteString("\r\n");
    std::string answer;
    ReadAnswer(answer, true, TClock::now() + MaxAnswerTime + BusyWait, "", true,
               tries == 0 ? first_wait : 0);
    Host().Log("Answer>" + answer);
    if (answer.empty()) break;
    // The printer's own prompt, not another value question, ends its questions.
    if (HasPrompt(answer)) {
      Drain("");
      return;
    }
  }
  throw ENoAnswer(
      Format("The printer did not come back to its prompt after an empty line%s. Check that the "
             "printer is switched on and connected, and the port settings (Setup Communication).",
             read_failure_.empty() ? "" : (" (" + read_failure_ + ")").c_str()));
}

void TCPrinter::BeginJob() {
  if (job_depth_++ > 0) return;
  try {
    OpenForJob();
    ReturnToPrompt();
  } catch (...) {
    job_depth_ = 0;
    EndExchange();
    throw;
  }
}

void TCPrinter::EndJob() noexcept {
  if (job_depth_ == 0 || --job_depth_ > 0) return;
  try {
    if (Comm) Drain("");
  } catch (const std::exception&) {
    // Letting go of the line: whatever still comes belongs to nobody.
  }
  EndExchange();
}

int TCPrinter::FirstByteWaitMs() const {
  const int quiet_ms = Comm ? Comm->ReadTimeout() : TCommPort::kReadTimeoutMs;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(busy_until_ - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, quiet_ms, kMaxPrintWait.count()));
}

std::chrono::milliseconds TCPrinter::PrintAllowance(int64_t labels, int32_t length_dots) {
  const int64_t dots = length_dots > 0 ? length_dots : kUnknownLabelDots;
  const int64_t count = std::max<int64_t>(labels, 1);
  // Saturates long before overflow: the result is capped at kMaxPrintWait anyway.
  const int64_t per_label_ms = dots * 1000 / kSlowestDotsPerSecond;
  const int64_t cap = kMaxPrintWait.count();
  const int64_t total =
      count > cap / std::max<int64_t>(per_label_ms, 1) ? cap : count * per_label_ms;
  return std::chrono::milliseconds(
      std::clamp<int64_t>(total + kMinPrintWait.count(), kMinPrintWait.count(), cap));
}

void TCPrinter::ShowErrorAnswer() const {
  if (ShowErrors && Answer.find("ERROR") != std::string::npos) Host().ShowError(Answer);
}

std::chrono::microseconds TCPrinter::CharacterTime() const {
  // Start bit, eight data bits, stop bit.
  const int64_t speed = Speed > 0 ? Speed : kDefaultSpeed;
  return std::chrono::microseconds(10'000'000 / speed);
}

int TCPrinter::PromptGraceMs() const {
  const auto few = std::chrono::duration_cast<std::chrono::milliseconds>(CharacterTime() * 4);
  return std::max<int>(kMinPromptGraceMs, static_cast<int>(few.count()) + 1);
}

int TCPrinter::QuestionQuietMs() const {
  const auto few = std::chrono::duration_cast<std::chrono::milliseconds>(CharacterTime() * 8);
  return std::max<int>(kMinQuestionQuietMs, static_cast<int>(few.count()) + 1);
}

int TCPrinter::DrainQuietMs() const {
  const auto few = std::chrono::duration_cast<std::chrono::milliseconds>(CharacterTime() * 8);
  return std::max<int>(kMinDrainQuietMs, static_cast<int>(few.count()) + 1);
}

void TCPrinter::KeptSending(const std::string& what) const {
  throw ENoAnswer(Format(
      "The printer kept sending for more than %lld s after \"%s\"; the exchange was "
      "stopped. Check that the port speed matches the printer's, then switch the printer off "
      "and on.",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::seconds>(MaxAnswerTime).count()),
      Shown(what).c_str()));
}

void TCPrinter::SentTooMuch(const std::string& what) const {
  throw ENoAnswer(
      Format("The printer sent more than %zu MiB after \"%s\", more than any printer holds; the "
             "exchange was stopped. Check that the device is the printer and that the port speed "
             "matches the printer's.",
             kMaxAnswerBytes / (1024 * 1024), Shown(what).c_str()));
}

void TCPrinter::CheckCancel() {
  if (Host().CancelRequested()) throw ECancelled("Cancelled by the user.");
}

void TCPrinter::ReadAnswer(std::string& answer, bool stop_at_prompt, TDeadline deadline,
                           const std::string& what, bool wait_after_prompt, int first_byte_ms) {
  const int quiet_ms = Comm->ReadTimeout();
  const bool fresh = answer.empty();
  for (;;) {
    // Once the prompt is there, the character after it gets a short grace instead of the
    // whole time-out: a printer that stays silent after its prompt must not cost a second.
    const bool prompted = stop_at_prompt && EndsWithPrompt(answer);
    if (prompted && !wait_after_prompt) return;
    const int first = fresh && answer.empty() && first_byte_ms > quiet_ms ? first_byte_ms : 0;
    // A value question ends in "?" after the echo; once the line is quiet for a few
    // characters after it, nothing more belongs to this answer.
    const bool asked = expect_question_ && answer.ends_with('?') &&
                       answer.find_first_of("\r\n") != std::string::npos;
    // While printing, the printer may pause anywhere before its prompt.
    const int waiting = std::max({first, patience_ms_, quiet_ms});
    Comm->SetReadTimeout(prompted ? PromptGraceMs() : asked ? QuestionQuietMs() : waiting);
    char c;
    try {
      c = Comm->ReadChar();
    } catch (const ECommError& e) {
      Comm->SetReadTimeout(quiet_ms);
      if (!e.QuietLine()) read_failure_ = e.Detail().empty() ? e.what() : e.Detail();
      return;  // a quiet or broken line ends the answer
    }
    Comm->SetReadTimeout(quiet_ms);
    answer += c;
    if (stop_at_prompt && EndsAnswer(answer)) return;
    if (answer.size() > kMaxAnswerBytes) SentTooMuch(what);
    if (TClock::now() > deadline) KeptSending(what);
  }
}

std::string TCPrinter::Drain(const std::string& what) {
  if (!Comm) return {};
  const int quiet_ms = Comm->ReadTimeout();
  Comm->SetReadTimeout(DrainQuietMs());
  const TDeadline deadline =
      TClock::now() + std::min<TClock::duration>(kMaxDrainTime, MaxAnswerTime);
  std::string late;
  try {
    for (;;) {
      late += Comm->ReadChar();
      if (late.size() > kMaxAnswerBytes) {
        Comm->SetReadTimeout(quiet_ms);
        SentTooMuch(what);
      }
      if (TClock::now() > deadline) {
        Comm->SetReadTimeout(quiet_ms);
        KeptSending(what);
      }
    }
  } catch (const ECommError&) {
    // Quiet (or gone): nothing more will reach the next exchange.
  }
  Comm->SetReadTimeout(quiet_ms);
  if (!late.empty()) Host().Log("Answer>" + late);
  return late;
}

void TCPrinter::CheckAnswer(const std::string& sent, const std::string& raw,
                            TAnswerCheck check) const {
  if (check == TAnswerCheck::None) return;
  std::string echo = sent;
  while (!echo.empty() && (echo.back() == '\r' || echo.back() == '\n')) echo.pop_back();
  const size_t prompt = std::min(raw.find("\r\n>"), raw.find("\n\r>"));
  // The echo must come before the prompt; the printer may strip blanks around it.
  const std::string trimmed = echo.substr(0, echo.find_last_not_of(' ') + 1);
  const size_t first = trimmed.find_first_not_of(' ');
  const std::string core = first == std::string::npos ? std::string() : trimmed.substr(first);
  const size_t at = core.empty() ? 0 : raw.find(core);
  std::string why;
  if (raw.empty()) {
    why = "nothing came back";
  } else if (at == std::string::npos || (prompt != std::string::npos && at > prompt)) {
    why = "what came back was not the echo of the command";
  } else if (check == TAnswerCheck::EchoAndPrompt && !HasPrompt(raw)) {
    why = "it did not come back to its prompt";
  } else {
    return;
  }
  if (!read_failure_.empty()) why += " (" + read_failure_ + ")";
  throw ENoAnswer(
      Format("The printer did not answer \"%s\": %s. Check that the printer is "
             "switched on and connected, and the port settings (Setup "
             "Communication).",
             Shown(sent).c_str(), why.c_str()));
}

void TCPrinter::SendCommand(const std::string& cmd, const std::string& prompt, int32_t code_page,
                            TAnswerCheck check) {
  (void)prompt;
  Send(cmd, code_page, check, 0, std::chrono::milliseconds(0));
}

void TCPrinter::Send(const std::string& cmd, int32_t code_page, TAnswerCheck check,
                     int first_byte_ms, std::chrono::milliseconds extra_time) {
  Host().Log("Command>" + cmd);
  read_failure_.clear();
  command_sent_ = false;
  const std::string sent = Translate(cmd, code_page, TCodePageDirection::ToPrinter);
  expect_question_ = check == TAnswerCheck::Echo;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{expect_question_};
  Exchange([&] {
    if (!cmd.empty()) Comm->WriteString(sent + "\r\n");
    command_sent_ = true;
    Answer.clear();
    const int first = std::max(first_byte_ms, FirstByteWaitMs());
    const auto waits =
        std::max<std::chrono::milliseconds>(extra_time, std::chrono::milliseconds(first));
    ReadAnswer(Answer, true, TClock::now() + MaxAnswerTime + waits, cmd, true, first);
    Host().Log("Answer>" + Answer);
    // Inside a job the answer ended at its prompt and the job drains when it lets go; a
    // command that carries a line end of its own makes the printer answer twice, though.
    if (job_depth_ == 0 || cmd.ends_with('\n')) Drain(cmd);
  });
  CheckAnswer(sent, Answer, check);
  Answer = Translate(Answer, code_page, TCodePageDirection::FromPrinter);
  ShowErrorAnswer();
}

void TCPrinter::SendPrint(const std::string& cmd, int64_t labels, int32_t length_dots) {
  const auto allowance = PrintAllowance(labels, length_dots);
  // The printer may answer only once the labels are out, or answer at once and then be
  // busy printing them: either way it gets the time printing takes.
  busy_until_ = TClock::now() + allowance;
  patience_ms_ = static_cast<int>(allowance.count());
  struct TReset {
    int& ms;
    ~TReset() { ms = 0; }
  } reset{patience_ms_};
  Send(cmd, 0, TAnswerCheck::EchoAndPrompt, patience_ms_, allowance);
}

std::string TCPrinter::GetLine() {
  const size_t end = Answer.find("\r\n");
  if (end == std::string::npos || end == 0) return {};
  std::string line = Answer.substr(0, end);
  Answer.erase(0, end + 2);
  return line;
}

std::string TCPrinter::GetAnswerText() const {
  return Translate(Answer, 1, TCodePageDirection::FromPrinter);
}

std::string TCPrinter::Translate(const std::string& text, int32_t code_page,
                                 TCodePageDirection direction) {
  if (code_page < 1 || code_page > 3) return text;
  const bool to_printer = direction == TCodePageDirection::ToPrinter;
  const unsigned low = to_printer ? 0xC0 : 0x80;
  const unsigned high = to_printer ? 0xFF : 0xBF;
  const unsigned shift = code_page == 3 ? 0x60 : 0x40;
  std::string out = text;
  for (char& c : out) {
    const unsigned byte = static_cast<unsigned char>(c);
    if (byte < low || byte > high) continue;
    c = static_cast<char>((to_printer ? byte - shift : byte + shift) & 0xFF);
  }
  return out;
}

bool TCPrinter::FirstDipSwitchIsZero() {
  SendCommand("o", kDefaultPrompt, 0);
  // A refusal is no report: guessing "not zero" would send a label length the user's
  // switches did not ask for.
  if (AnswerRefused(Answer)) {
    throw ETessera("The printer refused its switch report (\"o\"); check the printer.");
  }
  static const std::string kMarker = "DIP switches: ";
  const size_t at = Answer.find(kMarker);
  if (at == std::string::npos) return false;
  const std::string digits = Answer.substr(at + kMarker.size(), 10);
  return !digits.empty() && digits[0] == '0';
}

bool AnswerRefused(const std::string& answer) {
  const size_t echo_end = answer.find("\r\n");
  return answer.find("ERROR", echo_end == std::string::npos ? 0 : echo_end + 2) !=
         std::string::npos;
}

std::string AnswerReply(const std::string& answer) {
  const size_t echo_end = answer.find("\r\n");
  std::string reply = echo_end == std::string::npos ? answer : answer.substr(echo_end + 2);
  for (char& c : reply) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!reply.empty() && (reply.back() == ' ' || reply.back() == '>')) reply.pop_back();
  reply.erase(0, reply.find_first_not_of(' '));
  return reply.substr(0, 200);
}

TCPrinter& CPrinter() {
  if (!g_program_printer) throw ETessera("The printer link has not been created yet.");
  return *g_program_printer;
}

bool HasCPrinter() {
  return g_program_printer != nullptr;
}

TProgramPrinter::TProgramPrinter()
    : printer_(std::make_unique<TCPrinter>()), previous_(g_program_printer) {
  g_program_printer = printer_.get();
}

TProgramPrinter::~TProgramPrinter() {
  g_program_printer = previous_;
}

}  // namespace tessera
