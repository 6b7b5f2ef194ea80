#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "validate/rules/live_fields.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 41, 42 and 45: a text in the fields of a tag range, date 1 of the 008 against the year of
// 260 $c, and a valid date in a subfield. Each answers 3 or 4.

namespace {

using rulex::kDelimiter;
using special_tests::kMatch;
using special_tests::kNoMatch;

// Kind 45's formats: where year, month and day stand (start from 1, 0 when absent).
struct DateFormat {
  std::string_view name;
  std::size_t year, yearLength, month, day;
};
constexpr std::array<DateFormat, 6> kDateFormats = {{
    {"YYYYMMDD", 1, 4, 5, 7},
    {"YYYYMM", 1, 4, 5, 0},
    {"YYYY", 1, 4, 0, 0},
    {"YYMMDD", 1, 2, 3, 5},
    {"YYMM", 1, 2, 3, 0},
    {"YY", 1, 2, 0, 0},
}};

const DateFormat* FindDateFormat(std::string_view name) {
  for (const DateFormat& f : kDateFormats)
    if (f.name == name) return &f;
  return nullptr;
}

std::int32_t DigitsAt(const std::string& value, std::size_t start, std::size_t length) {
  std::int32_t n = 0;
  for (std::size_t i = start - 1; i < start - 1 + length; ++i) n = n * 10 + (value[i] - '0');
  return n;
}

bool ValidDate(const DateFormat& format, const std::string& value) {
  if (value.size() != format.name.size() || !special_tests::AllDigits(value)) return false;
  std::int32_t year = DigitsAt(value, format.year, format.yearLength);
  if (format.yearLength == 4) {
    if (year < 1500 || year > 2100) return false;
  } else {
    year += year >= 60 ? 1900 : 2000;
  }
  if (format.month == 0) return true;
  const std::int32_t month = DigitsAt(value, format.month, 2);
  if (month < 1 || month > 12) return false;
  if (format.day == 0) return true;
  const std::int32_t day = DigitsAt(value, format.day, 2);
  std::int32_t days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11)
    days = 30;
  else if (month == 2)
    days = UtliMiscNonUtf8::IsLeapYear(year) ? 29 : 28;
  return day >= 1 && day <= days;
}

}  // namespace

const std::string& RulexClassUtf8::NormalizedFieldTextForSearch() {
  // The forms follow the character set and the normalization scheme too.
  const std::string made = m_oMarcRecord.CharacterSetOut() + m_oMarcRecord.NormalizationScheme();
  if (m_sSearchFieldFormsSet != made) {
    m_aSearchFieldForms.clear();
    m_sSearchFieldFormsSet = made;
  }
  const std::size_t index = static_cast<std::size_t>(m_oMarcRecord.FldPointer());
  if (index >= m_aSearchFieldForms.size()) m_aSearchFieldForms.resize(index + 1);
  auto& [text, form] = m_aSearchFieldForms[index];
  std::string current = m_oMarcRecord.FldText();
  if (current != text || (form.empty() && !current.empty())) {
    form = m_oMarcRecord.NormString(m_oMarcRecord.RemoveDelimiters(current, " "), true);
    text = std::move(current);
  }
  return form;
}

const RulexClassUtf8::TagRangeSearch* RulexClassUtf8::PreparedTagRangeSearch() {
  const std::string& spec = m_sMatchSpecCode;
  const bool utf8 = m_oMarcRecord.IsUtf8();
  const std::string& set = m_oMarcRecord.CharacterSetOut();
  const std::string& scheme = m_oMarcRecord.CharObject().NormalizationScheme();
  for (const TagRangeSearch& kept : m_aTagRangeSearches)
    if (kept.Code == spec && kept.Utf8 == utf8 && kept.Set == set && kept.Scheme == scheme)
      return kept.Valid ? &kept : nullptr;
  if (m_aTagRangeSearches.size() >= 64) m_aTagRangeSearches.clear();
  TagRangeSearch& made = m_aTagRangeSearches.emplace_back();
  made.Code = spec;
  made.Utf8 = utf8;
  made.Set = set;
  made.Scheme = scheme;
  const std::size_t comma = spec.find(',');
  if (comma == std::string::npos || (comma != 3 && !(comma == 7 && spec[3] == '-'))) return nullptr;
  std::string low = spec.substr(0, 3), high = comma == 7 ? spec.substr(4, 3) : low;
  if (comma == 3)
    for (std::size_t i = 1; i < 3; ++i)
      if (low[i] == 'X') {
        low[i] = '0';
        high[i] = '9';
      }
  std::string search = spec.substr(comma + 1);
  const bool normalized = !search.empty() && search[0] == '{';
  if (normalized) search = special_tests::TrimBlanks(m_oMarcRecord.NormString(search, true));
  made.Search = special_tests::BlanksForUnderscores(search);
  made.Low = std::move(low);
  made.High = std::move(high);
  made.Normalized = normalized;
  made.Valid = true;
  return &made;
}

