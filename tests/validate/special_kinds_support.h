#pragma once
// The fixture of the special-test kinds' tests: a record built from fields, entries of the fields
// involved, and the two entry points run with a kind and its spec.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"

namespace special_kinds_test {

// "$" stands for the delimiter.
inline std::string sf(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// An 008 with the text given at a position.
inline std::string with008(std::size_t at, const std::string& value) {
  std::string text = "900101s1990    ilu           000 0 eng d";
  text.replace(at, value.size(), value);
  return text;
}

}  // namespace special_kinds_test

class SpecialKindsTest : public RulexTest {
 protected:
  void load(const std::vector<marc_test::IsoField>& fields, const std::string& leader = marc_test::kBookLeader) {
    r_.setMarcRecordIn(marc_test::isoRecord(leader, fields));
  }
  // Entries for the record's fields of the tags, with their pointers and texts.
  void involveFields(const std::vector<std::string>& tags) {
    std::vector<FieldInvolved> entries;
    for (const std::string& tag : tags) {
      record().FldFindFirst(tag, "");
      entries.push_back({tag, record().FldPointer(), record().FldInd(), 0, record().FldText()});
    }
    RulexClassUtf8TestAccess::setFieldsInvolved(r_, entries);
  }
  void involve(const std::string& tag, const std::string& indicators, const std::string& text) {
    RulexClassUtf8TestAccess::setFieldsInvolved(r_, {FieldInvolved{tag, 0, indicators, 0, special_kinds_test::sf(text)}});
  }
  void prepare(std::int16_t kind, const std::string& code, std::int16_t digestion) {
    r_.setMatchSpecType(kind);
    r_.setMatchSpecCode(code);
    r_.setMatchSpecDigestion(digestion);
  }
  std::int16_t test(std::int16_t kind, const std::string& code, std::int16_t digestion = 0) {
    prepare(kind, code, digestion);
    r_.SpecialTest();
    return r_.TestResult();
  }
  void force(std::int16_t kind, const std::string& code, std::int16_t digestion = 0) {
    prepare(kind, code, digestion);
    r_.SpecialForce();
  }
  void addCodedValues(std::int16_t type, const std::string& list) {
    r_.CodedValueNew();
    r_.setCodedValueType(type);
    r_.setCodedValueList(list);
  }
  FieldInvolved entry(std::size_t i = 0) { return RulexClassUtf8TestAccess::fieldsInvolved(r_).at(i); }
  std::string record008() {
    record().FldFindFirst("008", "");
    return record().FldText();
  }
  Utf8MarcRecordClass& record() { return RulexClassUtf8TestAccess::record(r_); }

  RulexClassUtf8 r_;
};
