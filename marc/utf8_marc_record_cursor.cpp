// The field cursor: moves in list order, finds by tag list and normalized text, tests, and the
// values of the current field.
#include <algorithm>
#include <cstring>

#include "common/utli_misc_non_utf8.h"
#include "marc/field_tags.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/events.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// The three octets of a tag packed as compileFindTags packs an entry.
inline std::uint32_t cursorPackedTag(const char* t) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 16;
}

}  // namespace

// A move over many fields selects nothing until the pattern is read: the tag and format are
// noted, and the pattern they select is taken when it is asked for (or the patterns change).
// Inline, called only in this file: every cursor move notes its field's tag.
inline void Utf8MarcRecordClass::oweSfdOrderPattern(const std::string& tag) {
  if (tag.size() != 3) {
    SelectSfdOrderPattern(tag);
    return;
  }
  sfdPatternOwed_ = true;
  sfdPatternOwedTag_ = cursorPackedTag(tag.data());
  // The group follows from a one-octet format's octet; any other format is of no group.
  sfdPatternOwedFormat_ = marcRecordFormat_.size() == 1 ? static_cast<unsigned char>(marcRecordFormat_[0]) : -1;
}

void Utf8MarcRecordClass::setFldPointer(std::int16_t index) {
  fldPointer_ = index;
  if (index >= 0 && index < FldCount()) {
    const FldEntry& f = cur();
    const std::int16_t first = f.FirstSfd;
    const bool sfd = first >= 0 && first <= f.SfdHigh;
    sfdPointer_ = sfd ? first : std::int16_t{-1};
    sfdWasFound_ = sfd;
    fldWasFound_ = true;
    oweSfdOrderPattern(f.Tag);
  } else {
    fldPointer_ = -1;
    fldWasFound_ = false;
  }
}

std::int16_t Utf8MarcRecordClass::NextFieldIndex() const {
  if (!hasField()) return -1;
  const std::int16_t next = cur().NextFld;
  if (next >= FldCount()) {
    DumpArray("", true);
    return -1;
  }
  return next;
}

void Utf8MarcRecordClass::PrevFieldIndex(std::int16_t& index) const { index = hasField() ? cur().PrevFld : -1; }

void Utf8MarcRecordClass::clearArmed() {
  fldTopArmed_ = fldBottomArmed_ = sfdTopArmed_ = sfdBottomArmed_ = false;
}

// The moves spell out NextFieldIndex and clearArmed: calls of the object's own members are not
// inlined in a position-independent build.
bool Utf8MarcRecordClass::FldMoveFirst(bool skipDeleted) {
  setFldPointer(fldFirst_);
  while (skipDeleted && fldWasFound_ && cur().Deleted) {
    platform::doEvents();
    setFldPointer(NextFieldIndex());
  }
  fldTopArmed_ = fldBottomArmed_ = sfdTopArmed_ = sfdBottomArmed_ = false;
  return fldWasFound_;
}

bool Utf8MarcRecordClass::FldMoveLast(bool skipDeleted) {
  setFldPointer(fldLast_);
  while (skipDeleted && fldWasFound_ && cur().Deleted) {
    platform::doEvents();
    std::int16_t prev = -1;
    PrevFieldIndex(prev);
    setFldPointer(prev);
  }
  clearArmed();
  return fldWasFound_;
}

bool Utf8MarcRecordClass::FldMoveNext(bool skipDeleted) {
  std::int16_t target = fldFirst_;
  if (!fldTopArmed_) {
    target = hasField() ? cur().NextFld : std::int16_t{-1};
    if (target >= FldCount()) {
      DumpArray("", true);
      target = -1;
    }
  }
  setFldPointer(target);
  while (skipDeleted && fldWasFound_ && cur().Deleted) {
    platform::doEvents();
    setFldPointer(NextFieldIndex());
  }
  fldTopArmed_ = fldBottomArmed_ = sfdTopArmed_ = sfdBottomArmed_ = false;
  return fldWasFound_;
}

