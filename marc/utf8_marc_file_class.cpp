#include "marc/utf8_marc_file_class.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <mutex>
#include <set>

#include "marc/character_set_detection.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kSegmentTestLength = 29;
constexpr std::size_t kStreamBuffer = 1 << 16;
constexpr std::size_t kReadChunk = 1 << 16;

bool isDigitCode(int c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kDirectoryEntryLength = 12;

// Whether kDirectoryEntryLength octets read as a directory entry: a tag of three octets that are
// no terminators, then its length and start, nine digits.
bool directoryEntryAt(std::string_view octets, std::size_t& length, std::size_t& start) {
  for (std::size_t i = 0; i < 3; ++i)
    if (octets[i] == marc_record_internal::kEndOfRecord || octets[i] == marc_record_internal::kEndOfField) return false;
  return marc_record_internal::digitEntryNumbers(octets, length, start);
}

// Whether the octets of a record (its declared length, all of them) hold a directory after its
// leader: whole entries up to a field terminator, that read as this record's. Either the leader's
// base address points just past that terminator, or (a base address damaged or wrong) an entry
// starts at the data's first octet (the first, unless the data's order is not the directory's)
// and no entry runs past the record's length. Digits in a field's text followed by text that reads
// as a leader give none of this: their entries start anywhere, and the field's text goes on where
// the directory would end.
bool directoryStands(std::string_view record) {
  std::size_t e = 24;
  bool atFirstOctet = false;
  std::size_t farthest = 0;  // the end of the farthest span, from the data's first octet
  while (e < record.size() && record[e] != marc_record_internal::kEndOfField) {
    std::size_t length = 0;
    std::size_t start = 0;
    if (e + kDirectoryEntryLength > record.size() ||
        !directoryEntryAt(record.substr(e, kDirectoryEntryLength), length, start))
      return false;
    atFirstOctet = atFirstOctet || start == 0;
    farthest = std::max(farthest, start + length);
    e += kDirectoryEntryLength;
  }
  if (e >= record.size()) return false;
  const std::size_t base = e + 1;
  std::size_t declaredBase = 0;
  bool baseDigits = true;
  for (std::size_t i = 12; i < 17 && baseDigits; ++i) {
    baseDigits = isDigitCode(static_cast<unsigned char>(record[i]));
    declaredBase = declaredBase * 10 + static_cast<std::size_t>(record[i] - '0');
  }
  if (baseDigits && declaredBase == base) return true;
  return atFirstOctet && base + farthest <= record.size();
}

// The decimal number with which a text begins (0 when it begins with no digit).
std::size_t leadingNumber(const std::string& s, std::size_t maxDigits = std::string::npos) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size() && i < maxDigits && isDigitCode(static_cast<unsigned char>(s[i])); ++i)
    n = n * 10 + static_cast<std::size_t>(s[i] - '0');
  return n;
}

// File numbers as the runtime hands them out: the lowest free number from 1.
std::mutex numbersMutex;
std::set<std::int16_t> numbersInUse;

std::int16_t takeFileNumber() {
  std::lock_guard lock(numbersMutex);
  std::int16_t n = 1;
  while (numbersInUse.count(n)) ++n;
  numbersInUse.insert(n);
  return n;
}

void releaseFileNumber(std::int16_t n) {
  std::lock_guard lock(numbersMutex);
  numbersInUse.erase(n);
}

}  // namespace

Utf8MarcFileClass::Utf8MarcFileClass() : detector_(marc::CharacterizeRecordString) {}

Utf8MarcFileClass::~Utf8MarcFileClass() { CloseFile(); }

void Utf8MarcFileClass::setRecordDetector(RecordDetector detector) {
  detector_ = detector ? std::move(detector) : RecordDetector(marc::CharacterizeRecordString);
}

