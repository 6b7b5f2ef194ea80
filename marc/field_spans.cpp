#include "marc/field_spans.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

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
  claimsResolved_ = false;
  shortFirst_ = kNotSought;
  shortEntriesSought_ = false;
  coverCounted_ = false;
  allSound_ = true;
  inOrderEnd_ = 0;
  heldByReads_.clear();
}

std::size_t FieldSpanReader::octetsInNoField(std::size_t& first) {
  std::sort(heldByReads_.begin(), heldByReads_.end());
  std::size_t count = 0;
  std::size_t at = 0;  // the octets before it are held, or counted
  const auto gap = [&](std::size_t to) {
    for (; at < to; ++at) {
      if (isSpanTerminator(data_[at])) continue;
      if (count++ == 0) first = at;
    }
  };
  for (const auto& [from, to] : heldByReads_) {
    gap(std::min(from, data_.size()));
    at = std::max(at, std::min(to, data_.size()));
  }
  gap(data_.size());
  return count;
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
  x.to = fieldEnd(x.from, end);
  return x;
}

std::size_t FieldSpanReader::fieldEnd(std::size_t from, std::size_t end) const {
  const std::size_t n = data_.size();
  const char* const d = data_.data();
  // The field's terminator past the span: the span's last octet is the field's (one octet
  // past it), or its last octets (two or three past, where the span holds no terminator).
  if (end < n && d[end - 1] != kFieldTerminator) {
    if (d[end] == kFieldTerminator) return end;
    for (std::size_t j = 1; j < field_span_damage::kFarthestOff && end + j < n; ++j) {
      if (d[end + j] == kFieldTerminator)
        return std::memchr(d + from, kFieldTerminator, end - from) == nullptr ? end + j : end - 1;
    }
  }
  return std::min(end - 1, n);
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

std::size_t FieldSpanReader::shortFirstEntry() {
  if (shortFirst_ != kNotSought) return shortFirst_;
  shortFirst_ = kNoClaim;
  if (data_.empty() || isSpanTerminator(data_[0])) return shortFirst_;
  // Whole entries only: a fragment at the directory's end is no entry.
  const std::size_t entries = directory_.size() / 12;
  const auto numbers = [this](std::size_t entry, std::size_t& l, std::size_t& s) {
    marc_record_internal::directoryEntryNumbers(directory_.substr(entry * 12, 12), l, s);
  };
  std::size_t first = kNoClaim;
  std::size_t firstLength = 0;
  for (std::size_t e = 0; e < entries && first == kNoClaim; ++e) {
    std::size_t l = 0;
    std::size_t s = 0;
    numbers(e, l, s);
    if (s != 0) continue;
    if (l >= 2) return shortFirst_;
    first = e;
    firstLength = l;
  }
  if (first == kNoClaim) return shortFirst_;
  // Where another entry starts where the short one ends (the later starts follow its length),
  // the length is what is damaged: the field is read up to its terminator. Otherwise the field
  // ends at its terminator, or where another entry's field begins whose span reads sound (it
  // ends on that terminator, a field terminator, and holds no other), whichever comes first,
  // standing for a lost terminator; a span that would leave the field no text (one that starts
  // at octet 1) is no such field.
  const std::size_t t = terminatorIn(data_, 0);
  std::size_t fieldLength = t == std::string_view::npos ? data_.size() + 1 : t + 1;
  bool follows = false;
  std::size_t bound = fieldLength;
  const bool soundSpansEnd = t != std::string_view::npos && data_[t] == kFieldTerminator;
  for (std::size_t e = 0; e < entries; ++e) {
    std::size_t l = 0;
    std::size_t s = 0;
    numbers(e, l, s);
    if (e == first) continue;
    follows = follows || s == firstLength;
    if (soundSpansEnd && s >= 2 && l >= 2 && s + l - 1 == t) bound = std::min(bound, s);
  }
  if (!follows) fieldLength = bound;
  for (std::size_t e = first + 1; e < entries; ++e) {
    std::size_t l = 0;
    std::size_t s = 0;
    numbers(e, l, s);
    if (s == 0 && l == fieldLength) return shortFirst_;  // another entry gives the field's length
  }
  shortFirst_ = first;
  shortFirstLength_ = fieldLength;
  shortFirstCut_ = t != std::string_view::npos && fieldLength <= t;
  return shortFirst_;
}

bool FieldSpanReader::readsShortEntry(std::size_t entry, std::size_t start) {
  if (start == 0) return entry == shortFirstEntry();
  return shortEntryLength(entry, start) != 0;
}

std::size_t FieldSpanReader::shortEntryLength(std::size_t entry, std::size_t start) {
  if (!shortEntriesSought_) findShortEntries();
  const auto at = std::lower_bound(shortEntries_.begin(), shortEntries_.end(), entry,
                                   [](const ShortEntry& a, std::size_t e) { return a.entry < e; });
  return at != shortEntries_.end() && at->entry == entry && at->start == start ? at->length : 0;
}

void FieldSpanReader::findShortEntries() {
  shortEntriesSought_ = true;
  shortEntries_.clear();
  const std::size_t n = data_.size();
  const std::size_t entries = directory_.size() / 12;
  // The entries below 2 whose start is a field's first octet.
  std::vector<ShortEntry> candidates;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // the other entries' spans, start and end
  for (std::size_t e = 0; e < entries; ++e) {
    std::size_t l = 0;
    std::size_t s = 0;
    marc_record_internal::directoryEntryNumbers(directory_.substr(e * 12, 12), l, s);
    if (s >= n) continue;
    if (l >= 2)
      spans.emplace_back(s, std::min(n, s + l));
    else if (s > 0 && data_[s - 1] == kFieldTerminator && !isSpanTerminator(data_[s]))
      candidates.push_back({e, s, 0});
  }
  if (candidates.empty()) return;
  // The farthest end of the spans up to each start: a span that starts at or before a field's
  // terminator reads some of it where it ends past the field's first octet.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) spans[i].second = std::max(spans[i].second, spans[i - 1].second);
  // Of the entries at one start, the first in the directory's order reads the field.
  std::sort(candidates.begin(), candidates.end(), [](const ShortEntry& a, const ShortEntry& b) {
    return a.start != b.start ? a.start < b.start : a.entry < b.entry;
  });
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    ShortEntry& c = candidates[i];
    if (i > 0 && candidates[i - 1].start == c.start) continue;
    // The field up to its terminator's place (past the data where it has none).
    const std::size_t t = terminatorIn(data_, c.start);
    const std::size_t place = t == std::string_view::npos ? n : t;
    const auto after = std::upper_bound(spans.begin(), spans.end(), std::make_pair(place, kNoClaim));
    if (after != spans.begin() && std::prev(after)->second > c.start) continue;  // another entry reads it
    c.length = place - c.start + 1;
    shortEntries_.push_back(c);
  }
  std::sort(shortEntries_.begin(), shortEntries_.end(),
            [](const ShortEntry& a, const ShortEntry& b) { return a.entry < b.entry; });
}

