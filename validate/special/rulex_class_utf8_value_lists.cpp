#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "marc/field_tags.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/special/special_test_helpers.h"

// Kinds 47 and 49: a subfield's value in a list file, and characters outside the accepted Latin
// set in UTF-8 records. Both answer 3 or 4 and change nothing.

namespace {

using special_tests::kMatch;
using special_tests::kNoMatch;

constexpr std::int16_t kListExactForm = 1;
constexpr std::int16_t kListNormalizedForm = 11;

// Kind 49's tag selections.
constexpr std::int16_t kScriptAllTags = 1;
constexpr std::int16_t kScriptListedTags = 2;
constexpr std::int16_t kScriptLastDigitAny = 3;
constexpr std::int16_t kScriptFirstDigitAny = 4;
constexpr std::int16_t kScriptHundred = 5;
constexpr std::int16_t kScriptBlankList = 10;
constexpr std::int16_t kScriptNothing = 99;

std::int16_t ScriptSelectionForm(std::string_view spec) {
  if (!spec.empty() && spec[0] == '*') return kScriptAllTags;
  if (spec.find(' ') != std::string_view::npos) return kScriptBlankList;
  if (spec == "XXX") return kScriptAllTags;
  const std::string_view head = spec.substr(0, 3);
  std::string pattern;
  for (char c : head) pattern += c == 'X' ? 'X' : 'n';
  if (pattern.find('X') == std::string::npos) return kScriptListedTags;
  if (pattern == "nnX") return kScriptLastDigitAny;
  if (pattern == "Xnn") return kScriptFirstDigitAny;
  if (pattern == "nXX") return kScriptHundred;
  return kScriptNothing;
}

bool ScriptSelects(std::int16_t form, std::string_view spec, const std::string& tag) {
  switch (form) {
    case kScriptAllTags:
      return true;
    case kScriptListedTags:
    case kScriptBlankList:
      return spec.find(tag) != std::string_view::npos;
    case kScriptLastDigitAny:
      return tag.compare(0, 2, spec.substr(0, 2)) == 0 && !marc_tags::letterTagOutsideBlock(spec.substr(0, 3), tag);
    case kScriptFirstDigitAny:
      return tag.size() == 3 && tag.compare(1, 2, spec.substr(1, 2)) == 0 &&
             !marc_tags::letterTagOutsideBlock(spec.substr(0, 3), tag);
    case kScriptHundred:
      return !tag.empty() && tag[0] == spec[0] && !marc_tags::letterTagOutsideBlock(spec.substr(0, 3), tag);
    default:
      return false;
  }
}

// Whether the three octets at i encode a character of the Latin blocks above U+0FFF: phonetic
// extensions and combining marks (U+1AB0-1AFF, U+1D00-1DFF), Latin Extended Additional
// (U+1E00-1EFF), Extended-C (U+2C60-2C7F), -D (U+A720-A7FF), -E (U+AB30-AB6F), the Latin
// ligatures (U+FB00-FB06) and the combining half marks (U+FE20-FE2F); also the characters of
// no script that Latin text holds: general punctuation (U+2000-206F: quotation marks, dashes,
// ellipsis), superscripts and subscripts, currency signs, combining marks for symbols,
// letterlike symbols, number forms, arrows and mathematical operators (U+2070-22FF).
bool LatinThreeOctets(unsigned char a, unsigned char b, unsigned char c) {
  if ((c & 0xC0) != 0x80) return false;
  const std::uint32_t cp = ((a & 0x0Fu) << 12) | ((b & 0x3Fu) << 6) | (c & 0x3Fu);
  if ((b & 0xC0) != 0x80 || cp < 0x800) return false;
  return (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1D00 && cp <= 0x1EFF) || (cp >= 0x2000 && cp <= 0x22FF) ||
         (cp >= 0x2C60 && cp <= 0x2C7F) ||
         (cp >= 0xA720 && cp <= 0xA7FF) || (cp >= 0xAB30 && cp <= 0xAB6F) || (cp >= 0xFB00 && cp <= 0xFB06) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Position of the first octet that starts no accepted sequence; npos when there is none.
std::size_t FirstOutsideOctet(std::string_view text) {
  auto at = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char o = at(i);
    if (o <= 0xCC) {
      ++i;
    } else if (o == 0xCD && i + 1 < text.size() && at(i + 1) <= 0xAF) {
      i += 2;
    } else if (o == 0xCE && at(i + 1) >= 0xB1 && at(i + 1) <= 0xB3) {
      // Alpha, beta and gamma: MARC-8's Greek symbols, made for use inside Latin text.
      i += 2;
    } else if (o >= 0xE1 && o <= 0xEF && i + 2 < text.size() && LatinThreeOctets(o, at(i + 1), at(i + 2))) {
      i += 3;
    } else if (o == 0xE2 && at(i + 1) == 0x99 && (at(i + 2) == 0xAD || at(i + 2) == 0xAF)) {
      // The musical flat and sharp.
      i += 3;
    } else if (o == 0xEF && at(i + 1) == 0xB8 && at(i + 2) >= 0xA0 && at(i + 2) <= 0xA3) {
      i += 3;
    } else {
      return i;
    }
  }
  return std::string_view::npos;
}

// Whether no octet of the text is above 0xCC: then FirstOutsideOctet finds none in it.
bool OctetsAtMostCC(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080u) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (static_cast<unsigned char>(text[k]) > 0xCC) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) > 0xCC) return false;
  return true;
}

