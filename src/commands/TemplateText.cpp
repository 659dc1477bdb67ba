#include "commands/TemplateText.h"

#include <optional>

#include "model/Template.h"
#include "platform/Host.h"

namespace tessera {

namespace {

std::optional<std::string> ReadError(const std::string& text) {
  try {
    TTemplate scratch;
    scratch.LoadFromText(text);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace

ETemplateReadError::ETemplateReadError(int line, std::string line_text, std::string reason,
                                       std::string source)
    : ETessera(Format("Line %d of %s does not read: %s\n%s", line,
                      source.empty() ? "the template" : source.c_str(), reason.c_str(),
                      EscapeControlBytes(line_text).c_str())),
      line_(line),
      line_text_(std::move(line_text)),
      reason_(std::move(reason)) {}

std::vector<std::string> SplitTemplateLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      current += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(current));
    current.clear();
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

std::string JoinTemplateLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void CheckTemplateText(const std::string& text) {
  if (!ReadError(text)) return;
  const std::vector<std::string> lines = SplitTemplateLines(text);
  auto prefix_error = [&](size_t count) {
    return ReadError(JoinTemplateLines({lines.begin(), lines.begin() + static_cast<long>(count)}));
  };
  // The readers go line by line, so once a prefix fails every longer one does: the
  // shortest failing prefix ends at the culprit.
  size_t good = 0, bad = lines.size();
  std::optional<std::string> reason = prefix_error(bad);
  if (!reason) {
    // Only the text as a whole fails (it cannot once split into lines); say so plainly.
    throw ETemplateReadError(static_cast<int>(lines.size()), lines.empty() ? "" : lines.back(),
                             *ReadError(text));
  }
  while (bad - good > 1) {
    const size_t mid = good + (bad - good) / 2;
    if (auto error = prefix_error(mid)) {
      bad = mid;
      reason = std::move(error);
    } else {
      good = mid;
    }
  }
  throw ETemplateReadError(static_cast<int>(bad), lines[bad - 1], *reason);
}

std::string ReadTemplateInto(TTemplate& label, const std::string& text) {
  CheckTemplateText(text);
  // Texts and barcodes render their previews as they are read, which takes a moment.
  Host().SetStatus(1, "Generating preview ...");
  Host().ProcessEvents();
  TMemoryStream stream(text);
  label.Clear();
  label.LoadFromStream(stream);
  Host().SetStatus(1, "Ready.");
  return label.Settings.Name;
}

std::string TemplateText(const TTemplate& label) {
  return label.Text();
}

}  // namespace tessera
