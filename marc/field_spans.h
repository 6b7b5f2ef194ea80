#pragma once
// Where the fields of a record lie in its data, as the load reads them: also where the
// directory is damaged, so that a field's text is not lost to a length off by one octet or to
// a terminator inside the field, and takes in no octet of another field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Damage found while reading one field, as bits.
namespace field_span_damage {
// The span begins with the field terminator of the field before it (that field is one octet
// longer than its entry says), or up to kFarthestOff octets before its field, on the last
// octets and the terminator of the field before: the field is read from the octet after that
// terminator.
inline constexpr unsigned kBeginsWithTerminator = 1;
// The span begins one octet into its field (the field before it is one octet shorter than its
// entry says), or up to kFarthestOff octets into it: the field is read from the octet after
// the terminator before it.
inline constexpr unsigned kBeginsInsideTheField = 2;
// A field terminator inside the field with text after it that belongs to no other field: the
// text is kept without the terminator.
inline constexpr unsigned kTerminatorWithin = 4;
// A control field ends at a terminator inside it: the text after it holds a subfield delimiter
// and is left out.
inline constexpr unsigned kTextLeftOut = 8;
// A record terminator inside the field, left out of its text.
inline constexpr unsigned kRecordTerminatorWithin = 16;
// The span as recovered would read octets that another field holds: the field holds only the
// octets before them (none, where its text would begin on them).
inline constexpr unsigned kLeftToAnother = 32;
// How many octets a span is off its field, beside kBeginsWithTerminator or kBeginsInsideTheField.
inline constexpr std::size_t kFarthestOff = 3;
inline constexpr unsigned octetsOff(std::size_t octets) { return static_cast<unsigned>(octets) << 8; }
inline constexpr std::size_t octetsOffIn(unsigned damage) { return (damage >> 8) & 0xFF; }
}  // namespace field_span_damage

// What a field's tag says of its text: a data field; a control field whose characters stand at
// fixed positions (a terminator inside it reads as a blank); or a control number (001, 003),
// whose text has no positions to keep (a record terminator inside it is left out).
enum class SpanField : unsigned char { kData, kFixedPositions, kControlNumber };
inline SpanField spanFieldOf(std::string_view tag) {
  if (tag.size() < 2 || tag[0] != '0' || tag[1] != '0') return SpanField::kData;
  return tag == "001" || tag == "003" ? SpanField::kControlNumber : SpanField::kFixedPositions;
}

// Reads the fields of one record's directory from its data (the octets after the base address,
// the record terminator left off). Kept across records, it keeps its room.
class FieldSpanReader {
 public:
  static constexpr char kFieldTerminator = '\x1E';

  void reset(std::string_view directory, std::string_view data);

  // Whether an entry whose length is below 2 names a field all the same. At the data's first
  // octet: the directory's first whole entry that starts there, where a field stands there and no
  // entry there gives that field's length. The data's first field is that entry's whatever its
  // length reads: it reads the field up to its terminator, or, unless another entry starts where
  // the short one ends (the later starts follow its length, which is what is damaged), up to
  // where another entry's field begins whose span reads sound (ending on that terminator) and
  // leaves it some text, whichever comes first; the octet before that is the terminator's place.
  // Further on: the first whole entry (in the directory's order) that starts at a field's first
  // octet (the octet after a field terminator) where no other entry's span reads an octet of that
  // field, which it reads up to its terminator. Other such entries name no field.
  bool readsShortEntry(std::size_t entry, std::size_t start);