bool Utf8MarcRecordClass::FldMovePrev(bool skipDeleted) {
  std::int16_t target = fldLast_;
  if (!fldBottomArmed_) PrevFieldIndex(target);
  setFldPointer(target);
  while (skipDeleted && fldWasFound_ && cur().Deleted) {
    platform::doEvents();
    std::int16_t prev = -1;
    PrevFieldIndex(prev);
    setFldPointer(prev);
  }
  clearArmed();
  return fldWasFound_;
}

bool Utf8MarcRecordClass::FldMoveTop() {
  const bool found = FldMoveFirst(true);
  fldTopArmed_ = found;
  fldBottomArmed_ = sfdTopArmed_ = sfdBottomArmed_ = false;
  return found;
}

bool Utf8MarcRecordClass::FldMoveBottom() {
  const bool found = FldMoveLast(true);
  fldBottomArmed_ = found;
  fldTopArmed_ = sfdTopArmed_ = sfdBottomArmed_ = false;
  return found;
}

namespace {

// The entry before the first blank of rest; rest becomes what follows, without its outer blanks.
std::string_view cursorTakeTagListEntry(std::string_view& rest) {
  const std::size_t blank = rest.find(' ');
  const std::string_view entry = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return entry;
}

}  // namespace

bool Utf8MarcRecordClass::TagCompare(const std::string& tags, const std::string& tag, std::int16_t) const {
  // Entries split at the first blank; the rest loses its outer blanks before the next split.
  std::string_view rest = tags;
  do {
    const std::string_view entry = cursorTakeTagListEntry(rest);
    if (entry.empty() || marc_tags::letterTagOutsideBlock(entry, tag)) continue;
    bool match = true;
    for (std::size_t i = 0; i < entry.size() && match; ++i) {
      const char e = entry[i];
      match = e == 'X' || (i < tag.size() && (tag[i] == e || tag[i] == 'X'));
    }
    if (match) return true;
  } while (!rest.empty());
  return false;
}

std::string Utf8MarcRecordClass::collapseTags(const std::string& tags) const {
  return platform::asciiUpper(RemoveRepeatedCharacters(tags, " "));
}

bool Utf8MarcRecordClass::fieldMatchesFind(bool applyText) {
  if (!hasField() || cur().Deleted || !TagCompare(fldFindTags_, cur().Tag)) return false;
  if (!applyText || fldFindText_.empty()) return true;
  return FldNorm().compare(0, fldFindText_.size(), fldFindText_) == 0;
}

// collapseTags(tags) in a reused buffer: runs of blanks made one, a-z upper case.
const std::string& Utf8MarcRecordClass::collapsedTags(const std::string& tags) {
  std::string& out = collapseTagsResult_;
  out.clear();
  for (char c : tags) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return out;
}

// The entries of fldFindTags_ as TagCompare splits them, each as a mask and value over a packed
// three-octet tag (an entry longer than three matches such a tag only if its rest is all X).
void Utf8MarcRecordClass::compileFindTags() {
  if (fldFindTagsCompiled_ && fldFindTags_ == fldFindTagsCompiledFrom_) return;
  fldFindTagsCompiledList_.clear();
  std::string_view rest = fldFindTags_;
  do {
    const std::string_view entry = cursorTakeTagListEntry(rest);
    if (entry.empty() || entry.find_first_not_of('X', 3) != std::string_view::npos) continue;
    CompiledTag c;
    c.DigitBlock = marc_tags::namesDigitBlock(entry);
    for (std::size_t i = 0; i < entry.size() && i < 3; ++i) {
      if (entry[i] == 'X') continue;
      c.Mask |= 0xFFu << (8 * i);
      c.Value |= static_cast<std::uint32_t>(static_cast<unsigned char>(entry[i])) << (8 * i);
    }
    fldFindTagsCompiledList_.push_back(c);
  } while (!rest.empty());
  fldFindTagsCompiledFrom_ = fldFindTags_;
  fldFindTagsCompiled_ = true;
}

