// "Label Setup": units, stored defaults, the variable and counter lists, the choosing
// modes and the printer clock.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "DialogFixture.h"
#include "dialogs/DialogRules.h"
#include "dialogs/PageSetupDialog.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/VariableDialog.h"
#include "emulator/VirtualPrinter.h"
#include "link/CPrinter.h"
#include "model/PageSettings.h"
#include "platform/SettingsStore.h"
#include "support/FixedTime.h"

namespace tessera {
namespace {

class PageSetupTest : public testing::DialogTest {
 protected:
  // Opens the user page-setup key, creating it if it is absent, so Store and the reads always have
  // a key.
  TSettingsKey Key() { return *TSettingsKey::Open(TSettingsRoot::User, kPageSetupKey, true); }

  void Store(const std::vector<std::pair<const char*, int32_t>>& values) {
    TSettingsKey key = Key();
    for (const auto& [name, value] : values) key.WriteInteger(name, value);
  }

  // Numbers start at 40 and run on from variables into counters (Price 40, Name 41, Lot 42), so
  // the dialog's renumbering from 0 is easy to tell apart.
  void AddItems(TPageSettings& settings, std::vector<const char*> variables,
                std::vector<const char*> counters) {
    int n = 40;
    for (const char* name : variables) {
      auto item = settings.Variables.NewItem();
      item->Name = name;
      item->Number = n++;
      settings.Variables.Add(std::move(item));
    }
    for (const char* name : counters) {
      auto item = settings.Counters.NewItem();
      item->Name = name;
      item->Number = n++;
      settings.Counters.Add(std::move(item));
    }
  }

  static void Select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

  static std::vector<std::string> Names(const TVariableList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Items(i).Name);
    return names;
  }

