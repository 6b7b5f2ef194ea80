// The initial-article test of title subfields against their nonfiling counts, for
// bibliographic and authority records. It only reports; the record is never changed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ini.h"
#include "platform/events.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/tag_number.h"

namespace {

// Indexes into gblaInternalError; the report number passed to ReportOneError is the negated slot.
constexpr std::int16_t kArticleSlot = 29;
constexpr std::int16_t kArticleOrNumeralSlot = 34;
constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Words taken as articles when a heading's language has no code.
constexpr std::string_view kDefaultArticles = "*LA*LES*LE*LOS*LAS*EL*DER*DIE*DAS*L*A*AN*THE*IL*GLI*";
// Words whose report a nonspacing mark among their characters cancels.
constexpr std::string_view kMarkedWords = "*A*THE*";

// True only for one ASCII capital; a multi-octet character never counts.
bool isCapital(std::string_view c) { return c.size() == 1 && kCapitals.find(c[0]) != std::string_view::npos; }
// A plain substring test, so lists wrap their words in '*' or "||" to keep "*A*" from matching
// inside "*AN*".
bool articleContains(std::string_view list, std::string_view what) { return list.find(what) != std::string_view::npos; }
bool starts(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// ---- Exception table ----
enum class ArticleCondition {
  EndedByApostrophe,
  EndedByOtherMark,      // a hyphen or full stop (the apostrophe row comes first)
  DeOrQueFollows,        // the upper-cased text after the word begins "DE " or "QUE "
  CapitalThenBlank,      // the text after the word: a capital, then a blank
  OtherThenBlank,        // any other character, then a blank
  PlusOrAmpersandPassed, // the reader has passed a "+" or "&" in this field
  CapitalOrEndUnmarked,  // not ended by a mark; a capital or nothing follows
  // The "?" row with Always comes before the last four rows, so a one-letter word is always
  // decided by the first seven rows.
  Always,
};
// PlaceGuard checks the following word against place names before Compare. CountZeroThenGuard does
// the same after setting the counted characters to zero.
enum class ArticleEffect { PlaceGuard, NotArticle, Compare, CountZeroThenGuard };

struct ArticleException {
  std::string_view words;  // "*W*W*", or "?" for any one-letter word
  std::string_view language;  // current language key, "" for any
  ArticleCondition condition;
  ArticleEffect effect;
};

// Rows are tried in order; the first whose word, language and condition apply decides.
// A word that no row decides goes to the place-name guard.
constexpr std::array<ArticleException, 11> kArticleExceptions{{
    {"?", "", ArticleCondition::EndedByApostrophe, ArticleEffect::PlaceGuard},
    {"?", "", ArticleCondition::EndedByOtherMark, ArticleEffect::NotArticle},
    {"*O*A*", "_POR", ArticleCondition::DeOrQueFollows, ArticleEffect::CountZeroThenGuard},
    {"?", "", ArticleCondition::CapitalThenBlank, ArticleEffect::NotArticle},
    {"?", "", ArticleCondition::OtherThenBlank, ArticleEffect::Compare},
    {"?", "", ArticleCondition::PlusOrAmpersandPassed, ArticleEffect::CountZeroThenGuard},
    {"?", "", ArticleCondition::Always, ArticleEffect::Compare},
    {"*EL*LA*", "_SPA", ArticleCondition::DeOrQueFollows, ArticleEffect::CountZeroThenGuard},
    {"*OS*AS*", "_POR", ArticleCondition::DeOrQueFollows, ArticleEffect::CountZeroThenGuard},
    {"*AL*", "_ARA", ArticleCondition::CapitalOrEndUnmarked, ArticleEffect::CountZeroThenGuard},
    {"*LOS*LAS*", "_SPA", ArticleCondition::DeOrQueFollows, ArticleEffect::CountZeroThenGuard},
}};

// ---- Message tables ----
// %L language, %J designation, %C last character of the designation, %T tag, %N number.
enum class ArticleRow { TField, PPass, Tag246Or247, Other, OtherPPass };

// numeral matches whether the found entry's value holds '*'. slotCorrection says whether the
// slot's OperatorCorrection goes with the report.
struct ArticleMessage {
  ArticleRow row;
  bool numeral;
  std::int16_t slot;
  std::string_view text;
  bool slotCorrection;
};

// One row per row kind and numeral pair; every pass after the first uses PPass.
constexpr std::array<ArticleMessage, 8> kBibliographicMessages{{
    {ArticleRow::TField, false, kArticleSlot, "Language code is '%L'; initial article in $t of %T? (cut %N?)", false},
    {ArticleRow::TField, true, kArticleOrNumeralSlot,
     "Language code is '%L'; initial article in $t of %T? (numeral?; cut %N?)", false},
    {ArticleRow::PPass, false, kArticleSlot, "Language code is '%L'; initial article in $p of %T? (cut %N?)", false},
    {ArticleRow::PPass, true, kArticleOrNumeralSlot,
     "Language code is '%L'; initial article in $p of %T? (numeral?; cut %N?)", false},
    {ArticleRow::Tag246Or247, false, kArticleSlot, "Language code is '%L'; check nonfiling for %T (cut %N?)", false},
    {ArticleRow::Tag246Or247, true, kArticleOrNumeralSlot,
     "Language code is '%L'; check nonfiling for %T (numeral?; cut %N?)", false},
    {ArticleRow::Other, false, kArticleSlot, "Language code is '%L'; check nonfiling for %T (use %N?)", true},
    {ArticleRow::Other, true, kArticleOrNumeralSlot, "Language code is '%L'; check nonfiling for %T (numeral?; use %N?)",
     true},
}};

// Authority rows: a $p pass of a field other than a $t field without "*" has a row of its
// own; with "*" it shares the row of the other fields.
constexpr std::array<ArticleMessage, 8> kAuthorityMessages{{
    {ArticleRow::TField, false, kArticleSlot, "Language of %J is %L; initial article in $%C of %T? (cut %N?)", false},
    {ArticleRow::TField, true, kArticleOrNumeralSlot,
     "Language of %J is %L; initial article in $%C  of %T? (numeral?; cut %N?)", false},
    {ArticleRow::Tag246Or247, false, kArticleSlot, "Language of %J is %L; check nonfiling for %T (cut %N?)", false},
    {ArticleRow::Tag246Or247, true, kArticleOrNumeralSlot, "Language  is %L; check nonfiling for %T (numeral?; cut %N?)",
     false},
    {ArticleRow::OtherPPass, false, kArticleSlot, "Language of %J is %L; (cut %N?)", true},
    {ArticleRow::Other, false, kArticleSlot, "Language of %J is %L; check nonfiling for %T (use %N?)", true},
    {ArticleRow::OtherPPass, true, kArticleOrNumeralSlot,
     "Language of %J is %L; check nonfiling for %T (numeral?; use %N?)", true},
    {ArticleRow::Other, true, kArticleOrNumeralSlot, "Language of %J is %L; check nonfiling for %T (numeral?; use %N?)",
     true},
}};

// Returns the first row matching both, or nullptr. Each table holds a row for every pair its
// caller asks for.
const ArticleMessage* findMessage(const std::array<ArticleMessage, 8>& table, ArticleRow row, bool numeral) {
  for (const ArticleMessage& m : table)
    if (m.row == row && m.numeral == numeral) return &m;
  return nullptr;
}

// Replaces %L, %J, %C, %T and %N; another pair is kept as written and a final '%' stays. "cut %N?"
// with number "2" gives "cut 2?". %C adds nothing when the designation is empty.
std::string fillMessage(std::string_view pattern, const std::string& language, const std::string& designation,
                        const std::string& tag, const std::string& number) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 'L': out += language; break;
      case 'J': out += designation; break;
      case 'C': if (!designation.empty()) out += designation.back(); break;
      case 'T': out += tag; break;
      case 'N': out += number; break;
      default: out += '%'; out += pattern[i];
    }
  }
  return out;
}

