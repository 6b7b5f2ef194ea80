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
  static void SetFindByTagIndex(Utf8MarcRecordClass& r, bool on) { r.fldFindByTagIndex_ = on; }
  // Data fields stored by the bulk load (on) or every field by fieldAdd.
  static void SetBulkLoad(Utf8MarcRecordClass& r, bool on) { r.bulkLoad_ = on; }
  // The bulk load's keys and pattern tables noted per tag (on) or looked up for every field.
  static void SetBulkTagTables(Utf8MarcRecordClass& r, bool on) { r.bulkSettleByTable_ = on; }
  // The bulk load's shortcuts (on): the key notes told by one comparison after the field it
  // appended last, and the subfield-order pattern taken once per tag; off: the general steps.
  static void SetBulkShortcuts(Utf8MarcRecordClass& r, bool on) { r.bulkNotesByStamp_ = on; }
  // Loads into another set that replace every changed field (off) or store texts in place.
  static void SetReplaceTextsInPlace(Utf8MarcRecordClass& r, bool on) { r.replaceTextsInPlace_ = on; }
  // Decomposition that looks up every character (off) or only those its table may list.
  static void SetDecomposeSkipsUnlisted(Utf8MarcRecordClass& r, bool on) { r.decomposeSkipsUnlisted_ = on; }
  // Decomposition that reads the substitution table (on) or looks each character up.
  static void SetDecomposeByTable(Utf8MarcRecordClass& r, bool on) { r.decomposeByTable_ = on; }
  // Every member a load sets, as text: flags, cursor, list ends, and each entry with its subfield slots.
  static std::string RawState(const Utf8MarcRecordClass& r) {
    const auto b = [](bool v) { return v ? '1' : '0'; };
    const auto n = [](auto v) { return std::to_string(v) + ","; };
    std::string out;
    for (bool v : {r.marcRecordModified_, r.fldsOutOfOrder_, r.subfieldsOutOfOrder_, r.fldOrderChanged_,
                   r.sfdOrderChanged_, r.fldWasFound_, r.sfdWasFound_, r.fldTopArmed_, r.fldBottomArmed_,
                   r.sfdTopArmed_, r.sfdBottomArmed_, r.isUtf8_, r.isUtf8Lc_, r.marcRecordTranslated_,
                   r.translatedAtLoad_, r.loadIndexValid_, r.linkedIndexValid_, r.splittingField_})
      out += b(v);
    out += "|" + r.fldsWithSfdsOutOfOrder_ + "|" + r.keyUpperBound_ + "|" + r.characterSetOut_ + "|" +
           r.characterSetInLoaded_ + "|" + r.selectedPatternTag_ + "|" + r.charObject_.NormalizationScheme() + "|";
    out += n(r.fldFirst_) + n(r.fldLast_) + n(r.fld008Index_) + n(r.fldPointer_) + n(r.sfdPointer_) +
           n(r.fld008Length_) + n(r.sfdPool_.size()) + n(r.currentSfdOrderPattern_ ? r.currentSfdOrderPattern_->Groups.size() : 0);
    for (bool v : r.convertedAtLoad_) out += b(v);
    for (const auto& [key, field] : r.firstFieldOfKey_) out += key + "=" + n(field);
    out += "\n";
    for (const auto& f : r.fields_) {
      out += f.Tag + "|" + f.Indicators + "|" + f.OrderKey + "|" + f.OrderKey6 + "|" + f.DirectoryEntry + "|";
      for (bool v : {f.IsControl, f.Changed, f.Deleted, f.Boolean1, f.Boolean2}) out += b(v);
      out += n(f.NextFld) + n(f.PrevFld) + n(f.FirstSfd) + n(f.LastSfd) + n(f.SfdAllocated) + n(f.SfdHigh) +
             n(f.Subfields.size()) + "\n";
      for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
        const auto& s = f.Subfields[static_cast<std::size_t>(j)];
        const auto& m = s.NormFrom;
        out += " " + s.Code + "|" + s.Text + "|" + s.Norm + "|" + s.NormNaco + "|" + s.OrderPattern + "|" +
               n(int{m.Path}) + b(m.Utf8) + m.Set + m.Scheme + m.Format + b(m.HasRaw) + n(s.NextSfd) + n(s.PrevSfd) +
               n(s.OrderValue1) + n(s.OrderValue2) + b(s.Deleted) + b(s.Boolean1) + b(s.Boolean2) + "\n";
      }
    }
    return out;
  }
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