bool FieldSpanReader::fieldBetweenTerminators(std::size_t from, std::size_t to) const {
  const char* const d = data_.data();
  return from < to && to < data_.size() && d[to] == kFieldTerminator && (from == 0 || d[from - 1] == kFieldTerminator) &&
         std::memchr(d + from, kFieldTerminator, to - from) == nullptr &&
         (!recordTerminators_ || std::memchr(d + from, kSpanEndOfRecord, to - from) == nullptr);
}

void FieldSpanReader::resolveClaims() {
  claimsResolved_ = true;
  const std::size_t n = data_.size();
  claims_.clear();
  for (std::size_t e = 0; e < directory_.size(); e += 12) {
    std::size_t l = 0;
    std::size_t s = 0;
    marc_record_internal::directoryEntryNumbers(directory_.substr(e, 12), l, s);
    if (s >= n) continue;
    Claim c;
    c.declared = l;
    if (l < 2) {
      // The data's first field is the directory's first entry's at that octet, whatever its
      // length reads; a later field that no other entry reads is the one of an entry below 2
      // that starts at its first octet.
      l = s == 0 ? (e / 12 == shortFirstEntry() ? shortFirstLength_ : 0) : shortEntryLength(e / 12, s);
      if (l == 0) continue;
    }
    c.entry = e / 12;
    c.start = s;
    c.length = l;
    claims_.push_back(c);
  }
  // In the order of the data; entries of one span in the directory's order.
  std::sort(claims_.begin(), claims_.end(), [](const Claim& a, const Claim& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.length != b.length ? a.length < b.length : a.entry < b.entry;
  });
  claimOfEntry_.assign(directory_.size() / 12 + 1, kNoClaim);
  for (std::size_t i = 0; i < claims_.size(); ++i) claimOfEntry_[claims_[i].entry] = i;
  for (Claim& c : claims_) {
    c.x = extentOf(c.start, c.length);
    // A short first entry's field cut where another's begins ends there, its last octet the
    // terminator's place.
    if (c.declared < 2 && c.start == 0 && shortFirstCut_) c.x.to = std::min(c.x.to, c.length - 1);
    if (c.x.from >= c.x.to) {
      c.held = c.x.from;
      continue;
    }
    const std::size_t t = terminatorIn(data_.substr(c.x.from, c.x.to - c.x.from), 0);
    c.held = t == std::string_view::npos ? c.x.to : c.x.from + t;
  }
  // Calls f(i, j) for each run claims_[i, j) of two or more entries of one span (the same start
  // and length).
  const auto eachSharedSpan = [this](auto f) {
    for (std::size_t i = 0; i < claims_.size();) {
      std::size_t j = i + 1;
      while (j < claims_.size() && claims_[j].start == claims_[i].start && claims_[j].length == claims_[i].length) ++j;
      if (j - i > 1) f(i, j);
      i = j;
    }
  };
  // Entries of one span take the fields within it one each, in the order of the data; the last
  // keeps the rest.
  eachSharedSpan([this](std::size_t i, std::size_t j) { shareSpan(i, j); });
  // Where an entry's span as recovered reads from its own start, the field there is that
  // entry's to keep: another entry's shift onto it waits until that entry has taken its
  // reading. The first entry of the directory that starts at the data's first octet keeps that
  // start: only its length can be wrong, so it is not shifted, and it is placed first.
  std::size_t first = kNoClaim;
  for (std::size_t i = 0; i < claims_.size() && claims_[i].start == 0; ++i)
    if (first == kNoClaim || claims_[i].entry < claims_[first].entry) first = i;
  owners_.clear();
  for (std::size_t i = 0; i < claims_.size(); ++i) {
    Claim& c = claims_[i];
    c.recovered = c.x;
    if (c.x.from == c.start && c.x.from < c.held) owners_.emplace_back(c.start, i);  // in the order of the data
  }

  // Each entry's readings: its span as recovered, and shifted whole by one to three octets
  // either way onto a field between terminators.
  readings_.clear();
  for (std::size_t i = 0; i < claims_.size(); ++i) {
    const Claim& c = claims_[i];
    const unsigned own = rankOf(i, c.x.from, c.held);
    const unsigned after = i == first ? 0 : own;
    readings_.push_back({i, after, own, 0, kNoClaim, c.x});
    if (i == first) continue;
    for (std::size_t k = 1; k <= field_span_damage::kFarthestOff; ++k) {
      for (const bool earlier : {true, false}) {
        if (earlier && c.start < k) continue;
        const std::size_t from = earlier ? c.start - k : c.start + k;
        const std::size_t to = from + c.length - 1;
        if (from == c.x.from || !fieldBetweenTerminators(from, to)) continue;
        Extent x;
        x.from = from;
        x.to = to;
        x.damage = (earlier ? field_span_damage::kBeginsInsideTheField : field_span_damage::kBeginsWithTerminator) |
                   field_span_damage::octetsOff(k);
        const unsigned rank = rankOf(i, from, to);
        const auto owner = std::lower_bound(owners_.begin(), owners_.end(), std::pair<std::size_t, std::size_t>(from, 0));
        const std::size_t waitsFor = owner != owners_.end() && owner->first == from ? owner->second : kNoClaim;
        readings_.push_back({i, std::max(after, rank), rank, static_cast<unsigned>(2 * k - (earlier ? 1 : 0)), waitsFor, x});
      }
    }
  }
  std::sort(readings_.begin(), readings_.end(), [](const Reading& a, const Reading& b) {
    if (a.after != b.after) return a.after < b.after;
    if (a.claim != b.claim) return a.claim < b.claim;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.order < b.order;
  });
  placeReadings();
  // An entry left without one keeps the octets of its span as recovered before the first held
  // one.
  for (Claim& c : claims_) {
    if (c.placed) continue;
    c.placed = true;
    auto next = held_.upper_bound(c.x.from);
    std::size_t to = next == held_.end() ? c.held : std::min(c.held, next->first);
    if (next != held_.begin() && std::prev(next)->second > c.x.from) to = c.x.from;
    c.x.to = to;
    c.x.cut = true;
    c.x.damage |= field_span_damage::kLeftToAnother;
    if (c.x.from < to) held_.emplace(c.x.from, to);
  }
  // The entries of one span take its readings in the order of the data, as the directory lists
  // them; those left with nothing last.
  eachSharedSpan([this](std::size_t i, std::size_t j) {
    std::vector<Claim> group(claims_.begin() + static_cast<std::ptrdiff_t>(i), claims_.begin() + static_cast<std::ptrdiff_t>(j));
    const auto key = [](const Claim& c) { return std::make_pair(c.x.cut && c.x.from >= c.x.to, c.x.from); };
    std::stable_sort(group.begin(), group.end(), [&key](const Claim& a, const Claim& b) { return key(a) < key(b); });
    for (std::size_t k = i; k < j; ++k) {
      const std::size_t entry = claims_[k].entry;
      const std::size_t declared = claims_[k].declared;
      claims_[k] = group[k - i];
      claims_[k].entry = entry;
      claims_[k].declared = declared;
    }
  });
}

