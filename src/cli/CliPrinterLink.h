#pragma once
// What every printer subcommand of tessera-cli shares: the link options, a host that
// writes to stderr, and a printer link made from the options.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

#include "link/CPrinter.h"
#include "platform/Host.h"

namespace tessera::cli {

// What a window would show goes to stderr: messages always, the monitor and the status
// texts only when verbose.
class TCliHost : public THost {
 public:
  explicit TCliHost(bool verbose) : verbose_(verbose) {}
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void Log(const std::string& line) override;
  void SetStatus(int panel, const std::string& text) override;

 private:
  bool verbose_;
};

// The link's advice names the designer's dialog ("Setup Communication"); on the command line
// the same advice is given in terms of the options and `printer ports`.
std::string WithCliAdvice(std::string text);

struct TLinkOptions {
  std::string device;
  int port = 0;
  int speed = 0;
  bool verbose = false;
};

void AddLinkOptions(CLI::App* cmd, TLinkOptions& options);

enum class TCommErrors {
  AsThrown,
  WithDeviceReason,  // the device's own reason is added to the message
};

// Runs `action` on a printer link made from the options. The saved port settings give
// the defaults and are never written.
void WithPrinter(const TLinkOptions& options, TCommErrors errors,
                 const std::function<void(TCPrinter&)>& action);
inline void WithPrinter(const TLinkOptions& options,
                        const std::function<void(TCPrinter&)>& action) {
  WithPrinter(options, TCommErrors::AsThrown, action);
}

}  // namespace tessera::cli
