// The Edit menu and the page's keys through real key and mouse events: every kind of change
// undoes and redoes, the clipboard carries command lines, and "edit, undo all, save" gives
// the file that was opened byte for byte.

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "dialogs/PageSetupDialog.h"
#include "dialogs/PropertyDialog.h"
#include "dialogs/pages/TextPage.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "qtsupport/Cp1251.h"
#include "support/AttachedPrinter.h"

namespace tessera {
namespace {

using testing::Drag;
using testing::SendMouse;

// The form as the editor writes it: a text, a box and a line.
const char* const kLabel =
    "FS\"PARCEL\"\r\n"
    "D9\r\n"
    "I1\r\n"
    "ZT\r\n"
    "Q400,24\r\n"
    "R0,0\r\n"
    "A16,16,0,1,1,1,N,\"Text\"\r\n"
    "X8,64,1,96,128\r\n"
    "LO160,16,80,0\r\n"
    "FE\r\n";

// Each test starts from kLabel written to a file and opened, with the main window shown and active
// and the page focused, so keys and shortcuts reach the page.
class EditMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().show();
    // Shortcuts and QTest key clicks need an active window; without this the key tests would act
    // on nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    path_ = settings_.Dir() + "/parcel.txt";
    // Binary mode keeps the \r\n endings exactly as written, which the byte-for-byte test depends
    // on.
    std::ofstream(path_, std::ios::binary) << kLabel;
    ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(path_)));
    // If opening and rewriting changed even one byte, comparing against kLabel later would prove
    // nothing.
    ASSERT_EQ(Text(), kLabel) << "the fixture is in the form the editor writes";
    page()->setFocus();
  }
  TfMain& main() { return windows_->fMain(); }
  TPageEditor& editor() { return main().Editor(); }
  TPageEditorWidget* page() { return main().PageEditor1; }
  // The template as the editor would write it, compared against kLabel to tell whether a change is
  // still in effect.
  std::string Text() { return editor().Template.Text(); }
  // The offscreen platform leaves no window active after a modal dialog closes; a desktop
  // gives the activation back to the main window.
  void Reactivate() {
    // Without this, on the offscreen platform the keys after a dialog would go to no window.
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    page()->setFocus();
  }

  // A key as the user types it, to whatever has the focus (shortcuts included).
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Falls back to the page when no widget has focus.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : page(), key, mods);
  }
  void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    SendMouse(page(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(page(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
  }
  void Hover(QPoint p) { SendMouse(page(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  // Press, release, double-click and release: the four events Qt delivers for a real double-click.
  void DoubleClick(QPoint p, Qt::MouseButton button) {
    SendMouse(page(), QEvent::MouseButtonPress, p, button, button);
    SendMouse(page(), QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    SendMouse(page(), QEvent::MouseButtonDblClick, p, button, button);
    SendMouse(page(), QEvent::MouseButtonRelease, p, button, Qt::NoButton);
  }
  // Runs `answer` on the modal dialog of type T as soon as it shows.
  template <typename T>
  void AnswerNextDialog(std::function<void(T&)> answer) {
    // A zero-delay shot runs once an event loop turns, which is inside the dialog's modal loop, so
    // this must be called before the action that opens the dialog.
    QTimer::singleShot(0, [answer] { PollForDialog<T>(answer); });
  }
  // Each poll schedules the next with its own copy of `answer`: nothing holds itself, so
  // nothing is left over for the leak checker when the dialog has been answered.
  template <typename T>
  static void PollForDialog(const std::function<void(T&)>& answer) {
    // Stops as soon as the active modal is a T; otherwise it tries again every 10 ms and keeps
    // polling for as long as no such dialog shows.
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) return answer(*dialog);
    QTimer::singleShot(10, [answer] { PollForDialog<T>(answer); });
  }

  testing::TPrivateSettings settings_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
  std::string path_;
};

// Each case reopens the file, makes one change through events, then checks the undo label, a
// single history step and the modified flag, and undoes and redoes by the shortcuts.
TEST_F(EditMenuTest, EveryKindOfChangeUndoesAndRedoesByItsShortcuts) {
  // The box's corners at (8,64) and (96,128) match the numbers of kLabel's X line; (18,18) lies
  // just inside the text at (16,16).
  const QPoint box_edge{8, 64}, box_corner{96, 128}, text_at{18, 18};
  struct Case {
    const char* step;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"Add Box",
       [&] {
         main().aBox->trigger();
         // From (200,200) to (300,280) lies clear of the three elements, so the drag draws a new
         // box.
         Drag(page(), {200, 200}, {300, 280});
       }},
      {"Move",
       [&] {
         Click(box_edge);
         Drag(page(), box_edge, {40, 96});
       }},
      {"Resize",
       [&] {
         Click(box_edge);
         // The pointer arrives over the corner before the drag, as a user's pointer would.
         Hover(box_corner);
         Drag(page(), box_corner, {160, 200});
       }},
      {"Delete",  // the right double-click that used to be for good
       [&] {
         Click(box_edge);
         // A right double-click away from the box, at (300,300), with the box selected, must
         // record a Delete.
         DoubleClick({300, 300}, Qt::RightButton);
       }},
      {"Delete",
       [&] {
         Click(box_edge);
         Key(Qt::Key_Delete);
       }},
      {"Move",
       [&] {
         Click(box_edge);
         // Shift+Right on the selected box must record a Move.
         Key(Qt::Key_Right, Qt::ShiftModifier);
       }},
      {"Properties",
       [&] {
         AnswerNextDialog<TfProp>([](TfProp& dialog) {
           dialog.PageOf<TTextPage>().eText->setText("Edited");
           dialog.bOk->click();
         });
         // The left double-click on the text opens its properties dialog, which the answer set up
         // above fills in and closes.
         DoubleClick(text_at, Qt::LeftButton);
       }},
      {"Page Setup",
       [&] {
         AnswerNextDialog<TfPageSetup>([](TfPageSetup& dialog) {
           dialog.seMX->setValue(60);
           dialog.bOk->click();
         });
         main().aPageSetup->trigger();
       }},
      {"Edit Text",
       [&] {
         main().PageControl1->setCurrentWidget(main().tsEditor);
         // The memo edit turns LO160 into LO168; switching back to the drawing makes it one "Edit
         // Text" step.
         main().mEdit->setPlainText(main().mEdit->toPlainText().replace("LO160", "LO168"));
         main().PageControl1->setCurrentWidget(main().tsGEditor);
         page()->setFocus();
       }},
      {"Cut",
       [&] {
         Click(box_edge);
         // Shift+Del is the cut shortcut.
         Key(Qt::Key_Delete, Qt::ShiftModifier);
       }},
      {"Paste",
       [&] {
         Click(box_edge);
         Key(Qt::Key_C, Qt::ControlModifier);
         // Copy changes nothing, so only the paste is a step.
         Key(Qt::Key_V, Qt::ControlModifier);
       }},
      {"Duplicate",
       [&] {
         Click(box_edge);
         Key(Qt::Key_D, Qt::ControlModifier);
       }},
      {"Align",
       [&] {
         // Ctrl+Shift+A selects all three elements; selecting adds no step, so Align is the only
         // one.
         Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
         main().aAlignLeft->trigger();
       }},
      {"Distribute",
       [&] {
         Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
         main().aDistributeDown->trigger();
       }},
      {"Rename",
       [&] {
         main().eTName->setFocus();
         main().eTName->selectAll();
         // Typing a new name and pressing Return is one Rename step; undo must bring back
         // "PARCEL".
         QTest::keyClicks(main().eTName, "BOX");
         Key(Qt::Key_Return);
         page()->setFocus();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Reopening starts a fresh history, so Undo must be disabled before each change.
    ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(path_)));
    page()->setFocus();
    EXPECT_FALSE(main().aUndo->isEnabled());
    c.change();
    // Cases that open a dialog lose the active window; the keys below need it back.
    Reactivate();
    const std::string changed = Text();
    ASSERT_NE(changed, kLabel);
    EXPECT_EQ(main().aUndo->text(), QString("&Undo ") + c.step);
    // A drag sends several events; all of them must make one history step.
    EXPECT_EQ(editor().History.UndoCount(), 1u) << "one step, however many events";
    EXPECT_TRUE(main().IsModified());

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), kLabel);
    EXPECT_EQ(main().eTName->text(), "PARCEL");
    // Undoing back to the opened text clears the modified flag.
    EXPECT_FALSE(main().IsModified());
    EXPECT_EQ(main().aRedo->text(), QString("&Redo ") + c.step);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), changed);
    Key(Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Shift+Z is a second redo shortcut; after the undo it must give back the changed text.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), changed);
  }
}

