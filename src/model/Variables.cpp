/*
 * Reads and writes the "V" and "C" header lines and keeps them in owning lists. Both kinds share a
 * prefix of number, length and an align/pad field; CommonFields writes it and ParseCommonFields
 * reads it back. Counters add a signed step before the quoted name. TVariableList makes items
 * through NewItem and checks additions with Accepts, which TCounterList overrides so that each
 * list holds only its own kind.
 */
#include "model/Variables.h"

#include "model/Toolkit.h"

namespace tessera {

namespace {

// "%.2d": at least two digits, the sign in front of them.
std::string TwoDigits(int32_t value) {
  // Widening first lets the most negative int32 be negated: -5 gives "-05", 7 gives "07" and 123
  // gives "123".
  const int64_t v = value;
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return v < 0 ? "-" + digits : digits;
}

}  // namespace

std::string TVariable::ParseCommonFields(const std::string& line) {
  std::string rest = line, field;
  NextField(rest, ",", field);
  Number = StrToInt(field);
  NextField(rest, ",", field);
  Length = StrToInt(field);
  NextField(rest, ",", field);
  // An empty field keeps the current Align and PadChar, and a one-letter field sets only Align. A
  // field longer than two letters sets Align but keeps PadChar.
  if (!field.empty()) {
    Align = field[0];
    if (field.size() == 2) PadChar = field[1];
  }
  return rest;
}

std::string TVariable::CommonFields(char letter) const {
  std::string out(1, letter);
  out += TwoDigits(Number);
  out += ',';
  out += TwoDigits(Length);
  out += ',';
  out += Align;
  // Align and PadChar go out as two raw characters: a default variable writes "N " and a default
  // counter "N0".
  out += PadChar;
  out += ',';
  return out;
}

// The name sits in double quotes; whatever the first and last characters are, they go.
std::string TVariable::QuotedName(const std::string& rest) {
  // A quoted Name gives Name; a rest of one character or none gives an empty name.
  return rest.size() < 2 ? std::string() : rest.substr(1, rest.size() - 2);
}

std::string TVariable::EmitLine(const std::string& prefix) const {
  return prefix + CommonFields('V') + '"' + Name + '"' + kCrLf;
}

void TVariable::ParseLine(const std::string& line) {
  Name = QuotedName(ParseCommonFields(line));
}

std::string TCounter::EmitLine(const std::string& prefix) const {
  // Widened so that the most negative step keeps its digits.
  const int64_t step = Step;
  std::string out = prefix + CommonFields('C');
  // The sign is always written, so a step of 1 goes out as "+1".
  out += step < 0 ? '-' : '+';
  out += std::to_string(step < 0 ? -step : step);
  out += ",\"" + Name + '"' + kCrLf;
  return out;
}

void TCounter::ParseLine(const std::string& line) {
  std::string rest = ParseCommonFields(line), field;
  NextField(rest, ",", field);
  Step = StrToInt(field);
  Name = QuotedName(rest);
}

std::string TVariableList::EmitLines(const std::string& prefix) const {
  std::string out = prefix;
  // Each item gets an empty prefix, so Prefix appears once, ahead of the first line.
  for (const auto& item : items_) out += item->EmitLine(std::string());
  return out;
}

void TVariableList::AddFromLine(const std::string& line) {
  std::unique_ptr<TVariable> item = NewItem();
  // Parsing happens before the push, so a line that throws leaves the list unchanged and the
  // unique_ptr destroys the item.
  item->ParseLine(line);
  items_.push_back(std::move(item));
}

TVariable& TVariableList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return *items_[static_cast<size_t>(index)];
}

TVariable& TVariableList::Add(std::unique_ptr<TVariable> item) {
  if (!item || !Accepts(*item)) throw ETessera("This list cannot hold that kind of item.");
  items_.push_back(std::move(item));
  return *items_.back();
}

void TVariableList::Delete(int index) {
  // Called only for its range check, so an out-of-range index throws before erase can run.
  Items(index);
  items_.erase(items_.begin() + index);
}

std::unique_ptr<TVariable> TVariableList::NewItem() const {
  return std::make_unique<TVariable>();
}

bool TVariableList::Accepts(const TVariable& item) const {
  // The base list refuses counters, so Add cannot put a TCounter into a variable list.
  return dynamic_cast<const TCounter*>(&item) == nullptr;
}

std::unique_ptr<TVariable> TCounterList::NewItem() const {
  return std::make_unique<TCounter>();
}

bool TCounterList::Accepts(const TVariable& item) const {
  return dynamic_cast<const TCounter*>(&item) != nullptr;
}

}  // namespace tessera
