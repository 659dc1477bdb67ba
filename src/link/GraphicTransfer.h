#pragma once
// Stored graphics: storing a PCX picture in the printer and saving one from it.

#include <string>

namespace tessera {

class TCPrinter;

// The graphic name of a picture file: its file name without the folder, cut before the
// first "." (so "/pics/LOGO.PCX" gives "LOGO").
std::string GraphicNameFromFile(const std::string& path);

// Checks the name and that the picture fits (free memory plus the old copy), deletes an
// older graphic of that name ("GK", its error answer not shown), then stores the bytes with
// "GM" in one data block, progress in `panel`. Raises ETessera when anything fails or the
// printer refuses the graphic.
void UploadGraphic(TCPrinter& printer, const std::string& name, const std::string& pcx_bytes,
                   int panel);

// Asks the printer for a stored graphic ("GI" with the name) and saves it unchanged, only
// when it is a complete two-colour PCX picture; otherwise the old file stays and it raises.
void SaveGraphic(TCPrinter& printer, const std::string& name, const std::string& file_name,
                 int panel);

}  // namespace tessera
