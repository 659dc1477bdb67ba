// A template job as the print spooler's filter handles it: the text must read, carry no
// variables, and becomes the job bytes for the printer. Whatever the job holds, only label
// lines, "N" and "P" reach the printer: never a command that acts at once, such as "TS".
// (The filter's own option parser lives inside its program; the encoding names it hands on
// are fuzzed here from the input's first line.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/BatchPrint.h"
#include "commands/CsvReader.h"
#include "commands/TemplateText.h"
#include "emulator/LabelLines.h"
#include "model/ImmediateCommands.h"
#include "model/Template.h"
#include "platform/Errors.h"

using namespace tessera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t first_end = input.find('\n');
  try {
    CsvEncodingFromName(input.substr(0, first_end));
  } catch (const ETessera&) {
  }
  const std::string text = first_end == std::string::npos ? input : input.substr(first_end + 1);

  TTemplate label;
  try {
    CheckTemplateText(text);
    label.LoadFromText(text);
  } catch (const ETessera&) {
    return 0;  // the job is refused with the line that does not read
  }
  if (label.Elements.Count() == 0 || label.Settings.Variables.Count() > 0) return 0;
  TBatchPlan plan;
  plan.Rows.resize(1);
  plan.Rows[0].Row = 1;
  plan.TotalRows = 1;
  const std::string job = BatchJobBytes(TBatchLabel(label, false), plan, {2, 1});
  for (size_t at = 0; at < job.size();) {
    const size_t end = job.find("\r\n", at);
    if (end == std::string::npos) std::abort();
    const std::string line = job.substr(at, end - at);
    at = end + 2;
    if (line == "N" || line.rfind("P", 0) == 0) continue;
    if (!ImmediateCommandProblem(line).empty()) std::abort();
  }
  return 0;
}
