// Subfield editing: the split of a field text into subfields, the subfield adder and inserts
// with their stored forms and placement by the subfield-order pattern, shifts, changes and
// deletion.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Whether codes holds code (a one-character code by a plain scan: the code lists are short).
inline bool holdsCode(std::string_view codes, std::string_view code) {
  // A code of more than one character is searched as a run of octets, so "ab" is found in the list
  // "xaby"; a one-octet code takes the plain scan below.
  if (code.size() != 1) return codes.find(code) != std::string::npos;
  const char c = code[0];
  for (const char x : codes)
    if (x == c) return true;
  return false;
}

}  // namespace

// The text before the first delimiter is never stored. With $ written for the delimiter, "$aFoo
// $bBar" gives $a "Foo" and $b "Bar". For tags that sort before 011, the blanks are kept: $a "Foo
// " and $b "Bar".
void Utf8MarcRecordClass::SplitFieldIntoSubfields(std::int16_t field, std::string_view text) {
  if (field < 0 || field >= FldCount()) return;
  FldEntry& f = fields_[static_cast<std::size_t>(field)];
  // Resetting the chain and the high slot makes takeSubfieldSlot start again at slot 0, reusing
  // the old slots and the room of their strings.
  f.FirstSfd = f.LastSfd = f.SfdHigh = -1;
  // The comparison is by octets, so "010" and "00A" are raw, while "011" and "100" are not.
  const bool raw = compareBytes(f.Tag, "011") < 0;
  // Subfield texts lose their outer blanks, except in the fields before 011.
  auto tidy = [raw](std::string_view v) { return raw ? v : blankTrimmed(v); };
  // The subfields are added from where they lie in text.
  const auto add = [this](std::string_view code, std::string_view sub) {
    // The flag is up only around each add, so subfieldAdd skips its $6 linkage path and its $5
    // reload while the split is running; later calls act normally.
    splittingField_ = true;
    subfieldAdd(code, sub);
    splittingField_ = false;
  };
  if (f.IsControl) {
    add({}, text);
    return;
  }
  // A text with no delimiter leaves a non-control field with no subfields at all.
  const std::size_t first = text.find(kDelimiter);
  if (first == std::string_view::npos) return;
  // The code is the single octet after the delimiter, or empty when the delimiter ends the text.
  std::string_view code = text.substr(first + 1, 1);
  std::string_view rest = first + 2 <= text.size() ? tidy(text.substr(first + 2)) : std::string_view();
  // Each pass cuts the subfield text at the next delimiter and keeps the code after it for the
  // next pass. Trace "$aFoo$b$cBar": $a "Foo", then $b "", then $c "Bar". If a last delimiter is
  // followed by nothing, or by only blanks when blanks are trimmed, no subfield is added for it.
  do {
    std::string_view sub = rest;
    std::string_view next;
    const std::size_t d = rest.find(kDelimiter);
    if (d != std::string_view::npos) {
      sub = tidy(rest.substr(0, d));
      // When blanks are trimmed, a blank code becomes empty, and subfieldAdd then stores it as
      // "9".
      next = tidy(rest.substr(d + 1, 1));
      rest = d + 2 <= rest.size() ? tidy(rest.substr(d + 2)) : std::string_view();
    } else {
      rest = {};
    }
    add(code, sub);
    code = next;
  } while (!rest.empty());
  // A subfield without text is kept only as the field's first one: where the order rules moved
  // it from the front, the field is stored as a split of its written text stores it.
  if (f.FirstSfd > 0 && f.Subfields[0].Text.empty() && !f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text.empty()) {
    // The written text is held in a string of its own because the re-split clears the slots that
    // it was built from, and the view passed in must outlive that.
    const std::string written = fieldText(f);
    SplitFieldIntoSubfields(field, written);
  }
}

