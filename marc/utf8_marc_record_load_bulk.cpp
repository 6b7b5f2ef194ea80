// The bulk load: what fieldAdd and the split store for a field that the load appends in key
// order, unlinked, stored directly. A data field's subfields each have a code and a text; a
// control field holds no delimiter.
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

bool bulkHoldsCode(std::string_view codes, char code) {
  for (const char x : codes)
    if (x == code) return true;
  return false;
}

}  // namespace

std::string Utf8MarcRecordClass::bulkOrderKey(const std::string& tag, const std::string& indicators,
                                              const std::string& text) {
  // FldOrderKey of an unlinked text: the rule's key. Its pattern selection is left to the
  // cursor's move to the field; the key of the REFERENCE method is left to FldOrderKey itself.
  std::int16_t position = 0;
  std::int16_t method = 0;
  fieldOrderRule(tag, position, method);
  return method == 5 ? FldOrderKey(tag, indicators, text) : FldOrderKeyForRule(position, method, tag, indicators, text);
}

std::int16_t Utf8MarcRecordClass::bulkAppendField(const std::string& tag, bool control, const std::string& key) {
  // Not below the last key noted: the field stays at the end of the list. A key with a link part
  // is left to fieldAdd, which splits it off.
  if (!firstFieldOfKey_.empty() && compareBytes(key, firstFieldOfKey_.back().first) < 0) return -1;
  if (key.find(kLinkageMarker) != std::string::npos) return -1;
  const std::int16_t added = appendEntry();
  {
    FldEntry& entry = fields_.back();
    entry.Tag = tag;
    entry.IsControl = control;
    if (!control) entry.Indicators = bulkIndicators_;
    entry.OrderKey = key;
    entry.Changed = true;
  }
  setFldPointer(added);
  if (fldLast_ < 0)
    fldFirst_ = fldLast_ = added;
  else
    linkAfter(added, fldLast_);
  return added;
}

bool Utf8MarcRecordClass::bulkAddControlField(const std::string& tag, const std::string& text) {
  // A second 008 changes the first; a delimiter may take a code off or link the field.
  if (!loadingFields_ || !loadIndexValid_ || FldCount() >= kMaxFields || !isThreeDigitTag(tag)) return false;
  if (tag[0] != '0' || tag[1] != '0' || text.empty() || text.find(kDelimiter) != std::string::npos) return false;
  const bool is008 = tag[2] == '8';
  if (is008 && fld008Index_ != -1) return false;
  const std::int16_t added = bulkAppendField(tag, true, bulkOrderKey(tag, std::string(), text));
  if (added < 0) return false;
  if (is008) fld008Index_ = added;
  noteOrderKey(fields_[static_cast<std::size_t>(added)].OrderKey);
  noteLoadPlacement(added);
  // The split stores the whole text as one subfield coded 9; an 008 filled out with blanks.
  std::string padded;
  if (is008) {
    padded = text;
    padded.resize(marcRecordFormat_ == "H" ? 32 : 40, ' ');
  }
  splittingField_ = true;
  storeFirstSubfield(fields_[static_cast<std::size_t>(added)], "9", is008 ? padded : text);
  splittingField_ = false;
  return true;
}

bool Utf8MarcRecordClass::bulkAddDataField(const std::string& tag, std::string_view indicatorsIn,
                                           const std::string& text, const std::string* key) {
  // A field before 011 is stored as it stands, an 880 or a linked text is placed by its link.
  if (!loadingFields_ || !loadIndexValid_ || FldCount() >= kMaxFields) return false;
  if (!isThreeDigitTag(tag) || compareBytes(tag, "011") < 0 || sameOctets(tag, "880")) return false;
  if (text.empty() || text[0] != kDelimiter) return false;

  // Every subfield: a code other than a blank, a delimiter or 6 (every delimiter starts one, so
  // the text is not linked), and a text not blank. The split would store each as code and text
  // without outer blanks, one after the other.
  const std::string_view all(text);
  std::vector<BulkSubfield>& subs = bulkSubfields_;
  subs.clear();
  for (std::size_t at = 0; at < all.size();) {
    if (at + 1 >= all.size()) return false;
    const char code = all[at + 1];
    if (code == ' ' || code == kDelimiter || code == '6') return false;
    std::size_t end = all.find(kDelimiter, at + 2);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view t = blankTrimmed(all.substr(at + 2, end - at - 2));
    if (t.empty()) return false;
    subs.push_back({code, static_cast<std::uint32_t>(t.data() - all.data()), static_cast<std::uint32_t>(t.size())});
    at = end;
  }

  // The indicators as stored, and the key of the field under them.
  std::string& indicators = bulkIndicators_;
  indicators.assign(2, ' ');
  for (std::size_t i = 0; i < 2 && i < indicatorsIn.size(); ++i)
    if (indicatorsIn[i] == ' ' || isDigit(indicatorsIn[i])) indicators[i] = indicatorsIn[i];
  const std::int16_t added = bulkAppendField(tag, false, key != nullptr ? *key : bulkOrderKey(tag, indicators, text));
  if (added < 0) return false;
  noteOrderKey(fields_[static_cast<std::size_t>(added)].OrderKey);
  noteLoadPlacement(added);

  // The subfields, as the split adds them: the first one stored, each further one inserted
  // after the last and placed by the subfield-order test.
  FldEntry& f = fields_[static_cast<std::size_t>(added)];
  bool seenT = false;
  splittingField_ = true;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    const std::string_view code(&subs[i].code, 1);
    const std::string_view t = all.substr(subs[i].from, subs[i].length);
    if (i == 0) {
      storeFirstSubfield(f, code, t);
    } else {
      f.Changed = true;
      sfdTopArmed_ = sfdBottomArmed_ = false;
      setSfdPointer(f.LastSfd);
      const std::int16_t point = sfdPointer_;
      // The $t scan reaches the last subfield, so it sees every one stored.
      const bool afterT = seenT && !ignoreSfdOrder_ && bulkHoldsCode(CurrentSfdOrderPattern().RepeatedCodes, code[0]);
      const std::int16_t slot = takeSubfieldSlot(f);
      SfdEntry& e = f.Subfields[static_cast<std::size_t>(slot)];
      FindSfdOrderGroup(code, afterT, e.OrderValue1, e.OrderValue2, e.OrderPattern);
      e.Code.append(code);
      e.Text.append(t);
      noteNormSource(e, 3);
      setSfdPointer(slot);
      // Linked after the last subfield, which has none after it.
      e.PrevSfd = point;
      f.Subfields[static_cast<std::size_t>(point)].NextSfd = slot;
      f.LastSfd = slot;
      placeInsertedSubfield(true);
    }
    if (subs[i].code == 't') seenT = true;
  }
  splittingField_ = false;
  return true;
}
