#include "link/CPrinter.h"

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
  try {
    BeginExchange();
    body();
  } catch (...) {
    EndExchange();
    throw;
  }
  EndExchange();
}

void TCPrinter::ShowErrorAnswer() const {
  if (ShowErrors && Answer.find("ERROR") != std::string::npos) Host().ShowMessage(Answer);
}

void TCPrinter::AnswerTooLong() const {
  throw ETessera(
      Format("The printer's answer grew past %zu bytes without an end; the exchange was stopped. "
             "Check that the port speed matches the printer.",
             MaxAnswerBytes));
}

void TCPrinter::ReadAnswer(std::string& answer, bool stop_at_prompt, size_t budget) {
  for (;;) {
    char c;
    try {
      c = Comm->ReadChar();
    } catch (const ECommError&) {
      return;  // a quiet or broken line ends the answer
    }
    if (answer.size() >= budget) AnswerTooLong();
    answer += c;
    if (stop_at_prompt && EndsAnswer(answer)) return;
  }
}

void TCPrinter::SendCommand(const std::string& cmd, const std::string& prompt, int32_t code_page) {
  (void)prompt;
  Host().Log("Command>" + cmd);
  Exchange([&] {
    if (!cmd.empty()) {
      Comm->WriteString(Translate(cmd, code_page, TCodePageDirection::ToPrinter) + "\r\n");
    }
    Answer.clear();
    ReadAnswer(Answer, true, MaxAnswerBytes);
    Host().Log("Answer>" + Answer);
    Answer = Translate(Answer, code_page, TCodePageDirection::FromPrinter);
  });
  ShowErrorAnswer();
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
  static const std::string kMarker = "DIP switches: ";
  const size_t at = Answer.find(kMarker);
  if (at == std::string::npos) return false;
  const std::string digits = Answer.substr(at + kMarker.size(), 10);
  return !digits.empty() && digits[0] == '0';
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
