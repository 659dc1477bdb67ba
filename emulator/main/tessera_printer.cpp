// tessera-printer: a virtual RK31 label printer on a pseudo-terminal.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "emulator/TcpBridge.h"
#include "emulator/VirtualPrinter.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

namespace {

// Printed whole on stdout for --help, and appended to the message on stderr when an option is
// unknown or lacks its value.
const char kUsage[] =
    "Usage: tessera-printer [options]\n"
    "A virtual label printer on a pseudo-terminal. Prints its device path, then serves\n"
    "until interrupted (SIGINT or SIGTERM).\n"
    "  --link PATH      publish the device as a symbolic link at PATH\n"
    "  --listen HOST:PORT  serve over TCP as well, one connection at a time (PORT a number;\n"
    "                   an empty HOST is every interface, 127.0.0.1 this machine only)\n"
    "  --queue          with --listen: further connections wait their turn instead of\n"
    "                   being closed\n"
    "  --idle-timeout SECONDS  with --listen: close a connection that moves no byte for\n"
    "                   this long (default 300, 0 never)\n"
    "  --store DIR      keep stored forms and graphics in DIR (default: memory only)\n"
    "  --output DIR     write printed labels as PNG files into DIR\n"
    "  --speed N        line speed it understands (default 9600)\n"
    "  --dip DIGITS     switch digits of its switch report (default 10000000: switch 1 on,\n"
    "                   so the program sends the label length it designed)\n"
    "  --identity TEXT  its answer to \"O\"\n"
    "  --memory BLOCKS  memory size in 256-byte blocks (default 4096)\n"
    "  --trailing       send one space after every prompt\n"
    "  --sense-length   print a label whose Q line says 0 as long as its elements need\n"
    "  --stock-length DOTS  otherwise such a label is cut to the stock's length (default 400)\n"
    "  --print-time MS  time one label takes to print; P is answered when all are out\n"
    "Faults on demand:\n"
    "  --fault MODE     silent, echo-only, garbage or flood\n"
    "  --refuse CMD     answer command lines starting with CMD with ERROR: refused\n"
    "  --stall-after N  after N bytes of each answer go quiet for --stall-for seconds\n"
    "  --stall-for SECONDS\n"
    "  --hang-up-after N  hang up after receiving N bytes\n"
    "  --hang-up-on CMD   hang up when a command line starting with CMD arrives\n"
    "  --hang-up-after-print N  print the labels of the Nth P, then hang up unanswered\n"
    "  --paper-out-after N  the paper runs out after N labels: P answers ERROR\n"
    "  --help           this text\n"
    "  --version        the version\n";

// Writes the message to standard error under the program's name and returns exit status 1, so each
// caller can simply return its result from main.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tessera-printer: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Reads every option into the printer and bridge settings first; nothing starts until all of them
// are accepted.
int main(int argc, char** argv) {
  tessera::TVirtualPrinterOptions options;
  tessera::TTcpBridgeOptions bridge_options;
  std::string listen;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("tessera-printer %s\n", TESSERA_VERSION);
      return 0;
    }
    // These three flags take no value; the conditional picks which boolean field is set to true.
    if (arg == "--trailing" || arg == "--sense-length" || arg == "--queue") {
      (arg == "--trailing"       ? options.trailing
       : arg == "--sense-length" ? options.sense_length
                                 : bridge_options.queue) = true;
      continue;
    }
    // Every other argument takes the next one as its value, so a last argument without one fails
    // here. A dashed one says "needs a value"; anything else, such as a stray "foo", is echoed as
    // "foo?".
    if (i + 1 >= argc)
      return Fail(arg + (arg.rfind("--", 0) == 0 ? " needs a value" : "?") + "\n" + kUsage);
    // The value is taken as it stands, even if it looks like an option: "--store --trailing"
    // stores into a directory named "--trailing".
    std::string value = argv[++i];
    // Parsed as a 32-bit number here, also for fields that hold 64 bits.
    int32_t number = 0;
    if (arg == "--listen") {
      listen = value;
    } else if (arg == "--link") {
      options.link_path = value;
    } else if (arg == "--store") {
      options.store_dir = value;
    } else if (arg == "--output") {
      options.output_dir = value;
    } else if (arg == "--dip") {
      options.dip = value;
    } else if (arg == "--identity") {
      options.identity = value;
    } else if (arg == "--fault") {
      if (!tessera::ParseFaultMode(value, options.fault)) {
        return Fail("--fault is silent, echo-only, garbage or flood, not '" + value + "'");
      }
    } else if (arg == "--refuse" || arg == "--hang-up-on") {
      if (value.empty()) return Fail(arg + " needs the start of a command line, such as FK");
      (arg == "--refuse" ? options.refuse : options.hang_up_on) = value;
    } else if (arg == "--stall-after" || arg == "--hang-up-after") {
      // Zero is refused because in the options 0 means never, which is already the default.
      if (!tessera::TryStrToInt(value, number) || number < 1) {
        return Fail(arg + " needs a byte count of 1 or more, not '" + value + "'");
      }
      (arg == "--stall-after" ? options.stall_after : options.hang_up_after) = number;
    } else if (arg == "--print-time" || arg == "--paper-out-after" ||
               arg == "--hang-up-after-print" || arg == "--stock-length") {
      int32_t count = 0;
      // Only --print-time accepts 0 (labels take no time); for the other three, "--paper-out-after
      // 0" fails with "needs a whole number of 1 or more".
      const bool zero_ok = arg == "--print-time";
      if (!tessera::TryStrToInt(value, count) || count < (zero_ok ? 0 : 1)) {
        return Fail(arg + " needs a whole number of " + (zero_ok ? "0" : "1") + " or more, not '" +
                    value + "'");
      }
      if (arg == "--print-time") options.print_ms = count;
      if (arg == "--paper-out-after") options.paper_out_after = count;
      if (arg == "--hang-up-after-print") options.hang_up_after_prints = count;
      if (arg == "--stock-length") options.stock_length = count;
    } else if (arg == "--idle-timeout") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // end must reach the terminator, so "5s" is refused. Written as !(seconds >= 0) so that a
      // NaN, for which every comparison is false, is refused too.
      if (value.empty() || *end != '\0' || !(seconds >= 0)) {
        return Fail("--idle-timeout needs a time in seconds, 0 for never, not '" + value + "'");
      }
      bridge_options.idle_seconds = seconds;
    } else if (arg == "--stall-for") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // Strictly greater than 0: a stall of no length is refused.
      if (value.empty() || *end != '\0' || !(seconds > 0)) {
        return Fail("--stall-for needs a time in seconds greater than 0, not '" + value + "'");
      }
      options.stall_seconds = seconds;
    } else if (arg == "--speed" || arg == "--memory") {
      // No range is checked here.
      if (!tessera::TryStrToInt(value, number)) {
        return Fail(arg + " needs a whole number, not '" + value + "'");
      }
      (arg == "--speed" ? options.speed : options.memory_blocks) = number;
    } else {
      // The word after an unknown option was already taken as its value, so "--bogus x" reports
      // "--bogus" alone.
      return Fail("unknown option " + arg + "\n" + kUsage);
    }
  }

  // Block the stop signals before the serving thread starts, so that only sigwait
  // below ever receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  try {
    if (!listen.empty()) {
      std::string host, port;
      // Only parsed to raise on a malformed address; the bridge is given the original text later.
      tessera::SplitListenAddress(listen, host, port);  // refused before anything starts
    }
    // Construction checks the options; any ETessera it or Start raises goes to the catch below and
    // exits with status 1.
    tessera::TVirtualPrinter printer(options);
    printer.Start();
    // The device path is the first line on standard output, so a script can read it before the
    // printer is used.
    std::printf("%s\n", printer.DevicePath().c_str());
    if (!options.link_path.empty()) std::printf("linked at %s\n", options.link_path.c_str());
    std::unique_ptr<tessera::TTcpBridge> bridge;
    if (!listen.empty()) {
      // The bridge reaches the printer through its terminal device, at the same line speed the
      // printer was given.
      bridge = std::make_unique<tessera::TTcpBridge>(printer.DevicePath(), options.speed, listen,
                                                     bridge_options);
      bridge->Start();
      std::printf("listening on port %d%s\n", bridge->Port(),
                  bridge->EveryInterface() ? " of every interface" : "");
    }
    // Flushed by hand because standard output into a pipe is buffered, and the process keeps
    // running after these lines.
    std::fflush(stdout);
    // Wait for a stop signal, or for a fault that ends the printer by itself.
    const timespec tick{0, 200'000'000};
    while (sigtimedwait(&stop, nullptr, &tick) < 0) {
      if (printer.HungUp()) {
        if (bridge) bridge->Stop();
        printer.Stop();
        std::fprintf(stderr, "tessera-printer: hung up, as the fault options asked\n");
        // A hang-up asked for by the fault options counts as success, hence status 0.
        return 0;
      }
    }
    // Reached only when a stop signal arrived; the bridge is stopped before the printer, as in the
    // hang-up case.
    if (bridge) bridge->Stop();
    printer.Stop();
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return 0;
}
