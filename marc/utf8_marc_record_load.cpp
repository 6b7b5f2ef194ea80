// Loading a record string into the object, writing it back, and new records.
#include <array>
#include <cstdio>
#include <cstring>

#include "marc/field_spans.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/clock.h"
#include "platform/error.h"

using marc_record_internal::kEndOfField;
using marc_record_internal::kEndOfRecord;
using marc_record_internal::kSource;
using marc_record_internal::directoryEntryNumbers;
using marc_record_internal::numberField;

namespace {

// U+02BE (CA BE) becomes U+02BC (CA BC) in place from position from on; lengths do not change.
void replaceRightHalfRing(std::string& text, std::size_t from = 0) {
  for (std::size_t i = text.find("\xCA\xBE", from); i != std::string::npos; i = text.find("\xCA\xBE", i + 2))
    text[i + 1] = '\xBC';
}

// The octets of a field's text as a write puts it: a control field's one text, or delimiter,
// code and text of each subfield that is not deleted; 0 when the field is not written (no
// text, or a link past the slots in use).
std::size_t writtenTextLength(const Utf8MarcRecordClass::FldEntry& f) {
  if (f.IsControl)
    return f.FirstSfd < 0 ? 0 : f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text.size();
  std::size_t length = 0;
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh) return 0;
    const Utf8MarcRecordClass::SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) length += 1 + s.Code.size() + s.Text.size();
    i = s.NextSfd;
  }
  return length;
}

// Writes the text writtenTextLength measured at at; returns the end.
char* writeFieldText(char* at, const Utf8MarcRecordClass::FldEntry& f) {
  const auto put = [&at](const std::string& octets) {
    std::memcpy(at, octets.data(), octets.size());
    at += octets.size();
  };
  if (f.IsControl) {
    put(f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text);
    return at;
  }
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    const Utf8MarcRecordClass::SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) {
      *at++ = marc_record_internal::kDelimiter;
      if (s.Code.size() == 1)
        *at++ = s.Code[0];
      else
        put(s.Code);
      put(s.Text);
    }
    i = s.NextSfd;
  }
  return at;
}

// The last four or five decimal digits of value, zero-padded, written at `at` two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();
void writeFourDigits(char* at, std::size_t value) {
  value %= 10000;
  std::memcpy(at, kDigitPairs.data() + 2 * (value / 100), 2);
  std::memcpy(at + 2, kDigitPairs.data() + 2 * (value % 100), 2);
}
void writeFiveDigits(char* at, std::size_t value) {
  value %= 100000;
  at[0] = static_cast<char>('0' + value / 10000);
  writeFourDigits(at + 1, value);
}

// Sets a string kept across loads to text: emptied and appended to, which keeps its room.
void setKept(std::string& s, std::string_view text) {
  s.clear();
  s.append(text);
}

// 0-based position of the last "45" of a leader that touches neither the record length (00-04)
// nor the base address (12-16); npos when there is none.
std::size_t lastEntryMapCandidate(std::string_view leader) {
  for (std::size_t at = leader.rfind("45"); at != std::string_view::npos; at = at == 0 ? std::string_view::npos : leader.rfind("45", at - 1)) {
    const bool inLength = at <= 4;
    const bool inBase = at + 1 >= 12 && at <= 16;
    if (!inLength && !inBase) return at;
  }
  return std::string_view::npos;
}

}  // namespace

