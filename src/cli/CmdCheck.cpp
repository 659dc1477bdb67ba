// check: what in a template would print wrong, one line per finding as FILE:LINE: sentence.
// Exit status 0 when every template is clean, 1 with findings, 2 when a template (or the
// printer's listing) cannot be read.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "cli/CliPrinterLink.h"
#include "commands/LabelCheck.h"
#include "commands/TemplateText.h"
#include "link/Inventory.h"
#include "link/PrinterFileInfo.h"
#include "model/Template.h"
#include "platform/CodePage1251.h"
#include "platform/Errors.h"

namespace tessera::cli {
namespace {

namespace fs = std::filesystem;

struct TCheckOptions {
  std::vector<std::string> templates;
  std::string pictures;
  TLinkOptions link;
  bool no_overlaps = false;
};

// On stderr as main prints an error: each line of the message escaped on its own.
void PrintError(const std::string& message) {
  std::string text;
  size_t start = 0;
  for (;;) {
    const size_t end = message.find('\n', start);
    text += (start == 0 ? "" : "\n") + EscapeControlBytes(message.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::fprintf(stderr, "tessera-cli: %s\n", text.c_str());
}

// An empty or binary file reads as an empty template; that is no template to check.
bool HasTemplateLines(const TTemplate& label, const std::string& text) {
  if (label.Elements.Count() > 0) return true;
  for (const std::string& line : SplitTemplateLines(text))
    if (TrimControls(line).rfind("FS", 0) == 0) return true;
  return false;
}

// Shown as the terminal shows text: UTF-8, control bytes escaped.
std::string Shown(const std::string& cp1251) {
  return EscapeControlBytes(Windows1251ToUtf8(cp1251));
}

// Lists the printer's stored graphics by name, with the device's reason added to any link error.
std::vector<std::string> PrinterGraphics(const TLinkOptions& link) {
  std::vector<std::string> names;
  WithPrinter(link, TCommErrors::WithDeviceReason, [&](TCPrinter& printer) {
    for (const TPrinterFileInfo& entry :
         ReadPrinterListing(printer, TPrinterFileInfo::kGraphic).Entries)
      names.push_back(entry.Name);
  });
  return names;
}

// The printer is asked only once, before any template, and only when --device or --port is given;
// if that fails, nothing is checked and the status is 2. Each unreadable template is reported and
// counted, and the run goes on with the next one.
void Check(const TCheckOptions& o) {
  TLabelCheckOptions options;
  options.Overlaps = !o.no_overlaps;
  if (!o.link.device.empty() || o.link.port > 0) {
    try {
      options.PrinterGraphics = PrinterGraphics(o.link);
    } catch (const std::exception& e) {
      PrintError(std::string("the printer's graphics could not be listed, so nothing was "
                             "checked: ") +
                 e.what());
      throw TCliExit{2};
    }
  }
  int unreadable = 0;
  size_t findings = 0, with_findings = 0;
  for (const std::string& path : o.templates) {
    TTemplate label;
    std::string text;
    try {
      text = LoadCliTemplate(path).Bytes();
      // The template is loaded from the text with immediate commands removed, but CheckLabel gets
      // the full text, so those commands come back as findings.
      try {
        // Printer commands in the text are findings, not a reason to check nothing.
        ReadTemplateInto(label, WithoutImmediateCommands(text));
      } catch (const ETemplateReadError& e) {
        throw e.From(path);
      }
      // An empty or binary file loads without error yet holds nothing, so it counts as unreadable.
      if (!HasTemplateLines(label, text)) {
        throw ETessera(path + ": no template lines (no \"FS\" line and no element)");
      }
    } catch (const std::exception& e) {
      PrintError(e.what());
      ++unreadable;
      continue;
    }
    const fs::path folder =
        o.pictures.empty() ? fs::absolute(path).parent_path() : fs::path(o.pictures);
    // The picture lookup is rebuilt for each template because the default folder is that
    // template's own.
    options.FindPicture = [folder](const std::string& name) {
      return FindGraphicPicture({folder.string()}, name);
    };
    std::vector<TLabelFinding> found;
    try {
      found = CheckLabel(label, text, options);
    } catch (const std::exception& e) {
      // Measuring texts needs the printer font beside the program.
      PrintError(path + ": " + e.what());
      ++unreadable;
      continue;
    }
    for (const TLabelFinding& f : found) {
      const std::string where = f.Line > 0 ? Format(":%d", f.Line) : std::string();
      std::printf("%s%s: %s%s\n", EscapeControlBytes(path).c_str(), where.c_str(),
                  f.Warning ? "warning: " : "", Shown(f.Text).c_str());
    }
    findings += found.size();
    with_findings += found.empty() ? 0 : 1;
  }
  // stdout is flushed before the summary goes to stderr, so the findings come out first when both
  // streams share a terminal.
  std::fflush(stdout);
  // Unreadable templates are not counted as checked, and status 2 takes precedence over status 1.
  const size_t checked = o.templates.size() - static_cast<size_t>(unreadable);
  if (findings > 0) {
    std::fprintf(stderr, "tessera-cli: %zu finding(s) in %zu of %zu template(s) checked\n",
                 findings, with_findings, checked);
  } else if (checked > 0) {
    std::printf("%zu template(s) checked: nothing would print wrong.\n", checked);
  }
  if (unreadable > 0) throw TCliExit{2};
  if (findings > 0) throw TCliExit{1};
}

const TCliRegistrar kRegisterCheck([](CLI::App& app) {
  // The options live in a shared pointer captured by the callback, so they outlast registration
  // and receive the parsed values.
  auto o = std::make_shared<TCheckOptions>();
  CLI::App* cmd = app.add_subcommand(
      "check",
      "Report what in templates would print wrong (status 0 clean, 1 findings, 2 unreadable)");
  cmd->add_option("templates", o->templates, "Template text files")->required();
  cmd->add_option("--pictures", o->pictures,
                  "Folder of the NAME.PCX pictures of stored graphics (default: each "
                  "template's folder)");
  cmd->add_flag("--no-overlaps", o->no_overlaps,
                "Leave out the warnings about elements that print over each other once their "
                "fields are filled (for labels designed to overlap)");
  AddLinkOptions(cmd, o->link);
  cmd->footer(
      "Reports elements wholly or partly off the label, EAN/UPC and Code 39 data the symbology "
      "cannot carry, form and graphic names the printer cannot store, variables and counters "
      "used but not declared or declared but not used, pictures that are not two-colour, and "
      "(as warnings) elements that print over each other once variables and counters are "
      "filled at their full length, "
      "printer commands a template cannot carry (TS, FK, P, ...), "
      "one line per finding as FILE:LINE: sentence. With --device or --port the printer's "
      "stored graphics are listed and every image is looked up there.");
  cmd->callback([o] { Check(*o); });
});

}  // namespace
}  // namespace tessera::cli
