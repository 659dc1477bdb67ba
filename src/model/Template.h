#pragma once
// A whole template: the form header and the element list, read from and written to
// one text exactly as the page editor saves it (header, elements, "FE").

#include <string>

#include "model/DrawList.h"
#include "model/PageSettings.h"

namespace tessera {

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
