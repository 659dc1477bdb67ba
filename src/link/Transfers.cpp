// The bulk transfers of the printer link: a template line by line, a raw data block, and
// the import of what the printer sends back into a file.

#include "link/CPrinter.h"

#include "platform/Host.h"
#include "platform/Stream.h"

namespace tessera {

namespace {

void ShowProgress(int panel, const std::string& text) {
  if (panel == kNoPanel) return;
  Host().SetStatus(panel, text);
  Host().ProcessEvents();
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
  Exchange([&] {
    Answer.clear();
    const size_t count = lines.size();
    for (size_t i = 0; i < count; ++i) {
      ShowProgress(panel, Format("Please wait, while uploading form %.2f %% ...",
                                 static_cast<double>(i) * 100.0 / static_cast<double>(count)));
      Host().Log("Commands>" + lines[i]);
      Comm->WriteString(Translate(lines[i], code_page, TCodePageDirection::ToPrinter) + "\r\n");
      std::string answer;
      ReadAnswer(answer, true, MaxAnswerBytes - std::min(Answer.size(), MaxAnswerBytes));
      Host().Log("Answer>" + answer);
      Answer += answer;
    }
    Answer = Translate(Answer, code_page, TCodePageDirection::FromPrinter);
  });
  ShowErrorAnswer();
}

void TCPrinter::WriteDataBlock(const std::string& data, bool read_to_silence, int panel) {
  Answer.clear();
  Exchange([&] {
    Host().Log(Format("Writing data block (%zu bytes) ...", data.size()));
    for (size_t i = 0; i < data.size(); ++i) {
      Comm->WriteByte(static_cast<uint8_t>(data[i]));
      if (i % 1024 == 0) ShowProgress(panel, Format("Uploaded %zu bytes", i));
    }
    Answer.clear();
    ReadAnswer(Answer, !read_to_silence, MaxAnswerBytes);
    Host().Log("Answer>" + Answer);
  });
  ShowErrorAnswer();
}

void TCPrinter::ImportFile(const std::string& cmd, const std::string& file_name, int panel) {
  if (panel == kNoPanel) return;
  ShowProgress(panel, "Initalizing Import ...");
  Answer.clear();
  Exchange([&] {
    for (char c : cmd) Comm->WriteByte(static_cast<uint8_t>(c));

    // The printer echoes the command and one CR before the data.
    const std::string echo = cmd + "\r";
    while (Answer != echo) {
      char c;
      try {
        c = Comm->ReadChar();
      } catch (const ECommError& e) {
        if (!e.QuietLine()) throw;
        // What came back is no graphic: saving it would pass off noise as the picture.
        throw ETessera(ImportRefused(Answer));
      }
      if (Answer.size() >= MaxAnswerBytes) AnswerTooLong();
      Answer += c;
    }

    Answer.clear();
    size_t received = 0;
    for (;;) {
      char c;
      try {
        c = Comm->ReadChar();
      } catch (const ECommError& e) {
        if (!e.QuietLine()) throw;
        break;
      }
      if (Answer.size() >= MaxAnswerBytes) AnswerTooLong();
      Answer += c;
      ++received;
      if (received % 1024 == 0) {
        ShowProgress(panel, Format("Received %zu bytes (%zu blocks)", received, received / 256));
      }
    }
  });
  // Written beside the target and renamed over it, so a failure keeps the old file.
  WriteFileAtomically(file_name, Answer);
  ShowProgress(panel, "Import complete.");
}

}  // namespace tessera
