// The four entry points of the library FendrixUtf8; everything else it holds stays local
// (exports.map).
#include "corrlib/fendrix_com_server.h"

#define FENDRIX_EXPORT extern "C" __attribute__((visibility("default")))

FENDRIX_EXPORT platform::com::HResult DllGetClassObject(const char* classId, const char* iid, void** object) {
  return fendrix::GetClassObject(classId, iid, object);
}

FENDRIX_EXPORT platform::com::HResult DllCanUnloadNow() { return fendrix::CanUnloadNow(); }

FENDRIX_EXPORT platform::com::HResult DllRegisterServer() {
  return fendrix::RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

FENDRIX_EXPORT platform::com::HResult DllUnregisterServer() { return fendrix::UnregisterServer(); }
