#include "model/DrawList.h"

#include "model/PageSettings.h"
#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterDateTime.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"

namespace tessera {

TElementPtr TDrawList::CreateElement(char letter) {
  switch (letter) {
    case 'A':
      return std::make_unique<TPrinterText>(0, 0);
    case 'B':
      return std::make_unique<TPrinterBarCode>(0, 0);
    case 'L':
      return std::make_unique<TPrinterLine>(0, 0);
    case 'X':
      return std::make_unique<TPrinterBox>(0, 0);
    case 'G':
      return std::make_unique<TPrinterImage>(0, 0);
    case 'T':
      return std::make_unique<TPrinterDateTime>(0, 0);
    default:
      return nullptr;
  }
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
