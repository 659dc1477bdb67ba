// Storing a long form in the printer: the window keeps working, shows how far it got and
// stops on Cancel or Escape; the tree follows every store and delete by itself.

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "commands/TemplateText.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "link/Inventory.h"
#include "platform/Errors.h"
#include "qtsupport/Cp1251.h"
#include "support/AttachedPrinter.h"

namespace tessera {
namespace {

// A form of `count` elements; 100 make a long one of 107 lines.
std::string LongForm(const std::string& name, int count = 100) {
  // The six header lines, `count` elements and the closing FE make count + 7 lines, so the default
  // 100 gives the 107 that CancelAtLine's check expects, and UseShortForm's 5 gives 12.
  std::vector<std::string> lines = {"FS\"" + name + "\"", "D9", "I1", "ZT", "Q400,24", "R0,0"};
  for (int i = 0; i < count; ++i)
    lines.push_back(Format("A%d,%d,0,1,1,1,N,\"Line %d\"", 8 + (i % 4) * 100, 8 + (i / 4) * 12, i));
  lines.push_back("FE");
  return JoinTemplateLines(lines);
}

class StoreProgressTest : public ::testing::Test {
 protected:
  // Each test gets its own virtual printer, storing under this test's private settings directory.
  // The window is shown and must become active before the long form is loaded and named LONG,
  // since some tests click into it or send keys to it.
  void SetUp() override {
    TVirtualPrinterOptions options;
    options.store_dir = settings_.Dir() + "/store";
    attached_.emplace(options);
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    ReadTemplateInto(main().Editor().Template, LongForm("LONG"));
    main().Editor().Paint();
    main().eTName->setText("LONG");
  }
  // The windows are destroyed before the attached printer, the reverse of the order SetUp made
  // them in.
  void TearDown() override {
    windows_.reset();
    attached_.reset();
  }
  TfMain& main() { return windows_->fMain(); }
  // Where the length does not matter, a short form keeps the test quick.
  void UseShortForm() {
    ReadTemplateInto(main().Editor().Template, LongForm("LONG", 5));
    main().Editor().Paint();
  }

  // Asks the printer itself over a separate transient link to the virtual printer's device path,
  // so the test checks what is really stored, independent of the tree.
  std::vector<std::string> StoredForms() {
    TCPrinter link(TCPrinter::TSettingsMode::Transient);
    link.DevicePath = attached_->Printer().DevicePath();
    std::vector<std::string> names;
    for (const auto& form : ReadPrinterInventory(link).Forms) names.push_back(form.Name);
    return names;
  }
  // Reads the first column of each child of the Templates node, for comparing against StoredForms.
  QStringList TreeForms() {
    QStringList names;
    for (int i = 0; i < main().TemplatesNode->childCount(); ++i)
      names << main().TemplatesNode->child(i)->text(0);
    return names;
  }
  // Clicks Cancel once the progress bar has passed `line`, as a user watching it would.
  void CancelAtLine(int line) {
    // Acts only when the bar takes exactly the value `line`, and only once. It notes whether the
    // bar was visible with the long form's maximum of 107. The click is queued with a zero-delay
    // timer, so it reaches the button from the event loop during the transfer rather than from
    // inside the valueChanged emission. If the bar never takes that exact value, no cancel
    // happens.
    QObject::connect(
        main().JobProgress, &QProgressBar::valueChanged, main().JobProgress,
        [this, line](int value) {
          if (value != line || cancel_clicked_) return;
          cancel_clicked_ = true;
          progress_seen_ = main().JobProgress->isVisible() && main().JobProgress->maximum() == 107;
          QTimer::singleShot(0, main().bCancelJob,
                             [this] { QTest::mouseClick(main().bCancelJob, Qt::LeftButton); });
        });
  }

  testing::TPrivateSettings settings_;
  std::optional<testing::TAttachedPrinter> attached_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
  bool progress_seen_ = false;
  bool cancel_clicked_ = false;
};

TEST_F(StoreProgressTest, AStoreShowsProgressAndTheTreeFollowsWithoutF5) {
  main().aSaveToPrinter->trigger();
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_EQ(main().StatusText(1), "Saved to printer.");
  EXPECT_EQ(StoredForms(), std::vector<std::string>{"LONG"});
  EXPECT_EQ(TreeForms(), QStringList{"LONG"});
  EXPECT_FALSE(main().bCancelJob->isVisible());
}

TEST_F(StoreProgressTest, CancelMidwayStopsAndSaysThePrinterHoldsNoForm) {
  // The first store leaves an old copy, so the cancelled second store must also show that the old
  // copy is gone.
  main().aSaveToPrinter->trigger();  // an old copy to lose
  ASSERT_EQ(StoredForms(), std::vector<std::string>{"LONG"});
  CancelAtLine(40);
  main().aSaveToPrinter->trigger();
  EXPECT_TRUE(progress_seen_);
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Information);
  EXPECT_TRUE(host_->boxes[0].text.contains("cancelled after 40 of 107 lines"))
      << host_->boxes[0].text.toStdString();
  EXPECT_TRUE(host_->boxes[0].text.contains("now holds no form \"LONG\""));
  // Nothing half-stored remains, the printer left its form input, and the tree says so.
  EXPECT_TRUE(StoredForms().empty());
  EXPECT_TRUE(TreeForms().isEmpty());
  host_->boxes.clear();
  // A third store succeeding shows that the cancel left the printer able to take forms again.
  main().aSaveToPrinter->trigger();
  EXPECT_TRUE(host_->boxes.empty()) << host_->boxes.front().text.toStdString();
  EXPECT_EQ(StoredForms(), std::vector<std::string>{"LONG"});
}

TEST_F(StoreProgressTest, EscapeBeforeTheOldCopyIsDeletedKeepsIt) {
  UseShortForm();
  main().aSaveToPrinter->trigger();
  ASSERT_EQ(StoredForms(), std::vector<std::string>{"LONG"});
  // The zero-delay timer fires once the store is underway and handling events; with the short
  // form, the Escape arrives before the old copy is removed, so the printer keeps it and the
  // status text says nothing changed.
  QTimer::singleShot(0, &main(), [this] { QTest::keyClick(&main(), Qt::Key_Escape); });
  main().aSaveToPrinter->trigger();
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_EQ(main().StatusText(1), "Saving to printer cancelled; the printer was not changed.");
  EXPECT_EQ(StoredForms(), std::vector<std::string>{"LONG"});
}

TEST_F(StoreProgressTest, ADeleteClearsTheSizeShownForTheDeletedForm) {
  UseShortForm();
  main().aSaveToPrinter->trigger();
  ASSERT_EQ(TreeForms(), QStringList{"LONG"});
  QTreeWidgetItem* node = main().TemplatesNode->child(0);
  main().TreeView1->setCurrentItem(node);
  // The click selects the node the way a user would, which puts its "LONG: " size text in status
  // panel 0.
  QTest::mouseClick(main().TreeView1->viewport(), Qt::LeftButton, {},
                    main().TreeView1->visualItemRect(node).center());
  ASSERT_TRUE(main().StatusText(0).startsWith("LONG: ")) << main().StatusText(0).toStdString();
  // The confirm host answers Yes, so the delete goes through without a dialog.
  host_->answer = TConfirmResult::Yes;
  main().aDelete->trigger();
  EXPECT_TRUE(TreeForms().isEmpty());
  EXPECT_FALSE(main().StatusText(0).startsWith("LONG"));
}

}  // namespace
}  // namespace tessera
