/*
 * Checks a template once its fields are filled with given values: it draws the label as the
 * printer would, reports filled elements that land beyond the print head or the label, and warns
 * of overlaps that involve a filled element. FactsOf walks the elements' emitted lines to find for
 * each the line it sits on in the template text, a kind name and whether its data holds
 * references; the element index ties these facts to the drawn bounds. A drawing the printer
 * refuses becomes a single finding. Findings come back sorted by line, keeping their order within
 * a line.
 */
#include "commands/FilledLabelCheck.h"

#include <algorithm>
#include <string>

#include "model/ElementKinds.h"
#include "model/PageSettings.h"
#include "model/Template.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Host.h"
#include "platform/Stream.h"
#include "print/ExactView.h"
#include "print/LabelLines.h"

namespace tessera {

namespace {

// Counts line feeds, so a text without a final newline counts one line fewer.
int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct TElementFacts {
  int Line = 0;
  std::string Kind;
  bool Filled = false;  // its data holds a variable, counter, date or time
};

// Whether any reference in data would be filled: expanded with a marker for every value.
bool HasReferences(const std::string& data) {
  // Built once: variables and counters 0 to 99, date and time all expand to byte 0x01, so any
  // reference that expands leaves that byte in the result.
  static const TLabelFields kMarked = [] {
    // Built from one string object: GCC 12 at -O3 misreads assignments of a short literal
    // here as overlapping copies (-Wrestrict).
    const std::string marker(1, '\x01');
    TLabelFields fields;
    for (int32_t n = 0; n < 100; ++n) {
      fields.variables[n] = marker;
      fields.counters[n] = marker;
    }
    fields.date = marker;
    fields.time = marker;
    return fields;
  }();
  return ExpandData(data, kMarked).find('\x01') != std::string::npos;
}

std::vector<TElementFacts> FactsOf(const TTemplate& label) {
  TMemoryStream header;
  // The settings' saved text comes before the elements, so the first element's line is one past
  // its line count.
  label.Settings.SaveToStream(header);
  int line = LineCount(header.Bytes()) + 1;
  std::vector<TElementFacts> facts;
  for (int i = 0; i < label.Elements.Count(); ++i) {
    const std::string text = label.Elements.Items(i).EmitLine("");
    // A text under two bytes gets default facts, Filled false, which keeps the facts' indexes
    // aligned with the elements.
    if (text.size() < 2) {
      facts.emplace_back();
      continue;
    }
    TElementFacts f;
    // An element's own line is its last: date and time lines a text carries come first.
    f.Line = line + std::max(LineCount(text) - 1, 0);
    line += LineCount(text);
    // Searching back from size - 2 skips the trailing newline, so own is the last line of the
    // text.
    const std::string own = TrimControls(text.substr(text.rfind('\n', text.size() - 2) + 1));
    const std::string first = TrimControls(text.substr(0, text.find('\n')));
    const TElementKind* kind = own.empty() ? nullptr : FindElementKind(own[0]);
    f.Kind = kind ? kind->Name : "element";
    // Both the first and the last line are examined; TD and TT lines are skipped, and data is
    // taken after the kind's DataAfterCommas-th comma.
    for (const std::string& l : {first, own}) {
      if (l.rfind("TD", 0) == 0 || l.rfind("TT", 0) == 0) continue;
      const TElementKind* k = l.empty() ? nullptr : FindElementKind(l[0]);
      if (!k || k->DataAfterCommas <= 0) continue;
      size_t pos = 0;
      for (int c = 0; c < k->DataAfterCommas && pos != std::string::npos; ++c) {
        pos = l.find(',', pos);
        if (pos != std::string::npos) ++pos;
      }
      // A line with too few commas leaves pos at npos and does not mark the element filled.
      if (pos != std::string::npos && HasReferences(l.substr(pos))) f.Filled = true;
    }
    facts.push_back(f);
  }
  return facts;
}

bool Drawn(const TRect& r) {
  return r.right > r.left && r.bottom > r.top;
}

}  // namespace

std::vector<TLabelFinding> CheckFilledLabel(const TTemplate& label, const TLabelFields& values,
                                            const TFilledCheckOptions& options) {
  std::vector<TLabelFinding> findings;
  std::vector<TElementFacts> facts = FactsOf(label);
  // LineOf replaces the computed lines, element by element index.
  if (options.LineOf) {
    for (size_t i = 0; i < facts.size(); ++i) facts[i].Line = options.LineOf(static_cast<int>(i));
  }
  // Barcode pictures complain about data through the host; here that is a finding.
  THost quiet;
  TScopedHost scope(&quiet);
  TExactPicture printed;
  try {
    // Stored graphics are the printer's business: left out, as they cannot change size.
    printed = DrawAsPrinted(label, JustifiedFields(label, values), nullptr);
  } catch (const ETessera& error) {
    if (options.Overflow) {
      findings.push_back({0, -1,
                          std::string("Once its fields are filled the printer refuses the "
                                      "label: ") +
                              error.what() + ". Correct the value or the field."});
    }
    return findings;
  }
  const int32_t length = label.Settings.YSize;
  // Bounds are half-open, right and bottom one past the last dot, hence the -1 in the messages.
  for (size_t i = 0; i < facts.size() && i < printed.Bounds.size(); ++i) {
    const TRect& r = printed.Bounds[i];
    if (!facts[i].Filled || !Drawn(r) || !options.Overflow) continue;
    const int element = static_cast<int>(i);
    const auto add = [&](const char* where, const char* fix) {
      findings.push_back(
          {facts[i].Line, element,
           Format("Once its fields are filled this %s covers x %d to %d, y %d to "
                  "%d: %s, so that part is lost. %s",
                  facts[i].Kind.c_str(), r.left, r.right - 1, r.top, r.bottom - 1, where, fix)});
    };
    if (r.right > kPrintHeadWidth) {
      add(Format("past the print head's %d dots", kPrintHeadWidth).c_str(),
          "Move it left, shorten the field or make it smaller.");
    }
    if (r.left < 0) add("left of the label", "Move it right.");
    if (r.bottom > length) {
      add(Format("past the end of the %d-dot label", length).c_str(),
          "Move it up, shorten the field or make it smaller.");
    }
    if (r.top < 0) add("above the label", "Move it down.");
  }
  if (options.Overlaps) {
    for (size_t j = 0; j < facts.size() && j < printed.Bounds.size(); ++j) {
      for (size_t i = 0; i < j; ++i) {
        // Each pair is looked at once with i < j; pairs where neither element is filled are
        // skipped.
        if (!facts[i].Filled && !facts[j].Filled) continue;
        const TRect &a = printed.Bounds[i], &b = printed.Bounds[j];
        if (!Drawn(a) || !Drawn(b) || !a.Intersects(b)) continue;
        // The finding goes on the filled element, the later one when both are, and names the
        // intersection of the two rectangles.
        const size_t at = facts[j].Filled ? j : i, other = at == j ? i : j;
        TLabelFinding finding{
            facts[at].Line, static_cast<int>(at),
            Format("Once its fields are filled this %s prints over the %s on line %d (from x "
                   "%d, y %d to x %d, y %d). Move one of them, or shorten the field; if the "
                   "overlap is meant, switch overlap warnings off for this label.",
                   facts[at].Kind.c_str(), facts[other].Kind.c_str(), facts[other].Line,
                   std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right) - 1,
                   std::min(a.bottom, b.bottom) - 1)};
        finding.Warning = true;
        findings.push_back(finding);
      }
    }
  }
  // A stable sort keeps overflow findings ahead of overlap findings on the same line, in the order
  // they were found.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const TLabelFinding& a, const TLabelFinding& b) { return a.Line < b.Line; });
  return findings;
}

}  // namespace tessera