void Utf8MarcFileClass::OpenFile(const std::string& sMarcFileName) {
  marcFileName_ = sMarcFileName;
  recordIndex_ = 0;
  CloseFile();
  endOfFile_ = true;
  pendingEnd_ = 0;  // octets left from before belong to no record of this open
  pendingPos_ = 0;
  pendingBase_ = 0;
  recordOffset_ = -1;
  keepFrom_ = -1;
  recordDamage_.clear();
  readFailed_ = false;
  stopped_ = false;
  if (sMarcFileName.empty()) return;
  if (!reopen() || !TestForSegmentedFile()) {
    CloseFile();
    return;
  }
  endOfFile_ = false;
}

bool Utf8MarcFileClass::reopen() {
  if (file_) std::fclose(file_);
  file_ = std::fopen(platform::resolveExisting(marcFileName_).c_str(), "rb");
  if (!file_) return false;
  std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
  if (fileNumber_ == 0) fileNumber_ = takeFileNumber();
  return true;
}

bool Utf8MarcFileClass::TestForSegmentedFile() {
  fileIsSegmented_ = false;
  std::array<char, kSegmentTestLength> head{};
  if (std::fread(head.data(), 1, head.size(), file_) != head.size()) return false;
  // A segmented file begins with a segment header: five digits (a file of another kind, a PDF
  // say, may have a digit at position 6 too).
  const auto digit = [](char c) { return isDigitCode(static_cast<unsigned char>(c)); };
  fileIsSegmented_ = std::all_of(head.begin(), head.begin() + 6, digit) && !digit(head[10]);
  return reopen();
}

void Utf8MarcFileClass::CloseFile() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (fileNumber_) {
    releaseFileNumber(fileNumber_);
    fileNumber_ = 0;
  }
  endOfFile_ = true;
}

void Utf8MarcFileClass::fail() {
  readFailed_ = true;
  CloseFile();
}

std::size_t Utf8MarcFileClass::lookAhead(std::size_t n) {
  const std::size_t have = pendingEnd_ - pendingPos_;
  if (have >= n || !file_) return have;
  // Consumed octets go once they are at least half the buffer, so each octet moves at most once
  // more on average; those from keepFrom_ on stay.
  std::size_t consumed = pendingPos_;
  if (keepFrom_ >= pendingBase_)
    consumed = std::min(consumed, static_cast<std::size_t>(keepFrom_ - pendingBase_));
  if (consumed > 0 && consumed >= pendingEnd_ / 2) {
    std::memmove(pending_.get(), pending_.get() + consumed, pendingEnd_ - consumed);
    pendingBase_ += static_cast<std::int64_t>(consumed);
    pendingEnd_ -= consumed;
    pendingPos_ -= consumed;
  }
  std::size_t want = std::max(n - have, kReadChunk);
  if (pendingEnd_ + want > pendingCapacity_) {
    const std::size_t capacity = std::max(pendingEnd_ + want, 2 * pendingCapacity_);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (pendingEnd_ > 0) std::memcpy(grown.get(), pending_.get(), pendingEnd_);
    pending_ = std::move(grown);
    pendingCapacity_ = capacity;
  }
  // In pieces, so that the watch is asked at least every piece.
  while (want > 0 && !stopped_) {
    if (watch_ && watch_()) {
      stopped_ = true;
      break;
    }
    const std::size_t got = std::fread(pending_.get() + pendingEnd_, 1, std::min(want, kReadChunk), file_);
    pendingEnd_ += got;
    if (got == 0) break;
    want -= got;
  }
  return pendingEnd_ - pendingPos_;
}

int Utf8MarcFileClass::getOctet() {
  if (lookAhead(1) == 0) return EOF;
  return static_cast<unsigned char>(pending_[pendingPos_++]);
}

bool Utf8MarcFileClass::readOctets(std::string& out, std::size_t n) {
  const std::size_t take = std::min(n, lookAhead(n));
  out.append(pending_.get() + pendingPos_, take);
  pendingPos_ += take;
  return take == n;
}

bool Utf8MarcFileClass::ReadNextRecord(std::string& sRecord, bool /*bDebug*/) {
  const bool read = !stopped_ && ReadRecord(sRecord);
  if (!stopped_) return read;
  // A stopped read keeps nothing of what it had read: the record may be cut anywhere.
  if (read) --recordIndex_;
  sRecord.clear();
  recordDamage_.clear();
  readFailed_ = false;
  CloseFile();
  return false;
}