// The entry of a tag in an InitialArticlesToTest list: its subfield code and indicator number
// (0 when the entry names none); false when the tag has no entry. At is where the tag is first
// found in the list.
bool findArticleEntryAt(const std::string& list, std::size_t at, const std::string& tag, char& code,
                        int& indicatorNumber) {
  // Entries read "TAG/c" with an optional "/n". At the place of "245" in "245/a/2", code 'a' and
  // indicator 2 are given. Only the place at is judged, so a tag found there without a following
  // '/' yields false.
  if (at == std::string::npos || tag.empty()) return false;
  const std::size_t slash = at + tag.size();
  if (slash + 1 >= list.size() || list[slash] != '/') return false;
  code = list[slash + 1];
  indicatorNumber = 0;
  // A missing or non-digit indicator leaves 0.
  if (slash + 3 < list.size() && list[slash + 2] == '/') {
    const char n = list[slash + 3];
    if (n >= '1' && n <= '9') indicatorNumber = n - '0';
  }
  return true;
}

// Looks at the first place the tag's characters appear anywhere in the list.
bool findArticleEntry(const std::string& list, const std::string& tag, char& code, int& indicatorNumber) {
  return findArticleEntryAt(list, list.find(tag), tag, code, indicatorNumber);
}

// The nonfiling count held by indicator n (1 or 2); a non-digit counts as 0.
std::int16_t nonfilingCount(const std::string& indicators, int n) {
  // With indicators "04", n 2 gives 4 and n 1 gives 0; an n outside the indicators gives 0.
  if (n < 1 || static_cast<std::size_t>(n) > indicators.size()) return 0;
  const char c = indicators[static_cast<std::size_t>(n) - 1];
  return c >= '0' && c <= '9' ? static_cast<std::int16_t>(c - '0') : 0;
}

