#pragma once
// The printer's inventory: its stored graphics ("GI") and forms ("FI") with their sizes,
// and the free memory it reports.

#include <cstdint>
#include <string>
#include <vector>

#include "link/PrinterFileInfo.h"

namespace tessera {

class TCPrinter;

// What the main window shows when the listing fails.
extern const char* const kPrinterNotFound;

struct TPrinterInventory {
  std::vector<TPrinterFileInfo> Graphics;
  std::vector<TPrinterFileInfo> Forms;
  // The printer's free memory from the colon of "Free:" on, e.g. ": 1180"; shown with
  // "Free space %s blocks". Empty when the listing does not say.
  std::string FreeSpace;
  bool Ok = false;
  // Why the listing ended early (the error's own text); the entries read before stay.
  std::string Failure;
};

// One listing line. True for an entry (a line that begins with a blank): the name from
// columns 2-11, trimmed, and the size from columns 11-26, which must be a decimal number
// (raises EConvertError otherwise). False for the line that ends the list.
bool ParseInventoryEntry(const std::string& line, std::string& name, int32_t& size);

// Runs the listing exchange on `printer`. Never raises: failures land in Failure. A
// listing counts as complete only with the printer's "Free:" line.
TPrinterInventory ReadPrinterInventory(TCPrinter& printer);

// One listing ("GI" for graphics, "FI" for forms) with the free memory in blocks. Raises
// ETessera when the printer does not answer or the listing is not complete.
struct TPrinterListing {
  std::vector<TPrinterFileInfo> Entries;
  int32_t FreeBlocks = 0;
};
TPrinterListing ReadPrinterListing(TCPrinter& printer, uint8_t kind);

// The printer keeps names of at most this many bytes (its listing's name column).
inline constexpr size_t kMaxStoredNameLength = 8;
// Bytes in one of the printer's memory blocks.
inline constexpr int32_t kPrinterBlockBytes = 256;

// Raises ETessera, before anything is sent, for a name the printer cannot store: empty
// (`empty_message`), longer than kMaxStoredNameLength, or holding a double quote or a
// control character. `what` names the object in the message ("form", "graphic").
void CheckStoredName(const std::string& name, const char* what, const char* empty_message);

// Blocks an object of `bytes` bytes takes in the printer's memory (at least one).
int32_t BlocksFor(size_t bytes);

// Lists the printer's objects of `kind` and raises ETessera, before anything is deleted,
// when an object of `bytes` bytes named `name` cannot fit in the free memory plus the
// blocks of the old object of that name (which storing replaces).
void CheckRoomFor(TCPrinter& printer, uint8_t kind, const std::string& name, size_t bytes);

}  // namespace tessera
