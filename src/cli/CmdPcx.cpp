// render-pcx: decodes a two-colour PCX picture and writes it as PNG.

#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "image/BufferedFile.h"
#include "image/Pcx.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"

namespace tessera::cli {
namespace {

struct TRenderPcxOptions {
  std::string input;
  std::string output;
};

void RenderPcx(const TRenderPcxOptions& options) {
  // LoadPCXBitmap sets code. Exceptions thrown from the decoder are rethrown with the input path
  // in front.
  int code = pcxOk;
  std::unique_ptr<TBitmap> bitmap;
  try {
    bitmap = LoadPCXBitmap(options.input, &code);
  } catch (const ETessera& e) {
    throw ETessera(Format("%s: %s", options.input.c_str(), e.what()));
  }
  std::string why;
  if (!bitmap && code == pcxCannotOpen) {
    // The open again, for the reason it gives (missing, no permission, a folder, a device).
    try {
      // When the file cannot be opened, it is opened again only for the error text. Everything
      // after the last quote, dot and space (the end of the quoted name) is kept. When that
      // pattern is absent, the whole text is kept.
      TBufferedFile reopened(options.input);
    } catch (const EInOutError& e) {
      const std::string text = e.what();
      const size_t end_of_name = text.rfind("\". ");
      why = " (" + (end_of_name == std::string::npos ? text : text.substr(end_of_name + 3)) + ")";
    }
  }
  if (!bitmap) {
    throw ETessera(Format("%s: result code %d: %s%s", options.input.c_str(), code,
                          PcxResultText(code), why.c_str()));
  }
  // Standard output gets the encoded bytes; a named file goes through SavePng.
  if (IsStandardStream(options.output)) {
    WriteCliFile(options.output, EncodePng(*bitmap));
  } else {
    SavePng(*bitmap, options.output);
  }
}

const TCliRegistrar registrar([](CLI::App& app) {
  auto options = std::make_shared<TRenderPcxOptions>();
  CLI::App* cmd = app.add_subcommand("render-pcx", "Decode a two-colour PCX picture to PNG");
  cmd->add_option("FILE", options->input, "PCX file to decode")->required();
  cmd->add_option("-o,--output", options->output, "PNG file to write")->required();
  cmd->callback([options] { RenderPcx(*options); });
});

}  // namespace
}  // namespace tessera::cli