// This is true only for code "5" in format "A". The current field's order key must start with
// three digits n, with 1 <= n <= the number of authority rules, and rule n-1 must have SortMethod
// 4. For example, key "012..." tests rules[11].
bool Utf8MarcRecordClass::authorityDollar5Note(std::string_view code) const {
  if (code.size() != 1 || code[0] != '5' || marcRecordFormat_ != "A" || !hasField()) return false;
  const std::string& key = cur().OrderKey;
  if (key.size() < 3 || !isDigit(key[0]) || !isDigit(key[1]) || !isDigit(key[2])) return false;
  // The three octets were checked to be digits just above, so stoi always gets a number from 0 to
  // 999.
  const std::size_t position = static_cast<std::size_t>(std::stoi(key.substr(0, 3)));
  const auto& rules = groups_[kGroupAuthority].rules;
  return position >= 1 && position <= rules.size() && rules[position - 1].SortMethod == 4;
}

// Builds, per pattern, two tables indexed by the code octet. first gives the first group that
// holds the code. withT gives the first group that holds both the code and 't', or failing that
// the last group that holds the code. For groups "ab", "tb", "b": first['b'] = 0 and withT['b'] =
// 1, while withT['a'] falls back to 0.
const Utf8MarcRecordClass::SfdCodeGroups& Utf8MarcRecordClass::sfdCodeGroups(
    const std::shared_ptr<const SfdOrderPattern>& pattern) const {
  // Tables of patterns that have changed since are dropped first: the last table given is the
  // answer again only while the patterns stand (a table noted by tag must not outlive them).
  if (sfdCodeGroupsVersion_ != sfdPatternsVersion_) {
    lastSfdCodeGroups_ = nullptr;
    sfdCodeGroups_.clear();
    sfdCodeGroupsVersion_ = sfdPatternsVersion_;
  }
  if (lastSfdCodeGroups_ != nullptr && lastSfdCodeGroups_->pattern == pattern) return *lastSfdCodeGroups_;
  // The map is keyed by the raw pointer. The entry keeps its own shared_ptr, so that address
  // cannot pass to another pattern while the entry stands. An entry that already exists was built
  // before and is returned unchanged.
  const auto [slot, added] = sfdCodeGroups_.try_emplace(pattern.get());
  SfdCodeGroups& t = slot->second;
  lastSfdCodeGroups_ = &t;
  if (!added) return t;
  t.pattern = pattern;
  t.first.fill(-1);
  t.withT.fill(-1);
  std::array<std::int16_t, 256> last;
  last.fill(-1);
  const std::vector<SfdOrderGroup>& groups = pattern->Groups;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string& codes = groups[i].Codes;
    const bool hasT = codes.find('t') != std::string::npos;
    for (const char c : codes) {
      const auto at = static_cast<unsigned char>(c);
      const auto group = static_cast<std::int16_t>(i);
      if (t.first[at] < 0) t.first[at] = group;
      if (hasT && t.withT[at] < 0) t.withT[at] = group;
      last[at] = group;
    }
  }
  for (std::size_t at = 0; at < 256; ++at)
    if (t.withT[at] < 0) t.withT[at] = last[at];
  return t;
}

// Position 1, kLeadFirst and empty codes are what the caller gets when order is ignored, when the
// code is empty, or when no group holds the code.
void Utf8MarcRecordClass::FindSfdOrderGroup(std::string_view code, bool afterT, std::int16_t& position,
                                            std::int16_t& kind, std::string& codes) const {
  position = 1;
  kind = kLeadFirst;
  codes.clear();
  if (ignoreSfdOrder_ || code.empty()) return;
  const SfdOrderPattern& p = CurrentSfdOrderPattern();
  const bool tRule = afterT && holdsCode(p.RepeatedCodes, code);
  // The cached tables give the same group as the scan below. With the $t rule, that is the first
  // group that holds both the code and 't', or else the last group that holds the code. Without
  // it, that is the first group that holds the code.
  if (code.size() == 1 && currentSfdOrderPattern_) {
    const SfdCodeGroups& t = sfdCodeGroups(currentSfdOrderPattern_);
    const auto at = static_cast<unsigned char>(code[0]);
    const std::int16_t found = tRule ? t.withT[at] : t.first[at];
    if (found >= 0) {
      const SfdOrderGroup& g = p.Groups[static_cast<std::size_t>(found)];
      position = found;
      kind = g.Kind;
      codes = g.Codes;
    }
    return;
  }
  std::int16_t fallback = -1;
  for (std::size_t i = 0; i < p.Groups.size(); ++i) {
    const SfdOrderGroup& g = p.Groups[i];
    if (!holdsCode(g.Codes, code)) continue;
    // A group without 't' is only a fallback under the $t rule. Each later one overwrites it, so
    // the last such group wins.
    if (tRule && g.Codes.find('t') == std::string::npos) {
      fallback = static_cast<std::int16_t>(i);
      continue;
    }
    position = static_cast<std::int16_t>(i);
    kind = g.Kind;
    codes = g.Codes;
    return;
  }
  if (fallback >= 0) {
    position = fallback;
    kind = p.Groups[static_cast<std::size_t>(fallback)].Kind;
    codes = p.Groups[static_cast<std::size_t>(fallback)].Codes;
  }
}