  TPageSettings settings_;
};

TEST_F(PageSetupTest, LabelLengthOpensInWholeMillimetresAndIsWrittenBackInDots) {
  // 403 dots is 50.375 mm, shown as 50; the 24-dot gap is 3 mm; a 17-dot left margin is 2.125 mm,
  // shown as 2.
  settings_.YSize = 403;
  settings_.Distance = 24;
  settings_.MarginLeft = 17;
  settings_.MarginTop = 0;
  settings_.CodePage = 2;
  settings_.Brightness = 4;
  TfPageSetup dialog(settings_, psmFull);
  dialog.show();  // loads the (absent) defaults
  EXPECT_EQ(dialog.seMX->value(), 50);
  EXPECT_EQ(dialog.seMY->value(), 3);
  EXPECT_EQ(dialog.seMargin1->value(), 2);
  EXPECT_EQ(dialog.cbMetrix1->currentText(), "mm");
  EXPECT_EQ(dialog.rgCodePage->ItemIndex(), 2);
  EXPECT_EQ(dialog.tbBrightness->value(), 4);
  dialog.cbMetrix2->setCurrentIndex(puPoints);
  // Switching the gap to points shows the template's 24 dots.
  EXPECT_EQ(dialog.seMY->value(), 24);
  dialog.seMY->setValue(30);
  dialog.rgCodePage->SetItemIndex(0);
  dialog.tbBrightness->setValue(9);
  dialog.bOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Written back from whole millimetres: 50 × 8 = 400 and 2 × 8 = 16, so 403 and 17 are not kept;
  // the gap entered in points is stored as 30.
  EXPECT_EQ(settings_.YSize, 400);
  EXPECT_EQ(settings_.Distance, 30);
  EXPECT_EQ(settings_.MarginLeft, 16);
  EXPECT_EQ(settings_.CodePage, 0);
  EXPECT_EQ(settings_.Brightness, 9);
  // In full mode nothing is being chosen, so both parts of Choice stay -1.
  EXPECT_EQ(dialog.Choice().List, -1);
  EXPECT_EQ(dialog.Choice().Number, -1);
}

TEST_F(PageSetupTest, UnitChangesConvertAndBoundTheNumbers) {
  TfPageSetup dialog(settings_, psmFull);
  dialog.seMargin1->setValue(10);
  dialog.cbMetrix3->setCurrentIndex(puPoints);
  // 10 mm becomes 80 points and turns back into 10 mm.
  EXPECT_EQ(dialog.seMargin1->value(), 80);
  dialog.cbMetrix3->setCurrentIndex(puMillimetres);
  EXPECT_EQ(dialog.seMargin1->value(), 10);
  dialog.cbMetrix3->setCurrentIndex(puPoints);
  dialog.seMargin1->setValue(3);
  dialog.cbMetrix3->setCurrentIndex(puMillimetres);
  EXPECT_EQ(dialog.seMargin1->value(), 0);  // 0.375 rounds to 0

  // The presets' 40 mm label and a label down to dot 1,150 survive a unit change.
  dialog.seMX->setValue(40);
  dialog.cbMetrix1->setCurrentIndex(puPoints);
  // 40 mm × 8 = 320 points.
  EXPECT_EQ(dialog.seMX->value(), 320);
  dialog.seMX->setValue(1150);
  dialog.cbMetrix1->setCurrentIndex(puMillimetres);
  EXPECT_EQ(dialog.seMX->value(), 143);  // 143.75 rounds to 144, held at the maximum
  EXPECT_EQ(dialog.seMX->maximum(), 143);
  // The left margin stops at the print width.
  dialog.seMargin1->setValue(60);
  dialog.cbMetrix3->setCurrentIndex(puPoints);
  // 60 mm would be 480 points, but the left margin is held at 383.
  EXPECT_EQ(dialog.seMargin1->value(), 383);
  dialog.cbMetrix4->setCurrentIndex(puPoints);
  dialog.seMargin2->setValue(12);
  dialog.bOk->click();
  EXPECT_EQ(settings_.MarginLeft, 383);
  EXPECT_EQ(settings_.MarginTop, 12);
  // The length left at 143 mm is written as 143 × 8 = 1144 dots.
  EXPECT_EQ(settings_.YSize, 143 * 8);
}

// Stored defaults are for new templates: the dialog shows the template's own page, so that
// OK after changing only the darkness leaves a 75 mm label at 75 mm.
TEST_F(PageSetupTest, StoredDefaultsLeaveTheTemplatesOwnPageAlone) {
  Store({{"PK", -1},
         {"MX", 40},
         {"MY", 24},
         {"M1", 2},
         {"M2", 1},
         {"Mx1", 0},
         {"Mx2", 1},
         {"Mx3", 0},
         {"Mx4", 0},
         {"CP", 2},
         {"Br", 3}});
  // 600 dots is 75 mm, which the dialog shows even though the stored MX is 40.
  settings_.YSize = 600;
  settings_.Distance = 24;
  settings_.MarginLeft = 0;
  settings_.CodePage = 1;
  settings_.Brightness = 5;
  TfPageSetup dialog(settings_, psmFull);
  dialog.show();
  EXPECT_EQ(dialog.seMX->value(), 75);
  // The unit last chosen comes back, showing the template's gap in it.
  EXPECT_EQ(dialog.cbMetrix2->currentText(), "points");
  EXPECT_EQ(dialog.seMY->value(), 24);
  EXPECT_EQ(dialog.rgCodePage->ItemIndex(), 1);
  EXPECT_EQ(dialog.tbBrightness->value(), 5);
  EXPECT_TRUE(host_.messages.empty());
  dialog.tbBrightness->setValue(8);
  dialog.bOk->click();
  // Only the darkness changed, so length, gap, margin and code page keep the template's values,
  // not the stored ones.
  EXPECT_EQ(settings_.YSize, 600);
  EXPECT_EQ(settings_.Distance, 24);
  EXPECT_EQ(settings_.MarginLeft, 0);
  EXPECT_EQ(settings_.CodePage, 1);
  EXPECT_EQ(settings_.Brightness, 8);
}

TEST_F(PageSetupTest, StoredPaperTypeIsShownWithoutWarningOrPresets) {
  // Both stored paper kinds are shown as they are, with no message; the length still comes from
  // the template (600 → 75 mm).
  for (int kind : {0, 1}) {
    host_.messages.clear();
    Store({{"PK", kind}});
    settings_.YSize = 600;
    TfPageSetup dialog(settings_, psmFull);
    dialog.FormShow();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(dialog.rgPageKind->ItemIndex(), kind);
    EXPECT_EQ(dialog.seMX->value(), 75);
  }
}

TEST_F(PageSetupTest, SetDefaultStoresTheVisibleValuesInTheirUnits) {
  TfPageSetup dialog(settings_, psmFull);
  dialog.seMX->setValue(60);
  dialog.cbMetrix2->setCurrentIndex(puPoints);
  dialog.seMY->setValue(20);
  dialog.rgCodePage->SetItemIndex(1);
  dialog.tbBrightness->setValue(7);
  // The values are stored as the controls show them: MY is 20 in points, with Mx2 = 1 recording
  // that unit.
  dialog.btnDefault->click();
  const TSettingsKey key = Key();
  const struct {
    const char* name;
    int32_t value;
  } expected[] = {{"PK", -1}, {"MX", 60}, {"MY", 20}, {"M1", 0}, {"M2", 0}, {"Mx1", 0},
                  {"Mx2", 1}, {"Mx3", 0}, {"Mx4", 0}, {"CP", 1}, {"Br", 7}};
  for (const auto& e : expected) {
    int32_t value = -99;
    EXPECT_EQ(key.ReadInteger(e.name, value), TValueStatus::Ok) << e.name;
    EXPECT_EQ(value, e.value) << e.name;
  }
  // A new template then starts from them, taken as millimetres.
  TPageSettings fresh;
  LoadPageDefaults(fresh);
  // LoadPageDefaults ignores the stored units: MX 60 gives 480 dots and MY 20 gives 160 dots, even
  // though 20 was entered in points.
  EXPECT_EQ(fresh.YSize, 480);
  EXPECT_EQ(fresh.Distance, 160);
}

TEST_F(PageSetupTest, NewTemplatesTakeTheStoredDefaultsAsMillimetres) {
  const struct {
    std::vector<std::pair<const char*, int32_t>> stored;
    int32_t ysize, distance, left, top;
  } cases[] = {
      {{{"MX", 50}, {"MY", 3}, {"M1", 0}, {"M2", 1}}, 400, 24, 0, 8},
      {{{"MX", 30}, {"M1", 2}, {"M2", 1}}, 240, 24, 16, 8},
      {{{"MY", 5}, {"M1", 2}}, 400, 40, 0, 0},
      {{}, 400, 24, 0, 0},  // the key exists with no values
  };
  for (const auto& c : cases) {
    TSettingsKey::Delete(TSettingsRoot::User, kPageSetupKey);
    Store(c.stored);
    TPageSettings fresh;
    // CodePage is set beforehand to check that loading the defaults leaves it alone.
    fresh.CodePage = 2;
    LoadPageDefaults(fresh);
    EXPECT_EQ(fresh.YSize, c.ysize);
    EXPECT_EQ(fresh.Distance, c.distance);
    EXPECT_EQ(fresh.MarginLeft, c.left);
    EXPECT_EQ(fresh.MarginTop, c.top);
    EXPECT_EQ(fresh.CodePage, 2);
  }
  // With the key deleted, LoadPageDefaults changes nothing and does not create the key again.
  TSettingsKey::Delete(TSettingsRoot::User, kPageSetupKey);
  TPageSettings untouched;
  untouched.YSize = 123;
  LoadPageDefaults(untouched);
  EXPECT_EQ(untouched.YSize, 123);
  EXPECT_FALSE(TSettingsKey::Exists(TSettingsRoot::User, kPageSetupKey));
}

TEST_F(PageSetupTest, ListsShowTheOldNumbersAndRenumberTheEntries) {
  AddItems(settings_, {"Price", "Name"}, {"Lot"});
  settings_.Variables.Items(1).Align = 'R';
  TfPageSetup dialog(settings_, psmFull);
  ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 2);
  const QTreeWidgetItem* row = dialog.ListView1->topLevelItem(1);
  EXPECT_EQ(row->text(0), "Name");
  // The columns are name, "8", alignment padded to two characters ("R "), and the old number 41
  // taken from the entry before renumbering.
  EXPECT_EQ(row->text(1), "8");
  EXPECT_EQ(row->text(2), "R ");
  EXPECT_EQ(row->text(3), "41");
  EXPECT_EQ(dialog.ListView2->topLevelItem(0)->text(2), "N0");
  EXPECT_EQ(dialog.ListView2->topLevelItem(0)->text(3), "1");  // increment
  EXPECT_EQ(dialog.ListView2->topLevelItem(0)->text(4), "42");
  // Opening the dialog has already renumbered the template's entries by position: Name 1, Lot 0.
  EXPECT_EQ(settings_.Variables.Items(1).Number, 1);
  EXPECT_EQ(settings_.Counters.Items(0).Number, 0);
}

