// Record-level subfield tests: subfields that normalize to nothing (the field list as it now
// stands), data fields that do not begin with the expected subfield and subfields whose code is
// a blank (both on the record string as last loaded).
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void addLine(std::string& lines, const std::string& line) {
  if (!lines.empty()) lines += kLineEnd;
  lines += line;
}

std::int32_t numberAt(std::string_view text, std::size_t at, std::size_t length) {
  return at >= text.size() ? 0 : valOfOctets(text.substr(at, length));
}

// The value of an octet as a digit; above 9 for any other octet.
inline unsigned loadedDigit(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

// numberAt of the four-digit length and the five-digit start of a directory entry that lies
// wholly within the directory.
inline std::int32_t directoryLengthAt(std::string_view directory, std::size_t at) {
  const char* p = directory.data() + at;
  const unsigned a = loadedDigit(p[0]), b = loadedDigit(p[1]), c = loadedDigit(p[2]), d = loadedDigit(p[3]);
  if ((a > 9) | (b > 9) | (c > 9) | (d > 9)) return valOfOctets(directory.substr(at, 4));
  return static_cast<std::int32_t>(a * 1000 + b * 100 + c * 10 + d);
}
inline std::int32_t directoryStartAt(std::string_view directory, std::size_t at) {
  const char* p = directory.data() + at;
  const unsigned a = loadedDigit(p[0]), b = loadedDigit(p[1]), c = loadedDigit(p[2]), d = loadedDigit(p[3]),
                 e = loadedDigit(p[4]);
  if ((a > 9) | (b > 9) | (c > 9) | (d > 9) | (e > 9)) return valOfOctets(directory.substr(at, 5));
  return static_cast<std::int32_t>(a * 10000 + b * 1000 + c * 100 + d * 10 + e);
}

// Whether a tag of three octets begins with "00".
bool loadedControlTag(std::string_view tag) { return tag[0] == '0' && tag[1] == '0'; }

struct LoadedField {
  std::string_view tag;
  std::int32_t length = 0;
  std::string_view text;  // from the first delimiter, without indicators and terminator
};

// Calls visit with each directory entry of a record string and its text; entries shorter than
// minLength and those whose tag wanted turns down (before their numbers are read) are left out.
template <typename Wanted, typename Visit>
void forEachWantedLoadedField(std::string_view record, std::int32_t minLength, Wanted&& wanted, Visit&& visit) {
  const std::int32_t base = numberAt(record, 12, 5);
  if (base < 25 || static_cast<std::size_t>(base) > record.size()) return;
  const std::string_view directory = record.substr(24, static_cast<std::size_t>(base - 25));
  const std::string_view data =
      record.substr(static_cast<std::size_t>(base), record.size() - static_cast<std::size_t>(base) - 1);
  for (std::size_t at = 0; at + 12 <= directory.size(); at += 12) {
    LoadedField f;
    f.tag = directory.substr(at, 3);
    if (!wanted(f.tag)) continue;
    f.length = directoryLengthAt(directory, at + 3);
    if (f.length < minLength) continue;
    const std::int32_t start = directoryStartAt(directory, at + 7) + 2;
    if (static_cast<std::size_t>(start) < data.size())
      f.text = data.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(f.length - 3));
    visit(f);
  }
}

bool inRange(std::string_view tag, std::string_view low, std::string_view high) { return tag >= low && tag <= high; }

bool bibliographicTagTestedByText(std::string_view tag) {
  return inRange(tag, "100", "130") || tag == "222" || tag == "240" || tag == "245" || inRange(tag, "400", "440") ||
         inRange(tag, "600", "651") || tag == "655" || inRange(tag, "700", "740") || inRange(tag, "800", "830");
}

