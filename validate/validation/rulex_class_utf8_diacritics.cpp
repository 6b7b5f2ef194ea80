// The diacritic test: every listed diacritic of the record's fields on an allowed base, double
// diacritics in their two halves, base pairs and runs of diacritics as listed combinations.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charset/utf8_char_class.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/validation_helpers.h"

namespace {

using rulex::contains;

// Octets of the UTF-8 character whose lead octet is at i < s.size(), as Utf8CharOctets counts
// them; one where the text ends sooner.
std::size_t diacriticCharWidth(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return i + n > s.size() ? 1 : n;
}

// Whether the listed diacritic d stands at octet p of text, whose octet p is d's first.
bool diacriticStandsAt(std::string_view text, std::size_t p, std::string_view d) {
  if (d.size() > text.size() - p) return false;
  for (std::size_t q = 1; q < d.size(); ++q)
    if (text[p + q] != d[q]) return false;
  return true;
}

// A character of at most seven octets as a number: its length, then its octets.
std::uint64_t diacriticCharacterKey(std::string_view c) {
  std::uint64_t key = c.size();
  for (const char o : c) key = key << 8 | static_cast<unsigned char>(o);
  return key;
}

const std::string kDiacriticScriptCode = "a";

// Whether the tables of walk w were made from the diacritics of entries 1..count and list all.
template <class Walk>
bool diacriticTablesCurrent(const Walk& w, const std::vector<DiacriticEntry>& entries, std::size_t count,
                            const std::string& all) {
  if (!w.Made || w.MadeOf.size() != count || w.AllMadeOf != all) return false;
  for (std::size_t k = 1; k <= count; ++k)
    if (w.MadeOf[k - 1] != entries[k].Diacritic) return false;
  return true;
}

// First octets of the listed diacritics, as a table and as a list, and the entries by first
// octet (those of octet o at ByFirst[ByFirstAt[o]] up to ByFirstAt[o + 1], set from the lowest
// first octet to the one after the highest) in the order of their second octets (-1 for a
// diacritic of one octet, first), then of the list; the octets of the list as a table.
template <class Walk>
void makeDiacriticTables(Walk& w, const std::vector<DiacriticEntry>& entries, std::size_t count,
                         const std::string& all) {
  w.MadeOf.clear();
  for (std::size_t k = 1; k <= count; ++k) w.MadeOf.push_back(entries[k].Diacritic);
  w.AllMadeOf = all;
  w.FirstOctet.fill(false);
  w.FirstOctets.clear();
  w.ByFirstAt.fill(0);
  std::size_t lowest = 256, highest = 0;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::string& d = entries[k].Diacritic;
    if (d.empty()) continue;
    const auto o = static_cast<std::size_t>(static_cast<unsigned char>(d[0]));
    ++w.ByFirstAt[o + 1];
    lowest = std::min(lowest, o);
    highest = std::max(highest, o);
    if (w.FirstOctet[o]) continue;
    w.FirstOctet[o] = true;
    w.FirstOctets += d[0];
  }
  for (std::size_t o = lowest; o <= highest; ++o)
    w.ByFirstAt[o + 1] = static_cast<std::uint16_t>(w.ByFirstAt[o + 1] + w.ByFirstAt[o]);
  w.ByFirst.assign(lowest <= highest ? w.ByFirstAt[highest + 1] : 0, 0);
  w.SecondOf.assign(w.ByFirst.size(), 0);
  if (lowest <= highest) {
    std::array<std::uint16_t, 257> next = w.ByFirstAt;
    for (std::size_t k = 1; k <= count; ++k) {
      const std::string& d = entries[k].Diacritic;
      if (d.empty()) continue;
      const std::uint16_t x = next[static_cast<unsigned char>(d[0])]++;
      w.ByFirst[x] = static_cast<std::int16_t>(k);
    }
    auto secondOctet = [&](std::int16_t k) -> std::int16_t {
      const std::string& d = entries[static_cast<std::size_t>(k)].Diacritic;
      return d.size() > 1 ? static_cast<std::int16_t>(static_cast<unsigned char>(d[1])) : std::int16_t{-1};
    };
    for (std::size_t o = lowest; o <= highest; ++o)
      std::stable_sort(w.ByFirst.begin() + w.ByFirstAt[o], w.ByFirst.begin() + w.ByFirstAt[o + 1],
                       [&](std::int16_t x, std::int16_t y) { return secondOctet(x) < secondOctet(y); });
    for (std::size_t x = 0; x < w.ByFirst.size(); ++x) w.SecondOf[x] = secondOctet(w.ByFirst[x]);
  }
  w.AllHigh = std::all_of(w.FirstOctets.begin(), w.FirstOctets.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  w.OctetListed.fill(false);
  for (const char c : all) w.OctetListed[static_cast<unsigned char>(c)] = true;
  w.CharactersListed.clear();
  w.Made = true;
}

// Whether piece holds an octet marked in firstOctet, all of whose marked octets are 0x80 or
// above: sixteen or eight ASCII octets at once, then octet by octet where some are not.
bool diacriticHighOctetListed(std::string_view piece, const std::array<bool, 256>& firstOctet) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= piece.size(); i += 16) {
    auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + i))));
    for (; high != 0; high &= high - 1)
      if (firstOctet[static_cast<unsigned char>(piece[i + static_cast<std::size_t>(__builtin_ctz(high))])]) return true;
  }
