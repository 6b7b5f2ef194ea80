#include "platform/error.h"

namespace platform {

Error::Error(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

void raise(std::int32_t number, std::string_view source, std::string_view description) {
  throw Error(number, std::string(source), std::string(description));
}

void raiseInvalidArgument(std::string_view source) {
  raise(kInvalidArgument, source, "Invalid procedure call or argument");
}

void raiseOverflow(std::string_view source) { raise(kOverflow, source, "Overflow"); }

void raiseSubscriptOutOfRange(std::string_view source) {
  raise(kSubscriptOutOfRange, source, "Subscript out of range");
}

void raiseInvalidProperty(std::string_view source, std::string_view property) {
  std::string message = "Invalid value for ";
  message += property;
  message += " property";
  raise(kInvalidPropertyValue, source, message);
}

}  // namespace platform
