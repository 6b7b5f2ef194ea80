// VerificationClassUtf8: the comparison of a heading with a found authority record, and the test
// of an undifferentiated name's citations.

#include "common/utli_misc_non_utf8.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/compare_publisher_statements.h"
#include "verify/result_codes.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

using verification_lists::lastTwo;

bool inList(std::string_view list, const std::string& twoDigits) {
  return twoDigits.size() == 2 && list.find(twoDigits) != std::string_view::npos;
}

}  // namespace

void VerificationClassUtf8::CompareHeadingWithAuthorityRecord(HeadingEntry& entry, std::string& code,
                                                              const std::string& kind, bool& typeMismatch,
                                                              const std::string& /*characterSet*/, std::string& codes,
                                                              bool& nationalLevel) {
  Utf8MarcRecordClass& found = authorityWorkRecord_;
  const std::string delimiter = recordObject_.MarcDelimiter();
  code.clear();
  codes.clear();
  // A copy is kept because the indicator branch below may rewrite entry.TagAdjusted; every later
  // test uses the value the heading arrived with.
  const std::string tagAdjusted = entry.TagAdjusted;
  std::string a, ai, at;

  // 1-2. Field type.
  if (kind == "1") {
    // Kind "1" compares only the record's first 1XX field; with none, the method returns with code
    // and codes empty.
    if (!found.FldFindFirst("1", "")) return;
    found.FldGetInfo(a, ai, at);
    // Types agree when the last two tag digits agree, for example an authority 100 against a
    // heading 600 or 700.
    if (lastTwo(a) == lastTwo(tagAdjusted)) {
      typeMismatch = false;
    } else if (TreatFormGenreAsTopical() && lastTwo(a) == "50" && tagAdjusted == "655") {
      typeMismatch = false;
    } else if (inList("40 90", lastTwo(tagAdjusted))) {
      typeMismatch = lastTwo(a) != "30";
    } else if (lastTwo(a) == "50" && lastTwo(tagAdjusted) == "55") {
      typeMismatch = false;
    } else if (inList("10 11", lastTwo(entry.Tag)) && lastTwo(a) == lastTwo(entry.Tag) && ai.substr(0, 1) == "1" &&
               entry.FieldIndicators.str().substr(0, 1) == "1") {
      entry.TagAdjusted = tagAdjusted.substr(0, 1) + lastTwo(entry.Tag);
      entry.Indicators = "1 ";
      typeMismatch = false;
    } else {
      typeMismatch = true;
    }
  } else {
    // The heading's normalized form as a field's is made: subfields joined by blanks.
    const std::string form = recordObject_.NormString(recordObject_.RemoveDelimiters(entry.SearchText, " "), true);
    std::string tag, indicators, text;
    // Only fields whose tag begins with kind's first character and whose normalized text equals
    // form are weighed. a, ai and at keep the last such field. The first exact type match ends the
    // scan. When no field qualifies, typeMismatch keeps the value passed in and a, ai and at stay
    // empty.
    for (bool more = found.FldMoveFirst(true); more; more = found.FldMoveNext(true)) {
      platform::doEvents();
      tag = found.FldTag();
      if (tag.empty() || tag[0] != kind[0] || found.FldNorm() != form) continue;
      found.FldGetInfo(tag, indicators, text);
      a = tag;
      ai = indicators;
      at = text;
      if (lastTwo(tag) == lastTwo(tagAdjusted)) {
        typeMismatch = false;
        break;
      }
      if (TreatFormGenreAsTopical() && lastTwo(tag) == "50" && tagAdjusted == "655") {
        typeMismatch = false;
        break;
      }
      if (inList("40 90", lastTwo(tagAdjusted)))
        typeMismatch = lastTwo(tag) != "30";
      else if (lastTwo(tag) == "50" && lastTwo(tagAdjusted) == "55")
        typeMismatch = false;
      else
        typeMismatch = true;
    }
  }

  // 3-11. The record's fixed data.
  if (!found.FldFindFirst("008", "")) return;
  // Get008Value takes a position and a length in the 008 field. A "b" at position 32 later adds
  // 'U' or 'N'.
  const bool undifferentiated = found.Get008Value(32, 1) == "b";
  bool tracingMark = false, tracingSuppressed = false;
  // When 008/12 is "c", a 4XX or 8XX heading other than 490 may earn 'T', while a 490 heading
  // suppresses it.
  if (found.Get008Value(12, 1) == "c") {
    if (tagAdjusted != "490" && (tagAdjusted[0] == '4' || tagAdjusted[0] == '8')) tracingMark = true;
    if (tagAdjusted == "490") tracingSuppressed = true;
  }
  const std::string recordKind = found.Get008Value(9, 1);
  // Record kinds "d" and "e" end the comparison with no verdict and with codes still empty.
  if (recordKind == "d" || recordKind == "e") return;
  std::string ignoredNumber;
  nationalLevel = found.NationalAuthorityRecord(ignoredNumber);
  const std::string rules = found.Get008Value(10, 1);
  // codes begins with the 008/10 character, "?" when that position holds the fill character, or a
  // blank when it is empty. Every later code is added through AddAuthorityCode.
  codes = rules == found.MarcFill() ? "?" : rules;
  if (codes.empty()) codes = " ";
  const std::string level = found.Get008Value(33, 1);
  if (level == "b" || level == "c" || level == "d") result_codes::AddAuthorityCode(codes, 'P');
  // Any record kind other than "a" or "f" gets "!" before any text is compared, but it keeps its
  // rules and 'P' codes.
  if (recordKind != "a" && recordKind != "f") {
    code = "!";
    return;
  }
  // practice comes from 008/6, with the fill character read as a blank. On a record with "c" at
  // 008/11, a 667 note carrying one of the three phrases forces "d". The closing '@' test uses it.
  std::string practice = found.Get008Value(6, 1);
  if (practice == found.MarcFill()) practice = " ";
  const bool mesh = found.Get008Value(11, 1) == "c";
  if (mesh) {
    found.FldMoveTop();
    while (found.FldFindNext("667", "")) {
      const std::string note = found.FldNorm();
      if (note.find("CATALOG GEOG") != std::string::npos || note.find("SPECIFY GEOG") != std::string::npos ||
          note.find("CATALOG FORM GEOG") != std::string::npos) {
        practice = "d";
        break;
      }
    }
  }
  const std::string seriesType = found.Get008Value(12, 1);
  const std::string use = found.Get008Value(14, 3);

  // 12. The family that matched.
  if (kind == "4") {
    code = typeMismatch ? "'" : "!";
    return;
  }
  if (kind == "5") {
    code = typeMismatch ? "'" : "5";
    return;
  }
  if (typeMismatch) {
    code = "?";
    return;
  }
  code = "+";

  // 13. MeSH geographic records set aside.
  if (mesh && IgnoreMeSHGeographicAuthorityRecords() && a == "151" &&
      at.find(delimiter, std::min<std::size_t>(2, at.size())) == std::string::npos) {
    code.clear();
    return;
  }

  // 14. The authority form without nonfiling characters and closing punctuation.
  at = platform::Trim(found.RemoveNonfilingCharacters("A", a, ai, at));
  if (!at.empty() && std::string_view(",.:;/").find(at.back()) != std::string_view::npos) {
    at = platform::Trim(std::string_view(at).substr(0, at.size() - 1));
  } else if (!at.empty() && (at.back() == '"' || at.back() == '\'')) {
    const std::string before = platform::Trim(std::string_view(at).substr(0, at.size() - 1));
    if (!before.empty() && std::string_view(",/:;").find(before.back()) != std::string_view::npos)
      at = before.substr(0, before.size() - 1) + at.back();
  }

  // 15. Personal-name indicators.
  bool indicatorMark = false;
  // The 'I' mark is set only for an authority 100 whose first indicator is not blank and differs
  // from the heading's. With the option on, a 1 against a 2 is not marked, but a 3 against a 1
  // still is.
  const char authorityFirst = ai.empty() ? ' ' : ai[0];
  const char headingFirst = entry.Indicators.str()[0];
  if (a == "100" && authorityFirst != ' ' && authorityFirst != headingFirst) {
    const bool oneOrTwo = (authorityFirst == '1' || authorityFirst == '2') && (headingFirst == '1' || headingFirst == '2');
    indicatorMark = IgnorePersonalIndicator12Difference() ? !oneOrTwo : true;
  }

  // 16. Series records.
  const bool series = seriesType == "a" || seriesType == "b" || seriesType == "z";
  SeriesMarks marks;
  std::string record260, authority643;
  if (series) {
    marks = EvaluateSeriesPractices(found, entry.TagAdjusted);
    if (recordObject_.FldFindFirst("260", "")) {
      for (bool sub = recordObject_.SfdMoveFirst(); sub; sub = recordObject_.SfdMoveNext()) {
        const std::string c = recordObject_.SfdCode();
        if (c != "a" && c != "b") continue;
        record260 += (record260.empty() ? "" : " ") + recordObject_.NormString(recordObject_.SfdText(), true);
      }
    }
    found.FldMoveTop();
    while (found.FldFindNext("643", "")) authority643 += (authority643.empty() ? "" : "\n") + found.FldNorm();
  }
  bool classificationAdded = false;
  // Adds the first character of marks.Classification at most once, whichever path below calls it
  // first. An empty classification adds nothing.
  auto addClassification = [&] {
    if (classificationAdded || marks.Classification.empty()) return;
    result_codes::AddAuthorityCode(codes, marks.Classification[0]);
    classificationAdded = true;
  };

  // 17-20. Text, use and series checks.
  const std::string status = entry.Status;
  bool textCheck = true;
  bool acceptance = true;
  // Statuses "8" and "9" are judged here instead of in the acceptance loop, which is skipped
  // unless the subject v/x branch turns acceptance back on.
  if (status == "8" || status == "9") {
    acceptance = false;
    if (at == entry.Raw) {
      code = "+";
    } else if (status == "9" && [&] {
                 const std::string& raw = entry.Raw;
                 std::size_t p = 0, q = 0;
                 const bool utf8 = recordObject_.CharacterSetOut() == "U";
                 auto width = [&](const std::string& text, std::size_t at) -> std::size_t {
                   if (!utf8) return 1;
                   const std::int16_t n = recordObject_.CharObject().Utf8CharOctets(std::string_view(text).substr(at, 1));
                   return std::min<std::size_t>(n < 1 ? 1 : static_cast<std::size_t>(n), text.size() - at);
                 };
                 while (p < raw.size() && q < at.size()) {
                   const std::size_t wp = width(raw, p), wq = width(at, q);
                   const std::string cp = raw.substr(p, wp), cq = at.substr(q, wq);
                   if (cp == cq) {
                     p += wp;
                     q += wq;
                     continue;
                   }
                   if (static_cast<unsigned char>(cp[0]) >= 128 || static_cast<unsigned char>(cq[0]) >= 128) return false;
                   const bool skipP = !recordObject_.NormString(cp, true).empty();
                   const bool skipQ = !recordObject_.NormString(cq, true).empty();
                   if (skipP) p += wp;
                   if (skipQ) q += wq;
                   if (!skipP && !skipQ) {
                     p += wp;
                     q += wq;
                   }
                 }
                 return true;
               }()) {
      entry.Raw = at;
      code = "+";
    } else {
      // At each position where the texts first differ inside their common length and either text
      // starts a delimiter there, a following v, x, y or z subfield code gives "?" and stops the
      // comparison.
      const std::string& raw = entry.Raw;
      const std::size_t shorter = std::min(raw.size(), at.size());
      for (std::size_t n = 0; n < shorter; ++n) {
        if (raw[n] == at[n]) continue;
        const std::string* holder = raw.compare(n, delimiter.size(), delimiter) == 0   ? &raw
                                    : at.compare(n, delimiter.size(), delimiter) == 0 ? &at
                                                                                        : nullptr;
        if (!holder) continue;
        const std::size_t after = n + delimiter.size();
        if (after < holder->size() && std::string_view("vxyz").find((*holder)[after]) != std::string_view::npos) {
          code = "?";
          return;
        }
      }
      code = "$";
      addClassification();
      // A 6XX heading whose v/x wording SubjectVXEquivalent accepts either re-enters the
      // acceptance loop with the text check off (option on) or becomes "S".
      if (tagAdjusted[0] == '6' && SubjectVXEquivalent(entry.Raw, at)) {
        if (IgnoreSubjectVXDifference()) {
          acceptance = true;
          textCheck = false;
        } else {
          code = "S";
        }
      }
    }
    // A place form accepted here is judged for the use its heading makes of it, as its
    // repetition in the record is: a name's place (use "0") by 008/14, a subject's by 008/15.
    if (status == "9" && code == "+" && !verification_lists::placeUseAllowed(use, entry.UseCode.str())) code = "%";
  }
  // The loop runs at most twice. The only continue comes from the v/x branch, which turns
  // textCheck off, so the second pass cannot reach it again.
  while (acceptance) {
    acceptance = false;
    code = "+";
    addClassification();
    // use is 008/14-16. Use "0" needs the first position, use "1" the second (except for 610 and
    // 611), and use "3" both. Use "2" needs the third position on series records and the first
    // otherwise, and a complete form fails it.
    const std::string u1 = use.substr(0, 1), u2 = use.substr(1, 1), u3 = use.substr(2, 1);
    const std::string useCode = entry.UseCode;
    if (useCode == "0" && u1 != "a") code = "%";
    if (useCode == "1" && u2 != "a" && entry.Tag.str() != "610" && entry.Tag.str() != "611") code = "%";
    if (useCode == "2") {
      if (series || seriesType == "c") {
        if (u3 != "a") code = "%";
      } else if (u1 != "a" || entry.Complete) {
        code = "%";
      }
    }
    if (useCode == "3" && (u1 != "a" || u2 != "a")) code = "%";
    // A difference only in brackets still counts as a match. Any other difference gives "$", or
    // "S" for an unaccepted 6XX v/x difference, which returns before the series and closing codes.
    if (textCheck && at != entry.Raw) {
      if (TextsMatchIgnoringBrackets(entry.Raw, at)) {
        code = "+";
      } else {
        code = "$";
        if (tagAdjusted[0] == '6' && SubjectVXEquivalent(entry.Raw, at)) {
          if (IgnoreSubjectVXDifference()) {
            textCheck = false;
            acceptance = true;
            continue;
          }
          code = "S";
          return;
        }
      }
    }
    // Series marks add 'A', 'T' (unless a 490 or marks suppress it) and 'Q'. A series record also
    // adds '#' when SeriesNumberingAnswer reports "?".
    if (marks.NationalAnalysis && !marks.Has645 && !marks.Has646) marks.AddSubfield5 = true;
    if (marks.AnalysisN) result_codes::AddAuthorityCode(codes, 'A');
    if ((tracingMark || marks.Tracing) && !(tracingSuppressed || marks.TracingSuppressed))
      result_codes::AddAuthorityCode(codes, 'T');
    if (marks.PccDifference) result_codes::AddAuthorityCode(codes, 'Q');
    if (series) {
      if (marks.NationalNumbering) marks.AddSubfield5 = true;
      if (SeriesNumberingAnswer(found, entry, marks) == "?") result_codes::AddAuthorityCode(codes, '#');
    }
  }

  // 21. Closing codes.
  if (marks.AddSubfield5) result_codes::AddAuthorityCode(codes, '5');
  if (indicatorMark) result_codes::AddAuthorityCode(codes, 'I');
  if (undifferentiated) result_codes::AddAuthorityCode(codes, SearchCompareBibToAuthorityIsNonUniqueOK() ? 'U' : 'N');
  // 'B' needs both publisher texts. It is added when PublisherStatementsMatch returns 0 for the
  // 643 names against recordPublisherNames_.
  if (!record260.empty() && !authority643.empty()) {
    FixedPoint4 score;
    const std::string names = ComparePublisherStatements1::GatherPublisherNames("643", found);
    if (DorvStuffCleanup490Publisher::PublisherStatementsMatch(recordObject_, names, recordPublisherNames_, "", score) == 0)
      result_codes::AddAuthorityCode(codes, 'B');
  }
  // marker is the last character of entry.Indirect. '@' is added for practice "d" or "i" with a
  // '#' marker, and for practice "e", "n" or blank with an '@' marker.
  const char marker = entry.Indirect.empty() ? '\0' : entry.Indirect.back();
  if (((practice == "d" || practice == "i") && marker == '#') ||
      ((practice == "e" || practice == "n" || practice == " ") && marker == '@'))
    result_codes::AddAuthorityCode(codes, '@');
}

