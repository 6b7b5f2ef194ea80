#pragma once
// Where the fields of a record lie in its data, as the load reads them: also where the
// directory is damaged, so that a field's text is not lost to a length off by one octet or to
// a terminator inside the field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Damage found while reading one field, as bits.
namespace field_span_damage {
// The span begins with the field terminator of the field before it (that field is one octet
// longer than its entry says): the field is read from the octet after it.
inline constexpr unsigned kBeginsWithTerminator = 1;
// The span begins one octet into its field (the field before it is one octet shorter than its
// entry says): the field is read from the octet before it.
inline constexpr unsigned kBeginsInsideTheField = 2;
// A field terminator inside the field with text after it that no other field's span covers:
// the text is kept without the terminator.
inline constexpr unsigned kTerminatorWithin = 4;
}  // namespace field_span_damage

// Whether the field of a tag holds its characters at fixed positions (the control fields 00X).
inline bool hasFixedPositions(std::string_view tag) { return tag.size() >= 2 && tag[0] == '0' && tag[1] == '0'; }

// Reads the fields of one record's directory from its data (the octets after the base address,
// the record terminator left off). Kept across records, it keeps its room.
class FieldSpanReader {
 public:
  void reset(std::string_view directory, std::string_view data);

  // The text of the field of a directory entry (length, start; length 2 or more): its octets
  // up to the terminator that ends it, without that terminator.
  // - A span that begins with a field terminator is read from the octet after it; a span that
  //   begins one octet into its field (the octet before it is no terminator, the one before
  //   that is, and the span's last octet but one is a terminator) from the octet before it.
  // - The field's last octet is the span's last but one; where the span's last octet is no
  //   terminator and the octet after the span is one, the field holds the span's last octet too.
  // - A record terminator ends the field.
  // - At a field terminator within the field the field ends where the octets after it lie in
  //   another field's span (an entry whose length runs over later fields); otherwise the
  //   terminator is left out and the text after it kept. In a field of fixed positions (a
  //   control field, `fixedPositions`) such a terminator reads as a blank instead, so that the
  //   characters after it keep their positions.
  // The result views the data, or `joined` where a terminator was left out. `damage` gets the
  // field_span_damage bits found.
  std::string_view read(std::size_t start, std::size_t length, bool fixedPositions, std::string& joined,
                        unsigned& damage);

 private:
  // Whether a span other than [start, start + length) covers data octet at.
  bool coveredByAnother(std::size_t at, std::size_t start, std::size_t length);

  std::string_view directory_;
  std::string_view data_;
  // The first record terminator at or after searchedFrom_ (npos for none).
  std::size_t searchedFrom_ = 0;
  std::size_t recordEnd_ = std::string_view::npos;
  // Spans covering each data octet, counted once a field holds a terminator with text after it.
  std::vector<std::uint32_t> cover_;
  bool coverCounted_ = false;
};