// Seven different changes undone to the start and saved must reproduce the opened file's bytes,
// \r\n endings included.
TEST_F(EditMenuTest, EditUndoAllAndSaveGivesTheOriginalFileByteForByte) {
  main().aBox->trigger();
  Drag(page(), {200, 200}, {300, 280});
  Click({8, 64});
  Drag(page(), {8, 64}, {40, 96});
  // The Down key moves the selected box again, the second Move in the count below.
  Key(Qt::Key_Down);
  Key(Qt::Key_D, Qt::ControlModifier);
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  main().aAlignTop->trigger();
  // Tab selects an element and Delete removes it; the selection itself is not counted.
  Key(Qt::Key_Tab);
  Key(Qt::Key_Delete);
  AnswerNextDialog<TfPageSetup>([](TfPageSetup& dialog) {
    dialog.seMX->setValue(30);
    dialog.bOk->click();
  });
  main().aPageSetup->trigger();
  Reactivate();
  // Add Box, Move, Move, Duplicate, Align, Delete, Page Setup.
  ASSERT_EQ(editor().History.UndoCount(), 7u);

  while (main().aUndo->isEnabled()) Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(main().IsModified());
  const std::string copy = settings_.Dir() + "/copy.txt";
  // Replaces the file name dialog, so the save writes to copy.txt without a modal.
  main().AskTemplateFileName = [&](bool, const QString&) { return QString::fromStdString(copy); };
  main().aSaveTemplate->trigger();
  std::ifstream in(copy, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), kLabel);
}

