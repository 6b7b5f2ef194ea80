#pragma once
// A sample database registered as a connection of a verification object, for the tests and the
// benchmarks on a database.

#include <string>

#include "common/ini.h"
#include "db/db_test_support.h"
#include "verify/verification_class_utf8.h"

namespace dbtest {

// Registers the sample as the verification object's next connection, with the read-only sign-on
// of its settings file.
inline void addSampleConnection(VerificationClassUtf8& v, const SampleDb& sample, const std::string& name,
                                const std::string& type = "V") {
  v.ConnectionAdd();
  v.setConnectionDSN(Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "DSN", 256));
  v.setConnectionUID(Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "uID", 256));
  v.setConnectionPWD(Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "PWD", 256));
  v.setConnectionTableNamePrefix(sample.prefix());
  v.setConnectionType(type);
  v.setConnectionName(name);
}

}  // namespace dbtest
