// The printer link's readers of printer output against any bytes: the answer-end rule,
// line splitting, code-page translation, the switch report, the inventory listing, the
// bulk transfers' answers and the graphic import. None may crash or hang, an answer
// without its echo or prompt is a failure, and each keeps the promises its callers rely on.
//
// Input: the answers of successive exchanges, each taken from the front with
// FuzzedDataProvider::ConsumeRandomLengthString (a backslash followed by any other byte
// ends one answer; two backslashes stand for one). The last bytes choose the operation
// and the code page.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "link/Inventory.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace {

using tessera::TCodePageDirection;
using tessera::TCPrinter;

// A line whose far end says exactly the scripted bytes, then goes quiet.
class TScriptedPort : public tessera::TCommPort {
 public:
  explicit TScriptedPort(std::string answer)
      : TCommPort(std::string(), 9600), answer_(std::move(answer)) {}
  void Open() override {}
  void Close() override {}
  void Purge() override {}
  void Write(const uint8_t* buffer, int32_t count) override {
    (void)buffer;
    (void)count;
  }
  void Read(uint8_t* buffer, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      if (at_ >= answer_.size()) throw tessera::ECommError("D", "scripted line is quiet");
      buffer[i] = static_cast<uint8_t>(answer_[at_++]);
    }
  }

 private:
  std::string answer_;
  size_t at_ = 0;
};

[[noreturn]] void Broken(const char* promise) {
  (void)promise;  // visible in the debugger at the abort
  std::abort();
}

bool PromptAt(const std::string& s, size_t p) {
  return s.compare(p, 3, "\r\n>") == 0 || s.compare(p, 3, "\n\r>") == 0;
}

// Where an answer of `raw` ends, worked out from the rule itself rather than the reader:
// a bare prompt is complete at once, any other prompt one byte later, else at the quiet.
size_t ExpectedAnswerLength(const std::string& raw) {
  if (raw.size() >= 3 && PromptAt(raw, 0)) return 3;
  for (size_t p = 1; p + 4 <= raw.size(); ++p) {
    if (PromptAt(raw, p)) return p + 4;
  }
  return raw.size();
}

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

void CheckTranslate(const std::string& text, int32_t code_page) {
  for (auto dir : {TCodePageDirection::ToPrinter, TCodePageDirection::FromPrinter}) {
    const std::string out = TCPrinter::Translate(text, code_page, dir);
    if (out.size() != text.size()) Broken("translation keeps the length");
    for (size_t i = 0; i < text.size(); ++i) {
      const bool ascii = static_cast<unsigned char>(text[i]) < 0x80;
      if ((ascii || code_page < 1 || code_page > 3) && out[i] != text[i]) {
        Broken("ASCII and untranslated code pages pass unchanged");
      }
    }
  }
  if (code_page == 1 || code_page == 2) {
    const std::string back =
        TCPrinter::Translate(TCPrinter::Translate(text, code_page, TCodePageDirection::ToPrinter),
                             code_page, TCodePageDirection::FromPrinter);
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned byte = static_cast<unsigned char>(text[i]);
      if ((byte < 0x80 || byte > 0xBF) && back[i] != text[i]) Broken("a letter comes back");
    }
  }
}

void CheckEntries(const std::string& text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    std::string name;
    int32_t size = 0;
    try {
      if (!tessera::ParseInventoryEntry(line, name, size)) {
        if (!line.empty() && line[0] == ' ') Broken("a blank-led line is an entry");
        continue;
      }
    } catch (const tessera::EConvertError&) {
      continue;
    }
    if (line.size() <= 10) Broken("an entry needs its size columns");
    if (name.size() > 10) Broken("names come from ten columns");
    if (!name.empty() && (IsBlankOrControl(name.front()) || IsBlankOrControl(name.back()))) {
      Broken("names are trimmed");
    }
  }
}

// Lines come off the front whole: each taken line and its CR LF are exactly what left.
void CheckGetLine(TCPrinter& printer) {
  for (;;) {
    const std::string before = printer.Answer;
    const std::string line = printer.GetLine();
    if (printer.Answer == before) {
      if (!line.empty()) Broken("a line is taken off the answer");
      return;
    }
    if (line.find("\r\n") != std::string::npos) Broken("a line holds no line end");
    if (before != line + "\r\n" + printer.Answer) Broken("nothing but the line is taken");
  }
}

