// The bulk transfers of the printer link: a template line by line, a raw data block, and
// the import of what the printer sends back into a file.

#include "link/CPrinter.h"

#include "platform/Host.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

using Clock = std::chrono::steady_clock;

void ShowProgress(int panel, const std::string& text) {
  if (panel == kNoPanel) return;
  Host().SetStatus(panel, text);
  Host().ProcessEvents();
}

// A line that broke during an import: the port's own letter says little to a user.
[[noreturn]] void ImportBroken(const ECommError& e) {
  throw ECommError(
      Format("Import failed: the line to the printer broke (%s). Nothing was saved; check the "
             "cable and the printer, then try again.",
             e.Detail().empty() ? e.what() : e.Detail().c_str()),
      e.Detail());
}

std::string ImportRefused(const std::string& answer) {
  std::string said = answer.substr(0, 200);
  for (char& c : said) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!said.empty() && (said.back() == ' ' || said.back() == '>')) said.pop_back();
  said.erase(0, said.find_first_not_of(' '));
  if (said.find("ERROR") != std::string::npos) {
    return "Import failed: the printer answered \"" + said + "\". Nothing was saved.";
  }
  return "Import failed: the printer did not answer the command. Nothing was saved; check the "
         "printer, the port settings and the graphic's name.";
}

}  // namespace

void TCPrinter::UploadForm(const std::vector<std::string>& lines, int32_t code_page, int panel) {
  read_failure_.clear();
  LineAnswers.clear();
  Exchange([&] {
    Answer.clear();
    const size_t count = lines.size();
    for (size_t i = 0; i < count; ++i) {
      ShowProgress(panel, Format("Please wait, while uploading form %.2f %% ...",
                                 static_cast<double>(i) * 100.0 / static_cast<double>(count)));
      CheckCancel();
      Host().Log("Commands>" + lines[i]);
      const std::string sent = Translate(lines[i], code_page, TCodePageDirection::ToPrinter);
      Comm->WriteString(sent + "\r\n");
      std::string answer;
      // Between lines the character after a prompt is not waited for: if it comes, it
      // opens the next line's answer, and all answers together are the same.
      // The first line may find the printer still busy with the labels it printed last.
      const int first = i == 0 ? FirstByteWaitMs() : 0;
      ReadAnswer(answer, true, Clock::now() + MaxAnswerTime + std::chrono::milliseconds(first),
                 lines[i], i + 1 == count, first);
      Host().Log("Answer>" + answer);
      // A line the printer never took makes every later answer meaningless.
      CheckAnswer(sent, answer, TAnswerCheck::EchoAndPrompt);
      Answer += answer;
      LineAnswers.push_back(Translate(answer, code_page, TCodePageDirection::FromPrinter));
    }
    // Inside a job the last answer ended at its prompt; the job drains when it lets go.
    if (job_depth_ == 0) Drain(count == 0 ? std::string() : lines.back());
    Answer = Translate(Answer, code_page, TCodePageDirection::FromPrinter);
  });
  ShowErrorAnswer();
}

void TCPrinter::WriteDataBlock(const std::string& data, bool read_to_silence, int panel) {
  Answer.clear();
  read_failure_.clear();
  const std::string first_line = data.substr(0, data.find('\n'));
  Exchange([&] {
    Host().Log(Format("Writing data block (%zu bytes) ...", data.size()));
    for (size_t i = 0; i < data.size(); ++i) {
      Comm->WriteByte(static_cast<uint8_t>(data[i]));
      if (i % 1024 == 0) {
        ShowProgress(panel, Format("Uploaded %zu bytes", i));
        CheckCancel();
      }
    }
    Answer.clear();
    // The device may still hold much of the block: the printer answers only after the last
    // byte has crossed the line, so the quiet wait allows for that line time.
    const auto line_time = std::chrono::duration_cast<std::chrono::milliseconds>(
        CharacterTime() * static_cast<int64_t>(data.size()));
    const int quiet_ms = Comm->ReadTimeout();
    Comm->SetReadTimeout(
        static_cast<int>(std::min<int64_t>(quiet_ms + line_time.count(), MaxAnswerTime.count())));
    ReadAnswer(Answer, !read_to_silence, Clock::now() + MaxAnswerTime + line_time, first_line);
    Comm->SetReadTimeout(quiet_ms);
    Host().Log("Answer>" + Answer);
    if (!read_to_silence) Drain(first_line);
  });
  if (!read_to_silence) CheckAnswer(first_line, Answer, TAnswerCheck::EchoAndPrompt);
  ShowErrorAnswer();
}

void TCPrinter::ImportFile(const std::string& cmd, const std::string& file_name, int panel,
                           const std::function<void(const std::string&)>& accept) {
  if (panel == kNoPanel) return;
  ShowProgress(panel, "Initalizing Import ...");
  Answer.clear();
  read_failure_.clear();
  const auto deadline = Clock::now() + MaxImportTime;
  auto too_long = [&] {
    if (Clock::now() <= deadline) return;
    throw ENoAnswer(
        Format("Import failed: the printer kept sending for more than %lld s. Nothing was saved; "
               "check the port speed, then switch the printer off and on.",
               static_cast<long long>(
                   std::chrono::duration_cast<std::chrono::seconds>(MaxImportTime).count())));
  };
  Exchange([&] {
    for (char c : cmd) Comm->WriteByte(static_cast<uint8_t>(c));

    // The printer echoes the command and one CR before the data.
    const std::string echo = cmd + "\r";
    while (Answer != echo) {
      char c;
      try {
        c = Comm->ReadChar();
      } catch (const ECommError& e) {
        if (!e.QuietLine()) ImportBroken(e);
        // What came back is no graphic: saving it would pass off noise as the picture.
        throw ETessera(ImportRefused(Answer));
      }
      too_long();
      Answer += c;
      // Anything that is not the echo growing is not the echo.
      if (echo.compare(0, Answer.size(), Answer) != 0) {
        Answer += Drain(cmd);
        throw ETessera(ImportRefused(Answer));
      }
    }

    Answer.clear();
    size_t received = 0;
    for (;;) {
      char c;
      try {
        c = Comm->ReadChar();
      } catch (const ECommError& e) {
        if (!e.QuietLine()) ImportBroken(e);
        break;
      }
      too_long();
      Answer += c;
      ++received;
      if (received > kMaxAnswerBytes) {
        throw ENoAnswer(
            Format("Import failed: the printer sent more than %zu MiB, more than it "
                   "can hold. Nothing was saved; check the graphic's name and the "
                   "port speed.",
                   kMaxAnswerBytes / (1024 * 1024)));
      }
      if (received % 1024 == 0) {
        ShowProgress(panel, Format("Received %zu bytes (%zu blocks)", received, received / 256));
        CheckCancel();
      }
    }
  });
  if (accept) accept(Answer);
  // Written beside the target and renamed over it, so a failure keeps the old file.
  WriteFileAtomically(file_name, Answer);
  ShowProgress(panel, "Import complete.");
}

}  // namespace tessera