TEST_F(PageSetupTest, AddDeleteAndEditChangeTheListsAtOnceEvenOnCancel) {
  AddItems(settings_, {"Price", "Name", "Size"}, {"Lot"});
  TfPageSetup dialog(settings_, psmFull);
  std::vector<std::pair<bool, std::string>> asked;
  int answer = mrOk;
  // This hook stands in for the editor dialog: it records whether a counter was edited and the
  // name it had, renames the entry to "Edited", and returns the test's answer.
  dialog.edit_variable = [&](bool is_counter, TVariable* item) {
    asked.emplace_back(is_counter, item->Name);
    item->Name = "Edited";
    return answer;
  };
  dialog.PageControl1->setCurrentWidget(dialog.TabSheet3);
  dialog.bAdd->click();
  EXPECT_EQ(Names(settings_.Variables),
            (std::vector<std::string>{"Price", "Name", "Size", "Edited"}));
  // The added entry is numbered by its position, 3.
  EXPECT_EQ(settings_.Variables.Items(3).Number, 3);
  answer = mrCancel;
  dialog.bAdd->click();  // a new item that is not confirmed is discarded
  EXPECT_EQ(settings_.Variables.Count(), 4);

  Select(dialog.ListView1, 1);
  dialog.bDel->click();
  EXPECT_EQ(Names(settings_.Variables), (std::vector<std::string>{"Price", "Size", "Edited"}));
  // Deleting Name moves Size up, and it is renumbered to 1.
  EXPECT_EQ(settings_.Variables.Items(1).Number, 1);
  dialog.bDel->click();  // no row selected after the refill
  EXPECT_EQ(settings_.Variables.Count(), 3);

  dialog.PageControl1->setCurrentWidget(dialog.TabSheet4);
  Select(dialog.ListView2, 0);
  dialog.ListView1DblClick();
  EXPECT_EQ(settings_.Counters.Items(0).Name, "Edited") << "edited in place, whatever the answer";
  // BitBtn3 adds on the counters tab, so the editor sees a new counter called "Counter".
  dialog.BitBtn3->click();
  EXPECT_EQ(asked,
            (std::vector<std::pair<bool, std::string>>{
                {false, "Variable"}, {false, "Variable"}, {true, "Lot"}, {true, "Counter"}}));
  dialog.bCancel->click();
  // Cancel undoes none of the list changes already made in the template.
  EXPECT_EQ(settings_.Variables.Count(), 3);
  EXPECT_EQ(dialog.ListView1->topLevelItem(2)->text(0), "Edited");
}

