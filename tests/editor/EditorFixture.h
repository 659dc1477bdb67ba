/*
 * Shared set-up for the page editor tests: a view that records what the editor shows, helpers that
 * convert between compact templates and editor text, and a fixture base. Tests write templates as
 * element lines joined by '|'. TemplateText turns them into CRLF lines for loading. ElementLines
 * saves the editor without a header and folds its CRLF lines back into that form, dropping the
 * closing FE. SelectIndexes marks elements directly in the template list rather than through mouse
 * input. EditorTest builds an editor on the recording view, so each test can count repaints,
 * cursors and selection-tool presses through view.
 */
#pragma once
// Shared set-up of the page editor tests: an editor with a recording view and host, and
// templates written compactly as element lines joined by '|'.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/EditorView.h"
#include "editor/PageEditor.h"
#include "support/RecordingHost.h"

namespace tessera::testing {

class TRecordingView : public TPageEditorView {
 public:
  // Counts each picture and keeps the last one, so tests see a repaint as a rise in pictures and
  // read the page height from last_picture.
  void ShowPicture(const TBitmap& picture) override {
    ++pictures;
    last_picture = picture;
  }
  void SetControlCursor(TEditorCursor cursor) override { control_cursors.push_back(cursor); }
  void SetApplicationCursor(TEditorCursor cursor) override { app_cursors.push_back(cursor); }
  void ShowSelectionToolPressed() override { ++tool_pressed; }

  int pictures = 0;
  TBitmap last_picture;
  std::vector<TEditorCursor> control_cursors, app_cursors;
  int tool_pressed = 0;
};

// "A|B" -> "A\r\nB\r\n".
inline std::string TemplateText(const std::string& compact) {
  std::string text;
  // An empty compact template gives no text at all rather than a single blank line.
  if (compact.empty()) return text;
  for (size_t start = 0;;) {
    const size_t bar = compact.find('|', start);
    // For "A|B" the first pass adds "A\r\n" and moves past the bar. Then find gives npos, and
    // substr with the length npos minus start takes the rest, giving "B\r\n". A trailing bar
    // yields a final empty line.
    text += compact.substr(start, bar - start) + "\r\n";
    if (bar == std::string::npos) return text;
    start = bar + 1;
  }
}

inline void LoadTemplate(TPageEditor& editor, const std::string& text) {
  editor.Clear();
  TMemoryStream stream(text);
  editor.LoadFromStream(stream);
}

// The element lines as the editor writes them, joined by '|', without the closing "FE".
inline std::string ElementLines(TPageEditor& editor) {
  TMemoryStream stream;
  // false asks for no header, as the header-free output in PageEditorTest shows.
  editor.SaveToStream(stream, false);
  std::string text = stream.Bytes();
  const std::string fe = "FE\r\n";
  EXPECT_GE(text.size(), fe.size());
  EXPECT_EQ(text.substr(text.size() - fe.size()), fe);
  // The closing FE line is checked and then cut off before folding.
  text.resize(text.size() - fe.size());
  std::string compact;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      // Each CRLF becomes a bar unless nothing follows it, so the last line gets no trailing bar;
      // the extra increment skips the LF.
      if (i + 2 < text.size()) compact += '|';
      ++i;
    } else {
      compact += text[i];
    }
  }
  return compact;
}

inline void SelectIndexes(TPageEditor& editor, const std::vector<int32_t>& indexes) {
  editor.ClearSelection();
  // Sets the Selected flag on each listed item directly, after clearing any earlier selection;
  // each index must lie within the element list.
  for (int32_t i : indexes) editor.Template.Elements.Items(i).Selected = true;
}

class EditorTest : public ::testing::Test {
 protected:
  void Load(const std::string& compact) { LoadTemplate(editor, TemplateText(compact)); }

  TRecordingHost host;
  TRecordingView view;
  // Declared after view, so view already exists when the editor receives its address.
  TPageEditor editor{&view};
};

}  // namespace tessera::testing
