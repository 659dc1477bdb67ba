/*
 * Runs the modal element property dialog, which builds every page from the ElementPages table, one
 * tab each, and shows only the tab of the requested page. Only that page is filled from the
 * element, writes back on OK and stores defaults under the font property key. Hooks for date and
 * time, variable or counter references, and picture files default to the real dialogs, and the
 * pages use them through the dialog. While a printer job is busy, Cancel asks the job to stop
 * instead of closing.
 */
#include "dialogs/PropertyDialog.h"

#include <QFileDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

#include <exception>
#include <optional>

#include "dialogs/DateTimeDialog.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/pages/ElementPages.h"
#include "platform/Host.h"
#include "platform/SettingsStore.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

const char* const kFontPropertyKey = "\\SOFTWARE\\Norvik\\Label Printer\\Font Property\\";

TfProp::TfProp(int page, TPrinterAbstract* element, TPageSettings* settings, QWidget* parent)
    : QDialog(parent), page_(page), element_(element), settings_(settings) {
  const std::span<const TElementPageInfo> table = ElementPages();
  // A page index outside the table throws before anything is built, so the dialog never exists
  // without its page.
  if (page_ < 0 || page_ >= static_cast<int>(table.size()))
    throw ETessera(Format("There is no property page %d.", page_));
  setObjectName("fProp");
  setWindowTitle("Properties");

  ask_date_time = [this] { return InsertDateTime(this); };
  // Without page settings nothing is shown and the choice stays (-1, -1).
  choose_reference = [this](int mode) {
    TPageChoice choice;
    if (settings_) ShowPageSetup(*settings_, mode, choice, this);
    return choice;
  };
  choose_file = [this](const QString& directory, const QString& file_name) {
    // A logo may come in any common format; it is turned into the printer's PCX.
    QFileDialog dialog(this, "Select Picture", directory,
                       "Pictures (*.pcx *.PCX *.png *.PNG *.jpg *.JPG *.jpeg *.bmp *.BMP);;"
                       "PCX files (*.pcx *.PCX);;All Files (*)");
    dialog.setDefaultSuffix("pcx");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!file_name.isEmpty()) dialog.selectFile(file_name);
    // A cancelled or empty selection gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  // Every page is a tab, so the tab of page number n is tab n; only the element's is shown.
  for (const TElementPageInfo& row : table) {
    std::unique_ptr<TElementPage> built = row.Create(*this);
    pages_.push_back(built.get());
    // The tab widget takes ownership of the released page; pages_ keeps a plain pointer to the
    // same page, so tab n and pages_[n] are the same page.
    PageControl1->addTab(built.release(), pages_.back()->Caption());
  }

  LayOutPagesWithButtons(this, PageControl1, btnDefault, bOk, bCancel);

  // Only the shown page is filled; the hidden pages keep their empty state and are never written
  // back.
  CurrentPage().Fill(element_);
  PageControl1->setCurrentIndex(page_);
  for (int i = 0; i < PageControl1->count(); ++i) PageControl1->setTabVisible(i, i == page_);

  connect(btnDefault, &QPushButton::clicked, this, &TfProp::btnDefaultClick);
  connect(bOk, &QPushButton::clicked, this, &TfProp::bOkClick);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfProp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfProp::reject() {
  // Cancel and Escape both reach this override; while a printer job runs they ask it to stop and
  // leave the dialog open.
  if (TPrinterActivity::Instance().Busy()) {
    TPrinterActivity::Instance().RequestCancel();
    return;
  }
  QDialog::reject();
}

void TfProp::FormShow() {
  // "Set Default" means something only where it is stored.
  btnDefault->setVisible(CurrentPage().StoresDefaults());
}

void TfProp::btnDefaultClick() {
  // This check matches FormShow, which hides the button on such pages.
  if (!CurrentPage().StoresDefaults()) return;
  try {
    std::optional<TSettingsKey> key =
        TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, true);
    if (!key) return;
    CurrentPage().StoreDefaults(*key);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
  }
}

void TfProp::bOkClick() {
  CurrentPage().WriteBack(element_);
  accept();
}

// Every page that defines ApplyDefaults applies it to the element, in table order, whatever kind
// the element is.
void ApplyElementDefaults(TPrinterAbstract& element) {
  for (const TElementPageInfo& row : ElementPages())
    if (row.ApplyDefaults) row.ApplyDefaults(element);
}

bool ShowPropertyDialog(TPrinterAbstract* element, int page, TPageSettings* settings,
                        QWidget* parent) {
  TfProp dialog(page, element, settings, parent);
  // True only on OK, after the shown page has written back into the element.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tessera