bool Utf8MarcFileClass::ReadRecord(std::string& sRecord) {
  sRecord.clear();
  endOfFile_ = true;
  readFailed_ = false;
  recordDamage_.clear();
  if (!file_) {
    CloseFile();
    return false;
  }
  if (fileIsSegmented_) return ReadNextSegmentedRecord(sRecord);

  // Line ends and blanks between records are passed over.
  for (;;) {
    if (lookAhead(1) == 0) return endOfPlainFile();
    const char c = pending_[pendingPos_];
    if (c != '\r' && c != '\n' && c != ' ' && c != '\0' && c != '\x1A') break;
    ++pendingPos_;
  }
  std::int64_t start = pendingBase_ + static_cast<std::int64_t>(pendingPos_);
  recordOffset_ = start;  // also names the record a failed read began
  if (!startAt(0).digits) {
    // Octets that cannot start a record: reading goes on at the next record start. Octets that
    // hold a terminator are a damaged record, listed once; other octets (text, a stray digit)
    // are passed over.
    const auto terminator = [](char c) {
      return c == marc_record_internal::kEndOfRecord || c == marc_record_internal::kEndOfField;
    };
    bool damaged = terminator(pending_[pendingPos_]);
    std::size_t next = 1;
    for (; lookAhead(next + 1) > next; ++next) {
      const char c = pending_[pendingPos_ + next];
      if (isDigitCode(static_cast<unsigned char>(c)) && startAt(next).confirmed) break;  // may move the buffer
      damaged = damaged || terminator(c);
      if (!damaged && next >= kReadChunk) {
        // Text passed over is not kept.
        pendingPos_ += next;
        start += static_cast<std::int64_t>(next);
        next = 0;
      }
      if (next + 1 >= kLongestRecordRead) {
        ++next;
        break;
      }
    }
    const bool atEnd = lookAhead(next + 1) <= next;
    if (damaged && (recordIndex_ > 0 || !atEnd)) {
      sRecord.assign(pending_.get() + pendingPos_, next);
      pendingPos_ += next;
      const std::string at = std::to_string(start + static_cast<std::int64_t>(next));
      recordDamage_ = "No record length and leader at the record's start; read up to " +
                      (atEnd                              ? std::string("the end of the file")
                       : next == kLongestRecordRead ? "octet " + at + ", the most octets read as one record"
                                                          : "the next record, at octet " + at);
      endOfFile_ = false;
      ++recordIndex_;
      recordOffset_ = start;
      return true;
    }
    pendingPos_ += next;
    if (atEnd) return endOfPlainFile();
    start += static_cast<std::int64_t>(next);
    recordOffset_ = start;
  }
  std::size_t declared = 0;
  for (std::size_t i = 0; i < 5; ++i)
    declared = declared * 10 + static_cast<std::size_t>(pending_[pendingPos_ + i] - '0');
  const std::size_t length = std::max<std::size_t>(declared, 5);
  // A file that ends first cuts the record at its end.
  const std::size_t have = std::min(length, lookAhead(length));

  // An early terminator: the record ends there and the surplus begins the next one. The same
  // holds where the file ends after the terminator, before the declared length.
  const std::string_view whole(pending_.get() + pendingPos_, have);
  const std::size_t t = whole.find(marc_record_internal::kEndOfRecord);
  // Not where the record ends at its own length and its fields lie past the terminator: that
  // one is damage inside a field, and the record is kept whole. Unless a record begins after
  // the terminator, before that length: then this one was cut inside and is not to swallow it.
  const bool early = t != std::string_view::npos && t + 1 < length &&
                     !(have == length && whole[length - 1] == marc_record_internal::kEndOfRecord &&
                       terminatorInsideFields(whole, t) && nextRecordWithin(length, t + 1) == length);
  std::size_t take = early ? t + 1 : have;
  if (t == std::string_view::npos) {
    // No terminator up to the declared end. Where a record starts there (or one octet before,
    // the lost terminator counted), the length is right and only the terminator is missing.
    // Otherwise the length understates the record, which runs to the next terminator (or to
    // the end of the file), unless a record begins before that: then this one was cut short and
    // ends there.
    if (have == length && startAt(length).leader)
      take = length;
    else if (have == length && length > 6 && startAt(length - 1).leader)
      take = length - 1;
    else
      take = nextRecordWithin(terminatorFrom(have));
  }
  sRecord.assign(pending_.get() + pendingPos_, take);
  pendingPos_ += sRecord.size();
  // The length prefix is rewritten to the cut length.
  if (early) {
    const std::string digits = std::to_string(100000 + (t + 1)).substr(1);
    sRecord.replace(0, 5, digits);
  }

  endOfFile_ = false;
  ++recordIndex_;
  recordOffset_ = start;
  return true;
}

