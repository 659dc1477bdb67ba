#include "app/MainWindowCheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QVariant>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "commands/LabelCheck.h"
#include "commands/PrinterCommands.h"
#include "dialogs/CheckDialog.h"
#include "dialogs/PropertyDialog.h"
#include "link/CPrinter.h"
#include "link/Inventory.h"
#include "link/PrinterFileInfo.h"
#include "link/widgets/DebugWindow.h"  // completes the monitor type MainWindow.h points at
#include "model/Template.h"
#include "platform/Host.h"
#include "platform/SettingsStore.h"
#include "qtsupport/Cp1251.h"
#include "qtsupport/PrinterJob.h"

namespace tessera {

namespace {

constexpr int kDrawTab = 0;
// The template text a dialog's findings were made from.
constexpr const char* kCheckedText = "checkedText";
// Labels whose overlap warnings are switched off, by form name (a value of 1 each).
constexpr const char* kQuietOverlapsKey = "Software\\NORVIK\\Tessera\\Check\\NoOverlapWarnings";

std::string OverlapValueName(const std::string& form) {
  return form.empty() ? std::string("(no name)") : form;
}

bool OverlapWarningsOn(const std::string& form) {
  try {
    const std::optional<TSettingsKey> key =
        TSettingsKey::Open(TSettingsRoot::User, kQuietOverlapsKey, false);
    int32_t off = 0;
    return !(key && key->ReadInteger(OverlapValueName(form), off) == TValueStatus::Ok && off != 0);
  } catch (const std::exception&) {
    return true;  // unreadable settings: warn
  }
}

void RememberOverlapWarnings(TfMain& window, const std::string& form, bool on) {
  try {
    std::optional<TSettingsKey> key =
        TSettingsKey::Open(TSettingsRoot::User, kQuietOverlapsKey, true);
    if (key) key->WriteInteger(OverlapValueName(form), on ? 0 : 1);
  } catch (const std::exception& error) {
    window.SetStatusText(kCommandPanel,
                         QString("The overlap choice is not remembered: ") + error.what());
  }
}

// For its lifetime the template carries the name of the name box, as it would be stored.
class TNameFromBox {
 public:
  explicit TNameFromBox(TfMain& window)
      : settings_(window.Editor().Template.Settings), name_(settings_.Name) {
    settings_.Name = ToCp1251(window.eTName->text());
  }
  ~TNameFromBox() { settings_.Name = name_; }
  TNameFromBox(const TNameFromBox&) = delete;
  TNameFromBox& operator=(const TNameFromBox&) = delete;

 private:
  TPageSettings& settings_;
  std::string name_;
};

std::string TemplateTextOf(TfMain& window) {
  TMemoryStream stream;
  window.Editor().SaveToStream(stream, true);
  return stream.Bytes();
}

std::vector<std::string> PictureFoldersOf(const TfMain& window) {
  std::vector<std::string> folders;
  if (!window.FilePath().isEmpty())
    folders.push_back(QFile::encodeName(QFileInfo(window.FilePath()).absolutePath()).toStdString());
  for (const std::string& folder : PictureFolders()) folders.push_back(folder);
  return folders;
}

// Selects the finding's element on the "Draw" tab and scrolls it into view.
void ShowFindingIn(TfMain& window, TfCheckLabel& dialog, const TLabelFinding& finding) {
  std::string now;
  if (!window.EditTabActive()) {
    try {
      TNameFromBox name(window);
      now = TemplateTextOf(window);
    } catch (const std::exception&) {
      now.clear();  // a template that cannot be written is checked again, which says why
    }
  }
  if (window.EditTabActive() ||
      QByteArray::fromStdString(now) != dialog.property(kCheckedText).toByteArray()) {
    // The label changed since the check: its lines and elements may be others now.
    if (CheckLabelOf(window))
      window.SetStatusText(kCommandPanel, "The label has changed since the check: checked again.");
    return;
  }
  TPageEditor& editor = window.Editor();
  if (finding.Element < 0 || finding.Element >= editor.Template.Elements.Count()) {
    window.SetStatusText(
        kCommandPanel,
        QString("Line %1 is in the form header: change it in Page Setup.").arg(finding.Line));
    return;
  }
  editor.ClearSelection();
  TPrinterAbstract& element = editor.Template.Elements.Items(finding.Element);
  element.Selected = true;
  editor.Paint();
  const TRect r = element.GetBounds();
  const QPoint centre = window.PageEditor1->mapTo(
      window.ScrollBox1->widget(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  window.ScrollBox1->ensureVisible(centre.x(), centre.y(), (r.right - r.left) / 2 + 24,
                                   (r.bottom - r.top) / 2 + 24);
  window.SetStatusText(kCommandPanel, QString("Line %1 selected.").arg(finding.Line));
}

TfCheckLabel& DialogOf(TfMain& window) {
  if (auto* dialog = window.findChild<TfCheckLabel*>()) return *dialog;
  // One window per main window, kept (hidden when closed) so that nothing it runs from
  // can be deleted under it.
  auto* dialog = new TfCheckLabel(&window);
  dialog->Recheck = [&window](bool printer) { CheckLabelOf(window, printer); };
  dialog->ShowFinding = [&window, dialog](const TLabelFinding& finding) {
    ShowFindingIn(window, *dialog, finding);
  };
  dialog->OverlapsChanged = [&window](bool on) {
    RememberOverlapWarnings(window, window.Editor().Template.Settings.Name, on);
    CheckLabelOf(window, false);
  };
  return *dialog;
}

}  // namespace

TfCheckLabel* CheckLabelOf(TfMain& window, bool with_printer) {
  if (window.EditTabActive()) {
    // Leaving the "Edit" tab carries its text into the drawing; a text that does not read
    // keeps the tab, says why and is not checked.
    window.PageControl1->setCurrentIndex(kDrawTab);
    if (window.EditTabActive()) return nullptr;
  }
  TfCheckLabel& dialog = DialogOf(window);
  TLabelCheckOptions options;
  options.Overlaps = OverlapWarningsOn(window.Editor().Template.Settings.Name);
  dialog.SetOverlaps(options.Overlaps);
  if (with_printer) {
    std::vector<std::string> names;
    QWidget* owner = dialog.isVisible() ? static_cast<QWidget*>(&dialog) : &window;
    const TJobResult result = RunPrinterJob("Listing the printer's graphics", owner, [&] {
      for (const TPrinterFileInfo& entry :
           ReadPrinterListing(CPrinter(), TPrinterFileInfo::kGraphic).Entries)
        names.push_back(entry.Name);
    });
    if (result != TJobResult::Done) return nullptr;
    options.PrinterGraphics = names;
  }
  const std::vector<std::string> folders = PictureFoldersOf(window);
  options.FindPicture = [folders](const std::string& name) {
    return FindGraphicPicture(folders, name);
  };
  std::string checked;
  std::vector<TLabelFinding> findings;
  try {
    TNameFromBox name(window);
    checked = TemplateTextOf(window);
    findings = CheckLabel(window.Editor().Template, checked, options);
  } catch (const std::exception& e) {
    Host().ShowError(e.what());
    return nullptr;
  }
  dialog.setProperty(kCheckedText, QByteArray::fromStdString(checked));
  dialog.SetFindings(findings, with_printer);
  window.SetStatusText(kCommandPanel,
                       findings.empty()
                           ? QString("Label checked: nothing would print wrong.")
                           : QString("Label checked: %1 finding(s).").arg(findings.size()));
  dialog.show();
  dialog.raise();
  return &dialog;
}

}  // namespace tessera
