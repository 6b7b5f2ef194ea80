/*
 * Runs three spec-driven steps that read the spec through DigestMatchSpec and work on involved
 * entries. The language test compares the $l language of a matched field, word by word, with the
 * name codes.cfg gives for the record's language code, caching each name. The wrapper edit
 * encloses the first occurrence of a subfield in two given characters, moving trailing punctuation
 * of 245 $h outside. The genre edit replaces a $v or $x subdivision in subject entries and their
 * linked 880 fields. It then adds a 655 heading when none holds the genre, and deletes subject
 * fields that have become duplicates.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kind 17 (the language of a work in $l against the record's language), kind 22's correcting mode
// (wrapper characters added around a subfield) and kind 50 (a form subdivision of subject fields
// replaced, with a genre heading for it).

namespace {

using rulex::kDelimiter;
using special_tests::kMatch;
using special_tests::kNoMatch;
using special_tests::TrimBlanks;

// Whether the last character of a 245 $h content stays inside the wrapper.
bool EndsInsideWrapper(Utf8MarcRecordClass& record, const std::string& content, std::size_t& lastLength) {
  // With "U" output the last character is found by its lead octet and judged by its Unicode
  // category: letters, decimal digits and a period stay inside. lastLength reports its octets so
  // the caller moves exactly that character; other sets judge only the last octet.
  if (record.CharacterSetOut() == "U") {
    const std::int32_t lead = Utf8CharClass::Utf8CharFindFirstOctet(content, static_cast<std::int32_t>(content.size()));
    const std::size_t start = lead < 1 ? content.size() - 1 : static_cast<std::size_t>(lead - 1);
    lastLength = content.size() - start;
    if (content[start] == '.') return true;
    record.CharObject().setUtf8Char(std::string_view(content).substr(start));
    const std::string category = record.CharObject().Utf8CharCategory();
    return category == "Ll" || category == "Lm" || category == "Lo" || category == "Lu" || category == "Lt" ||
           category == "Nd";
  }
  lastLength = 1;
  const char c = platform::asciiUpper(std::string_view(&content.back(), 1))[0];
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

bool InSubjectRange(std::string_view tag) { return tag >= "600" && tag <= "651"; }

// The genre stands at the entry text's third character, without regard to case.
bool GenreAtStart(const std::string& text, const std::string& genre) {
  return text.size() >= 2 + genre.size() && platform::equalsIgnoreAsciiCase(std::string_view(text).substr(2, genre.size()), genre);
}

struct GenreSpec {
  std::string old, replacement, genre;
};

}  // namespace

void RulexClassUtf8::TestLanguageOfWork() {
  if (DigestMatchSpec([&]() -> std::int16_t { return m_sMatchSpecCode.size() == 3 ? 1 : -1; },
                      [](std::int16_t f) { return f == 1; }) == 0)
    return;
  std::string code;
  // The code comes from 041 when present (two characters skipped, blanks trimmed, three kept),
  // otherwise from 008/35-37; any length but three leaves the result unset.
  if (m_oMarcRecord.FldFindFirst("041", "")) {
    const std::string text = m_oMarcRecord.FldText();
    code = TrimBlanks(text.size() > 2 ? std::string_view(text).substr(2) : std::string_view()).substr(0, 3);
  } else {
    code = m_oMarcRecord.Get008Value(35, 3);
  }
  if (code.size() != 3) return;
  const FieldInvolved* entry = FirstFieldInvolved(m_sMatchSpecCode);
  if (entry == nullptr) return;
  std::string language;
  if (m_oMarcRecord.ExtractSubfield(entry->Text, "l", language, 1) == 0) return;
  // Only the first of several languages is tested: "French & English" is cut to "French".
  if (const std::size_t amp = language.find(" & "); amp != std::string::npos) language.resize(amp);
  language = m_oMarcRecord.NormString(language, true);
  std::string name;
  // Names are cached by code, including the normalized "NONE" default for a code codes.cfg lacks,
  // so the file is read once per code; a read error leaves the result unset.
  if (const std::string* kept = m_dLanguagesByCode.find(code)) {
    name = *kept;
  } else {
    try {
      name = m_oMarcRecord.NormString(
          Ini::ReadIniKey(ConfigurationFile("codes.cfg"), "LanguagesByCode", code, "NONE", 80), true);
    } catch (const platform::Error&) {
      return;
    }
    m_dLanguagesByCode.Add(code, name);
  }
  m_iTestResult = kMatch;
  // Every space-separated word must occur somewhere in the name; a substring suffices, so a word
  // that is part of a longer word in the name passes. Empty words from repeated spaces are
  // skipped.
  for (std::size_t at = 0; at < language.size();) {
    const std::size_t end = std::min(language.find(' ', at), language.size());
    if (end > at && name.find(std::string_view(language).substr(at, end - at)) == std::string::npos) {
      m_iTestResult = kNoMatch;
      return;
    }
    at = end + 1;
  }
}

void RulexClassUtf8::AddWrapperCharacters() {
  // The spec is "TTT/s,oc": tag, subfield code, then opening and closing character, e.g.
  // "245/h,[]".
  if (DigestMatchSpec(
          [&]() -> std::int16_t {
            const std::string& s = m_sMatchSpecCode;
            return s.size() == 8 && s[3] == '/' && s[5] == ',' ? 1 : -1;
          },
          [](std::int16_t f) { return f == 1; }) == 0)
    return;
  const std::string tag = m_sMatchSpecCode.substr(0, 3);
  const char code = m_sMatchSpecCode[4], opening = m_sMatchSpecCode[6], closing = m_sMatchSpecCode[7];
  FieldInvolved* entry = FirstFieldInvolved(tag);
  if (entry == nullptr) return;
  const std::size_t at = entry->Text.find(std::string{kDelimiter, code});
  if (at == std::string::npos) return;
  const std::size_t next = entry->Text.find(kDelimiter, at + 2);
  const std::string head = entry->Text.substr(0, at + 2);
  std::string content = TrimBlanks(
      std::string_view(entry->Text).substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
  const std::string rest = next == std::string::npos ? std::string() : entry->Text.substr(next);
  // Content already starting with the opening character counts as wrapped and is left alone, even
  // without a closing one.
  if (!content.empty() && content.front() == opening) return;
  std::string moved;
  // For 245 $h, trailing characters that may not end inside move after the wrapper:
  // "videorecording :" gives moved " :" and content "videorecording", so the field reads
  // "[videorecording] :". A single remaining character always stays.
  if (tag == "245" && code == 'h') {
    std::size_t lastLength = 0;
    while (!content.empty() && !EndsInsideWrapper(m_oMarcRecord, content, lastLength) && lastLength < content.size()) {
      moved.insert(0, content.substr(content.size() - lastLength));
      content.resize(content.size() - lastLength);
    }
  }
  const bool closed = !content.empty() && content.back() == closing;
  const std::string text = head + opening + content + (closed ? "" : std::string(1, closing)) + moved + rest;
  if (text == entry->Text) return;
  entry->Text = text;
  entry->Changed = 1;
  SetSpecialChange(tag, "Wrapper characters added to " + tag + "/" + code);
}

void RulexClassUtf8::ReplaceSubdivisionByGenre(std::int16_t correcting) {
  GenreSpec spec;
  // The spec is "c;old;replacement;genre" with c v or x; the genre is all text after the third
  // semicolon, so it may hold semicolons. An empty replacement deletes the subdivision.
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        std::vector<std::string> parts;
        std::string_view rest = m_sMatchSpecCode;
        for (int i = 0; i < 3; ++i) {
          const std::size_t semi = rest.find(';');
          if (semi == std::string_view::npos) return -1;
          parts.emplace_back(rest.substr(0, semi));
          rest = rest.substr(semi + 1);
        }
        if (parts[0].size() != 1 || (parts[0] != "v" && parts[0] != "x")) return -1;
        spec.old = parts[1];
        spec.replacement = parts[2].empty() ? std::string() : std::string{kDelimiter, 'v'} + parts[2];
        spec.genre = std::string(rest);
        if (m_oMarcRecord.NormString(spec.old, true).empty() || spec.genre.empty()) return -1;
        return 1;
      },
      [](std::int16_t f) { return f == 1; });
  // Testing mode changes nothing: neither the entries, nor the 880 fields, the 655 or duplicates.
  if (form == 0 || correcting == 0) return;
  const std::string normalizedOld = m_oMarcRecord.NormString(spec.old, true);
  const std::string genre = m_oMarcRecord.NormString(spec.genre, true);
  // A genre that normalizes to nothing is caught only here, after digestion passed, and sets the
  // digestion state to -1.
  if (genre.empty()) {
    m_iMatchSpecDigestion = -1;
    return;
  }
  const char last = spec.genre.back();
  const std::string genreText =
      std::string{kDelimiter, 'a'} + spec.genre + (last == ')' || last == '.' || last == '-' ? "" : ".");
  bool anyChange = false, genrePresent = false;
  const std::string linkCode{kDelimiter, '6'};
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast && static_cast<std::size_t>(i) < aFieldsInvolved.size(); ++i) {
    FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(i)];
    const char second = entry.Indicators.size() >= 2 ? entry.Indicators[1] : ' ';
    bool process = false;
    // Subject entries with second indicator 0 are edited, and 880 fields when linked to a subject
    // tag with second indicator 4. 655 entries, direct or linked, only record whether the genre
    // heading already exists.
    if (InSubjectRange(entry.Tag) && second == '0') {
      process = true;
    } else if (entry.Tag == "655" && second == '0') {
      genrePresent = genrePresent || GenreAtStart(entry.Text, genre);
    } else if (entry.Tag == "880") {
      std::string linked;
      if (m_oMarcRecord.ExtractSubfield(entry.Text, "6", linked, 1) != 0) {
        linked = linked.substr(0, 3);
        if (InSubjectRange(linked) && second == '4')
          process = true;
        else if (linked == "655" && second == '4')
          genrePresent = genrePresent || GenreAtStart(entry.Text, genre);
      }
    }
    if (!process) continue;
    std::string text = entry.Text, linkage;
    bool entryChanged = false;
    ReplaceSubdivisionInText(i, entry.Tag, text, spec.old, normalizedOld, spec.replacement, entryChanged, anyChange,
                             linkage);
    if (!entryChanged) continue;
    const char end = text.empty() ? ' ' : text.back();
    entry.Text = text + (end == '.' || end == ')' || end == '-' ? "" : ".");
    // linkage is the entry's tag plus its $6 after the first three characters, e.g. "650-01" from
    // $6 "880-01"; it is empty without a $6.
    if (linkage.empty()) continue;
    // Linked 880 fields get the same replacement in the record at once.
    for (bool more = m_oMarcRecord.FldMoveTop() && m_oMarcRecord.FldFindNext("880", ""); more;
         more = m_oMarcRecord.FldFindNext("880", "")) {
      std::string link;
      std::string partner = m_oMarcRecord.FldText();
      // The pair matches with or without a script code after the occurrence ("650-01/(N").
      if (m_oMarcRecord.ExtractSubfield(partner, "6", link, 1) == 0 ||
          std::string_view(link).substr(0, link.find('/')) != std::string_view(linkage).substr(0, linkage.find('/')))
        continue;
      // Partners pass entry 0 so no involved entry is marked; their text goes straight to the
      // record and gets no closing period.
      bool partnerChanged = false;
      std::string ignored;
      ReplaceSubdivisionInText(0, "880", partner, spec.old, normalizedOld, spec.replacement, partnerChanged, anyChange,
                               ignored);
      if (partnerChanged) m_oMarcRecord.setFldText(partner);
    }
  }
  if (anyChange) m_iRecordModified = -1;
  // When no involved entry holds the genre, every 655 of the record is checked by the start of its
  // normalized text, regardless of indicators, before a new 655 with second indicator 0 is added.
  if (!genrePresent) {
    for (bool more = m_oMarcRecord.FldMoveTop() && m_oMarcRecord.FldFindNext("655", ""); more && !genrePresent;
         more = m_oMarcRecord.FldFindNext("655", "")) {
      const std::string norm = m_oMarcRecord.FldNorm();
      genrePresent = platform::equalsIgnoreAsciiCase(std::string_view(norm).substr(0, genre.size()), genre);
    }
    if (!genrePresent) {
      m_oMarcRecord.FldAdd("655", " 0", genreText);
      m_iRecordModified = -1;
    }
  }
  // Other subject fields equal to an entry in their NACO form are dropped.
  std::vector<std::int16_t> duplicates;
  for (std::int16_t i = 1; i <= iFieldsInvolvedLast && static_cast<std::size_t>(i) < aFieldsInvolved.size(); ++i) {
    const FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(i)];
    if (entry.Tag.size() != 3 || entry.Tag[0] != '6') continue;
    std::string subfields;
    // Each 6XX entry is NACO-normalized from its edited text and compared with the record's fields
    // of the same tag and second indicator 0. Its own field is skipped; the other fields still
    // hold their old text.
    const std::string naco = m_oMarcRecord.NormalizeWholeField("P", "B", entry.Tag, entry.Indicators, entry.Text, subfields);
    for (bool more = m_oMarcRecord.FldMoveTop() && m_oMarcRecord.FldFindNext(entry.Tag, ""); more;
         more = m_oMarcRecord.FldFindNext(entry.Tag, "")) {
      if (m_oMarcRecord.FldPointer() == entry.FieldPointer || m_oMarcRecord.FldInd2() != "0") continue;
      if (m_oMarcRecord.FldNormNACO() == naco) duplicates.push_back(m_oMarcRecord.FldPointer());
    }
  }
  // A field matched by several entries appears more than once; the deleted check skips it after
  // the first deletion.
  for (const std::int16_t pointer : duplicates) {
    m_oMarcRecord.setFldPointer(pointer);
    if (m_oMarcRecord.FldDeleted()) continue;
    m_oMarcRecord.FldDelete();
    m_iRecordModified = -1;
  }
}

// Replaces every $v or $x whose normalized text equals normalized, walking delimiters from the end
// so an edit never moves positions not yet visited. Texts in which the capitalized subdivision as
// written does not occur are skipped at once. It also records linkage from $6 and sets
// entryChanged and anyChange; entry > 0 marks that involved entry changed.
void RulexClassUtf8::ReplaceSubdivisionInText(std::int16_t entry, const std::string& tag, std::string& text,
                                              const std::string& subdivision, const std::string& normalized,
                                              const std::string& replacement, bool& entryChanged, bool& anyChange,
                                              std::string& linkage) {
  if (m_oMarcRecord.SafeUCase(text).find(m_oMarcRecord.SafeUCase(subdivision)) == std::string::npos) return;
  for (std::size_t at = text.rfind(kDelimiter); at != std::string::npos;
       at = at == 0 ? std::string::npos : text.rfind(kDelimiter, at - 1)) {
    if (at + 1 >= text.size()) continue;
    const std::size_t next = text.find(kDelimiter, at + 1);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    const std::string subfield = text.substr(at + 2, end - at - 2);
    const char code = text[at + 1];
    // linkage is set even when nothing is replaced; the caller uses it only for a changed entry.
    if (code == '6') {
      linkage = tag + (subfield.size() > 3 ? subfield.substr(3) : std::string());
    } else if ((code == 'v' || code == 'x') && m_oMarcRecord.NormString(subfield, true) == normalized) {
      text.replace(at, end - at, replacement);
      if (entry > 0) aFieldsInvolved[static_cast<std::size_t>(entry)].Changed = 1;
      entryChanged = anyChange = true;
    }
  }
}
