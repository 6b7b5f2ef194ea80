#pragma once
// A run context over a record object loaded with a test record, its heading field current.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corrections/name_heading_tables.h"
#include "marc/iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"

namespace corrections_test {

// A heading entry of the verification, as a test scripts it.
struct FakeHeading : public CurrentHeading {
  FakeHeading() = default;
  FakeHeading(std::int16_t directoryPointer, std::string normalizedForm)
      : pointer(directoryPointer), normalized(std::move(normalizedForm)) {}

  std::int16_t HeadingDirectoryPointer() const override { return pointer; }
  std::string HeadingNormalized() const override { return normalized; }
  std::string HeadingAuthorityResults() const override { return authorityResults; }
  std::string HeadingBibliographicResults() const override { return bibliographicResults; }
  std::string HeadingAuthorityCodes() const override { return authorityCodes; }
  std::string HeadingBibliographicCodes() const override { return bibliographicCodes; }
  std::string HeadingRaw() const override { return raw; }
  std::string HeadingTag() const override { return tag; }
  std::string HeadingAuthorityRecord() const override { return authorityRecord; }

  std::int16_t pointer = -1;
  std::string normalized;
  std::string authorityResults;
  std::string bibliographicResults;
  std::string authorityCodes;
  std::string bibliographicCodes;
  std::string raw;
  std::string tag;
  std::string authorityRecord;
};

class HeadingRecord {
 public:
  // Loads the record in the character set ("U", or "V" for an 8-bit record) and makes the first
  // field with the tag current, on its first subfield.
  HeadingRecord(const std::vector<marc_test::IsoField>& fields, const std::string& headingTag,
                const std::string& characterSet = "U") {
    for (Utf8MarcRecordClass* r : {&record, &second}) {
      r->setCharacterSetIn(characterSet);
      r->setCharacterSetOut(characterSet);
      r->setNormalizationScheme("V");
    }
    const std::string& leader = characterSet == "U" ? marc_test::kBookLeader : marc_test::kBookLeader8Bit;
    record.setMarcRecordIn(marc_test::isoRecord(leader, fields));
    record.FldFindFirst(headingTag, "");
    record.SfdMoveFirst();
    run.runRecord = &record;
    run.secondRecord = &second;
  }

  // The live fields as "tag indicators text" with "$" for the delimiter.
  std::vector<std::string> fields() {
    std::vector<std::string> out;
    for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
      std::string text = record.FldText();
      for (char& c : text)
        if (c == '\x1F') c = '$';
      out.push_back(record.FldTag() + " " + record.FldInd() + text);
    }
    return out;
  }

  Utf8MarcRecordClass record;
  Utf8MarcRecordClass second;
  GroupRunContext run;
};

}  // namespace corrections_test
