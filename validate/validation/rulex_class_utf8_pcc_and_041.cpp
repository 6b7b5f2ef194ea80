// PCC coding of bibliographic records (check and model conversion) and the 041 code split.
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/subfield_list.h"

namespace {

using rulex::kDelimiter;
using validation::subfieldsOf;

// An empty value counts as occurring in every list.
bool occursIn(const std::string& value, const std::string& list) {
  // The value is matched as a substring, so a one-character level or source code is found wherever
  // it appears in the configured list, whatever separates the list's entries.
  return value.empty() || list.find(value) != std::string::npos;
}

}  // namespace

// Reads the encoding level (leader position 17) and the cataloging source (008 position 39). It
// finds whether a 039 core marker and a 042 pcc code are present and reports where these disagree
// under the model named by PccModelIn_. Only after that, and only where allowed, does it convert
// the record to the other coding.
void RulexClassUtf8::CheckPccModel() {
  Seam("CheckPccModel");
  if (m_sRecordKind != "B") return;
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  const std::string level = rec.GetLeaderValue(17, 1);
  const std::string source = rec.Get008Value(39, 1);

  // Keeps the 039's field pointer so the conversion below can delete that field without searching
  // again; -1 means there is no core marker.
  std::int16_t coreField = -1;
  if (rec.FldFindFirst("039", "")) {
    const auto subfields = subfieldsOf(rec.FldText());
    // A 039 counts as the core marker only when it has exactly one subfield whose trimmed text
    // contains "core".
    if (subfields.size() == 1 && platform::Trim(subfields[0].second).find("core") != std::string::npos)
      coreField = rec.FldPointer();
  }
  bool pcc = false;
  if (rec.FldFindFirst("042", "")) {
    const std::string text = rec.FldText();
    const std::size_t at = text.find(kDelimiter);
    // The search starts two octets past the first delimiter, skipping it and its one-character
    // code. The rest of the field's text, later subfields included, is searched for "pcc".
    if (at != std::string::npos && at + 2 <= text.size())
      pcc = platform::Trim(text.substr(at + 2)).find("pcc") != std::string::npos;
  }
  const bool core = coreField >= 0;

  // Model "P" checks the level and source against the configured lists; any other model checks the
  // 039 core marker against the 042 instead.
  if (PccModelIn_ == "P") {
    if (pcc) {
      if (!occursIn(level, PccEncodingLevelWith042pcc_))
        ReportInternalError(30, "   ", 0, 0, "PCC error: Encoding level and 042 field disagree");
      if (!occursIn(source, PccSourceCodeWith042pcc_))
        ReportInternalError(31, "   ", 0, 0, "PCC error: Cataloging source and 042 field disagree");
    } else if (level == "4" && source == "c") {
      ReportInternalError(32, "   ", 0, 0, "PCC error: Encoding level and source call for 042/pcc");
    }
  } else {
    if (pcc) {
      // Under the non-"P" model, a pcc record with a non-blank level must also carry the 039 core
      // marker.
      if (level != " " && !core) ReportInternalError(30, "   ", 0, 0, "PCC error: 039/core and 042 field disagree");
      if (source != " " && source != "c")
        ReportInternalError(31, "   ", 0, 0, "PCC error: Cataloging source and 042 field disagree");
    } else if (core && source == "c") {
      ReportInternalError(32, "   ", 0, 0, "PCC error: 039/core and source call for 042/pcc");
    }
  }

  // Conversion runs only when changes are allowed and enabled, and only for a record at level 4,
  // with 042 pcc, or with a 039 core marker.
  if (MakeNoChange_ || !m_bConvertPccModel || !(level == "4" || pcc || core)) return;
  bool changed = false;
  // Marks the record changed only when the new level differs from the level read above.
  auto setLevel = [&](const std::string& value) {
    if (level == value) return;
    rec.ChangeLeaderValue(17, value);
    changed = true;
  };
  if (PccModelIn_ == "P") {
    if (level == "4") {
      // Level 4 always changes: it becomes blank with pcc or "K" without it, and a 039 with $a
      // core is added.
      rec.ChangeLeaderValue(17, pcc ? " " : "K");
      rec.FldAdd("039", "  ", std::string(1, kDelimiter) + "acore");
      changed = true;
    } else if (!(level.size() == 1 && level[0] >= '1' && level[0] <= '9') && level != "K") {
      const bool sourceOwn = source != " " && source != "a" && source != "b" && source != "c";
      setLevel(sourceOwn && !pcc ? "I" : " ");
    }
  } else if (core) {
    rec.setFldPointer(coreField);
    rec.FldDelete();
    // Deleting the marker alone is a change of the record too.
    changed = true;
    // Compares the level read before the deletion, so a blank or "K" record whose 039 was just
    // removed is set to level 4.
    if (level == " " || level == "K") rec.ChangeLeaderValue(17, "4");
  } else if (level == "I") {
    setLevel(" ");
  }
  if (!changed) return;
  m_bRecordModified = true;
  ReportInternalChange(3, "   ", 0, 0, "Field order changed");
}

