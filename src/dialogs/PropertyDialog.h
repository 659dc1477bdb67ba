#pragma once
// "Properties": edits one label element on the page of its kind (dialogs/pages/) and writes
// it back only on OK. With no element its image page is the tool that stores a two-colour
// PCX picture in the printer as a graphic.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/PageSetupDialog.h"
#include "dialogs/pages/ElementPage.h"
#include "platform/Errors.h"

class QPushButton;
class QShowEvent;
class QTabWidget;
class QWidget;

namespace tessera {

class TCPrinter;
class TPageSettings;
class TPrinterAbstract;

extern const char* const kFontPropertyKey;  // "\SOFTWARE\Norvik\Label Printer\Font Property\"

class TfProp : public QDialog {
  Q_OBJECT

 public:
  // Fills the page of the number from the element (which may be null only on the image
  // page) and hides every other tab. `settings` supplies the variables and counters that
  // the reference buttons offer. Raises ETessera when there is no such page or the element
  // does not belong on it.
  TfProp(int page, TPrinterAbstract* element, TPageSettings* settings, QWidget* parent = nullptr);

  // Shows "Set Default" where the visible page stores defaults; runs on showing.
  void FormShow();
  // OK: writes the page back into the element and closes.
  void bOkClick();
  void btnDefaultClick();

  int Page() const { return page_; }
  // The visible page.
  TElementPage& CurrentPage() const { return *pages_[page_]; }
  // The page of class T (each kind's page is built, only the element's one is shown).
  template <class T>
  T& PageOf() const {
    for (TElementPage* page : pages_)
      if (auto* typed = dynamic_cast<T*>(page)) return *typed;
    throw ETessera("The dialog has no such page.");
  }

  // The nested dialogs and the printer; tests replace them. choose_reference's mode is 1
  // for variables and counters, 2 for counters only.
  std::function<std::string()> ask_date_time;
  std::function<TPageChoice(int mode)> choose_reference;
  std::function<QString(const QString& directory, const QString& file_name)> choose_file;
  TCPrinter* printer = nullptr;  // the program-wide link when null

  QTabWidget* PageControl1;
  // Buttons
  QPushButton *btnDefault, *bOk, *bCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  // While a picture is being stored, Cancel and Escape stop the transfer instead of
  // closing the dialog under it.
  void reject() override;

 private:
  int page_;
  TPrinterAbstract* element_;
  TPageSettings* settings_;
  std::vector<TElementPage*> pages_;  // owned by the tabs, in page number order
};

// The folders pictures were chosen from in this session, the latest first. Image previews
// look for NAME.PCX there too, and the picture dialog starts in the latest.
const std::vector<std::string>& PictureFolders();
void RememberPictureFolder(const std::string& folder);

// Gives a newly drawn element the look stored with "Set Default" for its kind; elements
// without stored defaults, and elements read from a template, keep their own values.
void ApplyElementDefaults(TPrinterAbstract& element);

// Runs the dialog on the element; true when the user confirmed with OK. Without an
// element (image page only) nothing is written anywhere on OK.
bool ShowPropertyDialog(TPrinterAbstract* element, int page, TPageSettings* settings = nullptr,
                        QWidget* parent = nullptr);

}  // namespace tessera