// True when the value is empty or is a substring of "BY", that is "B", "Y" or "BY"; Compare then
// tries the next word too.
bool lookUpInValue(const std::string& value) { return value.empty() || articleContains("BY", value); }

}  // namespace

// What one pass of the test works with and what it leaves for the report.
struct RulexClassUtf8::ArticlePass {
  bool authority = false;
  std::string_view fieldText;  // the caller's field text
  std::string text;  // the rest of the pass text, shortened as words are taken
  // The pass text before any word is taken; the nonfiling character positions are read from it.
  std::string passText;
  // Set only from a bibliographic $l name.
  std::string subfieldLanguageKey;
  std::int16_t nonfiling = 0;
  bool plusOrAmpersand = false;  // kept over the passes of one field
  // Results.
  std::int16_t number = 0;
  std::string value;  // of the last entry found
  // word is normalized; raw keeps the octets read; lastKey is the last key tried in the lookup,
  // which the authority check searches for "_NONE".
  std::string word, raw, lastKey;
};

// Outside "U" records every character is one octet. Otherwise the UTF-8 length at at is used, at
// least 1 and never past the text's end.
std::size_t RulexClassUtf8::CharacterOctets(const std::string& text, std::size_t at) {
  if (m_oMarcRecord.CharacterSetOut() != "U") return 1;
  const std::int16_t n = m_oChar.Utf8CharOctets(std::string_view(text).substr(at, 1));
  const std::size_t octets = n < 1 ? 1 : static_cast<std::size_t>(n);
  return std::min(octets, text.size() - at);
}

// Counts characters from 1, stepping over each escape and the octet after it; a position past the
// end gives an empty string.
std::string RulexClassUtf8::CharacterAtPosition(const std::string& text, std::size_t position) {
  const std::string escape = m_oMarcRecord.MarcEscape();
  std::size_t at = 0;
  for (std::size_t n = 1; at < text.size(); ++n) {
    // An escape and the octet after it are not counted, as the word reader counts.
    while (at < text.size() && !escape.empty() && text.compare(at, escape.size(), escape) == 0)
      at = std::min(text.size(), at + escape.size() + 1);
    if (at >= text.size()) break;
    const std::size_t octets = CharacterOctets(text, at);
    if (n == position) return text.substr(at, octets);
    at += octets;
  }
  return {};
}

bool RulexClassUtf8::NormalizesToNothing(const std::string& character) {
  return m_oMarcRecord.NormString(character, true).empty();
}

// Adds to counted without resetting it, then erases what was read. Leading blanks, hyphens and
// full stops are counted and skipped. '+' and '&' are counted and start the word without joining
// it. A blank, an apostrophe after a word character, or a hyphen or full stop after the start is
// counted and ends the word. The delimiter ends it uncounted and stays in text. "The cat" leaves
// counted 4 and text "cat"; "L'amour" leaves 2, the apostrophe flag set and "amour".
void RulexClassUtf8::TakeInitialWord(std::string& text, std::int16_t& counted, std::string& word, std::string& raw,
                                     bool& endedByMark, bool& endedByApostrophe, bool& plusOrAmpersand,
                                     bool& started) {
  word.clear();
  raw.clear();
  endedByMark = endedByApostrophe = started = false;
  const std::string escape = m_oMarcRecord.MarcEscape();
  const char delimiter = m_oMarcRecord.MarcDelimiter().empty() ? rulex::kDelimiter : m_oMarcRecord.MarcDelimiter()[0];
  const bool asciiFormsKept = m_bArticleAsciiFormsKept;
  // Before forms are reused, their key is checked so forms made under other settings are remade.
  if (asciiFormsKept) SettleArticleAsciiForms();
  std::size_t at = 0;
  auto take = [&](std::size_t n) {
    at += n;
    ++counted;
  };
  while (at < text.size()) {
    const char c = text[at];
    // An ASCII octet is one character in either character set.
    const bool ascii = static_cast<unsigned char>(c) < 0x80;
    const std::size_t octets = ascii ? 1 : CharacterOctets(text, at);
    if (c == delimiter) break;
    // raw takes the octets of each step before its branch, so it includes the ending blank or mark
    // and any '+' or '&'.
    raw.append(text, at, octets);
    if (c == '+' || c == '&') {
      plusOrAmpersand = true;
      take(1);
      started = true;
    } else if (!escape.empty() && text.compare(at, escape.size(), escape) == 0) {
      // An escape and the octet after it are skipped without counting.
      at = std::min(text.size(), at + escape.size() + 1);
    } else if (c == ' ') {
      take(1);
      if (started) break;
    } else if (c == '\'' && !word.empty()) {
      take(1);
      endedByMark = endedByApostrophe = true;
      break;
    } else if (c == '-' || c == '.') {
      take(1);
      if (started) {
        endedByMark = true;
        break;
      }
    } else {
      platform::doEvents();
      if (ascii && asciiFormsKept)
        word += ArticleAsciiForm(static_cast<unsigned char>(c));
      else
        word += m_oMarcRecord.NormString(text.substr(at, octets), true);
      take(octets);
      started = true;
    }
  }
  // The rest starts at the next word or at the delimiter.
  text.erase(0, at);
}

