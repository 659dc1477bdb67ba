/*
 * Runs the printer exchanges for whole templates and for stored forms and graphics. Each command
 * checks the name, sends quoted commands such as "FK", "FI", "FR" and "GK" through TCPrinter, and
 * reads the answer. Failures become ETessera messages built by Describe, and progress goes to the
 * command panel. Storing and printing set the label length to 0 when the printer's first DIP
 * switch is 0, and TYSizeGuard puts it back on every exit. Printing uploads the lines, answers the
 * printer's variable questions through AnswerVariablePrompts, then sends "P", and a failure after
 * "P" went out raises EMayHavePrinted instead of a plain error.
 */
#include "commands/PrinterCommands.h"

#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "link/Inventory.h"
#include "link/PrinterFileInfo.h"
#include "model/PageSettings.h"
#include "model/Template.h"
#include "model/Toolkit.h"
#include "platform/Host.h"

namespace tessera {

const char* const kBlankTemplateName = "Blanc template name is not valid";
const char* const kLongUploadWarning = "WARNING: This action will take few minutes.";

namespace {

// Puts the label length back however the transfer ends.
class TYSizeGuard {
 public:
  // Saves YSize when built, so the code inside the guard's scope may set it to 0 and the template
  // still gets its own length back after a return or an exception.
  explicit TYSizeGuard(TPageSettings& settings) : settings_(settings), saved_(settings.YSize) {}
  ~TYSizeGuard() { settings_.YSize = saved_; }
  TYSizeGuard(const TYSizeGuard&) = delete;
  TYSizeGuard& operator=(const TYSizeGuard&) = delete;