void RulexClassUtf8::MyValidateMarcRecordInsertCodesInto041() {
  Seam("MyValidateMarcRecordInsertCodesInto041");
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  bool split = false;
  // Each 041 is rebuilt subfield by subfield; only a field in which at least one subfield was
  // split is written back.
  for (bool found = rec.FldFindFirst("041", ""); found; found = rec.FldFindNext("041", "")) {
    std::string text;
    bool fieldSplit = false;
    for (const auto& [code, value] : subfieldsOf(rec.FldText())) {
      // Control subfields keep their text whatever its length; the others are cut after every
      // third whole character.
      const std::vector<std::size_t> cuts =
          code == '6' || code == '8' ? std::vector<std::size_t>() : Cuts041(value, rec.IsUtf8());
      if (cuts.empty()) {
        text += validation::subfieldText(code, value);
        continue;
      }
      std::size_t from = 0;
      for (const std::size_t cut : cuts) {
        text += validation::subfieldText(code, value.substr(from, cut - from));
        from = cut;
      }
      text += validation::subfieldText(code, value.substr(from));
      fieldSplit = true;
    }
    if (!fieldSplit) continue;
    rec.setFldText(text);
    split = true;
  }
  if (!split) return;
  m_bRecordModified = true;
  ReportOneChange(-9, 0, 0, "041", 0, 0, "Inserted subfield codes into 041 field");
}

// Returns the octet offsets at which the value is cut into three-character pieces, or an empty
// list when it must stay whole.
std::vector<std::size_t> RulexClassUtf8::Cuts041(const std::string& value, bool utf8) {
  // Where each character begins: one octet each in ASCII text; in UTF-8 a character with the
  // combining marks after it. Other 8-bit text (marks before their base, escape sequences) is
  // never cut.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < value.size();) {
    const auto o = static_cast<unsigned char>(value[i]);
    if (o < 0x80 && o != 0x1B) {
      starts.push_back(i++);
      continue;
    }
    // An escape octet, any non-ASCII octet in non-UTF-8 text, or a stray continuation octet stops
    // the scan with no cuts.
    if (!utf8 || o < 0xC0) return {};
    // The sequence length is taken from the lead octet alone: 2 below 0xE0, 3 below 0xF0,
    // otherwise 4.
    const std::size_t n = o < 0xE0 ? 2 : o < 0xF0 ? 3 : 4;
    if (i + n > value.size()) return {};
    m_oChar.setUtf8Char(value.substr(i, n));
    // A character whose category begins with "M" joins the character before it and starts no new
    // character, unless it comes first in the value.
    if (m_oChar.Utf8CharCategory().substr(0, 1) != "M" || starts.empty()) starts.push_back(i);
    i += n;
  }
  std::vector<std::size_t> cuts;
  // Cuts are made only when there are more than three characters and their count is a multiple of
  // three. With six ASCII characters, the starts are 0 to 5 and the one cut is at offset 3. Five
  // characters give no cut.
  if (starts.size() <= 3 || starts.size() % 3 != 0) return cuts;
  for (std::size_t k = 3; k < starts.size(); k += 3) cuts.push_back(starts[k]);
  return cuts;
}