TEST_F(PageSetupTest, ChoosingModesAnswerTheListAndTheNumber) {
  AddItems(settings_, {"Price", "Name"}, {"Lot", "Box", "Pallet"});
  {
    TfPageSetup dialog(settings_, psmCounterOnly);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet4);
    for (QWidget* page : {dialog.TabSheet1, dialog.TabSheet2, dialog.TabSheet3, dialog.TabSheet5})
      EXPECT_FALSE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(page)));
    Select(dialog.ListView2, 2);
    dialog.bOk->click();
    // Choice().List is 2 for counters and 1 for variables, and Number is the row chosen in that
    // list.
    EXPECT_EQ(dialog.Choice().List, 2);
    EXPECT_EQ(dialog.Choice().Number, 2);
  }
  {
    TfPageSetup dialog(settings_, psmAnyItem);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet4);
    EXPECT_TRUE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(dialog.TabSheet3)));
    dialog.PageControl1->setCurrentWidget(dialog.TabSheet3);
    Select(dialog.ListView1, 1);
    dialog.bOk->click();
    EXPECT_EQ(dialog.Choice().List, 1);
    EXPECT_EQ(dialog.Choice().Number, 1);
  }
  {
    TfPageSetup dialog(settings_, psmAnyItem);
    dialog.PageControl1->setCurrentWidget(dialog.TabSheet3);
    dialog.bOk->click();
    EXPECT_EQ(dialog.Choice().List, 1);
    // With no row selected, the list still answers but Number is -1.
    EXPECT_EQ(dialog.Choice().Number, -1);
  }
  for (int mode : {psmFull, psmAnyItem, psmCounterOnly}) {
    TfPageSetup dialog(settings_, mode);
    Select(dialog.ListView2, 0);
    // Cancel clears the choice in every mode, even with a row selected.
    dialog.bCancel->click();
    EXPECT_EQ(dialog.Choice().List, -1) << mode;
    EXPECT_EQ(dialog.Choice().Number, -1) << mode;
  }
}