// The key is 'U' or '8', the scheme, '|' and the character set: 'U', scheme "S" and set "U" give
// "US|U". A changed key marks every form unmade, so each is remade on first use.
void RulexClassUtf8::SettleArticleAsciiForms() {
  // NormString of one ASCII octet depends only on these: "U" or "8", the scheme, "|", the set.
  const char utf8 = m_oMarcRecord.IsUtf8() ? 'U' : '8';
  const std::string& scheme = m_oMarcRecord.NormalizationScheme();
  const std::string set = m_oMarcRecord.CharacterSetOut();
  const std::string& key = m_sArticleAsciiFormsKey;
  const std::size_t bar = 1 + scheme.size();
  if (key.size() == bar + 1 + set.size() && key[0] == utf8 && key.compare(1, scheme.size(), scheme) == 0 &&
      key[bar] == '|' && key.compare(bar + 1, set.size(), set) == 0)
    return;
  m_aArticleAsciiFormsMade.fill(false);
  m_sArticleAsciiFormsKey.assign(1, utf8);
  m_sArticleAsciiFormsKey += scheme;
  m_sArticleAsciiFormsKey += '|';
  m_sArticleAsciiFormsKey += set;
}

// Forms are made lazily, one octet at a time, after each settle.
const std::string& RulexClassUtf8::ArticleAsciiForm(unsigned char octet) {
  std::string& form = m_aArticleAsciiForms[octet];
  if (!m_aArticleAsciiFormsMade[octet]) {
    form = m_oMarcRecord.NormString(std::string(1, static_cast<char>(octet)), true);
    m_aArticleAsciiFormsMade[octet] = true;
  }
  return form;
}

// A tag that is not a number is searched directly. Numbered tags use a table of first positions,
// rebuilt when the list text changed unless settled.
std::size_t RulexClassUtf8::ArticleListPosition(const std::string& tag) {
  const std::string& list = m_sInitialArticlesToTest;
  const int n = validation::tagNumber(tag);
  if (n < 0) return list.find(tag);
  if (!m_bArticleListSettled && (!m_bArticleListPositionsMade || m_sArticleListPositionsOf != list)) {
    // A three-digit tag is found only where the list has three digits.
    m_aArticleListPositions.fill(-1);
    // Scans three-character windows from the end toward the start, so a smaller index overwrites
    // and the first place of each number is kept; windows tagNumber rejects are skipped.
    for (std::size_t i = list.size() >= 3 ? list.size() - 3 + 1 : 0; i-- > 0;)
      if (const int t = validation::tagNumber(std::string_view(list).substr(i, 3)); t >= 0)
        m_aArticleListPositions[static_cast<std::size_t>(t)] = static_cast<std::int64_t>(i);
    m_sArticleListPositionsOf = list;
    m_bArticleListPositionsMade = true;
  }
  // Settled only while a field walk runs, so during a walk the list is not compared on every call.
  m_bArticleListSettled = m_bFieldWalkRunning;
  const std::int64_t at = m_aArticleListPositions[static_cast<std::size_t>(n)];
  return at < 0 ? std::string::npos : static_cast<std::size_t>(at);
}

// Found values are cached. Keys missing from the file are remembered until the profile generation
// or the configuration path changes. A missing key gives "NONE" and false.
bool RulexClassUtf8::InitialArticleValue(const std::string& key, std::string& value) {
  if (const std::string* cached = m_dInitialArticles.find(key)) {
    value = *cached;
    return true;
  }
  const std::uint64_t generation = platform::profile::generation();
  if (generation != m_iInitialArticlesAbsentGeneration || m_sInitialArticlesAbsentFolder != m_sConfigurationFilePath) {
    m_oInitialArticlesAbsent.clear();
    m_iInitialArticlesAbsentGeneration = generation;
    m_sInitialArticlesAbsentFolder = m_sConfigurationFilePath;
  } else if (m_oInitialArticlesAbsent.count(key) != 0) {
    value = "NONE";
    return false;
  }
  value = Ini::ReadIniKey(ConfigurationFile("codes.cfg"), "InitialArticles", key, "NONE", 15);
  if (value == "NONE") {
    m_oInitialArticlesAbsent.insert(key);
    return false;
  }
  m_dInitialArticles.Add(key, value);
  return true;
}

