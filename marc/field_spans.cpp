#include "marc/field_spans.h"

#include <algorithm>
#include <cstring>

#include "marc/utf8_marc_record_internal.h"

namespace {

static_assert(FieldSpanReader::kFieldTerminator == marc_record_internal::kEndOfField);
constexpr char kSpanEndOfRecord = marc_record_internal::kEndOfRecord;

bool isSpanTerminator(char c) { return c == FieldSpanReader::kFieldTerminator || c == kSpanEndOfRecord; }

}  // namespace

void FieldSpanReader::reset(std::string_view directory, std::string_view data) {
  directory_ = directory;
  data_ = data;
  recordTerminators_ = !data.empty() && std::memchr(data.data(), kSpanEndOfRecord, data.size()) != nullptr;
  coverCounted_ = false;
  allSound_ = true;
}

FieldSpanReader::Extent FieldSpanReader::extentOf(std::size_t start, std::size_t length) const {
  const std::size_t n = data_.size();
  const char* const d = data_.data();
  Extent x;
  // The span [from, end): its last octet is the terminator's place.
  x.from = start;
  std::size_t end = start + length;
  const auto noTerminator = [d](std::size_t from, std::size_t to) {
    return std::memchr(d + from, kFieldTerminator, to - from) == nullptr;
  };
  if (d[start] == kFieldTerminator) {
    x.from = start + 1;
    end = start + length + 1;
    x.damage = field_span_damage::kBeginsWithTerminator | field_span_damage::octetsOff(1);
  } else if (start >= 2 && d[start - 1] != kFieldTerminator && d[start - 2] == kFieldTerminator && end - 2 < n &&
             d[end - 2] == kFieldTerminator && (end - 1 >= n || d[end - 1] != kFieldTerminator)) {
    x.from = start - 1;
    end = start + length - 1;
    x.damage = field_span_damage::kBeginsInsideTheField | field_span_damage::octetsOff(1);
  } else if (start > 0 && d[start - 1] != kFieldTerminator && (end - 1 >= n || d[end - 1] != kFieldTerminator)) {
    // Farther off: the span begins k octets before its field (within the field before it) or k
    // octets into it, where a field terminator stands just before the field so found, none
    // between it and the span's start, and one at that field's end.
    for (std::size_t k = 2; k <= field_span_damage::kFarthestOff; ++k) {
      if (end + k - 1 < n && d[start + k - 1] == kFieldTerminator && d[end + k - 1] == kFieldTerminator &&
          noTerminator(start, start + k - 1)) {
        x.from = start + k;
        end += k;
        x.damage = field_span_damage::kBeginsWithTerminator | field_span_damage::octetsOff(k);
        break;
      }
      if (start >= k + 1 && end - k - 1 < n && d[start - k - 1] == kFieldTerminator &&
          d[end - k - 1] == kFieldTerminator && noTerminator(start - k, start)) {
        x.from = start - k;
        end -= k;
        x.damage = field_span_damage::kBeginsInsideTheField | field_span_damage::octetsOff(k);
        break;
      }
    }
  }
  x.to = std::min(end - 1, n);
  // The field's terminator past the span: the span's last octet is the field's (one octet
  // past it), or its last octets (two or three past, where the span holds no terminator).
  if (end < n && d[end - 1] != kFieldTerminator) {
    if (d[end] == kFieldTerminator) {
      x.to = end;
    } else {
      for (std::size_t j = 1; j < field_span_damage::kFarthestOff && end + j < n; ++j) {
        if (d[end + j] == kFieldTerminator) {
          if (noTerminator(x.from, end)) x.to = end + j;
          break;
        }
      }
    }
  }
  return x;
}