void FieldSpanReader::placeReadings() {
  // No octet is read into two fields: each entry takes its best reading whose octets (up to its
  // first terminator) no entry placed before it holds. A sound span is read as it is. A shift
  // onto a field that another entry reads from its start waits until that entry is placed, and
  // the shifted entry's later readings wait with it; they are tried in their order once it is
  // (or, for an entry never placed, once every reading has been tried).
  held_.clear();
  waitingOn_.assign(claims_.size(), kNoClaim);
  if (waitingFor_.size() < claims_.size()) waitingFor_.resize(claims_.size());
  for (std::size_t i = 0; i < claims_.size(); ++i) waitingFor_[i].clear();
  std::vector<std::size_t> released;  // owners placed whose waiting readings are still to be tried
  const auto place = [&](std::size_t ri, bool lastRound) {
    const Reading& r = readings_[ri];
    Claim& c = claims_[r.claim];
    if (c.placed) return;
    if (waitingOn_[r.claim] != kNoClaim || (!lastRound && r.waitsFor != kNoClaim && !claims_[r.waitsFor].placed)) {
      if (waitingOn_[r.claim] == kNoClaim) waitingOn_[r.claim] = r.waitsFor;
      waitingFor_[waitingOn_[r.claim]].push_back(ri);
      return;
    }
    const std::size_t end = r.order == 0 ? c.held : r.x.to;
    if (r.rank != 0 && heldWithin(r.x.from, end)) return;
    c.placed = true;
    c.x = r.x;
    c.held = end;
    if (r.x.from < end && !heldWithin(r.x.from, end)) held_.emplace(r.x.from, end);
    released.push_back(r.claim);
  };
  std::vector<std::size_t> retry;
  for (std::size_t ri = 0; ri < readings_.size(); ++ri) {
    place(ri, false);
    while (!released.empty()) {
      const std::size_t owner = released.back();
      released.pop_back();
      retry.swap(waitingFor_[owner]);
      for (const std::size_t w : retry) waitingOn_[readings_[w].claim] = kNoClaim;
      for (const std::size_t w : retry) place(w, false);
      retry.clear();
    }
  }
  // The last round: every reading still waiting, in its order. Entries that wait for each other
  // (a shift onto another's field each) keep their own: a shift onto the field of an entry that
  // is itself still waiting is not tried.
  for (std::size_t i = 0; i < claims_.size(); ++i) {
    for (const std::size_t w : waitingFor_[i]) {
      const std::size_t owner = readings_[w].waitsFor;
      if (owner == kNoClaim || claims_[owner].placed || waitingOn_[owner] == kNoClaim) retry.push_back(w);
    }
  }
  std::sort(retry.begin(), retry.end());
  std::fill(waitingOn_.begin(), waitingOn_.end(), kNoClaim);
  for (const std::size_t w : retry) place(w, true);
}

