/*
 * Moves PCX pictures between files and the printer's graphic store. UploadGraphic checks the name
 * and the room before touching the printer, deletes the old copy, then sends the header and the
 * bytes as one data block. Every failure it re-raises after the delete carries a note that the
 * graphic is gone. SaveGraphic imports through ImportFile and vets the bytes in its accept
 * callback before the file is replaced.
 */
#include "link/GraphicTransfer.h"

#include "image/Pcx.h"
#include "image/UniDIB.h"
#include "link/CPrinter.h"
#include "link/Inventory.h"
#include "link/PrinterFileInfo.h"
#include "platform/Errors.h"

namespace tessera {

std::string GraphicNameFromFile(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Cut at the first dot, so "/pics/LOGO.OLD.PCX" gives "LOGO" and ".PCX" gives an empty name,
  // which UploadGraphic then rejects.
  return name.substr(0, name.find('.'));
}

void UploadGraphic(TCPrinter& printer, const std::string& name, const std::string& pcx_bytes,
                   int panel) {
  CheckStoredName(name, "graphic", "The graphic needs a name.");
  // Deleting the old copy first must never leave the printer with neither.
  CheckRoomFor(printer, TPrinterFileInfo::kGraphic, name, pcx_bytes.size());
  {
    TShowErrorsScope quiet(printer, false);
    // Errors are hidden here and this answer is not checked for a refusal, so a refused delete
    // does not stop the upload.
    printer.SendCommand(Format("GK\"%s\"\r\n", name.c_str()), TCPrinter::kDefaultPrompt, 0);
  }
  // From here on the printer's old copy is gone: every failure must say so.
  const std::string gone =
      Format(" The printer no longer holds %s: store it again before printing it.", name.c_str());
  // For "LOGO" and 1234 bytes the block starts with GM"LOGO",1234 and CR LF, and the picture bytes
  // follow directly.
  const std::string block = Format("GM\"%s\",%zu\r\n", name.c_str(), pcx_bytes.size()) + pcx_bytes;
  try {
    // One message for a refusal, the one below.
    TShowErrorsScope quiet(printer, false);
    printer.WriteDataBlock(block, false, panel);
  } catch (const ECancelled& e) {
    throw ECancelled(e.what() + gone);
  } catch (const ECommError& e) {
    // what() keeps the link's exact text, so QuietLine and other checks on it still work; the note
    // goes into the detail instead.
    throw ECommError(e.what(), e.Detail() + "." + gone);
  } catch (const ENoAnswer& e) {
    throw ENoAnswer(e.what() + gone);
  }
  if (AnswerRefused(printer.Answer)) {
    throw ETessera(Format("The printer refused the graphic \"%s\": %s", name.c_str(),
                          AnswerReply(printer.Answer).c_str()) +
                   gone);
  }
}

void SaveGraphic(TCPrinter& printer, const std::string& name, const std::string& file_name,
                 int panel) {
  CheckStoredName(name, "graphic", "A graphic name is needed.");
  printer.ImportFile(
      Format("GI\"%s\"\r\n", name.c_str()), file_name, panel, [&name](const std::string& bytes) {
        // Only a whole two-colour picture may replace the user's file.
        std::unique_ptr<TUniDIB> image;
        // A decode failure or a picture with other than two colours raises, which is how the
        // callback refuses the bytes and keeps the old file.
        const int code = LoadPCXBytes(bytes, image);
        if (code != pcxOk) {
          throw ETessera(
              Format("Import failed: what the printer sent for \"%s\" is no complete "
                     "PCX picture (%s, %zu bytes). Nothing was saved; try again, and "
                     "check the port speed.",
                     name.c_str(), PcxResultText(code), bytes.size()));
        }
        if (image->Colors != 2) {
          throw ETessera(
              Format("Import failed: the graphic \"%s\" is not a two-colour picture. "
                     "Nothing was saved.",
                     name.c_str()));
        }
      });
}

}  // namespace tessera
