/*
 * Checks the 008/18-21 illustration codes against the capitalized text of the first live 300
 * field, and rewrites a matched field's tag, indicators or subfield codes. The check either tests
 * that each present code a-m has a supporting term or, when all four positions are blank, builds
 * codes from the terms found. In correcting mode it writes those codes to both the record and the
 * 008 entry. Retagging edits only the first involved entry of the tag, not the record.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kind 7: the illustration codes of 008/18-21 against the wording of the first 300 field. Kind 18
// (correcting only): a matched field's tag changed, with its indicators or subfield codes.

namespace {

using rulex::kDelimiter;

// A capitalized term and its illustration code; terms are found as substrings, so "MAP" also fits
// "MAPS".
struct Term {
  std::string_view text;
  char code;
};

// Terms that justify a code already present.
constexpr Term kJustifyingTerms[] = {
    {"ILL", 'a'},          {"DIAGR", 'a'},         {"PHOTO", 'a'},     {"TAB", 'a'},        {"MAP", 'b'},
    {"PORT", 'c'},         {"CHART", 'd'},         {"PLAN", 'e'},      {"PL", 'f'},         {"MUSIC", 'g'},
    {"FACSIM", 'h'},       {"COAT OF ARMS", 'i'},  {"COATS OF ARMS", 'i'}, {"GENEAL. TABLE", 'j'},
    {"GENEAL.TABLE", 'j'}, {"FORM", 'k'},          {"SAMPLE", 'l'},    {"CASSETTE", 'm'},   {"PHONODISC", 'm'},
    {"PHONODISCS", 'm'},   {"PHONOTAPE", 'm'},     {"SOUND", 'm'},
};

// Terms that fill blank positions, in the order the codes are taken.
constexpr Term kBuildingTerms[] = {
    {"ILL", 'a'},          {"DIAGR", 'a'},     {"PHOTO", 'a'},        {"TAB", 'a'},           {"MAP", 'b'},
    {"PORT", 'c'},         {"CHART", 'd'},     {"PLAN", 'e'},         {"PLATE", 'f'},         {"PL.", 'f'},
    {"PLS.", 'f'},         {"MUSIC", 'g'},     {"FACSIM", 'h'},       {"COAT OF ARMS", 'i'},  {"COATS OF ARMS", 'i'},
    {"GENEAL. TABLE", 'j'}, {"GENEAL.TABLE", 'j'}, {"FORM", 'k'},     {"SAMPLE", 'l'},        {"CASSETTE", 'm'},
    {"PHONODISC", 'm'},    {"PHONOTAPE", 'm'}, {"SOUND", 'm'},
};

// True when any term listed for the code occurs anywhere in the capitalized description.
bool Justified(char code, std::string_view description) {
  for (const Term& term : kJustifyingTerms)
    if (term.code == code && description.find(term.text) != std::string_view::npos) return true;
  return false;
}

constexpr std::int16_t kNewTag = 1;
constexpr std::int16_t kNewIndicators = 2;
constexpr std::int16_t kNewIndicator = 3;
constexpr std::int16_t kNewSubfieldCode = 4;

struct RetagSpec {
  std::string tag, newTag;
  std::string indicators;  // form 2
  std::size_t indicator = 0;  // form 3, from 1
  char value = 0;             // form 3
  char code = 0, newCode = 0;  // form 4
};

// "TTT,UUU", "TTT,UUU:xy", "TTT,UUU:n=x" or "TTT/s,UUU/t": the form, -1 for any other text.
std::int16_t ParseRetagSpec(std::string_view spec, RetagSpec& out) {
  const std::size_t comma = spec.find(',');
  if (comma == std::string_view::npos) return -1;
  const std::string_view a = spec.substr(0, comma), b = spec.substr(comma + 1);
  out.tag = std::string(a.substr(0, 3));
  out.newTag = std::string(b.substr(0, 3));
  if (a.size() == 3) {
    // A plain retag to the same tag is rejected, while form 4 may keep the tag and change only the
    // subfield code.
    if (b.size() == 3) return out.newTag == out.tag ? -1 : kNewTag;
    if (b.size() == 6 && b[3] == ':') {
      out.indicators = std::string(b.substr(4, 2));
      return kNewIndicators;
    }
    if (b.size() == 7 && b[3] == ':' && b[5] == '=') {
      // Only indicator 1 or 2 is accepted: e.g. "245,246:2=3" sets the second indicator to '3'.
      const std::int32_t n = special_tests::NumericValue(b.substr(4, 1));
      if (n != 1 && n != 2) return -1;
      out.indicator = static_cast<std::size_t>(n);
      out.value = b[6];
      return kNewIndicator;
    }
    return -1;
  }
  if (a.size() == 5 && a[3] == '/' && b.size() == 5 && b[3] == '/' && a[4] != b[4]) {
    out.code = a[4];
    out.newCode = b[4];
    return kNewSubfieldCode;
  }
  return -1;
}

}  // namespace

void RulexClassUtf8::CheckIllustrationCodes(std::int16_t correcting) {
  // The first 300 read where it stands: the find of the 008 sets all the find's state again.
  const Utf8MarcRecordClass::FldEntry* field300 = nullptr;
  rules::LiveFieldWalk walk(m_oMarcRecord);
  for (std::int16_t p = walk.Next(); p >= 0 && field300 == nullptr; p = walk.Next())
    if (rules::PlainTagFits("300", walk.Field(p).Tag)) field300 = &walk.Field(p);
  // With no 300 the find state is still left as a find for 300 leaves it, and the result is
  // untouched.
  if (field300 == nullptr) {
    m_oMarcRecord.FldFindFirst("300", "");
    return;
  }
  rules::FieldTextInto(*field300, m_sWalkFieldText);
  const std::string description = CapitalsByCharacter(m_sWalkFieldText);
  if (!m_oMarcRecord.FldFindFirst("008", "")) return;
  const std::string present = m_oMarcRecord.Get008Value(18, 4);
  // Codes present: each of a-m must be backed by a term, and other characters in the four
  // positions are not checked. E.g. "ab  " with "ILL., MAPS" matches; "ac  " without "PORT" does
  // not.
  if (present != "    ") {
    for (const char code : present)
      if (code >= 'a' && code <= 'm' && !Justified(code, description)) {
        m_iTestResult = special_tests::kNoMatch;
        return;
      }
    m_iTestResult = special_tests::kMatch;
    return;
  }
  std::string codes;
  // Blank positions: codes are taken in table order, each once, so "ILL., MAPS, PORTS." gives
  // "abc". Plates use PLATE, PL. and PLS. here because a bare PL would also hit PLAN and SAMPLE.
  for (const Term& term : kBuildingTerms)
    if (description.find(term.text) != std::string::npos && codes.find(term.code) == std::string::npos)
      codes += term.code;
  if (codes.empty()) return;
  codes = special_tests::PadOrCut(codes, 4);
  FieldInvolved* entry = FirstFieldInvolved("008");
  if (entry == nullptr) return;
  // Testing mode reports blank codes as a mismatch only when terms were found and the 008 is
  // involved.
  if (correcting == 0) {
    m_iTestResult = special_tests::kNoMatch;
    return;
  }
  m_oMarcRecord.Change008Value(18, codes);
  // Padding to 22 characters makes positions 18-21 exist before the replace; the record's own copy
  // was set by Change008Value.
  if (entry->Text.size() < 22) entry->Text.resize(22, ' ');
  entry->Text.replace(18, 4, codes);
  entry->Changed = 1;
  SetSpecialChange("008", "Illustration codes in 008 field set to match 300 field");
  m_iRecordModified = -1;
}

void RulexClassUtf8::ForceChangeTag() {
  RetagSpec spec;
  const std::int16_t form = DigestMatchSpec([&] { return ParseRetagSpec(m_sMatchSpecCode, spec); },
                                            [](std::int16_t f) { return f >= kNewTag && f <= kNewSubfieldCode; });
  if (form == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  const std::string& tag = spec.tag;
  // Forms 2 and 3 always mark the entry changed, even with an unchanged tag; the message is built
  // first so it shows the old indicators.
  if (form == kNewIndicators || form == kNewIndicator) {
    std::string indicators = spec.indicators;
    if (form == kNewIndicator) {
      // Form 3 keeps the other indicator: old "10" with "650,651:2=7" becomes "17".
      indicators = special_tests::PadOrCut(entry->Indicators, 2);
      indicators[spec.indicator - 1] = spec.value;
    }
    SetSpecialChange(tag, tag + ":" + entry->Indicators + " changed to " + spec.newTag + ":" + indicators);
    entry->Tag = spec.newTag;
    entry->Indicators = indicators;
    entry->Changed = 1;
    return;
  }
  if (spec.newTag != tag) {
    entry->Tag = spec.newTag;
    entry->Changed = 1;
    SetSpecialChange(tag, tag + " changed to " + spec.newTag);
  }
  if (form == kNewTag) return;
  const std::string from{kDelimiter, spec.code}, to{kDelimiter, spec.newCode};
  bool recoded = false;
  // Every occurrence of delimiter plus old code is recoded, scanning on past each rewritten pair.
  for (std::size_t at = 0; (at = entry->Text.find(from, at)) != std::string::npos; at += 2) {
    entry->Text.replace(at, 2, to);
    recoded = true;
  }
  if (!recoded) return;
  entry->Changed = 1;
  SetSpecialChange(tag, tag + "/" + from + " changed to " + spec.newTag + "/" + to);
}

std::string RulexClassUtf8::CapitalsByCharacter(const std::string& text) {
  if (!m_oMarcRecord.IsUtf8()) return m_oMarcRecord.SafeUCase(text);
  // SafeUCase takes a character as the octets its first announces (fewer at the end) and gives
  // its capital from those octets alone.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80 && m_aAsciiCapitalOctet[lead] >= 0) {
      out += static_cast<char>(m_aAsciiCapitalOctet[lead]);
      ++i;
      continue;
    }
    // The lead octet fixes the length: below 0xC0 (ASCII or a stray continuation octet) 1, below
    // 0xE0 2, below 0xF0 3, else 4; a character cut off at the end takes only the octets left.
    const std::size_t announced = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t n = std::min(announced, text.size() - i);
    // The octet count sits above the octets, so sequences of different length never share a key;
    // C3 A9 gives 0x2C3A9.
    std::uint64_t key = n;
    for (std::size_t k = i; k < i + n; ++k) key = key << 8 | static_cast<unsigned char>(text[k]);
    auto [at, added] = m_dCharacterCapitals.try_emplace(key);
    if (added) at->second = m_oMarcRecord.SafeUCase(text.substr(i, n));
    // A one-octet ASCII capital goes into the fast table; a longer one is stored as -1, which
    // sends that octet through the map each time.
    if (lead < 0x80)
      m_aAsciiCapitalOctet[lead] = at->second.size() == 1 ? static_cast<unsigned char>(at->second[0]) : std::int16_t{-1};
    out += at->second;
    i += n;
  }
  return out;
}