// Tab selects the first element, Tab then Shift+Tab comes back to it, and Escape clears the
// selection.
TEST_F(EditMenuTest, ThePageKeysSelectCycleAndEscape) {
  Key(Qt::Key_Tab);
  EXPECT_EQ(editor().SelectedIndexes(), (std::vector<int32_t>{0}));
  EXPECT_EQ(QApplication::focusWidget(), page()) << "Tab stays in the page";
  Key(Qt::Key_Tab);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(editor().SelectedIndexes(), (std::vector<int32_t>{0}));
  Key(Qt::Key_Escape);
  EXPECT_EQ(editor().SelectedCount(), 0);

  // Escape in the middle of a drag puts the box back; the rest of the drag does nothing.
  Click({8, 64});
  // Press and move without release: the box already moves, as the ASSERT_NE checks.
  SendMouse(page(), QEvent::MouseButtonPress, {8, 64}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(page(), QEvent::MouseMove, {80, 120}, Qt::NoButton, Qt::LeftButton);
  ASSERT_NE(Text(), kLabel);
  Key(Qt::Key_Escape);
  // After Escape the rest of the drag is ignored, the text is back to kLabel and no undo step is
  // left.
  SendMouse(page(), QEvent::MouseMove, {100, 140}, Qt::NoButton, Qt::LeftButton);
  SendMouse(page(), QEvent::MouseButtonRelease, {100, 140}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Text(), kLabel);
  EXPECT_FALSE(main().aUndo->isEnabled());

  // A chosen tool is dropped, its button released.
  main().aLine->trigger();
  Key(Qt::Key_Escape);
  EXPECT_EQ(editor().Tool, etNone);
  EXPECT_TRUE(main().aClear->isChecked());
}

// Copy puts the box's line on the clipboard; each paste is offset by 8 dots: (8,64) goes to
// (16,72), then (24,80), as items 3 and 4 after kLabel's three elements.
TEST_F(EditMenuTest, TheClipboardCarriesCommandLinesBothWays) {
  Click({8, 64});
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "X8,64,1,96,128\r\n");
  // Each paste of the same lines lands one grid step further.
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor().Template.Elements.Items(3).EmitLine(""), "X16,72,1,104,136\r\n");
  EXPECT_EQ(editor().Template.Elements.Items(4).EmitLine(""), "X24,80,1,112,144\r\n");
  EXPECT_EQ(editor().SelectedIndexes(), (std::vector<int32_t>{4}));

  // Lines from elsewhere: what reads is added, the rest is counted, nothing is lost.
  QApplication::clipboard()->setText("FS\"OTHER\"\nLO8,300,100,0\nLOx,1\n");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor().Template.Elements.Count(), 6);
  EXPECT_EQ(editor().Template.Elements.Items(5).EmitLine(""), "LO16,308,100,0\r\n");
  EXPECT_TRUE(main().StatusText(1).contains("2 line(s)")) << main().StatusText(1).toStdString();
  // Text with no element adds nothing and says so in the status bar.
  QApplication::clipboard()->setText("no element here");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor().Template.Elements.Count(), 6);
  EXPECT_TRUE(main().StatusText(1).startsWith("Nothing pasted"));

  // The same lines pasted into the command text are the template's own text.
  Click({8, 64});
  Key(Qt::Key_C, Qt::ControlModifier);
  // With the memo focused, Ctrl+V goes to the memo, which holds the line with \n endings, and the
  // drawing keeps its six elements.
  main().PageControl1->setCurrentWidget(main().tsEditor);
  main().mEdit->setFocus();
  main().mEdit->moveCursor(QTextCursor::Start);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(main().mEdit->toPlainText().startsWith("X8,64,1,96,128\n"));
  EXPECT_EQ(editor().Template.Elements.Count(), 6) << "Ctrl+V went to the memo";
}

