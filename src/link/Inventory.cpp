/*
 * Reads the printer's stored graphics and forms from its "GI" and "FI" listings, and checks names
 * and sizes before anything is stored. ReadListing verifies the echo and that the listing was not
 * refused, then takes entry lines off Answer with GetLine. FreeText searches the ending line and
 * the rest of Answer for "Free:". ReadPrinterInventory turns failures into Failure text, while
 * ReadPrinterListing and CheckRoomFor raise, so an upload stops before it changes the printer.
 */
#include "link/Inventory.h"

#include <algorithm>
#include <climits>

#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

namespace tessera {

const char* const kPrinterNotFound =
    "Printer not found !\n\rCheck out printer power or communication cable !";

namespace {

// Every byte up to space, control characters included, is trimmed from both ends.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

const char* ListingCommand(uint8_t kind) {
  // Any kind other than kGraphic is listed as a form.
  return kind == TPrinterFileInfo::kGraphic ? "GI" : "FI";
}

// Sends a listing command and reads its entries; returns the line that ended the list.
std::string ReadListing(TCPrinter& printer, uint8_t kind, std::vector<TPrinterFileInfo>& entries) {
  const char* command = ListingCommand(kind);
  printer.SendCommand(std::string(command) + "\r\n");
  // A line with no echo of the command is no listing: an empty list would claim a
  // printer that holds nothing when there is no printer at all.
  if (printer.Answer.find(command) == std::string::npos) {
    throw ETessera(Format("The printer did not answer \"%s\".", command));
  }
  if (AnswerRefused(printer.Answer)) {
    throw ETessera(Format("The printer refused its \"%s\" listing.", command));
  }
  // The first two lines of the answer come before the entries and are dropped without parsing.
  printer.GetLine();
  printer.GetLine();
  for (;;) {
    const std::string line = printer.GetLine();
    std::string name;
    int32_t size = 0;
    // The first line that does not start with a space ends the list; an empty line from GetLine
    // ends it too.
    if (!ParseInventoryEntry(line, name, size)) return line;
    entries.emplace_back(name, size, kind);
  }
}

// The "Free:" line after the entries: normally the line that ended the list; a blank line
// before it is allowed. Raises when the listing stops without it.
std::string FreeText(TCPrinter& printer, std::string end, const char* command) {
  std::string rest = printer.Answer;
  while (end.find("Free:") == std::string::npos && !rest.empty()) {
    const size_t next = rest.find("\r\n");
    end = rest.substr(0, next);
    rest.erase(0, next == std::string::npos ? std::string::npos : next + 2);
  }
  const size_t free = end.find("Free:");
  if (free == std::string::npos) {
    throw ETessera(
        Format("The printer's \"%s\" listing stopped before its \"Free:\" line.", command));
  }
  // Keeps the text from the colon on: "Free: 4081" gives ": 4081".
  return end.substr(free + 4);
}

}  // namespace

bool ParseInventoryEntry(const std::string& line, std::string& name, int32_t& size) {
  if (line.empty() || line[0] != ' ') return false;
  // The name is columns 1 to 10, trimmed. The size is parsed from column 10 on, at most 16
  // characters.
  name = Trim(line.substr(1, 10));
  size = StrToInt(line.size() > 10 ? line.substr(10, 16) : std::string());
  return true;
}

TPrinterInventory ReadPrinterInventory(TCPrinter& printer) {
  TPrinterInventory inventory;
  try {
    // Two empty lines go first; their answers are overwritten by the listings and not examined.
    printer.SendCommand("\r\n");
    printer.SendCommand("\r\n");
    ReadListing(printer, TPrinterFileInfo::kGraphic, inventory.Graphics);
    const std::string end = ReadListing(printer, TPrinterFileInfo::kForm, inventory.Forms);
    inventory.FreeSpace = FreeText(printer, end, "FI");
    inventory.Ok = true;
  } catch (const ECommError& e) {
    // The device and its reason tell the user which port to check.
    inventory.Failure = std::string(e.what()) + ": " + e.Detail();
  } catch (const ETessera& e) {
    // ECommError is caught first because it derives from ETessera; ENoAnswer and other ETessera
    // errors end here with their text alone.
    inventory.Failure = e.what();
  }
  return inventory;
}

TPrinterListing ReadPrinterListing(TCPrinter& printer, uint8_t kind) {
  TPrinterListing listing;
  const std::string end = ReadListing(printer, kind, listing.Entries);
  const std::string free = FreeText(printer, end, ListingCommand(kind));
  // ": 4081" or ":4081 blocks": the first number after the colon.
  const size_t digits = free.find_first_of("0123456789");
  // For ":4081 blocks" digits is 1 and stop is 5, which gives "4081"; with no digit at all the
  // npos test fails before parsing.
  const size_t stop = free.find_first_not_of("0123456789", digits);
  if (digits == std::string::npos ||
      !TryStrToInt(free.substr(digits, stop == std::string::npos ? stop : stop - digits),
                   listing.FreeBlocks)) {
    throw ETessera(
        Format("The printer's free memory \"%s\" is not a number of blocks.", free.c_str()));
  }
  return listing;
}

void CheckStoredName(const std::string& name, const char* what, const char* empty_message) {
  if (name.empty()) throw ETessera(empty_message);
  std::string shown;
  bool bad = false;
  for (char c : name) {
    bad = bad || c == '"' || IsControl(c);
    // shown replaces control characters with '?' so the message stays printable. A double quote,
    // which would end the quoted name in a command, stays visible.
    shown += IsControl(c) ? '?' : c;
  }
  if (bad) {
    throw ETessera(
        Format("The %s name \"%s\" cannot be sent to the printer: it holds a double quote or "
               "a control character. Choose another name.",
               what, shown.c_str()));
  }
  if (name.size() > kMaxStoredNameLength) {
    throw ETessera(
        Format("The %s name \"%s\" is too long: the printer keeps names of at most "
               "%zu characters. Choose a shorter name.",
               what, shown.c_str(), kMaxStoredNameLength));
  }
}

int32_t BlocksFor(size_t bytes) {
  const size_t blocks = (bytes + kPrinterBlockBytes - 1) / kPrinterBlockBytes;
  // Rounds up and never returns less than one block, so even empty data takes a block; a count
  // past INT32_MAX is clamped.
  return static_cast<int32_t>(std::clamp<size_t>(blocks, 1, INT32_MAX));
}

void CheckRoomFor(TCPrinter& printer, uint8_t kind, const std::string& name, size_t bytes) {
  const TPrinterListing listing = ReadPrinterListing(printer, kind);
  int64_t old_blocks = 0;
  for (const TPrinterFileInfo& entry : listing.Entries) {
    // There is no break, so the last matching entry counts.
    if (entry.Name == name) old_blocks = entry.Size;
  }
  const int64_t needed = BlocksFor(bytes);
  // An existing entry's blocks count as room: with 10 free, 3 old and 12 needed, 12 <= 13 and the
  // check passes.
  const int64_t room = int64_t{listing.FreeBlocks} + old_blocks;
  if (needed <= room) return;
  const char* what = kind == TPrinterFileInfo::kGraphic ? "graphic" : "form";
  throw ETessera(
      Format("The %s \"%s\" needs %lld block(s) but the printer has room for %lld; nothing was "
             "changed in the printer. Delete stored forms or graphics you no longer need, then try "
             "again.",
             what, name.c_str(), static_cast<long long>(needed), static_cast<long long>(room)));
}

}  // namespace tessera