// TagCompare(fldFindTags_, tag) once compileFindTags has run; other than three octets without
// X, the general comparison.
bool Utf8MarcRecordClass::findTagMatches(const std::string& tag) const {
  if (tag.size() != 3 || tag[0] == 'X' || tag[1] == 'X' || tag[2] == 'X') return TagCompare(fldFindTags_, tag);
  const std::uint32_t packed = cursorPackedTag(tag.data());
  const bool letters = marc_tags::holdsLetter(tag);
  for (const CompiledTag& c : fldFindTagsCompiledList_)
    if ((packed & c.Mask) == c.Value && !(letters && c.DigitBlock)) return true;
  return false;
}

namespace {

// Whether a packed tag holds an X.
inline bool cursorPackedHasX(std::uint32_t packed) {
  const std::uint32_t x = packed ^ 0x585858u;
  return ((x - 0x010101u) & ~x & 0x808080u) != 0;
}

// A list that is one entry of three octets, none of them X or a blank: its packed form, else -1.
inline std::int64_t cursorSingleTagOf(const std::string& tags) {
  if (tags.size() != 3) return -1;
  const std::uint32_t packed = cursorPackedTag(tags.data());
  if (cursorPackedHasX(packed)) return -1;
  const std::uint32_t b = packed ^ 0x202020u;
  if (((b - 0x010101u) & ~b & 0x808080u) != 0) return -1;
  return packed;
}

}  // namespace

// The list walked once from its first field: each field's place, the deleted fields before it,
// and per tag of three digits its live fields in list order. A list with a link past the entries,
// a loop or a tag neither of digits nor of letters (or one with an X) is left to the walk.
void Utf8MarcRecordClass::buildTagIndex() {
  tagIndexBuilt_ = true;
  tagIndexEdits_ = fldListEdits_;
  tagIndexUsable_ = false;
  const std::int16_t count = FldCount();
  const auto n = static_cast<std::size_t>(count);
  if (tagIndexRank_.size() < n) tagIndexRank_.resize(n);
  std::fill_n(tagIndexRank_.begin(), n, std::int16_t{-1});
  if (tagIndexOrder_.size() < n + 1) {
    tagIndexOrder_.resize(n + 1);
    tagIndexDeletedBefore_.resize(n + 1);
    tagIndexNextSame_.resize(n + 1);
  }
  if (++tagIndexStamp_ == 0) {
    tagIndexHeadStamp_.fill(0);
    tagIndexStamp_ = 1;
  }
  const std::uint32_t stamp = tagIndexStamp_;
  std::int16_t* rankOf = tagIndexRank_.data();
  std::int16_t* order = tagIndexOrder_.data();
  std::int16_t* deletedBefore = tagIndexDeletedBefore_.data();
  std::int16_t* nextSame = tagIndexNextSame_.data();
  std::int16_t deleted = 0;
  std::int16_t r = 0;
  for (std::int16_t i = fldFirst_; i >= 0; ++r) {
    if (i >= count || r >= count) return;
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    if (f.Tag.size() != 3) return;
    const char* tag = f.Tag.data();
    const auto d0 = static_cast<unsigned>(tag[0] - '0');
    const auto d1 = static_cast<unsigned>(tag[1] - '0');
    const auto d2 = static_cast<unsigned>(tag[2] - '0');
    // A tag of letters is in no tag's list: only finds of three digits read the index. One
    // holding an X fits such a find as the walk compares (an X fits any octet).
    const bool digits = d0 <= 9 && d1 <= 9 && d2 <= 9;
    if (!digits && (!isAlphabeticTag(f.Tag) || f.Tag.find('X') != std::string::npos)) return;
    rankOf[i] = r;
    order[r] = i;
    deletedBefore[r] = deleted;
    nextSame[r] = -1;
    if (f.Deleted) {
      ++deleted;
    } else if (digits) {
      const std::size_t t = d0 * 100 + d1 * 10 + d2;
      if (tagIndexHeadStamp_[t] != stamp) {
        tagIndexHeadStamp_[t] = stamp;
        tagIndexHead_[t] = r;
      } else {
        nextSame[tagIndexTail_[t]] = r;
      }
      tagIndexTail_[t] = r;
    }
    i = f.NextFld;
  }
  deletedBefore[r] = deleted;
  tagIndexSize_ = r;
  tagIndexUsable_ = true;
}

