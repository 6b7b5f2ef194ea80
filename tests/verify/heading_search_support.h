#pragma once
// The authority search on sample databases: records from MARC text ("$" the delimiter, "_" a
// blank indicator), loaded with their heading rows, and connections registered from a sample.

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/reader_test_support.h"
#include "db/sample_headings.h"
#include "verify/sample_connection.h"
#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace search_test {

inline const std::string kAuthorityLdr = "LDR 00000nz  a2200000n  4500\n";
// The 008 of an established authority heading, as a line of MARC text.
inline const std::string kEstablished = "008 850101n| acannaaba           a aaa     c\n";
inline const std::string kBibLdr = "LDR 00000nam a2200000 a 4500\n";

class HeadingSearchTest : public dbtest::ReaderTest {
 protected:
  // The records of a MARC text.
  std::vector<std::string> records(const std::string& text) const {
    const std::string path = settings->path("records.txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return sampledb::ReadMarcText(path, "U");
  }
};

}  // namespace search_test

namespace search_test {

// The sample authority file with records of a test, searched through one connection.
class SampleSearchTest : public HeadingSearchTest {
 protected:
  void loadSample(const std::string& extra = {}) {
    std::vector<std::string> all = sampledb::ReadMarcText(std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt", "U");
    if (!extra.empty()) {
      const auto more = records(extra);
      all.insert(all.end(), more.begin(), more.end());
    }
    storeWithHeadings(*db, all, {{"gnd", "g"}});
  }
  void connect(VerificationClassUtf8& verification) {
    verification.setCharacterSetIn("U");
    verification.setCharacterSetOut("U");
    // A UTF-8 record under verification: its record object normalizes the forms.
    verification.setMarcRecordIn(records(kBibLdr + "001 999\n245 00$aUnder verification\n").at(0));
    addSampleConnection(verification, *db, "Main");
    TA::SetUpConnections(verification);
  }
  // "$" stands for the delimiter.
  std::string d(std::string text) const {
    for (std::size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, delimiter);
    return text;
  }
  // Searches a form through GoOneBib with a working table of its own; the new entry, or the entry
  // of the record's table that stands for it.
  HeadingEntry search(VerificationClassUtf8& verification, const std::string& tag, const std::string& indicators,
                      const std::string& raw, const std::string& useCode = "0", const std::string& shs = " ",
                      const std::string& shsCode = {}, std::int16_t* seen = nullptr, bool keep = true,
                      bool formSubdivision = false) {
    OneFormSearch f;
    f.RoleTemplate = "a sy";
    f.Role = "    ";
    f.Tag = tag;
    f.Indicators = indicators;
    f.Raw = d(raw);
    f.NormalizedForm = normalizedForm(verification, f.Raw);
    f.NotFinal = formSubdivision;
    f.SubjectSystem = shs;
    f.SourceCode = shsCode;
    f.Status = "1";
    f.Complete = true;
    f.UseCode = useCode;
    f.IndirectMarker = " ";
    std::vector<HeadingEntry> table;
    std::int16_t last = -1, bound = 0;
    const std::int16_t pointer = TA::SearchForm(verification, table, last, bound, f);
    if (seen) *seen = pointer;
    if (pointer >= 0) return TA::RecordHeadings(verification).at(static_cast<std::size_t>(pointer));
    if (last < 0) return HeadingEntry{};
    if (keep) {
      // As the analysis does after a field: the field's entries join the record's table.
      HeadingEntry& added = AppendHeadingEntry(TA::RecordHeadings(verification), TA::RecordHeadingLast(verification),
                                               TA::RecordHeadingBound(verification));
      added = table.at(0);
    }
    return table.at(0);
  }
  // The normalized form as the decomposition joins it: the first subfield's text, then a blank,
  // or the delimiter and code before a title or subdivision.
  std::string normalizedForm(VerificationClassUtf8& verification, const std::string& raw) const {
    Utf8MarcRecordClass& r = TA::RecordObject(verification);
    std::string out;
    std::size_t at = raw.find(delimiter);
    while (at != std::string::npos) {
      const std::size_t next = raw.find(delimiter, at + 1);
      const char code = raw[at + 1];
      const std::string text = r.NormString(raw.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2), true);
      if (out.empty()) out = text;
      else if (std::string_view("tvxyz").find(code) != std::string_view::npos) out += delimiter + code + text;
      else out += " " + text;
      at = next;
    }
    return out;
  }
  std::string delimiter = "\x1F";
};

}  // namespace search_test
