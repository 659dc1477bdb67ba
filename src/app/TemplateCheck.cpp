#include "app/TemplateCheck.h"

#include <exception>
#include <optional>

#include "model/Template.h"

namespace tessera {

namespace {

// The error of reading the first `count` lines, if any.
std::optional<std::string> ReadError(const std::vector<std::string>& lines, size_t count) {
  std::vector<std::string> prefix(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(count));
  try {
    TTemplate fresh;
    fresh.LoadFromText(JoinCrLf(prefix));
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

TTemplateCheck CheckTemplateText(const std::vector<std::string>& lines) {
  TTemplateCheck check;
  if (!ReadError(lines, lines.size())) return check;
  // Reading goes line by line, so once a prefix fails every longer one fails too: the
  // shortest failing prefix ends at the culprit.
  size_t good = 0, bad = lines.size();
  while (bad - good > 1) {
    const size_t mid = good + (bad - good) / 2;
    if (ReadError(lines, mid))
      bad = mid;
    else
      good = mid;
  }
  check.Ok = false;
  check.Message = *ReadError(lines, bad);
  check.Line = static_cast<int>(bad);
  check.Text = lines[bad - 1];
  return check;
}

}  // namespace tessera
