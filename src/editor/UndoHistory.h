#pragma once
// Undo and redo of template changes as whole snapshots of the template text, which reads
// back byte for byte. Each step keeps the text from before it and its name ("Move"), so the
// menu can say what it undoes. Bounded both in steps and in bytes: the oldest steps go first.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tessera {

class TUndoHistory {
 public:
  // What a step restores: the template text and which elements were selected.
  struct TSnapshot {
    std::string Text;
    std::vector<int32_t> Selection;
  };

  static constexpr size_t kDefaultMaxSteps = 200;
  // Several hundred snapshots of an ordinary template; a huge one keeps fewer steps.
  static constexpr size_t kDefaultMaxBytes = 64 * 1024 * 1024;

  explicit TUndoHistory(size_t max_steps = kDefaultMaxSteps, size_t max_bytes = kDefaultMaxBytes)
      : max_steps_(max_steps), max_bytes_(max_bytes) {}

  // Records a finished step: `before` is the template as it was. A step that changed
  // nothing (same text) is no step. Any new step drops what could be redone.
  // True when a step was recorded.
  bool Record(const std::string& name, TSnapshot before, const std::string& after_text);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Name of the step Undo (Redo) would take back; empty when there is none.
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().Name; }
  std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().Name; }

  // Takes back the last step: returns the snapshot to restore and keeps `current` for
  // Redo. False (and `out` untouched) when there is nothing to undo.
  bool Undo(TSnapshot current, TSnapshot& out);
  bool Redo(TSnapshot current, TSnapshot& out);

  // Forgets every step (a new template or a file opened).
  void Clear();
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }

 private:
  struct TStep {
    std::string Name;
    TSnapshot State;
  };
  void Trim();
  static size_t Bytes(const TStep& step) { return step.State.Text.size() + step.Name.size(); }

  std::deque<TStep> undo_, redo_;
  size_t bytes_ = 0;  // held by both lists together
  size_t max_steps_, max_bytes_;
};

}  // namespace tessera
