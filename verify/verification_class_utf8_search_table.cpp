// VerificationClassUtf8: the heading-table search of one key in one table set: the HEADING rows,
// their AUTH_HEADING references and authority records, the candidate slots, the extended
// heading and the bibliographic records that use a heading.

#include "common/utli_misc_non_utf8.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

// Looks up one normalized heading key in a HEADING table set and records on the shared
// HeadingEntry which authority record, alternative record or bibliographic result matches it.
// SearchHeadingTable runs a first query chosen by fuzziness and, unless that pass is done and
// found an alternative record, a second query for the key or the key plus a blank-led tail.
// VSubroutine walks the heading rows, classifying each by index and heading type, and hands the
// AUTH_HEADING references of accepted rows to ReferenceLoop. ReferenceLoop fetches and compares
// authority records, deciding at once or parking wrong-type matches in the candidate slots and the
// first see-also match in HeadingSearchState. That state persists across both passes and all three
// routines, so flags such as Done, WrongType, BibChecksOff and HeadingSaved set in one step steer
// every later one.
constexpr std::uint32_t kHeadingHexColumns = (1u << 5) | (1u << 6);  // NORMAL_HEADING, DISPLAY_HEADING
// Bit n marks zero-based result column n as a RAWTOHEX column for QueryRows; here column 2 of the
// AUTH_HEADING select, as 5 and 6 are in the heading select above.
constexpr std::uint32_t kReferenceHexColumns = 1u << 2;              // DISPLAY_HEADING