 private:
  // Held by reference, so the guard must be destroyed before the settings it restores.
  TPageSettings& settings_;
  int32_t saved_;
};

void ShowStatus(const std::string& text) {
  Host().SetStatus(kCommandPanel, text);
}

void CheckName(const std::string& name, const char* empty_message) {
  CheckStoredName(name, "form", empty_message);
}

// Why an exchange failed, with what the user can do about a port that fails.
std::string Describe(const std::exception& e) {
  // A port failure gets its detail in parentheses and advice about the connection; any other
  // exception shows only its own message.
  if (const auto* comm = dynamic_cast<const ECommError*>(&e)) {
    std::string text = comm->what();
    if (!comm->Detail().empty()) text += " (" + comm->Detail() + ")";
    return text +
           ". Check that the printer is switched on and connected, and the port settings "
           "(Setup Communication).";
  }
  return e.what();
}

bool Refused(const TCPrinter& printer) {
  return AnswerRefused(printer.Answer);
}

// Strips every trailing CR and LF, so "FS\r\n" is listed as "FS" when a refused line is reported.
std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// Builds a line such as FK"LOGO" followed by kCrLf; the name goes in unescaped, and every caller
// in this file checks it with CheckName first.
std::string QuotedCommand(const char* command, const std::string& name) {
  return Format("%s\"%s\"%s", command, name.c_str(), kCrLf);
}

// More prompts than a form can declare variables and counters, re-asks included.
constexpr int kMaxVariablePrompts = 1000;

// Whether an answer ends with the printer's own prompt rather than a question. The echo of
// what was sent is left out: a value may hold ">".
bool ShowsPrompt(const std::string& answer) {
  // With no CR LF the whole answer is searched. Example: for a value "A>B" echoed as
  // "A>B\r\nCompany?", the '>' before the CR LF is skipped, so the question is still seen as a
  // question.
  const size_t echo_end = answer.find("\r\n");
  return answer.find('>', echo_end == std::string::npos ? 0 : echo_end + 2) != std::string::npos;
}

// After "FK" went out, a failed store leaves the printer without the form.
std::string NoLongerHeld(const std::string& name) {
  return Format("The printer no longer holds %s: store it again before printing it.", name.c_str());
}

// The print command went out whole and nothing answered it.
[[noreturn]] void MayHavePrinted(const TCPrinter& printer, const std::string& command,
                                 const std::exception& why) {
  (void)printer;
  ShowStatus("Printing failed.");
  throw EMayHavePrinted(Format(
      "The label(s) may have printed: \"%s\" went out and the printer did not answer it (%s). "
      "Look at the last label before printing again.",
      command.c_str(), Describe(why).c_str()));
}

// Both counts go through this, so Copies 0 and Duplicates 300 are sent as "P1,1".
int32_t PrintCount(int32_t count) {
  return count >= 1 && count <= 255 ? count : 1;
}

// The label length of "Q" lines set to 0, the gap and what follows kept.
void ZeroLabelLength(std::vector<std::string>& lines) {
  // Only lines whose first non-blank character is 'Q' change: "  Q240,24" becomes "  Q0,24", and
  // "Q240" with no comma becomes "Q0".
  for (std::string& line : lines) {
    const size_t q = line.find_first_not_of(" \t");
    if (q == std::string::npos || line[q] != 'Q') continue;
    const size_t comma = line.find(',', q);
    line = line.substr(0, q + 1) + "0" + (comma == std::string::npos ? "" : line.substr(comma));
  }
}

// The declared lengths of a template's variables and counters, by the name the printer asks.
TFieldLength FieldLengths(const TTemplate& label) {
  // The lambda keeps a reference to the template, so it may be called only while that template
  // lives. Variables are searched before counters, the first matching prompt name wins, and -1
  // turns off the length check.
  return [&label](const std::string& name) -> int32_t {
    const TVariableList* lists[] = {&label.Settings.Variables, &label.Settings.Counters};
    for (const TVariableList* list : lists) {
      for (int i = 0; i < list->Count(); ++i) {
        if (PromptName(list->Items(i).Name) == name) return list->Items(i).Length;
      }
    }
    return -1;
  };
}

}  // namespace

void CheckFormName(const std::string& name) {
  CheckName(name, kBlankTemplateName);
}

std::vector<std::string> PrintLines(const std::vector<std::string>& template_lines) {
  // With fewer than three lines only "N" is sent. Otherwise the first and last lines are dropped
  // by position, without reading them: {"FS", "A10,...", "FE"} gives {"N", "A10,..."}.
  std::vector<std::string> lines{"N"};
  if (template_lines.size() > 2) {
    lines.insert(lines.end(), template_lines.begin() + 1, template_lines.end() - 1);
  }
  return lines;
}

std::string CleanPromptAnswer(const std::string& answer) {
  std::string text = answer;
  int removed = 0;
  for (size_t cr; (cr = text.find('\r')) != std::string::npos; ++removed) text.erase(0, cr + 1);
  // With no CR the answer is returned unchanged; with two or more, what follows the last CR is
  // kept unfiltered, and PromptName still takes only its last line.
  if (removed != 1) return text;
  std::string kept;
  for (char c : text) {
    if (c != '\n' && c != '\r' && c != '?') kept += c;
  }
  return kept;
}

int StoreTemplate(TCPrinter& printer, TTemplate& label, const std::string& form_name) {
  CheckFormName(form_name);
  ShowStatus("Saving to printer ...");
  Host().ProcessEvents();
  // Set before saving so that the saved header carries form_name. It stays set even when storing
  // fails.
  label.Settings.Name = form_name;
  std::vector<std::string> refusals;
  // Tells the handlers below whether "FK" went out, so they can add that the printer no longer
  // holds the form.
  bool old_copy_deleted = false;
  try {
    // Declared inside the try, so the label length is restored before either handler runs.
    TYSizeGuard length(label.Settings);
    if (printer.FirstDipSwitchIsZero()) label.Settings.YSize = 0;
    TMemoryStream stream;
    label.SaveToStream(stream);
    stream.SetPosition(0);
    // "FK" below deletes the printer's good copy: refuse now if the new one cannot fit.
    CheckRoomFor(printer, TPrinterFileInfo::kForm, form_name, static_cast<size_t>(stream.Size()));
    // A cancel here comes before "FK", so old_copy_deleted is still false and the handler rethrows
    // the plain cancel.
    if (Host().CancelRequested()) throw ECancelled("Cancelled by the user.");
    {
      // The old form may not exist; that error is expected and not shown.
      TShowErrorsScope quiet(printer, false);
      printer.SendCommand(QuotedCommand("FK", form_name));
      // Read right after "FK", inside its own quiet scope.
      old_copy_deleted = printer.LastCommandSent();
    }
    const int32_t code_page = label.Settings.CodePage;
    // Refusals are reported once, together, below.
    TShowErrorsScope quiet(printer, false);
    std::string line;
    // Sending goes on past a refused line, so the remaining lines still reach the printer. Each
    // refusal is kept as "line = reply" for the single report below.
    while (stream.Position() < stream.Size()) {
      ReadRawLine(stream, line);
      printer.SendCommand(line, TCPrinter::kDefaultPrompt, code_page);
      if (Refused(printer)) {
        refusals.push_back(WithoutLineEnd(line) + " = " + AnswerReply(printer.GetAnswerText()));
      }
    }
  } catch (const ECancelled&) {
    ShowStatus("Saving to printer cancelled.");
    if (old_copy_deleted)
      throw ECancelled(std::string("Cancelled by the user. ") + NoLongerHeld(form_name));
    // A bare rethrow keeps the original cancel when nothing was deleted.
    throw;
  } catch (const std::exception& e) {
    ShowStatus("Saving to printer failed.");
    throw ETessera("The template was not stored in the printer: " + Describe(e) +
                   (old_copy_deleted ? " " + NoLongerHeld(form_name) : std::string()));
  }
  // Every line was sent, so the printer holds a form that lacks the refused lines. Two refusals
  // give "...again:" followed by "\nA10,... = reply" and "\nB20,... = reply".
  if (!refusals.empty()) {
    ShowStatus("Saving to printer failed.");
    std::string listed;
    for (const std::string& refusal : refusals) listed += "\n" + refusal;
    throw ETessera(Format("The printer refused %zu line(s) of the form \"%s\"; the form it "
                          "stored lacks them. Correct the lines and store the form again:",
                          refusals.size(), form_name.c_str()) +
                   listed);
  }
  ShowStatus("Saved to printer.");
  return 0;
}

std::string LoadStoredForm(TCPrinter& printer, TTemplate& label, const std::string& name) {
  CheckName(name, "A form name is needed.");
  std::string text;
  try {
    printer.SendCommand(QuotedCommand("FI", name), TCPrinter::kDefaultPrompt, 0);
    text = printer.GetAnswerText();
  } catch (const std::exception& e) {
    throw ETessera(Format("The form \"%s\" was not loaded: %s", name.c_str(), Describe(e).c_str()));
  }
  bool has_form = false;
  bool has_end = false;
  // A form counts as present once a line starts with "FS", and as complete only when an "FE" line
  // comes after it; an "FE" before any "FS" is ignored.
  for (const std::string& line : SplitTemplateLines(text)) {
    const std::string command = TrimControls(line);
    has_form = has_form || command.rfind("FS", 0) == 0;
    has_end = has_end || (has_form && command == "FE");
  }
  // The truncated case is checked first, so a form missing its "FE" is never reported as absent.
  // Either way the template is not touched.
  if (has_form && !has_end) {
    throw ETessera(
        Format("The printer's copy of the form \"%s\" broke off before its \"FE\" line; the "
               "template being edited is unchanged. Try again, and check the port speed.",
               name.c_str()));
  }
  if (!has_form) {
    throw ETessera(
        Format("The printer sent no form \"%s\"; the template being edited is "
               "unchanged.",
               name.c_str()));
  }
  try {
    return ReadTemplateInto(label, text);
  } catch (const ETemplateReadError& e) {
    // Rethrown with the form named as the source in place of an unnamed text.
    throw e.From(Format("the form \"%s\"", name.c_str()));
  }
}

TPrintOutcome PrintTemplate(TCPrinter& printer, TTemplate& label,
                            const std::vector<std::string>* memo_lines,
                            const TCountsSource& ask_counts, const TValueSource& ask_value) {
  ShowStatus("Please, wait while printing ... ");
  Host().ProcessEvents();
  // Outlives the try below, so the length is restored on the early Cancelled return and on every
  // throw.
  TYSizeGuard length(label.Settings);
  // The counts are asked before anything goes to the printer, so a cancel sends nothing.
  const std::optional<TPrintCounts> counts = ask_counts();
  if (!counts) {
    ShowStatus("Print cancelled.");
    return TPrintOutcome::Cancelled;
  }
  int32_t code_page = label.Settings.CodePage;
  if (memo_lines) {
    // The text typed in the "Edit" view goes out as it stands, so it must read first.
    try {
      // A scratch template only checks the typed text and supplies its code page; the edited
      // template is not changed by it.
      TTemplate typed;
      const std::string text = JoinTemplateLines(*memo_lines);
      CheckTemplateText(text);
      typed.LoadFromText(text);
      code_page = typed.Settings.CodePage;
    } catch (const ETessera&) {
      ShowStatus("Printing failed.");
      throw;
    }
  }
  bool refused = false;
  std::string print;
  try {
    TLineHold hold(printer);
    const bool zero_length = printer.FirstDipSwitchIsZero();
    // This also makes the SendPrint allowance below use 0. Typed lines carry their own "Q" lines,
    // so those are zeroed separately.
    if (zero_length) label.Settings.YSize = 0;
    std::vector<std::string> lines;
    if (memo_lines) {
      lines = *memo_lines;
      if (zero_length) ZeroLabelLength(lines);
    } else {
      lines = SplitTemplateLines(label.Text());
    }
    lines = PrintLines(lines);
    // The count includes the "N" that PrintLines adds.
    if (lines.size() > kLongUploadLines) Host().ShowMessage(kLongUploadWarning);
    for (std::string& line : lines) {
      line = TCPrinter::Translate(line, code_page, TCodePageDirection::ToPrinter);
    }
    printer.UploadForm(lines, code_page, kCommandPanel);
    // A label without a refused line would print wrong: nothing is printed.
    for (size_t i = 0; i < printer.LineAnswers.size(); ++i) {
      if (!AnswerRefused(printer.LineAnswers[i])) continue;
      throw ETessera(Format(
          "the printer refused the line \"%s\": %s. Nothing was printed; "
          "correct the line and print again.",
          i < lines.size() ? lines[i].c_str() : "", AnswerReply(printer.LineAnswers[i]).c_str()));
    }
    // The field lengths come from the template, even when typed lines were sent.
    AnswerVariablePrompts(printer, ask_value, code_page, FieldLengths(label));
    const int32_t copies = PrintCount(counts->Copies), duplicates = PrintCount(counts->Duplicates);
    // print is set only here. The handler below uses its emptiness to tell a failure before "P"
    // from one after it.
    print = Format("P%d,%d", copies, duplicates);
    // The total is widened to 64 bits; at most 255 × 255 = 65025 labels.
    printer.SendPrint(print, static_cast<int64_t>(copies) * duplicates, label.Settings.YSize);
    refused = Refused(printer);
  } catch (const ECancelled&) {
    ShowStatus("Printing cancelled.");
    throw;
  } catch (const std::exception& e) {
    // Only a failure after "P" went out raises EMayHavePrinted, which never returns; earlier
    // failures become a plain ETessera.
    if (!print.empty() && printer.LastCommandSent()) MayHavePrinted(printer, print, e);
    ShowStatus("Printing failed.");
    throw ETessera("The template was not printed: " + Describe(e));
  }
  ShowStatus(refused ? "Printing failed." : "Printed.");
  return refused ? TPrintOutcome::Refused : TPrintOutcome::Printed;
}

TPrintOutcome PrintStoredForm(TCPrinter& printer, const std::string& name,
                              const TCountsSource& ask_counts, const TValueSource& ask_value) {
  CheckName(name, "A form name is needed.");
  const std::optional<TPrintCounts> counts = ask_counts();
  // Returns before any exchange and, unlike PrintTemplate, sets no status text.
  if (!counts) return TPrintOutcome::Cancelled;
  bool refused = false;
  std::string print;
  try {
    TLineHold hold(printer);
    printer.SendCommand(QuotedCommand("FR", name));
    // Without the form the printer would print whatever it printed last.
    refused = Refused(printer);
    if (!refused) {
      // No length function is passed, so values are not checked against declared lengths, and the
      // default code page is used.
      AnswerVariablePrompts(printer, ask_value);
      const int32_t copies = PrintCount(counts->Copies);
      const int32_t duplicates = PrintCount(counts->Duplicates);
      print = Format("P%d,%d", copies, duplicates);
      // The stored form's length is the printer's; the allowance takes the longest.
      printer.SendPrint(print, static_cast<int64_t>(copies) * duplicates, 0);
      refused = Refused(printer);
    }
  } catch (const ECancelled&) {
    ShowStatus("Printing cancelled.");
    throw;
  } catch (const std::exception& e) {
    if (!print.empty() && printer.LastCommandSent()) MayHavePrinted(printer, print, e);
    ShowStatus("Printing failed.");
    throw ETessera(
        Format("The form \"%s\" was not printed: %s", name.c_str(), Describe(e).c_str()));
  }
  ShowStatus(refused ? "Printing failed." : "Printed.");
  return refused ? TPrintOutcome::Refused : TPrintOutcome::Printed;
}

bool SetActiveForm(TCPrinter& printer, const std::string& name) {
  CheckName(name, "A form name is needed.");
  // Exchange failures are not caught here and reach the caller as raised.
  printer.SendCommand(QuotedCommand("FR", name));
  return !Refused(printer);
}

std::string PromptName(const std::string& prompt) {
  std::string name = prompt;
  // Keeps what follows the last CR or LF, then trims "?" and spaces: "\r\nCompany name? " becomes
  // "Company name".
  const size_t end = name.find_last_of("\r\n");
  if (end != std::string::npos) name.erase(0, end + 1);
  while (!name.empty() && (name.back() == '?' || name.back() == ' ')) name.pop_back();
  name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size()
                                                                 : name.find_first_not_of(' '));
  return name;
}