// Tries the word with the current language key, unless the subfield key contains it. It then tries
// each three-letter 041 code upper-cased with a leading '_', skipping the subfield key. Word "LE",
// current "_FRE" and 041 "engfre" try "LE_FRE", "LE_ENG", then "LE_FRE". lastKey keeps the last
// key tried.
void RulexClassUtf8::LookUpInitialArticle(const std::string& word, const std::string& subfieldLanguageKey,
                                          bool& found, std::string& value, std::string& lastKey) {
  found = false;
  value.clear();
  if (subfieldLanguageKey.empty() || !articleContains(subfieldLanguageKey, m_sCurrentLanguageKey)) {
    lastKey = word + m_sCurrentLanguageKey;
    if ((found = InitialArticleValue(lastKey, value))) return;
  }
  for (std::size_t p = 0; p + 3 <= m_s041Languages.size(); p += 3) {
    const std::string languageKey = "_" + m_oMarcRecord.SafeUCase(m_s041Languages.substr(p, 3));
    if (languageKey == subfieldLanguageKey) continue;
    lastKey = word + languageKey;
    if ((found = InitialArticleValue(lastKey, value))) return;
  }
  value.clear();
}

// Misses are cached as "NONE" too, so an unknown or empty name gives "_NONE".
std::string RulexClassUtf8::LanguageKeyOfName(const std::string& normalizedName) {
  if (const std::string* cached = m_dArticlesByLanguage.find(normalizedName)) return "_" + *cached;
  std::string code = "NONE";
  // An empty name is no key of the file.
  if (!normalizedName.empty()) {
    code = Ini::ReadIniKey(ConfigurationFile("codes.cfg"), "LanguagesByName", normalizedName, "NONE", 15);
    if (code != "NONE") code = m_oMarcRecord.NormString(code, true);
  }
  m_dArticlesByLanguage.Add(normalizedName, code);
  return "_" + code;
}

// Collects normalized names as "||name". For authorities it takes the first $a of 151, 451 or 551
// and every $z of other tags from "100" to "550". For bibliographic records it takes the first $a
// of 651 and every $z of other 6XX. With none, "XXXX" marks the list as built. The field pointer
// is restored.
void RulexClassUtf8::BuildPlaceNames(bool authority) {
  const std::int16_t saved = m_oMarcRecord.FldPointer();
  std::string names;
  m_oMarcRecord.FldMoveTop();
  while (m_oMarcRecord.FldMoveNext(true)) {
    const std::string tag = m_oMarcRecord.FldTag();
    bool firstA = false;
    if (authority) {
      if (tag == "151" || tag == "451" || tag == "551") firstA = true;
      else if (tag < "100" || tag > "550") continue;
    } else {
      if (tag.empty() || tag[0] != '6') continue;
      firstA = tag == "651";
    }
    if (firstA) {
      if (m_oMarcRecord.SfdFindFirst("a", "")) names += "||" + m_oMarcRecord.SfdNorm();
      continue;
    }
    for (bool found = m_oMarcRecord.SfdFindFirst("z", ""); found; found = m_oMarcRecord.SfdFindNext("z", ""))
      names += "||" + m_oMarcRecord.SfdNorm();
  }
  m_sPlaceNames = names.empty() ? "XXXX" : names;
  m_oMarcRecord.setFldPointer(saved);
}

