#pragma once
// Helpers shared by the record-class tests.
#include <string>

#include "marc/utf8_marc_record_class.h"

// Reaches the private order-rule step that a record load runs.
struct Utf8MarcRecordClassTestAccess {
  static void MakeOrderRulesReady(Utf8MarcRecordClass& r, const std::string& format) {
    r.MakeOrderRulesReady(format);
  }
  static void SetFormat(Utf8MarcRecordClass& r, const std::string& format) { r.marcRecordFormat_ = format; }
  static bool CheckRecordModified(Utf8MarcRecordClass& r) {
    r.marcRecordModified_ = false;
    r.CheckRecordModified();
    return r.marcRecordModified_;
  }
  static void ClearFieldList(Utf8MarcRecordClass& r) { r.ClearFieldList(); }
  // Comparison forms computed when a subfield is stored rather than on first use.
  static void SetEagerNormForms(Utf8MarcRecordClass& r, bool v) { r.eagerNormForms_ = v; }
  // A converting load that stores every field in the input set and retranslates them after.
  static void SetConvertAtLoad(Utf8MarcRecordClass& r, bool v) { r.convertAtLoad_ = v; }
};

namespace marc_test {

inline const std::string D = "\x1F";  // subfield delimiter

// A field text from "$a..$b.." notation.
inline std::string sf(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// Tags of the live fields in list order, blank-separated.
inline std::string liveTags(const Utf8MarcRecordClass& r) {
  std::string out;
  const auto& f = r.FieldEntries();
  for (std::int16_t i = r.FldFirst(); i >= 0; i = f[static_cast<std::size_t>(i)].NextFld) {
    if (f[static_cast<std::size_t>(i)].Deleted) continue;
    if (!out.empty()) out += ' ';
    out += f[static_cast<std::size_t>(i)].Tag;
  }
  return out;
}

}  // namespace marc_test