// The Subfields vector holds SfdAllocated+1 entries, so slot SfdAllocated is usable. Growth from 0
// gives max(0,1,5) = 5, which is 6 entries. Slot 6 then gives max(6,11,5) = 11, which is 12
// entries. The cap keeps slot numbers within int16.
std::int16_t Utf8MarcRecordClass::takeSubfieldSlot(FldEntry& f) {
  const std::int16_t slot = static_cast<std::int16_t>(f.SfdHigh + 1);
  if (slot > f.SfdAllocated || f.SfdAllocated == 0) {
    // Slots grow geometrically; a slot taken again keeps the room of its strings.
    const int grown = std::max<int>({slot, 2 * f.SfdAllocated + 1, 5});
    f.SfdAllocated = static_cast<std::int16_t>(std::min<int>(grown, INT16_MAX - 1));
    f.Subfields.resize(static_cast<std::size_t>(f.SfdAllocated) + 1);
  }
  f.SfdHigh = slot;
  // A reused slot may still hold a subfield from an earlier load, so it is cleared here.
  f.Subfields[static_cast<std::size_t>(slot)].clear();
  return slot;
}

void Utf8MarcRecordClass::storeFirstSubfield(FldEntry& f, std::string_view code, std::string_view text) {
  storeFirstSubfieldIn(f, nullptr, code, text);
}

// This is only called while the field has no slots, so the slot taken is 0, which the last lines
// record as first, last and current.
void Utf8MarcRecordClass::storeFirstSubfieldIn(FldEntry& f, const BulkOrder* order, std::string_view code,
                                               std::string_view text) {
  const std::int16_t slot = takeSubfieldSlot(f);
  SfdEntry& entry = f.Subfields[static_cast<std::size_t>(slot)];
  // The bulk load's one-octet code: its group from the pattern's code table.
  if (order != nullptr && code.size() == 1)
    bulkOrderGroup(*order, code[0], false, entry);
  else
    FindSfdOrderGroup(code, false, entry.OrderValue1, entry.OrderValue2, entry.OrderPattern);
  // The slot's strings are empty and keep their room.
  if (code.size() == 1)
    entry.Code.push_back(code[0]);
  else
    entry.Code.append(code);
  entry.Text.append(text);
  // The source number differs by entry point: 2 for a first subfield, 1 for a control field
  // rewritten in place, and 3 for an insert.
  noteNormSource(entry, 2);
  // The forms of a first subfield are taken under both schemes, after which the character
  // object follows the record's scheme.
  if (charObject_.NormalizationScheme() != normalizationScheme_) charObject_.setNormalizationScheme(normalizationScheme_);
  f.FirstSfd = f.LastSfd = 0;
  setSfdPointer(0);
}

void Utf8MarcRecordClass::SfdAdd(const std::string& code, const std::string& text) { subfieldAdd(code, text); }

