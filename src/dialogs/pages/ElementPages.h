#pragma once
// The one table of property pages, in the order of their numbers (TPropertyPage), which is
// also the order of the dialog's tabs. A kind's page is its class and one row here.

#include <memory>
#include <span>

#include "model/PrinterAbstract.h"

namespace tessera {

class TElementPage;
class TfProp;

struct TElementPageInfo {
  TPropertyPage Page;
  // Builds the page's widgets (not yet filled) for the dialog.
  std::unique_ptr<TElementPage> (*Create)(TfProp& dialog);
  // Gives a newly drawn element of the page's kind the look stored with "Set Default";
  // nullptr where the page stores none. Elements of other kinds are left alone.
  void (*ApplyDefaults)(TPrinterAbstract& element);
};

// Every page, row i for page number i.
std::span<const TElementPageInfo> ElementPages();

}  // namespace tessera
