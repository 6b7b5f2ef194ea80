// The record's input and output character sets, the whole-record retranslation between them,
// the detection member and the character-set steps of the load.
//
// Every whole-record walk works in two phases: it computes the new texts of all fields first
// and replaces fields only after that, so an error raised by a translation leaves the record
// untouched; setCharacterSetOut then restores the character-set state and lets the error go on.
#include <algorithm>

#include "marc/character_set_detection.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/error.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

bool isSetCode(char c) { return c == 'V' || c == 'O' || c == 'M' || c == 'U' || c == 'L'; }

}  // namespace

// ---- Input and output sets ---------------------------------------------------------------------

std::string Utf8MarcRecordClass::CharacterSetIn() const {
  return characterSetInLoaded_.empty() ? characterSetInDeclared_ : characterSetInLoaded_;
}

void Utf8MarcRecordClass::setCharacterSetIn(const std::string& value) {
  const char c = value.empty() ? '\0' : value[0];
  if (!isSetCode(c)) platform::raiseInvalidProperty(kSource, "CharacterSetIn");
  characterSetInDeclared_ = std::string(1, c);
}

void Utf8MarcRecordClass::setCharacterSetOut(const std::string& value) {
  // The record is first taken as it would be written (leader 22-23 become "00"); the limits of
  // the record string are not enforced here, so a load never raises for them.
  TakeRecordAsWritten();
  const std::string trimmed = platform::asciiUpper(platform::Trim(value));
  char c = trimmed.empty() ? '\0' : trimmed[0];
  if (c == 'Y') c = 'M';
  if (!isSetCode(c))
    platform::raise(platform::kInvalidPropertyValue, kSource, "Invalid value for CharacterSetOut property: " + value);

  const std::string previous = characterSetOut_;
  const std::string loaded = characterSetInLoaded_;
  const bool wasUtf8 = isUtf8_;
  const bool wasUtf8Lc = isUtf8Lc_;
  const bool wasTranslated = marcRecordTranslated_;
  const std::string wasUnderL = textsUnderL_;

  characterSetOut_ = std::string(1, c);
  isUtf8_ = c == 'U';
  if (c == 'U') isUtf8Lc_ = value == "ULC";

  const bool present = !marcRecordIn_.empty() || isNewRecord_;
  if (!present) {
    if (c == 'L') textsUnderL_ = "L";
    return;
  }
  if (previous == characterSetOut_) return;

  // Nothing converts into Windows-1252: a record moved into "L" keeps its texts in the set they
  // were in (MARC-8 when they were UTF-8), and the next change translates from that set. Only a
  // record loaded or begun under "L" holds Windows-1252 text.
  const std::string from = previous == "L" ? textsUnderL_ : previous;
  characterSetInLoaded_ = from;
  try {
    RetranslateRecord();
  } catch (...) {
    characterSetOut_ = previous;
    characterSetInLoaded_ = loaded;
    isUtf8_ = wasUtf8;
    isUtf8Lc_ = wasUtf8Lc;
    marcRecordTranslated_ = wasTranslated;
    textsUnderL_ = wasUnderL;
    throw;
  }
  characterSetInLoaded_ = loaded;
  if (c == 'L') textsUnderL_ = from == "U" ? "M" : from;
}

// ---- Retranslation dispatch --------------------------------------------------------------------

void Utf8MarcRecordClass::RetranslateRecord() {
  marcRecordTranslated_ = false;
  const char from = characterSetInLoaded_.empty() ? ' ' : characterSetInLoaded_[0];
  const char to = characterSetOut_[0];
  if (from == to) return;
  switch (from) {
    case 'M':
      if (to == 'O') TranslateRecordMarc2Oclc();
      if (to == 'V') TranslateRecordMarc2Voyager();
      if (to == 'U') TranslateRecordMarc2Utf8();
      break;
    case 'O':
      if (to == 'M') TranslateRecordOclc2Marc();
      if (to == 'V') TranslateRecordOclc2Voyager();
      if (to == 'U') TranslateRecordMarc2Utf8();
      break;
    case 'V':
      if (to == 'M') TranslateRecordVoyager2Marc();
      if (to == 'O') TranslateRecordVoyager2Oclc();
      if (to == 'U') TranslateRecordMarc2Utf8();
      break;
    case 'U':
      TranslateRecordUtf82Marc();
      break;
    case 'L':
      if (to == 'U')
        TranslateRecordMsoftAscii2Utf8();
      else
        TranslateRecordMsoftAscii2Marc();
      break;
    default:
      break;
  }
  // From an 8-bit set into "L" nothing is converted: the texts keep their set.
}

