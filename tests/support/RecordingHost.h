#pragma once
// A host that records every call, so tests can check what the core showed the user.

#include <string>
#include <vector>

#include "platform/Host.h"

namespace tessera::testing {

class TRecordingHost : public THost {
 public:
  struct Edit {
    TPrinterAbstract* element;
    int page;
  };

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  TConfirmResult Confirm(const std::string& text) override {
    confirms.push_back(text);
    return confirm_answer;
  }
  void Log(const std::string& line) override { log.push_back(line); }
  void SetStatus(int panel, const std::string& text) override {
    status.push_back(std::to_string(panel) + ":" + text);
  }
  void SetProgress(const std::string& text) override { progress.push_back(text); }
  void ProcessEvents() override { ++process_events; }
  // Asks to cancel once ProcessEvents has been called `cancel_after_events` times.
  bool CancelRequested() override {
    return cancel_after_events >= 0 && process_events >= cancel_after_events;
  }
  bool EditElement(TPrinterAbstract& element, int page) override {
    edits.push_back({&element, page});
    return edit_answer;
  }

  std::vector<std::string> messages, errors, confirms, log, status, progress;
  std::vector<Edit> edits;
  int process_events = 0;
  TConfirmResult confirm_answer = TConfirmResult::Yes;
  bool edit_answer = true;
  int cancel_after_events = -1;  // never

 private:
  TScopedHost scope_{this};
};

}  // namespace tessera::testing
