// The bulk load: what fieldAdd and the split store for a field that the load appends in key
// order, unlinked, stored directly. A data field's subfields each have a code and a text; a
// control field holds no delimiter.
#include <cstring>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

bool bulkHoldsCode(std::string_view codes, char code) {
  for (const char x : codes)
    if (x == code) return true;
  return false;
}

// A kept string set to a short text: written over in place where the sizes agree.
inline void bulkSetText(std::string& kept, std::string_view text) {
  const std::size_t n = text.size();
  if (kept.size() != n || n > 16) {
    kept.assign(text);
    return;
  }
  char* to = kept.data();
  for (std::size_t i = 0; i < n; ++i) to[i] = text[i];
}

}  // namespace

const std::string& Utf8MarcRecordClass::bulkOrderKey(const std::string& tag, const std::string& indicators,
                                                     std::string_view text) {
  // FldOrderKey of an unlinked text: the rule's key. Its pattern selection is left to the
  // cursor's move to the field; the key of the REFERENCE method is left to FldOrderKey itself.
  // A key that reads neither text nor indicators is noted per tag until the rules change.
  std::string* noted = nullptr;
  if (bulkSettleByTable_ && isThreeDigitTag(tag)) {
    const int group = GroupOfFormat(marcRecordFormat_);
    if (bulkKeyGroup_ != group || bulkKeyVersion_ != fldRulesVersion_ || bulkKeyOfTag_.empty()) {
      bulkKeyOfTag_.assign(1000, std::string());
      bulkKeyGroup_ = group;
      bulkKeyVersion_ = fldRulesVersion_;
    }
    noted = &bulkKeyOfTag_[static_cast<std::size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'))];
    if (!noted->empty()) return *noted;
  }
  std::int16_t position = 0;
  std::int16_t method = 0;
  fieldOrderRule(tag, position, method);
  std::string& key = bulkKey_;
  switch (method) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 9: key = FldOrderKeyForRule(position, method, tag, indicators, bulkText_.assign(text)); break;
    case 5: key = FldOrderKey(tag, indicators, bulkText_.assign(text)); break;
    default: {
      // Keys that read neither text nor indicators: the position's last three digits, then the
      // tag's first octet (2) or the tag (6).
      unsigned long v = position < 0 ? 0ul - static_cast<unsigned long>(position) : static_cast<unsigned long>(position);
      const std::size_t tagPart = method == 2 ? std::min<std::size_t>(1, tag.size()) : method == 6 ? tag.size() : 0;
      // Written in place: the kept key mostly has the size already.
      if (key.size() != 3 + tagPart) key.resize(3 + tagPart);
      for (std::size_t i = 3; i > 0; --i, v /= 10) key[i - 1] = static_cast<char>('0' + v % 10);
      tag.copy(key.data() + 3, tagPart);
      if (noted != nullptr) {
        noted->assign(key);
        return *noted;
      }
      break;
    }
  }
  return key;
}

std::int16_t Utf8MarcRecordClass::bulkAppendField(const std::string& tag, bool control, const std::string& key) {
  // Not below the last key noted: the field stays at the end of the list. A key with a link part
  // is left to fieldAdd, which splits it off.
  const int aboveLast = firstFieldOfKey_.empty() ? 1 : compareBytes(key, firstFieldOfKey_.back().first);
  if (aboveLast < 0) return -1;
  if (key.find(kLinkageMarker) != std::string::npos) return -1;
  // The last field this load appended stands last with the last key noted, which is the upper
  // bound of the keys: the key's one comparison above tells what noteOrderKey and
  // noteLoadPlacement do.
  const bool afterNoted = bulkNotedValid_ && bulkNotedField_ == fldLast_ && fields_.size() == bulkNotedCount_;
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
  const std::string& k = fields_[static_cast<std::size_t>(added)].OrderKey;
  if (afterNoted && bulkNotesByStamp_) {
    if (aboveLast > 0) {
      bulkSetText(keyUpperBound_, k);
      firstFieldOfKey_.emplace_back(k, added);
    }
  } else {
    noteOrderKey(k);
    noteLoadPlacement(added);
    bulkNotedValid_ = loadIndexValid_ && !firstFieldOfKey_.empty() && sameOctets(firstFieldOfKey_.back().first, k) &&
                      sameOctets(keyUpperBound_, k);
  }
  bulkNotedField_ = added;
  bulkNotedCount_ = fields_.size();
  return added;
}

