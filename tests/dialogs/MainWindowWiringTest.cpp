// The designer window reaches the dialogs: element editing through the host, "&Page
// Setup", the picture upload tool and the stored page defaults at start. Each modal dialog
// is answered from a timer once its loop runs.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "DialogFixture.h"
#include "app/Application.h"
#include "dialogs/PageSetupDialog.h"
#include "dialogs/PropertyDialog.h"
#include "dialogs/pages/TextPage.h"
#include "model/PrinterText.h"
#include "platform/SettingsStore.h"

namespace tessera {
namespace {

class MainWindowWiringTest : public testing::DialogTest {
 protected:
  // Runs `answer` on the modal dialog of type T as soon as it is shown.
  template <typename T>
  void AnswerNextDialog(std::function<void(T&)> answer) {
    answered_ = false;
    QTimer::singleShot(0, [this, answer] { PollForDialog<T>(answer); });
  }
  // Each poll schedules the next with its own copy of `answer`: nothing holds itself, so
  // nothing is left over for the leak checker when the dialog has been answered.
  template <typename T>
  void PollForDialog(const std::function<void(T&)>& answer) {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      answered_ = true;
      answer(*dialog);
      return;
    }
    QTimer::singleShot(10, [this, answer] { PollForDialog<T>(answer); });
  }

  bool answered_ = false;
};

TEST_F(MainWindowWiringTest, StartUpTakesTheStoredPageDefaults) {
  auto key = *TSettingsKey::Open(TSettingsRoot::User, kPageSetupKey, true);
  key.WriteInteger("MX", 50);
  key.WriteInteger("MY", 3);
  key.WriteInteger("M1", 0);
  key.WriteInteger("M2", 1);
  TProgramWindows windows(std::make_unique<TQtHost>());
  const TPageSettings& settings = windows.fMain().Editor().Template.Settings;
  EXPECT_EQ(settings.YSize, 400);
  EXPECT_EQ(settings.Distance, 24);
  EXPECT_EQ(settings.MarginLeft, 0);
  EXPECT_EQ(settings.MarginTop, 8);
}

TEST_F(MainWindowWiringTest, EditingAnElementOpensItsPropertyPage) {
  TProgramWindows windows(std::make_unique<TQtHost>());
  TPrinterText text(0, 0);
  AnswerNextDialog<TfProp>([](TfProp& dialog) {
    EXPECT_EQ(dialog.Page(), ppText);
    dialog.PageOf<TTextPage>().eText->setText("Edited");
    dialog.bOk->click();
  });
  text.Edit();
  EXPECT_TRUE(answered_);
  EXPECT_EQ(text.Data, "\"Edited\"");
  EXPECT_GT(text.Image.Width(), 0) << "rendered after the dialog";
}

TEST_F(MainWindowWiringTest, PageSetupAndUploadActionsOpenTheirDialogs) {
  TProgramWindows windows(std::make_unique<TQtHost>());
  TfMain& main = windows.fMain();
  main.Editor().Template.Settings.YSize = 320;
  ASSERT_TRUE(main.aPageSetup->isEnabled());
  AnswerNextDialog<TfPageSetup>([](TfPageSetup& dialog) {
    EXPECT_EQ(dialog.seMX->value(), 40);
    dialog.seMX->setValue(60);
    dialog.bOk->click();
  });
  main.aPageSetup->trigger();
  EXPECT_TRUE(answered_);
  EXPECT_EQ(main.Editor().Template.Settings.YSize, 480);

  ASSERT_TRUE(main.aUploadGraphic->isEnabled());
  EXPECT_EQ(main.aUploadGraphic->shortcut(), QKeySequence("Ctrl+U"));
  AnswerNextDialog<TfProp>([](TfProp& dialog) {
    EXPECT_EQ(dialog.Page(), ppImage);
    EXPECT_TRUE(dialog.PageControl1->isTabVisible(ppImage));
    EXPECT_FALSE(dialog.PageControl1->isTabVisible(ppText));
    dialog.bOk->click();
  });
  main.aUploadGraphic->trigger();
  EXPECT_TRUE(answered_);
}

}  // namespace
}  // namespace tessera
