#pragma once
// The printer commands on the template as a whole and on the printer's stored forms and
// graphics: store, load, print, print a stored form, make one active, delete, and answer
// the printer's variable prompts. Shared by the main window and tessera-cli; questions to
// the user go through the callbacks the caller passes, messages and status texts through
// the host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace tessera {

class TCPrinter;
class TTemplate;

// The status panel of progress and result texts.
inline constexpr int kCommandPanel = 1;
// More lines than this make a print slow enough to warn about.
inline constexpr size_t kLongUploadLines = 50;

extern const char* const kBlankTemplateName;  // "Blanc template name is not valid"
extern const char* const kLongUploadWarning;  // "WARNING: This action will take few minutes."

struct TPrintCounts {
  int32_t Copies = 1;      // label sets; counters step from set to set
  int32_t Duplicates = 1;  // identical copies of each label
};

// Asks how many labels to print; nullopt when the user cancels.
using TCountsSource = std::function<std::optional<TPrintCounts>()>;
// Gives the value for one variable prompt of the printer; nullopt gives up.
using TValueSource = std::function<std::optional<std::string>(const std::string& prompt)>;

enum class TPrintOutcome { Cancelled, Printed, Refused };

// A print command went out whole and its answer never came: the labels may have printed.
// Raised instead of a plain failure, so that nobody prints them again without looking.
class EMayHavePrinted : public ETessera {
 public:
  using ETessera::ETessera;
};

// Names a variable or counter's declared length, or -1 when the prompt names none; used to
// refuse a value the printer would cut.
using TFieldLength = std::function<int32_t(const std::string& prompt_name)>;

// Raises ETessera for an empty name and for one that the printer's double-quoted names
// cannot carry (a double quote or a control character).
void CheckFormName(const std::string& name);

// Stores the template in the printer as `form_name`: "o" (switch query), "FK" for an old
// form of that name, then every line from "FS" to "FE" in the template's code page. A
// line the printer refuses is shown as line "=" answer and storing goes on. With the
// first DIP switch at 0 the label length goes out as 0; the template keeps its own.
// Returns the number of refused lines. A failed exchange raises ETessera saying why, and
// the status panel says the store failed.
int StoreTemplate(TCPrinter& printer, TTemplate& label, const std::string& form_name);

// "FI" with the name; the form the printer sends replaces the template, which stays as it
// was when the answer holds no form or does not read. Returns the form name read; the
// caller repaints.
std::string LoadStoredForm(TCPrinter& printer, TTemplate& label, const std::string& name);

// Prints the current template: asks for the counts, "o", then "N" and the template's
// lines between "FS" and "FE" (from `memo_lines` when given, the text of the "Edit" view,
// else from the template) through one upload, the variable prompts, and "P" with the
// counts (a count outside 1-255 becomes 1). Refused when the printer answers "P" with an
// error.
TPrintOutcome PrintTemplate(TCPrinter& printer, TTemplate& label,
                            const std::vector<std::string>* memo_lines,
                            const TCountsSource& ask_counts, const TValueSource& ask_value);

// Prints a stored form: asks for the counts, "FR" with the name, the variable prompts and
// "P". Refused, without printing anything, when the printer does not know the form.
TPrintOutcome PrintStoredForm(TCPrinter& printer, const std::string& name,
                              const TCountsSource& ask_counts, const TValueSource& ask_value);

// "FR" with the name. True when the printer took it.
bool SetActiveForm(TCPrinter& printer, const std::string& name);

// "?", then one value for each prompt until the printer shows its prompt again, each
// value in `code_page` (the template's, when printing one). Raises ETessera when the
// printer stops answering, the value source gives up, or a value is empty (an empty line
// ends the printer's questions), holds a line break or is longer than `length_of` says;
// whatever fails, the printer's questions are ended before it raises.
void AnswerVariablePrompts(TCPrinter& printer, const TValueSource& ask_value, int32_t code_page = 0,
                           const TFieldLength& length_of = {});

// The name a prompt asks for: its last line without "?" and blanks.
std::string PromptName(const std::string& prompt);

// Sets the printer's clock with `clock_line` (a "TS" line). Raises ETessera when the
// printer does not answer or refuses it; the refusal is said once, by the error.
void SetPrinterClock(TCPrinter& printer, const std::string& clock_line);

// An empty line, then "FK" (form) or "GK" (graphic) with the name. True when the printer
// took it.
bool DeleteStoredObject(TCPrinter& printer, uint8_t kind, const std::string& name);

// The lines a print sends: the template's lines less the first ("FS") and the last
// ("FE"), with "N" in front.
std::vector<std::string> PrintLines(const std::vector<std::string>& template_lines);

// The next prompt from the answer to a value: everything up to and including each CR
// goes; when exactly one CR went, so do every LF, CR and "?" left.
std::string CleanPromptAnswer(const std::string& answer);

}  // namespace tessera
