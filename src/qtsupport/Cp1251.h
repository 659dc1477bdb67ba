#pragma once
// The GUI's edge between QString and the core's Windows-1251 bytes. Nothing else in the
// program converts text: the model, the files and the serial line all carry bytes.

#include <QString>

#include <string>

namespace tessera {

// Every byte has a character, so bytes survive a trip through a text box unchanged.
QString FromCp1251(const std::string& bytes);
// Characters that Windows-1251 lacks become "?" (one per character, not per UTF-16 unit).
std::string ToCp1251(const QString& text);

}  // namespace tessera
