// The designer while a printer command runs: the window handles events at the transfer's
// progress points, so everything a user can reach from there is pressed mid-transfer. No
// second command may start inside the first, and Cancel / Escape stop the transfer.

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "app/InventoryItem.h"
#include "commands/TemplateText.h"
#include "dialogs/PageSetupDialog.h"
#include "link/CPrinter.h"
#include "link/CommPort.h"
#include "link/widgets/CommSetupDialog.h"
#include "link/widgets/TerminalWindow.h"
#include "platform/Errors.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

// A printer that echoes every line and answers it with its prompt (listings with their
// free memory). A port is one exchange; more than one
// alive at a time means a command ran inside another. Like the link, it stops with
// ECancelled once the user asked to cancel.
struct TLine {
  int alive = 0;
  int most_alive = 0;
  int exchanges = 0;
  std::string sent;
  // Said instead of the prompt after "?": the printer asking for a variable.
  std::string question;
  // Lines starting with this are refused with "ERROR".
  std::string refused;
};

class TPromptPort : public TCommPort {
 public:
  explicit TPromptPort(TLine& line) : TCommPort(std::string(), 9600), line_(line) {
    ++line_.exchanges;
    line_.most_alive = std::max(line_.most_alive, ++line_.alive);
  }
  ~TPromptPort() override { --line_.alive; }
  void Open() override {}
  void Close() override {}
  void Purge() override {}
  void Write(const uint8_t* buffer, int32_t count) override {
    const std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    line_.sent += text;
    pending_ += text;  // the printer echoes what it hears
    if (text.rfind("?\r\n", 0) == 0 && !line_.question.empty()) {
      pending_ += line_.question;
    } else if (!line_.refused.empty() && text.rfind(line_.refused, 0) == 0) {
      pending_ += "ERROR\r\n>\r";
    } else if (text.rfind("FI\r\n", 0) == 0 || text.rfind("GI\r\n", 0) == 0) {
      pending_ += "Listing\r\nFree: 4000\r\n>\r";
    } else if (text.find('\n') != std::string::npos) {
      pending_ += "\r\n>\r";
    }
  }
  void Read(uint8_t* buffer, int32_t count) override {
    if (Host().CancelRequested()) throw ECancelled("Stopped by the user.");
    for (int32_t i = 0; i < count; ++i) {
      if (pending_.empty()) throw ECommError("D", "quiet");
      buffer[i] = static_cast<uint8_t>(pending_[0]);
      pending_.erase(0, 1);
    }
  }

 private:
  TLine& line_;
  std::string pending_;
};

// Runs a hook at each progress point of a transfer, before the window handles its events.
class THookedHost : public TBoxRecordingHost {
 public:
  std::function<void()> at_progress;
  int progress_points = 0;
  void ProcessEvents() override {
    ++progress_points;
    if (at_progress) {
      auto hook = std::move(at_progress);  // once per transfer is enough
      hook();
    }
    TQtHost::ProcessEvents();
  }
};

// Enough lines for a print to pass several progress points.
std::vector<std::string> LongTemplate() {
  std::vector<std::string> lines = {"FS\"LONG\"", "D9", "I1", "ZT", "Q120,24", "R0,0"};
  for (int i = 0; i < 8; ++i)
    lines.push_back("A16," + std::to_string(16 + i * 4) + ",0,2,1,1,N,\"X\"");
  lines.push_back("FE");
  return lines;
}

class PrinterJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_printer_ = std::make_unique<TProgramPrinter>();
    CPrinter().PortFactory = [this] { return std::make_unique<TPromptPort>(line_); };
    auto host = std::make_unique<THookedHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().AskPrintCounts = [] { return std::optional<TPrintCounts>(TPrintCounts{}); };
    main().AskValue = [](const std::string&) { return std::optional<std::string>("1"); };
    main().AskPcxFileName = [this](const QString&) {
      return QString::fromStdString(settings_.Dir() + "/x.pcx");
    };
    ReadTemplateInto(main().Editor().Template, JoinTemplateLines(LongTemplate()));
    main().Editor().Paint();
    main().eTName->setText("LONG");
    // A stored form and a graphic in the tree, for the commands that need a selection.
    new TPrinterFileItem(main().TemplatesNode,
                         TPrinterFileInfo("FORM", 1, TPrinterFileInfo::kForm));
    new TPrinterFileItem(main().GraphicsNode,
                         TPrinterFileInfo("LOGO", 1, TPrinterFileInfo::kGraphic));
    main().TreeView1->setCurrentItem(main().TemplatesNode->child(0));
  }
  void TearDown() override {
    windows_.reset();
    program_printer_.reset();
  }

  TfMain& main() { return windows_->fMain(); }

  // Everything that talks to the printer, through its action and through its slot.
  void PressEveryPrinterCommand() {
    TfMain& m = main();
    for (QAction* action :
         {m.aSaveToPrinter, m.aLoadFromPrinter, m.aPrint, m.aPPrint, m.aActiveTemplate, m.aInitVars,
          m.aGetInfo, m.aDelete, m.aUploadGraphic, m.aTerminal, m.aSetupComm, m.aPageSetup,
          m.aNewTemplate, m.aLoadTempate})
      action->trigger();
    for (QAction* item : m.PopupMenu1->actions()) item->trigger();
    m.aSaveToPrinterExecute();
    m.aLoadFromPrinterExecute();
    m.aPrintExecute();
    m.aPPrintExecute();
    m.aActiveTemplateExecute();
    m.aInitVarsExecute();
    m.aGetInfoExecute();
    m.aDeleteExecute();
    m.ImportPCXfromprinter1Click();
    m.SavePcxFromPrinter(m.GraphicsNode->child(0), "/tmp/never-written.pcx");
    // The dialogs that talk to the printer refuse too.
    TPageSettings page;
    TfPageSetup setup(page, psmFull, &m);
    setup.Update->click();
    TfTerminal terminal(CPrinter(), &m);
    terminal.cbCommand->setEditText("FI");
    QTest::keyClick(terminal.cbCommand->lineEdit(), Qt::Key_Return);
    TfCommSetup comm(&m);
    comm.btnAuto->click();
  }

  TPrivateSettings settings_;
  TLine line_;
  std::unique_ptr<TProgramPrinter> program_printer_;
  THookedHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

