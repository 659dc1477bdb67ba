#include "model/DrawList.h"

#include "model/ElementKinds.h"
#include "model/ImmediateCommands.h"
#include "model/PageSettings.h"

namespace tessera {

TElementPtr TDrawList::CreateElement(char letter) {
  const TElementKind* kind = FindElementKind(letter);
  return kind ? kind->Create(0, 0) : nullptr;
}

void TDrawList::SaveToStream(TMemoryStream& stream) const {
  // Each element appends to an empty prefix: the result is the same text as handing
  // every element the text so far, without copying that text once per element.
  std::string text;
  for (const auto& element : items_) text += element->EmitLine(std::string());
  text += "FE";
  text += kCrLf;
  stream.Write(text);
}

void TDrawList::LoadFromStream(TMemoryStream& stream) {
  stream.SetPosition(0);
  std::string raw;
  int64_t preview_dots = 0;
  for (;;) {
    const bool exhausted = ReadLine(stream, raw) == TLineStatus::EndOfStream;
    const std::string line = TrimControls(raw);
    if (!line.empty()) {
      // "TS" would otherwise read as a date/time line and be sent on with the label.
      if (const std::string problem = ImmediateCommandProblem(line); !problem.empty())
        throw ETessera(problem);
      if (TElementPtr element = CreateElement(line[0])) {
        if (Count() >= kMaxElements) {
          throw ETessera(Format("the template has more than %d elements, the most one may hold",
                                kMaxElements));
        }
        TPrinterAbstract& added = Add(std::move(element));
        added.ParseLine(line.substr(1));
        preview_dots += added.PreviewDots();
        if (preview_dots > kMaxPreviewDots) {
          throw ETessera(Format(
              "the previews of the template's elements would take more than %lld MB: no label "
              "shows that much; use fewer or smaller texts and barcodes",
              static_cast<long long>(kMaxPreviewDots * 4 / (1024 * 1024))));
        }
      }
    }
    if (exhausted) return;
  }
}

TPrinterAbstract& TDrawList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return *items_[static_cast<size_t>(index)];
}

TPrinterAbstract& TDrawList::Add(TElementPtr element) {
  if (!element) throw ETessera("No element to add.");
  items_.push_back(std::move(element));
  return *items_.back();
}

void TDrawList::Delete(int index) {
  Items(index);
  items_.erase(items_.begin() + index);
}

}  // namespace tessera
