// Field editing: the field adder with its placement walks, the inserts, the field replace
// through which every change of a field goes, deletion, shifts and the per-field flags.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/events.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Indicators filled with blanks or cut to two characters.
std::string twoIndicators(std::string ind) {
  ind.resize(2, ' ');
  return ind;
}

// Indicators as a data field stores them: two characters, each one isIndicatorChar admits.
std::string storedIndicators(std::string_view in) {
  char ind[2] = {' ', ' '};
  for (std::size_t i = 0; i < 2 && i < in.size(); ++i)
    if (isIndicatorChar(in[i])) ind[i] = in[i];
  return std::string(ind, 2);
}

}  // namespace

void Utf8MarcRecordClass::unlinkField(std::int16_t i) {
  ++fldListEdits_;
  FldEntry& f = fields_[static_cast<std::size_t>(i)];
  if (f.PrevFld >= 0)
    fields_[static_cast<std::size_t>(f.PrevFld)].NextFld = f.NextFld;
  else
    fldFirst_ = f.NextFld;
  if (f.NextFld >= 0)
    fields_[static_cast<std::size_t>(f.NextFld)].PrevFld = f.PrevFld;
  else
    fldLast_ = f.PrevFld;
  f.PrevFld = f.NextFld = -1;
}

void Utf8MarcRecordClass::linkBefore(std::int16_t i, std::int16_t p) {
  ++fldListEdits_;
  FldEntry& f = fields_[static_cast<std::size_t>(i)];
  FldEntry& target = fields_[static_cast<std::size_t>(p)];
  f.PrevFld = target.PrevFld;
  f.NextFld = p;
  if (target.PrevFld >= 0)
    fields_[static_cast<std::size_t>(target.PrevFld)].NextFld = i;
  else
    fldFirst_ = i;
  target.PrevFld = i;
}

void Utf8MarcRecordClass::linkAfter(std::int16_t i, std::int16_t p) {
  ++fldListEdits_;
  FldEntry& f = fields_[static_cast<std::size_t>(i)];
  FldEntry& target = fields_[static_cast<std::size_t>(p)];
  f.PrevFld = p;
  f.NextFld = target.NextFld;
  if (target.NextFld >= 0)
    fields_[static_cast<std::size_t>(target.NextFld)].PrevFld = i;
  else
    fldLast_ = i;
  target.NextFld = i;
}

namespace {

// The length of the delimiter-and-code pairs that a control text loses: the first pair, or with
// `all` every pair it begins with.
std::size_t controlCodedPrefix(const std::string& text, bool all) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == kDelimiter) {
    at = std::min(at + 2, text.size());
    if (!all) break;
  }
  return at;
}

}  // namespace

std::int16_t Utf8MarcRecordClass::appendEntry() {
  FldEntry& entry = fields_.emplace_back();
  ++fldListEdits_;
  if (!sfdPool_.empty()) {
    entry.Subfields = std::move(sfdPool_.back());
    sfdPool_.pop_back();
    entry.SfdAllocated = static_cast<std::int16_t>(entry.Subfields.size() - 1);
  }
  return static_cast<std::int16_t>(fields_.size() - 1);
}

void Utf8MarcRecordClass::FldAdd(const std::string& tagIn, const std::string& indicatorsIn, const std::string& textIn,
                                 bool forceToFirst) {
  fieldAdd(tagIn, indicatorsIn, textIn, forceToFirst, nullptr);
}

