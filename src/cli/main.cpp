// tessera-cli: the label designer's core without a window.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliPrinterLink.h"
#include "commands/PrinterCommands.h"
#include "platform/Errors.h"

namespace tessera::cli {

std::vector<TCliSetup>& CliSetups() {
  static std::vector<TCliSetup> setups;
  return setups;
}

std::vector<std::string>& CommandLine() {
  static std::vector<std::string> line;
  return line;
}

}  // namespace tessera::cli

namespace {

constexpr int kExitUsage = 2;

std::vector<std::string> SplitMessageLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Messages quote file names and file contents: nothing in them may steer the terminal.
void PrintError(const std::string& message) {
  std::string text;
  for (const std::string& line : SplitMessageLines(tessera::cli::WithCliAdvice(message))) {
    text += (text.empty() ? "" : "\n") + tessera::EscapeControlBytes(line);
  }
  std::fprintf(stderr, "tessera-cli: %s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{std::string(TESSERA_TITLE) + " command-line tool " + TESSERA_VERSION, "tessera-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tessera-cli ") + TESSERA_VERSION);
  for (const auto& setup : tessera::cli::CliSetups()) setup(app);
  tessera::cli::CommandLine().assign(argv, argv + argc);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; every usage error exits 2, as command-line tools
    // usually do, whatever number the parser gives it.
    return app.exit(e) == 0 ? 0 : kExitUsage;
  } catch (const tessera::cli::TCliExit& e) {
    return e.status;
  } catch (const tessera::EMayHavePrinted& e) {
    PrintError(e.what());
    return tessera::cli::kExitMayHavePrinted;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  }
  return 0;
}