bool Utf8MarcFileClass::terminatorInsideFields(std::string_view record, std::size_t t) {
  // The base address, all digits, and the directory before the terminator.
  if (record.size() < 25) return false;
  std::size_t base = 0;
  for (std::size_t i = 12; i < 17; ++i) {
    if (!isDigitCode(static_cast<unsigned char>(record[i]))) return false;
    base = base * 10 + static_cast<std::size_t>(record[i] - '0');
  }
  if (base < 25 || t < base) return false;
  // Every entry's span within the record, one of them past the terminator.
  bool past = false;
  for (std::size_t e = 24; e + 12 < base; e += 12) {
    std::size_t length = 0;
    std::size_t start = 0;
    if (!marc_record_internal::digitEntryNumbers(record.substr(e, 12), length, start)) return false;
    const std::size_t end = base + start + length;
    if (end > record.size()) return false;
    past = past || (length >= 2 && end > t + 1);
  }
  return past;
}

bool Utf8MarcFileClass::endOfPlainFile() {
  if (std::ferror(file_)) readFailed_ = true;
  CloseFile();
  return false;
}

Utf8MarcFileClass::RecordStart Utf8MarcFileClass::startAt(std::size_t p) {
  RecordStart start;
  const std::size_t have = lookAhead(p + 24);
  if (have < p + 5) return start;
  const char* at = pending_.get() + pendingPos_ + p;  // until the next look-ahead
  std::size_t declared = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    if (!isDigitCode(static_cast<unsigned char>(at[i]))) return start;
    declared = declared * 10 + static_cast<std::size_t>(at[i] - '0');
  }
  // Five digits and then a record status, which is no digit.
  if (have > p + 5 && isDigitCode(static_cast<unsigned char>(at[5]))) return start;
  start.digits = true;
  // A whole leader holds no terminator.
  if (have < p + 24 || declared < 24) return start;
  for (std::size_t i = 5; i < 24; ++i)
    if (at[i] == marc_record_internal::kEndOfRecord || at[i] == marc_record_internal::kEndOfField) return start;
  std::size_t base = 0;
  bool baseDigits = true;
  for (std::size_t i = 12; i < 17; ++i) {
    baseDigits = baseDigits && isDigitCode(static_cast<unsigned char>(at[i]));
    if (baseDigits) base = base * 10 + static_cast<std::size_t>(at[i] - '0');
  }
  start.leader = baseDigits;
  // Confirmed by the record's own octets: its length ends at a record terminator, or its base
  // address follows the directory's field terminator.
  if (lookAhead(p + declared) >= p + declared &&
      pending_[pendingPos_ + p + declared - 1] == marc_record_internal::kEndOfRecord)
    start.confirmed = true;
  else if (baseDigits && base > 24 && base <= declared && lookAhead(p + base) >= p + base &&
           pending_[pendingPos_ + p + base - 1] == marc_record_internal::kEndOfField)
    start.confirmed = true;
  return start;
}

