// The table of element kinds is complete: every kind the template reader accepts can be
// edited, drawn with a tool under its own cursor, and printed by the virtual printer.

#include <gtest/gtest.h>

#include <set>

#include "../image/PcxFixture.h"
#include "editor/EditTools.h"
#include "model/DrawList.h"
#include "model/ElementKinds.h"
#include "print/LabelLines.h"
#include "print/LabelRenderer.h"
#include "support/RecordingHost.h"

namespace tessera {
namespace {

std::string FullLine(const TElementKind& kind) {
  return std::string(1, kind.Letter) + kind.Example;
}

TEST(ElementKindsTest, EveryLetterTheReaderAcceptsIsAKind) {
  std::set<char> letters;
  for (const TElementKind& kind : ElementKinds()) {
    EXPECT_TRUE(letters.insert(kind.Letter).second) << "two kinds share " << kind.Letter;
    EXPECT_EQ(FindElementKind(kind.Letter), &kind);
  }
  for (int c = 1; c < 256; ++c) {
    const char letter = static_cast<char>(c);
    EXPECT_EQ(TDrawList::CreateElement(letter) != nullptr, letters.count(letter) == 1)
        << "letter " << letter;
  }
}

TEST(ElementKindsTest, EachKindReadsWritesAndEdits) {
  for (const TElementKind& kind : ElementKinds()) {
    SCOPED_TRACE(kind.Name);
    TElementPtr element = kind.Create(0, 0);
    ASSERT_NE(element, nullptr);
    element->ParseLine(kind.Example);
    EXPECT_EQ(element->EmitLine(""), FullLine(kind) + "\r\n");
    if (kind.Page == ppNone) continue;  // read from templates only
    EXPECT_LT(kind.Page, kPropertyPageCount) << "a page the dialog's page table has no row for";
    testing::TRecordingHost host;
    element->Edit();
    ASSERT_EQ(host.edits.size(), 1u);
    EXPECT_EQ(host.edits[0].page, kind.Page);
  }
}

TEST(ElementKindsTest, EachEditableKindHasOneToolWithItsOwnCursor) {
  std::set<TEditorCursor> cursors;
  for (const TElementKind& kind : ElementKinds()) {
    SCOPED_TRACE(kind.Name);
    const TEditToolInfo* tool = ToolForKind(kind.Letter);
    EXPECT_EQ(tool != nullptr, kind.Page != ppNone);
    if (!tool) continue;
    EXPECT_EQ(FindEditTool(tool->Tool), tool);
    EXPECT_NE(tool->Cursor, TEditorCursor::Default);
    // A picture of its own, or the kind's letter, which no other tool has.
    if (tool->Cursor != TEditorCursor::KindLetter) {
      EXPECT_TRUE(cursors.insert(tool->Cursor).second);
    }
  }
  for (const TEditToolInfo& tool : EditTools()) {
    if (tool.Tool != etNone) {
      EXPECT_NE(FindElementKind(tool.Letter), nullptr);
    }
  }
}

TEST(ElementKindsTest, TheVirtualPrinterPrintsEachKind) {
  TPrinterStore store("", 64);
  const std::vector<std::vector<bool>> black(8, std::vector<bool>(16, false));
  ASSERT_TRUE(store.Put(TStoreKind::Graphic, "LOGO", testing::OneBitPcx(black)));
  const TLabelRenderer renderer(store);
  for (const TElementKind& kind : ElementKinds()) {
    SCOPED_TRACE(kind.Name);
    const std::string line = FullLine(kind);
    EXPECT_TRUE(IsLabelLine(line));
    EXPECT_EQ(CheckLabelLine(line), "");
    const TBitmap label = renderer.Render({"Q600,24", line}, {});
    // Date and time lines are formats for the texts after them: no ink of their own.
    if (kind.Page == ppNone) continue;
    bool inked = false;
    for (int32_t y = 0; y < label.Height() && !inked; ++y) {
      for (int32_t x = 0; x < label.Width() && !inked; ++x) inked = label.IsBlack(x, y);
    }
    EXPECT_TRUE(inked) << line << " printed nothing";
  }
}

}  // namespace
}  // namespace tessera
