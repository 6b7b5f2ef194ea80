#include "marc/field_spans.h"

#include <algorithm>
#include <cstring>

#include "marc/utf8_marc_record_internal.h"

void FieldSpanReader::reset(std::string_view directory, std::string_view data) {
  directory_ = directory;
  data_ = data;
  searchedFrom_ = 0;
  recordEnd_ = data.find(marc_record_internal::kEndOfRecord);
  coverCounted_ = false;
}

bool FieldSpanReader::coveredByAnother(std::size_t at, std::size_t start, std::size_t length) {
  const std::size_t n = data_.size();
  if (at >= n) return false;
  if (!coverCounted_) {
    // Each span adds one from its start to its end (within the data): counted as differences,
    // then summed.
    coverCounted_ = true;
    cover_.assign(n + 1, 0);
    for (std::size_t e = 0; e < directory_.size(); e += 12) {
      std::size_t l = 0;
      std::size_t s = 0;
      marc_record_internal::directoryEntryNumbers(directory_.substr(e, 12), l, s);
      if (l < 2 || s >= n) continue;
      ++cover_[s];
      --cover_[std::min(n, s + l)];
    }
    for (std::size_t i = 1; i <= n; ++i) cover_[i] += cover_[i - 1];
  }
  const std::uint32_t own = at >= start && at - start < length ? 1 : 0;
  return cover_[at] > own;
}

std::string_view FieldSpanReader::read(std::size_t start, std::size_t length, bool fixedPositions, std::string& joined,
                                      unsigned& damage) {
  using marc_record_internal::kEndOfField;
  using marc_record_internal::kEndOfRecord;
  damage = 0;
  const std::size_t n = data_.size();
  if (length < 2 || start >= n) return {};
  const char* const d = data_.data();

  // The span [from, end): its last octet is the terminator's place.
  std::size_t from = start;
  std::size_t end = start + length;
  if (d[start] == kEndOfField) {
    from = start + 1;
    end = start + length + 1;
    damage |= field_span_damage::kBeginsWithTerminator;
  } else if (start >= 2 && d[start - 1] != kEndOfField && d[start - 2] == kEndOfField && end - 2 < n &&
             d[end - 2] == kEndOfField && (end - 1 >= n || d[end - 1] != kEndOfField)) {
    from = start - 1;
    end = start + length - 1;
    damage |= field_span_damage::kBeginsInsideTheField;
  }
  std::size_t to = std::min(end - 1, n);
  // The field's terminator one octet past the span: the span's last octet is the field's.
  if (end < n && d[end - 1] != kEndOfField && d[end] == kEndOfField) to = end;

  // A record terminator ends the field: the first one at or after searchedFrom_, looked for
  // again only for a field that starts outside that stretch.
  if (from < searchedFrom_ || (recordEnd_ != std::string_view::npos && from > recordEnd_)) {
    searchedFrom_ = from;
    recordEnd_ = data_.find(kEndOfRecord, from);
  }
  if (recordEnd_ != std::string_view::npos && recordEnd_ < to) to = recordEnd_;
  if (from >= to) return {};

  const std::string_view text = data_.substr(from, to - from);
  const void* found = std::memchr(text.data(), kEndOfField, text.size());
  if (found == nullptr) return text;

  // A terminator within the field: the field ends there where what follows it lies in another
  // field's span, or is nothing but terminators; otherwise the terminator is left out.
  bool joining = false;
  std::size_t piece = 0;  // start of the text not yet taken
  std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  for (;;) {
    std::size_t after = at + 1;
    while (after < text.size() && text[after] == kEndOfField) ++after;
    if (after == text.size() || coveredByAnother(from + after, start, length)) {
      if (!joining) return text.substr(0, at);
      joined.append(text, piece, at - piece);
      return joined;
    }
    if (!joining) joined.clear();
    joining = true;
    damage |= field_span_damage::kTerminatorWithin;
    joined.append(text, piece, at - piece);
    // A control field's later characters keep their positions: each terminator reads as a blank.
    if (fixedPositions) joined.append(after - at, ' ');
    piece = after;
    at = text.find(kEndOfField, after);
    if (at == std::string_view::npos) {
      joined.append(text, piece);
      return joined;
    }
  }
}