void RulexClassUtf8::TestTextInTagRange() {
  m_iTestResult = kNoMatch;
  if (m_iMatchSpecDigestion != 0) return;
  // Parsed once per spec and mode; a valid spec leaves the digestion at 0.
  const TagRangeSearch* prepared = PreparedTagRangeSearch();
  if (prepared == nullptr) {
    m_iMatchSpecDigestion = -1;
    return;
  }
  const std::string& spec = m_sMatchSpecCode;
  const std::string &low = prepared->Low, &high = prepared->High, &search = prepared->Search;
  const bool normalized = prepared->Normalized;
  // Whether the look by subfields may be taken: the forms, settled once for the walk.
  const bool bySubfields = normalized && m_bSearchBySubfieldsOn && !search.empty() &&
                           search.find(' ') == std::string::npos && SettleCharacterSearchForms() &&
                           m_bSearchBySubfields && m_aSearchSourceCount[static_cast<unsigned char>(search[0])] <= 4;
  // The fields are read where they stand; the cursor ends as the walk with it would leave it.
  // The tag range follows from the match code alone, so its selection is kept under that code.
  auto walk = rules::SelectFields(m_oMarcRecord, RuleFieldIndex(), m_oRuleTagSelections, rules::TagSelections::kRange,
                                  spec, [&low, &high](const std::string& tag) { return tag >= low && tag <= high; });
  std::string& text = m_sWalkFieldText;
  for (std::int16_t i = walk.Next(); i >= 0; i = walk.Next()) {
    bool found = false;
    std::int16_t holds = -1;
    if (bySubfields && (holds = SearchFormHoldsInSettledField(walk.Field(i), search)) >= 0) {
      found = holds == 1;
    } else if (rules::FieldTextInto(walk.Field(i), text); !normalized) {
      found = text.find(search) != std::string::npos;
    } else if ((holds = SearchFormHolds(text, search)) >= 0) {
      found = holds == 1;
    } else if (SearchFormByCharacter(text, m_sSearchFieldForm)) {
      found = m_sSearchFieldForm.find(search) != std::string::npos;
    } else {
      m_oMarcRecord.setFldPointer(i);
      found = NormalizedFieldTextForSearch().find(search) != std::string::npos;
    }
    if (found) {
      rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), i);
      m_iTestResult = kMatch;
      return;
    }
  }
  rules::PlaceCursorAfterWalk(m_oMarcRecord, walk.LastVisited(), -1);
}

