#include "commands/TemplateFiles.h"

#include "commands/TemplateText.h"
#include "editor/PageEditor.h"
#include "model/Template.h"
#include "platform/Host.h"
#include "platform/Stream.h"

namespace tessera {

const char* const kBeginNewTemplate = "Begin new template ?";

bool BeginNewTemplate(TPageEditor& editor) {
  if (Host().Confirm(kBeginNewTemplate) != TConfirmResult::Yes) return false;
  editor.Clear();
  editor.Paint();
  return true;
}

std::string OpenTemplateFile(TPageEditor& editor, const std::string& path) {
  const TMemoryStream file = LoadTemplateFile(path);
  try {
    return ReadTemplateInto(editor, file.Bytes());
  } catch (const ETemplateReadError& e) {
    throw e.From(path);
  }
}

void SaveTemplateFile(TPageEditor& editor, const std::string& path, const std::string& form_name) {
  editor.SetFormName(form_name);
  WriteFileAtomically(path, TemplateText(editor));
}

}  // namespace tessera
