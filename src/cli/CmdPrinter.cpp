// printer: talks to a label printer on a serial device or a COM port number.
//   printer send CMD                  one raw command, the answer on stdout
//   printer list                      stored graphics and forms with sizes, free space
//   printer upload-graphic FILE       "GK", then "GM" with the PCX (a PNG converted first)
//   printer save-graphic NAME FILE    a stored graphic saved unchanged
//   printer probe                     search COM1-COM4 at every speed
//   printer ports                     show or change which device each COM port opens

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliPrinterLink.h"
#include "image/Pcx.h"
#include "image/PictureConvert.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "link/Probe.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/SerialDevice.h"
#include "platform/Stream.h"

namespace tessera::cli {
namespace {

constexpr int kStatusPanel = 1;

bool IsPngFile(const std::string& path) {
  // Only the first 8 bytes are read, and a shorter file gives a shorter head. A file that cannot
  // be opened reads as "not PNG" and falls through to the PCX check, which reports the failure.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string head(8, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return LooksLikePng(head);
}

void PrintBytes(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void Send(const TLinkOptions& options, const std::string& command, int code_page) {
  // The answer is printed before any check, so it is shown even when the command then fails.
  WithPrinter(options, TCommErrors::WithDeviceReason, [&](TCPrinter& printer) {
    printer.SetShowErrors(false);
    // A question ("?" and the variable prompts) is an answer without the prompt.
    printer.SendCommand(command, TCPrinter::kDefaultPrompt, code_page, TAnswerCheck::Echo);
    const std::string answer = printer.GetAnswerText();
    PrintBytes(answer);
    if (!answer.empty() && answer.back() != '\n') PrintBytes("\n");
    // A return to the prompt is "\r\n>" or "\n\r>" anywhere in the answer. Without one, an answer
    // ending in '?' is accepted as a question. An empty answer always fails.
    const bool prompted =
        answer.find("\r\n>") != std::string::npos || answer.find("\n\r>") != std::string::npos;
    if (!prompted && (answer.empty() || answer.back() != '?')) {
      throw ETessera(
          "the printer did not come back to its prompt; check the printer and the "
          "port settings");
    }
    // "ERROR" anywhere in the answer fails the command, even after the prompt came back.
    if (answer.find("ERROR") != std::string::npos) {
      throw ETessera("the printer answered with an error");
    }
  });
}

void List(const TLinkOptions& options) {
  WithPrinter(options, TCommErrors::WithDeviceReason, [&](TCPrinter& printer) {
    const TPrinterInventory inventory = ReadPrinterInventory(printer);
    auto print = [](const char* title, const std::vector<TPrinterFileInfo>& entries) {
      std::printf("%s\n", title);
      for (const auto& e : entries) std::printf("  %-10s %6d block(s)\n", e.Name.c_str(), e.Size);
    };
    // A failed listing prints nothing: empty headings would read as a printer that holds nothing.
    if (!inventory.Ok) {
      throw ETessera("Printer not found ! Check out printer power or communication cable ! (" +
                     inventory.Failure + ")");
    }
    print("Graphics", inventory.Graphics);
    print("Templates", inventory.Forms);
    // The free-space line is left out when the inventory has no free-space text.
    if (!inventory.FreeSpace.empty()) {
      std::printf("%s\n", Format("Free space %s blocks", inventory.FreeSpace.c_str()).c_str());
    }
  });
}

void UploadGraphicFile(const TLinkOptions& options, const std::string& file, std::string name,
                       const TTwoColourOptions& picture) {
  std::string bytes;
  // Conversion happens for a PNG, or whenever --width or --dither is given, even for a PCX.
  // Otherwise the PCX is decoded only to check it, and then the file's own bytes are sent
  // unchanged.
  if (IsPngFile(file) || picture.Width > 0 || picture.Dither) {
    bytes = PictureFileToPcx(file, picture);  // a logo from a picture
  } else {
    int code = pcxOk;
    if (!LoadPCXBitmap(file, &code)) {
      throw ETessera(Format("%s is invalid pcx file. (%s)", file.c_str(), PcxResultText(code)));
    }
    bytes = TMemoryStream::LoadFromFile(file).Bytes();
  }
  // The name is settled before WithPrinter, so a missing name never opens the link.
  if (name.empty()) name = GraphicNameFromFile(file);
  if (name.empty()) throw ETessera("The graphic needs a name: use --name.");
  WithPrinter(options, TCommErrors::WithDeviceReason, [&](TCPrinter& printer) {
    UploadGraphic(printer, name, bytes, kStatusPanel);
    std::printf("%s\n", Format("Picture %s uploaded", name.c_str()).c_str());
  });
}

void SaveGraphicFile(const TLinkOptions& options, const std::string& name,
                     const std::string& file) {
  WithPrinter(options, TCommErrors::WithDeviceReason, [&](TCPrinter& printer) {
    SaveGraphic(printer, name, file, kStatusPanel);
    // The byte count shown is the size of printer.Answer after SaveGraphic returns.
    std::printf("%s: %zu bytes\n", file.c_str(), printer.Answer.size());
  });
}

void Probe(bool verbose) {
  TCliHost host(verbose);
  // The scope installs the command-line host for the duration of the probe. Each line from
  // AutoProbe is flushed at once so progress shows while ports are searched.
  TScopedHost scope(&host);
  const TProbeResult result = AutoProbe([](const std::string& text) {
    PrintBytes(text);
    PrintBytes("\n");
    std::fflush(stdout);
  });
  if (!result.Found) throw ETessera("no printer answered on COM1 to COM4");
}

void Ports(int set_port, const std::string& set_path, int clear_port) {
  // --set is applied before --clear, so giving both for the same port leaves it at its default.
  if (set_port > 0) SetSerialDeviceOverride(set_port, set_path);
  if (clear_port > 0) SetSerialDeviceOverride(clear_port, "");
  // Only COM1 to COM4 are listed, whatever ports --set or --clear touched.
  for (int port = 1; port <= 4; ++port) {
    // One read of the settings per port: the choice decides the path.
    const std::string chosen = SerialDeviceOverride(port);
    const std::string path = chosen.empty() ? DefaultSerialDevicePath(port) : chosen;
    std::printf("COM%d %s%s\n", port, path.c_str(), chosen.empty() ? " (default)" : "");
  }
}

const TCliRegistrar registrar([](CLI::App& app) {
  CLI::App* printer = app.add_subcommand("printer", "Talk to a label printer on a serial line");
  // Exactly one subcommand of "printer" must be named.
  printer->require_subcommand(1);

  {
    struct TSend {
      TLinkOptions link;
      std::string command;
      int code_page = 0;
    };
    auto o = std::make_shared<TSend>();
    CLI::App* cmd = printer->add_subcommand("send", "Send one command line, print the answer");
    cmd->add_option("COMMAND", o->command, "The command (a line end is added)")->required();
    cmd->add_option("--code-page", o->code_page, "Printer code page 0-3 for the command text")
        ->check(CLI::Range(0, 3));
    AddLinkOptions(cmd, o->link);
    cmd->callback([o] { Send(o->link, o->command, o->code_page); });
  }
  {
    auto o = std::make_shared<TLinkOptions>();
    CLI::App* cmd = printer->add_subcommand("list", "List stored graphics and forms");
    AddLinkOptions(cmd, *o);
    cmd->callback([o] { List(*o); });
  }
  {
    struct TUpload {
      TLinkOptions link;
      std::string file, name;
      TTwoColourOptions picture;
    };
    auto o = std::make_shared<TUpload>();
    CLI::App* cmd = printer->add_subcommand(
        "upload-graphic", "Store a two-colour PCX picture, or a PNG logo converted to one");
    cmd->add_option("FILE", o->file, "PCX or PNG file")->required();
    cmd->add_option("--name", o->name, "Graphic name (default: the file name before its first .)");
    AddPictureOptions(cmd, o->picture);
    AddLinkOptions(cmd, o->link);
    cmd->callback([o] { UploadGraphicFile(o->link, o->file, o->name, o->picture); });
  }
  {
    struct TSave {
      TLinkOptions link;
      std::string name, file;
    };
    auto o = std::make_shared<TSave>();
    CLI::App* cmd = printer->add_subcommand("save-graphic", "Save a stored graphic as a PCX file");
    cmd->add_option("NAME", o->name, "Graphic name")->required();
    cmd->add_option("FILE", o->file, "PCX file to write")->required();
    AddLinkOptions(cmd, o->link);
    cmd->callback([o] { SaveGraphicFile(o->link, o->name, o->file); });
  }
  {
    auto verbose = std::make_shared<bool>(false);
    CLI::App* cmd = printer->add_subcommand("probe", "Search COM1-COM4 at 2400-19200 baud");
    cmd->add_flag("-v,--verbose", *verbose, "Show the monitor lines on stderr");
    cmd->callback([verbose] { Probe(*verbose); });
  }
  {
    struct TPorts {
      std::vector<std::string> set;
      int clear = 0;
    };
    auto o = std::make_shared<TPorts>();
    CLI::App* cmd = printer->add_subcommand("ports", "Show or change the device of each COM port");
    // Both words arrive as strings; the port number is converted and range-checked in the
    // callback.
    cmd->add_option("--set", o->set, "PORT PATH: open PATH for COM<PORT>")->expected(2);
    cmd->add_option("--clear", o->clear, "Return COM<PORT> to its default device")
        ->check(CLI::Range(1, kMaxSerialPort));
    cmd->callback([o] {
      int port = 0;
      // port stays 0 without --set, and Ports treats 0 (like --clear's default of 0) as nothing to
      // change.
      if (!o->set.empty() && (!TryStrToInt(o->set[0], port) || port < 1 || port > kMaxSerialPort)) {
        throw ETessera(Format("--set needs a port number from 1 to %d and a device path, not '%s'",
                              kMaxSerialPort, o->set[0].c_str()));
      }
      Ports(port, o->set.empty() ? std::string() : o->set[1], o->clear);
    });
  }
});

}  // namespace
}  // namespace tessera::cli
