// The subfield cursor: moves within the current field, finds by code list and normalized text,
// tests, and the values of the current subfield.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

bool Utf8MarcRecordClass::hasSubfield() const {
  return hasField() && sfdPointer_ >= 0 && sfdPointer_ <= cur().SfdHigh;
}

void Utf8MarcRecordClass::setSfdPointer(std::int16_t index) {
  const bool found = index >= 0 && hasField() && index <= cur().SfdHigh;
  sfdPointer_ = found ? index : std::int16_t{-1};
  sfdWasFound_ = found;
}

std::int16_t Utf8MarcRecordClass::NextSubfieldIndex() const { return hasSubfield() ? curSfd().NextSfd : -1; }
std::int16_t Utf8MarcRecordClass::PrevSubfieldIndex() const { return hasSubfield() ? curSfd().PrevSfd : -1; }

bool Utf8MarcRecordClass::SfdMoveFirst() {
  sfdTopArmed_ = sfdBottomArmed_ = false;
  if (!hasField()) {
    setSfdPointer(-1);
    return false;
  }
  setSfdPointer(cur().FirstSfd);
  return true;
}

bool Utf8MarcRecordClass::SfdMoveLast() {
  sfdTopArmed_ = sfdBottomArmed_ = false;
  setSfdPointer(hasField() ? cur().LastSfd : -1);
  return sfdWasFound_;
}

bool Utf8MarcRecordClass::SfdMoveNext() {
  std::int16_t target = -1;
  if (hasSubfield()) target = sfdTopArmed_ ? cur().FirstSfd : NextSubfieldIndex();
  setSfdPointer(target);
  sfdTopArmed_ = sfdBottomArmed_ = false;
  return sfdWasFound_;
}

bool Utf8MarcRecordClass::SfdMovePrev() {
  std::int16_t target = -1;
  if (hasSubfield()) target = sfdBottomArmed_ ? cur().LastSfd : PrevSubfieldIndex();
  setSfdPointer(target);
  sfdTopArmed_ = sfdBottomArmed_ = false;
  return sfdWasFound_;
}

bool Utf8MarcRecordClass::SfdMoveTop() {
  const bool found = SfdMoveFirst();
  sfdTopArmed_ = found;
  sfdBottomArmed_ = false;
  return found;
}

bool Utf8MarcRecordClass::SfdMoveBottom() {
  const bool found = SfdMoveLast();
  sfdBottomArmed_ = found;
  sfdTopArmed_ = false;
  return found;
}

namespace {

// Whether the text holds a delimiter, an escape or a nonsort mark (C2 98 / C2 9C in UTF-8, 88 / 89
// in MARC-8): sixteen octets at a time where SSE2 is there, then runs of eight octets in
// 0x20-0x7F passed at once (a subtraction of 0x20 from each octet sets the top bit of one below
// 0x20, any borrow coming from such an octet too, the octet's own top bit one of 0x80 or above).
bool sfdTextHoldsSortStop(std::string_view text, bool utf8) {
  const char* d = text.data();
  const std::size_t size = text.size();
  const auto stopAt = [d, size, utf8](std::size_t k) {
    const auto b = static_cast<unsigned char>(d[k]);
    if (b == static_cast<unsigned char>(kDelimiter) || b == static_cast<unsigned char>(kEscape)) return true;
    if (!utf8) return b == 0x88 || b == 0x89;
    return b == 0xC2 && k + 1 < size &&
           (static_cast<unsigned char>(d[k + 1]) == 0x98 || static_cast<unsigned char>(d[k + 1]) == 0x9C);
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i delimiter = _mm_set1_epi8(kDelimiter);
  const __m128i escape = _mm_set1_epi8(kEscape);
  const __m128i lead1 = _mm_set1_epi8(static_cast<char>(utf8 ? 0xC2 : 0x88));
  const __m128i lead2 = _mm_set1_epi8(static_cast<char>(utf8 ? 0xC2 : 0x89));
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, delimiter), _mm_cmpeq_epi8(v, escape)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, lead1), _mm_cmpeq_epi8(v, lead2)));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
      if (stopAt(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
  }
#endif
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, d + i, 8);
    if ((((word - 0x2020202020202020ull) | word) & 0x8080808080808080ull) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (stopAt(k)) return true;
  }
  for (; i < size; ++i)
    if (stopAt(i)) return true;
  return false;
}

