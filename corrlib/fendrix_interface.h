#pragma once
// The correction class FendrixClassUtf8 as its clients see it: the fixed class and interface
// identifiers, the member identifiers of late-bound calls and the dual interface
// _FendrixClassUtf8 with its 95 operations in interface order. A client includes this header
// and creates the class through platform::com; it never links the library.

#include <cstdint>
#include <string>

#include "platform/com.h"

namespace fendrix {

inline constexpr const char* kClassId = "{4F1D2E6A-8B3C-4A57-9E21-6C0D3B7A5F10}";
inline constexpr const char* kInterfaceId = "{4F1D2E6B-8B3C-4A57-9E21-6C0D3B7A5F10}";
inline constexpr const char* kClassName = "FendrixUtf8.FendrixClassUtf8";
// The library's file name as the build names it.
inline constexpr const char* kLibraryFileName = "libFendrixUtf8.so";

#include "corrlib/generated/fendrix_members.inc"

// The dual interface _FendrixClassUtf8: a property's get comes before its put; truth values
// are -1/0 in 16 bits; a method's result is its last argument.
class FendrixClassUtf8Interface : public platform::com::Dispatch {
 public:
#include "corrlib/generated/fendrix_interface.inc"

 protected:
  ~FendrixClassUtf8Interface() = default;
};

}  // namespace fendrix
