/*
 * Builds short texts for messages: ListBounded and ListBoundedOfTotal join at most a set number of
 * items and say how many were left out, and QuotedForMessage quotes a UTF-8 text cut after a count
 * of characters.
 */
#include "commands/BoundedList.h"

#include <algorithm>

#include "platform/Errors.h"

namespace tessera {

std::string ListBounded(const std::vector<std::string>& items, size_t max_items) {
  return ListBoundedOfTotal(items, items.size(), max_items);
}

std::string ListBoundedOfTotal(const std::vector<std::string>& first_items, size_t total,
                               size_t max_items) {
  std::string text;
  // The least of the three, so a first_items shorter than total is never read past its end; e.g. 3
  // items, total 25, max 10 gives "a, b, c and 22 more".
  const size_t shown = std::min({first_items.size(), total, max_items});
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += first_items[i];
  }
  // With nothing shown the text is just "N more", without the leading " and ".
  if (shown < total) text += Format("%s%zu more", shown > 0 ? " and " : "", total - shown);
  return text;
}

std::string QuotedForMessage(const std::string& utf8, size_t max_chars) {
  size_t end = 0, chars = 0;
  // Each pass takes one lead byte and the continuation bytes after it; e.g. max_chars 2 over "añb"
  // stops at end 3, after the two bytes of ñ.
  while (end < utf8.size() && chars < max_chars) {
    ++end;
    // Continuation bytes belong to the character before: never cut a character in two.
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  std::string quoted = "\"";
  quoted += EscapeControlBytes(utf8.substr(0, end));
  // The dots are added only when bytes were actually cut off.
  if (end < utf8.size()) quoted += "...";
  quoted += '"';
  return quoted;
}

}  // namespace tessera