bool Utf8MarcRecordClass::bulkAddControlField(const std::string& tag, const std::string& text) {
  // A second 008 changes the first; a delimiter may take a code off or link the field.
  if (!loadingFields_ || !loadIndexValid_ || FldCount() >= kMaxFields || !isThreeDigitTag(tag)) return false;
  if (tag[0] != '0' || tag[1] != '0' || text.empty() || text.find(kDelimiter) != std::string::npos) return false;
  const bool is008 = tag[2] == '8';
  if (is008 && fld008Index_ != -1) return false;
  static const std::string noIndicators;
  const std::int16_t added = bulkAppendField(tag, true, bulkOrderKey(tag, noIndicators, text));
  if (added < 0) return false;
  if (is008) fld008Index_ = added;
  // The split stores the whole text as one subfield coded 9; an 008 filled out with blanks.
  std::string_view stored = text;
  if (is008) {
    bulkText_.assign(text);
    bulkText_.resize(marcRecordFormat_ == "H" ? 32 : 40, ' ');
    stored = bulkText_;
  }
  FldEntry& f = fields_[static_cast<std::size_t>(added)];
  BulkOrder order;
  if (!ignoreSfdOrder_) bulkSettleOrder(order);
  splittingField_ = true;
  storeFirstSubfieldIn(f, &order, "9", stored);
  splittingField_ = false;
  return true;
}

bool Utf8MarcRecordClass::bulkAddDataField(const std::string& tag, std::string_view indicatorsIn,
                                           std::string_view text, const std::string* key) {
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
  std::size_t kept = 0;  // octets of the subfields as stored, codes and delimiters aside
  const char* const p = all.data();
  const std::size_t size = all.size();
  for (std::size_t at = 0; at < size;) {
    if (at + 1 >= size) return false;
    const char code = p[at + 1];
    if (code == ' ' || code == kDelimiter || code == '6') return false;
    const void* next = at + 2 < size ? std::memchr(p + at + 2, kDelimiter, size - at - 2) : nullptr;
    const std::size_t end = next != nullptr ? static_cast<std::size_t>(static_cast<const char*>(next) - p) : size;
    // The subfield's text without outer blanks.
    std::size_t from = at + 2;
    std::size_t to = end;
    while (from < to && p[from] == ' ') ++from;
    while (to > from && p[to - 1] == ' ') --to;
    if (from == to) return false;
    kept += to - from;
    subs.push_back({code, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)});
    at = end;
  }

  // The indicators as stored, and the key of the field under them.
  std::string& indicators = bulkIndicators_;
  if (indicators.size() != 2) indicators.assign(2, ' ');  // kept across fields: set in place
  for (std::size_t i = 0; i < 2; ++i)
    indicators[i] = i < indicatorsIn.size() && isIndicatorChar(indicatorsIn[i]) ? indicatorsIn[i] : ' ';
  const std::int16_t added = bulkAppendField(tag, false, key != nullptr ? *key : bulkOrderKey(tag, indicators, text));
  if (added < 0) return false;

  // The subfields, as the split adds them: the first one stored, each further one inserted
  // after the last and placed by the subfield-order test. The pattern is the field's throughout.
  FldEntry& f = fields_[static_cast<std::size_t>(added)];
  BulkOrder order;
  if (!ignoreSfdOrder_) bulkSettleOrder(order);
  const std::size_t count = subs.size();
  // A subfield text stored without its outer blanks.
  const bool trimmed = kept + 2 * count != size;
  bool seenT = false;
  bool moved = false;  // a subfield the order test moved
  splittingField_ = true;
  for (std::size_t i = 0; i < count; ++i) {
    const char code = subs[i].code;
    const std::string_view t = all.substr(subs[i].from, subs[i].length);
    const std::int16_t point = f.LastSfd;
    if (i == 0) {
      storeFirstSubfieldIn(f, &order, std::string_view(&subs[i].code, 1), t);
    } else {
      f.Changed = true;
      sfdTopArmed_ = sfdBottomArmed_ = false;
      const std::int16_t slot = takeSubfieldSlot(f);
      SfdEntry& e = f.Subfields[static_cast<std::size_t>(slot)];
      // The $t scan reaches the last subfield, so it sees every one stored.
      const bool tRule = seenT && order.pattern != nullptr && bulkHoldsCode(order.pattern->RepeatedCodes, code);
      bulkOrderGroup(order, code, tRule, e);
      e.Code.push_back(code);
      e.Text.append(t);
      noteNormSource(e, 3);
      setSfdPointer(slot);
      // Linked after the last subfield, which has none after it.
      e.PrevSfd = point;
      f.Subfields[static_cast<std::size_t>(point)].NextSfd = slot;
      f.LastSfd = slot;
      if (!bulkSurelyInOrder(order, f, point, code, tRule)) {
        placeInsertedSubfield(true);
        moved = moved || f.LastSfd != slot;
        if (order.pattern != nullptr) bulkSettleOrder(order);
      }
    }
    if (code == 't') seenT = true;
  }
  splittingField_ = false;
  // Keyed by the text as stored where the split trimmed or moved what the key reads.
  if (key == nullptr && (trimmed || moved) && rekeyFromStoredText(added, indicators, text))
    placeAgain(added, false, false);
  return true;
}

