/*
 * Sends what a printer link would show in a window to stderr, and builds that link from
 * command-line options. WithCliAdvice rewrites the designer dialog's name into advice about the
 * command-line options, and both message paths of TCliHost pass through it; the log and status
 * lines print only when verbose. AddLinkOptions fills a TLinkOptions during parsing. WithPrinter
 * later reads those options, puts a TCliHost in place while the action runs, and hands the action
 * a transient printer.
 */
#include "cli/CliPrinterLink.h"

#include <cstdio>

#include "link/CommPort.h"
#include "platform/Errors.h"
#include "platform/SerialDevice.h"

namespace tessera::cli {
namespace {

void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

std::string WithCliAdvice(std::string text) {
  static const std::string kDialog = "the port settings (Setup Communication)";
  static const std::string kOptions =
      "the device and speed (--device PATH --speed BAUD, or the saved ports: tessera-cli "
      "printer ports)";
  // The long phrase is replaced first because it contains the bare one: replacing the bare name
  // first would leave no full phrase to find. Each loop ends because neither replacement contains
  // its own search text.
  for (size_t at; (at = text.find(kDialog)) != std::string::npos;) {
    text.replace(at, kDialog.size(), kOptions);
  }
  static const std::string kBare = "Setup Communication";
  for (size_t at; (at = text.find(kBare)) != std::string::npos;) {
    text.replace(at, kBare.size(), "tessera-cli printer ports");
  }
  return text;
}

void TCliHost::ShowMessage(const std::string& text) {
  PrintLine("printer: " + WithCliAdvice(text));
}

void TCliHost::ShowError(const std::string& text) {
  PrintLine(WithCliAdvice(text));
}

void TCliHost::Log(const std::string& line) {
  if (verbose_) PrintLine(line);
}

void TCliHost::SetStatus(int panel, const std::string& text) {
  (void)panel;
  if (verbose_) PrintLine(text);
}

void AddLinkOptions(CLI::App* cmd, TLinkOptions& options) {
  auto* device = cmd->add_option("--device", options.device,
                                 "Serial device of the printer, or tcp://HOST:PORT on the network");
  auto* port = cmd->add_option("--port", options.port, "COM port number (see 'printer ports')")
                   ->check(CLI::Range(1, kMaxSerialPort));
  device->excludes(port);
  cmd->add_option("--speed", options.speed, "Line speed in baud (default: the saved speed)")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("-v,--verbose", options.verbose, "Show the monitor lines and progress on stderr");
}

void WithPrinter(const TLinkOptions& options, TCommErrors errors,
                 const std::function<void(TCPrinter&)>& action) {
  TCliHost host(options.verbose);
  TScopedHost scope(&host);
  TCPrinter printer(TCPrinter::TSettingsMode::Transient);
  // An empty or zero value means the option was not given, so the printer's own default stays.
  if (!options.device.empty()) printer.DevicePath = options.device;
  if (options.port > 0) printer.Port = options.port;
  if (options.speed > 0) printer.Speed = options.speed;
  if (errors == TCommErrors::AsThrown) {
    action(printer);
    return;
  }
  try {
    action(printer);
  } catch (const ECommError& e) {
    throw ETessera(std::string(e.what()) + " (" + e.Detail() + ")");
  }
}

}  // namespace tessera::cli
