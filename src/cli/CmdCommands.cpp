// The template and printer commands of the designer, without a window:
//   store TEMPLATE [--name NAME]           store a template file in the printer
//   load-form NAME [-o FILE]               a stored form as a template file
//   print TEMPLATE [--copies N] [--duplicates M] [--var VALUE ...]
//         [--data FILE.csv [--map COLUMN=VARIABLE ...] [--encoding E] [--skip-bad-rows]]
//         [--emit FILE]
//   print-form NAME [--copies N] [--duplicates M] [--var VALUE ...] [--data FILE.csv ...]
//   activate-form NAME                     make a stored form the one the printer prints
//   delete-form NAME, delete-graphic NAME
// Variable values come from --var, in the order the printer asks for them.

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliBatch.h"
#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "cli/CliPrinterLink.h"
#include "commands/PrinterCommands.h"
#include "commands/TemplateFiles.h"
#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "link/PrinterFileInfo.h"
#include "model/PageSettings.h"
#include "model/Template.h"
#include "platform/CodePage1251.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/Stream.h"

namespace tessera::cli {
namespace {

struct TPrintOptions {
  TLinkOptions link;
  std::string source;  // template file or form name
  int copies = 1;
  int duplicates = 1;
  // Raw UTF-8 --var arguments, in the order given; TValueQueue converts them to the printer's code
  // page only when a command runs.
  std::vector<std::string> values;
  TBatchCliOptions batch;
};

// The options bind straight into the fields of options, so the caller must keep it alive until the
// callback runs. The registrar does this with a shared_ptr. The emit flag goes only to
// AddBatchOptions: "print" passes true and "print-form" passes false.
void AddPrintOptions(CLI::App* cmd, TPrintOptions& options, bool emit) {
  cmd->add_option("--copies", options.copies, "Label sets; counters step from set to set")
      ->check(CLI::Range(1, 255));
  cmd->add_option("--duplicates", options.duplicates, "Identical copies of each label")
      ->check(CLI::Range(1, 255));
  cmd->add_option("--var", options.values,
                  "Value for the printer's next variable prompt (repeat, in order)");
  AddBatchOptions(cmd, options.batch, emit);
  AddLinkOptions(cmd, options.link);
}

// A --var value as the printer's code page has it (arguments are UTF-8). An empty value
// would end the printer's questions, so it is refused before anything is sent.
std::string ValueFromArgument(const std::string& value) {
  // This check comes before the code-page conversion, so an empty value is always reported as
  // empty rather than as a conversion failure.
  if (value.empty()) {
    throw ETessera(
        "--var \"\": an empty value cannot be given at the printer's prompt (an empty line ends "
        "its questions); give at least one character, such as a space");
  }
  std::string converted;
  size_t bad = 0;
  // The message counts bytes from 1, so a failure at offset bad = 0 is shown as "byte 1".
  if (!Utf8ToWindows1251(value, converted, bad)) {
    throw ETessera(
        Format("--var \"%s\": the character at byte %zu is not in the printer's code "
               "page (Windows-1251: Latin and Cyrillic); nothing was printed",
               value.c_str(), bad + 1));
  }
  return converted;
}

// Hands out the --var values in order; running out stops the printing.
class TValueQueue {
 public:
  // Every value is converted here, up front. Print and PrintForm build the queue before
  // WithPrinter, so one empty or unconvertible --var throws before the printer link is opened.
  explicit TValueQueue(const std::vector<std::string>& values) {
    for (const std::string& value : values) values_.push_back(ValueFromArgument(value));
  }
  // Values come out first-in, first-out. Once they run out, each further call prints the prompt to
  // stderr and returns nullopt.
  std::optional<std::string> Next(const std::string& prompt) {
    if (values_.empty()) {
      std::fprintf(stderr,
                   "tessera-cli: the printer asks for another value (%s); give one more --var\n",
                   prompt.c_str());
      return std::nullopt;
    }
    std::string value = values_.front();
    values_.pop_front();
    return value;
  }
  // Leftover values only warn and never fail the command; Printed calls this only after a
  // successful print.
  void WarnUnused() const {
    if (!values_.empty()) {
      std::fprintf(stderr, "tessera-cli: %zu --var value(s) were not asked for\n", values_.size());
    }
  }