void AnswerVariablePrompts(TCPrinter& printer, const TValueSource& ask_value, int32_t code_page,
                           const TFieldLength& length_of) {
  // An empty line ends the printer's questions, so that the next command is read as one.
  auto end_questions = [&printer] {
    try {
      // Errors are swallowed so that the caller's rethrow carries the first failure.
      printer.SendCommand(kCrLf);
    } catch (const std::exception&) {
      // The reason given by the caller matters more than this.
    }
  };
  try {
    // The printer asks its questions without coming back to its prompt.
    printer.SendCommand("?", TCPrinter::kDefaultPrompt, 0, TAnswerCheck::Echo);
    // The first prompt is the raw answer to "?"; later ones pass through CleanPromptAnswer.
    std::string prompt = printer.GetAnswerText();
    // Each test looks at the latest answer. asked counts the values given, so the question after
    // the 1000th value raises.
    for (int asked = 0; !ShowsPrompt(printer.GetAnswerText()); ++asked) {
      if (printer.Answer.empty()) {
        throw ETessera("The printer stopped answering while it asked for variable values.");
      }
      if (asked == kMaxVariablePrompts)
        throw ETessera("The printer kept asking for variable values.");
      const std::optional<std::string> value = ask_value(prompt);
      if (!value) {
        throw ECancelled("Not every variable of the form was given a value; nothing was printed.");
      }
      const std::string name = PromptName(prompt);
      // A line break is checked before emptiness, so a value of "\r" is reported as a line break.
      if (value->find_first_of("\r\n") != std::string::npos) {
        throw ETessera("A variable value cannot hold a line break.");
      }
      if (value->empty()) {
        throw ETessera(
            Format("The value for %s is empty; the printer takes an empty line as the "
                   "end of its questions. Give at least one character (a space).",
                   name.c_str()));
      }
      // Without length_of, or for a name it does not know (-1), any length passes. With a length
      // of 5, "ABCDEF" (6 characters) is refused before it is sent.
      const int32_t length = length_of ? length_of(name) : -1;
      if (length >= 0 && value->size() > static_cast<size_t>(length)) {
        throw ETessera(
            Format("The value \"%s\" for %s has %zu characters; it takes at most %d. "
                   "Nothing was printed.",
                   value->c_str(), name.c_str(), value->size(), length));
      }
      printer.SendCommand(*value, TCPrinter::kDefaultPrompt, code_page, TAnswerCheck::Echo);
      prompt = CleanPromptAnswer(printer.GetAnswerText());
    }
  } catch (...) {
    end_questions();
    throw;
  }
}

void SetPrinterClock(TCPrinter& printer, const std::string& clock_line) {
  // The printer's own error display stays off for the whole call, so a refusal reaches the user
  // only through the ETessera below.
  TShowErrorsScope quiet(printer, false);
  try {
    printer.SendCommand(clock_line);
  } catch (const std::exception& e) {
    throw ETessera("The printer's clock was not set: " + Describe(e));
  }
  if (Refused(printer)) {
    throw ETessera("The printer refused the clock setting: " +
                   AnswerReply(printer.GetAnswerText()));
  }
}

bool DeleteStoredObject(TCPrinter& printer, uint8_t kind, const std::string& name) {
  CheckName(name, "A name is needed.");
  // The empty line ends any question still pending, so the kill command that follows is read as a
  // command.
  printer.SendCommand(kCrLf);
  // Any kind other than a graphic sends "FK".
  printer.SendCommand(QuotedCommand(kind == TPrinterFileInfo::kGraphic ? "GK" : "FK", name));
  return !Refused(printer);
}

}  // namespace tessera