void Utf8MarcRecordClass::bulkSettleOrder(BulkOrder& order) {
  // The pattern owed for the field in hand is selected by its tag as it stands.
  std::size_t noted = bulkPatternNoted_.size();  // the tag's slot when the selection may be noted
  if (sfdPatternOwed_ && fldPointer_ >= 0 && fldPointer_ < FldCount()) {
    const std::string& tag = cur().Tag;
    const auto octet = [&tag](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[i])); };
    const int format = marcRecordFormat_.size() == 1 ? static_cast<unsigned char>(marcRecordFormat_[0]) : -1;
    if (tag.size() == 3 && sfdPatternOwedTag_ == (octet(0) | octet(1) << 8 | octet(2) << 16) &&
        sfdPatternOwedFormat_ == format) {
      sfdPatternOwed_ = false;
      const int group = GroupOfFormat(marcRecordFormat_);
      const bool same = group == selectedPatternGroup_ && selectedPatternVersion_ == sfdPatternsVersion_ &&
                        sameOctets(tag, selectedPatternTag_);
      if (bulkSettleByTable_ && isThreeDigitTag(tag)) {
        if (bulkPatternGroup_ != group || bulkPatternVersion_ != sfdPatternsVersion_) {
          bulkPatternNoted_.fill(0);
          bulkPatternGroup_ = group;
          bulkPatternVersion_ = sfdPatternsVersion_;
        }
        const std::size_t slot = static_cast<std::size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'));
        // A slot not noted since the patterns changed may point at a table freed with them.
        const bool known = bulkPatternNoted_[slot] != 0;
        const SfdCodeGroups* table = known ? bulkPatternOfTag_[slot] : nullptr;
        const SfdOrderPattern* pattern = table != nullptr ? table->pattern.get() : nullptr;
        if (known && (!same || currentSfdOrderPattern_.get() == pattern)) {
          if (!same) {
            // What the selection sets, taken from the tag's noted table.
            selectedPatternGroup_ = group;
            selectedPatternVersion_ = sfdPatternsVersion_;
            if (selectedPatternTag_.size() == 3) {
              char* to = selectedPatternTag_.data();
              to[0] = tag[0];
              to[1] = tag[1];
              to[2] = tag[2];
            } else {
              selectedPatternTag_ = tag;
            }
            if (currentSfdOrderPattern_.get() != pattern) {
              if (table != nullptr)
                currentSfdOrderPattern_ = table->pattern;
              else
                currentSfdOrderPattern_.reset();
            }
          }
          order.pattern = table != nullptr ? pattern : &CurrentSfdOrderPattern();
          order.table = table;
          return;
        }
        if (!same) noted = slot;
      }
      selectSfdOrderPatternIn(group, tag);
    }
  }
  order.pattern = &CurrentSfdOrderPattern();
  order.table = currentSfdOrderPattern_ ? &sfdCodeGroups(currentSfdOrderPattern_) : nullptr;
  if (noted < bulkPatternNoted_.size()) {
    bulkPatternOfTag_[noted] = order.table;
    bulkPatternNoted_[noted] = order.table != nullptr ? 1 : 2;
  }
}