void Utf8MarcRecordClass::fieldAdd(const std::string& tagIn, const std::string& indicatorsIn,
                                   const std::string& textIn, bool forceToFirst, const std::string* key,
                                   bool textInPlace) {
  // A control text loses a leading delimiter and code; a load takes every leading pair off, so
  // that the record it writes loads again unchanged.
  const std::size_t codedPrefix = controlCodedPrefix(textIn, loadingFields_);
  std::string_view storedTag = storedFieldTag(tagIn, textIn);
  // A control field's link is read also from its text as stored (without those pairs), where a
  // load of the written record reads it: one to its own tag makes the field an 880 already now.
  if (codedPrefix > 0 && isControlField(storedTag, indicatorsIn, textIn))
    storedTag = storedFieldTag(storedTag, std::string_view(textIn).substr(codedPrefix));
  const std::string tag(storedTag);
  const bool is880 = sameOctets(tag, "880");
  const bool is008 = sameOctets(tag, "008");
  const bool paired = is880 && Paired880(marcRecordFormat_);
  if (is008 && fld008Index_ != -1) {
    Change008Value(0, textIn.substr(codedPrefix));
    return;
  }
  if (!isFieldTag(tag) || FldCount() >= kMaxFields) return;

  const bool control = isControlField(tag, indicatorsIn, textIn);
  std::string indicators;
  if (!control) indicators = storedIndicators(indicatorsIn);
  // The key is that of the indicators as stored, so a written record loads in the same order.
  std::string orderKey = key != nullptr ? *key : FldOrderKey(tag, control ? indicatorsIn : indicators, textIn);
  std::string orderKey6;
  if (const std::size_t at = orderKey.find(kLinkageMarker); at != std::string::npos) {
    orderKey6.assign(orderKey, at);
    orderKey.resize(at);
  }
  const bool textEmpty = textIn.empty();

  // The text split into subfields: the caller's own text where it needs no change.
  std::string text;
  const std::string* split = &text;
  const bool leadingDelimiter = !textIn.empty() && textIn[0] == kDelimiter;
  if (control && (leadingDelimiter || is008)) {
    text.assign(textIn, codedPrefix);
    if (is008) text.resize(marcRecordFormat_ == "H" ? 32 : 40, ' ');
  } else if (!control && !textIn.empty() && !leadingDelimiter) {
    text = kDelimiter + std::string("a") + textIn;
  } else if (textInPlace) {
    split = &textIn;
  } else {
    text = textIn;
  }
  // The entry is made in the list; the cursor's move to it selects its subfield-order pattern.
  const std::int16_t added = appendEntry();
  {
    FldEntry& entry = fields_.back();
    entry.Tag = tag;
    entry.IsControl = control;
    entry.Indicators = std::move(indicators);
    entry.OrderKey = std::move(orderKey);
    entry.OrderKey6 = std::move(orderKey6);
    entry.Changed = true;
  }
  setFldPointer(added);
  if (is008) fld008Index_ = added;

  const bool modified = marcRecordModified_;
  const bool outOfOrder = fldsOutOfOrder_;
  placeAddedField(added, forceToFirst, paired);
  if (textEmpty) return;
  SplitFieldIntoSubfields(added, *split);
  // The key read the text as passed; a written record is keyed from the text as stored. (A
  // caller's key is that of a text the split stores as it stands.)
  if (key == nullptr &&
      rekeyFromStoredText(added, control ? indicatorsIn : fields_[static_cast<std::size_t>(added)].Indicators, textIn)) {
    marcRecordModified_ = modified;
    fldsOutOfOrder_ = outOfOrder;
    placeAgain(added, forceToFirst, paired);
  }
}

bool Utf8MarcRecordClass::rekeyFromStoredText(std::int16_t field, const std::string& indicators, std::string_view keyed) {
  FldEntry& f = fields_[static_cast<std::size_t>(field)];
  if (!orderKeyReadsText(f.Tag, indicators, keyed.find(kLinkageMarker) != std::string_view::npos) ||
      FieldTextEquals(field, keyed))
    return false;
  std::string k;
  std::string s;
  splitKey(FldOrderKey(f.Tag, indicators, fieldText(f)), k, s);
  if (sameOctets(k, f.OrderKey) && sameOctets(s, f.OrderKey6)) return false;
  f.OrderKey = std::move(k);
  f.OrderKey6 = std::move(s);
  ++fldListEdits_;
  return true;
}