void Utf8MarcRecordClass::TranslateRecordMarc2Oclc() {
  SetUpTranslation(0);
  TranslateRecordThroughTable();
}

void Utf8MarcRecordClass::TranslateRecordMarc2Voyager() {
  SetUpTranslation(1);
  TranslateRecordThroughTable();
}

void Utf8MarcRecordClass::TranslateRecordOclc2Marc() {
  SetUpTranslation(2);
  TranslateRecordThroughTable();
}

void Utf8MarcRecordClass::TranslateRecordOclc2Voyager() {
  SetUpTranslation(3);
  TranslateRecordThroughTable();
}

// A record begun with NewRecord is translated like a loaded one.
void Utf8MarcRecordClass::TranslateRecordVoyager2Marc() {
  SetUpTranslation(4);
  TranslateRecordThroughTable();
}

void Utf8MarcRecordClass::TranslateRecordVoyager2Oclc() {
  SetUpTranslation(5);
  TranslateRecordThroughTable();
}

// TranslateRecordMarc2Utf8 and TranslateRecordUtf82Marc (the output set, "L" included) are in
// utf8_marc_record_marc8_to_utf8.cpp and utf8_marc_record_utf8_to_marc8.cpp.

// ---- Whole-record walks ------------------------------------------------------------------------

std::vector<std::int16_t> Utf8MarcRecordClass::LiveFieldsInOrder() const {
  std::vector<std::int16_t> order;
  order.reserve(fields_.size());
  const std::int16_t count = FldCount();
  for (std::int16_t i = fldFirst_; i >= 0 && i < count; i = fields_[static_cast<std::size_t>(i)].NextFld) {
    if (!fields_[static_cast<std::size_t>(i)].Deleted) order.push_back(i);
    if (order.size() > static_cast<std::size_t>(count)) break;  // a broken link never loops
  }
  return order;
}

void Utf8MarcRecordClass::ApplyFieldTextChanges(const std::vector<FieldTextChange>& changes) {
  for (const FieldTextChange& change : changes) {
    setFldPointer(change.Field);
    if (!hasField()) continue;
    const FldEntry& f = cur();
    const std::string tag = f.Tag;
    const std::string indicators = f.Indicators;
    FldChange(tag, indicators, change.Text);
    marcRecordTranslated_ = true;
  }
}

void Utf8MarcRecordClass::DeleteFieldsTagged(const std::string& tag) {
  // Most records hold no such field: the walk in list order only when some entry has the tag.
  const std::string_view t = tag;
  if (std::none_of(fields_.begin(), fields_.end(), [t](const FldEntry& f) { return sameOctets(f.Tag, t); })) return;
  for (std::int16_t i : LiveFieldsInOrder()) {
    if (fields_[static_cast<std::size_t>(i)].Tag != tag) continue;
    setFldPointer(i);
    FldDelete();
  }
}

void Utf8MarcRecordClass::TranslateRecordThroughTable() {
  std::vector<FieldTextChange> changes;
  for (std::int16_t i : LiveFieldsInOrder()) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    if (f.IsControl) continue;
    std::string text = fieldText(f);
    bool changed = false;
    if (f.Tag == "880" && text.find(kEscape) != std::string::npos)
      Translate880FieldText(text, changed);
    else
      TranslateTextThroughTable(text, changed);
    if (changed) changes.push_back({i, std::move(text)});
  }
  ApplyFieldTextChanges(changes);
  // The walk ends past the last field.
  setFldPointer(-1);
  clearArmed();
}

void Utf8MarcRecordClass::TranslateRecordMsoftAscii2Marc() {
  if (translationTableName_ != "L2M") {
    translationTableName_ = "L2M";
    translationTable_ = nullptr;
  }
  TranslateRecordThroughTable();
}