void FieldSpanReader::shareSpan(std::size_t first, std::size_t last) {
  const Extent whole = claims_[first].x;
  const std::size_t spanEnd = whole.from + claims_[first].length;  // the span as recovered
  const std::size_t wholeHeld = claims_[first].held;
  std::size_t from = whole.from;
  for (std::size_t k = first; k < last; ++k) {
    Claim& c = claims_[k];
    c.x = whole;
    if (k != first) c.x.damage = 0;
    // A later field ends at its terminator's place within the span, or past it as the field of
    // an entry alone in its span may.
    const std::size_t to = k != first && from < spanEnd ? fieldEnd(from, spanEnd) : whole.to;
    if (from >= to) {
      // No field left within the span: the entry reads the span as recovered, as one alone
      // in it would, and takes a reading that no other entry holds or is left with nothing.
      c.x.damage = whole.damage;
      c.held = wholeHeld;
      continue;
    }
    c.x.from = from;
    c.x.to = to;
    const std::size_t t = terminatorIn(data_.substr(from, to - from), 0);
    c.held = t == std::string_view::npos ? to : from + t;
    if (k + 1 == last) break;
    c.x.to = c.held;
    from = t == std::string_view::npos ? to : c.held + 1;
  }
}

unsigned FieldSpanReader::rankOf(std::size_t i, std::size_t from, std::size_t held) const {
  const std::size_t n = data_.size();
  const char* const d = data_.data();
  const Claim& c = claims_[i];
  if (from >= held || held >= n || d[held] != kFieldTerminator || (from != 0 && d[from - 1] != kFieldTerminator))
    return kOtherRank;
  if (held - from + 1 != c.length) return kOtherLength;
  const std::size_t off = from > c.start ? from - c.start : c.start - from;
  if (off == 0) return 0;
  return static_cast<unsigned>(off + (meetsNeighbour(i, from, held) ? 0 : field_span_damage::kFarthestOff));
}

