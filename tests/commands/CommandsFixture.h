#pragma once
// Shared pieces of the command tests: a private folder and settings store, a recording
// host, a printer link, and small template texts.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/PrinterCommands.h"
#include "commands/TemplateText.h"
#include "link/CPrinter.h"
#include "model/Template.h"
#include "support/PrivateSettingsTest.h"
#include "support/PtyPeer.h"
#include "support/RecordingHost.h"

namespace tessera::testing {

// The answer that ends an exchange at once: the prompt and one more character.
inline const std::string kPromptNow = "\r\n>\r";

// A printer played by the test: echoes each line it gets and then sends what `reply`
// gives for the line, so each test decides whether and how the answer ends.
inline TPtyPeer::TResponder ScriptedPrinter(std::function<std::string(const std::string&)> reply) {
  return [reply = std::move(reply)](std::string& pending) {
    std::string out;
    size_t end;
    while ((end = pending.find("\r\n")) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      out += line + "\r\n" + reply(line);
    }
    return out;
  };
}

// Print counts as the print dialog would confirm them.
inline TCountsSource Counts(int32_t copies, int32_t duplicates) {
  return [=] { return std::optional<TPrintCounts>({copies, duplicates}); };
}

// A value source for labels without variables: any question gives up.
inline const TValueSource kNoValues = [](const std::string&) {
  return std::optional<std::string>();
};

// A printer that takes everything; its first DIP switch reads `dip`.
inline std::string AcceptAll(const std::string& line, char dip = '1') {
  if (line == "o")
    return std::string("NORVIK RK31\r\nDIP switches: ") + dip + "0000000" + kPromptNow;
  if (line == "FI" || line == "GI") return "Listing\r\nFree: 4000" + kPromptNow;
  return kPromptNow;
}

// Template lines: the header of form `name`, then `texts` text elements, then "FE".
inline std::vector<std::string> TemplateLines(const std::string& name, int texts,
                                              int32_t length = 400) {
  std::vector<std::string> lines = {
      "FS\"" + name + "\"", "D9", "I1", "ZT", "Q" + std::to_string(length) + ",40", "R0,0"};
  for (int i = 0; i < texts; ++i) {
    lines.push_back("A16," + std::to_string(16 + 40 * i) + ",0,2,1,1,N,\"LINE " +
                    std::to_string(i + 1) + "\"");
  }
  lines.push_back("FE");
  return lines;
}

inline std::string TemplateTextOf(const std::vector<std::string>& lines) {
  return JoinTemplateLines(lines);
}

class CommandsTest : public PrivateSettingsTest {
 protected:
  CommandsTest() : PrivateSettingsTest("tessera-commands") {}

  // A printer link on `device`; it never writes the settings store.
  TCPrinter& Link(const std::string& device) {
    printer_.DevicePath = device;
    return printer_;
  }

  // The "Command>" lines of the monitor, without their label.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const std::string& line : host_.log) {
      if (line.rfind("Command>", 0) == 0) out.push_back(line.substr(8));
    }
    return out;
  }

  bool StatusShown(const std::string& text) const {
    for (const std::string& s : host_.status) {
      if (s == "1:" + text) return true;
    }
    return false;
  }

  TRecordingHost host_;
  TTemplate label_;

 private:
  TCPrinter printer_{TCPrinter::TSettingsMode::Transient};
};

}  // namespace tessera::testing
