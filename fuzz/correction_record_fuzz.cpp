// ChangeThisRecord over crafted records: a replace of a 650 heading (its old form composed, the
// record's text as given) in each character set, or of a title series whose 830, 440, untraced
// 490 and linked 880 fields the input chooses. A changed record string is well formed; any
// other result leaves the string as it was; when the 880 links of the record handed in, as the
// library reads it (converted into the call's set where its leader names another), pair one to
// one, those of the changed record do too. With the mode's high bit the first two lines
// of the input are the new heading and its indicators, as a caller may send them: a value the
// library refuses raises 380 and leaves the property as it was. A changed record holds no control
// octet (but the delimiter, and the escape of the 8-bit sets) and, in UTF-8, no octets that are
// not well-formed UTF-8, when the record handed in held none.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corrlib/fendrix_class_utf8.h"
#include "fuzz/fuzz_support.h"
#include "marc/readable_text.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

std::size_t digitsAt(const std::string& s, std::size_t at, std::size_t n) {
  std::size_t v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::string::npos;
    v = v * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  return v;
}

// The leader's length and base address, the directory's entries and the terminators agree.
bool wellFormed(const std::string& r) {
  if (r.size() < 26 || digitsAt(r, 0, 5) != r.size() || r.back() != '\x1D') return false;
  const std::size_t base = digitsAt(r, 12, 5);
  if (base == std::string::npos || base < 25 || base > r.size() - 1 || (base - 25) % 12 != 0 || r[base - 1] != '\x1E')
    return false;
  std::size_t end = base;
  for (std::size_t at = 24; at + 1 < base; at += 12) {
    const std::size_t length = digitsAt(r, at + 3, 4), start = digitsAt(r, at + 7, 5);
    if (length == std::string::npos || start == std::string::npos || length == 0) return false;
    if (base + start != end || end + length > r.size() - 1 || r[end + length - 1] != '\x1E') return false;
    end += length;
  }
  return end == r.size() - 1;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// The fields of a well-formed record string.
Fields fieldsOf(const std::string& r) {
  Fields out;
  const std::size_t base = digitsAt(r, 12, 5);
  for (std::size_t at = 24; at + 1 < base; at += 12) {
    const std::size_t length = digitsAt(r, at + 3, 4), start = digitsAt(r, at + 7, 5);
    out.emplace_back(r.substr(at, 3), r.substr(base + start, length - 1));
  }
  return out;
}

// A field's link as the record object and the library read it: the text of the first $6 after
// the two indicators, without outer blanks (the octet after a delimiter is its code, even a
// delimiter); the tag the field is stored under (a field linked to its own tag is stored as
// an 880); the occurrence number read from the digits after the first four characters, 0 when
// there are none or no int holds them. An empty first $6 is read two ways by the record object
// (the split keeps it, the stored tag passes over it): `asGiven` turns false for it.
struct Link {
  std::string storedTag, text;
  int number = 0;
};

Link linkOf(const std::string& tag, const std::string& data, bool& asGiven) {
  Link link{tag, {}, 0};
  const std::string_view text = std::string_view(data).substr(data.size() < 2 ? data.size() : 2);
  for (std::size_t at = text.find('\x1f'); at != std::string_view::npos;) {
    const std::size_t next = at + 2 <= text.size() ? text.find('\x1f', at + 2) : std::string_view::npos;
    if (at + 1 < text.size() && text[at + 1] == '6') {
      std::string_view six = text.substr(at + 2, next == std::string_view::npos ? next : next - at - 2);
      while (!six.empty() && six.front() == ' ') six.remove_prefix(1);
      while (!six.empty() && six.back() == ' ') six.remove_suffix(1);
      if (six.empty()) asGiven = false;
      link.text = six;
      break;
    }
    at = next;
  }
  if (tag != "880" && tag.find_first_not_of("0123456789") == std::string::npos && link.text.compare(0, 3, tag) == 0)
    link.storedTag = "880";
  std::size_t i = 4;
  while (i < link.text.size() && link.text[i] == ' ') ++i;
  for (; i < link.text.size() && link.text[i] >= '0' && link.text[i] <= '9'; ++i) {
    if (link.number > (INT_MAX - (link.text[i] - '0')) / 10) return Link{link.storedTag, link.text, 0};
    link.number = link.number * 10 + (link.text[i] - '0');
  }
  return link;
}

// Whether the links pair one to one: each occurrence number other than 0 is held by one field
// whose $6 begins "880-" and by one 880 whose $6 begins with that field's tag and "-". Where
// two fields name one 880, or one field has two, the library's partner is the first (and the
// other is left as it came), so such a record has no pairing for a change to keep.
bool linksPair(const Fields& fields, bool& asGiven, bool report = false) {
  struct Pair {
    int fields = 0, partners = 0;
    std::string tag, named;
  };
  std::map<int, Pair> pairs;
  for (const auto& [tag, data] : fields) {
    if (tag.size() != 3 || tag.compare(0, 2, "00") == 0) continue;
    const Link link = linkOf(tag, data, asGiven);
    if (link.number == 0 || link.text.size() < 4 || link.text[3] != '-') continue;
    if (link.storedTag == "880") {
      Pair& pair = pairs[link.number];
      ++pair.partners;
      pair.named = link.text.substr(0, 3);
    } else if (link.text.compare(0, 4, "880-") == 0) {
      Pair& pair = pairs[link.number];
      ++pair.fields;
      pair.tag = link.storedTag;
    }
  }
  for (const auto& [number, pair] : pairs) {
    if (pair.fields == 1 && pair.partners == 1 && pair.named == pair.tag) continue;
    if (report)
      std::fprintf(stderr, "occurrence %d: %d field(s) %s, %d 880(s) naming %s\n", number, pair.fields, pair.tag.c_str(),
                   pair.partners, pair.named.c_str());
    return false;
  }
  return true;
}

// The fields of the record handed in as the library reads them. A record whose leader names
// another set than the call's is converted as a whole when it is loaded, and a $6 may read
// otherwise then (an ANSEL mark or an escape before its digits): such a record's fields are
// taken as the record object stores them, written out in the call's set. False when the record
// object does not load the record or cannot write it.
bool fieldsAsRead(const std::string& record, const char* set, Fields& out) {
  static Utf8MarcRecordClass reader(Utf8MarcRecordClass::Variant::CorrectionLibrary);
  reader.setCharacterSetIn(set);
  reader.setCharacterSetOut(set);
  reader.setMarcRecordIn(record);
  if (!reader.IsMarcErrorText().empty()) return false;
  if (reader.CharacterSetIn() == reader.CharacterSetOut()) {
    out = fieldsOf(record);
    return true;
  }
  std::string written;
  try {
    written = reader.MarcRecordOut();
  } catch (const platform::Error&) {
    return false;
  }
  if (!wellFormed(written)) return false;
  out = fieldsOf(written);
  return true;
}

// The series layout that the input's choice byte sets up: a changed 830 (or 440 with an
// article) and an untraced 490 of the same series, each with or without a linked 880.
Fields seriesFields(std::uint8_t choice) {
  const bool seriesLink = choice & 1, statementLink = choice & 2, issn = choice & 4, volume = choice & 8;
  const bool article = choice & 16, exact = choice & 32;
  std::string statement = exact ? "\x1f" "aAnnals" : "\x1f" "aAnnals. Series 2";
  if (issn) statement += " ;\x1f" "x1234-5678";
  if (volume) statement += " ;\x1f" "vv. 3";
  if (statementLink) statement = "\x1f" "6880-02" + statement;
  std::string heading = exact ? "Annals (Old)" : "Annals (Old).\x1f" "nSeries 2";
  if (volume) heading += " ;\x1f" "vv. 3.";
  Fields out{{"245", "10\x1f" "aDogs."}, {"490", "0 " + statement}};
  const std::string link = seriesLink ? "\x1f" "6880-01" : "";
  out.emplace_back(article ? "440" : "830", std::string(article ? " 4" : " 0") + link + "\x1f" "a" +
                                                (article ? "The " : "") + heading);
  if (seriesLink) out.emplace_back("880", std::string(" 0\x1f" "6") + (article ? "440" : "830") + "-01\x1f" "aVern.");
  if (statementLink) out.emplace_back("880", "0 \x1f" "6490-02\x1f" "aStatement.");
  return out;
}

// Whether the fields hold no control octet but the delimiter (and the escape of the 8-bit sets)
// and, in UTF-8, only well-formed UTF-8.
bool cleanText(const Fields& fields, bool utf8) {
  for (const auto& [tag, data] : fields) {
    for (const char c : data) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 && u != 0x1f && (u != 0x1b || utf8)) return false;
    }
    if (utf8 && !IsWellFormedUtf8(data)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr const char* kSets[] = {"U", "M", "V", "O"};
  static FendrixClassUtf8 object;
  const std::uint8_t mode = data[0];
  const bool series = (mode & 0x20) != 0 && size >= 2;
  const std::size_t skip = series ? 2 : 1;
  std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);
  object.Reset();
  object.setCharacterSet(kSets[mode % 4]);
  object.setActionType(static_cast<std::int16_t>(mode >> 2 & 3) == 3 ? 0 : static_cast<std::int16_t>(mode >> 2 & 3));
  Fields fields;
  if (series) {
    object.setAuthoritySeriesCode("c");
    object.setNewTag("130");
    object.setNewIndicators(" 0");
    object.setNewField("\x1f" "aAnnals");
    object.setOldTag("130");
    object.setOldIndicators(" 0");
    object.setOldField("\x1f" "aAnnals (Old)");
    fields = seriesFields(data[1]);
  } else {
    object.setNewTag("650");
    object.setNewIndicators(" 0");
    object.setNewField("\x1f" "aCats");
    object.setOldTag("650");
    object.setOldIndicators(" 0");
    object.setOldField("\x1f" "aP\xC4\x81\xE1\xB9\x87ini");
  }
  if (mode & 0x80) {
    // The caller's new heading and indicators: the first two lines of the input.
    const auto takeLine = [&text]() {
      const std::size_t end = text.find('\n');
      std::string line = text.substr(0, end);
      text = end == std::string::npos ? std::string() : text.substr(end + 1);
      return line;
    };
    const auto offer = [](auto set, auto get, const std::string& value) {
      const std::string before = get();
      try {
        set(value);
      } catch (const platform::Error& e) {
        if (e.number() != 380) fuzz_support::fail("a refused value raised another error than 380");
        if (get() != before) fuzz_support::fail("a refused value changed the property");
      }
    };
    const std::string newField = takeLine();
    const std::string newIndicators = takeLine();
    offer([](const std::string& v) { object.setNewField(v); }, [] { return object.NewField(); }, newField);
    offer([](const std::string& v) { object.setNewIndicators(v); }, [] { return object.NewIndicators(); },
          newIndicators);
  }
  // Fields: lines of a tag and its data; the record's leader says UTF-8 or not by the mode, and
  // its cataloguing form AACR2 or ISBD.
  for (std::size_t at = 0; at < text.size() && fields.size() < 64;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.size() >= 3) fields.emplace_back(line.substr(0, 3), line.substr(3));
    at = end + 1;
  }
  std::string leader = (mode & 0x10) ? "00000nam a2200000 i 4500" : "00000nam  2200000 i 4500";
  if (mode & 0x40) leader[18] = 'a';
  const std::string original = fuzz_support::isoRecord(leader, fields);
  std::string record = original;
  std::int16_t result = 0;
  try {
    result = object.ChangeThisRecord(record);
  } catch (const platform::Error&) {
    if (record != original) fuzz_support::fail("a failed call changed the record string");
    if (object.LogMessageCount() != 0) fuzz_support::fail("a failed call left a change log");
    return 0;
  }
  if (result != 0 && result != 2) {
    if (record != original) fuzz_support::fail("a record that was not changed came back different");
    return 0;
  }
  if (!wellFormed(record)) fuzz_support::fail("the changed record string is not well formed");
  const bool utf8 = mode % 4 == 0;
  if (wellFormed(original) && cleanText(fieldsOf(original), utf8) && !cleanText(fieldsOf(record), utf8))
    fuzz_support::fail("a control octet or text that is not UTF-8 went into the changed record");
  // Links are compared where the record object reads the fields as they were given, or as it
  // converts them (and the new heading brings no $6 of the caller's own), and where they pair
  // one to one.
  bool plain = wellFormed(original) && object.NewField().find("\x1f" "6") == std::string::npos;
  for (const auto& [tag, data] : fields)
    if (data.find_first_of("\x1d\x1e") != std::string::npos) plain = false;
  bool asGiven = true;
  Fields handedIn;
  if (plain && fieldsAsRead(original, kSets[mode % 4], handedIn) && linksPair(handedIn, asGiven) && asGiven &&
      !linksPair(fieldsOf(record), asGiven)) {
    linksPair(fieldsOf(record), asGiven, true);
    fuzz_support::fail("the 880 links of the changed record do not pair one to one");
  }
  return 0;
}