bool FieldSpanReader::meetsNeighbour(std::size_t i, std::size_t from, std::size_t held) const {
  return from == 0 || (i > 0 && claims_[i - 1].held + 1 == from) ||
         (i + 1 < claims_.size() && claims_[i + 1].x.from == held + 1);
}

bool FieldSpanReader::heldWithin(std::size_t from, std::size_t to) const {
  if (from >= to) return false;
  auto at = held_.lower_bound(to);
  if (at == held_.begin()) return false;
  return std::prev(at)->second > from;
}

const FieldSpanReader::Claim* FieldSpanReader::claimOfEntry(std::size_t entry) const {
  return entry < claimOfEntry_.size() && claimOfEntry_[entry] != kNoClaim ? &claims_[claimOfEntry_[entry]] : nullptr;
}

bool FieldSpanReader::coveredByAnother(std::size_t from, std::size_t to) {
  const std::size_t n = data_.size();
  if (!coverCounted_) {
    // Each entry adds one over its span as read and as recovered, from its start up to its
    // terminator's place (within the data), counted as differences; then the octets that two
    // or more cover are counted.
    coverCounted_ = true;
    cover_.assign(n + 1, 0);
    const auto add = [this](std::size_t from, std::size_t to) {
      if (from >= to) return;
      ++cover_[from];
      --cover_[to];
    };
    const auto end = [n](const Extent& x) { return x.cut ? x.to : std::min(n, x.to + 1); };
    for (const Claim& c : claims_) {
      const std::size_t last = end(c.x);
      add(c.x.from, last);
      // The recovered span's octets outside the span as read.
      const std::size_t recoveredEnd = end(c.recovered);
      add(c.recovered.from, std::min(recoveredEnd, c.x.from));
      add(std::max(c.recovered.from, last), recoveredEnd);
    }
    std::uint32_t depth = 0;
    std::uint32_t twice = 0;
    for (std::size_t i = 0; i < n; ++i) {
      depth += cover_[i];
      cover_[i] = twice;
      twice += depth >= 2 ? 1 : 0;
    }
    cover_[n] = twice;
  }
  to = std::min(to, n);
  return from < to && cover_[to] != cover_[from];
}