// A $6 outside a split gets the linkage part of its order key noted and goes before the first
// subfield. Any other code is stored as one octet: a blank or multi-octet code becomes "9". A
// field with no slots gets its first subfield. Any other subfield is inserted after the last one
// and then placed by the order rules.
void Utf8MarcRecordClass::subfieldAdd(std::string_view codeIn, std::string_view text) {
  if (!hasField()) return;
  if (codeIn == "6" && !splittingField_) {
    // The order key is built as if the new $6 already led the field's text.
    const std::string key =
        FldOrderKey(cur().Tag, cur().Indicators, kDelimiter + std::string("6") + std::string(text) + FldText());
    const std::size_t at = key.find(kLinkageMarker);
    if (at != std::string::npos) cur().OrderKey6 = key.substr(at);
    SfdMoveFirst();
    subfieldInsert(false, codeIn, text);
    return;
  }
  std::string_view code = codeIn;
  if (code == " " || code.size() != 1) {
    code = "9";
    if (!cur().IsControl) marcRecordModified_ = true;
  }
  FldEntry& f = cur();
  // A control field's single subfield always carries the code "9".
  if (f.IsControl) code = "9";
  const bool dollar5Note = authorityDollar5Note(code);
  // A control field keeps one subfield, and its text is overwritten here without trimming.
  if (f.IsControl && f.SfdHigh >= 0) {
    f.Changed = true;
    SfdEntry& s = f.Subfields[static_cast<std::size_t>(f.FirstSfd >= 0 ? f.FirstSfd : 0)];
    s.Text = text;
    noteNormSource(s, 1);
    return;
  }
  if (f.SfdHigh < 0) {
    storeFirstSubfield(f, code, text);
    return;
  }
  f.Changed = true;
  SfdMoveLast();
  subfieldInsert(true, code, text);
  // If the $5 text, cut at any delimiter and trimmed, follows "(" in nuc_ or follows $5 in
  // nucSearchText_, the field is deleted and added again from its own tag, indicators and text.
  if (dollar5Note && !splittingField_ && !nuc_.empty()) {
    std::string compared(text);
    const std::size_t d = text.find(kDelimiter);
    if (d != std::string_view::npos) compared = platform::Trim(text.substr(0, d));
    if (nuc_.find("(" + compared) != std::string::npos ||
        nucSearchText_.find(kDelimiter + std::string("5") + compared) != std::string::npos) {
      std::string tag;
      std::string indicators;
      std::string fieldText;
      FldLoadInfo(tag, indicators, fieldText);
      FldDelete();
      FldAdd(tag, indicators, fieldText, false);
    }
  }
}

void Utf8MarcRecordClass::SfdInsertBefore(const std::string& code, const std::string& text) {
  subfieldInsert(false, code, text);
}

void Utf8MarcRecordClass::SfdInsertAfter(const std::string& code, const std::string& text) {
  subfieldInsert(true, code, text);
}

// This refuses control fields, empty codes and empty texts. The one exception is $a appended in an
// 853, which is accepted without text. The text is trimmed except when appended to an 010; when
// trimming shortened it, the untrimmed text goes to Norm with HasRaw set.
void Utf8MarcRecordClass::subfieldInsert(bool after, std::string_view code, std::string_view text) {
  if (!hasField() || cur().IsControl || code.empty()) return;
  if (text.empty() && !(after && code == "a" && cur().Tag == "853")) return;
  FldEntry& f = cur();
  // Without a current subfield the insert goes before the first or after the last one.
  std::int16_t point = hasSubfield() ? sfdPointer_ : (after ? f.LastSfd : f.FirstSfd);
  f.Changed = true;
  // The $t scan matters only for a code that its pattern repeats.
  bool afterT = false;
  if (!ignoreSfdOrder_ && holdsCode(CurrentSfdOrderPattern().RepeatedCodes, code)) {
    // The scan stops at the insertion point. For chain a, t, v with the point on t, an insert
    // before gives afterT false and an insert after gives afterT true.
    for (std::int16_t i = f.FirstSfd; i >= 0; i = f.Subfields[static_cast<std::size_t>(i)].NextSfd) {
      if (i == point && !after) break;
      if (f.Subfields[static_cast<std::size_t>(i)].Code == "t") afterT = true;
      if (i == point) break;
    }
  }
  // The entry is built in its slot, whose strings keep their room from earlier loads.
  const std::int16_t slot = takeSubfieldSlot(f);
  SfdEntry& entry = f.Subfields[static_cast<std::size_t>(slot)];
  FindSfdOrderGroup(code, afterT, entry.OrderValue1, entry.OrderValue2, entry.OrderPattern);
  entry.Code.append(code);
  const std::string_view kept = after && f.Tag == "010" ? text : blankTrimmed(text);
  entry.Text.append(kept);
  if (kept.size() != text.size()) {
    entry.NormFrom.HasRaw = true;
    entry.Norm.append(text);
  }
  noteNormSource(entry, 3);
  setSfdPointer(slot);
  // In this case the new entry becomes the whole chain, and no order placement is run.
  if (slot == 0 || point < 0) {
    f.FirstSfd = f.LastSfd = slot;
    return;
  }
  // These references are taken after takeSubfieldSlot, whose resize would leave earlier ones
  // dangling.
  SfdEntry& n = f.Subfields[static_cast<std::size_t>(slot)];
  SfdEntry& p = f.Subfields[static_cast<std::size_t>(point)];
  if (after) {
    n.PrevSfd = point;
    n.NextSfd = p.NextSfd;
    if (p.NextSfd >= 0)
      f.Subfields[static_cast<std::size_t>(p.NextSfd)].PrevSfd = slot;
    else
      f.LastSfd = slot;
    p.NextSfd = slot;
  } else {
    n.NextSfd = point;
    n.PrevSfd = p.PrevSfd;
    if (p.PrevSfd >= 0)
      f.Subfields[static_cast<std::size_t>(p.PrevSfd)].NextSfd = slot;
    else
      f.FirstSfd = slot;
    p.PrevSfd = slot;
  }
  placeInsertedSubfield(after);
}

