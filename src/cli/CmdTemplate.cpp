// template: reads a template file and writes it back as the designer saves it
// (form header, element lines, "FE"), to stdout or to a file.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "model/Template.h"
#include "platform/Errors.h"

namespace tessera::cli {
namespace {

struct TTemplateOptions {
  std::string input;
  std::string output;
};

void RewriteTemplate(const TTemplateOptions& options) {
  TMemoryStream stream = LoadCliTemplate(options.input);
  TTemplate label;
  try {
    label.LoadFromStream(stream);
  } catch (const ETessera& e) {
    // Nothing is written: half a template must not pass for the whole one.
    throw ETessera(Format("%s: %s", options.input.c_str(), e.what()));
  }
  const std::string text = label.Text();
  WriteCliFile(options.output.empty() ? kStandardStream : options.output, text);
}

const TCliRegistrar registrar([](CLI::App& app) {
  auto options = std::make_shared<TTemplateOptions>();
  CLI::App* cmd = app.add_subcommand(
      "template", "Read a template file and write it back (header, elements, FE)");
  cmd->add_option("FILE", options->input, "Template file to read (- for standard input)")
      ->required();
  cmd->add_option("-o,--output", options->output,
                  "File to write (replaced atomically); standard output when absent");
  cmd->callback([options] { RewriteTemplate(*options); });
});

}  // namespace
}  // namespace tessera::cli
