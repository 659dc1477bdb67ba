/*
 * Shared helpers for the property pages: they build named spin boxes and lists, show kept values,
 * strip the data quotes and turn a bitmap into a QImage. TStoredDefaults opens the settings key
 * named by kFontPropertyKey and treats a failure to open it as nothing stored.
 */
#include "dialogs/pages/ElementPage.h"

#include <QComboBox>
#include <QImage>
#include <QSpinBox>

#include <exception>

#include "dialogs/PropertyDialog.h"
#include "platform/Bitmap.h"

namespace tessera {

TElementPage::TElementPage(TfProp& dialog, TPropertyPage number, const char* object_name,
                           const char* caption)
    : dialog_(dialog), number_(number), caption_(caption) {
  setObjectName(object_name);
}

QSpinBox* TElementPage::Spin(QWidget* parent, const char* name, int low, int high) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(low, high);
  return box;
}

void TElementPage::ShowKept(QSpinBox* box, int value) {
  // Example: a thickness of 100 in a 1..80 box raises the maximum to 100, so the value is shown as
  // it is instead of clamped to 80; the wider range stays for later edits.
  if (value < box->minimum()) box->setMinimum(value);
  if (value > box->maximum()) box->setMaximum(value);
  box->setValue(value);
}

QComboBox* TElementPage::List(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

const QStringList& TElementPage::Rotations() {
  static const QStringList rotations = {"Normal", "90 degree", "180 degree", "270 degree"};
  return rotations;
}

std::string TElementPage::Unquoted(const std::string& data) {
  std::string s = data;
  // Example: "AB" in quotes gives AB, and a lone quote gives an empty string, because the first
  // erase already empties it.
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

QImage TElementPage::View(const TBitmap& bitmap) {
  if (bitmap.Empty()) return QImage();
  // A QImage built on a data pointer only borrows that memory; copy() gives it its own pixels, so
  // it outlives the bitmap.
  return QImage(reinterpret_cast<const uchar*>(bitmap.Data()), bitmap.Width(), bitmap.Height(),
                bitmap.BytesPerLine(), QImage::Format_RGB32)
      .copy();
}

bool TStoredDefaults::Open() {
  try {
    // Any exception from opening counts as nothing stored.
    key_ = TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, false);
  } catch (const std::exception&) {
    key_.reset();
  }
  return key_.has_value();
}

bool TStoredDefaults::ReadInteger(const char* name, int32_t& value) const {
  // False both when no key is open and for any status other than Ok.
  return key_ && key_->ReadInteger(name, value) == TValueStatus::Ok;
}

}  // namespace tessera
