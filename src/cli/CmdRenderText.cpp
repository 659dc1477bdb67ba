// render-text: one line of text as the text element previews it, written as a PNG
// (black dots on white, one pixel per dot).

#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "model/PrinterText.h"
#include "platform/CodePage1251.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"
#include "render/BitFont.h"

namespace tessera::cli {
namespace {

struct TRenderTextOptions {
  int32_t font = 1;
  int32_t xmul = 1;
  int32_t ymul = 1;
  int32_t rotation = 0;
  bool reverse = false;
  std::string output;
  std::string text;
  std::string encoding = "utf-8";
};

// The text in the fonts' code page: typed (UTF-8) text is converted; windows-1251 keeps the
// bytes as given, for scripts written for the printer's code page.
std::string FontBytes(const TRenderTextOptions& options) {
  if (options.encoding == "windows-1251") return options.text;
  std::string bytes;
  size_t bad = 0;
  if (!Utf8ToWindows1251(options.text, bytes, bad)) {
    size_t end = bad;
    char32_t c = 0;
    const bool valid = DecodeUtf8(options.text, end, c);
    if (!valid) {
      throw ETessera(
          Format("the text is not UTF-8 at byte %zu; for Windows-1251 bytes add "
                 "--encoding windows-1251",
                 bad + 1));
    }
    throw ETessera(
        Format("the printer's fonts have no %s (U+%04X, character at byte %zu of "
               "the text): leave it out or replace it",
               options.text.substr(bad, end - bad).c_str(), static_cast<unsigned>(c), bad + 1));
  }
  return bytes;
}

void RenderText(const TRenderTextOptions& options) {
  if (options.text.empty()) throw ETessera("the text is empty: there is nothing to render");
  const std::string text = FontBytes(options);
  TPrinterText element(0, 0);
  element.Font = options.font;
  element.XMul = options.xmul;
  element.YMul = options.ymul;
  element.Rotation = options.rotation;
  element.Reverse = options.reverse;  // printed white on black, previewed as usual
  // Quoted as the element stores it, so the text itself is shown byte for byte.
  element.Data = "\"" + text + "\"";
  element.Render();
  // A clipped preview would pass for the whole text: refuse it, as render-barcode does.
  int64_t width = 0, height = 0;
  PreviewFont().TextSize(element.Style(), text, width, height);
  if (width != element.Image.Width() || height != element.Image.Height()) {
    throw ETessera(Format(
        "the text would be %lld x %lld dots; at most %d dots a side and %lld dots in all can be "
        "drawn: use smaller multipliers or a shorter text",
        static_cast<long long>(width), static_cast<long long>(height), TBitFont::kMaxPreviewSide,
        static_cast<long long>(TBitFont::kMaxPreviewDots)));
  }
  SaveCliPng(element.Image, options.output);
}

const TCliRegistrar registrar([](CLI::App& app) {
  auto options = std::make_shared<TRenderTextOptions>();
  CLI::App* cmd = app.add_subcommand(
      "render-text", "Render a text in a printer font to PNG, as the label preview shows it");
  cmd->add_option("--font", options->font,
                  "Printer font: 1 = 8x12, 2 = 10x16, 3 = 12x20, 4 = 14x24")
      ->check(CLI::Range(1, 4))
      ->capture_default_str();
  cmd->add_option("--xmul", options->xmul, "Horizontal multiplier")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  cmd->add_option("--ymul", options->ymul, "Vertical multiplier")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  cmd->add_option("--rotation", options->rotation, "0 normal, 1 = 90, 2 = 180, 3 = 270 degrees")
      ->check(CLI::Range(0, 3))
      ->capture_default_str();
  cmd->add_flag("--reverse", options->reverse, "Print white on black (not shown in the preview)");
  cmd->add_option("-o,--output", options->output, "PNG file to write (- for standard output)")
      ->required();
  cmd->add_option("--encoding", options->encoding,
                  "How TEXT is encoded: utf-8 (converted to the fonts' Windows-1251) or "
                  "windows-1251 (bytes as given)")
      ->check(CLI::IsMember({"utf-8", "windows-1251"}))
      ->capture_default_str();
  cmd->add_option("TEXT", options->text, "The text (UTF-8 unless --encoding says otherwise)")
      ->required();
  cmd->callback([options] { RenderText(*options); });
});

}  // namespace
}  // namespace tessera::cli