std::string_view FieldSpanReader::readSpan(std::size_t entry, std::size_t start, std::size_t length, SpanField field,
                                          std::string& joined, unsigned& damage) {
  allSound_ = false;
  damage = 0;
  if ((length < 2 && !readsShortEntry(entry, start)) || start >= data_.size()) return {};
  if (!claimsResolved_) resolveClaims();
  const Claim* const c = claimOfEntry(entry);
  if (c == nullptr || c->start != start || c->declared != length) return {};
  const Extent& x = c->x;
  damage = x.damage;
  if (x.from >= x.to) return {};
  const std::string_view text = data_.substr(x.from, x.to - x.from);
  const std::size_t at = terminatorIn(text, 0);
  std::size_t readEnd = text.size();
  const std::string_view result =
      at == std::string_view::npos ? text : readDamaged(x, text, at, field, joined, damage, readEnd);
  // The octets read and the terminators between them are the field's.
  if (keepHeld_) heldByReads_.emplace_back(x.from, x.from + readEnd);
  return result;
}

std::string_view FieldSpanReader::readDamaged(const Extent& x, std::string_view text, std::size_t at,
                                              SpanField field, std::string& joined, unsigned& damage,
                                              std::size_t& readEnd) {
  // Text after a terminator within the field is the field's own only where the field's
  // terminator stands in its place; otherwise the entry runs over the next field (or the field
  // was cut before another's octets).
  const bool terminated = !x.cut && x.to < data_.size() && isSpanTerminator(data_[x.to]);
  bool joining = false;
  std::size_t piece = 0;  // start of the text not yet taken
  for (;;) {
    std::size_t after = at;
    std::size_t fieldTerminators = 0;
    for (; after < text.size() && isSpanTerminator(text[after]); ++after) {
      if (text[after] == kSpanEndOfRecord)
        damage |= field_span_damage::kRecordTerminatorWithin;
      else
        ++fieldTerminators;
    }
    // The text up to the next terminator, within the field's own span, is another field's too
    // where two spans cover an octet of it.
    std::size_t next = after == text.size() || !terminated ? std::string_view::npos : terminatorIn(text, after);
    bool ends = after == text.size() || !terminated ||
                coveredByAnother(x.from + after, x.from + (next == std::string_view::npos ? text.size() : next));
    if (!ends) {
      // A control field takes in no subfield: the text after the terminator is left out.
      const std::size_t pieceEnd = next == std::string_view::npos ? text.size() : next;
      if (field != SpanField::kData &&
          std::memchr(text.data() + after, marc_record_internal::kDelimiter, pieceEnd - after) != nullptr) {
        ends = true;
        damage |= field_span_damage::kTextLeftOut;
      }
    }
    if (ends) {
      readEnd = at;
      if (!joining) return text.substr(0, at);
      joined.append(text, piece, at - piece);
      return joined;
    }
    if (!joining) joined.clear();
    joining = true;
    if (fieldTerminators != 0) damage |= field_span_damage::kTerminatorWithin;
    joined.append(text, piece, at - piece);
    // A control field's later characters keep their positions: each terminator reads as a
    // blank. A control number has none to keep: a record terminator is left out of it.
    if (field == SpanField::kFixedPositions)
      joined.append(after - at, ' ');
    else if (field == SpanField::kControlNumber)
      joined.append(fieldTerminators, ' ');
    piece = after;
    if (next == std::string_view::npos) {
      joined.append(text, piece);
      readEnd = text.size();
      return joined;
    }
    at = next;
  }
}
