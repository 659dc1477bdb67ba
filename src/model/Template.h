#pragma once
// A whole template: the form header and the element list, read from and written to
// one text exactly as the page editor saves it (header, elements, "FE").

#include <cstdint>
#include <string>

#include "model/DrawList.h"
#include "model/PageSettings.h"

namespace tessera {

// The most bytes a template file may have. Element lines are tens of bytes, so this holds
// every element a template may have (TDrawList::kMaxElements) with long texts to spare,
// and reading it stays well under a second and a few hundred megabytes.
constexpr int64_t kMaxTemplateFileBytes = 16 * 1024 * 1024;

// A template file's bytes; a longer file, a folder or an unreadable file raises EInOutError
// naming the file and why.
TMemoryStream LoadTemplateFile(const std::string& path);

class TTemplate {
 public:
  // Header first, then the elements, each from the stream's start. A bad number
  // raises EConvertError; what was read before it stays.
  void LoadFromStream(TMemoryStream& stream);
  void LoadFromText(const std::string& text);
  // Header, element lines and "FE", at the stream's position.
  void SaveToStream(TMemoryStream& stream) const;
  std::string Text() const;
  // Back to a new template (page defaults, no variables, counters or elements).
  void Clear();

  TPageSettings Settings;
  TDrawList Elements;
};

}  // namespace tessera