#endif
  for (std::uint64_t eight = 0; i + 8 <= piece.size(); i += 8) {
    std::memcpy(&eight, piece.data() + i, 8);
    if ((eight & 0x8080808080808080ULL) == 0) continue;
    for (std::size_t q = i; q < i + 8; ++q)
      if (firstOctet[static_cast<unsigned char>(piece[q])]) return true;
  }
  for (; i < piece.size(); ++i)
    if (firstOctet[static_cast<unsigned char>(piece[i])]) return true;
  return false;
}

// ---- The message's context near the mark ------------------------------------------------------

constexpr std::string_view kContextMarker = "<|?|?|>";

// Whether the UTF-8 character at i is a combining mark: it stays with the character before it.
bool contextCombiningAt(std::string_view s, std::size_t i) {
  const auto o = [&s](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned a = o(i), b = o(i + 1), c = o(i + 2);
  if (a == 0xCC || (a == 0xCD && b <= 0xAF)) return true;                   // U+0300-036F
  if (a == 0xE1) return (b == 0xAA && c >= 0xB0) || b == 0xAB || b == 0xB7;  // U+1AB0-1AFF, U+1DC0-1DFF
  if (a == 0xE2) return b == 0x83 && c >= 0x90;                             // U+20D0-20FF
  return a == 0xEF && b == 0xB8 && c >= 0xA0 && c <= 0xAF;                  // U+FE20-FE2F
}

// Most combining marks quoted with one character: a base takes all the marks after it, and the
// quote writes at most this many of them, so that it stays short however long the run.
constexpr std::size_t kContextMarksPerCharacter = 8;

// Octets of the UTF-8 character at i (1 for a stray octet).
std::size_t contextCharOctets(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

// The readable form of a UTF-8 stretch: blanks around the delimiters as the validation adds them
// and each delimiter as "|"; every other character stays the record's own. `preceded`: text
// stands before the stretch (a delimiter first then gets its blank).
std::string contextReadableForm(Utf8MarcRecordClass& record, std::string_view stretch, bool preceded) {
  std::string form = record.AddSpacesAroundDelimiters(std::string(stretch));
  if (preceded && !form.empty() && form[0] == '\x1F') form.insert(form.begin(), ' ');
  for (char& c : form)
    if (c == '\x1F') c = '|';
  return form;
}

// Start of the character that ends just before octet i > 0.
std::size_t contextPreviousStart(std::string_view s, std::size_t i) {
  do --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80);
  return i;
}

// The start of the n-th whole character before octet `at` (which starts one), or the text's
// start; `count` is how many were passed. A whole character is a base with all the combining
// marks after it; marks with no base before them (at the text's start) stand alone.
std::size_t contextCharactersBack(std::string_view s, std::size_t at, std::size_t n, std::size_t& count) {
  count = 0;
  while (at > 0 && count < n) {
    const std::size_t q = contextPreviousStart(s, at);
    std::size_t r = q;
    while (r > 0 && contextCombiningAt(s, r)) r = contextPreviousStart(s, r);
    if (!contextCombiningAt(s, r)) {
      at = r;
      ++count;
      continue;
    }
    // Every mark from the start on is one without a base: each one a character.
    while (at > 0 && count < n) {
      at = contextPreviousStart(s, at);
      ++count;
    }
  }
  return at;
}

// The end of the n-th whole character from octet `from` (which starts one), or the text's end;
// `count` as above. `full`: the last character holds more marks than the quote writes, so that
// marks after the text's end would change nothing.
std::size_t contextCharactersForward(std::string_view s, std::size_t from, std::size_t n, std::size_t& count,
                                     bool& full) {
  count = 0;
  full = false;
  while (from < s.size() && count < n) {
    const bool lone = contextCombiningAt(s, from);
    from += contextCharOctets(s, from);
    std::size_t marks = 0;
    if (!lone)
      for (; from < s.size() && contextCombiningAt(s, from); ++marks) from += contextCharOctets(s, from);
    full = marks > kContextMarksPerCharacter;
    ++count;
  }
  return from;
}

// The whole characters of s from `from` to `to` (character starts), each with at most
// kContextMarksPerCharacter of its marks.
std::string contextQuote(std::string_view s, std::size_t from, std::size_t to) {
  std::string quote;
  while (from < to) {
    const bool lone = contextCombiningAt(s, from);
    std::size_t end = from + contextCharOctets(s, from);
    std::size_t kept = end;
    if (!lone)
      for (std::size_t marks = 0; end < to && contextCombiningAt(s, end); ++marks) {
        end += contextCharOctets(s, end);
        if (marks < kContextMarksPerCharacter) kept = end;
      }
    quote.append(s.substr(from, kept - from));
    from = end;
  }
  return quote;
}

// The context of a UTF-8 field: seven whole characters before the mark's place ("#") and 21 in
// all, quoted as the record holds them. The stretch around the mark grows until it holds them.
std::string diacriticContextUtf8(Utf8MarcRecordClass& record, const std::string& fieldText, std::size_t position,
                                 std::size_t length) {
  const std::size_t mark = position - 1;
  for (std::size_t before = 16, after = 48;; before *= 2, after *= 2) {
    std::size_t b = mark > before ? mark - before : 0;
    // The stretch starts at a base before its marks (or with the text).
    while (b > 0 && (fieldText[b - 1] == '\x1F' || (static_cast<unsigned char>(fieldText[b]) & 0xC0) == 0x80 ||
                     contextCombiningAt(fieldText, b)))
      --b;
    std::size_t e = std::min(fieldText.size(), mark + length + after);
    while (e < fieldText.size() &&
           ((static_cast<unsigned char>(fieldText[e]) & 0xC0) == 0x80 || fieldText[e - 1] == '\x1F'))
      ++e;
    std::string form = contextReadableForm(record, std::string_view(fieldText).substr(b, mark - b), false);
    const std::size_t at = form.size();
    form += '#';
    form += contextReadableForm(record, std::string_view(fieldText).substr(mark + length, e - mark - length), true);
    std::size_t passed = 0;
    const std::size_t start = contextCharactersBack(form, at, 7, passed);
    if (b > 0 && passed < 7) continue;
    bool full = false;
    const std::size_t end = contextCharactersForward(form, start, 21, passed, full);
    if (e < fieldText.size() && (passed < 21 || (end == form.size() && !full))) continue;
    return " (" + platform::Trim(contextQuote(form, start, end)) + ")";
  }
}

}  // namespace

