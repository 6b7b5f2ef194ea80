#pragma once
// Helpers shared by the character-set tests of the record class.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record_class.h"

// Reaches the private character-set members: the load steps, the table translators and the
// built-record and stored-record state that the load and NewRecord keep.
struct Utf8MarcRecordCharsetsTestAccess {
  static void BeginBuiltRecord(Utf8MarcRecordClass& r) { r.isNewRecord_ = true; }
  static void SetStoredRecord(Utf8MarcRecordClass& r, const std::string& record, const std::string& scheme) {
    r.marcRecordIn_ = record;
    r.characterEncodingScheme_ = scheme;
  }
  static std::string Translate(Utf8MarcRecordClass& r, std::string text, bool& changed) {
    r.TranslateTextThroughTable(text, changed);
    return text;
  }
  static std::string Translate880(Utf8MarcRecordClass& r, std::string text, bool& changed) {
    r.Translate880FieldText(text, changed);
    return text;
  }
  static const std::string& TableName(const Utf8MarcRecordClass& r) { return r.translationTableName_; }
  static std::int32_t TableSetUps(const Utf8MarcRecordClass& r) { return r.translationTableSetUps_; }
  static void LoadStart(Utf8MarcRecordClass& r) { r.CharacterSetsAtLoadStart(); }
  static std::string AfterFormatTest(Utf8MarcRecordClass& r, const std::string& record) {
    return r.CharacterSetsAfterFormatTest(record);
  }
  static void AfterParse(Utf8MarcRecordClass& r, const std::string& callerOutput) {
    r.CharacterSetsAfterParse(callerOutput);
  }
};

namespace charsets_test {

inline const std::string kEsc = "\x1B";
inline const std::string kDelim = "\x1F";

// Bytes from a list of octet values.
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A preference store that holds nothing.
inline std::string noPreference(std::string_view, std::string_view, std::string_view) { return {}; }

// The text of the first live field with the tag, "" when there is none.
inline std::string fieldText(Utf8MarcRecordClass& r, const std::string& tag) {
  const std::int16_t keep = r.FldPointer();
  std::string text;
  if (r.FldFindFirst(tag, "")) text = r.FldText();
  r.setFldPointer(keep);
  return text;
}

// A record begun field by field with the given data fields (tag, indicators, text).
struct FieldSpec {
  std::string tag;
  std::string indicators;
  std::string text;
};
inline void buildRecord(Utf8MarcRecordClass& r, std::initializer_list<FieldSpec> fields) {
  if (r.Leader().empty()) r.setLeader(r.DefaultLeader());
  Utf8MarcRecordCharsetsTestAccess::BeginBuiltRecord(r);
  for (const FieldSpec& f : fields) r.FldAdd(f.tag, f.indicators, f.text);
}

// A record string: a leader with position 09 as given, then the octets (not a parsable record).
inline std::string recordString(const std::string& data, char position09 = ' ') {
  std::string leader = "00000nam  2200000   4500";
  leader[9] = position09;
  return leader + data;
}

}  // namespace charsets_test