void Utf8MarcRecordClass::TranslateRecordMsoftAscii2Utf8() {
  const std::int16_t cursor = fldPointer_;
  const bool wasUtf8 = isUtf8_;
  std::vector<FieldTextChange> changes;
  isUtf8_ = true;
  try {
    for (std::int16_t i : LiveFieldsInOrder()) {
      const FldEntry& f = fields_[static_cast<std::size_t>(i)];
      if (f.Tag == "005" || f.Tag == "006" || f.Tag == "007" || f.Tag == "008") continue;
      const std::string text = fieldText(f);
      std::string converted = MsoftAscii2Marc(text);
      if (converted != text) changes.push_back({i, std::move(converted)});
    }
  } catch (...) {
    isUtf8_ = wasUtf8;
    throw;
  }
  ApplyFieldTextChanges(changes);
  DeleteFieldsTagged("066");
  if (leader_.size() > 9) leader_[9] = 'a';
  setFldPointer(cursor);
  isUtf8_ = wasUtf8;
}

// ---- Subfield texts stored where they stand ----------------------------------------------------

// Subfields in slots 0..SfdHigh linked one after the other, none deleted, each coded by one
// printable octet other than 6: a split of the field's text with other texts (each standing as
// the split stores it) stores the same codes in the same slots, placed as the first split placed
// them. Fields before 011 keep outer blanks, and an 880 or a $6 is placed by its link.
bool Utf8MarcRecordClass::subfieldsReplaceableInPlace(const FldEntry& f) const {
  if (!textsInPlaceAtLoad_ || eagerNormForms_ || f.Deleted || f.IsControl || f.Indicators.size() != 2) return false;
  if (!isThreeDigitTag(f.Tag) || compareBytes(f.Tag, "011") < 0 || sameOctets(f.Tag, "880")) return false;
  if (f.SfdHigh < 0 || f.FirstSfd != 0 || f.LastSfd != f.SfdHigh || !f.OrderKey6.empty()) return false;
  if (static_cast<std::size_t>(f.SfdHigh) >= f.Subfields.size()) return false;
  for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(j)];
    if (s.Deleted || s.PrevSfd != j - 1 || s.NextSfd != (j == f.SfdHigh ? -1 : j + 1) || s.Code.size() != 1)
      return false;
    const auto c = static_cast<unsigned char>(s.Code[0]);
    if (c <= 0x20 || c >= 0x7F || c == '6') return false;
  }
  return true;
}

std::string& Utf8MarcRecordClass::nextSlotText() {
  if (slotTextsUsed_ == slotTexts_.size()) slotTexts_.emplace_back();
  std::string& t = slotTexts_[slotTextsUsed_++];
  t.clear();
  return t;
}

bool Utf8MarcRecordClass::slotTextStandsAsSplit(std::string_view text) {
  return !text.empty() && text.front() != ' ' && text.back() != ' ' && text.find(kDelimiter) == std::string_view::npos;
}

std::string Utf8MarcRecordClass::joinedSlotTexts(const FldEntry& f, std::int32_t firstText) const {
  std::string out;
  for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
    out += kDelimiter;
    out += f.Subfields[static_cast<std::size_t>(j)].Code;
    out += slotTexts_[static_cast<std::size_t>(firstText + j)];
  }
  return out;
}

bool Utf8MarcRecordClass::replaceSubfieldTextsInPlace(std::int16_t field, std::int32_t firstText) {
  FldEntry& f = fields_[static_cast<std::size_t>(field)];
  // The replace keeps the field where it stands only under the same key; its key and pattern
  // selection as the replace makes them.
  if (orderKeyReadsText(f.Tag, f.Indicators, false)) {
    std::string k;
    std::string s;
    splitKey(FldOrderKey(f.Tag, f.Indicators, joinedSlotTexts(f, firstText)), k, s);
    if (k != f.OrderKey || s != f.OrderKey6) return false;
  }
  SelectSfdOrderPattern(f.Tag);
  f.Changed = true;
  noteOrderKey(f.OrderKey);
  // Each slot as the split stores it again: code, order values and links as they are.
  for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
    SfdEntry& s = f.Subfields[static_cast<std::size_t>(j)];
    s.Text.swap(slotTexts_[static_cast<std::size_t>(firstText + j)]);
    s.Norm.clear();
    s.NormNaco.clear();
    s.NormFrom = NormSource{};
    s.Boolean1 = s.Boolean2 = false;
    noteNormSource(s, j == 0 ? 2 : 3);
    if (j == 0 && charObject_.NormalizationScheme() != normalizationScheme_)
      charObject_.setNormalizationScheme(normalizationScheme_);
  }
  return true;
}