// Each printer command, with every other one pressed from inside its transfer.
TEST_F(PrinterJobTest, NoCommandStartsInsideAnotherOnesTransfer) {
  struct Case {
    const char* name;
    std::function<void(TfMain&)> run;
  };
  const std::vector<Case> cases = {
      {"print", [](TfMain& m) { m.aPrint->trigger(); }},
      {"store", [](TfMain& m) { m.aSaveToPrinter->trigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_ = TLine{};
    host_->boxes.clear();
    bool busy_inside = false, actions_off = false, cancel_shown = false;
    host_->at_progress = [&] {
      busy_inside = TPrinterActivity::Instance().Busy() && QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::BusyCursor;
      actions_off = !main().aGetInfo->isEnabled() && !main().aPrint->isEnabled() &&
                    !main().menuBar()->isEnabled() && !main().centralWidget()->isEnabled();
      cancel_shown = main().bCancelJob->isVisibleTo(&main()) && main().bCancelJob->isEnabled() &&
                     main().JobProgress->isVisibleTo(&main());
      const int before = line_.exchanges;
      PressEveryPrinterCommand();
      EXPECT_EQ(line_.exchanges, before) << "a command talked to the printer mid-transfer";
    };
    c.run(main());
    EXPECT_TRUE(busy_inside);
    EXPECT_TRUE(actions_off);
    EXPECT_TRUE(cancel_shown);
    EXPECT_EQ(line_.most_alive, 1);
    EXPECT_GE(line_.exchanges, 1);
    for (const auto& box : host_->boxes) ADD_FAILURE() << box.text.toStdString();
    // Afterwards everything is back.
    EXPECT_FALSE(TPrinterActivity::Instance().Busy());
    EXPECT_TRUE(main().aGetInfo->isEnabled());
    EXPECT_TRUE(main().menuBar()->isEnabled());
    EXPECT_TRUE(main().centralWidget()->isEnabled());
    EXPECT_FALSE(main().bCancelJob->isVisibleTo(&main()));
    EXPECT_FALSE(main().JobProgress->isVisibleTo(&main()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(PrinterJobTest, TheProgressBarFollowsTheUploadsPercentages) {
  std::vector<int> values;
  host_->SetStatusSink([&](int panel, const QString& text) {
    main().SetStatusText(panel, text);
    if (panel == 1 && main().JobProgress->maximum() == 100)
      values.push_back(main().JobProgress->value());
  });
  main().aPrint->trigger();
  ASSERT_GE(values.size(), 5u);
  EXPECT_EQ(values.front(), 0);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_GT(values.back(), 50);
  EXPECT_EQ(main().StatusText(1), "Printed.");
}

TEST_F(PrinterJobTest, CancelStopsAPrintOrAStoreAndSaysSoWithoutAnErrorBox) {
  struct Case {
    const char* name;
    QAction* TfMain::*action;
    std::function<void(TfMain&)> cancel;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"button, print", &TfMain::aPrint, [](TfMain& m) { m.bCancelJob->click(); },
       "Printing cancelled."},
      {"button, store", &TfMain::aSaveToPrinter, [](TfMain& m) { m.bCancelJob->click(); },
       "Saving to printer cancelled; the printer was not changed."},
      {"escape, print", &TfMain::aPrint,
       [](TfMain& m) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(m.TreeView1, &press);
       },
       "Printing cancelled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_ = TLine{};
    host_->boxes.clear();
    host_->at_progress = [&] { c.cancel(main()); };
    (main().*c.action)->trigger();
    EXPECT_TRUE(host_->boxes.empty()) << host_->boxes.front().text.toStdString();
    EXPECT_EQ(main().StatusText(1), c.status);
    EXPECT_EQ(line_.sent.find("P1,1"), std::string::npos) << "printed after the cancel";
    EXPECT_FALSE(TPrinterActivity::Instance().Busy());
    EXPECT_TRUE(main().aPrint->isEnabled());
  }
}

TEST_F(PrinterJobTest, DecliningAVariableValueCancelsThePrintCleanly) {
  line_.question = "\r\nORDER?";
  std::vector<std::string> asked;
  main().AskValue = [&](const std::string& prompt) -> std::optional<std::string> {
    asked.push_back(prompt);
    return std::nullopt;
  };
  main().aPrint->trigger();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(host_->boxes.empty()) << host_->boxes.front().text.toStdString();
  EXPECT_EQ(main().StatusText(1), "Printing cancelled.");
  EXPECT_EQ(line_.sent.find("P1,1"), std::string::npos);
  // The empty line that ends the printer's questions went out last.
  EXPECT_TRUE(line_.sent.size() >= 4 && line_.sent.substr(line_.sent.size() - 4) == "\r\n\r\n")
      << line_.sent;
}

// Commands on stored objects apply to a selected stored object of the right kind only:
// never to the fixed nodes (which once sent FR"Templates ").
TEST_F(PrinterJobTest, TreeCommandsNeedAStoredObjectOfTheirKind) {
  struct Case {
    const char* name;
    QTreeWidgetItem* TfMain::*node;
    int child;  // -1: the node itself
    QAction* TfMain::*action;
  };
  const Case cases[] = {
      {"activate the Templates node", &TfMain::TemplatesNode, -1, &TfMain::aActiveTemplate},
      {"print the Templates node", &TfMain::TemplatesNode, -1, &TfMain::aPPrint},
      {"view the Templates node", &TfMain::TemplatesNode, -1, &TfMain::aLoadFromPrinter},
      {"delete the Graphics node", &TfMain::GraphicsNode, -1, &TfMain::aDelete},
      {"delete the printer node", &TfMain::RootNode, -1, &TfMain::aDelete},
      {"activate a graphic", &TfMain::GraphicsNode, 0, &TfMain::aActiveTemplate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_ = TLine{};
    QTreeWidgetItem* node = main().*c.node;
    main().TreeView1->setCurrentItem(c.child < 0 ? node : node->child(c.child));
    (main().*c.action)->trigger();
    EXPECT_EQ(line_.exchanges, 0);
  }
  EXPECT_TRUE(host_->boxes.empty());
  // With the stored form selected the command does go out, with the form's own name.
  main().TreeView1->setCurrentItem(main().TemplatesNode->child(0));
  main().aActiveTemplate->trigger();
  EXPECT_NE(line_.sent.find("FR\"FORM\""), std::string::npos) << line_.sent;
}

// A line the printer refuses leaves an incomplete form in it: that is a failure, shown with
// an error icon and never followed by a success text.
TEST_F(PrinterJobTest, ARefusedStoreEndsInAnErrorNotInSuccess) {
  line_.refused = "A16,20";
  std::vector<QString> statuses;
  host_->SetStatusSink([&](int panel, const QString& text) {
    if (panel == 1) statuses.push_back(text);
    main().SetStatusText(panel, text);
  });
  main().aSaveToPrinter->trigger();
  ASSERT_FALSE(host_->boxes.empty());
  EXPECT_EQ(host_->boxes.back().kind, TQtHost::TBoxKind::Error);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Saving to printer failed.");
  EXPECT_FALSE(main().StatusText(1).startsWith("Saved to printer"));
}

TEST_F(PrinterJobTest, AFailureIsAnErrorBoxAndEscapeOutsideAJobDoesNothing) {
  CPrinter().PortFactory = [] { return std::unique_ptr<TCommPort>(); };  // no printer
  main().aPrint->trigger();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Error);
  EXPECT_NE(main().StatusText(1), "Printing cancelled.");
  // A cancel request outside a job is not remembered for the next one.
  TPrinterActivity::Instance().RequestCancel();
  EXPECT_FALSE(TPrinterActivity::Instance().CancelRequested());
}

TEST_F(PrinterJobTest, ClosingTheWindowMidTransferCancelsAndClosesAfterwards) {
  QApplication::setQuitOnLastWindowClosed(false);
  main().show();
  host_->at_progress = [&] { main().close(); };
  main().aPrint->trigger();
  EXPECT_EQ(main().StatusText(1), "Printing cancelled.");
  QTest::qWait(20);  // the close comes once the transfer has unwound
  EXPECT_FALSE(main().isVisible());
}

}  // namespace
}  // namespace tessera
