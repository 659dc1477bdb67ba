// render-page: a template painted exactly as the page editor shows it, written as PNG.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliBatch.h"
#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "commands/TemplateText.h"
#include "editor/PageEditor.h"
#include "model/Template.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/PngFile.h"
#include "platform/Stream.h"

namespace tessera::cli {

namespace {

// Splits on commas and converts each item, so "0,2" becomes {0, 2}. An empty list gives no
// indexes. Whether an index exists is checked later in RenderPage, against the loaded template.
std::vector<int32_t> ParseSelection(const std::string& list) {
  std::vector<int32_t> indexes;
  if (list.empty()) return indexes;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // On the last item comma is npos, and substr takes the rest of the string.
    const std::string item = list.substr(start, comma - start);
    int32_t index = 0;
    if (!TryStrToInt(item, index)) {
      throw ETessera("--select: '" + item + "' is not an element index (use e.g. --select 0,2)");
    }
    indexes.push_back(index);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return indexes;
}

void RenderPage(const std::string& template_path, const std::string& output,
                const std::string& selection, const std::string& pictures, bool exact_barcodes,
                bool exact_view) {
  namespace fs = std::filesystem;
  const std::vector<int32_t> selected = ParseSelection(selection);
  // The template is loaded before the working directory changes below. That way a relative
  // template path still means the directory the command was started in.
  const TMemoryStream stream = LoadCliTemplate(template_path);
  const bool to_stdout = IsStandardStream(output);
  // The output is made absolute for the same reason: after the chdir a relative output path would
  // resolve inside the picture folder.
  const fs::path out = to_stdout ? fs::path(output) : fs::absolute(output);
  // Stored graphics are previewed from NAME.PCX in the current directory, as in the designer.
  const fs::path folder = !pictures.empty() ? fs::path(pictures)
                          : IsStandardStream(template_path)
                              ? fs::current_path()
                              : fs::absolute(template_path).parent_path();
  std::error_code error;
  // This changes the current directory for the rest of the process. The error_code overload turns
  // a failure into an ETessera that names the folder.
  fs::current_path(folder, error);
  if (error) {
    throw ETessera("cannot use '" + folder.string() +
                   "' as the picture folder: " + error.message());
  }

  TPageEditor editor;
  try {
    ReadTemplateInto(editor.Template, stream.Bytes());
  } catch (const ETemplateReadError& e) {
    // Read errors are rethrown with the template path attached.
    throw e.From(template_path);
  }
  const int32_t count = static_cast<int32_t>(editor.Template.Elements.Count());
  for (int32_t index : selected) {
    // Indexes are checked against the element count: with 3 elements, --select 3 or --select -1 is
    // refused.
    if (index < 0 || index >= count) {
      throw ETessera(
          Format("--select: there is no element %d (the template has %d elements, "
                 "numbered from 0)",
                 index, count));
    }
    editor.Template.Elements.Items(index).Selected = true;
  }
  editor.ExactBarcodes = exact_barcodes;
  editor.ExactView = exact_view;
  // Painting comes before the checks below because ExactViewProblem and Height are only known
  // after a paint.
  editor.Paint();
  if (exact_view && !editor.ExactViewProblem.empty()) {
    throw ETessera("the printer would refuse this label, so there is no exact view of it: " +
                   editor.ExactViewProblem);
  }
  if (editor.Height() == 0) {
    throw ETessera(
        Format("the template's label length (Q line) is %d dots: there is no page to "
               "draw",
               editor.Template.Settings.YSize));
  }
  // An over-long label is still drawn, cut at kMaxPaintHeight; it only gets a warning.
  if (editor.Template.Settings.YSize > TPageEditor::kMaxPaintHeight) {
    std::fprintf(stderr, "tessera-cli: the label is %d dots long; only the first %d are drawn\n",
                 editor.Template.Settings.YSize, TPageEditor::kMaxPaintHeight);
  }
  SaveCliPng(editor.Picture(), out.string());
}

const TCliRegistrar kRegisterRenderPage([](CLI::App& app) {
  // Each option has its own shared_ptr. The [=] callback copies those pointers, so the bound
  // values outlive this lambda.
  auto* cmd = app.add_subcommand(
      "render-page", "Paint a template as the page editor shows it (608 dots wide) to PNG");
  auto template_path = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  auto selection = std::make_shared<std::string>();
  auto pictures = std::make_shared<std::string>();
  auto batch = std::make_shared<TBatchCliOptions>();
  auto exact = std::make_shared<bool>(false);
  auto exact_view = std::make_shared<bool>(false);
  cmd->add_option("template", *template_path, "Template text file (- for standard input)")
      ->required();
  cmd->add_option("--output,-o", *output,
                  "PNG file to write (with --data: the folder of the proofs)")
      ->required();
  cmd->add_option("--select", *selection,
                  "Element indexes (from 0, comma-separated) to show selected, with handles");
  cmd->add_option("--pictures", *pictures,
                  "Folder of the NAME.PCX previews of stored graphics (default: the "
                  "template's folder)");
  cmd->add_flag("--exact-barcodes", *exact,
                "Draw EAN-13, EAN-8 and UPC-A as the printer prints them (check digit, parity) "
                "instead of the preview's sketch; proofs (--data) always are");
  cmd->add_flag("--exact", *exact_view,
                "Draw the label as the printer prints it, as View > Exact view does: sample "
                "values in the fields (variables at their full length, counters at 1, date and "
                "time now), real barcodes, reversed text white on black");
  AddBatchOptions(cmd, *batch, false);
  cmd->callback([=] {
    // With data, proofs: each row's label as the printer prints it, values in place.
    if (!batch->data.empty()) return RenderProofs(*template_path, *batch, *output, *pictures);
    RenderPage(*template_path, *output, *selection, *pictures, *exact, *exact_view);
  });
});

}  // namespace

}  // namespace tessera::cli
