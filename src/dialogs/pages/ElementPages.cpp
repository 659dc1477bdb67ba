/*
 * Holds the table of property pages. Each row gives a page number, a factory that builds the page
 * widget and, for the text and barcode pages, the function that applies stored defaults to a new
 * element. The static_assert checks at compile time that there is one row per page number and that
 * row i holds page i, so callers can index the table by number.
 */
#include "dialogs/pages/ElementPages.h"

#include <array>

#include "dialogs/pages/BarcodePage.h"
#include "dialogs/pages/BoxPage.h"
#include "dialogs/pages/ImagePage.h"
#include "dialogs/pages/LinePage.h"
#include "dialogs/pages/TextPage.h"

namespace tessera {

namespace {

// One instantiation per page class gives a plain function pointer for the Create column.
template <class T>
std::unique_ptr<TElementPage> Make(TfProp& dialog) {
  return std::make_unique<T>(dialog);
}

constexpr std::array kPages = {
    TElementPageInfo{ppText, Make<TTextPage>, TTextPage::ApplyDefaults},
    TElementPageInfo{ppBarcode, Make<TBarcodePage>, TBarcodePage::ApplyDefaults},
    TElementPageInfo{ppLine, Make<TLinePage>, nullptr},
    TElementPageInfo{ppBox, Make<TBoxPage>, nullptr},
    TElementPageInfo{ppImage, Make<TImagePage>, nullptr},
};

constexpr bool RowsInPageOrder() {
  for (size_t i = 0; i < kPages.size(); ++i) {
    if (kPages[i].Page != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(kPages.size() == kPropertyPageCount && RowsInPageOrder(),
              "every property page has exactly one row, in the order of its number");

}  // namespace

std::span<const TElementPageInfo> ElementPages() {
  return kPages;
}

}  // namespace tessera
