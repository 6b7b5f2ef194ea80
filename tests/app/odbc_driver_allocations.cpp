// The ODBC driver manager and the drivers keep allocations of their own after the options
// tests have disconnected. The drivers stay loaded for the whole program, so that the leak
// checker can name their libraries, and allocations made inside them are not reported.

#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libsqlite3odbc.so\n"
         "leak:psqlodbca.so\n"
         "leak:libodbc.so\n"
         "leak:libodbcinst.so\n"
         "leak:libsqlite3.so\n";
}

namespace {

struct KeepDriversLoaded {
  KeepDriversLoaded() {
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                               "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so"})
      dlopen(driver, RTLD_LAZY | RTLD_NODELETE);
  }
} keepDriversLoaded;

}  // namespace
