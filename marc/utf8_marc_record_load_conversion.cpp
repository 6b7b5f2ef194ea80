// The converting load: fields stored once, already in UTF-8, where that stores what a load in
// the input set followed by the whole-record retranslation stores.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

// Whether a split stores text again as it stands, delimiter, code and text, subfield by
// subfield: no text before the first delimiter, every code one character other than a blank,
// every text non-empty without outer blanks. codes receives the codes; linked whether one is 6.
bool splitsAsItStands(std::string_view text, std::string& codes, bool& linked) {
  codes.clear();
  linked = false;
  if (text.empty() || text[0] != kDelimiter) return false;
  for (std::size_t at = 0; at < text.size();) {
    if (at + 2 >= text.size() || text[at + 1] == ' ') return false;
    codes += text[at + 1];
    linked = linked || text[at + 1] == '6';
    std::size_t end = text.find(kDelimiter, at + 2);
    if (end == std::string_view::npos) end = text.size();
    if (end == at + 2 || text[at + 2] == ' ' || text[end - 1] == ' ') return false;
    at = end;
  }
  return true;
}

}  // namespace

void Utf8MarcRecordClass::UseLoadOutputSet(const LoadConversion& c, bool converted) {
  if (converted) {
    characterSetOut_.assign(1, 'U');
    isUtf8_ = true;
    isUtf8Lc_ = c.utf8Lc;
  } else {
    characterSetOut_ = c.inputSet;
    isUtf8_ = c.inputUtf8;
    isUtf8Lc_ = c.inputUtf8Lc;
  }
}

bool Utf8MarcRecordClass::AddFieldConverting(LoadConversion& c, const std::string& tagIn, std::string_view indicatorsIn,
                                             std::string_view body) {
  if (!isThreeDigitTag(tagIn) || FldCount() >= kMaxFields || body.empty()) return false;
  // The text as the split reads it: the body itself, or after "$a" when it starts without one.
  std::string_view text = body;
  if (body[0] != kDelimiter) {
    c.text.assign({kDelimiter, 'a'});
    c.text += body;
    text = c.text;
  }
  // Every delimiter starts a subfield: only a text with a $6 is linked.
  bool linked = false;
  if (!splitsAsItStands(text, c.codes, linked)) return false;
  // The tag as FldAdd stores it; the fields before 011 keep their blanks and are left as they are.
  const std::string& tag = linked ? (c.linkedTag = storedFieldTag(tagIn, body)) : tagIn;
  if (compareBytes(tag, "011") < 0) return false;

  std::string indicators(indicatorsIn);
  indicators.resize(2, ' ');
  for (char& ch : indicators)
    if (!isIndicatorChar(ch)) ch = ' ';
  std::string& converted = c.converted;
  std::string convertedIndicators;
  bool changed = false;
  bool error = false;
  // A text that reads as itself is not translated only to be found unchanged; one that does not
  // is translated where it stands, into the converted text only when that differs.
  if (!marc8FastPaths_ || !marc2Utf8KeepsField(marcRecordFormat_, tag, indicators, text)) {
    convertedIndicators = indicators;
    // Of the output set the translation reads only whether it is UTF-8 with the LC pattern.
    isUtf8Lc_ = c.utf8Lc;
    bool built = false;
    try {
      // With the fast paths the keep test has found a text that does not read as itself, or one
      // whose nonfiling indicator falls: not looked at again, the latter is built as itself.
      built = marc2Utf8FieldResult(marcRecordFormat_, tag, convertedIndicators, text, changed, error, !marc8FastPaths_);
    } catch (...) {
      isUtf8Lc_ = c.inputUtf8Lc;
      throw;
    }
    isUtf8Lc_ = c.inputUtf8Lc;
    if (built && !sameOctets(xlatResult_, text)) {
      changed = true;
      converted.swap(xlatResult_);
    } else if (changed) {
      converted.assign(text);  // only an indicator was lowered
    }
  }

  // Subfields in their order slots one after the other: the split moved none.
  const auto inSlotOrder = [this] {
    const FldEntry& f = fields_.back();
    for (std::int16_t j = 0; j <= f.SfdHigh; ++j)
      if (f.Subfields[static_cast<std::size_t>(j)].NextSfd != (j == f.SfdHigh ? -1 : j + 1)) return false;
    return f.FirstSfd == (f.SfdHigh >= 0 ? 0 : -1);
  };
  if (!changed) {
    // The retranslation would change nothing, unless the split reorders the texts it reads.
    if (!bulkLoad_ || !bulkAddDataField(tagIn, indicatorsIn, body, nullptr))
      fieldAdd(tagIn, std::string(indicatorsIn), std::string(body), false, nullptr, true);
    if (inSlotOrder()) markConvertedAtLoad();
    return true;
  }
  // The converted field must split into the same codes, keep the tag and take the same key,
  // so that it is stored and placed as the retranslation's replace leaves it.
  bool convertedLinked = false;
  if (!splitsAsItStands(converted, c.convertedCodes, convertedLinked) || !sameOctets(c.convertedCodes, c.codes) ||
      (linked && storedFieldTag(tag, converted) != tag))
    return false;
  // The input text's key can differ only where the translation lowered an indicator or the key
  // reads the text.
  const bool keysMayDiffer =
      !sameOctets(convertedIndicators, indicators) || orderKeyReadsText(tag, indicators, linked);
  // A key that reads neither text nor changed indicators is left to the bulk add, which takes
  // the same key for an unlinked field; linked fields and 880s it leaves to fieldAdd.
  const bool keyAtAdd = !keysMayDiffer && bulkLoad_ && !linked && !sameOctets(tag, "880");
  std::string key;
  if (!keyAtAdd) {
    key = FldOrderKey(tag, convertedIndicators, converted);
    if (keysMayDiffer && FldOrderKey(tag, indicators, std::string(body)) != key) return false;
  } else {
    SelectSfdOrderPattern(tag);  // the pattern choice FldOrderKey makes, which the object keeps
  }
  UseLoadOutputSet(c, true);
  try {
    if (!(keyAtAdd ? bulkAddDataField(tag, convertedIndicators, converted, nullptr)
                   : bulkLoad_ && bulkAddDataField(tag, convertedIndicators, converted, &key))) {
      if (keyAtAdd) {
        // Declined by the bulk add: the key in the input set's state, as FldAdd takes it.
        UseLoadOutputSet(c, false);
        key = FldOrderKey(tag, convertedIndicators, converted);
        UseLoadOutputSet(c, true);
      }
      fieldAdd(tag, convertedIndicators, converted, false, &key, true);
    }
  } catch (...) {
    UseLoadOutputSet(c, false);
    throw;
  }
  UseLoadOutputSet(c, false);
  if (!inSlotOrder()) {
    // The split reorders the subfields, so the retranslation reads other texts: the field is
    // stored again as the input set has it and left to the retranslation.
    FldEntry& f = fields_.back();
    f.Indicators = indicators;
    SplitFieldIntoSubfields(static_cast<std::int16_t>(FldCount() - 1), text);
    return true;
  }
  markConvertedAtLoad();
  translatedAtLoad_ = true;
  return true;
}

void Utf8MarcRecordClass::markConvertedAtLoad() {
  // Sized once for the fields the load has room for, not once per field.
  const std::size_t last = fields_.size() - 1;
  if (convertedAtLoad_.size() <= last) convertedAtLoad_.resize(std::max(last + 1, fields_.capacity()), false);
  convertedAtLoad_[last] = true;
}

