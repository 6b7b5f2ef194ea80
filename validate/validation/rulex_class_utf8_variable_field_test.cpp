// The test of one variable field against the variable-field entries of a tag table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "marc/field_tags.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/tag_number.h"
#include "validate/validation/validation_helpers.h"

namespace {

using rulex::contains;

// The hundred of a tag: its first digit; the tables file a tag not beginning with a digit
// under 9, so it is looked up there.
std::size_t tagHundred(const std::string& tag) {
  // An empty tag yields '\0', which is not a digit, so it is filed under 9 like any tag not
  // starting with a digit. For example, "245" gives 2 and "ABC" gives 9.
  const char c = tag.empty() ? '\0' : tag[0];
  return c >= '0' && c <= '9' ? static_cast<std::size_t>(c - '0') : 9;
}

// Gives the same answer as a == b. A three-octet tag, the usual case, is compared octet by octet,
// and any other length goes through memcmp after the lengths agree.
bool sameTagText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  if (a.size() == 3) return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Only the exact text of one octet counts, so "YY", "y" or "" do not read as 'Y'.
bool isOneOctet(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }

}  // namespace

// IncludeDateOfCreationInObsoleteMessages_ takes priority over ReportAllObsolete_. With base "245
// obsolete" and year "1990": with neither option set this gives "245 obsolete for records created
// after 1990"; with only ReportAllObsolete_ set it gives "245 obsolete"; with the first option it
// also appends "(this record created " and the record's year.
std::string RulexClassUtf8::DatedMessage(const std::string& base, const std::string& year) const {
  if (IncludeDateOfCreationInObsoleteMessages_)
    return base + " for records created after " + year + " (this record created " + m_sYearOfEntry + ")";
  if (ReportAllObsolete_) return base;
  return base + " for records created after " + year;
}

// Maps a record kind of exactly one octet, 'A', 'B' or 'H', to row 0, 1 or 2 of m_aCodedPlaceTags.
// Any other kind gives -1, meaning no row.
int RulexClassUtf8::CodedPlaceKindSlot(std::string_view kind) {
  if (kind.size() != 1) return -1;
  return kind[0] == 'A' ? 0 : kind[0] == 'B' ? 1 : kind[0] == 'H' ? 2 : -1;
}

// For example, key "B043/a" gives row 1 and tag 43, which marks that kind and tag as having coded
// subfields. A key whose tag is not three digits is left unmarked.
void RulexClassUtf8::NoteCodedPlace(std::string_view key) {
  // Only a key of kind, three digits, "/" and a code can match a field of such a tag.
  if (key.size() != 6 || key[4] != '/') return;
  const int slot = CodedPlaceKindSlot(key.substr(0, 1));
  const int n = validation::tagNumber(key.substr(1, 3));
  if (slot >= 0 && n >= 0) m_aCodedPlaceTags[static_cast<std::size_t>(slot)][static_cast<std::size_t>(n)] = true;
}

// When the record kind has no row or the tag is not three digits, the table cannot answer. The
// method then says yes whenever any coded place exists at all, so the caller still looks each
// subfield up.
bool RulexClassUtf8::CodedPlacesMayHold(const std::string& tag) const {
  const int slot = CodedPlaceKindSlot(m_sRecordKind);
  const int n = validation::tagNumber(tag);
  if (slot < 0 || n < 0) return !m_oCodedPlaces.empty();
  return m_aCodedPlaceTags[static_cast<std::size_t>(slot)][static_cast<std::size_t>(n)];
}

