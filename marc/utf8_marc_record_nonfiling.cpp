// Nonfiling characters: zones between the nonsort marks, and the count of the nonfiling
// indicator applied to $a.
#include <algorithm>
#include <array>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

// Entries "tag:position" naming the indicator that holds the nonfiling count, per format group.
constexpr std::string_view kAuthorityNonfiling = "130:2 430:2 530:2";
constexpr std::string_view kQNonfiling = "245:2 440:2 630:1 730:1 740:1";
constexpr std::string_view kBibliographicNonfiling = "130:1 240:2 242:2 243:2 245:2 440:2 630:1 730:1 740:1 830:2";

std::string_view nonfilingTable(const std::string& format) {
  if (format == "A") return kAuthorityNonfiling;
  if (format == "Q") return kQNonfiling;
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos)
    return kBibliographicNonfiling;
  return {};
}

// 1-based position of the tag's nonfiling indicator, 0 when the tag has no entry. The tag is
// looked up by its first occurrence in the table text.
std::size_t nonfilingIndicator(std::string_view table, const std::string& tag) {
  if (tag.empty()) return 0;
  const std::size_t at = table.find(tag);
  if (at == std::string_view::npos || at + 4 >= table.size()) return 0;
  const char position = table[at + 4];
  return position == '1' ? 1 : position == '2' ? 2 : 0;
}

}  // namespace

namespace {

// The three-digit tags named by any nonfiling table, by number.
constexpr std::array<bool, 1000> kNonfilingTagNumbers = [] {
  std::array<bool, 1000> named{};
  for (const std::string_view table : {kAuthorityNonfiling, kQNonfiling, kBibliographicNonfiling})
    for (std::size_t i = 0; i + 3 <= table.size(); ++i) {
      const char a = table[i], b = table[i + 1], c = table[i + 2];
      if (a >= '0' && a <= '9' && b >= '0' && b <= '9' && c >= '0' && c <= '9')
        named[static_cast<std::size_t>((a - '0') * 100 + (b - '0') * 10 + (c - '0'))] = true;
    }
  return named;
}();

}  // namespace

bool marc_record_internal::mayHaveNonfilingCount(std::string_view tag) {
  if (tag.size() != 3 || !std::all_of(tag.begin(), tag.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  // Three digits are found in a table text only as one of its tags.
  return kNonfilingTagNumbers[static_cast<std::size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'))];
}

bool Utf8MarcRecordClass::RemoveNonfilingZone(std::string& text) {
  const std::string begin = isUtf8_ ? Utf8CharClass::Utf8NonSortBegin() : Utf8CharClass::MarcNonSortBegin();
  const std::string end = isUtf8_ ? Utf8CharClass::Utf8NonSortEnd() : Utf8CharClass::MarcNonSortEnd();
  if (text.find(begin) == std::string::npos && text.find(end) == std::string::npos) return false;
  bool found = false;
  // Positions are 0-based here; the scan goes from the last position to the first, each step
  // on the text as changed so far.
  for (std::size_t p = text.size(); p-- > 0;) {
    if (p >= text.size()) continue;
    if (text.compare(p, begin.size(), begin) == 0) {
      found = true;
      const std::size_t length = text.size();
      bool closed = false;
      for (std::size_t q = p + begin.size(); q < length; ++q) {
        if (text[q] == kDelimiter) {  // the zone ends at the subfield boundary
          text.erase(p, q - p);
          closed = true;
          break;
        }
        if (text.compare(q, end.size(), end) == 0) {
          text.erase(p, q + end.size() - p);
          if (p == 0 || p == 2) text = UCaseFirstWord(text, false);
          closed = true;
          break;
        }
      }
      if (!closed) text.resize(p);
    } else if (text.compare(p, end.size(), end) == 0) {
      // An end mark without its begin mark: back to a delimiter, a begin mark or the start.
      bool stopped = false;
      for (std::size_t r = p + 1; r-- > 0;) {
        if (text[r] == kDelimiter) {
          const std::size_t from = r + 2;
          const std::size_t to = p + end.size();
          if (from < to) text.erase(from, to - from);
          text = UCaseFirstWord(text, false);
          found = true;
          stopped = true;
          break;
        }
        if (text.compare(r, begin.size(), begin) == 0) {
          stopped = true;  // that begin mark opens this zone; it is handled when the scan reaches it
          break;
        }
      }
      if (!stopped) {
        text = UCaseFirstWord(text.substr(p + end.size()), false);
        found = true;
      }
    }
  }
  return found;
}

std::string Utf8MarcRecordClass::RemoveNonfilingCharacters(const std::string& format, const std::string& tag,
                                                           const std::string& indicators, const std::string& text) {
  std::string unused;
  return RemoveNonfilingCharacters(format, tag, indicators, text, unused);
}

std::string Utf8MarcRecordClass::RemoveNonfilingCharacters(const std::string& format, const std::string& tag,
                                                           const std::string& indicators, const std::string& text,
                                                           std::string& changedIndicators) {
  std::string ind = indicators;  // changedIndicators may be the same object as indicators
  const std::size_t position = nonfilingIndicator(nonfilingTable(format), tag);
  const char firstOctetOfMarks = isUtf8_ ? '\xC2' : '\x88';  // both marks begin alike in UTF-8
  if (text.find(firstOctetOfMarks) != std::string::npos || (!isUtf8_ && text.find('\x89') != std::string::npos)) {
    std::string zoned = text;
    if (RemoveNonfilingZone(zoned)) {
      // Marked zones replace the count; a nonzero count is reset.
      if (position > 0 && ind.size() >= position && ind[position - 1] >= '1' && ind[position - 1] <= '9')
        ind = SafeStuff(ind, static_cast<std::int32_t>(position), 1, "0");
      changedIndicators = ind;
      return zoned;
    }
  }
  if (position == 0) {
    changedIndicators = ind;
    return text;
  }
  const std::size_t a = text.find("\x1F" "a");
  const std::size_t bodyStart = a == std::string::npos ? 0 : a + 2;
  const char indicator = ind.size() >= position ? ind[position - 1] : ' ';
  const std::size_t count = isDigit(indicator) ? static_cast<std::size_t>(indicator - '0') : 0;
  ind = SafeStuff(ind, static_cast<std::int32_t>(position), 1, "0");
  changedIndicators = ind;
  if (count == 0 || bodyStart >= text.size()) return text;
  // The count stops at the end of the subfield.
  const std::size_t bodyEnd = std::min(text.find(kDelimiter, bodyStart), text.size());
  const std::string_view body = std::string_view(text).substr(bodyStart, bodyEnd - bodyStart);
  std::size_t cut = 0;
  if (!isUtf8_) {
    cut = std::min(count, body.size());
  } else {
    for (std::size_t k = 0; k < count && cut < body.size(); ++k)
      cut += static_cast<std::size_t>(charObject_.Utf8CharOctets(body.substr(cut, 1)));
    cut = std::min(cut, body.size());
  }
  if (cut < body.size())
    return text.substr(0, bodyStart) + UCaseFirstWord(std::string(text.substr(bodyStart + cut)), false);
  return text.substr(0, bodyStart) + text.substr(bodyEnd);
}