// The walk's answer read from the index: the first live field of the tag at or after index in
// list order, events yielded once per deleted field the walk passes, and the cursor left where
// the walk leaves it.
bool Utf8MarcRecordClass::findForwardByIndex(std::int16_t index, std::uint32_t packed, bool& found) {
  const auto digit = [packed](int k) { return static_cast<int>((packed >> (8 * k)) & 0xFFu) - '0'; };
  if (digit(0) < 0 || digit(0) > 9 || digit(1) < 0 || digit(1) > 9 || digit(2) < 0 || digit(2) > 9) return false;
  if (index < 0 || index >= FldCount()) return false;
  if (!tagIndexBuilt_ || tagIndexEdits_ != fldListEdits_) buildTagIndex();
  if (!tagIndexUsable_) return false;
  const std::int16_t from = tagIndexRank_[static_cast<std::size_t>(index)];
  if (from < 0) return false;
  const auto t = static_cast<std::size_t>(digit(0) * 100 + digit(1) * 10 + digit(2));
  std::int16_t r = tagIndexHeadStamp_[t] == tagIndexStamp_ ? tagIndexHead_[t] : std::int16_t{-1};
  while (r >= 0 && r < from) r = tagIndexNextSame_[static_cast<std::size_t>(r)];
  const std::size_t end = static_cast<std::size_t>(r >= 0 ? r : tagIndexSize_);
  for (int k = tagIndexDeletedBefore_[end] - tagIndexDeletedBefore_[static_cast<std::size_t>(from)]; k > 0; --k)
    platform::doEvents();
  found = r >= 0;
  if (found) {
    setFldPointer(tagIndexOrder_[static_cast<std::size_t>(r)]);
  } else {
    setFldPointer(tagIndexOrder_[static_cast<std::size_t>(tagIndexSize_ - 1)]);
    setFldPointer(-1);
  }
  return true;
}

// The forward walk of FldFindFirst / FldFindNext from index on, the entries tested before the
// cursor moves: the cursor ends where the step-by-step walk leaves it (the last field it set
// before running off the list), deleted fields still yielding to events. A list of one
// three-digit tag without a text condition is answered by the tag index; another list of one
// plain tag is compared packed, entry by entry, without the compiled list.
bool Utf8MarcRecordClass::findForwardFrom(std::int16_t index) {
  const std::int64_t single = cursorSingleTagOf(fldFindTags_);
  if (single >= 0 && fldFindByTagIndex_ && fldFindText_.empty()) {
    bool found = false;
    if (findForwardByIndex(index, static_cast<std::uint32_t>(single), found)) return found;
  }
  if (single < 0) compileFindTags();
  const auto target = static_cast<std::uint32_t>(single);
  const std::int16_t count = FldCount();
  std::int16_t last = -1;
  while (index >= 0 && index < count) {
    last = index;
    const FldEntry& f = fields_[static_cast<std::size_t>(index)];
    if (f.Deleted) {
      platform::doEvents();
    } else {
      bool match;
      if (single < 0) {
        match = findTagMatches(f.Tag);
      } else if (f.Tag.size() == 3) {
        const std::uint32_t packed = cursorPackedTag(f.Tag.data());
        match = packed == target || (cursorPackedHasX(packed) && TagCompare(fldFindTags_, f.Tag));
      } else {
        match = TagCompare(fldFindTags_, f.Tag);
      }
      if (match) {
        setFldPointer(index);
        if (fldFindText_.empty() || FldNorm().compare(0, fldFindText_.size(), fldFindText_) == 0) return true;
      }
    }
    const std::int16_t next = fields_[static_cast<std::size_t>(index)].NextFld;
    if (next >= count) {
      DumpArray("", true);
      break;
    }
    index = next;
  }
  if (last >= 0) setFldPointer(last);
  setFldPointer(-1);
  return false;
}

