#pragma once
// The ordered label elements of one template: drawn in list order (later ones on
// top), hit-tested from the end, written in list order and closed by "FE".

#include <vector>

#include "model/PrinterAbstract.h"
#include "platform/Stream.h"

namespace tessera {

class TDrawList {
 public:
  TDrawList() = default;
  virtual ~TDrawList() = default;
  TDrawList(const TDrawList&) = delete;
  TDrawList& operator=(const TDrawList&) = delete;

  // Every element line, then "FE" CR LF, written once at the stream's position.
  virtual void SaveToStream(TMemoryStream& stream) const;
  // The most elements a template may hold. A label is at most 608 dots wide and 16,384
  // dots long, so a hundred thousand elements is already one per hundred dots of the
  // longest label; beyond it a file is not a template made for a label.
  static constexpr int kMaxElements = 100000;
  // The most preview dots (text and barcode pictures, drawn when read) that the elements of
  // one template may hold together: six times the longest page the editor paints (608 x
  // 16,384 dots), 256 MB. Each element's picture is bounded on its own; this keeps a file of
  // many large pictures from taking gigabytes while it is read.
  static constexpr int64_t kMaxPreviewDots = int64_t{64} * 1024 * 1024;

  // Appends the elements of every line of the stream (from its start, past "FE" too).
  // A bad number raises EConvertError; the elements read so far stay, the failing one
  // included. More than kMaxElements element lines, previews beyond kMaxPreviewDots, or a
  // printer command that acts at once ("TS", "FK", "P", ...: ImmediateCommandProblem) raise
  // ETessera.
  virtual void LoadFromStream(TMemoryStream& stream);

  // Raises EListError "List index out of bounds (%d)" outside 0..Count()-1.
  TPrinterAbstract& Items(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }

  // Appends an element, which the list then owns; returns it.
  TPrinterAbstract& Add(TElementPtr element);
  // Removes and destroys the element at the index.
  void Delete(int index);
  // Destroys every element.
  void Clear() { items_.clear(); }

  // A new element at (0, 0) for a line's command letter; null for any other letter.
  static TElementPtr CreateElement(char letter);

 private:
  std::vector<TElementPtr> items_;
};

}  // namespace tessera