std::size_t Utf8MarcFileClass::leaderOctetsAmiss(std::string_view leader) {
  std::size_t amiss = 0;
  for (std::size_t i = 5; i < 24; ++i) {
    const char c = leader[i];
    if (c == marc_record_internal::kEndOfRecord || c == marc_record_internal::kEndOfField)
      ++amiss;
    else if (i >= 12 && i < 17 && !isDigitCode(static_cast<unsigned char>(c)))
      ++amiss;  // the base address
  }
  return amiss;
}

std::size_t Utf8MarcFileClass::terminatorFrom(std::size_t from) {
  std::size_t have = lookAhead(from + 1);
  while (have > from) {
    const std::size_t end = std::min(have, kLongestRecordRead);
    const void* at = std::memchr(pending_.get() + pendingPos_ + from, marc_record_internal::kEndOfRecord, end - from);
    if (at) return static_cast<std::size_t>(static_cast<const char*>(at) - (pending_.get() + pendingPos_)) + 1;
    if (end == kLongestRecordRead) return end;
    from = have;
    have = lookAhead(std::min(2 * have, kLongestRecordRead));  // may move the buffer: index afresh
  }
  return have;
}

std::size_t Utf8MarcFileClass::nextRecordWithin(std::size_t length, std::size_t from) {
  // A record begins at p only where a record stands, its declared length ending at a record
  // terminator: a leader that the reader would take on its own (five digits, a record status,
  // 24 octets without a terminator, a base address of digits), or one that fails that in one
  // octet only after the record status (a blank in the base address, a terminator in the entry
  // map); and after it the record's directory (directoryStands). Digits in a field's text (a
  // report number, a URL, holdings, a record quoted in a note) may give a leader, but no
  // directory of that record after it.
  for (std::size_t p = std::max<std::size_t>(from, 1); p + 5 <= length; ++p) {
    if (!isDigitCode(static_cast<unsigned char>(pending_[pendingPos_ + p]))) continue;
    if (lookAhead(p + 24) < p + 24) continue;  // may move the buffer: index afresh
    const char* at = pending_.get() + pendingPos_ + p;
    std::size_t declared = 0;
    bool digits = true;
    for (std::size_t i = 0; i < 5 && digits; ++i) {
      digits = isDigitCode(static_cast<unsigned char>(at[i]));
      declared = declared * 10 + static_cast<std::size_t>(at[i] - '0');
    }
    // The record status is no digit, so that the reader begins a record there.
    if (!digits || declared < 25 || isDigitCode(static_cast<unsigned char>(at[5]))) continue;
    if (leaderOctetsAmiss(std::string_view(at, 24)) > 1) continue;
    if (lookAhead(p + declared) < p + declared) continue;
    const std::string_view record(pending_.get() + pendingPos_ + p, declared);
    if (record.back() == marc_record_internal::kEndOfRecord && directoryStands(record)) return p;
  }
  return length;
}

namespace {

// A segment header that can be followed: a digit for the code and four digits for a length that
// holds at least the header.
bool followableHeader(int code, std::string_view length) {
  if (!isDigitCode(code) || length.size() != 4) return false;
  std::size_t n = 0;
  for (char d : length) {
    if (!isDigitCode(static_cast<unsigned char>(d))) return false;
    n = n * 10 + static_cast<std::size_t>(d - '0');
  }
  return n >= 5;
}

}  // namespace