// fldFindTags_ = collapsedTags(tags) where that is not empty; a list of three octets without
// blanks or lower case is its own collapsed form and is copied in place.
void Utf8MarcRecordClass::takeFindTags(const std::string& tags) {
  if (tags.size() == 3) {
    const char* t = tags.data();
    const auto plain = [](char c) { return c != ' ' && !(c >= 'a' && c <= 'z'); };
    if (plain(t[0]) && plain(t[1]) && plain(t[2])) {
      if (fldFindTags_.size() == 3)
        std::memcpy(fldFindTags_.data(), t, 3);
      else
        fldFindTags_.assign(t, 3);
      return;
    }
  }
  const std::string& list = collapsedTags(tags);
  if (!list.empty()) fldFindTags_ = list;
}

bool Utf8MarcRecordClass::FldFindFirst(const std::string& tags, const std::string& text) {
  platform::doEvents();
  clearArmed();
  if (fldFindByCompiledTags_) {
    if (text.empty())
      fldFindText_.clear();
    else
      fldFindText_ = NormString(text, true);
    takeFindTags(tags);
    if (!fldFindTags_.empty()) return findForwardFrom(fldFirst_);
    setFldPointer(-1);
    return false;
  }
  fldFindText_ = NormString(text, true);
  const std::string list = collapseTags(tags);
  if (!list.empty()) fldFindTags_ = list;
  if (!fldFindTags_.empty()) {
    FldMoveFirst(true);
    while (fldWasFound_) {
      if (fieldMatchesFind(true)) return true;
      FldMoveNext(true);
    }
  }
  setFldPointer(-1);
  return false;
}

bool Utf8MarcRecordClass::FldFindNext(const std::string& tags, const std::string& text) {
  const bool top = fldTopArmed_;
  clearArmed();
  if (!text.empty()) fldFindText_ = NormString(text, true);
  if (fldFindByCompiledTags_) {
    takeFindTags(tags);
    if (fldFindTags_.empty() || !fldWasFound_) return false;
    return findForwardFrom(top ? fldFirst_ : NextFieldIndex());
  }
  const std::string list = collapseTags(tags);
  if (!list.empty()) fldFindTags_ = list;
  if (fldFindTags_.empty() || !fldWasFound_) return false;
  fldTopArmed_ = top;
  FldMoveNext(true);
  while (fldWasFound_) {
    if (fieldMatchesFind(true)) return true;
    FldMoveNext(true);
  }
  setFldPointer(-1);
  return false;
}

bool Utf8MarcRecordClass::FldFindLast(const std::string& tags, const std::string& text) {
  clearArmed();
  const std::string list = collapseTags(tags);
  const std::string normalized = NormString(text, true);
  if (!text.empty()) fldFindText_ = normalized;
  if (!list.empty()) fldFindTags_ = list;
  if (!fldFindTags_.empty()) {
    FldMoveLast(true);
    while (fldWasFound_) {
      if (fieldMatchesFind(!normalized.empty())) return true;
      FldMovePrev(true);
    }
  }
  setFldPointer(-1);
  return false;
}