// Whether the field's text, as FieldTextInto gives it, surely has no outside octet: every code and
// text of its subfields (whether in the text or not) has none above 0xCC.
bool FieldSurelyInsideLatin(const Utf8MarcRecordClass::FldEntry& f) {
  for (const Utf8MarcRecordClass::SfdEntry& s : f.Subfields)
    if (!OctetsAtMostCC(s.Code) || !OctetsAtMostCC(s.Text)) return false;
  return true;
}

}  // namespace

void RulexClassUtf8::TestValueInListFile() {
  m_iTestResult = kNoMatch;
  std::string tag, name;
  char code = 0;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::string& s = m_sMatchSpecCode;
        const std::size_t comma = s.find(',');
        if (comma != 5 || s[3] != '/' || comma + 1 >= s.size()) return -1;
        tag = s.substr(0, 3);
        code = s[4];
        const std::string rest = s.substr(comma + 1);
        const std::size_t next = rest.find(',');
        name = special_tests::TrimBlanks(rest.substr(0, next));
        if (name.empty()) return -1;
        return next != std::string::npos && next + 1 < rest.size() ? kListNormalizedForm : kListExactForm;
      },
      [](std::int16_t f) { return f == kListExactForm || f == kListNormalizedForm; });
  if (form == 0) return;
  std::string value;
  bool found = false;
  for (std::int16_t n = 1; n <= iFieldsInvolvedLast && static_cast<std::size_t>(n) < aFieldsInvolved.size(); ++n) {
    const FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(n)];
    if (m_oMarcRecord.TagCompare(tag, entry.Tag) &&
        m_oMarcRecord.ExtractSubfield(entry.Text, std::string(1, code), value, 1) != 0) {
      found = true;
      break;
    }
  }
  if (!found) return;
  const std::string path = platform::hasFolder(name) ? name : platform::joinPath(m_sConfigurationFilePath, name);
  const std::string key = platform::asciiUpper(path);
  ValueListFile* list = nullptr;
  for (ValueListFile& f : m_aValueListFiles)
    if (f.Path == key) list = &f;
  if (list == nullptr) {
    list = &m_aValueListFiles.emplace_back();
    list->Path = key;
    std::ifstream in(platform::resolveExisting(platform::toSlashes(path)), std::ios::binary);
    bool first = true;
    for (std::string line; in && std::getline(in, line);) {
      // A byte-order mark before the first line is no part of it (as the settings reader reads).
      if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
      first = false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) break;
      if (!list->Exact.Exists(line)) list->Exact.Add(line, true);
      const std::string normalized = m_oMarcRecord.NormString(line, true);
      if (!normalized.empty() && !list->Normalized.Exists(normalized)) list->Normalized.Add(normalized, true);
    }
  }
  const bool listed = form == kListExactForm ? list->Exact.Exists(value)
                                             : list->Normalized.Exists(m_oMarcRecord.NormString(value, true));
  if (listed) {
    m_iTestResult = kMatch;
    return;
  }
  AddExtraErrorInfo(value);
  m_sDllErrorMessageTag = tag;
}

void RulexClassUtf8::TestOutsideLatinScript() {
  m_iTestResult = kNoMatch;
  if (m_oMarcRecord.CharacterSetOut() != "U") return;
  const std::int16_t form = DigestMatchSpec([&] { return ScriptSelectionForm(m_sMatchSpecCode); },
                                            [](std::int16_t f) { return f >= kScriptAllTags; });
  if (form == 0 || form == kScriptNothing) return;
  // The fields are read where they stand; the cursor ends as the walk with it would leave it.
  // The form, and so the tags selected, follow from the match code alone.
  auto walk = rules::SelectFields(m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections, rules::TagSelections::kScript,
                                  m_sMatchSpecCode, [this, form](const std::string& tag) {
                                    return tag != "880" && ScriptSelects(form, m_sMatchSpecCode, tag);
                                  });
  std::string& text = m_sWalkFieldText;
  for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
    if (FieldSurelyInsideLatin(walk.Field(p))) continue;
    rules::FieldTextInto(walk.Field(p), text);
    if (FirstOutsideOctet(text) != std::string_view::npos) {
      rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), p);
      m_iTestResult = kMatch;
      return;
    }
  }
  rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
}