void Utf8MarcRecordClass::placeAgain(std::int16_t field, bool forceToFirst, bool paired) {
  unlinkField(field);
  // The load's indexes noted the field where it stood: the walks decide from here on.
  loadIndexValid_ = linkedIndexValid_ = bulkNotedValid_ = false;
  firstFieldOfKey_.clear();
  firstFieldOfLink_.clear();
  placeAddedField(field, forceToFirst, paired);
}

void Utf8MarcRecordClass::placeAddedField(std::int16_t added, bool forceToFirst, bool paired) {
  const std::string& k = fields_[static_cast<std::size_t>(added)].OrderKey;
  const std::string& s = fields_[static_cast<std::size_t>(added)].OrderKey6;
  // Place the field: it goes to the end of the list first, then one walk decides.
  if (fldLast_ < 0) {
    fldFirst_ = fldLast_ = added;
    // Alone in the list, it stays; the lookup notes its link.
    if (!s.empty() && loadIndexValid_) placeLinkedByLookup(added, k, s);
  } else {
    linkAfter(added, fldLast_);
    auto moveBefore = [this, added](std::int16_t p) {
      unlinkField(added);
      linkBefore(added, p);
    };
    // The walks below act only at fields whose key is not below the new one; a load whose list is
    // in key order starts them at the first such field.
    std::int16_t walkFrom = fldFirst_;
    if ((!s.empty() || paired) && loadIndexValid_) {
      const auto from =
          std::lower_bound(firstFieldOfKey_.begin(), firstFieldOfKey_.end(), k,
                           [](const auto& e, const std::string& key) { return compareBytes(e.first, key) < 0; });
      walkFrom = from == firstFieldOfKey_.end() ? added : from->second;
    }
    if (!s.empty()) {
      if (!loadIndexValid_ || !placeLinkedByLookup(added, k, s)) {
        for (std::int16_t p = walkFrom; p >= 0 && p != added; p = fields_[static_cast<std::size_t>(p)].NextFld) {
          const FldEntry& pf = fields_[static_cast<std::size_t>(p)];
          const int cmp = compareBytes(pf.OrderKey, k);
          // During a load, fields of equal keys keep the directory's order.
          if (cmp > 0 || (cmp == 0 && sameOctets(pf.OrderKey6, s) && !loadingFields_) ||
              (cmp == 0 && !pf.OrderKey6.empty() && compareBytes(pf.OrderKey6, s) > 0)) {
            moveBefore(p);
            marcRecordModified_ = true;
            break;
          }
          if (cmp == 0 && !pf.OrderKey6.empty() && pf.OrderKey6.size() < s.size() && startsWith(s, pf.OrderKey6)) {
            // After the prefix's field; during a load also after the fields of its key there
            // that the walk would not stop at, so that a written record loads again in the same
            // order.
            std::int16_t last = p;
            while (loadingFields_) {
              const std::int16_t q = fields_[static_cast<std::size_t>(last)].NextFld;
              if (q < 0 || q == added || !passedInLoad(q, k, s)) break;
              last = q;
            }
            if (fields_[static_cast<std::size_t>(last)].NextFld != added) {
              unlinkField(added);
              linkAfter(added, last);
            }
            break;
          }
        }
      }
    } else if (paired && [&] {
                 // After the run of unlinked fields of its key that the first one begins, so that
                 // they keep the order they came in. Without such a run a load places it by its
                 // key, as any field, so that a written record loads again in the same order.
                 auto unlinkedLike = [this, &k, added](std::int16_t p) {
                   if (p < 0 || p == added) return false;
                   const FldEntry& pf = fields_[static_cast<std::size_t>(p)];
                   return !pf.Deleted && sameOctets(pf.OrderKey, k) && pf.OrderKey6.empty();
                 };
                 auto nextOf = [this](std::int16_t q) { return fields_[static_cast<std::size_t>(q)].NextFld; };
                 std::int16_t p = walkFrom;
                 while (p >= 0 && p != added && !unlinkedLike(p)) p = nextOf(p);
                 if (!unlinkedLike(p)) {
                   if (loadingFields_) return false;
                   // Otherwise it stays last, though before the fields with tags of letters.
                   for (std::int16_t q = walkFrom; q >= 0 && q != added; q = nextOf(q)) {
                     const FldEntry& qf = fields_[static_cast<std::size_t>(q)];
                     if (isAlphabeticTag(qf.Tag) && compareBytes(qf.OrderKey, k) > 0) {
                       unlinkField(added);
                       linkBefore(added, q);
                       break;
                     }
                   }
                   return true;
                 }
                 while (unlinkedLike(nextOf(p))) p = nextOf(p);
                 if (nextOf(p) != added) {
                   unlinkField(added);
                   linkAfter(added, p);
                 }
                 return true;
               }()) {
    } else if (!forceToFirst && loadIndexValid_) {
      // A load whose list is in key order: the first field of the next higher key.
      // Mostly a key not below the last one noted, which has no next higher key.
      auto next = firstFieldOfKey_.end();
      if (!firstFieldOfKey_.empty() && compareBytes(k, firstFieldOfKey_.back().first) < 0)
        next = std::upper_bound(firstFieldOfKey_.begin(), firstFieldOfKey_.end(), k,
                                [](const std::string& key, const auto& e) { return compareBytes(key, e.first) < 0; });
      if (next != firstFieldOfKey_.end()) {
        if (testFieldOrder_ && !makeNoChange_) {
          moveBefore(next->second);
          marcRecordModified_ = true;
        } else {
          fldsOutOfOrder_ = true;
        }
      }
    } else if (forceToFirst || compareBytes(k, keyUpperBound_) < 0) {
      // A key not below every key of the list would find no field to stand before.
      for (std::int16_t p = fldFirst_; p >= 0 && p != added; p = fields_[static_cast<std::size_t>(p)].NextFld) {
        const FldEntry& pf = fields_[static_cast<std::size_t>(p)];
        const int cmp = compareBytes(pf.OrderKey, k);
        if ((!pf.Deleted && cmp > 0) || (forceToFirst && cmp == 0)) {
          if (testFieldOrder_ && !makeNoChange_) {
            moveBefore(p);
            marcRecordModified_ = true;
          } else {
            fldsOutOfOrder_ = true;
          }
          break;
        }
      }
    }
  }
  noteOrderKey(k);
  if (loadIndexValid_) noteLoadPlacement(added);
}

