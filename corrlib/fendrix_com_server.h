#pragma once
// The COM side of the library: class factory, the object that serves the dual interface over
// FendrixClassUtf8, and what the four entry points do.

#include "corrlib/fendrix_interface.h"

namespace fendrix {

platform::com::HResult GetClassObject(const char* classId, const char* iid, void** object);
platform::com::HResult CanUnloadNow();
// Registers the class with the library that holds the address.
platform::com::HResult RegisterServer(const void* addressInLibrary);
platform::com::HResult UnregisterServer();

}  // namespace fendrix
