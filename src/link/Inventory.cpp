#include "link/Inventory.h"

#include "link/CPrinter.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

namespace tessera {

const char* const kPrinterNotFound =
    "Printer not found !\n\rCheck out printer power or communication cable !";

namespace {

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// Sends a listing command and reads its entries; returns the line that ended the list.
std::string ReadListing(TCPrinter& printer, const char* command, uint8_t kind,
                        std::vector<TPrinterFileInfo>& entries) {
  printer.SendCommand(std::string(command) + "\r\n");
  // A line with no echo of the command is no listing: an empty list would claim a
  // printer that holds nothing when there is no printer at all.
  if (printer.Answer.find(command) == std::string::npos) {
    throw ETessera(Format("The printer did not answer \"%s\".", command));
  }
  printer.GetLine();
  printer.GetLine();
  for (;;) {
    const std::string line = printer.GetLine();
    std::string name;
    int32_t size = 0;
    if (!ParseInventoryEntry(line, name, size)) return line;
    entries.emplace_back(name, size, kind);
  }
}

}  // namespace

bool ParseInventoryEntry(const std::string& line, std::string& name, int32_t& size) {
  if (line.empty() || line[0] != ' ') return false;
  name = Trim(line.substr(1, 10));
  size = StrToInt(line.size() > 10 ? line.substr(10, 16) : std::string());
  return true;
}

TPrinterInventory ReadPrinterInventory(TCPrinter& printer) {
  TPrinterInventory inventory;
  try {
    printer.SendCommand("\r\n");
    printer.SendCommand("\r\n");
    ReadListing(printer, "GI", TPrinterFileInfo::kGraphic, inventory.Graphics);
    std::string end = ReadListing(printer, "FI", TPrinterFileInfo::kForm, inventory.Forms);
    // The list normally ends on the "Free:" line itself; a blank line before it is allowed.
    std::string rest = printer.Answer;
    while (end.find("Free:") == std::string::npos && !rest.empty()) {
      const size_t next = rest.find("\r\n");
      end = rest.substr(0, next);
      rest.erase(0, next == std::string::npos ? std::string::npos : next + 2);
    }
    const size_t free = end.find("Free:");
    if (free != std::string::npos) inventory.FreeSpace = end.substr(free + 4);
    inventory.Ok = true;
  } catch (const ETessera& e) {
    inventory.Failure = e.what();
  }
  return inventory;
}

}  // namespace tessera