void Utf8MarcRecordClass::setMarcRecordIn(const std::string& record) {
  // Reset.
  CharacterSetsAtLoadStart();
  leader_.clear();
  directory_.clear();
  recordData_.clear();
  loadedSpansSound_ = false;
  ClearFieldList();  // an empty record has no current field or subfield
  isAuthority_ = false;
  fldsWithSfdsOutOfOrder_.clear();
  marcRecordModified_ = fldsOutOfOrder_ = subfieldsOutOfOrder_ = false;
  fldOrderChanged_ = sfdOrderChanged_ = false;
  if (record.empty()) return;

  // Leader repair, only of a string that fails as it stands: the entry map's "45" moves to
  // leader 20-21. A "45" of the record length or the base address is no entry map.
  std::string repaired;
  const std::string* in = &record;  // the string loaded: the record or its repaired copy
  if (!IsMarc(record)) {
    const std::string failure = isMarcErrorText_;
    const std::size_t fortyFive = lastEntryMapCandidate(std::string_view(record).substr(0, 24));
    bool accepted = false;
    if (fortyFive != std::string::npos && fortyFive < 20) {
      repaired = record;
      repaired.insert(fortyFive, 20 - fortyFive, ' ');
      accepted = IsMarc(repaired);
      in = &repaired;
    }
    if (!accepted) {
      isMarcErrorText_ = failure;
      leader_ = record.substr(0, 24);
      FldChangedClearAll();
      return;
    }
  }

  fldPointer_ = sfdPointer_ = 0;
  leader_.assign(*in, 0, 24);
  isAuthority_ = leader_[6] == 'z';
  marcRecordFormat_ = SetFormatCode(leader_);
  MakeOrderRulesReady(marcRecordFormat_);
  const std::string requestedOutput = CharacterSetsAfterFormatTest(*in);

  marcRecordIn_ = *in;
  const std::size_t base = numberField(std::string_view(leader_).substr(12, 5));
  // Assigned, not built and moved: the strings keep their room across loads.
  if (base > 25) directory_.assign(marcRecordIn_, 24, base - 25);
  if (base < marcRecordIn_.size()) recordData_.assign(marcRecordIn_, base, marcRecordIn_.size() - 1 - base);
  if (characterSetInLoaded_ == "U" && !keepRightHalfRing_) replaceRightHalfRing(recordData_);

  // A load into UTF-8 from an 8-bit set converts the fields as it stores them, where that
  // stores what the load followed by the whole-record retranslation stores.
  const char loadedSet = characterSetInLoaded_.empty() ? ' ' : characterSetInLoaded_[0];
  const bool convert = convertAtLoad_ && (requestedOutput == "U" || requestedOutput == "ULC") &&
                       (loadedSet == 'M' || loadedSet == 'O' || loadedSet == 'V');
  ParseDirectory(convert ? &requestedOutput : nullptr);
  CharacterSetsAfterParse(requestedOutput);
  convertedAtLoad_.clear();
  translatedAtLoad_ = false;
  CheckRecordModified();
  FldMoveFirst(true);
  FldChangedClearAll();
}

