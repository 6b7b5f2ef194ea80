#pragma once
// Where the fields of a record lie in its data, as the load reads them: also where the
// directory is damaged, so that a field's text is not lost to a length off by one octet or to
// a terminator inside the field, and takes in no octet of another field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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
// How many octets a span is off its field, beside kBeginsWithTerminator or kBeginsInsideTheField.
inline constexpr std::size_t kFarthestOff = 3;
inline constexpr unsigned octetsOff(std::size_t octets) { return static_cast<unsigned>(octets) << 8; }
inline constexpr std::size_t octetsOffIn(unsigned damage) { return (damage >> 8) & 0xFF; }
}  // namespace field_span_damage

// Whether the field of a tag holds its characters at fixed positions (the control fields 00X).
inline bool hasFixedPositions(std::string_view tag) { return tag.size() >= 2 && tag[0] == '0' && tag[1] == '0'; }

// Reads the fields of one record's directory from its data (the octets after the base address,
// the record terminator left off). Kept across records, it keeps its room.
class FieldSpanReader {
 public:
  static constexpr char kFieldTerminator = '\x1E';

  void reset(std::string_view directory, std::string_view data);

  // The text of the field of a directory entry (length, start; length 2 or more): its octets
  // up to the terminator that ends it, without that terminator.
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
  // - At a terminator within the field (a field or a record terminator) the field ends where a
  //   terminator does not stand in the terminator's place (the entry runs over the next field),
  //   where the octets after it lie in another field's recovered span, or, in a field of fixed
  //   positions (a control field, `fixedPositions`), where the text after it holds a subfield
  //   delimiter. Otherwise the terminator is left out and the text after it kept; in a field of
  //   fixed positions it reads as a blank instead, so that the characters after it keep their
  //   positions.
  // The result views the data, or `joined` where a terminator was left out. `damage` gets the
  // field_span_damage bits found.
  std::string_view read(std::size_t start, std::size_t length, bool fixedPositions, std::string& joined,
                        unsigned& damage) {
    // A sound span: it begins at the data's start or after a field terminator, ends in one and
    // holds no other, in data without a record terminator.
    const std::size_t end = start + length;
    if (length >= 2 && end <= data_.size() && !recordTerminators_) {
      const char* const d = data_.data();
      if (d[end - 1] == kFieldTerminator && (start == 0 || d[start - 1] == kFieldTerminator) &&
          std::memchr(d + start, kFieldTerminator, length - 1) == nullptr) {
        damage = 0;
        return std::string_view(d + start, length - 1);
      }
    }
    return readSpan(start, length, fixedPositions, joined, damage);
  }

  // Whether the data holds a record terminator.
  bool holdsRecordTerminator() const { return recordTerminators_; }
  // Whether every read since reset was of a sound span (no damage, nothing left out).
  bool allSound() const { return allSound_; }

 private:
  // A field's text [from, to) as recovered from its span; `to` is its terminator's place.
  struct Extent {
    std::size_t from = 0;
    std::size_t to = 0;
    unsigned damage = 0;
  };

  // read, for any span.
  std::string_view readSpan(std::size_t start, std::size_t length, bool fixedPositions, std::string& joined,
                            unsigned& damage);
  Extent extentOf(std::size_t start, std::size_t length) const;
  // The first terminator of text at or after from (npos for none).
  std::size_t terminatorIn(std::string_view text, std::size_t from) const;
  std::string_view readDamaged(const Extent& x, std::string_view text, std::size_t at, bool fixedPositions,
                               std::string& joined, unsigned& damage);
  // Whether a recovered span other than the field's own [from, to] covers data octet at.
  bool coveredByAnother(std::size_t at, const Extent& own);

  std::string_view directory_;
  std::string_view data_;
  bool recordTerminators_ = false;
  bool allSound_ = true;
  // Recovered spans covering each data octet, counted once a field holds a terminator with
  // text after it.
  std::vector<std::uint32_t> cover_;
  bool coverCounted_ = false;
};
