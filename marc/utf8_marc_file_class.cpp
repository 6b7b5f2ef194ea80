#include "marc/utf8_marc_file_class.h"

#include <array>
#include <mutex>
#include <set>

#include "marc/character_set_detection.h"
#include "platform/paths.h"

namespace {

constexpr char kRecordTerminator = '\x1D';
constexpr std::size_t kSegmentTestLength = 29;
constexpr std::size_t kStreamBuffer = 1 << 18;

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The decimal number with which a text begins (0 when it begins with no digit).
std::size_t leadingNumber(const std::string& s, std::size_t maxDigits = std::string::npos) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size() && i < maxDigits && isDigit(static_cast<unsigned char>(s[i])); ++i)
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
  pendingText_.clear();  // octets left from before belong to no record of this open
  pendingPos_ = 0;
  readFailed_ = false;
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
  fileIsSegmented_ = isDigit(static_cast<unsigned char>(head[5])) && !isDigit(static_cast<unsigned char>(head[10]));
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

int Utf8MarcFileClass::getOctet() {
  if (pendingPos_ < pendingText_.size()) return static_cast<unsigned char>(pendingText_[pendingPos_++]);
  return std::getc(file_);
}

bool Utf8MarcFileClass::readOctets(std::string& out, std::size_t n) {
  const std::size_t fromPending = std::min(n, pendingText_.size() - pendingPos_);
  out.append(pendingText_, pendingPos_, fromPending);
  pendingPos_ += fromPending;
  n -= fromPending;
  if (n == 0) return true;
  const std::size_t old = out.size();
  out.resize(old + n);
  const std::size_t got = std::fread(out.data() + old, 1, n, file_);
  out.resize(old + got);
  return got == n;
}

bool Utf8MarcFileClass::ReadNextRecord(std::string& sRecord, bool /*bDebug*/) {
  sRecord.clear();
  endOfFile_ = true;
  readFailed_ = false;
  if (!file_) {
    CloseFile();
    return false;
  }
  if (fileIsSegmented_) return ReadNextSegmentedRecord(sRecord);

  // Gap, then the five-digit length prefix.
  int c;
  while ((c = getOctet()) != EOF && !isDigit(c)) {
  }
  if (c == EOF) {
    if (std::ferror(file_)) readFailed_ = true;
    CloseFile();
    return false;
  }
  std::string record(1, static_cast<char>(c));
  if (!readOctets(record, 4)) return fail(), false;

  const std::size_t declared = leadingNumber(record, 5);
  if (declared > 5) {
    record.reserve(declared);
    if (!readOctets(record, declared - 5)) return fail(), false;
  }
  // Pending octets not consumed by this record stay ahead of the file.
  if (pendingPos_ >= pendingText_.size()) {
    pendingText_.clear();
    pendingPos_ = 0;
  }

  // An early terminator: the surplus begins the next record.
  const std::size_t t = record.find(kRecordTerminator);
  if (t != std::string::npos && t + 1 < declared && t + 1 < record.size()) {
    std::string rest = record.substr(t + 1);
    rest.append(pendingText_, pendingPos_, std::string::npos);
    pendingText_ = std::move(rest);
    pendingPos_ = 0;
    record.resize(t + 1);
    const std::string length = std::to_string(100000 + (t + 1)).substr(1);
    record.replace(0, std::min<std::size_t>(5, record.size()), length);
  }

  sRecord = std::move(record);
  endOfFile_ = false;
  ++recordIndex_;
  return true;
}

bool Utf8MarcFileClass::ReadNextSegmentedRecord(std::string& sRecord) {
  sRecord.clear();
  endOfFile_ = true;
  std::string data;
  for (;;) {
    int c;
    while ((c = getOctet()) == ' ') {
    }
    if (c == EOF) {
      // A clean end only between records.
      if (!data.empty() || std::ferror(file_)) readFailed_ = true;
      CloseFile();
      return false;
    }
    const int code = isDigit(c) ? c - '0' : 0;
    std::string header;
    if (!readOctets(header, 4)) return fail(), false;
    const std::size_t length = leadingNumber(header);
    if (code == 0 || code == 1) data.clear();
    if (length > 5 && !readOctets(data, length - 5)) return fail(), false;
    if (code == 0 || code == 3) break;
  }
  const std::size_t declared = leadingNumber(data);
  if (declared < data.size()) data.resize(declared);
  sRecord = std::move(data);
  endOfFile_ = false;
  ++recordIndex_;
  return true;
}

std::string Utf8MarcFileClass::CharacterizeCharacterSet() {
  if (!file_) return "M";
  const std::int32_t noted = recordIndex_;
  OpenFile(marcFileName_);

  bool sawU = false, m = false, o = false, v = false, x = false, y = false;
  std::string record;
  while (ReadNextRecord(record)) {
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