// bibliographicTagTestedByText answered by number for a tag of three digits (their order as
// text is their order as numbers).
bool bibliographicTagTested(std::string_view tag) {
  if (tag.size() != 3) return bibliographicTagTestedByText(tag);
  const unsigned a = loadedDigit(tag[0]), b = loadedDigit(tag[1]), c = loadedDigit(tag[2]);
  if ((a > 9) | (b > 9) | (c > 9)) return bibliographicTagTestedByText(tag);
  const unsigned n = a * 100 + b * 10 + c;
  switch (a) {
    case 1: return n <= 130;
    case 2: return n == 222 || n == 240 || n == 245;
    case 4: return n <= 440;
    case 6: return n <= 651 || n == 655;
    case 7: return n <= 740;
    case 8: return n <= 830;
    default: return false;
  }
}

char authorityExpectedCode(std::string_view tag) {
  const std::string_view end = tag.substr(1);
  if (end == "80") return 'x';
  if (end == "81") return 'z';
  if (end == "82") return 'y';
  if (end == "85") return 'v';
  return 'a';
}

std::string firstCode(std::string_view text) { return text.size() >= 2 ? std::string(1, text[1]) : std::string(); }

// Whether the field is a finding, and the code its line names (`firstOnly`: always the first
// subfield's code, else the first code not allowed before the expected one).
bool leadingSubfieldFinding(std::string_view text, char expected, std::string_view allowed, bool firstOnly,
                            std::string& code) {
  if (text.size() >= 2 && text[1] == expected) return false;
  const char marker[2] = {kDelimiter, expected};
  const std::size_t found = text.find(std::string_view(marker, 2));
  if (found == std::string_view::npos) {
    code = firstCode(text);
    return true;
  }
  for (std::size_t at = text.find(kDelimiter); at < found; at = text.find(kDelimiter, at + 1)) {
    const char c = at + 1 < text.size() ? text[at + 1] : '\0';
    if (allowed.find(c) == std::string_view::npos) {
      code = firstOnly ? firstCode(text) : std::string(1, c);
      return true;
    }
  }
  return false;
}

// Whether text holds a delimiter followed by a blank anywhere (sixteen places at once).
bool holdsBlankSubfieldCode(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i delimiter = _mm_set1_epi8(kDelimiter), blank = _mm_set1_epi8(' ');
  for (; i + 17 <= text.size(); i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 1));
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, delimiter), _mm_cmpeq_epi8(after, blank))) != 0)
      return true;
  }
#endif
  for (; i + 1 < text.size(); ++i)
    if (text[i] == kDelimiter && text[i + 1] == ' ') return true;
  return false;
}

}  // namespace

// ---- Tag lists ---------------------------------------------------------------------------------

#define CORVEX_TAG_LIST(Name, member)                                           \
  std::string Utf8MarcRecordClass::Name() const { return member.empty() ? "*" : member; } \
  void Utf8MarcRecordClass::set##Name(const std::string& value) { member = value == "*" ? std::string() : value; }
CORVEX_TAG_LIST(FieldsToTestForEmptySubfieldsAuth, fieldsToTestForEmptySubfieldsAuth_)
CORVEX_TAG_LIST(FieldsToTestForEmptySubfieldsBib, fieldsToTestForEmptySubfieldsBib_)
CORVEX_TAG_LIST(FieldsToTestForEmptySubfieldsHold, fieldsToTestForEmptySubfieldsHold_)
#undef CORVEX_TAG_LIST

// ---- The three tests ---------------------------------------------------------------------------