bool Utf8MarcRecordClass::FldFindPrev(const std::string& tags, const std::string& text) {
  const bool bottom = fldBottomArmed_;
  clearArmed();
  if (!text.empty()) fldFindText_ = NormString(text, true);
  const std::string list = collapseTags(tags);
  if (!list.empty()) fldFindTags_ = list;
  if (fldFindTags_.empty()) return false;
  if (!fldWasFound_ && !bottom) return false;
  if (bottom && fieldMatchesFind(true)) return true;
  FldMovePrev(true);
  while (fldWasFound_) {
    if (fieldMatchesFind(true)) return true;
    FldMovePrev(true);
  }
  setFldPointer(-1);
  return false;
}

// A find whose cursor, tag list and found flag are put back afterwards.
bool Utf8MarcRecordClass::fieldTest(bool (Utf8MarcRecordClass::*find)(const std::string&, const std::string&),
                                    const std::string& tags) {
  const std::int16_t pointer = fldPointer_;
  const std::string savedTags = fldFindTags_;
  const bool savedFound = fldWasFound_;
  (this->*find)(tags, "");
  const bool result = fldWasFound_;
  setFldPointer(pointer);
  fldFindTags_ = savedTags;
  fldWasFound_ = savedFound;
  return result;
}

bool Utf8MarcRecordClass::FldTestFirst(const std::string& tags) {
  return fieldTest(&Utf8MarcRecordClass::FldFindFirst, tags);
}
bool Utf8MarcRecordClass::FldTestNext(const std::string& tags) {
  return fieldTest(&Utf8MarcRecordClass::FldFindNext, tags);
}
bool Utf8MarcRecordClass::FldTestPrev(const std::string& tags) {
  return fieldTest(&Utf8MarcRecordClass::FldFindPrev, tags);
}
bool Utf8MarcRecordClass::FldTestLast(const std::string& tags) {
  return fieldTest(&Utf8MarcRecordClass::FldFindLast, tags);
}

std::string Utf8MarcRecordClass::FldNextTag() const {
  if (!hasField() || cur().NextFld < 0) return {};
  return fields_[static_cast<std::size_t>(cur().NextFld)].Tag;
}

std::string Utf8MarcRecordClass::FldPrevTag() const {
  if (!hasField() || cur().PrevFld < 0) return {};
  return fields_[static_cast<std::size_t>(cur().PrevFld)].Tag;
}

std::string Utf8MarcRecordClass::FldTag() const { return hasField() ? cur().Tag : std::string(); }

std::string Utf8MarcRecordClass::FldInd() const {
  if (!hasField() || cur().IsControl) return {};
  return cur().Indicators;
}

std::string Utf8MarcRecordClass::FldInd1() const {
  if (!hasField() || cur().IsControl || cur().Indicators.empty()) return {};
  return cur().Indicators.substr(0, 1);
}

std::string Utf8MarcRecordClass::FldInd2() const {
  if (!hasField() || cur().IsControl || cur().Indicators.size() < 2) return {};
  return cur().Indicators.substr(1, 1);
}

bool Utf8MarcRecordClass::appendFieldText(std::string& out, const FldEntry& f) const {
  if (f.IsControl) {
    if (f.FirstSfd < 0) return false;
    const std::string& text = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
    out += text;
    return !text.empty();
  }
  // The length first (a link past the slots in use leaves nothing written), then one resize
  // and the octets copied in place.
  std::size_t length = 0;
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh) return false;
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) length += 1 + s.Code.size() + s.Text.size();
    i = s.NextSfd;
  }
  if (length == 0) return false;
  const std::size_t start = out.size();
  out.resize(start + length);
  char* at = out.data() + start;
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) {
      *at++ = kDelimiter;
      if (s.Code.size() == 1)
        *at++ = s.Code[0];
      else
        at = std::copy(s.Code.begin(), s.Code.end(), at);
      at = std::copy(s.Text.begin(), s.Text.end(), at);
    }
    i = s.NextSfd;
  }
  return true;
}

// The text appendFieldText writes (nothing where a link runs past the slots in use), made in
// one allocation.
std::string Utf8MarcRecordClass::fieldText(const FldEntry& f) const {
  std::string text;
  appendFieldText(text, f);
  return text;
}

