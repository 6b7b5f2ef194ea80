// examples/fendrix_check.h: the check of a call's result that the guide's calls use.
#pragma once
#include <cstdint>
#include <iostream>
#include <string_view>

#include "corrlib/fendrix_interface.h"

namespace com = platform::com;
using Fendrix = fendrix::FendrixClassUtf8Interface;

// A failed call answers com::kException; the object then holds the error (for a rejected value
// number 380, source "Fendrix DLL" and a text naming the property and the value).
inline bool check(Fendrix* object, com::HResult hr, std::string_view what) {
  if (com::succeeded(hr)) return true;
  com::ExceptionInfo info;
  if (hr == com::kException && com::succeeded(object->GetErrorInfo(&info)))
    std::cerr << what << ": error " << info.number << " (" << info.source << "): " << info.description << "\n";
  else
    std::cerr << what << ": call failed (0x" << std::hex << static_cast<std::uint32_t>(hr) << std::dec << ")\n";
  return false;
}
