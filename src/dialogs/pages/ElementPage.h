#pragma once
// One page of the "Properties" dialog: the widgets that edit one element kind, how they are
// filled from an element and how they write it back. The dialog around it owns the frame
// (tabs, "Set Default", OK, Cancel) and the hooks tests replace.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "model/PrinterAbstract.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"

class QComboBox;
class QImage;
class QSpinBox;

namespace tessera {

class TBitmap;
class TfProp;

class TElementPage : public QWidget {
 public:
  // `object_name` names the page widget ("tsText"), `caption` is its tab's text.
  TElementPage(TfProp& dialog, TPropertyPage number, const char* object_name, const char* caption);

  TPropertyPage Number() const { return number_; }
  const QString& Caption() const { return caption_; }
  // Shows the element's fields; `element` is null only on the picture upload tool. Raises
  // ETessera when the element does not belong on this page.
  virtual void Fill(TPrinterAbstract* element) = 0;
  // Writes the fields into the element Fill was given; only called after Fill.
  virtual void WriteBack(TPrinterAbstract* element) = 0;
  // Whether the page has values that "Set Default" stores for elements still to be drawn.
  virtual bool StoresDefaults() const { return false; }
  virtual void StoreDefaults(TSettingsKey& key) const { (void)key; }

 protected:
  static QSpinBox* Spin(QWidget* parent, const char* name, int low, int high);
  // Shows a value the element already has, also one beyond the box's range: OK then keeps
  // it unless the user changes it.
  static void ShowKept(QSpinBox* box, int value);
  static QComboBox* List(QWidget* parent, const char* name, const QStringList& items);
  static const QStringList& Rotations();
  // The data field without the quotes around it.
  static std::string Unquoted(const std::string& data);
  static QImage View(const TBitmap& bitmap);

  // The element as the page's kind; raises ETessera for any other kind.
  template <typename T>
  T& Expect(TPrinterAbstract* element) const {
    auto* typed = dynamic_cast<T*>(element);
    if (!typed)
      throw ETessera(Format("The property page %d cannot edit this element.", int{number_}));
    return *typed;
  }

  TfProp& dialog_;

 private:
  TPropertyPage number_;
  QString caption_;
};

// The values "Set Default" stored, read for a newly drawn element.
class TStoredDefaults {
 public:
  // False when nothing is stored (or the store cannot be read): the element keeps its
  // built-in values.
  bool Open();
  // Brings a stored value into the range its field can take, as the dialog would; false
  // when the value is missing, and the field stays.
  template <typename T>
  bool Read(const char* name, int32_t low, int32_t high, T& field) const {
    int32_t value = 0;
    if (!ReadInteger(name, value)) return false;
    field = static_cast<T>(std::clamp(value, low, high));
    return true;
  }

 private:
  bool ReadInteger(const char* name, int32_t& value) const;

  std::optional<TSettingsKey> key_;
};

}  // namespace tessera
