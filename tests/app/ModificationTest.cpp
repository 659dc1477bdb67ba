// Work is never thrown away unasked: the caption shows the file and a modified mark, and
// New, Open, Exit and viewing a stored form ask "Save changes?" first. Also what a newly
// drawn element gets from "Set Default", and where the file dialogs start.

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "app/InventoryItem.h"
#include "dialogs/PropertyDialog.h"
#include "link/CPrinter.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "platform/SettingsStore.h"
#include "qtsupport/Cp1251.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

const char* const kCaption = "Norvik Tessera  1.5.1.1260.PRE-RELEASE ";

class ModificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().AskTemplateFileName = [this](bool save, const QString& proposed) {
      asked_save_ = save;
      proposed_ = proposed;
      return answer_path_;
    };
  }
  TfMain& main() { return windows_->fMain(); }

  std::string File(const char* name, const std::string& text) {
    const std::string path = settings_.Dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void Edit() {
    main().Editor().Template.Elements.Add(std::make_unique<TPrinterLine>(8, 8));
    main().UpdateCaption();
  }

  TPrivateSettings settings_;
  TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
  QString answer_path_, proposed_;
  bool asked_save_ = false;
};

const std::string kLabel =
    "FS\"LABEL1\"\r\nD9\r\nI1\r\nZT\r\nQ600,24\r\nR0,0\r\nLO16,16,100,0\r\nFE\r\n";

TEST_F(ModificationTest, CaptionShowsFileAndModifiedMarkAfterTheProgramsOwn) {
  EXPECT_EQ(main().windowTitle(), kCaption);
  EXPECT_FALSE(main().IsModified());
  Edit();
  EXPECT_EQ(main().windowTitle(), QString(kCaption) + " - Untitled *");

  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(File("label.txt", kLabel))));
  EXPECT_EQ(main().windowTitle(), QString(kCaption) + " - label.txt");
  EXPECT_FALSE(main().IsModified());
  main().eTName->setText("OTHER");  // the name is part of the template
  EXPECT_EQ(main().windowTitle(), QString(kCaption) + " - label.txt *");
  main().eTName->setText("LABEL1");
  EXPECT_EQ(main().windowTitle(), QString(kCaption) + " - label.txt");

  // Typing in "Edit" counts too.
  main().PageControl1->setCurrentWidget(main().tsEditor);
  EXPECT_FALSE(main().IsModified());
  main().mEdit->appendPlainText("LO16,40,100,0");
  EXPECT_TRUE(main().IsModified());
  EXPECT_TRUE(main().windowTitle().endsWith(" *"));
}

