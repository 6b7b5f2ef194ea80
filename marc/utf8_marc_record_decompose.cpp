// Decomposition of precomposed characters after a UTF-8 load, with the per-user preference
// that turns it off.
#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"
#include "charset/utf8_substitution_table.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/preferences.h"
#include "platform/runtime.h"

namespace {

// The predefined registry root keys; only the per-user one has a store on this platform.
constexpr std::uint32_t kHkeyClassesRoot = 0x80000000u;
constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
constexpr std::uint32_t kHkeyDynData = 0x80000006u;

constexpr const char* kClientPreferencesKey = "VuvezurEda\\Preferences";
constexpr const char* kBypassValue = "BypassAutoDecompose";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool decomposeAscii(std::string_view s) { return marc_record_internal::skipAscii(s, 0) == s.size(); }

// Whether the substitution table may list a whole character: only U+0000 to U+01FF and U+2000 to
// U+20FF are listed (four-octet characters are always looked up).
bool decomposeMayReplace(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 2) return lead < 0xC8;
  if (character.size() == 3) {
    const auto second = static_cast<unsigned char>(character[1]);
    return (lead == 0xE2 && second <= 0x83) || (lead == 0xE0 && second <= 0x87);
  }
  return true;
}

std::size_t announcedOctets(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// Octets of the character at i when its lead has all the continuation octets it announces; 0
// for an octet copied unchanged.
std::size_t decomposeCharacterOctets(std::string_view text, std::size_t i) {
  const std::size_t count = announcedOctets(static_cast<unsigned char>(text[i]));
  if (count < 2 || i + count > text.size()) return 0;
  for (std::size_t k = 1; k < count; ++k)
    if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  return count;
}

}  // namespace

// The value as text, "" when the root is not a predefined key or nothing is stored. The per-user
// store keeps the value under the key's last two parts (application, section).
std::string Utf8MarcRecordClass::ReadRegistryValueText(std::uint32_t hRootKey, const std::string& sSubKey,
                                                       const std::string& sValueName) const {
  if (hRootKey < kHkeyClassesRoot || hRootKey > kHkeyDynData) return {};
  if (hRootKey != kHkeyCurrentUser) return {};
  const std::size_t cut = sSubKey.rfind('\\');
  if (cut == std::string::npos) return {};
  const std::size_t before = sSubKey.rfind('\\', cut == 0 ? 0 : cut - 1);
  const std::size_t appStart = before == std::string::npos || before >= cut ? 0 : before + 1;
  const std::string application = sSubKey.substr(appStart, cut - appStart);
  const std::string section = sSubKey.substr(cut + 1);
  const PreferenceReader read = preferenceReader_ ? preferenceReader_ : &platform::readUserPreference;
  return read(application, section, sValueName);
}

bool Utf8MarcRecordClass::DecompositionBypassed() {
  if (!decompositionBypassed_ && !decomposePreferenceRead_) {
    decomposePreferenceRead_ = true;
    const std::string value = ReadRegistryValueText(kHkeyCurrentUser, kClientPreferencesKey, kBypassValue);
    if (platform::asciiUpper(value) == "TRUE") decompositionBypassed_ = true;
  }
  return decompositionBypassed_;
}

void Utf8MarcRecordClass::DecomposeUnicodeCharactersInRecord() {
  if (DecompositionBypassed()) return;
  std::vector<SubfieldTextsChange> changes;
  for (std::int16_t i : LiveFieldsInOrder()) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    if (f.Tag >= "000" && f.Tag <= "009") continue;
    // A field whose codes and texts are all ASCII has nothing to decompose.
    if (!decomposeEveryField_ && fieldSlotsAscii(f)) continue;
    if (subfieldsReplaceableInPlace(f)) {
      // Each subfield on its own: the codes are ASCII, so no character spans two of them.
      const std::size_t first = slotTextsUsed_;
      bool changed = false;
      bool stands = true;
      for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
        std::string& text = nextSlotText();
        decomposeUtf8Into(f.Subfields[static_cast<std::size_t>(j)].Text, text, changed);
        stands = stands && slotTextStandsAsSplit(text);
      }
      if (!changed) slotTextsUsed_ = first;
      if (!changed) continue;
      if (stands) {
        changes.push_back({i, static_cast<std::int32_t>(first), {}});
        continue;
      }
      slotTextsUsed_ = first;
    }
    bool changed = false;
    std::string text = DecomposeUnicodeCharactersInString(fieldText(f), changed);
    if (changed) changes.push_back({i, -1, std::move(text)});
  }
  applySubfieldTextsChanges(changes, false);
  // The walk ends past the last field.
  setFldPointer(-1);
  clearArmed();
}

bool Utf8MarcRecordClass::fieldSlotsAscii(const FldEntry& f) {
  for (std::int16_t j = 0; j <= f.SfdHigh && static_cast<std::size_t>(j) < f.Subfields.size(); ++j) {
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(j)];
    if (!decomposeAscii(s.Code) || !decomposeAscii(s.Text)) return false;
  }
  return true;
}

// One forward pass: each lead octet with its continuation octets is one character; a lead
// without all the continuation octets it announces, and stray continuation octets, are copied
// unchanged.
std::string Utf8MarcRecordClass::DecomposeUnicodeCharactersInString(const std::string& sField, bool& bChanged) {
  if (marc_record_internal::skipAscii(sField, 0) == sField.size()) return sField;
  std::string out;
  decomposeUtf8Into(sField, out, bChanged);
  return out;
}