TEST_F(PageSetupTest, ChoosingModeKeepsTheTemplatesPage) {
  Store({{"PK", -1}, {"MX", 20}, {"MY", 2}});
  settings_.YSize = 800;
  settings_.Distance = 24;
  AddItems(settings_, {}, {"Lot"});
  // The stored 20 mm default is ignored, and the template's 800-dot length and 24-dot gap survive
  // OK.
  TfPageSetup dialog(settings_, psmCounterOnly);
  dialog.show();
  Select(dialog.ListView2, 0);
  dialog.bOk->click();
  EXPECT_EQ(settings_.YSize, 800);
  EXPECT_EQ(settings_.Distance, 24);
  EXPECT_EQ(dialog.Choice().List, 2);
  EXPECT_EQ(dialog.Choice().Number, 0);
}

TEST_F(PageSetupTest, ClockShowsTheTimeAndSetsThePrinterClock) {
  TVirtualPrinterOptions options;
  TVirtualPrinter virtual_printer(options);
  virtual_printer.Start();
  // A transient link pointed at the local virtual printer is used instead of the shared CPrinter.
  TCPrinter link(TCPrinter::TSettingsMode::Transient);
  link.DevicePath = virtual_printer.DevicePath();

  TfPageSetup dialog(settings_, psmFull);
  dialog.printer = &link;
  const std::tm fixed = testing::FixedCalendarTime();
  // now is replaced with the fixed time, so the shown time and the TS line are predictable.
  dialog.now = [&] { return fixed; };
  dialog.Timer1Timer();
  EXPECT_TRUE(dialog.lTime->text().endsWith("00:15:30")) << dialog.lTime->text().toStdString();
  dialog.Update->click();
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
  // The user sees what the printer's clock was set to.
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "The printer clock was set to 2026-12-07 00:15:30.");
  ASSERT_FALSE(host_.log.empty());
  // The printer is sent the same line PrinterClockLine builds from that time.
  EXPECT_NE(host_.log.front().find("TS12,07,26,00,15,30"), std::string::npos) << host_.log.front();
  EXPECT_EQ(link.Answer.find("ERROR"), std::string::npos) << link.Answer;

  virtual_printer.Stop();
  // Once the printer has stopped, the same button records one error in the host and does not
  // throw.
  dialog.Update->click();
  ASSERT_EQ(host_.errors.size(), 1u) << "an unreachable printer is reported, not thrown";
}

}  // namespace
}  // namespace tessera