void RulexClassUtf8::CheckDiacritics() {
  Seam("CheckDiacritics");
  if (AllSingleDiacritics.empty()) return;
  const bool utf8 = CharacterSetOut_ == "U";
  const std::string& all = AllSingleDiacritics;
  const std::int16_t saved = m_oMarcRecord.FldPointer();
  const auto entryCount = static_cast<std::size_t>(SingleDiacriticsCount);

  // The tables of the listed diacritics, made again when the list is not the one they were made
  // from.
  DiacriticWalk& w = m_oDiacriticWalk;
  if (!diacriticTablesCurrent(w, SingleDiacritics, entryCount, all)) makeDiacriticTables(w, SingleDiacritics, entryCount, all);
  const std::array<bool, 256>& firstOctet = w.FirstOctet;
  const std::string& firstOctets = w.FirstOctets;
  const std::array<std::uint16_t, 257>& byFirstAt = w.ByFirstAt;
  const std::vector<std::int16_t>& byFirst = w.ByFirst;
  const std::vector<std::int16_t>& secondOf = w.SecondOf;
  const bool allHigh = w.AllHigh;
  auto holdsFirstOctet = [&](std::string_view piece) {
    if (allHigh) return diacriticHighOctetListed(piece, firstOctet);
    if (firstOctets.size() <= 4) {
      for (const char c : firstOctets)
        if (piece.find(c) != std::string_view::npos) return true;
      return false;
    }
    for (const char c : piece)
      if (firstOctet[static_cast<unsigned char>(c)]) return true;
    return false;
  };

  // The fields as FldMoveTop and FldMoveNext(true) give them (deleted ones stepped over with an
  // event each, the leading ones twice); only those holding a first octet have their text taken.
  // Every listed diacritic of their text is noted, with whether the walk of the text (by UTF-8
  // character, or every octet in 8-bit text) stops at it.
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = m_oMarcRecord.FieldEntries();
  const auto fieldCount = static_cast<std::int16_t>(entries.size());
  std::int16_t lastSet = -1;  // the last entry the walk sets the cursor on
  auto firstKept = [&](std::int16_t i) -> std::int16_t {
    for (;;) {
      if (i < 0 || i >= fieldCount) return -1;
      lastSet = i;
      if (!entries[static_cast<std::size_t>(i)].Deleted) return i;
      platform::doEvents();
      i = entries[static_cast<std::size_t>(i)].NextFld;
    }
  };
  // A control field's text is that of its first subfield; a data field's subfields after
  // SfdHigh give it no text. A code of one ASCII octet holds no first octet when all of them are
  // high ones.
  auto mayHold = [&](const Utf8MarcRecordClass::FldEntry& e) {
    if (firstOctet[0x1F]) return true;
    if (e.IsControl || (e.Tag.size() >= 2 && e.Tag[0] == '0' && e.Tag[1] == '0'))
      return e.FirstSfd >= 0 && static_cast<std::size_t>(e.FirstSfd) < e.Subfields.size() &&
             holdsFirstOctet(e.Subfields[static_cast<std::size_t>(e.FirstSfd)].Text);
    const std::size_t n = std::min(e.Subfields.size(), static_cast<std::size_t>(std::max<int>(e.SfdHigh + 1, 0)));
    for (std::size_t k = 0; k < n; ++k) {
      const Utf8MarcRecordClass::SfdEntry& s = e.Subfields[k];
      const bool asciiCode = allHigh && s.Code.size() == 1 && static_cast<unsigned char>(s.Code[0]) < 0x80;
      if ((!asciiCode && holdsFirstOctet(s.Code)) || holdsFirstOctet(s.Text)) return true;
    }
    return false;
  };
  // The fields' slots and the hits are kept from record to record; a field without hits leaves
  // its slot to the next.
  std::vector<DiacriticWalk::Field>& fields = w.Fields;
  std::vector<DiacriticWalk::Hit>& hits = w.Hits;
  w.FieldsUsed = 0;
  hits.clear();
  std::int16_t i = firstKept(m_oMarcRecord.FldFirst());
  if (i >= 0) i = firstKept(m_oMarcRecord.FldFirst());
  for (; i >= 0; i = firstKept(entries[static_cast<std::size_t>(i)].NextFld)) {
    const Utf8MarcRecordClass::FldEntry& e = entries[static_cast<std::size_t>(i)];
    if (!mayHold(e)) continue;
    m_oMarcRecord.setFldPointer(i);
    const std::size_t slot = w.FieldsUsed;
    if (slot == fields.size()) fields.emplace_back();
    DiacriticWalk::Field& field = fields[slot];
    m_oMarcRecord.FldLoadInfo(field.Tag, w.Indicators, field.Text);
    const std::string& text = field.Text;
    const std::size_t hitsBefore = hits.size();
    std::size_t nextStop = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
      if (!utf8 || p == nextStop) {
        // ASCII octets are characters of their own (sixteen or eight at once where none is listed
        // first).
        if (allHigh) {
#if defined(__SSE2__)
          for (; p + 16 <= text.size(); p += 16)
            if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p))) != 0) break;