bool Utf8MarcRecordClass::passedInLoad(std::int16_t q, const std::string& k, const std::string& s) const {
  const FldEntry& f = fields_[static_cast<std::size_t>(q)];
  return sameOctets(f.OrderKey, k) && (f.OrderKey6.empty() || compareBytes(f.OrderKey6, s) <= 0);
}

void Utf8MarcRecordClass::noteLoadPlacement(std::int16_t added) {
  const FldEntry& f = fields_[static_cast<std::size_t>(added)];
  const FldEntry* prev = f.PrevFld >= 0 ? &fields_[static_cast<std::size_t>(f.PrevFld)] : nullptr;
  const FldEntry* next = f.NextFld >= 0 ? &fields_[static_cast<std::size_t>(f.NextFld)] : nullptr;
  const int afterPrev = prev ? compareBytes(prev->OrderKey, f.OrderKey) : -1;
  if (afterPrev > 0 || (next && compareBytes(f.OrderKey, next->OrderKey) > 0)) {
    // Out of key order: the walks decide from here on.
    loadIndexValid_ = false;
    firstFieldOfKey_.clear();
    return;
  }
  if (afterPrev == 0) return;
  // Keys mostly come in order: a key above the last one noted goes at the end.
  if (firstFieldOfKey_.empty() || compareBytes(firstFieldOfKey_.back().first, f.OrderKey) < 0) {
    firstFieldOfKey_.emplace_back(f.OrderKey, added);
    return;
  }
  const auto at = std::lower_bound(firstFieldOfKey_.begin(), firstFieldOfKey_.end(), f.OrderKey,
                                   [](const auto& e, const std::string& key) { return compareBytes(e.first, key) < 0; });
  if (at != firstFieldOfKey_.end() && sameOctets(at->first, f.OrderKey))
    at->second = added;
  else
    firstFieldOfKey_.insert(at, {f.OrderKey, added});
}