// Edit sits between File and Draw, no shortcut belongs to two actions, and actions needing a
// selection follow it.
TEST_F(EditMenuTest, TheEditMenuFollowsFileAndTakesNoShortcutInUse) {
  const QList<QAction*> menus = main().menuBar()->actions();
  ASSERT_GE(menus.size(), 3);
  EXPECT_EQ(menus[1]->text(), "&Edit");
  EXPECT_EQ(menus[2]->text(), "&Draw");
  std::map<QString, QString> owners;
  for (QAction* action : main().findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      // Actions are named by objectName, or by their text when they have none.
      const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
      // emplace fails on a key already taken, which names both owners in the failure.
      const auto [it, fresh] = owners.emplace(key.toString(), name);
      EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << it->second.toStdString()
                         << " and " << name.toStdString();
    }
  }
  EXPECT_EQ(owners["Ctrl+A"], "Label1");  // still the text tool
  EXPECT_EQ(owners["Ctrl+X"], "aBox");
  EXPECT_EQ(owners["Ctrl+Shift+A"], "aSelectAll");
  EXPECT_EQ(owners["Shift+Del"], "aCut");
  // Nothing selected: what needs a selection is greyed out.
  EXPECT_FALSE(main().aCopy->isEnabled());
  EXPECT_FALSE(main().aAlignLeft->isEnabled());
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  // Select all takes kLabel's three elements.
  EXPECT_EQ(editor().SelectedCount(), 3);
  EXPECT_TRUE(main().aCopy->isEnabled());
  EXPECT_TRUE(main().aDistributeAcross->isEnabled());
}

// Viewing a stored form replaces the template; that too can be taken back.
class LoadFormUndoTest : public EditMenuTest {
 protected:
  // The printer is attached before the base SetUp builds the windows, and detached after they are
  // destroyed in TearDown.
  void SetUp() override {
    TVirtualPrinterOptions options;
    options.store_dir = settings_.Dir() + "/store";
    options.output_dir = settings_.Dir() + "/labels";
    attached_.emplace(options);
    EditMenuTest::SetUp();
  }
  void TearDown() override {
    windows_.reset();
    attached_.reset();
  }
  std::optional<testing::TAttachedPrinter> attached_;
};

// A form stored with the box deleted (two elements) is loaded over the reopened three-element
// file; the load is one "Load Form" step, and undoing it restores the text and the name.
TEST_F(LoadFormUndoTest, LoadingAStoredFormIsOneStep) {
  Click({8, 64});
  Key(Qt::Key_Delete);
  main().eTName->setText("STORED");
  main().aSaveToPrinter->trigger();
  ASSERT_EQ(main().StatusText(1), "Saved to printer.");
  // Reopening starts a fresh history, so loading the form is the only step to undo.
  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(path_)));
  main().aGetInfo->trigger();
  ASSERT_EQ(main().TemplatesNode->childCount(), 1);
  main().TreeView1->setCurrentItem(main().TemplatesNode->child(0));
  main().aLoadFromPrinter->trigger();
  Reactivate();
  ASSERT_EQ(main().eTName->text(), "STORED");
  EXPECT_EQ(editor().Template.Elements.Count(), 2);
  EXPECT_EQ(main().aUndo->text(), "&Undo Load Form");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), kLabel);
  EXPECT_EQ(main().eTName->text(), "PARCEL");
}

}  // namespace
}  // namespace tessera