// The search matches whole tags only. With the list " 245 100", tag "24" is found inside " 245",
// but it is followed by '5', so it is appended, giving " 245 100 24".
void Utf8MarcRecordClass::noteSfdOrderTag(const std::string& tag) {
  // Each tag is preceded by one blank, in the order first noted.
  const std::string token = " " + tag;
  for (std::size_t at = fldsWithSfdsOutOfOrder_.find(token); at != std::string::npos;
       at = fldsWithSfdsOutOfOrder_.find(token, at + 1)) {
    const std::size_t end = at + token.size();
    if (end == fldsWithSfdsOutOfOrder_.size() || fldsWithSfdsOutOfOrder_[end] == ' ') return;
  }
  fldsWithSfdsOutOfOrder_ += token;
}

// Each round tests order on the added subfield, or on the field's last subfield for an insert
// after. A negative result shifts the added subfield left and a positive one shifts it right. The
// loop stops at zero or at the end of the chain. With SfdHigh 3, at most 4*(3+2) = 20 rounds are
// run.
void Utf8MarcRecordClass::placeInsertedSubfield(bool after) {
  const std::int16_t added = sfdPointer_;
  // Bounded: conflicting rules could otherwise move a subfield back and forth.
  int budget = 4 * (cur().SfdHigh + 2);
  while (budget-- > 0) {
    const FldEntry& f = cur();
    const std::int16_t subject = after ? f.LastSfd : added;
    const std::int16_t r = SfdOrderTest(subject);
    if (r == 0) return;
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(added)];
    if ((r < 0 && s.PrevSfd < 0) || (r > 0 && s.NextSfd < 0)) return;
    const bool noteIt = s.Code != "w";
    const std::string tag = f.Tag;
    // When order is only tested or no change is allowed, the subfield stays where it is and is
    // noted as out of order. Moves of $w are never noted.
    if (!testSubfieldOrder_ || makeNoChange_) {
      if (noteIt) {
        subfieldsOutOfOrder_ = true;
        noteSfdOrderTag(tag);
      }
      return;
    }
    if (r < 0)
      SfdShiftLeft();
    else
      SfdShiftRight();
    if (noteIt) {
      sfdOrderChanged_ = true;
      noteSfdOrderTag(tag);
    }
  }
}

