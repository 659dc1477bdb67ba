#pragma once
// The subcommand table of tessera-cli. Each Cmd*.cpp adds its subcommands through a
// static TCliRegistrar, so that new commands need no edit of main.cpp.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tessera {
struct TTwoColourOptions;
}

namespace tessera::cli {

// Adds one or more subcommands to the application. The callback of a subcommand
// throws an ETessera (or any std::exception) to report a failure: main prints the
// message on stderr and exits with status 1.
using TCliSetup = std::function<void(CLI::App& app)>;

std::vector<TCliSetup>& CliSetups();

// Thrown by a subcommand that has said everything itself and ends with this exit status
// (e.g. "check": 1 with findings, 2 when a file cannot be read).
struct TCliExit {
  int status;
};

// The command line as it was given, for messages that say how to run it again.
std::vector<std::string>& CommandLine();

// The exit status of a print that stopped with a label that may have printed.
inline constexpr int kExitMayHavePrinted = 3;

// --width, --dither and --threshold of the commands that take pictures (CmdPicture.cpp).
void AddPictureOptions(CLI::App* cmd, TTwoColourOptions& picture);

struct TCliRegistrar {
  explicit TCliRegistrar(TCliSetup setup) { CliSetups().push_back(std::move(setup)); }
};

}  // namespace tessera::cli
