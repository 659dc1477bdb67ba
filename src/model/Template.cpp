/*
 * Reads and writes a whole template by passing one memory stream to the page settings and then to
 * the element list, in the same order both ways. Text and LoadFromText wrap these calls around an
 * in-memory stream.
 */
#include "model/Template.h"

namespace tessera {

TMemoryStream LoadTemplateFile(const std::string& path) {
  return TMemoryStream::LoadFromFile(path, kMaxTemplateFileBytes, "a template");
}

void TTemplate::LoadFromStream(TMemoryStream& stream) {
  Settings.LoadFromStream(stream);
  Elements.LoadFromStream(stream);
}

void TTemplate::LoadFromText(const std::string& text) {
  TMemoryStream stream(text);
  LoadFromStream(stream);
}

void TTemplate::SaveToStream(TMemoryStream& stream) const {
  Settings.SaveToStream(stream);
  Elements.SaveToStream(stream);
}

std::string TTemplate::Text() const {
  TMemoryStream stream;
  SaveToStream(stream);
  return stream.Bytes();
}

void TTemplate::Clear() {
  Elements.Clear();
  Settings.Reset();
}

}  // namespace tessera
