#pragma once
// The layout the element and page setup dialogs share: their pages over a row of
// "Set Default" on the left and "OK" and "Cancel" on the right.

class QDialog;
class QPushButton;
class QTabWidget;

namespace tessera {

// Makes the three buttons (named as the tests find them; "OK" is the default) and lays
// `pages` and the row out in `dialog`.
void LayOutPagesWithButtons(QDialog* dialog, QTabWidget* pages, QPushButton*& btnDefault,
                            QPushButton*& bOk, QPushButton*& bCancel);

}  // namespace tessera
