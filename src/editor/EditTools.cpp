/*
 * Linear lookups in the tool table, by tool or by the kind letter a tool creates.
 */
#include "editor/EditTools.h"

namespace tessera {

std::span<const TEditToolInfo> EditTools() {
  return kEditTools;
}

const TEditToolInfo* FindEditTool(TEditTool tool) {
  for (const TEditToolInfo& info : kEditTools) {
    if (info.Tool == tool) return &info;
  }
  return nullptr;
}

const TEditToolInfo* ToolForKind(char letter) {
  for (const TEditToolInfo& info : kEditTools) {
    // '\0' never matches, though the selection tool's row holds it.
    if (letter != '\0' && info.Letter == letter) return &info;
  }
  return nullptr;
}

}  // namespace tessera