bool RulexClassUtf8::SettleCharacterSearchForms() {
  // NormString's forms go by character in UTF-8 and in the Windows set: a character's form
  // depends on its own octets only (one octet each in the Windows set).
  const bool utf8 = m_oMarcRecord.IsUtf8();
  if (!utf8 && m_oMarcRecord.CharacterSetOut() != "L") return false;
  const std::string& scheme = m_oMarcRecord.CharObject().NormalizationScheme();
  const std::string_view made = m_sCharacterSearchFormsMode;
  if (made.empty() || made[0] != (utf8 ? 'U' : 'L') || made.substr(1) != scheme) {
    m_aSearchPlainOctet.fill(-1);
    for (std::size_t b = 0; b < m_aAsciiSearchForms.size(); ++b) {
      m_aAsciiSearchForms[b] = m_oMarcRecord.NormString(std::string(1, static_cast<char>(b)), false);
      const std::string& form = m_aAsciiSearchForms[b];
      m_aAsciiSearchOctet[b] = form.size() == 1 ? static_cast<std::int16_t>(static_cast<unsigned char>(form[0])) : -1;
      if (b != static_cast<unsigned char>(kDelimiter)) m_aSearchPlainOctet[b] = m_aAsciiSearchOctet[b];
    }
    m_bSearchPlainWords = true;
    for (std::size_t b = 0; b < m_aSearchPlainOctet.size(); ++b) {
      const std::int16_t octet = m_aSearchPlainOctet[b];
      if (octet >= 0x80) m_bSearchPlainWords = false;
      m_aSearchPlainOctet8[b] = octet < 0 ? 0x80 : static_cast<std::uint8_t>(octet);
    }
    // The look by subfields: every ASCII octet from 0x20 gives one octet or none, the delimiter
    // (and its code) one blank.
    m_bSearchBySubfields = m_aAsciiSearchForms[' '] == " ";
    m_aSearchSourceCount.fill(0);
    for (std::size_t b = 0; b < m_aSearchEmptyOctet.size(); ++b) {
      m_aSearchEmptyOctet[b] = b >= 0x20 && m_aAsciiSearchForms[b].empty();
      if (b < 0x20) continue;
      if (m_aAsciiSearchForms[b].size() > 1) m_bSearchBySubfields = false;
      const std::int16_t octet = m_aSearchPlainOctet[b];
      if (octet < 0) continue;
      std::uint8_t& n = m_aSearchSourceCount[static_cast<std::size_t>(octet)];
      if (n < 4) m_aSearchSourcesOf[static_cast<std::size_t>(octet)][n] = static_cast<std::uint8_t>(b);
      if (n < 5) ++n;
    }
    m_dCharacterSearchForms.clear();
    m_aTwoOctetSearchForms.fill(nullptr);
    m_sCharacterSearchFormsMode = (utf8 ? "U" : "L") + scheme;
  }
  return true;
}

const std::string& RulexClassUtf8::CharacterSearchForm(std::string_view text, std::size_t& i) {
  // A character's octets: as many as its first announces when that many follow as
  // continuation octets, else the first alone (a delimiter is none).
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t n = 1;
  if (m_oMarcRecord.IsUtf8() && lead >= 0xC0) {
    const std::size_t announced = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + announced <= text.size()) {
      n = announced;
      for (std::size_t k = i + 1; k < i + announced; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) n = 1;
    }
  }
  // A two-octet character's form is kept by its bits as well (the map's entries stay put).
  const std::size_t bits = n == 2 ? (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) : 0;
  if (n == 2 && m_aTwoOctetSearchForms[bits] != nullptr) {
    i += 2;
    return *m_aTwoOctetSearchForms[bits];
  }
  std::uint64_t key = n;
  for (std::size_t k = i; k < i + n; ++k) key = key << 8 | static_cast<unsigned char>(text[k]);
  auto [at, added] = m_dCharacterSearchForms.try_emplace(key);
  if (added) at->second = m_oMarcRecord.NormString(std::string(text.substr(i, n)), false);
  if (n == 2) m_aTwoOctetSearchForms[bits] = &at->second;
  i += n;
  return at->second;
}

bool RulexClassUtf8::SearchFormByCharacter(std::string_view text, std::string& out) {
  if (!SettleCharacterSearchForms()) return false;
  // The forms are put one after another; blank runs collapse and a leading blank goes as they
  // are put, a trailing one at the end. Room: w + octets still to read <= out.size(), so a form
  // of one octet always fits.
  out.resize(text.size() + 16);
  std::size_t w = 0;
  bool blankLast = true;  // nothing put yet, or a blank last
  const auto putOne = [&out, &w, &blankLast](char c) {
    if (c == ' ') {
      if (blankLast) return;
      blankLast = true;
    } else {
      blankLast = false;
    }
    out[w++] = c;
  };
  const auto put = [&](const std::string& form, std::size_t rest) {
    if (w + form.size() + rest > out.size()) out.resize(w + form.size() + rest + 16);
    for (const char c : form) putOne(c);
  };
  const std::int16_t blankOctet = m_aAsciiSearchOctet[' '];
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == static_cast<unsigned char>(kDelimiter)) {  // with its code one blank, as RemoveDelimiters gives it
      i += 2;
      if (blankOctet >= 0)
        putOne(static_cast<char>(blankOctet));
      else
        put(m_aAsciiSearchForms[' '], text.size() - std::min(i, text.size()));
      continue;
    }
    if (lead < 0x80) {
      ++i;
      const std::int16_t octet = m_aAsciiSearchOctet[lead];
      if (octet >= 0)
        putOne(static_cast<char>(octet));
      else
        put(m_aAsciiSearchForms[lead], text.size() - i);
      continue;
    }
    const std::string& form = CharacterSearchForm(text, i);
    put(form, text.size() - i);
  }
  out.resize(w);
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return true;
}