// The shift swaps the current slot with its neighbour by relinking, and the pointer stays on that
// slot. For X, C, Y, shifting C left gives C, X, Y, and FirstSfd becomes C. A top-level left shift
// keeps going left while SfdOrderTest gives -1. A right shift that leaves the subfield testing -1
// is followed by one left shift.
void Utf8MarcRecordClass::shiftSubfield(bool left) {
  if (!hasSubfield()) return;
  FldEntry& f = cur();
  const std::int16_t c = sfdPointer_;
  SfdEntry& cs = f.Subfields[static_cast<std::size_t>(c)];
  const std::int16_t other = left ? cs.PrevSfd : cs.NextSfd;
  if (other < 0) return;
  // Swap c with its neighbour: the left neighbour p of c, or c as the left neighbour of n.
  const std::int16_t a = left ? other : c;  // the one that comes first now
  const std::int16_t b = left ? c : other;  // the one that comes second now
  SfdEntry& ae = f.Subfields[static_cast<std::size_t>(a)];
  SfdEntry& be = f.Subfields[static_cast<std::size_t>(b)];
  const std::int16_t before = ae.PrevSfd;
  const std::int16_t afterB = be.NextSfd;
  be.PrevSfd = before;
  be.NextSfd = a;
  ae.PrevSfd = b;
  ae.NextSfd = afterB;
  if (before >= 0)
    f.Subfields[static_cast<std::size_t>(before)].NextSfd = b;
  else
    f.FirstSfd = b;
  if (afterB >= 0)
    f.Subfields[static_cast<std::size_t>(afterB)].PrevSfd = a;
  else
    f.LastSfd = a;
  // A nested call only swaps; the flag stops it from starting its own loop.
  if (shiftInProgress_) {
    shiftInProgress_ = false;
    return;
  }
  auto lastHasPredecessor = [this] {
    const FldEntry& g = cur();
    return g.LastSfd >= 0 && g.Subfields[static_cast<std::size_t>(g.LastSfd)].PrevSfd >= 0;
  };
  if (left) {
    while (SfdOrderTest(c) == -1 && lastHasPredecessor() &&
           cur().Subfields[static_cast<std::size_t>(c)].PrevSfd >= 0) {
      shiftInProgress_ = true;
      shiftSubfield(true);
    }
  } else if (SfdOrderTest(c) == -1 && lastHasPredecessor()) {
    shiftInProgress_ = true;
    shiftSubfield(true);
  }
}

void Utf8MarcRecordClass::SfdShiftLeft() { shiftSubfield(true); }
void Utf8MarcRecordClass::SfdShiftRight() { shiftSubfield(false); }

// The code is not checked. The field is replaced from its rebuilt text, and the 010 text is the
// one left untrimmed.
void Utf8MarcRecordClass::SfdChange(const std::string& code, const std::string& text) {
  if (!hasSubfield() || cur().IsControl) return;
  FldEntry& f = cur();
  SfdEntry& s = curSfd();
  s.Code = code;
  s.Text = f.Tag == "010" ? text : platform::Trim(text);
  const std::string rebuilt = fieldText(f);
  ReplaceCurrentField(f.Tag, f.Indicators, rebuilt);
}

void Utf8MarcRecordClass::setSfdCode(const std::string& code) {
  if (hasSubfield()) SfdChange(code, curSfd().Text);
}

// A value that starts with the delimiter carries its own code, so "$bFoo" sets code "b" and text
// "Foo", and "$b" sets an empty text.
void Utf8MarcRecordClass::setSfdText(const std::string& value) {
  if (!hasSubfield()) return;
  if (!value.empty() && value[0] == kDelimiter)
    SfdChange(value.substr(1, 1), value.size() > 2 ? value.substr(2) : std::string());
  else
    SfdChange(curSfd().Code, value);
}

void Utf8MarcRecordClass::SfdDelete() {
  if (!hasSubfield()) return;
  FldEntry& f = cur();
  SfdEntry& s = curSfd();
  std::string aside;
  // For 245 $h, the text after the last ']' is moved to the end of the previous subfield. For
  // example, " :" from "[videorecording] :" is moved. If there is no previous subfield, it is
  // dropped.
  if (f.Tag == "245" && s.Code == "h") {
    const std::size_t bracket = s.Text.rfind(']');
    if (bracket != std::string::npos) aside = s.Text.substr(bracket + 1);
  }
  s.Deleted = true;
  f.Changed = true;
  if (aside.empty()) return;
  const std::int16_t remembered = sfdPointer_;
  if (SfdMovePrev()) setSfdText(curSfd().Text + aside);
  setSfdPointer(remembered);
}

void Utf8MarcRecordClass::SfdUndelete() {
  if (hasSubfield()) curSfd().Deleted = true;
}