// Finds the table entry for the tag and format, then reports undefined, repeated and obsolete
// fields and stops for control fields. After that it tests the indicators, walks the subfields
// (coded values, URLs, repeats, obsolete codes), checks required subfields and runs the
// name-indicator, order, article and $h tests. Corrections are made in place in text and
// indicators. changed is only ever set to true here, never cleared.
void RulexClassUtf8::ValidateMarcVariableField(const std::string& tag, std::string& indicators, std::string& text,
                                               const ConfigTags& table, const std::string& format, bool& changed) {
  if (m_bDebugging) {
    WriteDebugLine(std::string(23, '*'));
    WriteDebugLine("VMVF entry: " + tag + ":" + indicators + ":" + text);
    // The display of output 1 is Windows text.
    WriteDebugLine(m_oMarcRecord.TextFormatted(1, 2, "", false, 10), "L");
    WriteDebugLine("");
  }
  // The walk below requires First to be at least 1, so a range starting at 0 searches nothing and
  // the tag reads as undefined.
  const TagRange range = table.VfdPointer[tagHundred(tag)];
  if (m_bDebugging) {
    WriteDebugLine("");
    WriteDebugLine("Tag pointers: " + std::to_string(range.First) + " " + std::to_string(range.Last));
  }
  // The repeat state is taken before the entry search, so it is taken even for a tag that turns
  // out to be undefined.
  const bool met = TagSeenThenAdd(tag);
  const int number = validation::tagNumber(tag);
  std::int16_t index = 0;
  // The first entry with the same tag whose Formats hold the format is chosen. Index 0 doubles as
  // "not found" because the walk starts at 1. An empty format never matches, so the tag is then
  // treated as undefined.
  for (std::int16_t i = range.First; i >= 1 && i <= range.Last; ++i) {
    const VfdEntry& e = table.Vfd[static_cast<std::size_t>(i)];
    if (!sameTagText(e.Tag, tag)) continue;
    if (m_bDebugging) {
      WriteDebugLine("Entry for " + tag + " check repeat? " + (met ? "-1" : "0") + " " + e.Formats);
      WriteDebugLine(e.MandatorySubfields + ":" + e.FieldObsolete + ":" + e.Repeatable);
    }
    // With a one-octet format this is a memchr. For example, format "B" matches Formats "AB".
    if (validation::holdsText(e.Formats, format) && !format.empty()) {
      index = i;
      break;
    }
  }
  if (index == 0) {
    // A tag of letters is a library system's own field: local, passed over unless a table defines it.
    if (!marc_tags::isTagOfLetters(tag)) ReportInternalError(3, tag, 0, 0, tag + " not defined");
    return;
  }
  const VfdEntry& entry = table.Vfd[static_cast<std::size_t>(index)];

  // A repeat is reported unless Repeatable is exactly "Y".
  if (met && !isOneOctet(entry.Repeatable, 'Y')) {
    WriteDebugLine("Reporting repeatability problem");
    ReportInternalError(11, tag, 0, 0, tag + " not repeatable");
  }
  // Spans run from 1 and are bounded both by ObsoleteSpanLast and by the vector's size. Only the
  // first span whose formats hold the format decides, and it reports only if IsObsoleteReportable
  // accepts its year. Later spans are never consulted.
  if (ReportObsolete_ && isOneOctet(entry.FieldObsolete, 'Y')) {
    for (std::int16_t i = 1; i <= entry.ObsoleteSpanLast && static_cast<std::size_t>(i) < entry.ObsoleteSpans.size();
         ++i) {
      const ObsoleteSpan& span = entry.ObsoleteSpans[static_cast<std::size_t>(i)];
      if (!validation::holdsText(span.Formats, format)) continue;
      if (IsObsoleteReportable(span.Year)) ReportInternalError(4, tag, 0, 0, DatedMessage(tag + " obsolete", span.Year));
      break;
    }
  }
  // Control fields stop here, before indicator and subfield tests. A tag that is not numeric
  // compares by octets against "010": "00A" stops here, while "ABC" goes on.
  if (number >= 0 ? number < 10 : std::string_view(tag) < std::string_view("010")) return;

  if (TestIndicators_) {
    // With empty indicators, substr gives "" and the indicator test reports it as not defined,
    // shown as a blank. The second indicator is guarded by size for the same reason.
    ValidateMarcIndicator(format, table, tag, entry.Ind1Values, indicators.substr(0, 1), "First", index);
    ValidateMarcIndicator(format, table, tag, entry.Ind2Values, indicators.size() > 1 ? indicators.substr(1, 1) : "",
                          "Second", index);
  }

  const char delimiter = rulex::kDelimiter;
  if (TestSubfields_) {
    // Series order of a bibliographic 4XX.
    if (isOneOctet(m_sRecordKind, 'B') && tag[0] == '4' && text.size() > 2) {
      std::string rest = text.substr(2);
      const std::size_t a = rest.find(std::string(1, delimiter) + "a");
      if (a != std::string::npos) rest.resize(a);
      const std::size_t x = rest.find(std::string(1, delimiter) + "x");
      const std::size_t v = rest.find(std::string(1, delimiter) + "v");
      if (x != std::string::npos && v != std::string::npos) {
        const std::string& leader = m_oMarcRecord.Leader();
        if (leader.size() > 18 && leader[18] == 'a') {
          if (v < x) ReportInternalError(33, tag, 0, 0, "Subfield $x comes before $v in AACR2 records");
        } else if (x < v) {
          ReportInternalError(33, tag, 0, 0, "Subfield $v comes before $x in pre-AACR2 records");
        }
      }
    }

    // Codes met so far, by octet.
    std::array<std::uint64_t, 4> codesMet{};
    // A 256-bit set with one bit per octet: octet o sits in word o >> 6 at bit o & 63. For
    // example, 'a' (97) is word 1, bit 33.
    auto codeMet = [&codesMet](char code) {
      const auto o = static_cast<unsigned char>(code);
      return (codesMet[o >> 6] >> (o & 63) & 1) != 0;
    };
    // The 539 test reads the whole field, so it runs once however many coded subfields the field
    // has.
    bool ran539 = false;
    // The walk reads the field as it came: a correction below first takes a copy to walk on.
    std::string copy;
    // Corrections change text during the walk. From the first coded subfield on, the walk reads a
    // copy taken at that moment, so positions found earlier still match what it reads.
    const std::string* walk = &text;
    std::string code;
    std::string subfieldString;
    std::string codedKey;
    // Whether any coded place is kept for this kind and tag: when not, no subfield is looked up.
    bool codedTag = false;
    if (TestCodedFields_) {
      codedTag = CodedPlacesMayHold(tag);
      // The stem is kind, tag and "/", for example "B043/". Each subfield appends its code to make
      // a key such as "B043/a".
      if (codedTag) codedKey = m_sRecordKind + tag + "/";
    }
    const std::size_t codedStem = codedKey.size();
    // A three-digit tag the URL list cannot hold hands no subfield to the URL test, unless an
    // observer follows its steps.
    const bool urlLooked = m_fSeamObserver || number < 0 || !m_bUrlTagsKept || UrlTagMayBeListed(number);
    std::size_t from = 0;
    // The delimiter after the last subfield's code, found with its text: the next one unless the
    // code itself was a delimiter.
    std::size_t known = std::string::npos;
    bool knownFound = false;
    const std::string& subfields = entry.Subfields;
    for (;;) {
      const std::string& work = *walk;
      // The cached delimiter is reused to save a second scan. It is not reused when the previous
      // code was itself a delimiter, because that delimiter was skipped by the scan from d + 2.
      // For example, "$$a" yields code '$' and then code 'a'.
      const std::size_t d = knownFound && !(from < work.size() && work[from] == delimiter)
                                ? known
                                : validation::findOctet(work, delimiter, from);
      if (d == std::string::npos) break;
      from = d + 1;
      // A delimiter as the last octet has no code.
      if (d + 1 >= work.size()) {
        // A final delimiter has no code: nothing more to test for it.
        ReportInternalError(41, tag, 0, 0, "Subfield delimiter at end of " + tag + " field");
        break;
      }
      const char c = work[d + 1];
      code.assign(1, c);
      const std::size_t next = validation::findOctet(work, delimiter, d + 2);
      known = next;
      knownFound = true;
      const std::string_view subfieldText =
          std::string_view(work).substr(d + 2, next == std::string::npos ? std::string::npos : next - d - 2);
      // A subfield is empty when it has no octet before the next delimiter or the end. It is also
      // empty when its text starts with a blank and holds only blanks, except in tag 010, where a
      // text of all blanks is accepted.
      if (d + 2 >= work.size() || work[d + 2] == delimiter) {
        ReportInternalError(37, tag, 0, 0, tag + "/" + code + " contains no data");
      } else if (work[d + 2] == ' ' && number != 10 && subfieldText.find_first_not_of(' ') == std::string::npos) {
        ReportInternalError(37, tag, 0, 0, tag + "/" + code + " contains no data");
      }

      bool coded = false;
      if (codedTag) {
        codedKey.resize(codedStem);
        codedKey += c;
        coded = m_oCodedPlaces.count(codedKey) != 0;
      }
      // The copy is taken only once, the first time a coded subfield is met.
      if (coded && walk == &text) {
        copy = text;
        walk = &copy;
      }
      if (coded) {
        subfieldString.assign(subfieldText);
        // The code test clears its own flag on entry; a correction it makes joins the field's.
        bool codeChanged = false;
        // 043 is skipped when IgnoreExisting043Field_ is set, while 040, 041, 044, 047 and 048
        // always go to the 04X test. Any other coded subfield goes to ValidateMarcCodedSubfield,
        // whose result 1 leads to the terminal full stop handling.
        if (number == 43) {
          if (!IgnoreExisting043Field_) ValidateMarc04XSubfield(tag, code, subfieldString, text, codeChanged);
        } else if (number == 40 || number == 41 || number == 44 || number == 47 || number == 48) {
          ValidateMarc04XSubfield(tag, code, subfieldString, text, codeChanged);
        } else if (number == 539) {
          if (!ran539) ValidateMarc539Field(text);
          ran539 = true;
        } else if (ValidateMarcCodedSubfield(tag, code, subfieldString, text) == 1) {
          // The last octet of the first occurrence of delimiter, code and text in the field is
          // removed. For example, "$aeng." becomes "$aeng". The stop is reported instead when no
          // change is allowed, the occurrence is not found or the text is empty.
          const std::string whole = std::string(1, delimiter) + code + subfieldString;
          const std::size_t at = text.find(whole);
          if (MakeNoChange_ || at == std::string::npos || subfieldString.empty()) {
            ReportInternalError(17, tag, 0, 0,
                                "Code (" + subfieldString + ") in subfield $" + code + " of " + tag +
                                    " field should not have terminal full stop");
          } else {
            text.erase(at + whole.size() - 1, 1);
            changed = true;
          }
        }
        if (codeChanged) changed = true;
      } else if (urlLooked) {
        // Only subfields that are not coded reach the URL test. TestCodedFields_ decides whether
        // the URL's form is tested, and retrieval does not depend on it.
        TestUrlSubfield(tag, code, subfieldText, TestCodedFields_);
      }

      // In entry.Subfields the octet after a code is its repeat mark and the next is its obsolete
      // mark. '*' is never a defined code.
      const std::size_t p = c == '*' ? std::string::npos : validation::findOctet(subfields, c, 0);
      if (p == std::string::npos) {
        if (c == ' ')
          ReportInternalError(41, tag, 0, 0, "Subfield delimiter followed by 'blank' in " + tag + " field");
        else
          ReportInternalError(8, tag, 0, 0, "Subfield $" + code + " in " + tag + " field not defined");
        // An undefined code is not recorded as met, so a second one is again reported as undefined
        // rather than as a repeat, and it never satisfies a required subfield.
        continue;
      }
      // Mark 'N' always reports a repeat. For mark 'X' the obsolete entry tag + code + "X" for the
      // format is looked up, for example "245hX". If it is found, a dated report is made only when
      // reportable; if it is not found, a plain report is made.
      if (codeMet(c)) {
        const char repeat = p + 1 < subfields.size() ? subfields[p + 1] : '\0';
        if (repeat == 'N') {
          ReportInternalError(9, tag, 0, 0, "Subfield $" + code + " not repeatable in " + tag + " field");
        } else if (repeat == 'X') {
          const std::string message = "Subfield $" + code + " not repeatable in " + tag + " field";
          bool found = false;
          for (std::int16_t j = entry.SfdObsoleteFrom; j >= 1 && j <= entry.SfdObsoleteTo; ++j) {
            const ObsoleteEntry& o = table.Obsolete[static_cast<std::size_t>(j)];
            if (o.Key != tag + code + "X" || !contains(o.Formats, format)) continue;
            found = true;
            if (IsObsoleteReportable(o.Date)) ReportInternalError(9, tag, 0, 0, DatedMessage(message, o.Date));
            break;
          }
          if (!found) ReportInternalError(9, tag, 0, 0, message);
        }
      } else {
        const auto o = static_cast<unsigned char>(c);
        codesMet[o >> 6] |= std::uint64_t{1} << (o & 63);
      }
      const char mark = p + 2 < subfields.size() ? subfields[p + 2] : '\0';
      // A mark of '*' means the code is current. Otherwise the entry tag + code is looked up: if
      // it is found, a dated obsolete report is made only when reportable; if there is no entry
      // for the format, the code is reported as undefined.
      if (mark == '*' || !ReportObsolete_) continue;
      bool found = false;
      const std::string obsoleteKey = tag + code;
      for (std::int16_t j = entry.SfdObsoleteFrom; j >= 1 && j <= entry.SfdObsoleteTo; ++j) {
        const ObsoleteEntry& o = table.Obsolete[static_cast<std::size_t>(j)];
        if (o.Key != obsoleteKey || !contains(o.Formats, format)) continue;
        found = true;
        if (IsObsoleteReportable(o.Date))
          ReportInternalError(6, tag, 0, 0, DatedMessage("Subfield $" + code + " in " + tag + " field obsolete", o.Date));
        break;
      }
      if (!found) ReportInternalError(8, tag, 0, 0, "Subfield $" + code + " in " + tag + " field not defined");
    }

    const std::string& mandatory = entry.MandatorySubfields;
    // The list is read as pairs of code and mark. With mark '+' the requirement is dated through
    // entry tag + code + "M": once found, it reports only when reportable and otherwise stays
    // silent. A missing entry, or any other mark, gives the plain report.
    for (std::size_t i = 0; i < mandatory.size(); i += 2) {
      if (codeMet(mandatory[i])) continue;
      const std::string code(1, mandatory[i]);
      const char mark = i + 1 < mandatory.size() ? mandatory[i + 1] : '\0';
      if (mark == '+') {
        bool found = false;
        for (std::int16_t j = entry.SfdObsoleteFrom; j >= 1 && j <= entry.SfdObsoleteTo; ++j) {
          const ObsoleteEntry& o = table.Obsolete[static_cast<std::size_t>(j)];
          if (o.Key != tag + code + "M" || !contains(o.Formats, format)) continue;
          found = true;
          if (IsObsoleteReportable(o.Date))
            ReportInternalError(10, tag, 0, 0, DatedMessage("Subfield $" + code + " in " + tag + " field required", o.Date));
          break;
        }
        if (found) continue;
      }
      ReportInternalError(10, tag, 0, 0, "Subfield $" + code + " required in " + tag + " field");
    }

    if (TestVariableFields_) {
      // Derives the first indicator from the name in the first subfield: the leading delimiter and
      // code are dropped, the text is cut at the next delimiter and a trailing comma is removed. A
      // remaining comma gives '1', otherwise '0'. For example, "$aSmith, John," gives '1' and
      // "$aHomer." gives '0'.
      if ((number == 100 || number == 400 || number == 600 || number == 700 || number == 800) && format == "B" &&
          !indicators.empty() && indicators[0] == ' ' && AdjustBlankX00FirstIndicator_) {
        std::string name = platform::Trim(text);
        if (!name.empty() && name[0] == delimiter) name = platform::Trim(name.substr(std::min<std::size_t>(2, name.size())));
        const std::size_t next = name.find(delimiter);
        if (next != std::string::npos) name.resize(next);
        name = platform::Trim(name);
        if (!name.empty() && name.back() == ',') name.pop_back();
        if (!MakeNoChange_) {
          indicators[0] = contains(name, ",") ? '1' : '0';
          changed = true;
        }
      }
      if (TestSubfieldOrder_) ReportSubfieldOrder(tag, text, changed, MakeNoChange_);
      if (TestInitialArticles_) DispatchInitialArticleTest(tag, indicators, text);
    }
  }
  // Runs even when subfield tests are off, for any tag past 099 whose entry defines $h.
  if (TestSubfieldH_ && (number >= 0 ? number > 99 : std::string_view(tag) > std::string_view("099")) &&
      entry.Subfields.find('h') != std::string::npos)
    TestSubfieldHMedium(tag, text, changed);
}