// The octets of the UTF-8 character its lead octet announces (Utf8CharOctets of one octet).
inline std::size_t sfdUtf8AnnouncedOctets(unsigned char b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// The form of an empty text is empty. NormString is still run where its first walk would fill
// the object's tables of ASCII forms (the character object then ends on their last character),
// as beginNormWalk decides.
bool sfdFindNormTablesOwed(bool utf8, const std::string& set, const std::string& scheme,
                           const std::array<bool, 2>& ready) {
  if (!utf8 && set != "L") return false;
  return !ready[scheme == "P" ? 1 : 0];
}

struct SfdFindCondition {
  std::string_view codes;  // the object's find codes, unchanged during the find
  std::string form;
};

// The comparison form is asked for only when the code matches and a text is given.
template <typename NormOf>
bool subfieldMatches(const Utf8MarcRecordClass::SfdEntry& s, const SfdFindCondition& c, NormOf normOf) {
  if (s.Deleted || s.Code.empty() || c.codes.find(s.Code) == std::string_view::npos) return false;
  return c.form.empty() || normOf(s).compare(0, c.form.size(), c.form) == 0;
}

}  // namespace

#define CORVEX_SFD_FIND(name, alwaysNormalize, start, step)                         \
  bool Utf8MarcRecordClass::name(const std::string& codes, const std::string& text) { \
    sfdTopArmed_ = sfdBottomArmed_ = false;                                          \
    SfdFindCondition c;                                                              \
    if (!text.empty() ||                                                             \
        (alwaysNormalize && sfdFindNormTablesOwed(isUtf8_, characterSetOut_,         \
                                                  charObject_.NormalizationScheme(), asciiNormFormsReady_))) \
      c.form = NormString(text, true);                                               \
    if (codes.empty()) {                                                             \
      if (!fldWasFound_ || sfdFindCodes_.empty()) return false;                      \
    } else {                                                                         \
      sfdFindCodes_ = codes;                                                         \
    }                                                                                \
    c.codes = sfdFindCodes_;                                                         \
    for (bool found = start; found; found = step)                                    \
      if (subfieldMatches(curSfd(), c, [this](const SfdEntry& s) -> const std::string& { return sfdNormOf(cur(), s); })) \
        return true;                                                                 \
    setSfdPointer(-1);                                                               \
    return false;                                                                    \
  }

CORVEX_SFD_FIND(SfdFindFirst, true, SfdMoveFirst() && sfdWasFound_, SfdMoveNext())
CORVEX_SFD_FIND(SfdFindLast, true, SfdMoveLast(), SfdMovePrev())
CORVEX_SFD_FIND(SfdFindNext, false, SfdMoveNext(), SfdMoveNext())
CORVEX_SFD_FIND(Sfdfindprev, false, SfdMovePrev(), SfdMovePrev())
#undef CORVEX_SFD_FIND

#define CORVEX_SFD_TEST(name, find)                            \
  bool Utf8MarcRecordClass::name(const std::string& codes) {   \
    const std::int16_t pointer = sfdPointer_;                  \
    const bool found = sfdWasFound_;                           \
    const std::string savedCodes = sfdFindCodes_;              \
    find(codes, "");                                           \
    const bool result = sfdWasFound_;                          \
    setSfdPointer(pointer);                                    \
    sfdWasFound_ = found;                                      \
    sfdFindCodes_ = savedCodes;                                \
    return result;                                             \
  }

CORVEX_SFD_TEST(SfdTestFirst, SfdFindFirst)
CORVEX_SFD_TEST(SfdTestNext, SfdFindNext)
CORVEX_SFD_TEST(SfdTestPrev, Sfdfindprev)
#undef CORVEX_SFD_TEST

std::string Utf8MarcRecordClass::SfdCode() const {
  return hasSubfield() && !sfdTopArmed_ ? curSfd().Code : std::string();
}
std::string Utf8MarcRecordClass::SfdText() const {
  return hasSubfield() && !sfdTopArmed_ ? curSfd().Text : std::string();
}
std::string Utf8MarcRecordClass::SfdNorm() const { return hasSubfield() ? sfdNormOf(cur(), curSfd()) : std::string(); }
std::string Utf8MarcRecordClass::SfdNormNaco() const {
  return hasSubfield() ? sfdNormNacoOf(cur(), curSfd()) : std::string();
}
int Utf8MarcRecordClass::SfdNormFirstOctet() const {
  return hasSubfield() ? const_cast<Utf8MarcRecordClass*>(this)->sfdNormFirstOctetOf(cur(), curSfd()) : -1;
}