bool Utf8MarcRecordClass::TestRecordForEmptySubfields(std::string& sReturnMessages) {
  sReturnMessages.clear();
  const std::int16_t field = FldPointer();
  const std::int16_t subfield = SfdPointer();
  const std::string& format = MarcRecordFormat();
  // The member as its getter gives it, "*" for an empty one: a list that short tests every field.
  const std::string& list = format == "A"   ? fieldsToTestForEmptySubfieldsAuth_
                            : format == "H" ? fieldsToTestForEmptySubfieldsHold_
                                            : fieldsToTestForEmptySubfieldsBib_;
  const bool everyField = list.size() < 3;
  // The live fields in list order, read in place; the cursor then goes where a walk with
  // FldMoveNext leaves it (from the last live field on).
  FldMoveTop();
  if (FldMoveNext(true)) {
    std::int16_t i = fldPointer_;
    std::int16_t last = i;
    for (;;) {
      const FldEntry& f = fields_[static_cast<std::size_t>(i)];
      last = i;
      if (!f.IsControl && (everyField || list.find(f.Tag) != std::string::npos)) {
        // The subfields as SfdMoveNext steps through them from the first, deleted ones included;
        // a field without one is read once, with no subfield.
        const auto inField = [&f](std::int16_t s) { return s >= 0 && s <= f.SfdHigh; };
        std::int16_t s = inField(f.FirstSfd) ? f.FirstSfd : std::int16_t{-1};
        do {
          if (s < 0) {
            addLine(sReturnMessages, f.Tag + " $ normalizes to nothing");
            break;
          }
          const SfdEntry& e = f.Subfields[static_cast<std::size_t>(s)];
          if (!(emptySubfieldsByOctets_ && sfdNormSurelyNotEmpty(f, e)) && sfdNormFirstOctetOf(f, e) < 0)
            addLine(sReturnMessages, f.Tag + " $" + e.Code + " normalizes to nothing");
          s = e.NextSfd;
        } while (inField(s));
      }
      do {
        i = fields_[static_cast<std::size_t>(i)].NextFld;
      } while (i >= 0 && i < FldCount() && fields_[static_cast<std::size_t>(i)].Deleted);
      if (i < 0 || i >= FldCount()) break;
    }
    setFldPointer(last);
    FldMoveNext(true);
  }
  setFldPointer(field);
  setSfdPointer(subfield);
  return !sReturnMessages.empty();
}

bool Utf8MarcRecordClass::TestRecordForLeadingSubfield(std::string& sReturnMessages) const {
  sReturnMessages.clear();
  const std::string& format = MarcRecordFormat();
  const bool authority = format == "A";
  if (marcRecordIn_.empty() || (!authority && !isBibliographicFormat(format))) return false;
  const bool correctionLibrary = IsCorrectionLibraryVariant();
  // The tags the test passes over, left out before their entries are read.
  auto tested = [authority](std::string_view tag) {
    if (authority) {
      const char group = tag.empty() ? '\0' : tag[0];
      return group == '1' || group == '4' || group == '5';
    }
    return !loadedControlTag(tag) && bibliographicTagTested(tag);
  };
  forEachWantedLoadedField(marcRecordIn_, 4, tested, [&](const LoadedField& f) {
    char expected = 'a';
    std::string_view allowed = "68";
    bool firstOnly = true;
    if (authority) {
      expected = authorityExpectedCode(f.tag);
      if (f.tag[0] != '1') allowed = correctionLibrary ? "w68" : "wi68";
      firstOnly = correctionLibrary;
    }
    std::string code;
    if (leadingSubfieldFinding(f.text, expected, allowed, firstOnly, code))
      addLine(sReturnMessages, std::string(f.tag) + " began with unexpected subfield $" + code);
  });
  return !sReturnMessages.empty();
}

bool Utf8MarcRecordClass::TestRecordForBlankSubfieldCodes(std::string& sReturnMessages) const {
  sReturnMessages.clear();
  if (marcRecordIn_.empty()) return false;
  // Every field's text lies within the record string: without the pair there, none has it.
  if (!holdsBlankSubfieldCode(marcRecordIn_)) return false;
  // An entry too short for its indicators and terminator (length 2) holds no subfield.
  auto dataField = [](std::string_view tag) { return !loadedControlTag(tag); };
  forEachWantedLoadedField(marcRecordIn_, 3, dataField, [&](const LoadedField& f) {
    for (std::size_t at = f.text.find(kDelimiter); at != std::string_view::npos; at = f.text.find(kDelimiter, at + 1)) {
      if (at + 1 < f.text.size() && f.text[at + 1] == ' ') {
        addLine(sReturnMessages, std::string(f.tag) + " has 'blank' subfield");
        break;
      }
    }
  });
  return !sReturnMessages.empty();
}
