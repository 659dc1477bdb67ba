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

// Runs the listing exchange on `printer`. Never raises: failures land in Failure.
TPrinterInventory ReadPrinterInventory(TCPrinter& printer);

}  // namespace tessera