std::size_t FieldSpanReader::terminatorIn(std::string_view text, std::size_t from) const {
  const char* const p = text.data() + from;
  const std::size_t size = text.size() - from;
  const void* const field = std::memchr(p, kFieldTerminator, size);
  const std::size_t before = field == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(field) - p);
  if (recordTerminators_) {
    if (const void* record = std::memchr(p, kSpanEndOfRecord, before); record != nullptr)
      return from + static_cast<std::size_t>(static_cast<const char*>(record) - p);
  }
  return field == nullptr ? std::string_view::npos : from + before;
}

bool FieldSpanReader::coveredByAnother(std::size_t at, const Extent& own) {
  const std::size_t n = data_.size();
  if (at >= n) return false;
  if (!coverCounted_) {
    // Each recovered span adds one from its start up to its terminator's place (within the
    // data): counted as differences, then summed.
    coverCounted_ = true;
    cover_.assign(n + 1, 0);
    for (std::size_t e = 0; e < directory_.size(); e += 12) {
      std::size_t l = 0;
      std::size_t s = 0;
      marc_record_internal::directoryEntryNumbers(directory_.substr(e, 12), l, s);
      if (l < 2 || s >= n) continue;
      const Extent x = extentOf(s, l);
      const std::size_t last = std::min(n, x.to + 1);
      if (x.from >= last) continue;
      ++cover_[x.from];
      --cover_[last];
    }
    for (std::size_t i = 1; i <= n; ++i) cover_[i] += cover_[i - 1];
  }
  const std::uint32_t mine = at >= own.from && at <= own.to ? 1 : 0;
  return cover_[at] > mine;
}

std::string_view FieldSpanReader::readSpan(std::size_t start, std::size_t length, bool fixedPositions,
                                          std::string& joined, unsigned& damage) {
  allSound_ = false;
  damage = 0;
  if (length < 2 || start >= data_.size()) return {};
  const Extent x = extentOf(start, length);
  damage = x.damage;
  if (x.from >= x.to) return {};
  const std::string_view text = data_.substr(x.from, x.to - x.from);
  const std::size_t at = terminatorIn(text, 0);
  if (at == std::string_view::npos) return text;
  return readDamaged(x, text, at, fixedPositions, joined, damage);
}

std::string_view FieldSpanReader::readDamaged(const Extent& x, std::string_view text, std::size_t at,
                                              bool fixedPositions, std::string& joined, unsigned& damage) {
  // Text after a terminator within the field is the field's own only where the field's
  // terminator stands in its place; otherwise the entry runs over the next field.
  const bool terminated = x.to < data_.size() && isSpanTerminator(data_[x.to]);
  bool joining = false;
  std::size_t piece = 0;  // start of the text not yet taken
  for (;;) {
    std::size_t after = at;
    bool fieldTerminator = false;
    for (; after < text.size() && isSpanTerminator(text[after]); ++after) {
      if (text[after] == kSpanEndOfRecord)
        damage |= field_span_damage::kRecordTerminatorWithin;
      else
        fieldTerminator = true;
    }
    bool ends = after == text.size() || !terminated || coveredByAnother(x.from + after, x);
    std::size_t next = std::string_view::npos;
    if (!ends) {
      next = terminatorIn(text, after);
      // A control field takes in no subfield: the text after the terminator is left out.
      const std::size_t pieceEnd = next == std::string_view::npos ? text.size() : next;
      if (fixedPositions &&
          std::memchr(text.data() + after, marc_record_internal::kDelimiter, pieceEnd - after) != nullptr) {
        ends = true;
        damage |= field_span_damage::kTextLeftOut;
      }
    }
    if (ends) {
      if (!joining) return text.substr(0, at);
      joined.append(text, piece, at - piece);
      return joined;
    }
    if (!joining) joined.clear();
    joining = true;
    if (fieldTerminator) damage |= field_span_damage::kTerminatorWithin;
    joined.append(text, piece, at - piece);
    // A control field's later characters keep their positions: each terminator reads as a blank.
    if (fixedPositions) joined.append(after - at, ' ');
    piece = after;
    if (next == std::string_view::npos) {
      joined.append(text, piece);
      return joined;
    }
    at = next;
  }
}