bool Utf8MarcFileClass::SegmentedRecordStartsHere() {
  // A segment of code 0 or 1 whose data begins with a record length; a code 0 segment holds its
  // record up to a terminator, a code 1 segment is followed by a middle or last segment.
  if (lookAhead(10) < 10) return false;
  const char* at = pending_.get() + pendingPos_;  // until the next look-ahead
  if ((at[0] != '0' && at[0] != '1') || !followableHeader(at[0], std::string_view(at + 1, 4))) return false;
  const std::size_t length = leadingNumber(std::string(at + 1, 4));
  if (length < 10) return false;
  for (std::size_t i = 5; i < 10; ++i)
    if (!isDigitCode(static_cast<unsigned char>(at[i]))) return false;
  const std::size_t declared = leadingNumber(std::string(at + 5, 5));
  if (declared < 25) return false;
  // The leader's base address ends a directory: a field terminator just before it, where the
  // segment holds it.
  if (lookAhead(5 + 24) < 5 + 24) return false;
  std::size_t base = 0;
  for (std::size_t i = 5 + 12; i < 5 + 17; ++i) {
    const char d = pending_[pendingPos_ + i];
    if (!isDigitCode(static_cast<unsigned char>(d))) return false;
    base = base * 10 + static_cast<std::size_t>(d - '0');
  }
  if (base < 25 || base > declared) return false;
  if (base <= length - 5) {
    // Looked at only once read: a file that ends first holds no such directory.
    if (lookAhead(5 + base) < 5 + base) return false;
    if (pending_[pendingPos_ + 5 + base - 1] != marc_record_internal::kEndOfField) return false;
  }
  if (pending_[pendingPos_] == '0') {
    if (declared > length - 5) return false;
    if (lookAhead(5 + declared) < 5 + declared) return false;
    return pending_[pendingPos_ + 5 + declared - 1] == marc_record_internal::kEndOfRecord;
  }
  // Blanks between segments are passed over up to a bound, so that a run of them costs a
  // candidate no more than that.
  constexpr std::size_t kBlanksLookedOver = 256;
  std::size_t next = length;
  while (next < length + kBlanksLookedOver && lookAhead(next + 1) > next && pending_[pendingPos_ + next] == ' ')
    ++next;
  if (lookAhead(next + 5) < next + 5) return false;
  const char code = pending_[pendingPos_ + next];
  return code != '0' && code != '1' && followableHeader(code, std::string_view(pending_.get() + pendingPos_ + next + 1, 4));
}

bool Utf8MarcFileClass::FollowsOn(bool inRecord, int code, std::size_t length, const std::string& data) {
  if (!inRecord) return code == 0 || code == 1;
  if (code == 0 || code == 1) {
    // A record begun again: only at a segment that starts a record (the header just read).
    pendingPos_ -= 5;
    const bool starts = SegmentedRecordStartsHere();
    pendingPos_ += 5;
    return starts;
  }
  // A further segment only while the record's own length is not reached (an empty last segment
  // may still close it); a middle segment stays within it.
  const std::size_t declared = leadingNumber(data, 5);
  if (code == 3) return data.size() < declared || (length == 5 && data.size() == declared);
  return data.size() + (length - 5) <= declared;
}

void Utf8MarcFileClass::ResumeAtSegmentedRecord(std::int64_t from) {
  // Octets from `from` on were kept (keepFrom_); the scan only moves forward.
  pendingPos_ = static_cast<std::size_t>(from - pendingBase_);
  keepFrom_ = -1;
  while (lookAhead(1) > 0 && !SegmentedRecordStartsHere()) ++pendingPos_;
}

bool Utf8MarcFileClass::DamagedRecord(std::string& sRecord, std::string& data, std::int64_t start, std::string why) {
  recordDamage_ = std::move(why);
  sRecord = std::move(data);
  endOfFile_ = false;
  ++recordIndex_;
  recordOffset_ = start;
  return true;
}

bool Utf8MarcFileClass::CutRecord(std::string& sRecord, std::string& data, std::int64_t start) {
  const std::int64_t end = pendingBase_ + static_cast<std::int64_t>(pendingEnd_);
  // A record may begin within the cut segment's data (its length ran past that record's start).
  if (keepFrom_ >= 0)
    ResumeAtSegmentedRecord(keepFrom_);
  return DamagedRecord(sRecord, data, start,
                       "Segments of the record are cut by the end of the file at octet " + std::to_string(end));
}

