#pragma once
// One stored object that the printer listed: a form (template) or a graphic.

#include <cstdint>
#include <string>

namespace tessera {

class TPrinterFileInfo {
 public:
  static constexpr uint8_t kForm = 0;
  static constexpr uint8_t kGraphic = 1;

  TPrinterFileInfo(std::string name, int32_t size, uint8_t kind)
      : Kind(kind), Name(std::move(name)), Size(size) {}

  uint8_t Kind;
  std::string Name;  // as listed, without surrounding blanks
  int32_t Size;      // in the printer's memory blocks
};

}  // namespace tessera