// Appends the decomposed text to out.
void Utf8MarcRecordClass::decomposeUtf8Into(std::string_view text, std::string& out, bool& changed) {
  if (decomposeByTable_ && decomposeSkipsUnlisted_) {
    decomposeUtf8ByTableInto(text, out, changed);
    return;
  }
  const std::size_t n = text.size();
  std::size_t i = marc_record_internal::skipAscii(text, 0);
  out.append(text.data(), i);
  if (i == n) return;
  out.reserve(out.size() + (n - i) + (n - i) / 4);
  std::string& replacement = decomposeReplacement_;
  std::string_view skipped;  // the last character passed over without the look-up
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      // An ASCII run goes in at once.
      const std::size_t end = marc_record_internal::skipAscii(text, i + 1);
      out.append(text.data() + i, end - i);
      i = end;
      continue;
    }
    const std::size_t count = decomposeCharacterOctets(text, i);
    if (count == 0) {
      out += text[i++];
      continue;
    }
    const std::string_view character(text.data() + i, count);
    i += count;
    if (decomposeSkipsUnlisted_ && !decomposeMayReplace(character)) {
      out.append(character);
      skipped = character;
      continue;
    }
    skipped = {};
    const std::string_view kept = charObject_.SubstituteUtf8Char(character, replacement)
                                      ? decomposeReplacementFor(character, replacement)
                                      : std::string_view();
    if (!kept.empty()) {
      out += kept;
      changed = true;
    } else {
      out.append(character);
    }
  }
  // The character object holds the last character looked up, as if every one had been.
  if (!skipped.empty()) charObject_.setUtf8Char(skipped);
}

std::string_view Utf8MarcRecordClass::decomposeReplacementFor(std::string_view character,
                                                             std::string_view replacement) {
  if (replacement.empty()) return replacement;
  const std::string& set = decomposeForSet_.empty() ? characterSetOut_ : decomposeForSet_;
  if (set.empty() || set[0] == 'U') {
    decomposeCanonical_.clear();
    unicode_tables::appendCanonicalDecomposition(character, decomposeCanonical_);
    if (decomposeCanonical_ == character) return {};
    return decomposeCanonical_;
  }
  if (replacement.size() == 1 && replacement[0] == marc_record_internal::kDelimiter) return {};
  const bool vendor = set == "O" || set == "V";
  // A character of U+0000-U+01FF the set holds as its decomposition has that decomposition as
  // its table replacement (the table's generator checks it).
  std::uint8_t* kind = nullptr;
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 2 && lead >= 0xC2 && lead <= 0xC7) {
    if (decomposeLatinSet_ != set) {
      decomposeLatinKinds_.fill(0);
      decomposeLatinSet_ = set;
    }
    kind = &decomposeLatinKinds_[((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(character[1]) & 0x3Fu)];
    if (*kind == 1) return {};
    if (*kind == 2) return replacement;
    if (*kind == 3) return vendor ? replacement : std::string_view();
  }
  bool changed = false;
  bool error = false;
  Utf8CharClass::TranslateUtf82MarcOneCharacter(set, decomposeSetCode_, character, decomposeMarc8_, changed, error);
  decomposeCanonical_.clear();
  const bool held = error && Utf8CharClass::AppendUtf82MarcDecomposition(set, character, decomposeCanonical_);
  if (kind != nullptr) *kind = !error ? 1 : held && decomposeCanonical_ == replacement ? 2 : held ? 0 : 3;
  if (!error) return {};
  if (held) return decomposeCanonical_;
  return vendor ? replacement : std::string_view();
}

// As decomposeUtf8Into: the characters of U+0080-U+01FF and U+2000-U+20FF read from the
// substitution table, and the text between replacements copied in one piece.
void Utf8MarcRecordClass::decomposeUtf8ByTableInto(std::string_view text, std::string& out, bool& changed) {
  const std::size_t n = text.size();
  std::size_t copied = 0;   // text before this is in out
  std::string_view latest;  // the last character not looked up, when none was looked up after it
  for (std::size_t i = marc_record_internal::skipAscii(text, 0); i < n;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      i = marc_record_internal::skipAscii(text, i + 1);
      continue;
    }
    const std::size_t count = decomposeCharacterOctets(text, i);
    if (count == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    const std::string_view character(text.data() + i, count);
    i += count;
    const auto second = static_cast<unsigned char>(character[1]);
    std::string_view replacement;
    if (count == 2 && lead >= 0xC2 && lead <= 0xC7) {
      replacement = substitution::kLatin[((lead & 0x1Fu) << 6) | (second & 0x3Fu)];
      latest = character;
    } else if (count == 3 && lead == 0xE2 && second <= 0x83) {
      replacement = substitution::kPunctuation[((second & 0x3Fu) << 6) | (static_cast<unsigned char>(character[2]) & 0x3Fu)];
      latest = character;
    } else if (!decomposeMayReplace(character)) {
      latest = character;
      continue;
    } else {
      latest = {};
      if (charObject_.SubstituteUtf8Char(character, decomposeReplacement_)) replacement = decomposeReplacement_;
    }
    replacement = decomposeReplacementFor(character, replacement);
    if (replacement.empty()) continue;
    out.append(text.data() + copied, start - copied);
    out.append(replacement);
    copied = i;
    changed = true;
  }
  out.append(text.data() + copied, n - copied);
  // The character object holds the last character, as if every one had been looked up.
  if (!latest.empty()) charObject_.setUtf8Char(latest);
}