bool Utf8MarcFileClass::ReadNextSegmentedRecord(std::string& sRecord) {
  sRecord.clear();
  endOfFile_ = true;
  recordDamage_.clear();
  std::string data;
  std::int64_t start = -1;
  for (;;) {
    int c;
    // Blanks stand between segments; before a record also line ends and NULs, as after the last
    // record of a file.
    while ((c = getOctet()) == ' ' || (start < 0 && (c == '\r' || c == '\n' || c == '\0' || c == '\x1A'))) {
    }
    const std::int64_t segment = pendingBase_ + static_cast<std::int64_t>(pendingPos_) - 1;
    if (c == EOF) {
      keepFrom_ = -1;
      if (std::ferror(file_)) return fail(), false;
      // A record begun and not ended: its last segment is missing.
      if (start >= 0) return CutRecord(sRecord, data, start);
      CloseFile();
      return false;
    }
    const int code = isDigitCode(c) ? c - '0' : 0;
    std::string header;
    if (!readOctets(header, 4)) {
      if (std::ferror(file_)) return keepFrom_ = -1, fail(), false;
      if (start >= 0) return CutRecord(sRecord, data, start);
      // A header cut before any record began holds no octet of a record: the file ends here.
      keepFrom_ = -1;
      CloseFile();
      return false;
    }
    const bool startsRecord = code == 0 || code == 1;
    if (!followableHeader(c, header) || !FollowsOn(start >= 0, code, leadingNumber(header), data)) {
      // The record ends here: reading resumes at the next segment that starts a record, looked
      // for from the data of the record's last segment (its length may have run past its end).
      ResumeAtSegmentedRecord(keepFrom_ >= 0 ? keepFrom_ : segment + 1);
      return DamagedRecord(sRecord, data, start < 0 ? segment : start,
                           "Segments of the record cannot be followed at octet " + std::to_string(segment));
    }
    const std::size_t length = leadingNumber(header);
    if (startsRecord) {
      data.clear();
      start = segment;
    }
    keepFrom_ = pendingBase_ + static_cast<std::int64_t>(pendingPos_);
    if (length > 5 && !readOctets(data, length - 5)) {
      if (std::ferror(file_)) return keepFrom_ = -1, fail(), false;
      return CutRecord(sRecord, data, start);
    }
    if (code == 0 || code == 3) break;
  }
  const std::size_t declared = leadingNumber(data);
  if (declared > data.size() || (declared > 0 && data[declared - 1] != marc_record_internal::kEndOfRecord)) {
    // The segments do not hold the record: one of them was cut or ran over the next header.
    ResumeAtSegmentedRecord(keepFrom_);
    return DamagedRecord(sRecord, data, start,
                         "Segments of the record do not end with the end-of-record character at its length (" +
                             std::to_string(declared) + ")");
  }
  keepFrom_ = -1;
  if (declared < data.size()) data.resize(declared);
  sRecord = std::move(data);
  endOfFile_ = false;
  ++recordIndex_;
  recordOffset_ = start;
  return true;
}

std::string Utf8MarcFileClass::CharacterizeCharacterSet() {
  if (!file_) return "M";
  const std::int32_t noted = recordIndex_;
  OpenFile(marcFileName_);

  bool sawU = false, m = false, o = false, v = false, x = false, y = false;
  std::string record;
  while (ReadNextRecord(record)) {
    if (!fileIsSegmented_ && !recordDamage_.empty()) continue;  // no record's octets
    const char letter = marc::DetectedLetter(detector_(record));
    if (letter == 'U') {
      sawU = true;
      break;
    }
    m |= letter == 'M';
    o |= letter == 'O';
    v |= letter == 'V';
    x |= letter == 'X';
    y |= letter == 'Y';
  }

  std::string result;
  if (sawU)
    result = "U";
  else if (x && !y && !o && !v && m)
    result = "O";  // exactly M and X
  else if (x && !y && o && !v && !m)
    result = "O";  // exactly O and X
  else if (x && y)
    result = o ? "M" : "V";
  else if (x)
    result = !o ? "V" : (v ? "M" : "O");
  else if (y)
    result = v ? "V" : "M";
  else if (o && v)
    result = "M";  // conflicting 8-bit sets
  else if (v)
    result = "V";  // every record V, or V with plain records
  else if (o)
    result = "O";  // every record O, or O with plain records
  else
    result = "M";

  OpenFile(marcFileName_);
  while (recordIndex_ < noted && ReadNextRecord(record)) {
  }
  return result;
}