 private:
  std::deque<std::string> values_;
};

// Reads a template file that is to go to a printer. An empty or binary file reads as a
// template with nothing in it; sending that would store or print an empty label.
void OpenTemplateToSend(TTemplate& label, const std::string& path) {
  // The template is parsed first. The same file is then read again as raw bytes, because the
  // parsed template alone cannot tell an empty file from one that has only a header.
  OpenTemplateFile(label, path);
  bool has_header = false;
  for (const std::string& line : SplitTemplateLines(TMemoryStream::LoadFromFile(path).Bytes())) {
    // rfind with position 0 is a prefix test: a line passes only if it starts with "FS" once its
    // control characters are trimmed.
    has_header = has_header || TrimControls(line).rfind("FS", 0) == 0;
  }
  // The file is refused only when both are missing, so a file with an "FS" line and no elements is
  // still sent.
  if (!has_header && label.Elements.Count() == 0) {
    throw ETessera(
        Format("%s: no template lines (no \"FS\" line and no element); nothing was "
               "sent to the printer.",
               path.c_str()));
  }
}

void Store(const TLinkOptions& link, const std::string& path,
           const std::optional<std::string>& name) {
  TTemplate label;
  OpenTemplateToSend(label, path);
  // --name wins when given; otherwise the name stored in the template's own settings is used.
  const std::string form_name = name ? *name : label.Settings.Name;
  WithPrinter(link, [&](TCPrinter& printer) {
    StoreTemplate(printer, label, form_name);
    std::printf("%s\n", Format("Saved to printer as \"%s\".", form_name.c_str()).c_str());
  });
}

void LoadForm(const TLinkOptions& link, const std::string& name, const std::string& output) {
  TTemplate label;
  // The form is read while the link is open. The file is written after WithPrinter returns, and an
  // empty --output means standard output.
  WithPrinter(link, [&](TCPrinter& printer) { LoadStoredForm(printer, label, name); });
  WriteCliFile(output.empty() ? kStandardStream : output, TemplateText(label));
}

void Printed(TPrintOutcome outcome, const TValueQueue& values) {
  // Any outcome other than Printed throws, so the unused-value warning and "Printed." appear only
  // on success.
  if (outcome != TPrintOutcome::Printed) throw ETessera("The printer refused to print.");
  values.WarnUnused();
  std::printf("Printed.\n");
}

void Print(const TPrintOptions& options) {
  // A true result means the batch path handled the whole command, and the single-label path below
  // never runs.
  if (PrintTemplateBatch(options.link, options.source, options.batch,
                         {options.copies, options.duplicates}, options.values))
    return;
  TTemplate label;
  // The file is read and checked before WithPrinter, so a bad template never opens the link.
  OpenTemplateToSend(label, options.source);
  TValueQueue values(options.values);
  WithPrinter(options.link, [&](TCPrinter& printer) {
    // The counts callback always answers with the command-line copies and duplicates. Variable
    // prompts are answered from the queue.
    const TPrintOutcome outcome = PrintTemplate(
        printer, label, nullptr,
        [&] {
          return std::optional<TPrintCounts>({options.copies, options.duplicates});
        },
        [&](const std::string& prompt) { return values.Next(prompt); });
    Printed(outcome, values);
  });
}

void PrintForm(const TPrintOptions& options) {
  if (PrintFormBatch(options.link, options.source, options.batch,
                     {options.copies, options.duplicates}, options.values))
    return;
  TValueQueue values(options.values);
  WithPrinter(options.link, [&](TCPrinter& printer) {
    // Nothing is read locally here: the form lives in the printer, so only its name is sent.
    const TPrintOutcome outcome = PrintStoredForm(
        printer, options.source,
        [&] {
          return std::optional<TPrintCounts>({options.copies, options.duplicates});
        },
        [&](const std::string& prompt) { return values.Next(prompt); });
    Printed(outcome, values);
  });
}

void Activate(const TLinkOptions& link, const std::string& name) {
  WithPrinter(link, [&](TCPrinter& printer) {
    if (!SetActiveForm(printer, name)) {
      throw ETessera(Format("The printer did not make \"%s\" its active form.", name.c_str()));
    }
  });
}

void Delete(const TLinkOptions& link, uint8_t kind, const std::string& name) {
  // Any kind other than kGraphic is called a "form" in the messages.
  const char* what = kind == TPrinterFileInfo::kGraphic ? "graphic" : "form";
  WithPrinter(link, [&](TCPrinter& printer) {
    if (!DeleteStoredObject(printer, kind, name)) {
      throw ETessera(Format("The printer did not delete the %s \"%s\".", what, name.c_str()));
    }
    std::printf("Deleted the %s \"%s\".\n", what, name.c_str());
  });
}

// Each subcommand's option storage is held in a shared_ptr that is captured by its callback. This
// keeps the fields that add_option writes into alive after this lambda returns.
const TCliRegistrar registrar([](CLI::App& app) {
  {
    struct TStore {
      TLinkOptions link;
      std::string file;
      std::optional<std::string> name;
    };
    auto o = std::make_shared<TStore>();
    CLI::App* cmd = app.add_subcommand("store", "Store a template file in the printer");
    cmd->add_option("TEMPLATE", o->file, "Template file")->required();
    cmd->add_option("--name", o->name, "Form name (default: the name in the template)");
    AddLinkOptions(cmd, o->link);
    cmd->callback([o] { Store(o->link, o->file, o->name); });
  }
  {
    struct TLoad {
      TLinkOptions link;
      std::string name, output;
    };
    auto o = std::make_shared<TLoad>();
    CLI::App* cmd = app.add_subcommand("load-form", "Write a stored form as a template file");
    cmd->add_option("NAME", o->name, "Form name")->required();
    cmd->add_option("-o,--output", o->output,
                    "File to write (replaced atomically); standard output when absent");
    AddLinkOptions(cmd, o->link);
    cmd->callback([o] { LoadForm(o->link, o->name, o->output); });
  }
  {
    auto o = std::make_shared<TPrintOptions>();
    CLI::App* cmd = app.add_subcommand("print", "Print a template file");
    cmd->add_option("TEMPLATE", o->source, "Template file")->required();
    AddPrintOptions(cmd, *o, true);
    cmd->callback([o] { Print(*o); });
  }
  {
    auto o = std::make_shared<TPrintOptions>();
    CLI::App* cmd = app.add_subcommand("print-form", "Print a form stored in the printer");
    cmd->add_option("NAME", o->source, "Form name")->required();
    AddPrintOptions(cmd, *o, false);
    cmd->callback([o] { PrintForm(*o); });
  }
  {
    struct TName {
      TLinkOptions link;
      std::string name;
    };
    auto active = std::make_shared<TName>();
    CLI::App* cmd = app.add_subcommand("activate-form", "Make a stored form the active one");
    cmd->add_option("NAME", active->name, "Form name")->required();
    AddLinkOptions(cmd, active->link);
    cmd->callback([active] { Activate(active->link, active->name); });

    // One loop body registers both delete-form and delete-graphic. kind is captured by value so
    // each callback deletes its own kind.
    for (const uint8_t kind : {TPrinterFileInfo::kForm, TPrinterFileInfo::kGraphic}) {
      const bool graphic = kind == TPrinterFileInfo::kGraphic;
      auto o = std::make_shared<TName>();
      CLI::App* del = app.add_subcommand(graphic ? "delete-graphic" : "delete-form",
                                         graphic ? "Delete a stored graphic from the printer"
                                                 : "Delete a stored form from the printer");
      del->add_option("NAME", o->name, graphic ? "Graphic name" : "Form name")->required();
      AddLinkOptions(del, o->link);
      del->callback([o, kind] { Delete(o->link, kind, o->name); });
    }
  }
});

}  // namespace
}  // namespace tessera::cli
