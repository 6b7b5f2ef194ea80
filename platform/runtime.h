#pragma once
// Helpers for the conventions of the original runtime that the components keep:
// numeric-prefix parsing, banker's rounding into 16 bits, blank trimming, -1/0 truth values
// and arrays with explicit bounds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace platform {

// Numeric value of the longest numeric prefix of text: blanks, tabs and line feeds anywhere
// are skipped; "&H" (hexadecimal) and "&O" (octal) prefixes give 16-bit values (32-bit when
// longer); otherwise an optional sign, digits, one decimal point and an exponent (E or D).
// Text without a number reads as 0.
double Val(std::string_view text);

// Val of the text cut toward zero to a whole number; a value outside the type's range (or
// infinite) reads as 0, as text without a number does.
std::int32_t ValInt32(std::string_view text);
std::int64_t ValInt64(std::string_view text);

// Rounds half to even into a 16-bit integer; raises 6 (overflow) outside -32768..32767.
std::int16_t CInt(double value);
// Rounds half to even into a 32-bit integer; raises 6 (overflow) outside its range.
std::int32_t CLng(double value);

// Trims blanks (0x20 only) at both ends, or at one.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// The stored truth values: -1 for true, 0 for false.
constexpr std::int16_t truthValue(bool b) { return b ? -1 : 0; }

// ASCII-only case mapping of bytes; bytes 80-FF are left alone (no locale).
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Array with explicit lower and upper bounds; an index outside them, or an array without
// storage, raises 9 (subscript out of range).
template <typename T>
class BoundedArray {
 public:
  BoundedArray() = default;
  BoundedArray(long lower, long upper) { redim(lower, upper); }

  void redim(long lower, long upper) {
    lower_ = lower;
    items_.assign(upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0, T{});
  }
  void erase() { items_.clear(); }

  bool hasStorage() const { return !items_.empty(); }
  long lowerBound() const { return lower_; }
  long upperBound() const { return lower_ + static_cast<long>(items_.size()) - 1; }

  T& at(long index) { return items_[offset(index)]; }
  const T& at(long index) const { return items_[offset(index)]; }
  const std::vector<T>& items() const { return items_; }

 private:
  std::size_t offset(long index) const {
    if (items_.empty() || index < lower_ || index > upperBound()) raiseSubscriptOutOfRange();
    return static_cast<std::size_t>(index - lower_);
  }
  long lower_ = 0;
  std::vector<T> items_;
};

}  // namespace platform