namespace {

// Whether the search is in the first `size` octets of the form.
bool SearchFormFound(const char* form, std::size_t size, std::string_view search) {
  // The search's first octet by memchr, then the rest.
  const char* const end = form + size;
  for (const char* at = form; static_cast<std::size_t>(end - at) >= search.size(); ++at) {
    at = static_cast<const char*>(std::memchr(at, search[0], static_cast<std::size_t>(end - at) - search.size() + 1));
    if (at == nullptr) return false;
    if (search.size() == 1 || (at[1] == search[1] && std::memcmp(at + 2, search.data() + 2, search.size() - 2) == 0))
      return true;
  }
  return false;
}

// An octet the look by subfields leaves to the forms: a control octet (the delimiter too) or one
// of 0x80 and above.
bool SearchOctetOfItsOwn(unsigned char b) { return b < 0x20 || b >= 0x80; }

}  // namespace

std::int16_t RulexClassUtf8::SearchFormHolds(std::string_view text, std::string_view search) {
  if (search.empty() || search.find(' ') != std::string_view::npos || !SettleCharacterSearchForms()) return -1;
  // A search of no blanks lies within a run of non-blanks, and the form's runs of non-blanks are
  // those of the forms put one after another as they are: the blanks need no collapsing.
  // The form first: it may move the buffer that is read next.
  const std::size_t size = SearchFormInto(text);
  return SearchFormFound(m_sSearchFieldForm.data(), size, search) ? 1 : 0;
}

std::int16_t RulexClassUtf8::SearchFormHoldsInField(const Utf8MarcRecordClass::FldEntry& field,
                                                    std::string_view search) {
  if (search.empty() || search.find(' ') != std::string_view::npos || !SettleCharacterSearchForms() ||
      !m_bSearchBySubfields || m_aSearchSourceCount[static_cast<unsigned char>(search[0])] > 4)
    return -1;
  return SearchFormHoldsInSettledField(field, search);
}

std::int16_t RulexClassUtf8::SearchFormHoldsInSettledField(const Utf8MarcRecordClass::FldEntry& field,
                                                           std::string_view search) {
  if (field.IsControl || (field.Tag.size() >= 2 && field.Tag[0] == '0' && field.Tag[1] == '0')) return -1;
  // The text is the live subfields, each a delimiter, its code and its text; with the form of
  // the delimiter and code one blank, a search of no blanks lies within one subfield's form.
  // The chain is followed to its end: a subfield past the bound leaves no text at all.
  bool found = false;
  for (std::int16_t i = field.FirstSfd; i >= 0;) {
    if (i > field.SfdHigh || static_cast<std::size_t>(i) >= field.Subfields.size()) return -1;
    const Utf8MarcRecordClass::SfdEntry& s = field.Subfields[static_cast<std::size_t>(i)];
    i = s.NextSfd;
    if (s.Deleted) continue;
    if (s.Code.size() != 1) return -1;
    // A delimiter within the text would take the octet after it: the whole text's look decides.
    if (s.Text.find(rulex::kDelimiter) != std::string::npos) return -1;
    found = found || SearchFormHoldsInSubfield(s.Text, search);
  }
  return found ? 1 : 0;
}

