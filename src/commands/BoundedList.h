#pragma once
// Lists in messages stay short whatever a file holds: a data file may name a million
// columns, and a spooler's log line or a message box must still say something readable.

#include <cstddef>
#include <string>
#include <vector>

namespace tessera {

// Items listed before "and N more".
inline constexpr size_t kListedItems = 10;
// Characters of one quoted item before it is cut with "...".
inline constexpr size_t kListedItemChars = 60;

// The first `max_items` items joined by ", ", then " and N more" when some are left out.
std::string ListBounded(const std::vector<std::string>& items, size_t max_items = kListedItems);
// The same for a list of `total` items of which only the first few were made into text.
std::string ListBoundedOfTotal(const std::vector<std::string>& first_items, size_t total,
                               size_t max_items = kListedItems);

// A UTF-8 text for a message: in double quotes, control bytes (NUL included) written as
// \xHH so that nothing cuts or steers the message, and cut after `max_chars` characters.
std::string QuotedForMessage(const std::string& utf8, size_t max_chars = kListedItemChars);

}  // namespace tessera