bool has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
using verification_lists::lastTwo;
std::string yesNo(bool b) { return b ? "True" : "False"; }
// A one-letter column value among the wanted letters.
bool among(const std::string& wanted, const std::string& value) {
  // An empty value never matches. Because this is a substring search, a multi-letter value such as
  // "pn" also matches wanted "pnt".
  return !value.empty() && wanted.find(value) != std::string::npos;
}
std::int64_t number(const std::string& text) {
  // Parses only the leading decimal digits after trimming, so "12a" gives 12 and "", "-5" or "x1"
  // give 0.
  const std::string t = platform::Trim(text);
  std::int64_t n = 0;
  for (char c : t) {
    if (!isDigit(c)) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void VerificationClassUtf8::SearchHeadingTable(HeadingSearchState& state, ConnectionEntry& connection,
                                               HeadingEntry& entry, ReferenceCandidates& candidates, int fuzziness) {
  TolbinerClass7& reader = *connection.Reader;
  // Fuzziness 1 looks for longer headings that start with the key, 2 for the key less its last
  // word, and anything else for the exact key.
  if (debugOn_) WriteDebug("SBHV routine fuzziness: " + std::to_string(fuzziness));
  // The password never reaches the trace.
  if (debugOn_)
    WriteDebug("Connection: >" + reader.DSN() + ":" + state.TableNamePrefix + ":" + reader.uID() + ":" +
               heading_search::MaskedPassword(reader.PWD()));
  const std::string literal = UtliMiscNonUtf8::SqlStringLiteral(state.Key);
  // Kept in the state so VSubroutine can show the key in its progress label.
  state.KeyLiteral = literal;
  const std::string select =
      "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, STAFFREFS, STAFFBIBS, RAWTOHEX(NORMAL_HEADING), "
      "RAWTOHEX(DISPLAY_HEADING) FROM " +
      state.TableNamePrefix;
  const std::string order = " ORDER BY NORMAL_HEADING, INDEX_TYPE, HEADING_TYPE";
  std::string sql;
  std::string value;
  if (fuzziness == 1) {
    sql = select + "HEADING WHERE NORMAL_HEADING LIKE ?" + order;
    // The key followed by a blank and anything, e.g. key "smith john" also finds "smith john
    // 1900-".
    value = state.Key + " %";
    if (debugOn_) WriteDebug("Ready for SQL 1: >" + sql);
  } else if (fuzziness == 2) {
    const std::size_t blank = state.Key.rfind(' ');
    if (blank == std::string::npos) {
      WriteDebug("Exiting sub B");
      return;
    }
    // The last word must follow a digit, e.g. "smith john 1900 1950" queries "smith john 1900";
    // keys such as "smith john" leave without querying.
    if (blank == 0 || !isDigit(state.Key[blank - 1])) {
      WriteDebug("Exiting sub A");
      return;
    }
    sql = select + "HEADING WHERE NORMAL_HEADING = ?" + order;
    value = state.Key.substr(0, blank);
    if (debugOn_) WriteDebug("Ready for SQL 2: >" + sql);
  } else {
    sql = select + "HEADING WHERE NORMAL_HEADING = ?" + order;
    value = state.Key;
    if (debugOn_) WriteDebug("Ready for SQL 3: >" + sql);
  }
  if (debugOn_) WriteDebug("Yer heading: >" + state.Key + "< wrong type " + yesNo(state.WrongType));
  if (debugOn_) WriteDebug("Conditioned: >" + literal + "<");
  if (debugOn_) WriteDebug("TNP: >" + state.TableNamePrefix + "< done? " + yesNo(state.Done));
  if (debugOn_) WriteDebug("Routine SQL: " + sql);
  // The first pass never checks bibliographic records; only the second pass, which clears this
  // flag, can reach them.
  state.BibChecksOff = true;
  const auto rows = QueryRows(connection, sql, {SqlInput(value)}, kHeadingHexColumns);
  VSubroutine(state, connection, entry, candidates, fuzziness, *rows);
  if (debugOn_) WriteDebug("Returned from routine subroutine " + yesNo(state.Done) + " " + yesNo(state.WrongType));

  // The second pass is skipped only when the first pass both finished and kept an alternative
  // record.
  if (!(state.Done && !entry.AlternativeRecord.empty())) {
    state.BibChecksOff = false;
    // Setting Done before the second walk makes VSubroutine treat the pass as alternative-seeking
    // when no alternative record exists yet, so rows go through reference and extension checks
    // rather than straight to step 5.
    state.Done = true;
    state.KeyLiteral = literal;
    const std::string second = select + "HEADING WHERE NORMAL_HEADING = ? OR NORMAL_HEADING LIKE ? || ' %'" + order;
    if (debugOn_) WriteDebug("Routine SQL2: " + second);
    const auto more = QueryRows(connection, second, {SqlInput(state.Key), SqlInput(state.Key)}, kHeadingHexColumns);
    VSubroutine(state, connection, entry, candidates, fuzziness, *more);
  }
  WriteDebug("SBHV routine done");
}

void VerificationClassUtf8::VSubroutine(HeadingSearchState& state, ConnectionEntry& connection, HeadingEntry& entry,
                                        ReferenceCandidates& candidates, int fuzziness, const SearchRows& rows) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  const std::string prefix = state.TableNamePrefix;
  const std::string referenceSql = "SELECT AUTH_ID, REFERENCE_TYPE, RAWTOHEX(DISPLAY_HEADING) FROM " + prefix +
                                   "AUTH_HEADING WHERE HEADING_ID_POINTER = ? ORDER BY REFERENCE_TYPE";
  // Fetches the references of one heading row, ordered by REFERENCE_TYPE; a non-numeric HEADING_ID
  // becomes 0.
  auto references = [&](const std::string& headingId) {
    return QueryRows(connection, referenceSql, {SqlInput(static_cast<std::int32_t>(number(headingId)))},
                     kReferenceHexColumns);
  };
  // 7. End of the walk: a kept see-also match decides an undecided entry.
  auto endOfWalk = [&] {
    // A kept see-also match is applied only when no result was set (" ") or the result is "0"; a
    // decided entry keeps its result.
    if (state.SeeAlsoSaved && (entry.AuthorityResults == " " || entry.AuthorityResults == "0")) {
      entry.AuthorityResults = "5";
      entry.AuthorityCodes = state.SeeAlsoCodes;
      entry.AuthorityRecord = state.SeeAlsoRecord;
      entry.AuthorityRecordNumber = state.SeeAlsoRecordNumber;
      entry.AuthorityRecordNationalLevel = state.SeeAlsoNationalLevel;
    }
  };
  // 5. Candidates and bibliographic records; true when the walk ends.
  auto candidatesAndBibs = [&](const std::string& headingId, const std::string& staffBibs, bool savedHeading) {
    // The slots are tried in order, so a family 1 match (slot 0) wins over family 4 (slot 1) and
    // family 5 (slot 2); the first filled slot ends the walk.
    for (const ReferenceCandidate& slot : candidates) {
      if (slot.RecordNumber.empty()) continue;
      entry.AuthorityRecord = slot.Record;
      entry.AuthorityRecordNumber = slot.RecordNumber;
      entry.AuthorityResults = slot.Code;
      entry.AuthorityCodes = slot.Codes;
      entry.AuthorityRecordNationalLevel = slot.NationalLevel;
      state.Done = true;
      return true;
    }
    // The saved subject-index name heading counts only once it has been queried and has
    // bibliographic records, and only while bibliographic checks are on.
    const bool savedCase = savedHeading && state.HeadingSaved && state.SavedHeadingQueried &&
                           number(state.SavedHeadingBibs) > 0 && !state.BibChecksOff;
    const bool rowCase = !savedHeading && number(staffBibs) > 0 && !state.BibChecksOff;
    // A wrong-type row with bibliographic records clears the flag and skips the bibliographic
    // lookup for this row.
    if (rowCase && state.WrongType) {
      state.WrongType = false;
      return false;
    }
    if (savedCase || rowCase) {
      const auto bibs = QueryRows(connection, "SELECT BIB_ID FROM " + prefix + "BIB_HEADING WHERE HEADING_ID = ?",
                                  {SqlInput(static_cast<std::int32_t>(number(headingId)))});
      for (const SearchRow& bib : *bibs) {
        platform::doEvents();
        // The record being verified is never compared with itself.
        if (bib.at(0) == MarcRecordNumber()) continue;
        secondWorkRecord_.setMarcRecordIn(RetrieveConnectionRecord(connection, prefix, bib.at(0), "B"));
        std::string code, codeText;
        CompareHeadingWithLinkedBibRecord(entry, code, state.ReferenceFamily, state.WrongType,
                                          connection.CharacterSet, codeText);
        // The first bibliographic record that yields a code decides and switches further
        // bibliographic checks off.
        if (!code.empty()) {
          state.BibChecksOff = true;
          entry.BibliographicResults = code;
          entry.BibliographicCodes = codeText;
          break;
        }
      }
    }
    // Until the saved heading has been queried this returns false and the walk continues;
    // afterwards any row reaching step 5 ends it.
    return state.SavedHeadingQueried;
  };

  if (debugOn_) WriteDebug("Routine sub arrived " + yesNo(state.Done));
  state.TagCheck = false;
  // True when the pass counts as done but still has no alternative record; it turns false once
  // step h keeps one.
  bool alternativeOn = state.Done && entry.AlternativeRecord.empty();
  for (const SearchRow& row : rows) {
    WriteDebug("At top of loop in VSubroutine");
    platform::doEvents();
    const std::string& headingId = row.at(0);
    const std::string& indexType = row.at(1);
    const std::string& headingType = row.at(2);
    const std::string& staffRefs = row.at(3);
    const std::string& staffBibs = row.at(4);
    if (debugOn_)
      WriteDebug("Data retrieved: >" + headingId + "< 2 >" + indexType + "< 3 >" + headingType + "< 4 >" + staffRefs +
                 "< 6 >" + row.at(5) + "< 7 >" + row.at(6) + "< >" + state.WantedIndexTypes + " " +
                 yesNo(state.Topical) + " " + state.WantedHeadingTypes);
    // a. Progress.
    ++state.RowCount;
    // The label appears at rows 51, 101, 151 and so on, so short searches show no progress.
    if (state.RowCount > 40 && state.RowCount % 50 == 1)
      CommunicationLabelShow("(" + std::to_string(state.RowCount) + ") " +
                             heading_search::Without(state.KeyLiteral, '\''));
    // b, c. Index and type.
    state.NameTitleIndex = indexType == "E";
    state.SeriesTypeMatch = false;
    // Outside the subject index the row's index type must be wanted and its heading type as well;
    // otherwise WrongType is set, but the row is still walked.
    if (state.WantedIndexTypes != "S") {
      if (among(state.WantedIndexTypes, indexType) && among(state.WantedHeadingTypes, headingType)) {
        state.WrongType = false;
      } else if (among(state.WantedIndexTypes, indexType)) {
        state.WrongType = true;
        // A series heading of type "a" wanted as "t" under tag 440 or 830 is flagged so
        // ReferenceLoop can park its matches as candidates.
        if (indexType == "T" && state.WantedIndexTypes == "T" && headingType == "a" &&
            state.WantedHeadingTypes == "t" && (entry.TagAdjusted == "440" || entry.TagAdjusted == "830"))
          state.SeriesTypeMatch = true;
      } else {
        state.WrongType = true;
      }
    } else {
      // In the subject index the authority record's own tags must later agree with the entry's tag
      // (step e of ReferenceLoop).
      state.TagCheck = true;
      const bool typical = indexType == "S" && headingType == state.WantedHeadingTypes;
      if (debugOn_)
        WriteDebug("Is desired heading typical? " + yesNo(state.Topical) + " >" + indexType + "< >" +
                   state.WantedHeadingTypes + "< >" + headingType + "< true: " + yesNo(typical));
      // Topical searches drop subject rows whose heading type differs.
      if (state.Topical && !typical) continue;
      state.WrongType = false;
    }

    bool toStep5 = false;
    // A finished pass with no alternative pending skips all reference work for the row.
    if (state.Done && !alternativeOn) {
      toStep5 = true;  // d.
    } else if (!has(staffRefs, 'R') && !has(staffRefs, 'A')) {
      // e. A row of references only ("B", "C"): records that are references themselves.
      if (has(staffRefs, 'C') || has(staffRefs, 'B')) {
        const auto refs = references(headingId);
        for (const SearchRow& reference : *refs) {
          platform::doEvents();
          state.RecordNumber = reference.at(0);
          state.FoundRecord = RetrieveConnectionRecord(connection, prefix, state.RecordNumber, "A");
          authorityWorkRecord_.setMarcRecordIn(state.FoundRecord);
          const std::string kind = authorityWorkRecord_.Get008Value(9, 1);
          // Only records whose 008 position 9 is "b" or "c" are compared here.
          if (kind != "b" && kind != "c") continue;
          state.ReferenceFamily = "4";
          // A copy, so the comparison cannot alter the row's WrongType.
          bool mismatch = state.WrongType;
          CompareHeadingWithAuthorityRecord(entry, state.ResultCode, state.ReferenceFamily, mismatch,
                                            connection.CharacterSet, state.ResultCodes, state.NationalLevel);
          if (state.ResultCode.empty()) continue;
          if (state.ResultCode == "+") entry.AuthorityUseCodes = authorityWorkRecord_.Get008Value(14, 3);
          state.Done = true;
          entry.AuthorityRecord = state.FoundRecord;
          entry.AuthorityRecordNumber = state.RecordNumber;
          entry.AuthorityResults = state.ResultCode;
          entry.AuthorityCodes = state.ResultCodes;
          entry.AuthorityRecordNationalLevel = state.NationalLevel;
          // The first record that gives a result decides the entry and ends the walk.
          endOfWalk();
          return;
        }
      }
      toStep5 = true;
    } else {
      // f. A row of an authorized heading or a reference.
      state.RowHeading = row.at(5);
      const std::string& rowHeading = state.RowHeading;
      const std::string& key = state.Key;
      bool taken = false, extended = false;
      if (rowHeading == key) {
        state.DateVariantMatch = false;
        taken = true;
      } else if (fuzziness == 1 || fuzziness == 2) {
        // For fuzziness 1 the row extends the key; for 2 the key extends the row. The character
        // one past the shorter text must be a digit, e.g. key "smith john" and row "smith john
        // 1900-" give '1'.
        const std::string& longer = fuzziness == 1 ? rowHeading : key;
        const std::string& shorter = fuzziness == 1 ? key : rowHeading;
        if (longer.rfind(shorter, 0) == 0 && longer.size() > shorter.size() + 1 &&
            isDigit(longer[shorter.size() + 1])) {
          state.DateVariantMatch = true;
          taken = true;
        } else {
          // A non-matching row of a fuzzy search marks the pass done, so later rows skip to step 5
          // unless an alternative is still wanted.
          state.Done = true;
        }
      } else if (alternativeOn) {
        // Only an authorized ("A") heading that starts with the key can supply an alternative
        // record.
        extended = has(staffRefs, 'A') && rowHeading.rfind(key, 0) == 0;
      } else {
        state.Done = true;
      }

      if (taken) {
        // g.
        if (entry.TagAdjusted.str()[0] == '6' && state.WrongType) continue;
        // Name headings ("n") in the subject index without an "A" mark are not searched now; the
        // first one is saved and searched after all rows.
        if (has(staffRefs, 'A') || !(headingType == "n" && indexType == "S")) {
          const auto refs = references(headingId);
          if (ReferenceLoop(state, connection, entry, candidates, fuzziness, *refs)) {
            endOfWalk();
            return;
          }
        } else if (!state.HeadingSaved) {
          state.HeadingSaved = true;
          state.SavedHeadingId = headingId;
          state.SavedHeadingBibs = staffBibs;
        }
        // Taken rows never reach step 5.
        continue;
      }
      if (extended) {
        // h. An authority heading that extends the key: its record is kept as the alternative.
        const auto refs = references(headingId);
        if (!refs->empty()) {
          std::string display = refs->front().at(2);
          // A display heading that starts with the delimiter has its first subfield code removed
          // with the rest; otherwise the first part is kept whole.
          const bool coded = display.rfind(delimiter, 0) == 0;
          if (coded) display.erase(0, delimiter.size());
          std::string running;
          bool extends = false;
          std::size_t at = 0;
          bool first = true;
          while (at <= display.size()) {
            const std::size_t next = display.find(delimiter, at);
            std::string part = display.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if ((coded || !first) && !part.empty()) part.erase(0, 1);  // the code
            first = false;
            running = platform::Trim(running + " " + r.NormString(part, true));
            if (next == std::string::npos) break;
            // Checked before the last part is added, so the key must equal a shorter leading run
            // of subfields, e.g. key "smith john" against "$aSmith, John$tWorks" extends when the
            // normalized first part equals the key.
            if (running == key) extends = true;
            at = next + delimiter.size();
          }
          if (extends) {
            for (const SearchRow& reference : *refs) {
              const std::string record = RetrieveConnectionRecord(connection, prefix, reference.at(0), "A");
              secondWorkRecord_.setMarcRecordIn(record);
              // The alternative must be a record whose first 1XX normalizes to the full heading,
              // not just to the key.
              if (secondWorkRecord_.FldFindFirst("1", "") && secondWorkRecord_.FldNorm() == running) {
                entry.AlternativeRecord = record;
                entry.AlternativeRecordNumber = reference.at(0);
                // Only one alternative record is kept per walk.
                alternativeOn = false;
                break;
              }
            }
          }
        }
      }
      toStep5 = true;
    }
    if (toStep5 && candidatesAndBibs(headingId, staffBibs, false)) {
      endOfWalk();
      return;
    }
  }

  if (debugOn_)
    WriteDebug("Out of entries in set " + std::to_string(resultSets_[0]) + " saved already? " +
               yesNo(state.HeadingSaved));
  // The saved heading is searched once per state, even across both passes.
  if (state.HeadingSaved && !state.SavedHeadingQueried) {
    // The saved name heading of the subject index: its references, then its bibliographic records.
    state.SavedHeadingQueried = true;
    const auto refs = references(state.SavedHeadingId);
    // Its bibliographic records are checked only when its references decide nothing.
    if (!ReferenceLoop(state, connection, entry, candidates, fuzziness, *refs))
      candidatesAndBibs(state.SavedHeadingId, state.SavedHeadingBibs, true);
  }
  endOfWalk();
}

bool VerificationClassUtf8::ReferenceLoop(HeadingSearchState& state, ConnectionEntry& connection,
                                          HeadingEntry& entry, ReferenceCandidates& candidates, int fuzziness,
                                          const SearchRows& references) {
  Utf8MarcRecordClass& r = recordObject_;
  Utf8MarcRecordClass& found = authorityWorkRecord_;
  const std::string delimiter = r.MarcDelimiter();
  const std::string tagAdjusted = entry.TagAdjusted;
  // Kept so each reference is compared with the row's type flag, although step i may write
  // WrongType back.
  const bool rowWrongType = state.WrongType;
  for (const SearchRow& reference : references) {
    platform::doEvents();
    // a.
    if (state.NameTitleIndex && reference.at(2).find(delimiter + "t") == std::string::npos) continue;
    // b.
    state.RecordNumber = reference.at(0);
    state.FoundRecord = RetrieveConnectionRecord(connection, state.TableNamePrefix, state.RecordNumber, "A");
    found.setMarcRecordIn(state.FoundRecord);
    // c. Date variant: the record's 1XX must end in a $d with an open or closed date.
    if (state.DateVariantMatch) {
      bool passes = false;
      if (found.FldFindFirst("1", "") && found.SfdMoveLast() && found.SfdCode() == "d") {
        const std::string date = found.SfdText();
        const std::size_t dash = date.find('-');
        if (dash != std::string::npos) {
          // Fuzziness 1 needs a closed date with a digit after the dash, e.g. "1900-1950";
          // fuzziness 2 needs an open date ending in the dash, e.g. "1900-".
          passes = fuzziness == 1 ? dash + 1 < date.size() && isDigit(date[dash + 1])
                                  : fuzziness == 2 && dash + 1 == date.size();
        }
      }
      if (!passes) continue;
      // A 400 field carrying the entry's own heading and a $5 tracing is added, and the record is
      // serialized again so the stored found record includes it.
      found.FldAdd("400", entry.Indicators, entry.Raw + delimiter + "5VIRTUAL REFERENCE TRACING");
      state.FoundRecord = found.MarcRecordOut();
    }
    // d. MeSH geography.
    if (entry.Tag.str()[0] == '6' && entry.Indicators.str()[1] != '2' && IgnoreMeSHGeographicAuthorityRecords() &&
        found.FldFindFirst("1", "") && found.FldTag() == "151" && found.Get008Value(11, 1) == "c")
      continue;
    // e. Tag check.
    if (state.TagCheck) {
      for (bool more = found.FldMoveFirst(true); more; more = found.FldMoveNext(true)) {
        const std::string tag = found.FldTag();
        // Only 1XX, 4XX and 5XX fields whose normalized text equals the key are checked.
        if (tag.empty() || !has("145", tag[0])) continue;
        if (found.FldNorm() != state.Key) continue;
        const std::string a = lastTwo(tag), b = lastTwo(tagAdjusted);
        // Tags agree on their last two digits, e.g. 410 with 610; x10 and x51 are interchangeable,
        // a 655 may match x50 when form and genre count as topical, and entries ending 30 or 40
        // accept x30.
        const bool agrees = a == b || (tagAdjusted == "655" && TreatFormGenreAsTopical() && a == "50") ||
                            ((a == "10" || a == "51") && (b == "10" || b == "51")) ||
                            ((b == "30" || b == "40") && a == "30");
        if (agrees) {
          state.TagCheck = false;
          break;
        }
      }
    }
    // f. Family.
    const std::string type = reference.at(1);
    // Other types than those listed keep whatever family an earlier reference or call left, and
    // "N" references are skipped.
    if (type == "A") {
      state.ReferenceFamily = state.DateVariantMatch ? "4" : "1";
    } else if (type == "s" || type == "d" || type == "f") {
      state.ReferenceFamily = "4";
    } else if (type == "l" || type == "a" || type == "b" || type == "g" || type == "h") {
      state.ReferenceFamily = "5";
    } else if (type == "N") {
      continue;
    }
    // g. A field of the family equal to the key.
    state.FieldMatched = false;
    if (!state.ReferenceFamily.empty()) {
      for (bool more = found.FldFindFirst(state.ReferenceFamily, ""); more && !state.FieldMatched;
           more = found.FldFindNext(state.ReferenceFamily, "")) {
        if (found.FldNorm() == state.Key) {
          state.FieldMatched = true;
          break;
        }
        // Failing the whole-field match, the normalized subfields without $w and numeric codes are
        // joined and compared with the key.
        std::string joined;
        for (bool sub = found.SfdMoveFirst(); sub; sub = found.SfdMoveNext()) {
          const std::string code = found.SfdCode();
          if (code == "w" || (!code.empty() && isDigit(code[0]))) continue;
          joined += " " + found.SfdNorm();
        }
        state.FieldMatched = platform::Trim(joined) == state.Key;
      }
    }
    if (!state.FieldMatched) continue;
    // h. The comparison, handed the type flag of the heading row the reference came from.
    bool mismatch = rowWrongType;
    CompareHeadingWithAuthorityRecord(entry, state.ResultCode, state.ReferenceFamily, mismatch,
                                      connection.CharacterSet, state.ResultCodes, state.NationalLevel);
    // A "!" result from a record whose tags never agreed is downgraded to "?".
    if (state.TagCheck && state.ResultCode == "!") state.ResultCode = "?";
    if (state.ResultCode.empty()) continue;
    if (state.ResultCode == "+") entry.AuthorityUseCodes = found.Get008Value(14, 3);
    // i. A match under a heading of another type waits in its family's slot.
    if (mismatch || (rowWrongType && state.SeriesTypeMatch)) {
      state.WrongType = rowWrongType;
      // Family 1 goes to slot 0, 4 to slot 1, 5 to slot 2; any other family is not stored, and a
      // filled slot keeps its first match.
      const std::size_t slot = state.ReferenceFamily == "1" ? 0 : state.ReferenceFamily == "4" ? 1
                               : state.ReferenceFamily == "5" ? 2 : 3;
      if (slot < 3 && candidates[slot].RecordNumber.empty()) {
        candidates[slot] = {state.ResultCode, state.NationalLevel, state.ResultCodes, state.FoundRecord,
                            state.RecordNumber};
      }
      continue;
    }
    // j. A decision.
    if (state.ResultCode != "5") {
      state.Done = true;
      entry.AuthorityRecord = state.FoundRecord;
      entry.AuthorityRecordNumber = state.RecordNumber;
      // Any result other than "5" decides; during a geographic retry it is reported as "o".
      entry.AuthorityResults = state.GeographicRetry ? "o" : state.ResultCode;
      entry.AuthorityCodes = state.ResultCodes;
      entry.AuthorityRecordNationalLevel = state.NationalLevel;
      return true;
    }
    // k. The first see-also match is kept for the end.
    if (!state.SeeAlsoSaved) {
      // Only the first "5" (see-also) result is kept; endOfWalk applies it.
      state.SeeAlsoSaved = true;
      state.SeeAlsoCodes = state.ResultCodes;
      state.SeeAlsoRecord = state.FoundRecord;
      state.SeeAlsoRecordNumber = state.RecordNumber;
      state.SeeAlsoNationalLevel = state.NationalLevel;
    }
  }
  // No reference decided the entry, though candidates or the see-also match may have been stored.
  return false;
}