#endif
          for (std::uint64_t eight = 0; p + 8 <= text.size(); p += 8) {
            std::memcpy(&eight, text.data() + p, 8);
            if ((eight & 0x8080808080808080ULL) != 0) break;
          }
        }
        while (p < text.size() && static_cast<unsigned char>(text[p]) < 0x80 &&
               !firstOctet[static_cast<unsigned char>(text[p])])
          ++p;
        if (p == text.size()) break;
        nextStop = p;
      }
      const bool stop = !utf8 || p == nextStop;
      if (utf8 && stop) nextStop = p + diacriticCharWidth(text, p);
      if (!firstOctet[static_cast<unsigned char>(text[p])]) continue;
      const auto o = static_cast<unsigned char>(text[p]);
      const std::int16_t second = p + 1 < text.size() ? static_cast<std::int16_t>(static_cast<unsigned char>(text[p + 1]))
                                                      : std::int16_t{-2};
      // Those of one octet, then those whose second octet follows (the hits at one octet are
      // put in the list's order by the sort below).
      const auto bucketEnd = secondOf.begin() + byFirstAt[o + 1u];
      auto x = secondOf.begin() + byFirstAt[o];
      for (; x != bucketEnd && *x < 0; ++x) hits.push_back({byFirst[static_cast<std::size_t>(x - secondOf.begin())], slot, p, stop});
      for (x = std::lower_bound(x, bucketEnd, second); x != bucketEnd && *x == second; ++x) {
        const std::int16_t k = byFirst[static_cast<std::size_t>(x - secondOf.begin())];
        if (diacriticStandsAt(text, p, SingleDiacritics[static_cast<std::size_t>(k)].Diacritic))
          hits.push_back({k, slot, p, stop});
      }
    }
    if (hits.size() == hitsBefore) continue;
    field.Index = i;
    field.NonLatin = -1;
    field.Prefix.clear();
    ++w.FieldsUsed;
  }
  // The cursor as the walk leaves it.
  m_oMarcRecord.FldMoveFirst(false);
  if (lastSet >= 0) m_oMarcRecord.setFldPointer(lastSet);
  if (hits.empty()) {
    m_oMarcRecord.setFldPointer(saved);
    return;
  }

  // Octets of the character at i (one in 8-bit text).
  auto width = [&](std::string_view s, std::size_t i) -> std::size_t { return utf8 ? diacriticCharWidth(s, i) : 1; };
  auto charAt = [&](std::string_view s, std::size_t i) { return s.substr(i, width(s, i)); };
  // Start of the character that ends just before i (i > 0).
  auto previousStart = [&](const std::string& s, std::size_t i) -> std::size_t {
    if (!utf8) return i - 1;
    return static_cast<std::size_t>(Utf8CharClass::Utf8CharFindFirstOctet(s, static_cast<std::int32_t>(i)) - 1);
  };
  // Whether the list holds c: an octet by the table, longer characters once each.
  const std::array<bool, 256>& octetListed = w.OctetListed;
  std::vector<std::pair<std::uint64_t, bool>>& charactersListed = w.CharactersListed;
  auto isDiacritic = [&](std::string_view c) {
    if (c.empty()) return false;
    if (c.size() == 1) return octetListed[static_cast<unsigned char>(c[0])];
    if (c.size() > 7) return contains(all, c);
    const std::uint64_t key = diacriticCharacterKey(c);
    for (const auto& [known, listed] : charactersListed)
      if (known == key) return listed;
    const bool listed = contains(all, c);
    charactersListed.emplace_back(key, listed);
    return listed;
  };
  auto isMark = [&](std::string_view c) {
    m_oChar.setUtf8Char(c);
    return m_oChar.Utf8CharCategory() == "Mn";
  };

  // A message the severity levels leave out is not made.
  const InternalMessageSlot& slot = gblaInternalError[52];
  const bool leftOut = slot.SeverityCode1 < MinimumSeverityLevel1_ && slot.SeverityCode2 < MinimumSeverityLevel2_;

  // Lower case of the base characters met: of a UTF-8 record's characters kept for the run, of
  // others taken once per record.
  std::vector<std::pair<std::string, std::string>> lowered;
  // The answer holds until the next call.
  auto lowerCase = [&](std::string_view base) -> const std::string& {
    if (m_oMarcRecord.IsUtf8() && !base.empty() && base.size() <= 7) {
      auto [at, added] = m_dDiacriticBaseLowerCase.try_emplace(diacriticCharacterKey(base));
      if (added) at->second = m_oMarcRecord.SafeLCase(std::string(base));
      return at->second;
    }
    for (const auto& [character, lower] : lowered)
      if (character == base) return lower;
    std::string character(base);
    std::string lower = m_oMarcRecord.SafeLCase(character);
    lowered.emplace_back(std::move(character), std::move(lower));
    return lowered.back().second;
  };

  // Whether the field's text is tested: not when its subfield $a is in a non-Latin script. Asked
  // before the field's first message or character category, as that is all the answer changes.
  bool scriptAsked = false;
  auto latin = [&](DiacriticWalk::Field& f) {
    if (f.NonLatin < 0) {
      scriptAsked = true;
      f.NonLatin = 0;
      if (m_oMarcRecord.SfdFindFirst(kDiacriticScriptCode, std::string())) {
        f.NonLatin = m_oMarcRecord.SfdNormFirstOctet() > 127 ? 1 : 0;
      }
    }
    return f.NonLatin != 1;
  };

  // The walks over runs of diacritics and marks, kept per field so that each octet is walked
  // over once (a run of n diacritics would otherwise be walked n times): for an octet of a
  // diacritic the walk went over, where its run begins (UTF-8) or ends (8-bit); for an octet of
  // a mark, where the marks from it on end. npos: not known yet.
  struct RunWalks {
    std::vector<std::size_t> RunEdge, MarksEnd;
  };
  std::vector<RunWalks> walks;
  auto walksOf = [&](const DiacriticWalk::Field& f, std::vector<std::size_t> RunWalks::*which) -> std::vector<std::size_t>& {
    const auto slot = static_cast<std::size_t>(&f - fields.data());
    if (walks.size() <= slot) walks.resize(w.FieldsUsed);
    std::vector<std::size_t>& known = walks[slot].*which;
    if (known.empty()) known.assign(f.Text.size(), std::string::npos);
    return known;
  };
  std::vector<std::size_t> walked;
  // The last double diacritic's second half looked for its first half before the base at Base of
  // field Field, found or not.
  struct FirstHalfFind {
    const DiacriticWalk::Field* Field = nullptr;
    std::int16_t Entry = 0;
    std::size_t Base = 0;
    bool Found = false;
  } firstHalfFind;

  // One diacritic of entry k at octet i of field f.
  std::string run, canonicalRun;
  std::vector<std::string_view> runCharacters;
  std::vector<std::pair<std::int16_t, std::string_view>> runMarks;
  auto check = [&](std::int16_t k, DiacriticWalk::Field& f, std::size_t i) {
    const DiacriticEntry& entry = SingleDiacritics[static_cast<std::size_t>(k)];
    const std::string& d = entry.Diacritic;
    const std::string& text = f.Text;
    const std::size_t n = text.size();

    // Base character and run: the diacritics after d up to the base (8-bit, runEnd), or those
    // before d back to the base (UTF-8, runStart).
    std::size_t runStart = i;  // where the run's octets begin (UTF-8: the run precedes d)
    std::size_t runEnd = i + 1;
    std::size_t baseAt = std::string::npos;
    walked.clear();
    if (!utf8) {
      std::size_t q = i + 1;
      std::vector<std::size_t>* known = nullptr;
      while (q < n) {
        if (known != nullptr && (*known)[q] != std::string::npos) {
          q = (*known)[q];
          break;
        }
        if (!isDiacritic(std::string_view(text).substr(q, 1))) break;
        if (known == nullptr) known = &walksOf(f, &RunWalks::RunEdge);
        walked.push_back(q++);
      }
      for (const std::size_t x : walked) (*known)[x] = q;
      runEnd = q;
      if (q < n) baseAt = q;
    } else if (i > 0) {
      std::size_t q = previousStart(text, i);
      std::vector<std::size_t>* known = nullptr;
      for (;;) {
        if (known != nullptr && (*known)[q] != std::string::npos) {
          runStart = (*known)[q];
          break;
        }
        const std::string_view c = charAt(text, q);
        if (!isDiacritic(c)) break;
        if (known == nullptr) known = &walksOf(f, &RunWalks::RunEdge);
        walked.push_back(q);
        runStart = q;
        if (q == 0) break;
        q = previousStart(text, q);
      }
      for (const std::size_t x : walked) (*known)[x] = runStart;
      if (runStart > 0) baseAt = previousStart(text, runStart);
    }
    const bool several = utf8 ? runStart < i : runEnd > i + 1;

    // The message's middle is made only when it is reported.
    auto report = [&](auto middle, std::size_t markAt, std::size_t markLength) {
      if (leftOut || !latin(f)) return;
      if (f.Prefix.empty()) f.Prefix = f.Tag + " (" + DiacriticMessageStart(text);
      ReportInternalError(52, f.Tag, 0, 0, f.Prefix + middle() + DiacriticContext(text, markAt + 1, markLength));
    };

    if (baseAt == std::string::npos) {
      report([&] { return ") contains '" + entry.Name + "' with no associated base character"; }, i, d.size());
      return;
    }
    const std::string& b = lowerCase(charAt(text, baseAt));
    auto shown = [&] { return CharacterDisplayForm(b); };
    const std::string& bases = entry.BaseCharacters;

    if (!entry.PairFlag) {
      if (!validation::holdsText(bases, b) || (b.size() == 1 && b[0] == ' ')) {
        report([&] { return ") contains '" + entry.Name + "' on unrecognized base character " + shown(); }, i,
               d.size());
        return;
      }
    } else if (entry.FirstHalf) {
      if (!contains(bases, " " + b)) {
        report([&] { return ") contains '" + entry.Name + " left half' on unrecognized base character " + shown(); },
               i, d.size());
        return;
      }
      const std::string_view second = k < SingleDiacriticsCount
                                          ? std::string_view(SingleDiacritics[static_cast<std::size_t>(k) + 1].Diacritic)
                                          : std::string_view();
      bool found = false;
      if (!utf8) {
        found = baseAt + 1 < n && !second.empty() && text.compare(baseAt + 1, second.size(), second) == 0;
      } else {
        if (!latin(f)) return;
        std::size_t r = i + d.size();
        std::vector<std::size_t>* known = nullptr;
        walked.clear();
        while (r < n) {
          if (known != nullptr && (*known)[r] != std::string::npos) {
            r = (*known)[r];
            break;
          }
          if (!isMark(charAt(text, r))) break;
          if (known == nullptr) known = &walksOf(f, &RunWalks::MarksEnd);
          walked.push_back(r);
          r += width(text, r);
        }
        for (const std::size_t x : walked) (*known)[x] = r;
        if (r < n) {
          std::size_t s = r + width(text, r);
          if (s < n) {
            std::string_view c = charAt(text, s);
            if (c != second && isMark(c)) {
              s += c.size();
              c = s < n ? charAt(text, s) : std::string_view();
            }
            found = !second.empty() && c == second;
          }
        }
      }
      if (!found) {
        report([&] { return ") has first half of '" + entry.Name + "' not followed by second half"; }, i, d.size());
        return;
      }
    } else if (entry.SecondHalf) {
      if (!contains(bases, b + " ")) {
        report([&] { return ") contains '" + entry.Name + " right half' on unrecognized base character " + shown(); },
               i, d.size());
        return;
      }
      const std::string& first = SingleDiacritics[static_cast<std::size_t>(k) - 1].Diacritic;
      bool found = false;
      if (!utf8) {
        found = i >= 2 && text.compare(i - 2, first.size(), first) == 0;
      } else if (baseAt >= 2) {
        if (!latin(f)) return;
        if (firstHalfFind.Field == &f && firstHalfFind.Entry == k && firstHalfFind.Base == baseAt) {
          found = firstHalfFind.Found;
        } else {
          std::size_t q = previousStart(text, baseAt);
          for (;;) {
            const std::string_view c = charAt(text, q);
            if (c == first) {
              found = true;
              break;
            }
            if (!isMark(c) || q == 0) break;
            q = previousStart(text, q);
          }
          firstHalfFind = {&f, k, baseAt, found};
        }
      }
      if (!found) {
        report([&] { return ") has second half of '" + entry.Name + "' not preceded by first half "; }, i, d.size());
        return;
      }
    } else {
      if (!contains(bases, " " + b)) {
        report([&] { return ") contains '" + entry.Name + "' on unrecognized base character " + shown(); }, i,
               d.size());
        return;
      }
      const std::size_t at = utf8 ? i + d.size() : i + 2;
      const std::string_view next = at < n ? charAt(text, at) : std::string_view();
      if (next.empty() || !contains(bases, " " + b + std::string(next) + " ")) {
        if (utf8)
          report([&] { return ") contains '" + entry.Name + "' accompanied by undefined base character pair '" + b + "'"; },
                 i, d.size());
        else
          report([&] { return ") contains '" + entry.Name + "' not accompanied by defined base character pair" + b; }, i,
                 d.size());
        return;
      }
    }

    if (!several) return;
    // Once per run: from its first diacritic (8-bit) or its last (UTF-8).
    if (!utf8) {
      if (i > 0 && isDiacritic(std::string_view(text).substr(i - 1, 1))) return;
    } else {
      const std::size_t after = i + d.size();
      if (after < n && isDiacritic(charAt(text, after))) return;
    }
    // The run's characters, once per run.
    run.assign(utf8 ? std::string() : d);
    if (utf8) {
      runCharacters.clear();
      for (std::size_t q = previousStart(text, i);; q = previousStart(text, q)) {
        runCharacters.push_back(charAt(text, q));
        if (q <= runStart) break;
      }
      for (auto c = runCharacters.rbegin(); c != runCharacters.rend(); ++c) run += *c;
      run += d;
    } else {
      run.append(text, i + 1, runEnd - i - 1);
    }
    // The run is compared with the listed combinations in canonical order: marks of different
    // combining classes commute (dot below then circumflex is circumflex then dot below).
    runMarks.clear();
    for (std::size_t q = 0; q < run.size();) {
      const std::string_view c = charAt(run, q);
      std::int16_t cls = 0;
      for (std::int16_t k2 = 1; k2 <= SingleDiacriticsCount; ++k2)
        if (SingleDiacritics[static_cast<std::size_t>(k2)].Diacritic == c) {
          cls = SingleDiacritics[static_cast<std::size_t>(k2)].CombiningClass;
          break;
        }
      runMarks.emplace_back(cls, c);
      q += c.size();
    }
    rulex::canonicalOrder(runMarks);
    canonicalRun.clear();
    for (const auto& mark : runMarks) canonicalRun += mark.second;
    const DiacriticEntry* combination = nullptr;
    for (std::int16_t c = 1; c <= DiacriticCombinationsCount; ++c) {
      const DiacriticEntry& listed = DiacriticCombinations[static_cast<std::size_t>(c)];
      if ((listed.Canonical.empty() ? listed.Diacritic : listed.Canonical) == canonicalRun) {
        combination = &listed;
        break;
      }
    }
    if (combination != nullptr && validation::holdsText(combination->BaseCharacters, b)) return;
    const std::size_t markAt = combination != nullptr ? runStart : i;
    const std::size_t markLength = combination != nullptr ? run.size() : d.size();
    report([&] { return ") contains unknown diacritic combination (" + DiacriticNames(run) + ") on base character " + shown(); },
           markAt, markLength);
  };

  // Diacritic by diacritic in the list's order, then field by field, then along the text; the
  // first diacritic of a field looked at sets the cursor on it.
  // The hits in the entries' order, in their order within an entry (counted into place).
  std::vector<std::uint32_t>& starts = w.EntryStarts;
  starts.assign(entryCount + 2, 0);
  for (const DiacriticWalk::Hit& hit : hits) ++starts[static_cast<std::size_t>(hit.Entry) + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<DiacriticWalk::Hit>& sorted = w.Sorted;
  sorted.resize(hits.size());
  for (const DiacriticWalk::Hit& hit : hits) sorted[starts[static_cast<std::size_t>(hit.Entry)]++] = hit;
  for (std::size_t h = 0; h < sorted.size();) {
    std::size_t end = h + 1;
    while (end < sorted.size() && sorted[end].Entry == sorted[h].Entry && sorted[end].Field == sorted[h].Field) ++end;
    DiacriticWalk::Field& f = fields[sorted[h].Field];
    m_oMarcRecord.setFldPointer(f.Index);
    for (std::size_t x = h; x < end && f.NonLatin != 1; ++x)
      if (sorted[x].Walked) check(sorted[x].Entry, f, sorted[x].At);
    h = end;
  }
  // The subfield find the script question leaves behind, asked or not.
  if (!scriptAsked) m_oMarcRecord.SfdFindFirst(kDiacriticScriptCode, std::string());
  m_oMarcRecord.setFldPointer(saved);
}