// Returns true when a report is due, leaving the suggested count in pass.number. The first word is
// looked up, the exception rows and place guard decide whether it is an article, and the result is
// compared with the indicator count.
bool RulexClassUtf8::JudgeArticlePass(ArticlePass& pass) {
  std::int16_t counted = 0;
  bool endedByMark = false, endedByApostrophe = false, started = false;
  TakeInitialWord(pass.text, counted, pass.word, pass.raw, endedByMark, endedByApostrophe, pass.plusOrAmpersand,
                  started);
  // In a bibliographic pass a word with nothing after it is cleared, so the lookup uses an empty
  // word.
  if (!pass.authority && pass.text.empty()) pass.word.clear();
  bool found = false;
  LookUpInitialArticle(pass.word, pass.subfieldLanguageKey, found, pass.value, pass.lastKey);

  ArticleEffect effect = ArticleEffect::NotArticle;
  if (found) {
    effect = ArticleEffect::PlaceGuard;
    const std::string& w = pass.word;
    const bool oneLetter = !w.empty() && CharacterOctets(w, 0) == w.size();
    const std::string after = m_oMarcRecord.SafeUCase(pass.text);
    const std::string first = CharacterAtPosition(pass.text, 1);
    const bool blankSecond = CharacterAtPosition(pass.text, 2) == " ";
    for (const ArticleException& row : kArticleExceptions) {
      // "?" rows apply only to one-character words; other rows need the word in their "*W*" list.
      if (row.words == "?" ? !oneLetter : !articleContains(row.words, "*" + w + "*")) continue;
      if (!row.language.empty() && row.language != m_sCurrentLanguageKey) continue;
      bool applies = false;
      switch (row.condition) {
        case ArticleCondition::EndedByApostrophe: applies = endedByApostrophe; break;
        case ArticleCondition::EndedByOtherMark: applies = endedByMark && !endedByApostrophe; break;
        case ArticleCondition::DeOrQueFollows: applies = starts(after, "DE ") || starts(after, "QUE "); break;
        case ArticleCondition::CapitalThenBlank: applies = blankSecond && isCapital(first); break;
        case ArticleCondition::OtherThenBlank: applies = blankSecond && !isCapital(first); break;
        case ArticleCondition::PlusOrAmpersandPassed: applies = pass.plusOrAmpersand; break;
        case ArticleCondition::CapitalOrEndUnmarked: applies = !endedByMark && (first.empty() || isCapital(first)); break;
        case ArticleCondition::Always: applies = true; break;
      }
      if (!applies) continue;
      effect = row.effect;
      break;
    }
    // The word's characters count as zero, so any nonzero indicator is reported with the count the
    // Compare below finds.
    if (effect == ArticleEffect::CountZeroThenGuard) {
      counted = 0;
      effect = ArticleEffect::PlaceGuard;
    }
  }

  // Characters that normalize to nothing are skipped first. When nothing or a capital follows, the
  // next word is read from a copy. "||LOS ANGELES" among the names, with word "LOS" and next
  // "ANGELES", makes the word not an article.
  if (effect == ArticleEffect::PlaceGuard) {
    effect = ArticleEffect::Compare;
    if (m_sPlaceNames.empty()) BuildPlaceNames(pass.authority);
    if (m_sPlaceNames != "XXXX") {
      std::size_t at = 0;
      while (at < pass.text.size()) {
        const std::size_t octets = CharacterOctets(pass.text, at);
        if (!NormalizesToNothing(pass.text.substr(at, octets))) break;
        at += octets;
      }
      if (at >= pass.text.size() || isCapital(pass.text.substr(at, 1))) {
        std::string copy = pass.text, next, raw;
        std::int16_t scratch = 0;
        bool mark = false, apostrophe = false, plus = false, begun = false;
        TakeInitialWord(copy, scratch, next, raw, mark, apostrophe, plus, begun);
        if (articleContains(m_sPlaceNames, "||" + pass.word + " " + next)) effect = ArticleEffect::NotArticle;
      }
    }
  }

  const std::int16_t n = pass.nonfiling;
  if (effect == ArticleEffect::Compare) {
    // When the entry's value asks for it and the next word is also an entry, both words are
    // counted together and compared.
    if (lookUpInValue(pass.value)) {
      // The following word belongs to the article when it is an entry itself; otherwise the
      // first word is judged by its own count, as a plain article.
      std::string rest = pass.text, word, raw, value, key;
      std::int16_t both = counted;
      bool mark = false, apostrophe = false, begun = false, foundToo = false;
      // The pass's plusOrAmpersand is passed, so a '+' or '&' in the second word also sticks for
      // later passes.
      TakeInitialWord(rest, both, word, raw, mark, apostrophe, pass.plusOrAmpersand, begun);
      LookUpInitialArticle(word, pass.subfieldLanguageKey, foundToo, value, key);
      if (foundToo) {
        pass.text = rest;
        pass.word = word;
        pass.raw = raw;
        pass.value = value;
        pass.lastKey = key;
        pass.number = both;
        return both != n;
      }
    }
    if (counted == n) return false;
    // Forgiven when the count is one more than the indicator and the last counted character
    // normalizes to nothing. Also forgiven when the indicator is one more and its last character
    // does so, unless the 8-bit rule below holds.
    if (IgnoreNoncriticalNonfilingProblems_) {
      if (counted == n + 1 && NormalizesToNothing(CharacterAtPosition(pass.passText, static_cast<std::size_t>(counted))))
        return false;
      if (n == counted + 1 && NormalizesToNothing(CharacterAtPosition(pass.passText, static_cast<std::size_t>(n)))) {
        // In an 8-bit record a combining mark after the counted characters is never forgiven.
        const std::size_t p = static_cast<std::size_t>(n) + 1;
        // In a non-"U" record, an octet above 223 at index n + 1 of the field text keeps the
        // report.
        const bool mark = m_oMarcRecord.CharacterSetOut() != "U" && p < pass.fieldText.size() &&
                          static_cast<unsigned char>(pass.fieldText[p]) > 223;
        if (!mark) return false;
      }
    }
    pass.number = counted;
    return true;
  }

  // Not an article.
  if (pass.authority && n == 0) {
    if (!articleContains(pass.lastKey, "_NONE") || !articleContains(kDefaultArticles, "*" + pass.word + "*")) return false;
    pass.number = counted;
    return true;
  }
  // Otherwise a nonzero indicator on a non-article suggests 0, unless forgiven because its last
  // character normalizes to nothing.
  if (n == 0) return false;
  if (IgnoreNoncriticalNonfilingProblems_ &&
      NormalizesToNothing(CharacterAtPosition(pass.passText, static_cast<std::size_t>(n))))
    return false;
  pass.number = 0;
  return true;
}

