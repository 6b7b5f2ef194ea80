// The ODBC driver manager and the drivers keep allocations of their own after the options
// tests have disconnected. The drivers stay loaded for the whole program, so that the leak
// checker can name their libraries, and allocations made inside them are not reported.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "db/db_test_support.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libsqlite3odbc.so\n"
         "leak:psqlodbca.so\n"
         "leak:libodbc.so\n"
         "leak:libodbcinst.so\n"
         "leak:libsqlite3.so\n";
}

namespace {

// Loaded once the test program runs, after the driver manager is pointed at the process's own
// driver registration: a driver reads its settings from there as it loads (never the machine's,
// whose driver sections may turn on a log of the driver's own outside the test's folder).
class KeepDriversLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    dbtest::useOwnDataSourceFiles();
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                               "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so"})
      dlopen(driver, RTLD_LAZY | RTLD_NODELETE);
  }
};

::testing::Environment* const keepDriversLoaded = ::testing::AddGlobalTestEnvironment(new KeepDriversLoaded);

}  // namespace
