#pragma once
// Utf8MarcFileClass: cuts a file of MARC records (plain or segmented) into record strings.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class Utf8MarcFileClass {
 public:
  // Detects one record string's character set; the first letter of its answer counts.
  using RecordDetector = std::function<std::string(const std::string& record)>;
  // Asked before each further read from the file (at most every 64 KiB); true stops the reading.
  using ReadWatch = std::function<bool()>;
  // The most octets read as one record of a plain file that runs past its declared length
  // without a terminator (or as one stretch of damaged octets): a file that never ends holds
  // no more than this in memory.
  static constexpr std::size_t kLongestRecordRead = std::size_t{1} << 24;

  Utf8MarcFileClass();
  ~Utf8MarcFileClass();
  Utf8MarcFileClass(const Utf8MarcFileClass&) = delete;
  Utf8MarcFileClass& operator=(const Utf8MarcFileClass&) = delete;

  // Opens the file; an empty name, a missing file or one under 29 octets leaves it closed.
  void OpenFile(const std::string& sMarcFileName);
  bool FileIsSegmented() const { return fileIsSegmented_; }
  bool EndOfFile() const { return endOfFile_; }
  // True with the next record; false with sRecord empty at the end, on a failure or when no
  // file is open.
  bool ReadNextRecord(std::string& sRecord, bool bDebug = false);
  void CloseFile();
  // One letter for the whole file: "U", "O", "V" or "M". Reading goes on afterwards where it was.
  std::string CharacterizeCharacterSet();
  const std::string& MarcFileName() const { return marcFileName_; }
  void setMarcFileName(const std::string& name) { OpenFile(name); }
  std::int32_t RecordIndex() const { return recordIndex_; }
  // Octet offset in the file of the first octet of the last record read (its first segment's,
  // in a segmented file), or of the one a failed read began; -1 before the first.
  std::int64_t RecordOffset() const { return recordOffset_; }

  // Number of the open file, 0 when none is open.
  std::int16_t FileNumber() const { return fileNumber_; }
  // True when the last ReadNextRecord ended in a read failure or a truncated record rather
  // than at a clean end of the file.
  bool ReadFailed() const { return readFailed_; }
  // Replaces the per-record detector used by the census.
  void setRecordDetector(RecordDetector detector);
  // A watch that may stop the reading of an input that never ends (a device, a pipe): once it
  // answers true, ReadNextRecord returns false with no record, as at the end of the file, and
  // Stopped() is true until the next OpenFile. Null: no watch.
  void setReadWatch(ReadWatch watch) { watch_ = std::move(watch); }
  bool Stopped() const { return stopped_; }
  // Why the last record returned could not be read whole; empty for a record read whole.
  // Segmented files: its segments could not be followed (it holds what was collected; reading
  // went on at the next segment that starts a record). Plain files: octets that hold a
  // terminator but no record start (a damaged length or leader); reading went on at the next
  // record start.
  const std::string& RecordDamage() const { return recordDamage_; }

 private:
  // ReadNextRecord without the watch's stop.
  bool ReadRecord(std::string& sRecord);
  bool TestForSegmentedFile();
  bool ReadNextSegmentedRecord(std::string& sRecord);
  // True when a record's first segment begins at the reading position (see the source).
  bool SegmentedRecordStartsHere();
  // Whether a followable header (code, length) just read goes on from the data collected.
  bool FollowsOn(bool inRecord, int code, std::size_t length, const std::string& data);
  // Returns the collected data as a record that could not be followed, for the reason given.
  bool DamagedRecord(std::string& sRecord, std::string& data, std::int64_t start, std::string why);
  // Returns the collected data as a record whose segments the end of the file cut.
  bool CutRecord(std::string& sRecord, std::string& data, std::int64_t start);
  // Moves the reading position from the file offset `from` to the next segment that starts a
  // record, or to the end.
  void ResumeAtSegmentedRecord(std::int64_t from);
  bool reopen();
  void fail();
  // Makes n octets of the input stream available from pendingPos_ when the stream has them;
  // returns how many are.
  std::size_t lookAhead(std::size_t n);
  // Next octet of the input stream (pending octets first), or -1 at the end.
  int getOctet();
  // Appends n octets of the input stream; false when the stream ends first.
  bool readOctets(std::string& out, std::size_t n);
  // What the octets at offset p ahead begin: five digits and a record status, no digit
  // (`digits`); also a whole leader without terminators, with a length of at least 24 and a
  // five-digit base address (`leader`); a record whose length ends at a record terminator
  // or whose base address follows a field terminator (`confirmed`).
  struct RecordStart {
    bool digits = false;
    bool leader = false;
    bool confirmed = false;
  };
  RecordStart startAt(std::size_t p);
  // A plain file's end: closes it, noting a read failure.
  bool endOfPlainFile();
  // Whether a record (its declared length read whole) whose first record terminator is at t
  // holds it inside its fields: a base address of digits after which t lies, every directory
  // entry of digits with its span within the record, and one span holding octets after t.
  static bool terminatorInsideFields(std::string_view record, std::size_t t);
  // Offset within the first `length` octets ahead (from `from`, at least 1) at which a record
  // begins: a leader whose declared length ends at a record terminator, startAt's, or one that
  // fails it in one octet after its record status (which is no digit), with that record's
  // directory after it; `length` when there is none.
  std::size_t nextRecordWithin(std::size_t length, std::size_t from = 1);
  // How many octets of a 24-octet leader from its record status on fail startAt's leader test:
  // a terminator, a base address octet that is no digit.
  static std::size_t leaderOctetsAmiss(std::string_view leader);
  // Octets ahead up to and including the first record terminator at or after `from`; all the
  // octets left in the file when there is none, but no more than kLongestRecordRead.
  std::size_t terminatorFrom(std::size_t from);

  std::string marcFileName_;
  std::FILE* file_ = nullptr;
  std::int16_t fileNumber_ = 0;
  std::int32_t recordIndex_ = 0;
  bool endOfFile_ = true;
  bool fileIsSegmented_ = false;
  bool readFailed_ = false;
  bool stopped_ = false;
  // Octets read ahead: [pendingPos_, pendingEnd_) of a buffer that grows, read into without
  // being cleared first.
  std::unique_ptr<char[]> pending_;
  std::size_t pendingCapacity_ = 0;
  std::size_t pendingEnd_ = 0;
  std::size_t pendingPos_ = 0;
  std::int64_t pendingBase_ = 0;  // file offset of pending_[0]
  std::int64_t recordOffset_ = -1;
  // File offset from which read-ahead octets are kept for a look back (-1: none).
  std::int64_t keepFrom_ = -1;
  std::string recordDamage_;
  RecordDetector detector_;
  ReadWatch watch_;
};