// Imported graphics and the port settings the link reads live in a private folder, so
// that a run never touches the user's profile.
const std::filesystem::path& WorkFolder() {
  struct TFolder {
    TFolder() {
      char pattern[] = "/tmp/fuzz-printer-answers-XXXXXX";
      if (!::mkdtemp(pattern)) std::abort();
      path = pattern;
    }
    ~TFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const TFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  ::setenv("TESSERA_CONFIG_DIR", (WorkFolder() / "config").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int operation = input.ConsumeIntegralInRange<int>(0, 5);
  const int32_t code_page = input.ConsumeIntegralInRange<int32_t>(-1, 4);
  std::deque<std::string> answers;
  while (input.remaining_bytes() > 0 && answers.size() < 16) {
    answers.push_back(input.ConsumeRandomLengthString(1u << 16));
  }
  const std::deque<std::string> script = answers;

  for (const std::string& answer : script) {
    CheckTranslate(answer, code_page);
    CheckEntries(answer);
  }

  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  printer.PortFactory = [&answers]() -> std::unique_ptr<tessera::TCommPort> {
    std::string next;
    if (!answers.empty()) {
      next = std::move(answers.front());
      answers.pop_front();
    }
    return std::make_unique<TScriptedPort>(std::move(next));
  };
  const std::string first = script.empty() ? std::string() : script.front();

  switch (operation) {
    case 0: {  // one exchange: where the answer ends
      const size_t expected = ExpectedAnswerLength(first);
      const std::string raw = first.substr(0, expected);
      // Answered: the echo, then the prompt.
      const size_t prompt = std::min(raw.find("\r\n>"), raw.find("\n\r>"));
      const bool answered = prompt != std::string::npos && raw.find("FI") < prompt;
      try {
        printer.SendCommand("FI", TCPrinter::kDefaultPrompt, code_page);
      } catch (const tessera::ETessera&) {
        if (answered) Broken("an answer with its echo and prompt is read");
        break;
      }
      if (!answered) Broken("an answer without its echo or prompt fails");
      if (printer.Answer != TCPrinter::Translate(raw, code_page, TCodePageDirection::FromPrinter)) {
        Broken("the answer ends one byte after the prompt or at the quiet");
      }
      CheckGetLine(printer);
      break;
    }
    case 1: {  // the switch report
      bool zero = false;
      try {
        zero = printer.FirstDipSwitchIsZero();
      } catch (const tessera::ETessera&) {
        break;
      }
      if (zero && printer.Answer.find("DIP switches: 0") == std::string::npos) {
        Broken("a zero switch is reported only when the printer says so");
      }
      break;
    }
    case 2: {  // the inventory listing
      const tessera::TPrinterInventory inventory = tessera::ReadPrinterInventory(printer);
      if (inventory.Ok != inventory.Failure.empty()) Broken("a failure says why");
      for (const auto* list : {&inventory.Graphics, &inventory.Forms}) {
        for (const tessera::TPrinterFileInfo& info : *list) {
          if (info.Name.size() > 10) Broken("listed names are ten columns at most");
          if (!info.Name.empty() &&
              (IsBlankOrControl(info.Name.front()) || IsBlankOrControl(info.Name.back()))) {
            Broken("listed names are trimmed");
          }
        }
      }
      if (!inventory.FreeSpace.empty() && inventory.FreeSpace[0] != ':') {
        Broken("the free space starts at the colon");
      }
      break;
    }
    case 3: {  // a template upload: several answers on one port
      const std::vector<std::string> lines = {"FK\"A\"", "FS\"A\"", "A10,10,0,1,1,1,N,\"x\"", "FE"};
      try {
        printer.UploadForm(lines, code_page, 1);
      } catch (const tessera::ETessera&) {
        break;
      }
      if (printer.LineAnswers.size() != lines.size()) Broken("every line has its answer");
      break;
    }
    case 4: {  // a data block's answer, to the prompt or to the quiet
      for (bool to_silence : {false, true}) {
        try {
          printer.WriteDataBlock("GM\"A\",3\r\nabc", to_silence, 1);
        } catch (const tessera::ETessera&) {
          continue;
        }
        if (!to_silence && printer.Answer.find("GM") == std::string::npos) {
          Broken("a data block's answer holds the echo");
        }
      }
      break;
    }
    case 5: {  // a stored graphic: the echo, then the data until the quiet
      const std::string cmd = "GI\"LOGO\"\r\n";
      const std::string echo = cmd + "\r";
      const std::string file = (WorkFolder() / "LOGO.PCX").string();
      std::filesystem::remove(file);
      const bool echoed = first.compare(0, echo.size(), echo) == 0;
      try {
        printer.ImportFile(cmd, file, 1);
      } catch (const tessera::ETessera&) {
        if (echoed) Broken("an echoed graphic is saved");
        if (std::filesystem::exists(file)) Broken("a failed import saves nothing");
        break;
      }
      if (!echoed) Broken("only an exact echo starts the data");
      if (tessera::TMemoryStream::LoadFromFile(file).Bytes() != first.substr(echo.size())) {
        Broken("the saved graphic is exactly the bytes after the echo");
      }
      break;
    }
    default:
      break;
  }
  return 0;
}