bool RulexClassUtf8::SearchFormHoldsInSubfield(std::string_view text, std::string_view search) {
  // The subfield's characters in order: an octet from 0x20 to 0x7F gives one octet or none; any
  // other is a character whose form is taken as the whole text's look takes it. The search can
  // begin at a plain octet giving its first octet or within the form of such a character, and
  // is followed from there through the forms of the characters after it.
  const std::int16_t* plain = m_aSearchPlainOctet.data();
  const auto first = static_cast<unsigned char>(search[0]);
  [[maybe_unused]] const std::uint8_t sources = m_aSearchSourceCount[first];
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  // The form of the character at text[at] (not an octet from 0x20 to 0x7F); at moves past it. A
  // two-octet UTF-8 character whose form is kept is read here as CharacterSearchForm reads it.
  const bool utf8 = m_oMarcRecord.IsUtf8();
  const auto formAt = [&](std::size_t& at) -> const std::string& {
    const unsigned char b = p[at];
    if (b < 0x80) {
      ++at;
      return m_aAsciiSearchForms[b];
    }
    if (utf8 && b >= 0xC0 && b < 0xE0 && at + 2 <= size && (p[at + 1] & 0xC0u) == 0x80u) {
      if (const std::string* kept = m_aTwoOctetSearchForms[(b & 0x1Fu) << 6 | (p[at + 1] & 0x3Fu)]) {
        at += 2;
        return *kept;
      }
    }
    return CharacterSearchForm(text, at);
  };
  // Whether the rest of the search follows: `tail` is what is left of the form its first octet
  // came from, `next` the octet after that character.
  const auto followsFrom = [&](std::string_view tail, std::size_t next) {
    std::size_t k = 1;
    for (const char c : tail) {
      if (k == search.size()) return true;
      if (c != search[k++]) return false;
    }
    for (std::size_t j = next; k < search.size();) {
      if (j >= size) return false;  // a blank follows the subfield
      const unsigned char b = p[j];
      if (!SearchOctetOfItsOwn(b)) {
        ++j;
        if (m_aSearchEmptyOctet[b]) continue;
        if (plain[b] != static_cast<unsigned char>(search[k++])) return false;
        continue;
      }
      for (const char c : formAt(j)) {
        if (k == search.size()) return true;
        if (c != search[k++]) return false;
      }
    }
    return true;
  };
  // The character at text[at] that is not plain: the search may begin within its form.
  const auto ownCharacterHolds = [&](std::size_t& at) {
    // The form is short, mostly one octet: looked through octet by octet.
    const std::string_view form = formAt(at);
    for (std::size_t q = 0; q < form.size(); ++q)
      if (form[q] == search[0] && followsFrom(form.substr(q + 1), at)) return true;
    return false;
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const std::array<std::uint8_t, 4>& of = m_aSearchSourcesOf[first];
  const __m128i low = _mm_set1_epi8(0x20);
  const __m128i s0 = _mm_set1_epi8(static_cast<char>(sources > 0 ? of[0] : 0x20));
  const __m128i s1 = _mm_set1_epi8(static_cast<char>(sources > 1 ? of[1] : of[0]));
  const __m128i s2 = _mm_set1_epi8(static_cast<char>(sources > 2 ? of[2] : of[0]));
  const __m128i s3 = _mm_set1_epi8(static_cast<char>(sources > 3 ? of[3] : of[0]));
  // `resume`: the first octet not yet taken into a character.
  std::size_t resume = 0;
  for (; size - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Below 0x20 as signed octets: the control octets and those of 0x80 and above.
    const auto own = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(x, low)));
    auto hits = sources == 0 ? 0u
                             : static_cast<unsigned>(_mm_movemask_epi8(
                                   _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, s0), _mm_cmpeq_epi8(x, s1)),
                                                _mm_or_si128(_mm_cmpeq_epi8(x, s2), _mm_cmpeq_epi8(x, s3)))));
    for (unsigned mask = own | hits; mask != 0; mask &= mask - 1) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (at < resume) continue;
      if ((own >> (at - i) & 1u) == 0) {
        if (followsFrom({}, at + 1)) return true;
        continue;
      }
      if (ownCharacterHolds(at)) return true;
      resume = at;
    }
    if (resume > i + 16) i = resume - 16;  // a character ran past the sixteen octets
  }
  // The octets left are taken one by one from the first not yet in a character.
  i = std::max(i, resume);
#endif
  for (; i < size;) {
    if (SearchOctetOfItsOwn(p[i])) {
      if (ownCharacterHolds(i)) return true;
      continue;
    }
    if (plain[p[i]] == first && followsFrom({}, i + 1)) return true;
    ++i;
  }
  return false;
}