// True when some 670 citation in the authority record fits the verified record's title. The title
// is 245 $a, $n and $p, normalized and joined by blanks. Citations whose first subfield starts
// with '[' are not tested.
bool VerificationClassUtf8::SearchCompareBibToAuthorityIsNonUniqueOK() {
  Utf8MarcRecordClass& verified = recordObject_;
  Utf8MarcRecordClass& found = authorityWorkRecord_;
  if (!verified.FldFindFirst("245", "")) return false;
  std::string title;
  for (bool sub = verified.SfdMoveFirst(); sub; sub = verified.SfdMoveNext()) {
    const std::string c = verified.SfdCode();
    if (c == "a" || c == "n" || c == "p") title += " " + verified.NormString(verified.SfdText(), true);
  }
  title = platform::Trim(title);
  if (title.empty()) return false;
  const std::size_t length = title.size();
  // The trailing blank lets the last title word match the word-plus-blank search, while length
  // still marks where the real title ends.
  title += ' ';

  found.FldMoveTop();
  while (found.FldFindNext("670", "")) {
    if (!found.SfdMoveFirst()) continue;
    const std::string first = found.SfdText();
    if (!first.empty() && first[0] == '[') continue;
    std::string words = found.NormString(first, true), word;
    // A citation passes only when each of its counted words (longer than three characters and not
    // starting with a digit) is found in order. With the title "History of Rome", "History Rome
    // 1990" passes. "Rome History" fails because the search for History resumes after Rome.
    std::size_t start = 0;  // 0-based position in the title
    bool passes = true, counted = false;
    while (!words.empty() && passes) {
      UtliMiscNonUtf8::SplitAtSeparator(words, word, " ");
      if (word.size() <= 3 || (word[0] >= '0' && word[0] <= '9')) continue;
      counted = true;
      const std::size_t at = start >= length ? std::string::npos : title.find(word + " ", start);
      if (at == std::string::npos) {
        passes = false;
      } else {
        start = at + word.size();
      }
    }
    // A citation with no counted words, for example only "1990 Rome" where Rome has four letters…
    // is counted; one holding only short words or numbers never passes.
    if (passes && counted) return true;
  }
  return false;
}