// values holds each allowed indicator value followed by its mark, and the first occurrence of the
// value is taken. An empty value is shown as a blank. For example, a first indicator "1" in 245
// uses obsolete key "2451", and its mark decides whether the obsolete lookup runs.
void RulexClassUtf8::ValidateMarcIndicator(const std::string& format, const ConfigTags& table, const std::string& tag,
                                           const std::string& values, const std::string& value,
                                           const std::string& position, std::int16_t entry) {
  const std::size_t p = value.empty() ? std::string::npos : values.find(value);
  if (p == std::string::npos) {
    const std::string shown = value.empty() ? " " : value;
    ReportInternalError(7, tag, 0, 0, position + " indicator (" + shown + ") in " + tag + " field not defined");
    return;
  }
  const char mark = p + 1 < values.size() ? values[p + 1] : '\0';
  if (mark == '*' || !ReportObsolete_) return;
  // Any position other than "First" reads the second indicator's obsolete range.
  const bool first = position == "First";
  const VfdEntry& e = table.Vfd[static_cast<std::size_t>(entry)];
  const std::int16_t from = first ? e.Ind1ObsoleteFrom : e.Ind2ObsoleteFrom;
  const std::int16_t to = first ? e.Ind1ObsoleteTo : e.Ind2ObsoleteTo;
  const std::string key = tag + (first ? "1" : "2") + value;
  for (std::int16_t j = from; j >= 1 && j <= to; ++j) {
    const ObsoleteEntry& o = table.Obsolete[static_cast<std::size_t>(j)];
    if (o.Key != key || !contains(o.Formats, format)) continue;
    if (IsObsoleteReportable(o.Date)) {
      // A blank value is written as 'blank' in the message.
      const std::string base = value == " " ? position + " indicator 'blank' in " + tag + " field obsolete"
                                            : position + " indicator (" + value + ") in " + tag + " field obsolete";
      ReportInternalError(5, tag, 0, 0, DatedMessage(base, o.Date));
    }
    return;
  }
  // A value marked obsolete that has no entry for the format is reported as not defined.
  ReportInternalError(7, tag, 0, 0, position + " indicator (" + value + ") in " + tag + " field not defined");
}

