#pragma once
// Printing and proofing one label per row of a data file from tessera-cli, and writing a
// print job's bytes to a file instead of a printer.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/CliPrinterLink.h"
#include "commands/PrinterCommands.h"

namespace tessera::cli {

struct TBatchCliOptions {
  std::string data;
  std::string encoding = "utf-8";
  std::vector<std::string> map;  // COLUMN=VARIABLE
  bool skip_bad_rows = false;
  std::string emit;
  size_t from_row = 1;
  std::vector<std::string> starts;  // NAME=VALUE
};

// --data, --encoding, --map, --skip-bad-rows, --from-row, --start and, with `emit`, --emit.
void AddBatchOptions(CLI::App* cmd, TBatchCliOptions& options, bool emit);

// `print TEMPLATE` with --data or --emit; false when neither was given.
bool PrintTemplateBatch(const TLinkOptions& link, const std::string& template_path,
                        const TBatchCliOptions& options, const TPrintCounts& counts,
                        const std::vector<std::string>& values);
// `print-form NAME` with --data; false without it.
bool PrintFormBatch(const TLinkOptions& link, const std::string& name,
                    const TBatchCliOptions& options, const TPrintCounts& counts,
                    const std::vector<std::string>& values);
// `render-page TEMPLATE --data FILE -o DIR`: one PNG per row as the printer prints it.
void RenderProofs(const std::string& template_path, const TBatchCliOptions& options,
                  const std::string& folder, const std::string& pictures);

}  // namespace tessera::cli