  // The text of the field of a directory entry (its index in the directory, its length and
  // start; length 2 or more, or an entry that readsShortEntry reads): its octets up to the
  // terminator that ends it, without that terminator.
  // - A span that begins with a field terminator is read from the octet after it; a span that
  //   begins one octet into its field (the octet before it is no terminator, the one before
  //   that is, and the span's last octet but one is a terminator) from the octet before it.
  //   A span that neither begins after a terminator nor ends in one, and that shifted by two or
  //   three octets (later first) begins right after a terminator and ends in one, with no
  //   terminator between its start and the shifted start, is read as shifted. These are the
  //   spans as recovered.
  // - The field's last octet is the span's last but one; where the span's last octet is no
  //   terminator and the octet after the span is one, the field holds the span's last octet too;
  //   where the first terminator after the span is two or three octets past it and the span
  //   holds none, the field holds the octets up to it. The octet after the field's last is its
  //   terminator's place.
  // - No data octet is read into two fields (but for a sound span the directory lists twice). A
  //   field holds its octets up to the first terminator in them. An entry's readings are its
  //   span as recovered and its span shifted whole by one to three octets either way onto a
  //   field between terminators. They rank: a sound span; a field between terminators of the
  //   entry's length, the fewer octets off the better, one that meets a neighbour's field (the
  //   field before ends right before it, or the one after begins right after it) before one
  //   that meets none; a field between terminators of another length; any other. Best first
  //   (an entry's shifts no earlier than its span as recovered), each entry takes the reading
  //   whose octets no entry placed before it holds; an entry left without one keeps the octets
  //   of its span as recovered before the first held one (`kLeftToAnother`). The directory's
  //   first entry that starts at the data's first octet keeps that start (only its length can
  //   be wrong): it is not shifted and is placed first. A shift onto a field that another
  //   entry's span as recovered reads from its start is tried only once that entry has taken
  //   its reading, so that the entry keeps the field unless it reads another (entries that
  //   wait for each other keep their own fields). The entries of one span take the fields
  //   within it one each, in the order of the data (the last the rest; one left without a
  //   field reads the span as one alone in it would, which others may hold).
  // - At a terminator within the field (a field or a record terminator) the field ends where a
  //   terminator does not stand in the terminator's place (the entry runs over the next field),
  //   where another field as read or another entry's span as recovered covers an octet of the
  //   text after it (up to the next terminator), or, in a control field, where that text holds
  //   a subfield delimiter.
  //   Otherwise the terminator is left out and the text after it kept; in a control field of
  //   fixed positions it reads as a blank instead, so that the characters after it keep their
  //   positions, and so does a field terminator in a control number.
  // The result views the data, or `joined` where a terminator was left out. `damage` gets the
  // field_span_damage bits found.
  std::string_view read(std::size_t entry, std::size_t start, std::size_t length, SpanField field,
                        std::string& joined, unsigned& damage) {
    // A sound span: it begins at the data's start or after a field terminator, ends in one and
    // holds no other, in data without a record terminator.
    const std::size_t end = start + length;
    if (length >= 2 && end <= data_.size() && !recordTerminators_) {
      const char* const d = data_.data();
      if (d[end - 1] == kFieldTerminator && (start == 0 || d[start - 1] == kFieldTerminator) &&
          std::memchr(d + start, kFieldTerminator, length - 1) == nullptr) {
        damage = 0;
        inOrderEnd_ = start == inOrderEnd_ ? end : kOutOfOrder;
        if (keepHeld_) heldByReads_.emplace_back(start, end);
        return std::string_view(d + start, length - 1);
      }
    }
    return readSpan(entry, start, length, field, joined, damage);
  }

  // Whether the data holds a record terminator.
  bool holdsRecordTerminator() const { return recordTerminators_; }
  // Whether every read since reset was of a sound span (no damage, nothing left out), the spans
  // read one after another from the data's first octet to its last, so that every octet is in a
  // field.
  bool allSound() const { return allSound_ && inOrderEnd_ == data_.size(); }
  // With `keep`, the reads from here on note the octets they hold, for octetsInNoField.
  void keepHeldOctets(bool keep) { keepHeld_ = keep; }
  // How many data octets, terminators left aside, no read since keepHeldOctets held; `first` gets
  // the first of them.
  std::size_t octetsInNoField(std::size_t& first);

 private:
  // A field's text [from, to) as recovered from its span; `to` is its terminator's place, or,
  // where the field was cut before another field's octets (`cut`), the first of them.
  struct Extent {
    std::size_t from = 0;
    std::size_t to = 0;
    unsigned damage = 0;
    bool cut = false;
  };
  // The ranks of rankOf past those of fields between terminators of the entry's length.
  static constexpr unsigned kOtherLength = 2 * field_span_damage::kFarthestOff + 1;
  static constexpr unsigned kOtherRank = kOtherLength + 1;
  // One entry of the directory, its span as recovered and as finally read.
  struct Claim {
    std::size_t entry = 0;  // index in the directory
    std::size_t start = 0;
    std::size_t length = 0;  // the span's; for a short first entry, its field's with the terminator's place
    std::size_t declared = 0;  // the directory's
    Extent x;
    Extent recovered;  // x before the placing
    std::size_t held = 0;  // end of the octets it holds: x.from up to its first terminator
    bool placed = false;
  };
  // One way of reading an entry's span: as recovered (`order` 0), or shifted onto a field
  // between terminators (`order` 2k-1 for k octets earlier, 2k for k later). `rank` is rankOf's;
  // readings are tried by `after` (the worse of the rank and that of the span as recovered, 0
  // for an entry at the data's first octet), then entry by entry in the order of the data, then
  // by rank and order; a shift onto a field that another entry's span as recovered reads from
  // its start waits for that entry (`waitsFor`).
  struct Reading {
    std::size_t claim = 0;
    unsigned after = 0;
    unsigned rank = 0;
    unsigned order = 0;
    std::size_t waitsFor = static_cast<std::size_t>(-1);  // the claim that reads the field from its start
    Extent x;
  };