std::string RulexClassUtf8::DiacriticContext(const std::string& fieldText, std::size_t position,
                                             std::size_t length) {
  if (m_oMarcRecord.IsUtf8() && position >= 1 && length >= 1 && position - 1 + length <= fieldText.size())
    return diacriticContextUtf8(m_oMarcRecord, fieldText, position, length);
  const std::string marker(kContextMarker);
  std::string s = m_oMarcRecord.SafeStuff(fieldText, static_cast<std::int32_t>(position),
                                          static_cast<std::int16_t>(length), marker);
  s = m_oMarcRecord.Marc2MsoftAscii(m_oMarcRecord.AddSpacesAroundDelimiters(s), 1);
  const std::size_t at = s.find(marker);
  s = m_oMarcRecord.ReplaceCharacters(s, marker, "#", false);
  const std::size_t start = at != std::string::npos && at > 6 ? at - 7 : 0;
  return " (" + platform::Trim(start < s.size() ? s.substr(start, 21) : std::string()) + ")";
}

// FldNorm reads the subfields one by one from the first $a on, each apart from those after it,
// and a subfield character by character (ASCII octets and delimiters or escapes with the octet
// after them as units of their own), a subfield $a after its nonfiling characters go: at most
// nine characters at its start, or a zone about nonsort marks. The first 20 characters of a text
// take at most 80 octets. So the field cut just before a later delimiter, or at a blank after a
// plain ASCII octet in a subfield with no nonsort mark and 40 octets past its start, gives a form
// that begins as the whole's once it is longer than that.
std::string RulexClassUtf8::DiacriticMessageStart(const std::string& fieldText) {
  constexpr std::size_t kShownOctets = 20 * 4;
  constexpr std::size_t kNonfilingOctets = 40;
  const std::int16_t at = m_oMarcRecord.FldPointer();
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = m_oMarcRecord.FieldEntries();
  if (m_oMarcRecord.IsUtf8() && at >= 0 && static_cast<std::size_t>(at) < entries.size()) {
    // Precomposed letters (a text the load did not decompose) keep their base letters.
    bool changed = false;
    const std::string decomposed = validation::decomposeFormlessCharacters(fieldText, changed);
    if (changed) {
      const Utf8MarcRecordClass::FldEntry& e = entries[static_cast<std::size_t>(at)];
      std::string unused;
      return platform::Trim(m_oMarcRecord.SafeMid(
          m_oMarcRecord.NormalizeWholeField("V", m_oMarcRecord.MarcRecordFormat(), e.Tag, e.Indicators, decomposed,
                                            unused),
          1, 20));
    }
  }
  const std::size_t a = fieldText.find("\x1F" "a");
  if (a != std::string::npos && at >= 0 && static_cast<std::size_t>(at) < entries.size()) {
    const Utf8MarcRecordClass::FldEntry& e = entries[static_cast<std::size_t>(at)];
    const bool utf8 = m_oMarcRecord.IsUtf8();
    static const std::string utf8Begin = Utf8CharClass::Utf8NonSortBegin(), utf8End = Utf8CharClass::Utf8NonSortEnd();
    static const std::string marcBegin = Utf8CharClass::MarcNonSortBegin(), marcEnd = Utf8CharClass::MarcNonSortEnd();
    const std::string& begin = utf8 ? utf8Begin : marcBegin;
    const std::string& end = utf8 ? utf8End : marcEnd;
    auto markFree = [&](std::size_t from, std::size_t to) {
      const std::string_view sub = std::string_view(fieldText).substr(from, to - from);
      return sub.find(begin) == std::string_view::npos && sub.find(end) == std::string_view::npos;
    };
    // A place the field may be cut at, from `from` on; npos for none.
    auto cutFrom = [&](std::size_t from) -> std::size_t {
      for (std::size_t c = from; c < fieldText.size(); ++c) {
        const char o = fieldText[c];
        if (o == '\x1F') return c;
        if (o != ' ') continue;
        const auto before = static_cast<unsigned char>(fieldText[c - 1]);
        if (before >= 0x80 || before == 0x1B || before == 0x1F) continue;
        const std::size_t start = fieldText.rfind('\x1F', c);
        const std::size_t lead = fieldText.find_first_not_of(' ', start + 2);
        if (lead == std::string::npos || c < lead + kNonfilingOctets) continue;
        std::size_t end = fieldText.find('\x1F', c);
        if (end == std::string::npos) end = fieldText.size();
        if (!markFree(start, end)) {
          c = end - 1;
          continue;
        }
        return c;
      }
      return std::string::npos;
    };
    std::string unused;
    for (std::size_t reach = 96; a + 2 + reach < fieldText.size(); reach *= 4) {
      const std::size_t cut = cutFrom(a + 2 + reach);
      if (cut == std::string::npos) break;
      const std::string norm = m_oMarcRecord.NormalizeWholeField("V", m_oMarcRecord.MarcRecordFormat(), e.Tag,
                                                                 e.Indicators, fieldText.substr(0, cut), unused);
      if (norm.size() > kShownOctets) return platform::Trim(m_oMarcRecord.SafeMid(norm, 1, 20));
    }
  }
  return platform::Trim(m_oMarcRecord.SafeMid(m_oMarcRecord.FldNorm(), 1, 20));
}

