#pragma once
// The error types every layer raises. Messages carry the system's own texts.

#include <stdexcept>
#include <string>

namespace tessera {

// Base of every error the program raises on purpose.
class ETessera : public std::runtime_error {
 public:
  explicit ETessera(const std::string& message) : std::runtime_error(message) {}
};

// "'%s' is not a valid integer value" — the one conversion error of every parser.
class EConvertError : public ETessera {
 public:
  explicit EConvertError(const std::string& field);
  const std::string& Field() const { return field_; }

 private:
  std::string field_;
};

// "List index out of bounds (%d)".
class EListError : public ETessera {
 public:
  explicit EListError(long long index);
};

// Calling an operation that the element kind does not have.
class EAbstractError : public ETessera {
 public:
  EAbstractError() : ETessera("Abstract Error") {}
};

// Files that cannot be opened, read or written.
class EInOutError : public ETessera {
 public:
  using ETessera::ETessera;
};

// The user stopped a transfer. Callers report it as a cancellation, not as a fault.
class ECancelled : public ETessera {
 public:
  using ETessera::ETessera;
};

// The text with bytes below 32 and 127 written as \xHH, so that bytes from a file shown in
// a message cannot move the cursor, clear the screen or retitle the terminal.
std::string EscapeControlBytes(const std::string& text);

// Formats like the system's "%s"/"%d" message templates (printf semantics).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tessera
