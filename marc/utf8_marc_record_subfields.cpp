// The subfield cursor: moves within the current field, finds by code list and normalized text,
// tests, and the values of the current subfield.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// Whether every octet is in 0x20-0x7F, eight at a time: a subtraction of 0x20 from each octet
// sets the top bit of one below 0x20 (any borrow comes from such an octet too), the octet's own
// top bit one of 0x80 or above.
bool sfdTextPrintableAsciiOnly(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (((word - 0x2020202020202020ull) | word) & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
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
    if (alwaysNormalize || !text.empty()) c.form = NormString(text, true);           \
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
  // stands for itself.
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
    for (std::size_t i = from; i < text.size() && text[i] != kEscape; i += text[i] == kDelimiter ? 2 : 1)
      if (shows(text[i])) return true;
    return false;
  };
  if (n.Path != 2 || s.Code.size() != 1 || s.Code[0] != 'a') return walkShows(0);
  // Delimiter, escape and the nonsort marks all begin outside 0x20-0x7F.
  if (!sfdTextPrintableAsciiOnly(text)) {
    const auto holds = [&text](char c) { return std::memchr(text.data(), c, text.size()) != nullptr; };
    if (holds(kDelimiter) || holds(kEscape)) return false;
    static const std::string kMarks[2][2] = {{Utf8CharClass::MarcNonSortBegin(), Utf8CharClass::MarcNonSortEnd()},
                                              {Utf8CharClass::Utf8NonSortBegin(), Utf8CharClass::Utf8NonSortEnd()}};
    const std::string(&marks)[2] = kMarks[n.Utf8 ? 1 : 0];
    if ((holds(marks[0][0]) && text.find(marks[0]) != std::string::npos) ||
        (holds(marks[1][0]) && text.find(marks[1]) != std::string::npos))
      return false;
  }
  if (!mayHaveNonfilingCount(f.Tag)) return walkShows(0);
  std::size_t cut = 0;
  for (int k = 0; k < 9 && cut < text.size(); ++k)
    cut += n.Utf8 ? static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(text).substr(cut, 1))) : 1;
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