std::string Utf8MarcRecordClass::FldText() const { return hasField() ? fieldText(cur()) : std::string(); }

// The comparison of fieldText's text with another, piece by piece.
bool Utf8MarcRecordClass::FieldTextEquals(std::int16_t index, std::string_view text) const {
  if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return false;
  const FldEntry& f = fields_[static_cast<std::size_t>(index)];
  if (f.IsControl)
    return f.FirstSfd >= 0 ? sameOctets(f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text, text) : text.empty();
  std::size_t at = 0;
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh) return text.empty();
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) {
      const std::size_t length = 1 + s.Code.size() + s.Text.size();
      if (text.size() - at < length || text[at] != kDelimiter || text.compare(at + 1, s.Code.size(), s.Code) != 0 ||
          text.compare(at + 1 + s.Code.size(), s.Text.size(), s.Text) != 0)
        return false;
      at += length;
    }
    i = s.NextSfd;
  }
  return at == text.size();
}

bool Utf8MarcRecordClass::FldIsControl() const { return hasField() && cur().IsControl; }
bool Utf8MarcRecordClass::FldDeleted() const { return hasField() && cur().Deleted; }
bool Utf8MarcRecordClass::FldChanged() const { return hasField() && cur().Changed; }
bool Utf8MarcRecordClass::FldBoolean1() const { return hasField() && cur().Boolean1; }
bool Utf8MarcRecordClass::FldBoolean2() const { return hasField() && cur().Boolean2; }

void Utf8MarcRecordClass::FldLoadInfo(std::string& tag, std::string& indicators, std::string& text) const {
  if (!hasField()) {
    tag.clear();
    indicators.clear();
    text.clear();
    return;
  }
  const FldEntry& f = cur();
  // The caller's strings mostly hold the last field's tag and indicators: same lengths are
  // overwritten in place.
  const auto copy = [](std::string& to, const std::string& from) {
    if (to.size() != from.size()) {
      to = from;
      return;
    }
    char* out = to.data();
    for (std::size_t i = 0; i < from.size(); ++i) out[i] = from[i];
  };
  copy(tag, f.Tag);
  if (f.IsControl)
    indicators.clear();
  else
    copy(indicators, f.Indicators);
  text.clear();
  appendFieldText(text, f);
}


void Utf8MarcRecordClass::FldGetInfo(std::string& tag, std::string& indicators, std::string& text) const {
  FldLoadInfo(tag, indicators, text);
}

std::string Utf8MarcRecordClass::FldNorm() {
  if (!hasField()) return {};
  std::string unused;
  return NormalizeWholeField("V", marcRecordFormat_, cur().Tag, cur().Indicators, FldText(), unused);
}

std::string Utf8MarcRecordClass::FldNormNACO() {
  if (!hasField()) return {};
  std::string unused;
  return NormalizeWholeField("P", marcRecordFormat_, cur().Tag, cur().Indicators, FldText(), unused);
}

std::string Utf8MarcRecordClass::FldTextNormalizable() const {
  if (!hasField()) return {};
  const FldEntry& f = cur();
  if (f.IsControl)
    return f.FirstSfd >= 0 ? f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text : std::string();
  const std::string codes = ListSubfieldsForNormalization(marcRecordFormat_, f.Tag);
  std::string text;
  for (std::int16_t i = f.FirstSfd; i >= 0; i = f.Subfields[static_cast<std::size_t>(i)].NextSfd) {
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted && s.Code.size() == 1 && codes.find(s.Code[0]) != std::string::npos)
      text += kDelimiter + s.Code + s.Text;
  }
  return text;
}

void Utf8MarcRecordClass::FldLoadInfoNormalizable(std::string& tag, std::string& indicators,
                                                  std::string& text) const {
  tag = FldTag();
  indicators = FldInd();
  text = FldTextNormalizable();
}
