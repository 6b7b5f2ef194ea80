#pragma once
// Helpers shared by the record-class tests.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
  // A load that places every linked field by the walk.
  static void SetPlaceLinksByLookup(Utf8MarcRecordClass& r, bool v) { r.placeLinksByLookup_ = v; }
  // Readable text with every character stepped through the character object.
  static void SetWindowsTextAsciiRuns(Utf8MarcRecordClass& r, bool v) { r.windowsTextAsciiRuns_ = v; }
  // Every fast path of the load on (true) or off: decomposition of ASCII fields skipped, the
  // subfield-order test by the pattern's code table.
  static void SetLoadFastPaths(Utf8MarcRecordClass& r, bool on) {
    r.decomposeEveryField_ = !on;
    r.sfdOrderTestByTable_ = on;
  }
  // Comparison forms of text as appendNormForms gives them, and one unit at a time.
  static std::string NormForms(Utf8MarcRecordClass& r, std::string_view text) {
    std::string out;
    r.appendNormForms(out, text);
    return out;
  }
  static std::string NormFormsByUnit(Utf8MarcRecordClass& r, std::string_view text) {
    std::string out;
    Utf8MarcRecordClass::NormWalk w = r.beginNormWalk();
    for (std::size_t i = 0; i < text.size();) i = r.appendNormFormsUnit(w, out, text, i);
    return out;
  }
  // The subfield-order pattern selected for tag at once.
  static std::string SelectedPatternTag(Utf8MarcRecordClass& r, const std::string& tag) {
    r.SelectSfdOrderPattern(tag);
    return r.CurrentSfdOrderPattern().Tag;
  }
  // The empty-subfield test with (true) or without the look at the octets before the walk.
  static void SetEmptySubfieldsByOctets(Utf8MarcRecordClass& r, bool on) { r.emptySubfieldsByOctets_ = on; }
  // Finds that move the cursor field by field and test each tag against the list as written.
  static void SetFindByCompiledTags(Utf8MarcRecordClass& r, bool on) { r.fldFindByCompiledTags_ = on; }
};

namespace marc_test {

// The UTF-8 form of a code point.
inline std::string u8(char32_t cp) { return Utf8CharClass::Utf8Of(cp); }

inline const std::string D = "\x1F";  // subfield delimiter

// A field text from "$a..$b.." notation.
inline std::string sf(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// The records of a sample file (data/samples), split by their length prefixes.
inline std::vector<std::string> sampleRecords(const char* name) {
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/samples/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string pool = text.str();
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 5 <= pool.size();) {
    const std::size_t length = std::stoul(pool.substr(at, 5));
    records.push_back(pool.substr(at, length));
    at += length;
  }
  return records;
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