void Utf8MarcRecordClass::ParseDirectory(const std::string* convertTo) {
  loadingFields_ = true;
  ClearFieldList();
  fields_.reserve(directory_.size() / 12);
  convertedAtLoad_.clear();
  translatedAtLoad_ = false;
  LoadConversion conversion;
  if (convertTo != nullptr) {
    conversion.active = true;
    conversion.inputSet = characterSetOut_;
    conversion.inputUtf8 = isUtf8_;
    conversion.inputUtf8Lc = isUtf8Lc_;
    conversion.utf8Lc = *convertTo == "ULC";
  }
  // A field's tag, indicators and text as the adders take them, in strings kept across loads.
  std::string& tag = loadTag_;
  std::string& indicators = loadIndicators_;
  std::string& text = loadText_;
  const std::string_view directory = directory_;
  // Each field read as far as its terminator, also where the directory is one octet off.
  FieldSpanReader spans;
  spans.reset(directory, recordData_);
  for (std::size_t at = 0; at < directory.size(); at += 12) {
    const std::string_view entry = directory.substr(at, 12);
    std::size_t length = 0;
    std::size_t start = 0;
    directoryEntryNumbers(entry, length, start);
    if (length < 2 && !spans.readsShortEntry(at / 12, start)) continue;
    if (tag.size() == 3 && entry.size() >= 3) {
      tag[0] = entry[0];  // kept from the last entry: the octets set in place
      tag[1] = entry[1];
      tag[2] = entry[2];
    } else {
      setKept(tag, entry.substr(0, 3));
    }
    unsigned damage = 0;
    const std::string_view field = spans.read(at / 12, start, length, spanFieldOf(tag), loadJoined_, damage);
    const std::int16_t before = FldCount();
    // A field of letters whose octets hold no delimiter came as a control field.
    if ((tag.size() >= 2 && tag[0] == '0' && tag[1] == '0') ||
        ((field.size() < 3 || field[2] != marc_record_internal::kDelimiter) &&
         marc_record_internal::isAlphabeticTag(tag) &&
         field.find(marc_record_internal::kDelimiter) == std::string_view::npos)) {
      setKept(text, field);
      if (!bulkLoad_ || !bulkAddControlField(tag, text)) fieldAdd(tag, {}, text, false, nullptr, true);
      if (tag == "008") fld008Length_ = static_cast<std::int16_t>(field.size());
    } else {
      const std::string_view body = field.size() > 2 ? field.substr(2) : std::string_view();
      if (!conversion.active || !AddFieldConverting(conversion, tag, field.substr(0, 2), body)) {
        // The bulk load reads the record's own octets; fieldAdd takes copies.
        if (!bulkLoad_ || !bulkAddDataField(tag, field.substr(0, 2), body, nullptr)) {
          setKept(indicators, field.substr(0, 2));
          setKept(text, body);
          fieldAdd(tag, indicators, text, false, nullptr, true);
        }
      }
    }
    if (FldCount() > before) setKept(fields_.back().DirectoryEntry, entry);
  }
  loadedSpansSound_ = spans.allSound();
  loadingFields_ = loadIndexValid_ = linkedIndexValid_ = false;
  firstFieldOfKey_.clear();
  firstFieldOfLink_.clear();
}

void Utf8MarcRecordClass::addFieldsAgainAsLoaded() {
  struct Kept {
    std::string tag, indicators, text, entry;
  };
  std::vector<Kept> kept;
  kept.reserve(fields_.size());
  for (std::int16_t p = fldFirst_; p >= 0; p = fields_[static_cast<std::size_t>(p)].NextFld) {
    if (fields_[static_cast<std::size_t>(p)].Deleted) continue;
    setFldPointer(p);
    const FldEntry& f = fields_[static_cast<std::size_t>(p)];
    kept.push_back({f.Tag, f.Indicators, FldText(), f.DirectoryEntry});
  }
  loadingFields_ = true;
  ClearFieldList();
  for (const Kept& k : kept) {
    const std::int16_t before = FldCount();
    fieldAdd(k.tag, k.indicators, k.text, false, nullptr);
    if (FldCount() > before) fields_.back().DirectoryEntry = k.entry;
  }
  loadingFields_ = loadIndexValid_ = linkedIndexValid_ = false;
  firstFieldOfKey_.clear();
  firstFieldOfLink_.clear();
}

std::string Utf8MarcRecordClass::MarcRecordOut() { return WriteRecordString(true); }

void Utf8MarcRecordClass::TakeLeaderAsWritten() {
  if (leader_.size() < 24) leader_.resize(24, ' ');
  // The entry map: a record written here always loads with its leader as written.
  if (leader_.compare(20, 4, "4500") != 0) leader_.replace(20, 4, "4500");
}

void Utf8MarcRecordClass::TakeRecordAsWritten() {
  // What a write leaves behind without the record string: the cursor set again, the leader.
  if (fields_.empty() || fldFirst_ < 0) return;
  setFldPointer(fldPointer_);
  TakeLeaderAsWritten();
}