bool Utf8MarcRecordClass::placeLinkedByLookup(std::int16_t added, const std::string& k, const std::string& s) {
  // Longer link parts than the keys give are left to the walk.
  constexpr std::size_t kLongestLookedUpLink = 32;
  if (!linkedIndexValid_ || !loadingFields_ || s.size() > kLongestLookedUpLink) return linkedIndexValid_ = false;
  std::string& whole = linkLookupKey_;
  whole.assign(k).append(s);
  const std::string_view wholeView(whole);
  const std::string_view ofKey = wholeView.substr(0, k.size() + kLinkageMarker.size());
  auto& index = firstFieldOfLink_;
  const auto ofSameKey = [&index, ofKey](auto at) { return at != index.end() && startsWith(at->first, ofKey); };
  // The walk stops in the key's run at the first field linked under a proper prefix of s (the
  // field goes after it) or under a link above s (before it). With the run's links in order,
  // that is the field of the shortest prefix there is, else the first of the next link above s.
  std::int16_t after = -1;
  std::int16_t before = -1;
  for (std::size_t n = kLinkageMarker.size(); n < s.size() && after < 0; ++n) {
    const auto at = index.find(wholeView.substr(0, k.size() + n));
    if (at == index.end()) continue;
    // Put between the prefix's field and the next link, the links stay in order only where the
    // prefix has one field and the next link is not below s.
    const auto next = std::next(at);
    if (at->second.count != 1 || (ofSameKey(next) && compareBytes(next->first, wholeView) < 0))
      return linkedIndexValid_ = false;
    after = at->second.first;
    // Fields after the prefix's field that the walk passes over: it decides.
    if (const std::int16_t q = fields_[static_cast<std::size_t>(after)].NextFld; q >= 0 && q != added && passedInLoad(q, k, s))
      return linkedIndexValid_ = false;
  }
  if (after < 0) {
    if (const auto above = index.upper_bound(wholeView); ofSameKey(above)) {
      before = above->second.first;
    } else {
      // Nothing in the key's run stops the walk: the first field of the next key does.
      const auto next =
          std::upper_bound(firstFieldOfKey_.begin(), firstFieldOfKey_.end(), k,
                           [](const std::string& key, const auto& e) { return compareBytes(key, e.first) < 0; });
      if (next != firstFieldOfKey_.end()) before = next->second;
    }
  }
  if (after >= 0) {
    if (fields_[static_cast<std::size_t>(after)].NextFld != added) {
      unlinkField(added);
      linkAfter(added, after);
    }
  } else if (before >= 0) {
    unlinkField(added);
    linkBefore(added, before);
    marcRecordModified_ = true;
  }
  // Fields of the same link stand after a prefix's field, so the added one is their first there.
  const auto [at, noted] = index.try_emplace(whole, LinkedKeyFields{added, 0});
  if (after >= 0) at->second.first = added;
  ++at->second.count;
  return true;
}

void Utf8MarcRecordClass::ClearFieldList() {
  ++fldListEdits_;
  for (FldEntry& f : fields_)
    if (!f.Subfields.empty()) sfdPool_.push_back(std::move(f.Subfields));
  fields_.clear();
  fldFirst_ = fldLast_ = fld008Index_ = -1;
  fldPointer_ = sfdPointer_ = -1;
  fldWasFound_ = sfdWasFound_ = false;
  keyUpperBound_.clear();
  firstFieldOfKey_.clear();
  firstFieldOfLink_.clear();
  bulkNotedValid_ = false;
  loadIndexValid_ = loadingFields_;
  linkedIndexValid_ = loadingFields_ && placeLinksByLookup_;
}

void Utf8MarcRecordClass::noteOrderKey(const std::string& k) {
  if (compareBytes(k, keyUpperBound_) > 0) keyUpperBound_ = k;
}

