// The printer inventory in the main window's tree, against the virtual printer over a
// pseudo-terminal: refresh, block counts, the pop-up menu, delete and PCX save.

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../image/PcxFixture.h"
#include "GuiTestSupport.h"
#include "app/Application.h"
#include "app/InventoryItem.h"
#include "commands/PrinterCommands.h"
#include "commands/TemplateText.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/GraphicTransfer.h"
#include "link/Inventory.h"
#include "model/Template.h"
#include "support/AttachedPrinter.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

using testing::ReadFile;
using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

// Makes count bytes of filler in which byte i is seed + 7·i, wrapped to char. For example, seed
// 'L' (76) gives 'L', then 'S' (83), then 'Z' (90).
std::string Bytes(size_t count, char seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

// A two-colour picture of 1,101 bytes (5 blocks): only whole pictures are saved.
std::string Seal() {
  return testing::OneBitPcx(testing::NoisePicture(64, 90, 3));
}

// Collects the first-column text of each direct child in tree order, so a node's whole listing is
// compared as one vector.
std::vector<QString> Children(const QTreeWidgetItem* node) {
  std::vector<QString> texts;
  for (int i = 0; i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0));
  return texts;
}

// The printer holds graphics LOGO (3 blocks) and SEAL (5 blocks) and the 2-block form SHIP.
class InventoryTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVirtualPrinterOptions options;
    // The virtual printer keeps its stored objects under the test's private directory.
    options.store_dir = settings_.Dir() + "/store";
    // Attaches the printer; it stays attached until TearDown resets it, after the windows are
    // gone.
    attached_.emplace(options);

    UploadGraphic(CPrinter(), "LOGO", Bytes(700, 'L'), kNoPanel);
    UploadGraphic(CPrinter(), "SEAL", Seal(), kNoPanel);
    TTemplate label;
    // Twelve text lines at 24-dot steps (y = 16 up to 16 + 24·11 = 280) make the form large enough
    // to take two blocks, which the asserts below check.
    std::string text = "FS\"SHIP\"\r\nQ400,40\r\n";
    for (int i = 0; i < 12; ++i)
      text += "A16," + std::to_string(16 + 24 * i) + ",0,2,1,1,N,\"LINE\"\r\n";
    ReadTemplateInto(label, text + "FE\r\n");
    StoreTemplate(CPrinter(), label, "SHIP");
    // Reads the inventory straight over the link before any window exists, so a fixture that went
    // wrong stops here and not inside a test.
    const TPrinterInventory listed = ReadPrinterInventory(CPrinter());
    ASSERT_TRUE(listed.Ok) << listed.Failure;
    ASSERT_EQ(listed.Forms.size(), 1u);
    ASSERT_EQ(listed.Forms[0].Size, 2) << "the fixture's form must take two blocks";

    auto host = std::make_unique<TBoxRecordingHost>();
    // host_ keeps a raw pointer to the host whose ownership moves into TProgramWindows; it is
    // valid only while windows_ lives.
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().show();
    // The clicks below need the tree on screen, so SetUp waits until the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
  }
  // Destroys the windows before the attached printer, the reverse of the order SetUp made them in.
  void TearDown() override {
    windows_.reset();
    attached_.reset();
  }

  TfMain& main() { return windows_->fMain(); }

  // Finds a direct child by its text, or returns null; the tests assert on the result before using
  // it.
  QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i) {
      if (parent->child(i)->text(0) == text) return parent->child(i);
    }
    return nullptr;
  }

  // A left click on the node, as the user makes it.
  void Click(QTreeWidgetItem* node) {
    // Scrolls first so the node's rectangle lies inside the viewport when the click lands on its
    // centre.
    QTreeWidget* tree = main().TreeView1;
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(node).center());
  }

  // Runs the popup's preparation handler without showing the menu and reports the enabled state of
  // its first five actions. As the tests use them, index 3 is the delete command and index 4 is
  // the PCX save.
  std::vector<bool> PopupEnabled() {
    main().PopupMenu1Popup();
    std::vector<bool> enabled;
    const QList<QAction*> items = main().PopupMenu1->actions();
    for (int i = 0; i < 5; ++i) enabled.push_back(items[i]->isEnabled());
    return enabled;
  }

  TPrivateSettings settings_;
  std::optional<testing::TAttachedPrinter> attached_;
  TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

// aGetInfo is the refresh. It lists the printer's objects under the fixed nodes and puts the free
// space in status panel 1.
TEST_F(InventoryTreeTest, RefreshFillsTheTreeAndClicksShowBlockCounts) {
  main().aGetInfo->trigger();

  EXPECT_EQ(Children(main().GraphicsNode), (std::vector<QString>{"LOGO", "SEAL"}));
  EXPECT_EQ(Children(main().TemplatesNode), std::vector<QString>{"SHIP"});
  const TPrinterFileInfo* logo = FileInfoOf(Child(main().GraphicsNode, "LOGO"));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->Kind, TPrinterFileInfo::kGraphic);
  EXPECT_TRUE(Child(main().GraphicsNode, "LOGO")->icon(0).isNull());
  EXPECT_TRUE(main().StatusText(1).startsWith("Free space : "));
  EXPECT_TRUE(main().StatusText(1).endsWith(" blocks"));

  struct Case {
    QTreeWidgetItem* node;
    const char* status;
  };
  // The root's 10 blocks are templates 2 + graphics 8, and graphics 8 is LOGO 3 + SEAL 5, the
  // sizes the fixture stored.
  const Case cases[] = {
      {main().RootNode, "Label printer NORVIK RK31: 10 block(s)"},
      {main().TemplatesNode, "Templates : 2 block(s)"},
      {main().GraphicsNode, "Graphics : 8 block(s)"},
      {Child(main().GraphicsNode, "SEAL"), "SEAL: 5 block(s)"},
      {Child(main().TemplatesNode, "SHIP"), "SHIP: 2 block(s)"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.node, nullptr) << c.status;
    Click(c.node);
    EXPECT_EQ(main().StatusText(0), c.status);
  }
}

