// convert-picture: a PNG (or two-colour PCX) logo as the two-colour PCX the printer stores,
// scaled to a width in dots and reduced by a threshold or by dithering.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "image/PictureConvert.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace tessera::cli {
namespace {

struct TConvertPictureOptions {
  std::string input;
  std::string output;
  TTwoColourOptions picture;
};

void ConvertPicture(const TConvertPictureOptions& options) {
  const std::string pcx = PictureFileToPcx(options.input, options.picture);
  WriteFileAtomically(options.output, pcx);
  // The size from the header just written: xmax and ymax are inclusive.
  const auto byte = [&pcx](size_t at) { return static_cast<unsigned char>(pcx[at]); };
  std::printf("%s: %d x %d dots, %zu bytes\n", options.output.c_str(), byte(8) + byte(9) * 256 + 1,
              byte(10) + byte(11) * 256 + 1, pcx.size());
}

}  // namespace

// Shared with "printer upload-graphic", which takes the same pictures.
void AddPictureOptions(CLI::App* cmd, TTwoColourOptions& picture) {
  cmd->add_option("--width", picture.Width,
                  "Width of the logo in dots; the height follows (default: the picture's own)")
      ->check(CLI::Range(1, kLogoMaxWidth));
  cmd->add_flag("--dither", picture.Dither,
                "Spread greys into patterns of dots instead of a plain threshold");
  cmd->add_option("--threshold", picture.Threshold,
                  "Without --dither, grey levels below this print black (default 128)")
      ->check(CLI::Range(1, 255));
}

namespace {

const TCliRegistrar registrar([](CLI::App& app) {
  auto options = std::make_shared<TConvertPictureOptions>();
  CLI::App* cmd = app.add_subcommand("convert-picture",
                                     "Turn a PNG logo into the two-colour PCX the printer stores");
  cmd->add_option("FILE", options->input, "PNG picture (or two-colour PCX) to convert")->required();
  cmd->add_option("-o,--output", options->output, "PCX file to write")->required();
  AddPictureOptions(cmd, options->picture);
  cmd->callback([options] { ConvertPicture(*options); });
});

}  // namespace
}  // namespace tessera::cli