void Utf8MarcRecordClass::FldAddGeneric(const std::string& tag, const std::string& indicators,
                                        const std::string& text, std::int16_t) {
  FldAdd(tag, indicators, text, false);
}

bool Utf8MarcRecordClass::fieldInsert(bool after, const std::string& tag, const std::string& indicatorsIn,
                                      const std::string& textIn) {
  // Without a current field the insert has no neighbour to compare with: it adds in order.
  if (fields_.empty() || !hasField() || (textIn.find(kLinkageMarker) != std::string::npos && tag == "880")) {
    FldAdd(tag, indicatorsIn, textIn, false);
    return false;
  }
  if (tag == "008" && fld008Index_ != -1) {
    Change008Value(0, textIn);
    return false;
  }
  if (!isFieldTag(tag) || FldCount() >= kMaxFields) return false;
  std::string indicators = indicatorsIn;
  std::string text = textIn;
  const bool control = isControlField(tag, indicatorsIn, textIn);
  if (control) {
    indicators.clear();
    if (!text.empty() && text[0] == kDelimiter) text.erase(0, 2);
  } else {
    if (!indicators.empty() &&
        (indicators.size() != 2 || !isIndicatorChar(indicators[0]) || !isIndicatorChar(indicators[1])))
      return false;
    if (!text.empty() && text[0] != kDelimiter) text = kDelimiter + std::string("a") + text;
  }
  const std::string key = FldOrderKey(tag, indicators, text);
  std::string k;
  std::string s;
  splitKey(key, k, s);
  const FldEntry& c = cur();
  bool fits = false;
  if (after) {
    fits = compareBytes(k, c.OrderKey) >= 0 &&
           (c.NextFld < 0 || compareBytes(k, fields_[static_cast<std::size_t>(c.NextFld)].OrderKey) <= 0);
  } else {
    fits = compareBytes(key, c.OrderKey) <= 0 &&
           (c.PrevFld < 0 || compareBytes(key, fields_[static_cast<std::size_t>(c.PrevFld)].OrderKey) >= 0);
  }
  if (!fits) {
    FldAdd(tag, indicators, text, false);
    return false;
  }
  const std::int16_t current = fldPointer_;
  const std::int16_t added = appendEntry();
  FldEntry& entry = fields_.back();
  entry.Tag = tag;
  entry.Indicators = indicators;
  entry.IsControl = control;
  entry.OrderKey = k;
  entry.OrderKey6 = s;
  if (after)
    linkAfter(added, current);
  else
    linkBefore(added, current);
  if (tag == "008") fld008Index_ = added;
  noteOrderKey(k);
  setFldPointer(added);
  if (!text.empty()) SplitFieldIntoSubfields(added, text);
  return true;
}

void Utf8MarcRecordClass::FldInsertAfter(const std::string& tag, const std::string& indicators,
                                         const std::string& text) {
  fieldInsert(true, tag, indicators, text);
}

void Utf8MarcRecordClass::FldInsertBefore(const std::string& tag, const std::string& indicators,
                                          const std::string& text) {
  fieldInsert(false, tag, indicators, text);
}

