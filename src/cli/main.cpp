// tessera-cli: the label designer's core without a window.

#include <cstdio>
#include <exception>

#include "cli/CliCommands.h"

namespace tessera::cli {

std::vector<TCliSetup>& CliSetups() {
  static std::vector<TCliSetup> setups;
  return setups;
}

}  // namespace tessera::cli

int main(int argc, char** argv) {
  CLI::App app{std::string(TESSERA_TITLE) + " command-line tool " + TESSERA_VERSION, "tessera-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tessera-cli ") + TESSERA_VERSION);
  for (const auto& setup : tessera::cli::CliSetups()) setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera-cli: %s\n", e.what());
    return 1;
  }
  return 0;
}