TEST_F(ModificationTest, ExitOpenAndViewAskBeforeDroppingWork) {
  QApplication::setQuitOnLastWindowClosed(false);
  main().show();
  Edit();
  const std::string other = File("other.txt", kLabel);

  // Cancel keeps everything: the window stays, nothing is opened.
  host_->save_answer = TConfirmResult::Cancel;
  EXPECT_FALSE(main().close());
  EXPECT_TRUE(main().isVisible());
  answer_path_ = QString::fromStdString(other);
  main().aLoadTempate->trigger();
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 1);
  EXPECT_EQ(main().eTName->text(), "Untitled");
  // Viewing a stored form asks before anything goes to the printer.
  new TPrinterFileItem(main().TemplatesNode, TPrinterFileInfo("FORM", 1, TPrinterFileInfo::kForm));
  main().TreeView1->setCurrentItem(main().TemplatesNode->child(0));
  main().aLoadFromPrinter->trigger();
  EXPECT_EQ(main().Editor().Template.Elements.Count(), 1);
  int questions = 0;
  for (const auto& box : host_->boxes) questions += box.kind == TQtHost::TBoxKind::SaveChanges;
  EXPECT_EQ(questions, 3);

  // Save writes the template where the user says, then the file opens.
  host_->save_answer = TConfirmResult::Yes;
  const std::string saved = settings_.Dir() + "/mine.txt";
  answer_path_ = QString::fromStdString(saved);
  int asked = 0;
  main().AskTemplateFileName = [&](bool save, const QString& proposed) {
    ++asked;
    if (save) {
      EXPECT_TRUE(proposed.endsWith("/Untitled.txt")) << proposed.toStdString();
      return QString::fromStdString(saved);
    }
    return QString::fromStdString(other);
  };
  main().aLoadTempate->trigger();
  EXPECT_EQ(asked, 2);
  std::ifstream in(saved, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("LO8,8"), std::string::npos) << text;
  EXPECT_EQ(main().eTName->text(), "LABEL1");
  EXPECT_EQ(main().FilePath(), QString::fromStdString(other));

  // Unchanged: Exit closes without a question.
  host_->boxes.clear();
  EXPECT_TRUE(main().close());
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(ModificationTest, FileDialogsStartWhereTheUserLastWasAndProposeTheFormName) {
  const std::string sub = settings_.Dir() + "/forms";
  std::filesystem::create_directory(sub);
  const std::string path = sub + "/label.txt";
  std::ofstream(path, std::ios::binary) << kLabel;
  answer_path_ = QString::fromStdString(path);
  main().aLoadTempate->trigger();
  ASSERT_EQ(main().eTName->text(), "LABEL1");

  answer_path_.clear();  // the user cancels the save
  main().eTName->setText("SHIP");
  main().aSaveTemplate->trigger();
  EXPECT_TRUE(asked_save_);
  EXPECT_EQ(proposed_, QString::fromStdString(sub + "/label.txt"));
  main().aNewTemplate->trigger();
  main().eTName->setText("SHIP");
  main().aSaveTemplate->trigger();
  EXPECT_EQ(proposed_, QString::fromStdString(sub + "/SHIP.txt"));
}

// Set Default is for elements still to be drawn: a text drawn after it gets the stored
// look, one read from a file keeps its own.
TEST_F(ModificationTest, DrawnTextsGetTheStoredDefaultsOpenedOnesKeepTheirs) {
  auto key = *TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, true);
  key.WriteInteger("MX", 3);
  key.WriteInteger("MY", 2);
  key.WriteInteger("FS", 1);
  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(
      File("text.txt", "FS\"T\"\r\nQ600,24\r\nA16,16,0,4,1,1,N,\"OLD\"\r\nFE\r\n"))));
  main().aLabel->trigger();
  testing::SendMouse(main().PageEditor1, QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton,
                     Qt::LeftButton);
  testing::SendMouse(main().PageEditor1, QEvent::MouseButtonRelease, {200, 200}, Qt::LeftButton,
                     Qt::NoButton);
  ASSERT_EQ(main().Editor().Template.Elements.Count(), 2);
  auto& old_text = dynamic_cast<TPrinterText&>(main().Editor().Template.Elements.Items(0));
  auto& new_text = dynamic_cast<TPrinterText&>(main().Editor().Template.Elements.Items(1));
  EXPECT_EQ(old_text.Font, 4);
  EXPECT_EQ(old_text.XMul, 1);
  EXPECT_EQ(new_text.Font, 2);
  EXPECT_EQ(new_text.XMul, 3);
  EXPECT_EQ(new_text.YMul, 2);
  EXPECT_TRUE(main().IsModified());
}

TEST_F(ModificationTest, HelpOpensInsideTheProgram) {
  const QString path = HelpDocumentPath();
  const bool present = QFileInfo::exists(path);
  main().Help->trigger();
  auto* browser = main().findChild<QTextBrowser*>("HelpBrowser");
  if (present) {
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->window()->isVisible());
    EXPECT_FALSE(browser->toPlainText().isEmpty());
    EXPECT_TRUE(host_->boxes.empty());
  } else {
    // Without the document the user is told where it was looked for.
    EXPECT_EQ(browser, nullptr);
    ASSERT_EQ(host_->boxes.size(), 1u);
    EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Error);
    EXPECT_TRUE(host_->boxes[0].text.contains("Tagsmith.HTML"));
  }
}

}  // namespace
}  // namespace tessera