TEST_F(InventoryTreeTest, RefreshingTwiceKeepsOneNodePerObject) {
  main().aGetInfo->trigger();
  main().aGetInfo->trigger();
  EXPECT_EQ(main().GraphicsNode->childCount(), 2);
  EXPECT_EQ(main().TemplatesNode->childCount(), 1);
  // Refreshing twice shows no message box, and the listing is replaced rather than appended.
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(InventoryTreeTest, PopupOffersWhatFitsTheSelectedNode) {
  // Before any selection every command is disabled.
  EXPECT_EQ(PopupEnabled(), (std::vector<bool>{false, false, false, false, false}));
  main().aGetInfo->trigger();
  // The same action is kept across the clicks; its text is rewritten to name the selected object.
  QAction* delete_item = main().PopupMenu1->actions()[3];

  Click(Child(main().TemplatesNode, "SHIP"));
  // A template enables the first four commands but not PCX save. A graphic, below, turns this
  // round: only delete and PCX save are enabled.
  EXPECT_EQ(PopupEnabled(), (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(delete_item->text(), "&Delete template SHIP from Printer");

  Click(Child(main().GraphicsNode, "LOGO"));
  EXPECT_EQ(PopupEnabled(), (std::vector<bool>{false, false, false, true, true}));
  EXPECT_EQ(delete_item->text(), "&Delete graphic LOGO from Printer");

  // The root and the Graphics node are not stored objects, so every command stays disabled for
  // them.
  for (QTreeWidgetItem* fixed : {main().RootNode, main().GraphicsNode}) {
    Click(fixed);
    EXPECT_EQ(PopupEnabled(), (std::vector<bool>{false, false, false, false, false}));
  }
}

TEST_F(InventoryTreeTest, DeleteAsksThenRemovesAndListsAgain) {
  main().aGetInfo->trigger();
  Click(Child(main().GraphicsNode, "LOGO"));

  // Answering No leaves LOGO listed. That refusal's box is boxes[0], so the confirmed delete below
  // records boxes[1].
  host_->answer = TConfirmResult::No;
  main().aDelete->trigger();
  EXPECT_NE(Child(main().GraphicsNode, "LOGO"), nullptr);

  host_->answer = TConfirmResult::Yes;
  Click(Child(main().GraphicsNode, "LOGO"));
  main().aDelete->trigger();
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[1].text, "Delete this graphic (LOGO) ?");
  EXPECT_EQ(Children(main().GraphicsNode), std::vector<QString>{"SEAL"});

  Click(Child(main().TemplatesNode, "SHIP"));
  main().aDelete->trigger();
  EXPECT_EQ(host_->boxes.back().text, "Delete this template (SHIP) ?");
  // After each confirmed delete the tree is listed again from the printer, so the removed object
  // is gone from it.
  EXPECT_EQ(main().TemplatesNode->childCount(), 0);
}

TEST_F(InventoryTreeTest, SavePcxWritesTheStoredBytesWithThePrinterCommandsDisabledMeanwhile) {
  main().aGetInfo->trigger();
  Click(Child(main().GraphicsNode, "SEAL"));
  QString proposed;
  const std::string path = settings_.Dir() + "/seal.pcx";
  // Replaces the file question: it captures the name proposed to the user and answers with the
  // target path.
  main().AskPcxFileName = [&](const QString& name) {
    proposed = name;
    return QString::fromStdString(path);
  };
  bool disabled_meanwhile = false;
  // Status updates arrive while the transfer runs, so the sink samples at each one whether both
  // the refresh action and the central widget are disabled. Once that is true, the flag stays
  // true.
  host_->SetStatusSink([&](int, const QString&) {
    disabled_meanwhile = disabled_meanwhile ||
                         (!main().aGetInfo->isEnabled() && !main().centralWidget()->isEnabled());
  });

  main().PopupMenu1Popup();
  main().PopupMenu1->actions()[4]->trigger();

  EXPECT_EQ(proposed, "SEAL.PCX");
  // The saved file equals the bytes uploaded in SetUp: the whole stored picture, with nothing cut
  // or added.
  EXPECT_EQ(ReadFile(path), Seal());
  EXPECT_TRUE(disabled_meanwhile);
  EXPECT_TRUE(main().aGetInfo->isEnabled());
  EXPECT_TRUE(main().centralWidget()->isEnabled());

  // A failing import leaves the window enabled too.
  attached_->Printer().Stop();
  main().PopupMenu1Popup();
  main().PopupMenu1->actions()[4]->trigger();
  EXPECT_TRUE(main().aGetInfo->isEnabled());
  EXPECT_EQ(host_->boxes.size(), 1u);
}

// The first refresh fills the tree. Stopping the printer before the second shows that a failed
// refresh clears the objects listed before.
TEST_F(InventoryTreeTest, NoPrinterSaysSoAndLeavesTheFixedNodesOnly) {
  main().aGetInfo->trigger();
  attached_->Printer().Stop();
  main().aGetInfo->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Error);
  // The box shows the text's two lines.
  EXPECT_EQ(host_->boxes[0].text,
            "Printer not found !\nCheck out printer power or communication cable !");
  EXPECT_EQ(main().GraphicsNode->childCount(), 0);
  EXPECT_EQ(main().TemplatesNode->childCount(), 0);
}

}  // namespace
}  // namespace tessera