// Only "A" and "THE" in "U" records are checked; any character of raw whose category is "Mn"
// cancels the report.
bool RulexClassUtf8::ArticleReportCancelled(const ArticlePass& pass) {
  if (!articleContains(kMarkedWords, "*" + pass.word + "*") || m_oMarcRecord.CharacterSetOut() != "U") return false;
  for (std::size_t at = 0; at < pass.raw.size(); at += CharacterOctets(pass.raw, at)) {
    m_oChar.setUtf8Char(std::string_view(pass.raw).substr(at));
    if (m_oChar.Utf8CharCategory() == "Mn") return true;
  }
  return false;
}

// Uses the field walk's tag index when it has one, otherwise FldFindFirst. Either way the cursor
// is left on the first 041.
bool RulexClassUtf8::First041Found() {
  std::array<std::uint64_t, 16> present{};
  std::int16_t first = -1;
  if (!m_bTagsFoundByWalk || !FieldTagsByWalk(present, 41, first)) return m_oMarcRecord.FldFindFirst("041", "");
  // The cursor as FldFindFirst leaves it: moves armed at the top or bottom cleared.
  m_oMarcRecord.FldMoveFirst(true);
  m_oMarcRecord.setFldPointer(first);
  return first >= 0;
}

// Runs only for tags with an entry in m_sInitialArticlesToTest whose subfield appears in the
// field. It judges that subfield, then the text after each later "$p", as passes. The current
// language key and the 041 codes are filled when the key is empty.
void RulexClassUtf8::ValidateMarcVariableFieldCIA_Bib(const std::string& tag, const std::string& indicators,
                                                      const std::string& text) {
  Seam("ValidateMarcVariableFieldCIA_Bib");
  char code = 0;
  int indicatorNumber = 0;
  if (!findArticleEntryAt(m_sInitialArticlesToTest, ArticleListPosition(tag), tag, code, indicatorNumber)) return;
  const std::string delimiter(1, rulex::kDelimiter);
  // The delimiter and code are two characters, skipped with at + 2.
  const std::size_t at = text.find(delimiter + code);
  if (at == std::string::npos) return;
  const std::int16_t saved = m_oMarcRecord.FldPointer();

  ArticlePass pass;
  pass.fieldText = text;
  pass.nonfiling = nonfilingCount(indicators, indicatorNumber);
  pass.text = platform::Trim(std::string_view(text).substr(at + 2));
  const bool tField = code == 't';

  // $l is cut at the next delimiter and at '&', trimmed and normalized before its language key is
  // looked up.
  if (const std::size_t l = text.find(delimiter + "l"); l != std::string::npos) {
    std::string name = text.substr(l + 2);
    name = name.substr(0, name.find(rulex::kDelimiter));
    name = platform::Trim(name.substr(0, name.find('&')));
    pass.subfieldLanguageKey = LanguageKeyOfName(m_oMarcRecord.NormString(name, true));
  }
  if (m_sCurrentLanguageKey.empty()) {
    // Taken from the three characters Get008Value gives at 35.
    m_sCurrentLanguageKey = "_" + m_oMarcRecord.NormString(m_oMarcRecord.Get008Value(35, 3), true);
    if (m_s041Languages.empty() && First041Found()) {
      // Every $a of the first 041, read as successive three-letter codes.
      for (bool found = m_oMarcRecord.SfdFindFirst("a", ""); found; found = m_oMarcRecord.SfdFindNext("a", ""))
        m_s041Languages += platform::Trim(m_oMarcRecord.SfdText());
    }
    // Restores the field pointer that First041Found and the subfield reads moved.
    m_oMarcRecord.setFldPointer(saved);
  }
  // An empty 008 value leaves just "_", and nothing is tested.
  if (m_sCurrentLanguageKey == "_") return;
  // The language of the reports, lowered when the first one is made.
  const std::string languageKey = m_sCurrentLanguageKey;
  std::string language;
  bool languageMade = false;

  for (bool firstPass = true;; firstPass = false) {
    pass.passText = pass.text;
    // After the first pass, a report needs a nonzero suggested count.
    if (JudgeArticlePass(pass) && !ArticleReportCancelled(pass) && (firstPass || pass.number > 0)) {
      if (!languageMade) language = m_oMarcRecord.SafeLCase(m_oMarcRecord.NormString(languageKey, true));
      languageMade = true;
      const bool numeral = articleContains(pass.value, "*");
      const ArticleRow row = !firstPass ? ArticleRow::PPass
                             : tField   ? ArticleRow::TField
                             : articleContains("246 247", tag) ? ArticleRow::Tag246Or247
                                                        : ArticleRow::Other;
      const ArticleMessage& m = *findMessage(kBibliographicMessages, row, numeral);
      const std::string number = std::to_string(pass.number);
      std::string correction;
      // "%%" expands to tag, indicator and count, e.g. "245:2=4".
      if (m.slotCorrection) {
        correction = gblaInternalError[static_cast<std::size_t>(m.slot)].OperatorCorrection;
        if (correction == "%%") correction = tag + ":" + std::to_string(indicatorNumber) + "=" + number;
      }
      const InternalMessageSlot& slot = gblaInternalError[static_cast<std::size_t>(m.slot)];
      ReportOneError(static_cast<std::int16_t>(-m.slot), slot.SeverityCode1, slot.SeverityCode2, tag, 0, 0,
                     fillMessage(m.text, language, "", tag, number), correction);
    }
    // The next pass starts after "$p" in what the word reader left; plusOrAmpersand carries over.
    const std::size_t p = pass.text.find(delimiter + "p");
    if (p == std::string::npos) break;
    pass.text.erase(0, p + 2);
  }
}

