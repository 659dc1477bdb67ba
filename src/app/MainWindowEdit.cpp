// The Edit menu: undo and redo of template changes, the clipboard as command lines,
// selection and alignment. On the "Edit" tab the same items act on the command text.

#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>

#include <utility>

#include "app/MainWindow.h"
#include "app/MenuAction.h"
#include "link/widgets/DebugWindow.h"  // the monitor pointer in the window needs the class
#include "qtsupport/Cp1251.h"

namespace tessera {

namespace {

QString StepCaption(const char* verb, const std::string& step) {
  return step.empty() ? QString(verb) : QString("%1 %2").arg(verb, QString::fromStdString(step));
}

}  // namespace

void TfMain::CreateEditMenu() {
  // Ctrl+A, Ctrl+X and Ctrl+Del are drawing tools and delete already: cut is Shift+Del,
  // select all Ctrl+Shift+A; Delete itself is a key of the page (it edits text elsewhere).
  aUndo = MakeMenuAction(this, "aUndo", "&Undo", "Take back the last change to the template",
                         {QKeySequence("Ctrl+Z")});
  aRedo = MakeMenuAction(this, "aRedo", "&Redo", "Make the change taken back again",
                         {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
  aCut = MakeMenuAction(this, "aCut", "Cu&t", "Move the selected elements to the clipboard",
                        {QKeySequence("Shift+Del")});
  aCopy = MakeMenuAction(this, "aCopy", "&Copy", "Copy the selected elements as command lines",
                         {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")});
  aPaste = MakeMenuAction(this, "aPaste", "&Paste", "Add the elements of the command lines copied",
                          {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")});
  aDuplicate = MakeMenuAction(this, "aDuplicate", "D&uplicate",
                              "Add a copy of the selected elements", {QKeySequence("Ctrl+D")});
  aDeleteSelection =
      MakeMenuAction(this, "aDeleteSelection", "&Delete\tDel", "Delete the selected elements");
  aSelectAll = MakeMenuAction(this, "aSelectAll", "Select &All", "Select every element",
                              {QKeySequence("Ctrl+Shift+A")});

  aAlignLeft = MakeMenuAction(this, "aAlignLeft", "&Left Edges", "Line up the left edges");
  aAlignRight = MakeMenuAction(this, "aAlignRight", "&Right Edges", "Line up the right edges");
  aAlignTop = MakeMenuAction(this, "aAlignTop", "&Top Edges", "Line up the top edges");
  aAlignBottom = MakeMenuAction(this, "aAlignBottom", "&Bottom Edges", "Line up the bottom edges");
  aAlignCentresAcross = MakeMenuAction(this, "aAlignCentresAcross", "Centres &Across",
                                       "Centre the elements on one vertical line");
  aAlignCentresDown = MakeMenuAction(this, "aAlignCentresDown", "Centres &Down",
                                     "Centre the elements on one horizontal line");
  aDistributeAcross = MakeMenuAction(this, "aDistributeAcross", "Space &Evenly Across",
                                     "Equal gaps from left to right between the outermost");
  aDistributeDown = MakeMenuAction(this, "aDistributeDown", "Space Evenly Do&wn",
                                   "Equal gaps from top to bottom between the outermost");

  EditMenu = new QMenu("&Edit", this);
  EditMenu->setObjectName("EditMenu");
  // `QList::value` yields null when the bar has fewer than two actions, and inserting before null
  // appends the menu at the end of the bar.
  menuBar()->insertMenu(menuBar()->actions().value(1), EditMenu);  // after "File"
  EditMenu->addActions({aUndo, aRedo});
  EditMenu->addSeparator();
  EditMenu->addActions({aCut, aCopy, aPaste, aDuplicate, aDeleteSelection});
  EditMenu->addSeparator();
  EditMenu->addAction(aSelectAll);
  QMenu* align = EditMenu->addMenu("A&lign");
  align->setObjectName("AlignMenu");
  align->addActions(
      {aAlignLeft, aAlignRight, aAlignTop, aAlignBottom, aAlignCentresAcross, aAlignCentresDown});
  align->addSeparator();
  align->addActions({aDistributeAcross, aDistributeDown});
  // These actions are added to the window so their shortcuts work while the menu is closed. Delete
  // and the alignment items are left out, so they act only from the menu.
  addActions({aUndo, aRedo, aCut, aCopy, aPaste, aDuplicate, aSelectAll});

  connect(aUndo, &QAction::triggered, this, [this] { UndoRedo(false); });
  connect(aRedo, &QAction::triggered, this, [this] { UndoRedo(true); });
  connect(aCut, &QAction::triggered, this, [this] { CopySelection(true); });
  connect(aCopy, &QAction::triggered, this, [this] { CopySelection(false); });
  connect(aPaste, &QAction::triggered, this, [this] {
    // On the Edit tab, paste goes to the text widget. Otherwise the clipboard text is turned into
    // Cp1251 to compare with the lines that were copied.
    if (EditTabActive()) return mEdit->paste();
    const std::string text = ToCp1251(QGuiApplication::clipboard()->text());
    // Each paste of the same lines lands one grid step further, not on the last one.
    paste_count_ = text == last_paste_ ? paste_count_ + 1 : 1;
    last_paste_ = text;
    PasteText(text, "Paste", paste_count_);
  });
  connect(aDuplicate, &QAction::triggered, this, [this] {
    if (EditTabActive()) return;
    CommitNameEdit();
    // Duplicate passes the selection straight to `PasteText`, one grid step off. It leaves the
    // clipboard and the paste counters as they were.
    PasteText(Editor().CopySelected(), "Duplicate", 1);
  });
  // This only forwards to `aDel`, so Delete from the menu behaves exactly like that action.
  connect(aDeleteSelection, &QAction::triggered, aDel, &QAction::trigger);
  connect(aSelectAll, &QAction::triggered, this, [this] {
    if (EditTabActive()) return mEdit->selectAll();
    Editor().SelectAll();
    UpdateCaption();
  });
  // Each alignment action is paired with its edge. The lambda below captures the edge by value,
  // one per action.
  const std::pair<QAction*, TAlignEdge> aligns[] = {
      {aAlignLeft, TAlignEdge::Left},
      {aAlignRight, TAlignEdge::Right},
      {aAlignTop, TAlignEdge::Top},
      {aAlignBottom, TAlignEdge::Bottom},
      {aAlignCentresAcross, TAlignEdge::CentresAcross},
      {aAlignCentresDown, TAlignEdge::CentresDown}};
  for (const auto& [action, edge] : aligns) {
    connect(action, &QAction::triggered, this, [this, edge] {
      // Alignment does nothing on the Edit tab or while the printer is busy. A pending rename is
      // committed first, so it becomes an undo step of its own before the alignment.
      if (EditTabActive() || PrinterBusy()) return;
      CommitNameEdit();
      Editor().AlignSelected(edge);
      UpdateCaption();
    });
  }
  // One loop makes both distribute handlers: true picks `aDistributeAcross`, false picks
  // `aDistributeDown`.
  for (const bool across : {true, false}) {
    connect(across ? aDistributeAcross : aDistributeDown, &QAction::triggered, this,
            [this, across] {
              if (EditTabActive() || PrinterBusy()) return;
              CommitNameEdit();
              Editor().DistributeSelected(across);
              UpdateCaption();
            });
  }

  // Action states are refreshed when the menu opens and when the tab changes. The call below sets
  // them once at start.
  connect(EditMenu, &QMenu::aboutToShow, this, &TfMain::UpdateEditActions);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfMain::UpdateEditActions);
  connect(PageEditor1, &TPageEditorWidget::keyEdited, this, &TfMain::UpdateCaption);
  connect(eTName, &QLineEdit::editingFinished, this, &TfMain::CommitNameEdit);
  UpdateEditActions();
}

void TfMain::UpdateEditActions() {
  // A printer command greys out every action and gives the states back when it ends.
  if (!aUndo || PrinterBusy()) return;
  const bool draw = !EditTabActive();
  const TPageEditor& editor = PageEditor1->Editor();
  aUndo->setText(draw ? StepCaption("&Undo", editor.History.UndoName()) : QString("&Undo"));
  aRedo->setText(draw ? StepCaption("&Redo", editor.History.RedoName()) : QString("&Redo"));
  aUndo->setEnabled(!draw || editor.History.CanUndo());
  aRedo->setEnabled(!draw || editor.History.CanRedo());
  // On the Edit tab, `selected` stays 0. So Duplicate, Delete and the alignment items are greyed
  // there, while Undo, Redo, Cut and Copy stay enabled for the text.
  const int selected = draw ? editor.SelectedCount() : 0;
  aCut->setEnabled(!draw || selected > 0);
  aCopy->setEnabled(!draw || selected > 0);
  aDuplicate->setEnabled(selected > 0);
  aDeleteSelection->setEnabled(selected > 0);
  aSelectAll->setEnabled(!draw || editor.Template.Elements.Count() > 0);
  for (QAction* action :
       {aAlignLeft, aAlignRight, aAlignTop, aAlignBottom, aAlignCentresAcross, aAlignCentresDown})
    action->setEnabled(selected >= 2);
  aDistributeAcross->setEnabled(selected >= 3);
  aDistributeDown->setEnabled(selected >= 3);
}

void TfMain::CommitNameEdit() {
  const std::string name = ToCp1251(eTName->text());
  // An unchanged name adds no history step. So calling this before every action leaves no empty
  // renames to undo.
  if (name == Editor().GetFormName()) return;
  // The rename goes through `Change` as a named step "Rename". The refresh after it lets the Undo
  // caption show it.
  Editor().Change("Rename", [&] { Editor().SetFormName(name); });
  UpdateEditActions();
}

void TfMain::UndoRedo(bool redo) {
  // The Edit tab is routed to the text's own undo before the printer check, so text undo works
  // even while the printer is busy.
  if (EditTabActive()) return redo ? mEdit->redo() : mEdit->undo();
  if (PrinterBusy()) return;
  // The name is committed first, so a rename still being typed is the first thing undone.
  CommitNameEdit();
  const bool done = redo ? Editor().Redo() : Editor().Undo();
  if (!done) {
    SetStatusText(1, redo ? "Nothing to redo." : "Nothing to undo.");
    return;
  }
  // The name field, image previews, page and caption are all rebuilt only after a step was
  // actually taken.
  TemplateReplaced();
}

void TfMain::TemplateReplaced() {
  const QString name = FromCp1251(Editor().GetFormName());
  // The field's text is set only when it differs from the form name.
  if (eTName->text() != name) eTName->setText(name);
  FindImagePreviews();
  Editor().Paint();
  UpdateCaption();
}

void TfMain::CopySelection(bool cut) {
  if (EditTabActive()) return cut ? mEdit->cut() : mEdit->copy();
  if (PrinterBusy()) return;
  CommitNameEdit();
  const std::string lines = Editor().CopySelected();
  // `CopySelected` gives an empty string when nothing is selected. Then the clipboard is left
  // untouched.
  if (lines.empty()) {
    SetStatusText(1, "Select the elements to copy first.");
    return;
  }
  QGuiApplication::clipboard()->setText(FromCp1251(lines));
  // Recording the copy with count 0 makes the first paste of it land one grid step off the
  // originals, not on them.
  last_paste_ = lines;
  paste_count_ = 0;
  // The elements are deleted only after the clipboard holds them, as the undo step "Cut".
  if (cut) Editor().DeleteSelected("Cut");
  UpdateCaption();
}

void TfMain::PasteText(const std::string& lines, const std::string& step, int steps_off) {
  if (PrinterBusy()) return;
  CommitNameEdit();
  if (lines.empty()) {
    // Only the step named "Paste" gets the clipboard message. Any other caller, such as Duplicate,
    // gets the selection hint.
    SetStatusText(1, step == "Paste" ? "The clipboard holds no text to paste."
                                     : "Select the elements to duplicate first.");
    return;
  }
  const int before = Editor().Template.Elements.Count();
  // The limit is checked once, before pasting. A template already full pastes nothing.
  if (before >= TDrawList::kMaxElements) {
    SetStatusText(1, QString("Nothing pasted: the template already holds %1 elements, the most "
                             "one may hold.")
                         .arg(before));
    return;
  }
  // The same offset moves the elements right and down. For example, GridStep 8 and the third
  // repeated paste give 24 dots each way.
  const int32_t offset = Editor().GridStep * steps_off;
  // `PasteLines` returns how many lines it left out. The number added is measured from the element
  // count, so the status reports what the template really gained.
  const int skipped = Editor().PasteLines(lines, offset, offset, step);
  const int added = Editor().Template.Elements.Count() - before;
  // The step name opens the message, for example "Duplicate: 3 element(s) added."
  QString status = added > 0 ? QString("%1: %2 element(s) added.").arg(step.c_str()).arg(added)
                             : QString("Nothing pasted: the clipboard holds no element lines.");
  if (skipped > 0)
    status +=
        QString(" %1 line(s) that are no element lines or do not read were left out.").arg(skipped);
  SetStatusText(1, status);
  // When nothing was added, the page and name field are not rebuilt.
  if (added > 0) TemplateReplaced();
}

}  // namespace tessera
