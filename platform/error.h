#pragma once
// Errors raised by the system's components: a number, a source and a description.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Base of the error numbers that components define for themselves (0x80040000).
inline constexpr std::int32_t kComErrorBase = static_cast<std::int32_t>(0x80040000u);

// The number of a component's own error n, as raised: kComErrorBase + n.
constexpr std::int32_t comErrorNumber(std::int32_t n) { return kComErrorBase + n; }

// Standard run-time error numbers.
enum RuntimeErrorNumber : std::int32_t {
  kInvalidArgument = 5,      // invalid procedure call or argument
  kOverflow = 6,
  kSubscriptOutOfRange = 9,
  kInvalidPropertyValue = 380,
  kKeyAlreadyExists = 457,   // keyed dictionary: key already associated with an element
  kElementNotFound = 32811,  // keyed dictionary: element not found
};

class Error : public std::runtime_error {
 public:
  Error(std::int32_t number, std::string source, std::string description);

  std::int32_t number() const noexcept { return number_; }
  const std::string& source() const noexcept { return source_; }
  const std::string& description() const noexcept { return description_; }

 private:
  std::int32_t number_;
  std::string source_;
  std::string description_;
};

[[noreturn]] void raise(std::int32_t number, std::string_view source, std::string_view description);
[[noreturn]] void raiseInvalidArgument(std::string_view source = {});
[[noreturn]] void raiseOverflow(std::string_view source = {});
[[noreturn]] void raiseSubscriptOutOfRange(std::string_view source = {});
// 380 with the message "Invalid value for <property> property".
[[noreturn]] void raiseInvalidProperty(std::string_view source, std::string_view property);

}  // namespace platform
