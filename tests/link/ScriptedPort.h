#pragma once
// A port that plays a script instead of a serial line: each exchange gets its own answer
// bytes, then the line goes quiet at once, so the answer rules run without time-outs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/CPrinter.h"
#include "link/CommPort.h"

namespace tessera::testing {

class TScriptedPort : public TCommPort {
 public:
  // `endless` repeats the answer for ever: a printer that floods the line.
  TScriptedPort(std::string answer, std::string& sent, std::vector<int>* timeouts = nullptr,
                bool endless = false)
      : TCommPort(std::string(), 9600),
        answer_(std::move(answer)),
        sent_(sent),
        timeouts_(timeouts),
        endless_(endless) {}
  void Open() override {}
  void Close() override {}
  void Purge() override {}
  void Write(const uint8_t* buffer, int32_t count) override {
    sent_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  }
  void Read(uint8_t* buffer, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      if (timeouts_) timeouts_->push_back(ReadTimeout());
      if (endless_ && at_ >= answer_.size()) at_ = 0;
      if (at_ >= answer_.size()) throw ECommError("D", "quiet");
      buffer[i] = static_cast<uint8_t>(answer_[at_++]);
    }
  }

 private:
  std::string answer_;
  std::string& sent_;
  std::vector<int>* timeouts_;
  bool endless_;
  size_t at_ = 0;
};

// Gives `printer` one scripted answer per exchange, in order; an exchange beyond the
// script gets a silent line. Everything sent lands in `sent`.
inline void Script(TCPrinter& printer, std::vector<std::string> answers, std::string& sent) {
  auto queue = std::make_shared<std::vector<std::string>>(std::move(answers));
  auto next = std::make_shared<size_t>(0);
  printer.PortFactory = [queue, next, &sent]() -> std::unique_ptr<TCommPort> {
    std::string answer = *next < queue->size() ? (*queue)[*next] : std::string();
    ++*next;
    return std::make_unique<TScriptedPort>(std::move(answer), sent);
  };
}

}  // namespace tessera::testing
