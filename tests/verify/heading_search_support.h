#pragma once
// The authority search on sample databases: records from MARC text ("$" the delimiter, "_" a
// blank indicator), loaded with their heading rows, and connections registered from a sample.

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/ini.h"
#include "db/reader_test_support.h"
#include "db/sample_headings.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace search_test {

inline const std::string kAuthorityLdr = "LDR 00000nz  a2200000n  4500\n";
inline const std::string kBibLdr = "LDR 00000nam a2200000 a 4500\n";

class HeadingSearchTest : public dbtest::ReaderTest {
 protected:
  // The records of a MARC text.
  std::vector<std::string> records(const std::string& text) const {
    const std::string path = settings->path("records.txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return sampledb::ReadMarcText(path, "U");
  }
  static void load(dbtest::SampleDb& sample, const std::vector<std::string>& records,
                   std::map<std::string, std::string> thesaurusCodes = {}) {
    sampledb::RecordLoader loader(sample.writer(), sample.dialect(), sample.prefix());
    sampledb::HeadingRowWriter writer("U", std::move(thesaurusCodes));
    writer.Attach(loader);
    for (const std::string& record : records) loader.Store(dbtest::stored(record));
    writer.Finish(loader);
  }
  // Registers the sample as the verification's next connection.
  static void addConnection(VerificationClassUtf8& v, const dbtest::SampleDb& sample, const std::string& name,
                            const std::string& type = "V") {
    v.ConnectionAdd();
    v.setConnectionDSN(Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "DSN", 256));
    v.setConnectionUID(Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "uID", 256));
    v.setConnectionPWD(Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "PWD", 256));
    v.setConnectionTableNamePrefix(sample.prefix());
    v.setConnectionType(type);
    v.setConnectionName(name);
  }
};

}  // namespace search_test