void Utf8MarcRecordClass::applySubfieldTextsChanges(std::vector<SubfieldTextsChange>& changes, bool translated) {
  for (SubfieldTextsChange& change : changes) {
    setFldPointer(change.Field);
    if (!hasField()) continue;
    if (change.FirstText >= 0) {
      if (replaceSubfieldTextsInPlace(change.Field, change.FirstText)) {
        if (translated) marcRecordTranslated_ = true;
        continue;
      }
      change.Text = joinedSlotTexts(cur(), change.FirstText);
    }
    const bool replacing = replacingConvertedTexts_;
    replacingConvertedTexts_ = true;
    if (translated) {
      const std::string tag = cur().Tag;
      const std::string indicators = cur().Indicators;
      FldChange(tag, indicators, change.Text);
      marcRecordTranslated_ = true;
    } else {
      setFldText(change.Text);
    }
    replacingConvertedTexts_ = replacing;
  }
  slotTextsUsed_ = 0;
}

// ---- Detection ---------------------------------------------------------------------------------

std::string Utf8MarcRecordClass::CharacterizeCharacterSet(const std::string& sMarcRecord) const {
  if (!sMarcRecord.empty()) return marc::CharacterizeRecordString(sMarcRecord);
  // The stored record: its encoding scheme as loaded decides "U"; the census skips the leader.
  if (characterEncodingScheme_ == "a") return "U";
  if (marcRecordIn_.size() > 9 && marcRecordIn_[9] == 'a') {
    std::string copy = marcRecordIn_;
    copy[9] = ' ';
    return marc::CharacterizeRecordString(copy);
  }
  return marc::CharacterizeRecordString(marcRecordIn_);
}

// ---- Character-set steps of the load -----------------------------------------------------------

void Utf8MarcRecordClass::CharacterSetsAtLoadStart() {
  characterEncodingScheme_ = " ";
  isNewRecord_ = false;
  marcRecordTranslated_ = false;
  marcRecordIn_.clear();
}

std::string Utf8MarcRecordClass::CharacterSetsAfterFormatTest(const std::string& record) {
  std::string effective = characterSetInDeclared_;
  characterEncodingScheme_ = record.size() > 9 ? record.substr(9, 1) : std::string(" ");
  if (characterEncodingScheme_ == "a") {
    effective = "U";
  } else if (effective == "U") {
    switch (marc::DetectedLetter(CharacterizeCharacterSet(record))) {
      case 'X': effective = "V"; break;
      case 'Y': effective = "M"; break;
      case 'O': effective = "O"; break;
      case 'V': effective = "V"; break;
      default: effective = "M"; break;
    }
  }
  characterSetInLoaded_ = effective;
  // "ULC" only while the output set is "U": the LC-pattern flag outlives other output sets.
  const std::string callerOutput = characterSetOut_ == "U" && isUtf8Lc_ ? std::string("ULC") : characterSetOut_;
  // No record is present here, so this only sets the code and the flags.
  setCharacterSetOut(effective);
  return callerOutput;
}

void Utf8MarcRecordClass::CharacterSetsAfterParse(const std::string& callerOutputSet) {
  // The load moves the cursor afterwards: the walks below may store texts in place.
  // Every field text a step replaces is a converted text of the load (in whichever direction).
  struct InPlaceScope {
    Utf8MarcRecordClass& r;
    explicit InPlaceScope(Utf8MarcRecordClass& record) : r(record) {
      r.textsInPlaceAtLoad_ = r.replaceTextsInPlace_;
      r.replacingConvertedTexts_ = true;
    }
    ~InPlaceScope() {
      r.textsInPlaceAtLoad_ = false;
      r.replacingConvertedTexts_ = false;
      r.slotTextsUsed_ = 0;
    }
  } scope(*this);
  linkChangedAtLoad_ = false;
  if (characterSetInLoaded_ == "U") {
    // Decomposed for the set the caller holds the record in.
    decomposeForSet_ = callerOutputSet;
    try {
      DecomposeUnicodeCharactersInRecord();
    } catch (...) {
      decomposeForSet_.clear();
      throw;
    }
    decomposeForSet_.clear();
  }
  if (callerOutputSet != characterSetOut_) setCharacterSetOut(callerOutputSet);
  if (linkChangedAtLoad_) addFieldsAgainAsLoaded();
  linkChangedAtLoad_ = false;
}