void Utf8MarcRecordClass::ReplaceCurrentField(const std::string& tagIn, const std::string& indicatorsIn,
                                              const std::string& textIn) {
  if (!hasField()) return;
  const std::int16_t rememberedSfd = sfdPointer_;
  // An empty tag stands for the field's own tag, indicators and text.
  const bool own = tagIn.empty();
  const std::string tag = own ? FldTag() : tagIn;
  const std::string indicators = own ? FldInd() : indicatorsIn;
  const std::string text = own ? FldText() : textIn;
  // A new tag that cannot be stored leaves the field as it is.
  if (!isFieldTag(tag)) return;

  std::string k;
  std::string s;
  splitKey(FldOrderKey(tag, indicators, text), k, s);
  SelectSfdOrderPattern(tag);
  const std::int16_t index = fldPointer_;
  cur().Changed = true;

  std::string kept;
  if (preserveLeadingNumericSubfields_) {
    const FldEntry& f = cur();
    for (std::int16_t i = f.FirstSfd; i >= 0; i = f.Subfields[static_cast<std::size_t>(i)].NextSfd) {
      const SfdEntry& sfd = f.Subfields[static_cast<std::size_t>(i)];
      if (compareBytes(sfd.Code, "9") > 0) break;
      if (sfd.Deleted || sfd.Code.size() != 1 || !isDigit(sfd.Code[0])) continue;
      if (text.find(kDelimiter + sfd.Code) == std::string::npos) kept += kDelimiter + sfd.Code + sfd.Text;
    }
  }
  const std::string newText = kept + text;

  FldEntry& f = cur();
  bool stays = false;
  if (replacingConvertedTexts_ &&
      (k != f.OrderKey || s != f.OrderKey6 || !sameOctets(storedFieldTag(tag, newText), tag))) {
    // A translation that changes the field's key or link (or makes it name the field's own tag):
    // added again, placed and tagged as a load of the translated text places and tags it.
    linkChangedAtLoad_ = true;
  } else if (newText.find(kLinkageMarker) != std::string::npos) {
    f.OrderKey6 = s;
    stays = true;
  } else if (k == f.OrderKey && s == f.OrderKey6) {
    stays = true;
  } else if (s == f.OrderKey6 || s.empty() || f.OrderKey6.empty()) {
    stays = (f.NextFld < 0 || compareBytes(fields_[static_cast<std::size_t>(f.NextFld)].OrderKey, k) >= 0) &&
            (f.PrevFld < 0 || compareBytes(fields_[static_cast<std::size_t>(f.PrevFld)].OrderKey, k) <= 0);
  }

  if (stays) {
    const bool was008 = f.Tag == "008";
    f.FirstSfd = f.LastSfd = f.SfdHigh = -1;
    f.Tag = tag;
    ++fldListEdits_;
    f.OrderKey = k;
    noteOrderKey(k);
    f.IsControl = isControlField(tag, indicators, newText);
    f.Indicators = f.IsControl ? std::string() : twoIndicators(indicators);
    if (tag == "008" && !f.Deleted)
      fld008Index_ = index;
    else if (was008 && fld008Index_ == index)
      fld008Index_ = -1;
    SplitFieldIntoSubfields(index, newText);
    if (rekeyFromStoredText(index, f.IsControl ? indicators : f.Indicators, newText)) {
      // Keyed by the text as stored: during a load's translation every field is added again at
      // its end, otherwise the field is placed again.
      if (replacingConvertedTexts_)
        linkChangedAtLoad_ = true;
      else
        placeAgain(index, false, sameOctets(tag, "880") && Paired880(marcRecordFormat_));
    }
  } else {
    const bool oldControl = f.IsControl;
    FldDelete();
    FldAdd(tag, oldControl ? std::string() : indicators, newText, false);
    setFldPointer(static_cast<std::int16_t>(FldCount() - 1));
  }
  sfdPointer_ = rememberedSfd;
}

void Utf8MarcRecordClass::FldChange(const std::string& tag, const std::string& indicators, const std::string& text) {
  if (hasField()) ReplaceCurrentField(tag, indicators, text);
}

void Utf8MarcRecordClass::FldReset(const std::string& tag, const std::string& indicators, const std::string& text) {
  FldChange(tag, indicators, text);
}

void Utf8MarcRecordClass::setFldTag(const std::string& tag) {
  if (hasField()) ReplaceCurrentField(tag, FldInd(), FldText());
}

void Utf8MarcRecordClass::setFldInd(const std::string& indicators) {
  if (hasField()) ReplaceCurrentField(FldTag(), cur().IsControl ? std::string() : indicators, FldText());
}

void Utf8MarcRecordClass::setFldInd1(const std::string& indicator) {
  if (!hasField()) return;
  if (cur().IsControl) {
    ReplaceCurrentField(FldTag(), std::string(), FldText());
    return;
  }
  const std::string ind = twoIndicators(cur().Indicators);
  ReplaceCurrentField(FldTag(), std::string(1, indicator.empty() ? ' ' : indicator[0]) + ind[1], FldText());
}