std::string RulexClassUtf8::CharacterDisplayForm(const std::string& text) {
  if (text.empty()) return {};
  const std::size_t n = static_cast<std::size_t>(m_oChar.Utf8CharOctets(text.substr(0, 1)));
  if (n <= 1 || n > text.size()) return "'" + text.substr(0, 1) + "'";
  m_oChar.setUtf8Char(text.substr(0, n));
  return "[+U" + m_oChar.UcsHex() + "]";
}

std::string RulexClassUtf8::DiacriticNames(const std::string& characters) {
  const bool utf8 = CharacterSetOut_ == "U";
  std::string out;
  for (std::size_t i = 0; i < characters.size();) {
    std::size_t n = 1;
    if (utf8) {
      n = static_cast<std::size_t>(m_oChar.Utf8CharOctets(std::string_view(characters).substr(i, 1)));
      if (n == 0 || i + n > characters.size()) n = 1;
    }
    const std::string c = characters.substr(i, n);
    std::string name;
    for (std::int16_t k = 1; k <= SingleDiacriticsCount && name.empty(); ++k)
      if (SingleDiacritics[static_cast<std::size_t>(k)].Diacritic == c) name = SingleDiacritics[static_cast<std::size_t>(k)].Name;
    if (name.empty()) name = CharacterDisplayForm(c);
    if (!out.empty()) out += "+";
    out += name;
    platform::doEvents();
    i += n;
  }
  return out;
}
