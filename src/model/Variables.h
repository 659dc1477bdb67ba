#pragma once
// Variables and counters of a template: declared in the form header by "V" and "C"
// lines and referenced from element data as Vnn / Cnn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessera {

class TVariable {
 public:
  TVariable() = default;
  virtual ~TVariable() = default;
  TVariable(const TVariable&) = delete;
  TVariable& operator=(const TVariable&) = delete;

  // Prefix followed by the item's command line, ended by CR LF.
  virtual std::string EmitLine(const std::string& prefix) const;
  // Sets the fields from the command line given without its command letter.
  virtual void ParseLine(const std::string& line);

  std::string Name = "Variable";  // the printer's prompt text
  int32_t Length = 8;
  char Align = 'N';  // "N", "R", "L"; other letters read from a line are kept
  char PadChar = ' ';
  int32_t Number = 0;  // stored as given, never renumbered by the model

 protected:
  TVariable(std::string name, char pad_char) : Name(std::move(name)), PadChar(pad_char) {}
  // Number, Length and the align/pad field; returns the rest of the line.
  std::string ParseCommonFields(const std::string& line);
  // The fields every item writes, up to and including the comma after align/pad.
  std::string CommonFields(char letter) const;
  static std::string QuotedName(const std::string& rest);
};

class TCounter : public TVariable {
 public:
  TCounter() : TVariable("Counter", '0') {}

  std::string EmitLine(const std::string& prefix) const override;
  void ParseLine(const std::string& line) override;

  int32_t Step = 1;  // added per label; negative counts down
};

// An ordered list that owns its items.
class TVariableList {
 public:
  TVariableList() = default;
  virtual ~TVariableList() = default;
  TVariableList(const TVariableList&) = delete;
  TVariableList& operator=(const TVariableList&) = delete;

  // Starting from Prefix, every item's command line in list order.
  virtual std::string EmitLines(const std::string& prefix) const;
  // Parses a line (without its letter) into a new item and appends it. When the line
  // fails, the item is discarded, the list is unchanged and the error goes on.
  void AddFromLine(const std::string& line);

  // Raises EListError "List index out of bounds (%d)" outside 0..Count()-1.
  TVariable& Items(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }

  // Appends an item of this list's kind; returns it.
  TVariable& Add(std::unique_ptr<TVariable> item);
  // Removes and destroys the item at the index.
  void Delete(int index);
  void Clear() { items_.clear(); }
  // A new item of this list's kind with its defaults.
  virtual std::unique_ptr<TVariable> NewItem() const;

 protected:
  // Whether the item is of the kind this list holds.
  virtual bool Accepts(const TVariable& item) const;

 private:
  std::vector<std::unique_ptr<TVariable>> items_;
};

// Holds only counters.
class TCounterList : public TVariableList {
 public:
  TCounter& Items(int index) const { return static_cast<TCounter&>(TVariableList::Items(index)); }
  std::unique_ptr<TVariable> NewItem() const override;

 protected:
  bool Accepts(const TVariable& item) const override;
};

}  // namespace tessera
