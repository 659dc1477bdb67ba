// render-barcode: the barcode element's preview picture as a PNG file.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/PngFile.h"
#include "render/BarcodeGenerator.h"
#include "render/BitFont.h"
#include "render/ExactBarcode.h"

namespace tessera::cli {

namespace {

struct TBarcodeOptions {
  std::string kind;
  std::string text;
  int32_t narrow = 1;
  int32_t wide = 2;
  int32_t height = 10;
  bool human_readable = false;
  bool exact = false;
  int32_t rotation = 0;
  int32_t margin = 0;
  std::string output;
};

// Matching ignores ASCII case and accepts either column of a row, returning the row's index. For
// example, "ua" becomes "UA" and gives 2, "3c" gives 4, and "3" gives 3. Anything else throws with
// the accepted spellings.
int32_t ParseKind(const std::string& kind) {
  static const char* const kNames[5][2] = {
      {"0", "E30"}, {"1", "E80"}, {"2", "UA"}, {"3", "3"}, {"4", "3C"}};
  std::string upper = kind;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (int32_t i = 0; i < 5; ++i) {
    if (upper == kNames[i][0] || upper == kNames[i][1]) return i;
  }
  throw ETessera("unknown barcode kind '" + kind + "': use 0-4 or one of E30, E80, UA, 3, 3C");
}

// The generator reports unencodable text through the host; here that is a failure.
class TMessageCollector : public THost {
 public:
  // Only ShowMessage is overridden, so every other host call keeps THost's behaviour.
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

// Drops the carriage return of each "\n\r" pair, so "a\n\rb" becomes "a\nb". The next search
// starts just past the kept newline, which after the erase is the following character.
std::string ForTerminal(std::string text) {
  for (size_t p = text.find("\n\r"); p != std::string::npos; p = text.find("\n\r", p + 1))
    text.erase(p + 1, 1);
  return text;
}

// Every refusal comes before anything is drawn or saved, so a failed run writes no PNG.
void RenderBarcode(const TBarcodeOptions& o) {
  const int32_t kind = ParseKind(o.kind);
  TBarcodeGenerator generator;
  generator.SetNarrow(o.narrow);
  generator.SetWide(o.wide);
  generator.SetHeight(o.height);
  generator.SetHumanReadable(o.human_readable);
  generator.SetRotation(o.rotation);
  generator.SetKind(kind);
  generator.SetExact(o.exact);
  // The exact symbol of data the printer refuses would be the sketch: refuse it here too.
  if (o.exact) {
    if (const std::string problem = ExactBarcodeProblem(kind, o.text); !problem.empty())
      throw ETessera(problem);
  }

  // A clipped picture would be a wrong barcode: refuse instead of writing it.
  const auto full = generator.FullSize(o.text, kind);
  // The margin is widened to 64 bits so that doubling it and adding it to the size cannot overflow
  // int32, even at the largest allowed margin.
  const int64_t margin = o.margin;
  // Any one limit failing refuses the whole picture, and the message reports the size with the
  // margin included.
  if (full.width > TBarcodeGenerator::kMaxPictureSide ||
      full.height > TBarcodeGenerator::kMaxPictureSide ||
      full.width * full.height > TBarcodeGenerator::kMaxPictureDots ||
      full.width + 2 * margin > TBitmap::kMaxSide || full.height + 2 * margin > TBitmap::kMaxSide) {
    throw ETessera(
        Format("the barcode would be %lld x %lld dots with its margin; at most %d dots a side "
               "and %lld dots in all can be drawn: use smaller widths, height, margin or text",
               static_cast<long long>(full.width + 2 * margin),
               static_cast<long long>(full.height + 2 * margin), TBarcodeGenerator::kMaxPictureSide,
               static_cast<long long>(TBarcodeGenerator::kMaxPictureDots)));
  }
  // Numeric kinds would only say "Invalid barcode text" for a missing glyph file.
  if (o.human_readable) TBitFont probe(false);

  TMessageCollector collector;
  {
    // The collector is the host only while the text is set, so only that call's messages are
    // caught.
    TScopedHost scope(&collector);
    generator.SetText(o.text);
  }
  if (!collector.messages.empty()) throw ETessera(ForTerminal(collector.messages.front()));

  const TBitmap& picture = *generator.Bitmap();
  // The page is the picture plus the margin on every side. For example, a 100 x 40 picture with
  // margin 5 gives a 110 x 50 white page with the picture drawn at (5, 5).
  TBitmap page(picture.Width() + 2 * o.margin, picture.Height() + 2 * o.margin, clWhite);
  TCanvas canvas(page);
  canvas.Draw(o.margin, o.margin, picture);
  SaveCliPng(page, o.output);
}

const TCliRegistrar kRegistrar([](CLI::App& app) {
  // The options live in a shared pointer held by the callback, so they outlive this registration
  // function and receive the parsed values.
  auto options = std::make_shared<TBarcodeOptions>();
  CLI::App* sub = app.add_subcommand("render-barcode", "Render a barcode preview picture to PNG");
  sub->add_option("kind", options->kind, "Barcode kind: 0-4 or E30, E80, UA, 3, 3C")->required();
  sub->add_option("text", options->text, "Data without quotes (bytes as given)")->required();
  sub->add_option("--narrow", options->narrow, "Narrow bar width in dots (module width)")
      ->check(CLI::Range(1, TBarcodeGenerator::kMaxPictureSide));
  sub->add_option("--wide", options->wide, "Wide bar width in dots (Code 39)")
      ->check(CLI::Range(1, TBarcodeGenerator::kMaxPictureSide));
  sub->add_option("--height", options->height, "Bar height in dots")
      ->check(CLI::Range(1, TBarcodeGenerator::kMaxPictureSide));
  sub->add_flag("--human-readable", options->human_readable, "Print the text under the bars");
  sub->add_flag("--exact", options->exact,
                "EAN-13, EAN-8, UPC-A as printed: parity and check digit (12, 7 or 11 digits, or "
                "13, 8 or 12 with a correct check digit)");
  sub->add_option("--rotation", options->rotation, "0, 1, 2, 3 for 0, 90, 180, 270 degrees")
      ->check(CLI::Range(0, 3));
  // Only the margin itself is range-checked here; its total with the picture is checked again in
  // RenderBarcode.
  sub->add_option("--margin", options->margin, "White margin around the picture in dots")
      ->check(CLI::Range(0, TBitmap::kMaxSide));
  sub->add_option("--output", options->output, "PNG file to write")->required();
  sub->callback([options] { RenderBarcode(*options); });
});

}  // namespace

}  // namespace tessera::cli