void Utf8MarcRecordClass::bulkOrderGroup(const BulkOrder& order, char code, bool tRule, SfdEntry& e) const {
  // FindSfdOrderGroup of a one-octet code: the pattern's code table gives the group.
  e.OrderValue1 = 1;
  e.OrderValue2 = kLeadFirst;
  if (order.table == nullptr) return;
  const auto at = static_cast<unsigned char>(code);
  const std::int16_t found = tRule ? order.table->withT[at] : order.table->first[at];
  if (found < 0) return;
  const SfdOrderGroup& g = order.pattern->Groups[static_cast<std::size_t>(found)];
  e.OrderValue1 = found;
  e.OrderValue2 = g.Kind;
  e.OrderPattern = g.Codes;
}

bool Utf8MarcRecordClass::bulkSurelyInOrder(const BulkOrder& order, const FldEntry& f, std::int16_t prev, char c,
                                            bool afterT) const {
  // SfdOrderTest of the last subfield (after prev, none after it) by the code table: 0 where
  // it would be; false leaves the decision to the test itself.
  if (ignoreSfdOrder_) return true;
  if (order.pattern == nullptr || order.pattern->Groups.empty()) return order.pattern != nullptr;
  if (order.table == nullptr || !sfdOrderTestByTable_) return false;
  const std::string& prevCode = f.Subfields[static_cast<std::size_t>(prev)].Code;
  if (prevCode.size() != 1) return false;
  const char p = prevCode[0];
  if (p == 'k' && c == 'l') return false;
  const SfdOrderPattern& pattern = *order.pattern;
  const std::size_t last = pattern.Groups.size() - 1;
  const auto groupOf = [&pattern, &order, last](char x, bool tRule) {
    const auto at = static_cast<unsigned char>(x);
    const std::int16_t g = tRule ? order.table->withT[at] : order.table->first[at];
    if (g < 0 || static_cast<std::size_t>(g) >= last) return last;
    if (tRule && pattern.Groups[static_cast<std::size_t>(g)].Codes.find('t') == std::string::npos) return last;
    return static_cast<std::size_t>(g);
  };
  const std::size_t gs = groupOf(c, afterT);
  const std::size_t gp = groupOf(p, afterT && bulkHoldsCode(pattern.RepeatedCodes, p));
  if (gs < gp) return false;
  if (gs == gp && gs > 0) {
    const SfdOrderGroup& g = pattern.Groups[gs];
    if (g.Kind == kInOrder) {
      const std::size_t pc = g.Codes.find(c);
      const std::size_t pp = g.Codes.find(p);
      if (pc != std::string::npos && pp != std::string::npos && pc < pp) return false;
    } else if (g.Kind == kLeadFirst) {
      if (c != p && !g.Codes.empty() && c == g.Codes[0]) return false;
    }
  }
  return true;
}