  // readsShortEntry's entry at the data's first octet (kNoClaim for none), found once per record
  // with its field's length (shortFirstLength_).
  std::size_t shortFirstEntry();
  // An entry below 2 further on that readsShortEntry reads: the length of its field with the
  // terminator's place, 0 for none.
  std::size_t shortEntryLength(std::size_t entry, std::size_t start);
  // Finds the entries of shortEntryLength, once per record.
  void findShortEntries();
  // read, for any span.
  std::string_view readSpan(std::size_t entry, std::size_t start, std::size_t length, SpanField field,
                            std::string& joined, unsigned& damage);
  Extent extentOf(std::size_t start, std::size_t length) const;
  // Where a field read from `from` in the span ending at `end` ends (its terminator's place).
  std::size_t fieldEnd(std::size_t from, std::size_t end) const;
  // The first terminator of text at or after from (npos for none).
  std::size_t terminatorIn(std::string_view text, std::size_t from) const;
  // `readEnd` gets the end of the octets read within text.
  std::string_view readDamaged(const Extent& x, std::string_view text, std::size_t at, SpanField field,
                               std::string& joined, unsigned& damage, std::size_t& readEnd);
  // The directory's spans with what each holds, decided once per record.
  void resolveClaims();
  // Places the sorted readings.
  void placeReadings();
  // Hands the fields within the span of claims_[first, last) (entries of one span) to them in
  // turn.
  void shareSpan(std::size_t first, std::size_t last);
  // How good a reading of claims_[i] is that holds [from, held): 0 for a sound span; for a
  // field between terminators of the entry's length, how many octets it lies off the entry's
  // start, kFarthestOff more where it meets no neighbour's field (the field before ends right
  // before it, or the one after begins right after it); kOtherLength for a field between
  // terminators of another length; kOtherRank for any other.
  unsigned rankOf(std::size_t i, std::size_t from, std::size_t held) const;
  // Whether [from, held) begins the data, begins right after the field before ends, or ends
  // right before the field after begins.
  bool meetsNeighbour(std::size_t i, std::size_t from, std::size_t held) const;
  // Whether a field's octets already held meet [from, to).
  bool heldWithin(std::size_t from, std::size_t to) const;
  const Claim* claimOfEntry(std::size_t entry) const;
  // Whether a field between terminators lies at [from, to) (its terminator at to).
  bool fieldBetweenTerminators(std::size_t from, std::size_t to) const;
  // Whether another entry's span, as read or as recovered, covers an octet of [from, to), which
  // lies within the field's own.
  bool coveredByAnother(std::size_t from, std::size_t to);

  std::string_view directory_;
  std::string_view data_;
  bool recordTerminators_ = false;
  bool allSound_ = true;
  std::vector<Claim> claims_;
  std::vector<Reading> readings_;
  // The entries whose span as recovered reads from their own start: that start and the claim.
  std::vector<std::pair<std::size_t, std::size_t>> owners_;
  // While placing: the owner each claim waits for, and the readings waiting for each claim.
  std::vector<std::size_t> waitingOn_;
  std::vector<std::vector<std::size_t>> waitingFor_;
  static constexpr std::size_t kNoClaim = static_cast<std::size_t>(-1);
  std::vector<std::size_t> claimOfEntry_;
  bool claimsResolved_ = false;
  static constexpr std::size_t kNotSought = kNoClaim - 1;
  std::size_t shortFirst_ = kNotSought;
  // The length of the short first entry's field, with its terminator's place; whether it ends
  // before its terminator, where another entry's sound span begins.
  std::size_t shortFirstLength_ = 0;
  bool shortFirstCut_ = false;
  // The entries below 2 further on that read a field, by index in the directory.
  struct ShortEntry {
    std::size_t entry = 0;
    std::size_t start = 0;
    std::size_t length = 0;
  };
  std::vector<ShortEntry> shortEntries_;
  bool shortEntriesSought_ = false;
  // The end of the sound spans read so far one after another from the data's first octet
  // (kOutOfOrder once a read was not the next).
  static constexpr std::size_t kOutOfOrder = static_cast<std::size_t>(-1);
  std::size_t inOrderEnd_ = 0;
  // The octets each read held, start and end, while keepHeld_.
  bool keepHeld_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> heldByReads_;
  // The octets held by the fields placed so far: start to end, disjoint.
  std::map<std::size_t, std::size_t> held_;
  // How many data octets before each are covered by two or more spans as read, counted once a
  // field holds a terminator with text after it.
  std::vector<std::uint32_t> cover_;
  bool coverCounted_ = false;
};
