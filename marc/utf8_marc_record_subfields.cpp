// The subfield cursor: moves within the current field, finds by code list and normalized text,
// tests, and the values of the current subfield.
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

bool Utf8MarcRecordClass::hasSubfield() const {
  return hasField() && sfdPointer_ >= 0 && sfdPointer_ <= cur().SfdHigh;
}

void Utf8MarcRecordClass::setSfdPointer(std::int16_t index) {
  if (hasField() && index >= 0 && index <= cur().SfdHigh) {
    sfdPointer_ = index;
    sfdWasFound_ = true;
  } else {
    sfdPointer_ = -1;
    sfdWasFound_ = false;
  }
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

struct SfdFindCondition {
  std::string codes;
  std::string form;
};

// The comparison form is asked for only when the code matches and a text is given.
template <typename NormOf>
bool subfieldMatches(const Utf8MarcRecordClass::SfdEntry& s, const SfdFindCondition& c, NormOf normOf) {
  if (s.Deleted || s.Code.empty() || c.codes.find(s.Code) == std::string::npos) return false;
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