std::string Utf8MarcRecordClass::WriteRecordString(bool checkLimits) {
  if (fields_.empty() || fldFirst_ < 0) return {};
  const std::int16_t saved = fldPointer_;

  // Each field's written length first (0: not written), kept across writes; then the record
  // is written once into a string of its size.
  std::vector<std::size_t>& lengths = writeLengths_;
  lengths.clear();
  std::size_t dataSize = 0;
  std::size_t written = 0;
  for (std::int16_t i = fldFirst_; i >= 0 && i < FldCount();) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    i = f.NextFld;
    std::size_t length = 0;
    if (!f.Deleted && f.Tag.size() == 3) {
      // Always terminated: a text that ends in the terminator keeps it over a write and a load.
      if (const std::size_t text = writtenTextLength(f); text > 0) length = f.Indicators.size() + text + 1;
    }
    lengths.push_back(length);
    if (length == 0) continue;
    if (checkLimits && length > 9999)
      platform::raise(platform::comErrorNumber(1002), kSource,
                      "Field " + f.Tag + " is longer than 9999 octets and cannot be written");
    dataSize += length;
    ++written;
  }
  setFldPointer(saved);
  TakeLeaderAsWritten();

  const std::size_t base = 24 + 12 * written + 1;
  const std::size_t total = base + dataSize + 1;
  if (checkLimits && (total > 99999 || base > 99999))
    platform::raise(platform::comErrorNumber(1001), kSource,
                    "Record is longer than 99999 octets and cannot be written");

  std::string& room = writeRoom_;
  if (room.size() < total) room.resize(total);
  char* const record = room.data();
  std::memcpy(record, leader_.data(), 24);  // a longer leader set by a client is written as its first 24
  writeFiveDigits(record, total);
  writeFiveDigits(record + 12, base);
  char* entry = record + 24;
  char* const data = record + base;
  char* at = data;
  std::size_t next = 0;
  for (std::int16_t i = fldFirst_; i >= 0 && i < FldCount();) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    i = f.NextFld;
    const std::size_t length = lengths[next++];
    if (length == 0) continue;
    std::memcpy(entry, f.Tag.data(), 3);
    writeFourDigits(entry + 3, length);
    writeFiveDigits(entry + 7, static_cast<std::size_t>(at - data));
    entry += 12;
    if (f.Indicators.size() == 2) {
      at[0] = f.Indicators[0];
      at[1] = f.Indicators[1];
    } else {
      std::memcpy(at, f.Indicators.data(), f.Indicators.size());
    }
    at = writeFieldText(at + f.Indicators.size(), f);
    *at++ = kEndOfField;
  }
  *entry = kEndOfField;
  *at = kEndOfRecord;
  std::string out(record, total);
  if (isUtf8_ && !keepRightHalfRing_) replaceRightHalfRing(out, base);
  return out;
}

void Utf8MarcRecordClass::NewRecord(const std::string& recordType, const std::string& bibliographicLevel) {
  marcRecordIn_.clear();
  isNewRecord_ = true;
  fldOrderChanged_ = sfdOrderChanged_ = false;
  ClearFieldList();

  if (characterSetOut_ == "L") textsUnderL_ = "L";  // a record begun under "L" holds Windows-1252 text

  leader_ = defaultLeader_;
  const std::string type = recordType.substr(0, 1);
  ChangeLeaderValue(6, type);
  const bool noLevel = type.empty() || std::string_view("wuvxyz").find(type[0]) != std::string_view::npos;
  ChangeLeaderValue(7, noLevel || bibliographicLevel.empty() ? " " : bibliographicLevel.substr(0, 1));
  ChangeLeaderValue(9, isUtf8_ ? "a" : " ");

  marcRecordFormat_ = SetFormatCode("");
  MakeFieldOrderReady(marcRecordFormat_);

  const platform::LocalTime t = platform::localTime(platform::now());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d.0", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const std::string date = std::string(stamp).substr(2, 6);
  FldAdd("005", "", stamp, false);
  FldAdd("008", "", Default008(marcRecordFormat_, date), false);
  if (marcRecordFormat_ == "H") Change008Value(26, date);
}