// A 4XX whose $w, padded with 'n', has neither position 3 nor 4 as 'n' is skipped: "nnaa" stops,
// while "a" becomes "annnn" and goes on.
void RulexClassUtf8::ValidateMarcVariableFieldCIA_Authority(const std::string& tag, const std::string& indicators,
                                                            const std::string& text) {
  Seam("ValidateMarcVariableFieldCIA_Authority");
  const std::string delimiter(1, rulex::kDelimiter);
  if (!tag.empty() && tag[0] == '4') {
    if (const std::size_t w = text.find(delimiter + "w"); w != std::string::npos) {
      std::string codes = text.substr(w + 2);
      codes = platform::Trim(codes.substr(0, codes.find(rulex::kDelimiter))) + "nnnn";
      if (codes[2] != 'n' && codes[3] != 'n') return;
    }
  }
  char code = 0;
  int indicatorNumber = 0;
  if (!findArticleEntry(m_aInitialArticlesToTest[7], tag, code, indicatorNumber)) return;
  const std::size_t at = text.find(delimiter + code);
  if (at == std::string::npos) return;

  ArticlePass pass;
  pass.authority = true;
  pass.fieldText = text;
  pass.nonfiling = nonfilingCount(indicators, indicatorNumber);
  pass.text = platform::Trim(text.substr(at + 2));
  const std::string head = pass.text.substr(0, 2);
  // Headings beginning "A.", "A-", "L." or "L-" are not tested.
  if (head == "A." || head == "A-" || head == "L." || head == "L-") return;
  const bool tField = code == 't';
  std::string designation = tField ? tag + " $t" : tag;

  for (bool firstPass = true;; firstPass = false) {
    std::string language;
    // 1XX uses the second language, 4XX and 5XX the first. An empty normalized name is looked up
    // as "NONE", and other tags stop without a report.
    if (tag[0] == '1') {
      language = m_sLanguage2;
      m_sCurrentLanguageKey = LanguageKeyOfName(m_sLanguage2Norm.empty() ? "NONE" : m_sLanguage2Norm);
    } else if (tag[0] == '4' || tag[0] == '5') {
      language = m_sLanguage1;
      m_sCurrentLanguageKey = LanguageKeyOfName(m_sLanguage1Norm.empty() ? "NONE" : m_sLanguage1Norm);
    } else {
      return;
    }
    pass.passText = pass.text;
    // The nonspacing-mark cancel applies only when the language is "unknown".
    if (JudgeArticlePass(pass) && !(language == "unknown" && ArticleReportCancelled(pass)) &&
        (firstPass || pass.number != 0)) {
      const bool numeral = articleContains(pass.value, "*");
      // Later passes of a field that is neither $t nor 246/247 use OtherPPass; there is no PPass
      // row here.
      const ArticleRow row = tField                     ? ArticleRow::TField
                             : articleContains("246 247", tag) ? ArticleRow::Tag246Or247
                             : firstPass                ? ArticleRow::Other
                                                        : ArticleRow::OtherPPass;
      const ArticleMessage& m = *findMessage(kAuthorityMessages, row, numeral);
      const std::string number = std::to_string(pass.number);
      const InternalMessageSlot& slot = gblaInternalError[static_cast<std::size_t>(m.slot)];
      std::string correction;
      if (m.slotCorrection) {
        correction = slot.OperatorCorrection;
        if (correction == "%%") correction = tag + ":" + std::to_string(indicatorNumber) + "=" + number;
      }
      ReportOneError(static_cast<std::int16_t>(-m.slot), slot.SeverityCode1, slot.SeverityCode2, tag, 0, 0,
                     fillMessage(m.text, language, designation, tag, number), correction);
    }
    const std::size_t p = pass.text.find(delimiter + "p");
    if (p == std::string::npos) break;
    pass.text.erase(0, p + 2);
    // The first $p adds " $p", and later ones turn the last character to 'p': "100" becomes "100
    // $p", and "100 $t" becomes "100 $p".
    if (!articleContains(designation, "$")) designation += " $p";
    else designation.back() = 'p';
  }
}