std::size_t RulexClassUtf8::SearchFormInto(std::string_view text) {
  std::string& raw = m_sSearchFieldForm;
  raw.resize(text.size() + 16);
  char* out = raw.data();
  const std::int16_t* plain = m_aSearchPlainOctet.data();
  const char* const in = text.data();
  const std::size_t size = text.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < size;) {
    // The plain octets in one run; room: w + octets still to read <= raw.size().
    const auto* p = reinterpret_cast<const unsigned char*>(in + i);
    const auto* const last = reinterpret_cast<const unsigned char*>(in + size);
    char* o = out + w;
    if (std::endian::native == std::endian::little && m_bSearchPlainWords) {
      // Eight plain octets at a time: the marker's bit is set in the word when any is not plain.
      const std::uint8_t* t = m_aSearchPlainOctet8.data();
      while (last - p >= 8) {
        const std::uint64_t word = std::uint64_t{t[p[0]]} | std::uint64_t{t[p[1]]} << 8 |
                                   std::uint64_t{t[p[2]]} << 16 | std::uint64_t{t[p[3]]} << 24 |
                                   std::uint64_t{t[p[4]]} << 32 | std::uint64_t{t[p[5]]} << 40 |
                                   std::uint64_t{t[p[6]]} << 48 | std::uint64_t{t[p[7]]} << 56;
        if ((word & 0x8080808080808080u) != 0) break;
        std::memcpy(o, &word, 8);
        o += 8;
        p += 8;
      }
    }
    while (last - p >= 4) {
      const std::int16_t a = plain[p[0]], b = plain[p[1]], c = plain[p[2]], d = plain[p[3]];
      if ((a | b | c | d) < 0) break;
      o[0] = static_cast<char>(a);
      o[1] = static_cast<char>(b);
      o[2] = static_cast<char>(c);
      o[3] = static_cast<char>(d);
      o += 4;
      p += 4;
    }
    std::int16_t octet = 0;
    while (p != last && (octet = plain[*p]) >= 0) {
      *o++ = static_cast<char>(octet);
      ++p;
    }
    i = static_cast<std::size_t>(reinterpret_cast<const char*>(p) - in);
    w = static_cast<std::size_t>(o - out);
    if (i == size) break;
    const auto lead = static_cast<unsigned char>(in[i]);
    const std::string* form;
    if (lead == static_cast<unsigned char>(kDelimiter)) {
      i += 2;
      form = &m_aAsciiSearchForms[' '];
    } else if (lead < 0x80) {
      ++i;
      form = &m_aAsciiSearchForms[lead];
    } else {
      form = &CharacterSearchForm(text, i);
    }
    const std::size_t rest = size - std::min(i, size);
    if (w + form->size() + rest > raw.size()) {
      raw.resize(w + form->size() + rest + 16);
      out = raw.data();
    }
    if (!form->empty()) std::memcpy(out + w, form->data(), form->size());
    w += form->size();
  }
  return w;
}

void RulexClassUtf8::TestDate1AgainstImprint() {
  m_iTestResult = kNoMatch;
  std::string date1 = m_oMarcRecord.Get008Value(7, 4);
  std::string imprint;
  m_oMarcRecord.FldMoveTop();
  while (imprint.empty() && m_oMarcRecord.FldFindNext("260", ""))
    if (m_oMarcRecord.SfdFindFirst("c", "")) imprint = m_oMarcRecord.SfdText();
  if (date1.empty() || imprint.empty()) return;
  for (char& c : date1)
    if (c < '0' || c > '9') c = '0';
  std::string year;
  for (char c : imprint)
    if (c >= '0' && c <= '9') year += c;
  if (date1 == year.substr(0, 4)) m_iTestResult = kMatch;
}

void RulexClassUtf8::TestDateInSubfield() {
  m_iTestResult = kNoMatch;
  std::string tag;
  char code = 0;
  const DateFormat* format = nullptr;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::string& s = m_sMatchSpecCode;
        if (s.find(',') != 5 || s[3] != '/') return -1;
        tag = s.substr(0, 3);
        code = s[4];
        format = FindDateFormat(platform::asciiUpper(std::string_view(s).substr(6)));
        return format == nullptr ? -1 : 1;
      },
      [](std::int16_t f) { return f == 1; });
  if (form == 0) return;
  const std::string designator{kDelimiter, code};
  std::string text;
  const std::int16_t i = special_tests::FindFieldInvolved(
      aFieldsInvolved, iFieldsInvolvedLast, true, [&](const std::string& t) { return m_oMarcRecord.TagCompare(tag, t); });
  if (i != 0 && aFieldsInvolved[static_cast<std::size_t>(i)].Text.find(designator) != std::string::npos) {
    text = aFieldsInvolved[static_cast<std::size_t>(i)].Text;
  } else {
    m_oMarcRecord.FldMoveTop();
    while (m_oMarcRecord.FldFindNext(tag, ""))
      if (m_oMarcRecord.SfdFindFirst(std::string(1, code), "")) {
        text = m_oMarcRecord.FldText();
        break;
      }
  }
  std::string value;
  m_oMarcRecord.ExtractSubfield(text, std::string(1, code), value, 1);
  if (ValidDate(*format, value)) m_iTestResult = kMatch;
}
