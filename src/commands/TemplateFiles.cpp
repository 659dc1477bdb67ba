/*
 * Links template files on disk with the template being edited. A new template starts only after
 * the user confirms. Open goes through ReadTemplateInto, so a bad text leaves the template as it
 * was and the error names the path. Save sets the form name and writes the whole text in one
 * replacing step.
 */
#include "commands/TemplateFiles.h"

#include "commands/TemplateText.h"
#include "model/Template.h"
#include "platform/Host.h"
#include "platform/Stream.h"

namespace tessera {

const char* const kBeginNewTemplate = "Begin new template ?";

bool BeginNewTemplate(TTemplate& label) {
  if (Host().Confirm(kBeginNewTemplate) != TConfirmResult::Yes) return false;
  label.Clear();
  return true;
}

std::string OpenTemplateFile(TTemplate& label, const std::string& path) {
  const TMemoryStream file = LoadTemplateFile(path);
  try {
    return ReadTemplateInto(label, file.Bytes());
  } catch (const ETemplateReadError& e) {
    throw e.From(path);
  }
}

void SaveTemplateFile(TTemplate& label, const std::string& path, const std::string& form_name) {
  // Set on the template itself, so the name stays even when writing fails.
  label.Settings.Name = form_name;
  WriteFileAtomically(path, label.Text());
}

}  // namespace tessera
