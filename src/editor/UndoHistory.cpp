/*
 * Keeps two stacks of named snapshots: Record pushes the text from before an edit onto the undo
 * list and empties the redo list, while Undo and Redo pop the newest step of one list, hand back
 * its snapshot and push the caller's current snapshot onto the other list under the same name.
 * bytes_ is the summed text and name size of both lists, and every change ends in Trim.
 */
#include "editor/UndoHistory.h"

#include <utility>

namespace tessera {

bool TUndoHistory::Record(const std::string& name, TSnapshot before,
                          const std::string& after_text) {
  if (before.Text == after_text) return false;
  // Redo sizes are taken out before the clear, keeping bytes_ equal to both lists together.
  for (const TStep& step : redo_) bytes_ -= Bytes(step);
  redo_.clear();
  undo_.push_back({name, std::move(before)});
  bytes_ += Bytes(undo_.back());
  Trim();
  return true;
}

bool TUndoHistory::Undo(TSnapshot current, TSnapshot& out) {
  if (undo_.empty()) return false;
  TStep step = std::move(undo_.back());
  undo_.pop_back();
  bytes_ -= Bytes(step);
  out = std::move(step.State);
  redo_.push_back({std::move(step.Name), std::move(current)});
  bytes_ += Bytes(redo_.back());
  Trim();
  return true;
}

bool TUndoHistory::Redo(TSnapshot current, TSnapshot& out) {
  if (redo_.empty()) return false;
  TStep step = std::move(redo_.back());
  redo_.pop_back();
  bytes_ -= Bytes(step);
  out = std::move(step.State);
  undo_.push_back({std::move(step.Name), std::move(current)});
  bytes_ += Bytes(undo_.back());
  Trim();
  return true;
}

void TUndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}

void TUndoHistory::Trim() {
  // The oldest undo steps go first; the newest step of each list always stays, so the
  // change just made can be taken back however large the template.
  while (undo_.size() > 1 && (undo_.size() + redo_.size() > max_steps_ || bytes_ > max_bytes_)) {
    bytes_ -= Bytes(undo_.front());
    undo_.pop_front();
  }
  while (redo_.size() > 1 && (undo_.size() + redo_.size() > max_steps_ || bytes_ > max_bytes_)) {
    bytes_ -= Bytes(redo_.front());
    redo_.pop_front();
  }
}

}  // namespace tessera
