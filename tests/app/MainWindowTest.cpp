/*
 * Tests the main window and the program-wide objects around it: start-up and teardown order,
 * settings read at start and written at exit, the fixed inventory tree, actions, menus and drawing
 * tools, the status panels and monitor, and opening, saving and replacing templates. Most tests
 * build a TProgramWindows on a TBoxRecordingHost, which records every message box and answers it
 * from the host's preset answers. The StartUp tests make their own objects to check creation and
 * destruction order. Each test holds a TPrivateSettings declared before the windows, so it
 * outlives them.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "editor/EditTools.h"
#include "link/CPrinter.h"
#include "link/widgets/DebugWindow.h"
#include "model/PrinterLine.h"
#include "platform/SettingsStore.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

// host_ is taken before ownership moves into the windows. settings_ is declared first, so it is
// destroyed last.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
  }
  TfMain& main() { return windows_->fMain(); }

  TPrivateSettings settings_;
  TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

// Uses nested scopes to check the order: the printer link first, the windows inside it, then the
// settings key the link writes when it is destroyed.
TEST(StartUp, OrderOfTheProgramWideObjects) {
  TPrivateSettings settings;
  // Set to another name first, so the check below shows that TProgramWindows sets the application
  // name itself.
  QCoreApplication::setApplicationName("something else");
  {
    auto printer = std::make_unique<TProgramPrinter>();
    ASSERT_TRUE(HasCPrinter());
    {
      TProgramWindows windows;
      // The title is set before the main window's creation handler builds the caption.
      EXPECT_EQ(QCoreApplication::applicationName(), "Norvik Tessera");
      EXPECT_EQ(windows.fMain().windowTitle(), "Norvik Tessera  1.5.1.1260.PRE-RELEASE ");
      EXPECT_EQ(&Host(), &windows.host());
      EXPECT_FALSE(windows.fDebug().isVisible());
      EXPECT_FALSE(windows.formProgress().isVisible());
      EXPECT_EQ(windows.formProgress().windowTitle(), "Printing ...");
      EXPECT_EQ(windows.fDebug().windowTitle(), "Printer monitor");
      // FormCreate registered the tool cursors and painted the page.
      EXPECT_EQ(windows.fMain().PageControl1->currentWidget(), windows.fMain().tsGEditor);
      EXPECT_EQ(windows.fMain().PageEditor1->size(), QSize(608, 400));
      EXPECT_FALSE(windows.fMain().PageEditor1->Picture().isNull());
      // These are the values the settings key must hold once the link is gone.
      CPrinter().Port = 3;
      CPrinter().Speed = 19200;
    }
    EXPECT_NE(&Host(), nullptr);  // the silent host again, never a dangling one
  }
  // The printer link goes last and writes its settings on the way out.
  EXPECT_FALSE(HasCPrinter());
  // Open returns an empty optional when it cannot open the key, hence the has_value check before
  // reading.
  auto key = TSettingsKey::Open(TSettingsRoot::Machine, TCPrinter::kSettingsKey, false);
  ASSERT_TRUE(key.has_value());
  int32_t port = 0, speed = 0;
  EXPECT_EQ(key->ReadInteger("COM", port), TValueStatus::Ok);
  EXPECT_EQ(key->ReadInteger("Speed", speed), TValueStatus::Ok);
  EXPECT_EQ(port, 3);
  EXPECT_EQ(speed, 19200);
}

TEST(StartUp, StoredPageSetupReachesTheNewTemplate) {
  TPrivateSettings settings;
  auto key = TSettingsKey::Open(TSettingsRoot::User,
                                "\\SOFTWARE\\Norvik\\Label Printer\\Page Setup", true);
  // The expected YSize 480 and Distance 24 below are MX and MY times 8 (60 → 480, 3 → 24).
  key->WriteInteger("MX", 60);
  key->WriteInteger("MY", 3);
  key->WriteInteger("M1", 2);
  // "M2" missing: both margins fall back to 0.
  TProgramWindows windows(std::make_unique<TBoxRecordingHost>());
  const TPageSettings& page = windows.fMain().Editor().Template.Settings;
  EXPECT_EQ(page.YSize, 480);
  EXPECT_EQ(page.Distance, 24);
  EXPECT_EQ(page.MarginLeft, 0);
  EXPECT_EQ(page.MarginTop, 0);
  // The page editor's height follows the template's YSize.
  EXPECT_EQ(windows.fMain().PageEditor1->height(), 480);
}

TEST(StartUp, TheWindowComesBackWithTheSizeItWasClosedWith) {
  TPrivateSettings settings;
  {
    TProgramWindows windows(std::make_unique<TBoxRecordingHost>());
    windows.fMain().show();
    // Each processEvents lets the show and the resize take effect before the next step, so close()
    // acts on the 700 x 560 window.
    QApplication::processEvents();
    windows.fMain().resize(700, 560);
    QApplication::processEvents();
    // close() returns true only if the window accepted closing.
    ASSERT_TRUE(windows.fMain().close());
  }
  // A new TProgramWindows on the same private settings opens at the size the first one was closed
  // with.
  TProgramWindows windows(std::make_unique<TBoxRecordingHost>());
  windows.fMain().show();
  QApplication::processEvents();
  EXPECT_EQ(windows.fMain().size(), QSize(700, 560));
}

TEST_F(MainWindowTest, TreeHasItsThreeFixedNodes) {
  QTreeWidget* tree = main().TreeView1;
  // One top-level root with the Templates and Graphics nodes under it. Both labels end with a
  // space, and both nodes start with no children.
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Label printer NORVIK RK31");
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), "Templates ");
  EXPECT_EQ(root->child(1)->text(0), "Graphics ");
  EXPECT_EQ(root->child(0)->childCount(), 0);
  EXPECT_EQ(root->child(1)->childCount(), 0);
  EXPECT_TRUE(root->isExpanded());
}

TEST_F(MainWindowTest, ActionsCarryTheirCaptionsHintsAndShortcuts) {
  struct Case {
    QAction* action;
    const char* caption;
    const char* hint;
    const char* shortcut;
  };
  TfMain& m = main();
  const Case cases[] = {
      {m.aNewTemplate, "&New", "Begin new template", "Ctrl+N"},
      {m.aLoadTempate, "&Open", "Load template", "Ctrl+O"},
      {m.aSave, "Sa&ve", "Save the template to its file", "Ctrl+S"},
      {m.aSaveTemplate, "&Save as", "Save Template", "Ctrl+Shift+S"},
      {m.aUploadGraphic, "Upload Graphic to Printer", "", "Ctrl+U"},
      {m.aPrint, "&Print", "Print current template", "Ctrl+P"},
      {m.aSaveToPrinter, "&Save template to printer", "Save template to printer", ""},
      {m.aLoadFromPrinter, "&Load template from Printer", "Load template from Printer", ""},
      {m.aLabel, "&Label", "Label", "Ctrl+T"},
      {m.aBarcode, "&Barcode", "Barcode", "Ctrl+B"},
      {m.aLine, "L&ine", "Line", "Ctrl+L"},
      {m.aBox, "Bo&x", "Box", "Ctrl+X"},
      {m.aImage, "&Image", "Image", "Ctrl+I"},
      {m.aClear, "aClear", "Selection tool", ""},
      {m.aDel, "aDel", "", "Ctrl+Del"},
      {m.aGetInfo, "&Get Printer Info", "Get printer info", "F5"},
      {m.aSetupComm, "Setup Communication", "", ""},
      {m.aTerminal, "&Terminal", "", ""},
      {m.aInitVars, "Initilize variables", "", ""},
      {m.Help, "How to ..", "", "F1"},
  };
  // An empty hint or shortcut in the table means none is set; QKeySequence("") is the empty
  // sequence.
  for (const auto& c : cases) {
    EXPECT_EQ(c.action->text(), c.caption);
    EXPECT_EQ(c.action->statusTip(), c.hint) << c.caption;
    EXPECT_EQ(c.action->shortcut(), QKeySequence(c.shortcut)) << c.caption;
  }
  // The text tool's menu item has a shortcut of its own besides the action's.
  auto* label_item = m.findChild<QAction*>("Label1");
  ASSERT_NE(label_item, nullptr);
  EXPECT_EQ(label_item->shortcut(), QKeySequence("Ctrl+A"));
}

TEST_F(MainWindowTest, MenusInOrder) {
  QStringList menus;
  for (QAction* a : main().menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Draw", "&View", "&Setup", "&Help"}));
  QStringList setup;
  for (QAction* a : main().SetupMenu->actions())
    if (!a->isSeparator()) setup << a->text();
  EXPECT_EQ(setup, QStringList({"Setup Communication", "&Get Printer Info", "Initilize variables",
                                "Set Active form", "&Terminal", "Show Monitor"}));
}

// The window builds its tools from the tool table: each row is an exclusive toggle that
// chooses its tool, on the tool bar and in the "Draw" menu in the table's order.
TEST_F(MainWindowTest, DrawingToolsFollowTheToolTable) {
  TfMain& m = main();
  QStringList bar_expected, menu_expected;
  // Walks EditTools() in table order. Triggering each action must check it and set the editor's
  // tool. Every row except the selection tool is also expected on the tool bar and in the Draw
  // menu.
  for (const TEditToolInfo& info : EditTools()) {
    SCOPED_TRACE(info.Action);
    auto* action = m.findChild<QAction*>(info.Action);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), info.Caption);
    action->trigger();
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(m.Editor().Tool, info.Tool);
    if (info.Tool == etNone) continue;  // the selection tool has its own button
    bar_expected << info.Action;
    // A row with no MenuItem name uses its action name in the menu.
    menu_expected << (info.MenuItem ? info.MenuItem : info.Action);
  }
  // Tools triggered after aLabel unchecked it, because the toggles are exclusive.
  EXPECT_FALSE(m.aLabel->isChecked()) << "one tool at a time";
  QStringList bar, menu;
  // Only checkable actions count; other buttons on ToolBar2 are not tools.
  for (QAction* a : m.ToolBar2->actions())
    if (a->isCheckable()) bar << a->objectName();
  QMenu* draw = nullptr;
  for (QAction* a : m.menuBar()->actions())
    if (a->text() == "&Draw") draw = a->menu();
  ASSERT_NE(draw, nullptr);
  // The tool items come first in the Draw menu, and the first separator ends them.
  for (QAction* a : draw->actions()) {
    if (a->isSeparator()) break;
    menu << a->objectName();
  }
  EXPECT_EQ(bar, bar_expected);
  EXPECT_EQ(menu, menu_expected);
  EXPECT_EQ(bar, QStringList({"aLine", "aBox", "aLabel", "aBarcode", "aImage"}));
}

TEST_F(MainWindowTest, DoubleClickOnTheDrawingToolBarRevealsShowMonitor) {
  EXPECT_FALSE(main().ShowMonitor1->isVisible());
  // A double click near the right end of the drawing tool bar, vertically centred.
  QTest::mouseDClick(main().ToolBar2, Qt::LeftButton, Qt::NoModifier,
                     QPoint(main().ToolBar2->width() - 3, main().ToolBar2->height() / 2));
  EXPECT_TRUE(main().ShowMonitor1->isVisible());
  main().move(120, 90);
  main().ShowMonitor1->trigger();
  EXPECT_TRUE(windows_->fDebug().isVisible());
  EXPECT_EQ(windows_->fDebug().windowTitle(), "Printer monitor");
  // Manhattan distance between the two centres, allowing a few pixels of difference.
  const QPoint off = windows_->fDebug().geometry().center() - main().geometry().center();
  EXPECT_LE(off.manhattanLength(), 4) << "centred on the main window";
  EXPECT_TRUE(windows_->fDebug().windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindowTest, AboutShowsTitleThenVersionLine) {
  main().AboutItem->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  const QStringList lines = host_->boxes[0].text.split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "Norvik Tessera");
  EXPECT_EQ(lines[1], "version :  1.5.1.1260.PRE-RELEASE  patch");
}

TEST_F(MainWindowTest, HostReachesTheStatusPanelsAndTheMonitor) {
  Host().SetStatus(1, "Saving to printer ...");
  Host().SetStatus(0, "Graphics : 8 block(s)");
  EXPECT_EQ(main().StatusText(1), "Saving to printer ...");
  EXPECT_EQ(main().StatusText(0), "Graphics : 8 block(s)");
  // The longest block count fits its panel.
  main().TreeView1->setCurrentItem(main().RootNode);
  main().TreeView1Click();
  const QLabel* panel = main().StatusPanels[0];
  EXPECT_TRUE(main().StatusText(0).startsWith("Label printer NORVIK RK31: 0 block(s)"));
  // The label with a four-digit count must fit the panel's content area.
  EXPECT_LE(panel->fontMetrics().horizontalAdvance(main().RootNode->text(0) + ": 9999 block(s)"),
            panel->contentsRect().width());
  // An action's hint shows in the first panel and leaves the second alone.
  QStatusTipEvent tip("Begin new template");
  // A status tip event, the kind Qt sends for an action's hint, changes panel 0 only.
  QApplication::sendEvent(&main(), &tip);
  EXPECT_EQ(main().StatusText(0), "Begin new template");
  EXPECT_EQ(main().StatusText(1), "Saving to printer ...");

  // Each Log entry starts on a new line and \r\n becomes \n, so the first entry's own line end
  // leaves an empty line before Answer>. The two non-ASCII bytes come out as the letters the
  // expected text shows.
  Host().Log("Command>FI\r\n");
  Host().Log("Answer>FI\r\n \xC0\xC1 10\r\n>");
  EXPECT_EQ(windows_->fDebug().Memo1->toPlainText(),
            QString::fromUtf8("Command>FI\n\nAnswer>FI\n АБ 10\n>"));
}

TEST_F(MainWindowTest, FirstWindowShowsTheWholePageAndNoEmptyButtons) {
  main().show();
  QApplication::processEvents();
  // The page (400 dots at 16 from the top) is in view without scrolling.
  EXPECT_GE(main().ScrollBox1->viewport()->height(), 16 + 400);
  for (QToolButton* button : main().ToolBar1->findChildren<QToolButton*>()) {
    if (!button->isVisible()) continue;
    // A visible tool button passes if it has an action, an icon or text.
    EXPECT_TRUE(button->defaultAction() || !button->icon().isNull() || !button->text().isEmpty())
        << button->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, NewTemplateAsksFirst) {
  // Nothing edited: the plain question.
  host_->answer = TConfirmResult::No;
  // Answering No keeps the current template.
  main().aNewTemplate->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Question);
  EXPECT_EQ(host_->boxes[0].text, "Begin new template ?");

  // Edited: "Save changes?" instead; Cancel keeps it, Discard drops it without more asking.
  main().Editor().Template.Elements.Add(std::make_unique<TPrinterLine>(8, 8));
  main().eTName->setText("Mine");
  host_->boxes.clear();
  // Cancel on Save changes? abandons the new template, so the element stays.
  host_->save_answer = TConfirmResult::Cancel;
  main().aNewTemplate->trigger();
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 1);
  // Discarding clears the elements, resets the name to Untitled and clears the modified flag
  // without asking again. That makes two boxes in all since the clear: Cancel's and this one.
  host_->save_answer = TConfirmResult::No;
  main().aNewTemplate->trigger();
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[1].kind, TQtHost::TBoxKind::SaveChanges);
  EXPECT_TRUE(host_->boxes[1].text.contains("Save changes?"));
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 0);
  EXPECT_EQ(main().eTName->text(), "Untitled");
  EXPECT_FALSE(main().IsModified());
}

TEST_F(MainWindowTest, TemplateFileRoundTripAndABadFileChangesNothing) {
  const std::string dir = settings_.Dir();
  const std::string good = dir + "/good.txt";
  {
    std::ofstream out(good, std::ios::binary);
    // Two of these lines become elements, the count checked below, and Q320 gives YSize 320.
    out << "FS\"LABEL1\"\r\nD9\r\nI1\r\nZT\r\nQ320,24\r\nR0,0\r\nLO16,16,100,0\r\nX8,8,2,200,"
           "100\r\nFE\r\n";
  }
  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(good)));
  EXPECT_EQ(main().eTName->text(), "LABEL1");
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 2);
  EXPECT_EQ(main().Editor().Template.Settings.YSize, 320);
  EXPECT_EQ(main().PageEditor1->height(), 320);

  const std::string bad = dir + "/bad.txt";
  {
    std::ofstream out(bad, std::ios::binary);
    out << "FS\"OTHER\"\r\nLO16,16,100,0\r\nX8,8,2,2o0,100\r\nFE\r\n";
  }
  EXPECT_FALSE(main().OpenTemplateFile(QString::fromStdString(bad)));
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_TRUE(host_->boxes[0].text.contains("'2o0' is not a valid integer value"));
  EXPECT_TRUE(host_->boxes[0].text.contains("line 3: X8,8,2,2o0,100"));
  // The failed open leaves the previous template as it was, name and elements.
  EXPECT_EQ(main().eTName->text(), "LABEL1");
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 2);
  // A missing file fails too and changes nothing.
  EXPECT_FALSE(main().OpenTemplateFile(QString::fromStdString(dir + "/missing.txt")));
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 2);

  const std::string copy = dir + "/copy.txt";
  main().eTName->setText("COPY");
  // Saving writes the name from eTName and the other lines as they were read, byte for byte with
  // CRLF line ends.
  ASSERT_TRUE(main().SaveTemplateFile(QString::fromStdString(copy)));
  std::ifstream in(copy, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "FS\"COPY\"\r\nD9\r\nI1\r\nZT\r\nQ320,24\r\nR0,0\r\nLO16,16,100,0\r\nX8,8,2,200,"
            "100\r\nFE\r\n");
}

}  // namespace
}  // namespace tessera
