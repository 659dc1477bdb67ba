// A data job through a fixed stored form: the planner on any data file, then the job bytes
// it makes. Whatever the file holds, each value stays inside its label line: the job is
// label sets of "N", label lines the printer stores and one "P", nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/BatchPrint.h"
#include "commands/CsvReader.h"
#include "commands/TemplateText.h"
#include "emulator/LabelLines.h"
#include "model/Template.h"
#include "platform/Errors.h"

using namespace tessera;

namespace {

const TTemplate& Form() {
  static const TTemplate* form = [] {
    auto* label = new TTemplate;
    label->LoadFromText(JoinTemplateLines(
        {"FS\"SHIP\"", "V00,06,R0,\"Order\"", "V01,10,L.,\"City\"", "C00,04,R0,+5,\"Serial\"", "D9",
         "I1", "ZT", "Q120,24", "R0,0", "A16,16,0,2,1,1,N,\"No \"V00\" to \"V01",
         "A16,48,0,1,1,1,N,\"say \"\"hi\"\" V00\"", "B16,64,0,3,2,5,40,B,\"\"C00\"\"", "TDDD-ME-Y2",
         "FE"}));
    return label;
  }();
  return *form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool skip_bad_rows = data[0] & 1;
  const int32_t copies = data[0] >> 1 & 3 ? data[0] >> 1 & 3 : 1;
  TColumnMap map;
  if (data[0] & 8) map.emplace_back("town", "City");
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  TBatchPlan plan;
  try {
    plan = PlanBatch(Form(), ReadCsv(text, TCsvEncoding::Utf8), map, skip_bad_rows);
  } catch (const ETessera&) {
    return 0;  // refused with a message
  }
  if (plan.Rows.size() + plan.Skipped.size() != plan.TotalRows) std::abort();
  if (!skip_bad_rows && !plan.Skipped.empty()) std::abort();

  const TBatchLabel label(Form(), false);
  const std::string job = BatchJobBytes(label, plan, {copies, 1});
  size_t sets = 0;
  for (size_t at = 0; at < job.size();) {
    const size_t end = job.find("\r\n", at);
    if (end == std::string::npos) std::abort();  // every line ends with CR LF
    const std::string line = job.substr(at, end - at);
    at = end + 2;
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (line == "N") {
      ++sets;
    } else if (line.rfind("P", 0) != 0 && !IsLabelLine(line)) {
      std::abort();  // a value broke out of its line
    }
  }
  if (sets != plan.Rows.size() * static_cast<size_t>(copies)) std::abort();
  return 0;
}