// Whether the walk of sfdNormFirstOctetOf surely meets a non-blank. It reads each ASCII octet of
// a UTF-8 or Windows-1252 text as a unit of its own, and an 8-bit text octet by octet up to its
// first escape sequence, a delimiter taking its code along. A first subfield $a is walked after
// its nonfiling characters go: with no nonsort mark, delimiter or escape in it, that cuts at most
// nine characters and then changes one character of at most four octets, or nothing where the
// tag has no nonfiling count.
bool Utf8MarcRecordClass::sfdNormSurelyNotEmpty(const FldEntry& f, const SfdEntry& s) const {
  const NormSource& n = s.NormFrom;
  if (n.Path == 0) return !s.Norm.empty();
  const bool asciiForms = n.Utf8 || n.Set == 'L';
  const std::size_t scheme = n.Path != 2 && n.Scheme == 'P' ? 1 : 0;
  if (asciiForms && !asciiNormFormsReady_[scheme]) return false;
  const std::array<std::string, 128>* forms = asciiForms ? &asciiNormForms_[scheme] : nullptr;
  // An ASCII form that begins with a non-blank; in the 8-bit sets every ASCII letter and digit
  // stands for itself, outside a character reference (whose form is passed over as unsure).
  const auto shows = [forms](char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return false;
    if (forms != nullptr) return !(*forms)[b].empty() && (*forms)[b][0] != ' ';
    const char lower = static_cast<char>(c | 0x20);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
  };
  const std::string& text = n.Path != 2 && n.HasRaw ? s.Norm : s.Text;
  const auto walkShows = [&text, forms, &shows](std::size_t from) {
    if (forms != nullptr) return std::any_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), shows);
    std::size_t reference = 0;
    char32_t cp = 0;
    for (std::size_t i = from; i < text.size() && text[i] != kEscape; i += text[i] == kDelimiter ? 2 : 1) {
      if (text[i] == '&' && hexReferenceAt(std::string_view(text).substr(i), true, reference, cp)) {
        i += reference - 1;
        continue;
      }
      if (shows(text[i])) return true;
    }
    return false;
  };
  if (n.Path != 2 || s.Code.size() != 1 || s.Code[0] != 'a') return walkShows(0);
  if (sfdTextHoldsSortStop(text, n.Utf8)) return false;
  if (!mayHaveNonfilingCount(f.Tag)) return walkShows(0);
  // A reference the cut below may fall into is left to the walk.
  if (forms == nullptr && text.find("&#") != std::string::npos) return false;
  std::size_t cut = 0;
  for (int k = 0; k < 9 && cut < text.size(); ++k)
    cut += n.Utf8 ? sfdUtf8AnnouncedOctets(static_cast<unsigned char>(text[cut])) : 1;
  std::size_t first = std::string::npos;
  for (std::size_t i = cut; i < text.size(); ++i) {
    if (!shows(text[i])) continue;
    if (first == std::string::npos)
      first = i;
    else if (i - first >= 4)
      return true;
  }
  return false;
}

bool Utf8MarcRecordClass::SfdDeleted() const { return !hasSubfield() || curSfd().Deleted; }
bool Utf8MarcRecordClass::SfdBoolean1() const { return hasSubfield() && curSfd().Boolean1; }
bool Utf8MarcRecordClass::Sfdboolean2() const { return hasSubfield() && curSfd().Boolean2; }

void Utf8MarcRecordClass::setSfdBoolean1(bool v) {
  if (hasSubfield()) curSfd().Boolean1 = v;
}

void Utf8MarcRecordClass::setSfdboolean2(bool v) {
  if (hasSubfield()) curSfd().Boolean2 = v;
}

std::string Utf8MarcRecordClass::SfdDelim(const std::string& code) const {
  return kDelimiter + code.substr(0, 1);
}

std::string Utf8MarcRecordClass::SfdMake(std::string& code, std::string& text) const {
  code = platform::Trim(code);
  if (code.empty()) return {};
  if (code.size() > 1) code = code[0] == kDelimiter ? code.substr(1, 1) : code.substr(0, 1);
  if (text.empty()) return {};
  return kDelimiter + code + text;
}

std::int16_t Utf8MarcRecordClass::SfdMax() const {
  return static_cast<std::int16_t>(groups_[kGroupBibliographic].patterns.size());
}