void Utf8MarcRecordClass::setFldInd2(const std::string& indicator) {
  if (!hasField()) return;
  if (cur().IsControl) {
    ReplaceCurrentField(FldTag(), std::string(), FldText());
    return;
  }
  const std::string ind = twoIndicators(cur().Indicators);
  ReplaceCurrentField(FldTag(), ind.substr(0, 1) + (indicator.empty() ? ' ' : indicator[0]), FldText());
}

void Utf8MarcRecordClass::setFldText(const std::string& value) {
  if (!hasField()) return;
  if (value.empty()) {
    // Every subfield is marked deleted; the field stays and is not re-stored.
    FldEntry& f = cur();
    for (std::int16_t i = f.FirstSfd; i >= 0; i = f.Subfields[static_cast<std::size_t>(i)].NextSfd)
      f.Subfields[static_cast<std::size_t>(i)].Deleted = true;
    if (f.FirstSfd >= 0) f.Changed = true;
    SfdMoveFirst();
    return;
  }
  std::string text = value;
  if (text[0] != kDelimiter && !cur().IsControl) text = kDelimiter + std::string("a") + text;
  ReplaceCurrentField(FldTag(), FldInd(), text);
}

void Utf8MarcRecordClass::FldDelete() {
  if (!hasField()) return;
  cur().Deleted = true;
  ++fldListEdits_;
  loadIndexValid_ = false;
  // A deleted 008 is no longer the record's 008.
  if (fldPointer_ == fld008Index_) fld008Index_ = -1;
}

void Utf8MarcRecordClass::FldShiftUp() {
  if (!hasField()) return;
  const std::int16_t c = fldPointer_;
  std::int16_t p = -1;
  PrevFieldIndex(p);
  if (p < 0 || fields_[static_cast<std::size_t>(p)].OrderKey != cur().OrderKey) return;
  unlinkField(c);
  linkBefore(c, p);
}

void Utf8MarcRecordClass::FldShiftDown() {
  if (!hasField() || NextFieldIndex() < 0) return;
  const std::int16_t remembered = fldPointer_;
  if (FldMoveNext(true)) FldShiftUp();
  setFldPointer(remembered);
}

void Utf8MarcRecordClass::setFldChanged(bool v) {
  if (hasField()) cur().Changed = v;
}

void Utf8MarcRecordClass::FldChangedClearAll() {
  // Follows the list as FldMoveTop and FldMoveNext(true) do, with the same event calls, and moves
  // the cursor only once at the end, to where that walk leaves it.
  const std::int16_t count = FldCount();
  const auto valid = [count](std::int16_t i) { return i >= 0 && i < count; };
  const auto next = [&](std::int16_t i) -> std::int16_t {
    const std::int16_t n = fields_[static_cast<std::size_t>(i)].NextFld;
    if (n >= count) {
      DumpArray("", true);
      return -1;
    }
    return n;
  };
  std::int16_t visited = -1;
  std::int16_t i = -1;
  const auto skipDeleted = [&] {
    if (valid(i)) visited = i;
    while (valid(i) && fields_[static_cast<std::size_t>(i)].Deleted) {
      platform::doEvents();
      i = next(i);
      if (valid(i)) visited = i;
    }
  };
  i = fldFirst_;
  skipDeleted();
  if (valid(i)) {
    // The first move from the top starts again at the first field.
    i = fldFirst_;
    skipDeleted();
  }
  while (valid(i)) {
    fields_[static_cast<std::size_t>(i)].Changed = false;
    platform::doEvents();
    i = next(i);
    skipDeleted();
  }
  if (visited >= 0) setFldPointer(visited);
  setFldPointer(-1);
  clearArmed();
}

void Utf8MarcRecordClass::setFldBoolean1(bool v) {
  if (hasField()) cur().Boolean1 = v;
}

void Utf8MarcRecordClass::setFldBoolean2(bool v) {
  if (hasField()) cur().Boolean2 = v;
}
