// template: reads a template file and writes it back as the designer saves it
// (form header, element lines, "FE"), to stdout or to a file.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "model/Template.h"
#include "platform/Errors.h"

namespace tessera::cli {
namespace {

struct TTemplateOptions {
  std::string input;
  std::string output;
};

void RewriteTemplate(const TTemplateOptions& options) {
  TMemoryStream stream = LoadTemplateFile(options.input);
  TTemplate label;
  try {
    label.LoadFromStream(stream);
  } catch (const ETessera& e) {
    // Nothing is written: half a template must not pass for the whole one.
    throw ETessera(Format("%s: %s", options.input.c_str(), e.what()));
  }
  const std::string text = label.Text();
  if (!options.output.empty()) {
    WriteFileAtomically(options.output, text);
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw EInOutError("Cannot write the template to standard output.");
  }
}

const TCliRegistrar registrar([](CLI::App& app) {
  auto options = std::make_shared<TTemplateOptions>();
  CLI::App* cmd = app.add_subcommand(
      "template", "Read a template file and write it back (header, elements, FE)");
  cmd->add_option("FILE", options->input, "Template file to read")->required();
  cmd->add_option("-o,--output", options->output,
                  "File to write (replaced atomically); standard output when absent");
  cmd->callback([options] { RewriteTemplate(*options); });
});

}  // namespace
}  // namespace tessera::cli
