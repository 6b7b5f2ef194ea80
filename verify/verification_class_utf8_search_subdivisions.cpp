// VerificationClassUtf8: the subdivision route of a subject heading not found as a whole: its
// last subdivision, the pair of its last two subdivisions, and the subdivision table search with
// its cache.

#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

void appendOnce(std::string& codes, char code) {
  // Appends a code only when it is absent, so codes such as f or ! appear once however often a
  // step repeats.
  if (codes.find(code) == std::string::npos) codes += code;
}

// The text with position `at` (from 1) set to `value`; a position past the end appends.
std::string stuff(const std::string& text, std::size_t at, const std::string& value) {
  // Position 3 on "1f  " with "c" gives "1fc ". Position 4 on "2!" with "n" is past the end and
  // gives "2!n". A value running past the end of the text lengthens it.
  if (at > text.size()) return text + value;
  std::string out = text;
  out.replace(at - 1, value.size(), value);
  return out;
}

std::string geographicPractice(const std::string& practice, const std::string& firstText, const HeadingEntry& entry) {
  // The subdivision COLONIES under a 650 with SHS a gets practice n whatever its record says.
  // Every other case keeps the record's value.
  return firstText == "COLONIES" && entry.TagAdjusted == "650" && entry.SHS == "a" ? std::string("n") : practice;
}

}  // namespace

void VerificationClassUtf8::SearchSubdivisionPair(HeadingSearchState& state, ConnectionEntry& connection,
                                                  HeadingEntry& entry) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  const std::string& raw = entry.Raw;
  const std::size_t dl = delimiter.size();

  // 1, 2. The last code.
  const std::size_t lastDelimiter = raw.rfind(delimiter);
  // Nothing is done without a last delimiter that has a code after it.
  if (lastDelimiter == std::string::npos || lastDelimiter + dl >= raw.size()) return;
  const char lastCode = raw[lastDelimiter + dl];
  // A last f only gains an f code when the entry ends in a work date. Only v, x and y go on.
  if (lastCode == 'f') {
    if (entry.EndsWithWorkDate) appendOnce(entry.BibliographicCodes, 'f');
    return;
  }
  if (lastCode != 'v' && lastCode != 'x' && lastCode != 'y') return;

  // 3. The last subdivision alone (or with the one before it).
  std::string subdivisionId, subdivisionRecord;
  // The position passed is 1-based, the delimiter's index plus one. The state fields are filled in
  // place.
  SearchLastSubdivision(entry, static_cast<std::int16_t>(lastDelimiter + 1), connection, state.WantedHeadingTypes,
                        state.SubdivisionResult, state.GeographicText, subdivisionId, state.RecordNumber,
                        state.TableNamePrefix, subdivisionRecord, state.HeadingSaved, state.SavedHeadingId,
                        state.SavedHeadingBibs, state.FoundRecord, state.ReferenceFamily);
  // An f or e from the last subdivision settles the heading, and the pair is not tried.
  if (entry.BibliographicCodes.find_first_of("fe") != std::string::npos) return;

  // 4. The pair: from the second delimiter before a v, x or y counted from the end.
  std::size_t start = std::string::npos;
  int seen = 0;
  // Moves left from the last delimiter and stops at the nearest earlier one coded v, x or y.
  // Writing the delimiter as $, "$aFrance$xHistory$yWar" ends in y and finds the x, giving pair
  // code x with text "History$yWar".
  for (std::size_t at = lastDelimiter; at != std::string::npos && at > 0;) {
    at = raw.rfind(delimiter, at - 1);
    if (at == std::string::npos) break;
    if (at + dl < raw.size() && std::string_view("vxy").find(raw[at + dl]) != std::string_view::npos) {
      seen = 1;
      start = at;
      break;
    }
  }
  // A pair found at the very start of the raw heading is not searched.
  if (seen == 0 || start == 0) return;
  const std::string pairCode(1, raw[start + dl]);
  std::string text = raw.substr(start + dl + 1);
  const std::size_t inner = text.find(delimiter);
  // The inner delimiter and its code become one blank, so "History$yWar" gives "History War". If a
  // delimiter remains, the v, x or y found was not right before the last subdivision, and the
  // route stops.
  if (inner != std::string::npos) text.replace(inner, std::min(text.size() - inner, dl + 1), " ");
  if (text.find(delimiter) != std::string::npos) return;
  const std::string pairKey = r.NormString(text, true);
  const std::string lastCodeText(1, lastCode);

  // 5. The pair as one subdivision.
  const auto rows = QueryRows(connection,
                              "SELECT SUBDIV_TYPE, SUBDIV_ID, AUTHORIZED FROM " + connection.Reader->TableNamePrefix() +
                                  "SUBDIVISION WHERE NORMAL_SUBDIV = ? AND HEADING_TYPE = ?",
                              {SqlInput(pairKey), SqlInput(state.WantedHeadingTypes)});
  bool foundElsewhere = false;
  Utf8MarcRecordClass& record = secondWorkRecord_;
  for (const SearchRow& row : *rows) {
    platform::doEvents();
    const std::string& type = row.at(0);
    const std::string& authorized = row.at(2);
    // A row under another code stops the route with an f only when it swaps x and v, is authorized
    // and the entry's work date is marked. Otherwise it is remembered for the e code at the end.
    if (type != pairCode) {
      if (((type == "x" && pairCode == "v") || (type == "v" && pairCode == "x")) && authorized == "Y" &&
          entry.WorkDateMarked) {
        appendOnce(entry.BibliographicCodes, 'f');
        return;
      }
      foundElsewhere = true;
      continue;
    }
    // Blank ids are read as 0 because of the leading "0".
    const auto links = QueryRows(connection,
                                 "SELECT AUTH_ID, RAWTOHEX(DISPLAY_SUBDIV), REFERENCE_TYPE FROM " +
                                     connection.Reader->TableNamePrefix() + "AUTH_SUBDIVISION WHERE SUBDIV_ID_POINTER = ?",
                                 {SqlInput(static_cast<std::int32_t>(std::stol("0" + platform::Trim(row.at(1)))))});
    for (const SearchRow& link : *links) {
      state.RecordNumber = link.at(0);
      const std::string found = RetrieveConnectionRecord(connection, "", state.RecordNumber, "A");
      record.setMarcRecordIn(found);
      bool matched = false;
      // An authorized pair is checked in the first 18 field only, an unauthorized one in each 48
      // field. A field matches when the code of its second subfield is the last subdivision's
      // code.
      const std::string family = authorized == "Y" ? "18" : "48";
      for (bool more = record.FldFindFirst(family, ""); more; more = authorized == "Y" ? false : record.FldFindNext(family, "")) {
        if (record.SfdMoveFirst() && record.SfdMoveNext() && record.SfdCode() == lastCodeText) {
          matched = true;
          break;
        }
      }
      if (!matched) continue;
      std::string standardNumber;
      entry.AuthorityRecordNationalLevel = record.NationalAuthorityRecord(standardNumber);
      entry.AuthorityRecord = found;
      entry.AuthorityRecordNumber = state.RecordNumber;
      // An authorized match sets the results to "0" with an f code, and a reference match sets
      // "!". Either way the authority codes are cleared and one ! is removed from the
      // bibliographic codes.
      if (authorized == "Y") {
        appendOnce(entry.BibliographicCodes, 'f');
        state.ResultCode = "0";
        entry.AuthorityResults = "0";
      } else {
        entry.AuthorityResults = "!";
        state.ResultCode = "!";
      }
      entry.AuthorityCodes.clear();
      if (const std::size_t bang = entry.BibliographicCodes.find('!'); bang != std::string::npos)
        entry.BibliographicCodes.erase(bang, 1);
      return;
    }
  }
  // e is appended even if already present. It marks a pair found only under another code.
  if (foundElsewhere) entry.BibliographicCodes += "e";
}

void VerificationClassUtf8::SearchLastSubdivision(HeadingEntry& entry, std::int16_t position,
                                                  ConnectionEntry& connection, const std::string& headingType,
                                                  std::string& subdivisionResult, std::string& geographic,
                                                  std::string& subdivisionId, std::string& authorityId,
                                                  const std::string& prefix, std::string& subdivisionRecord,
                                                  bool& referenceOnly, std::string& headingId,
                                                  std::string& staffBibs, std::string& topicalRecord,
                                                  std::string& kind) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  const std::size_t dl = delimiter.size();
  const std::string& raw = entry.Raw;
  // position is 1-based, so at is the delimiter's 0-based index. code is the character after it,
  // and text is everything following, normalized.
  const std::size_t at = static_cast<std::size_t>(position) - 1;
  if (position < 1 || at + dl >= raw.size()) return;
  const std::string code(1, raw[at + dl]);
  const std::string text = r.NormString(raw.substr(at + dl + 1), true);

  // 2. Pairs: History with a period, or two topical subdivisions.
  const std::string before = raw.substr(0, at);
  // The subdivision before is the one at the last delimiter left of position.
  const std::size_t p = before.rfind(delimiter);
  bool done = false;
  std::string remainder;
  if (p != std::string::npos && p + dl < before.size()) {
    const char previousCode = before[p + dl];
    const std::string previousText = r.NormString(before.substr(p + dl + 1), true);
    // y after x HISTORY is first tried as the pair HISTORY plus the period, and x after x as two
    // topical subdivisions. A search that ends done finishes the route here.
    if (code == "y" && previousCode == 'x' && previousText == "HISTORY") {
      SearchSubdivisionTable(entry, connection, "x", "HISTORY", "y", text, done, headingType, subdivisionResult,
                             geographic, subdivisionId, authorityId, prefix, subdivisionRecord, remainder);
      if (done) return;
    } else if (code == "x" && previousCode == 'x') {
      SearchSubdivisionTable(entry, connection, "x", previousText, "x", text, done, headingType, subdivisionResult,
                             geographic, subdivisionId, authorityId, prefix, subdivisionRecord, remainder);
      if (done) return;
    }
  }
  // 3. The subdivision alone.
  SearchSubdivisionTable(entry, connection, code, text, "", "", done, headingType, subdivisionResult, geographic,
                         subdivisionId, authorityId, prefix, subdivisionRecord, remainder);
  if (remainder.empty()) return;

  // 5, 6. The topic of a "CONTRIBUTIONS IN " subdivision as a subject heading of its own.
  const auto rows = QueryRows(connection,
                              "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, STAFFREFS, STAFFBIBS, "
                              "RAWTOHEX(NORMAL_HEADING) FROM " +
                                  prefix +
                                  "HEADING WHERE NORMAL_HEADING = ? AND HEADING_TYPE = ? AND INDEX_TYPE = 'S' "
                                  "ORDER BY NORMAL_HEADING, INDEX_TYPE, HEADING_TYPE",
                              {SqlInput(remainder), SqlInput(headingType)}, 1u << 5);
  Utf8MarcRecordClass& found = authorityWorkRecord_;
  for (const SearchRow& row : *rows) {
    platform::doEvents();
    // The rows stop at the first one without a normalized heading in column 6.
    if (row.size() < 6 || row.at(5).empty()) break;
    const std::string& refs = row.at(3);
    // STAFFREFS holding A marks an authorized heading, and holding R marks a reference. A row with
    // neither is skipped. The first reference-only row is kept in referenceOnly, headingId and
    // staffBibs, and later ones do not overwrite it.
    const bool authorized = refs.find('A') != std::string::npos;
    if (!authorized && refs.find('R') == std::string::npos) continue;
    if (!authorized && !referenceOnly) {
      referenceOnly = true;
      headingId = row.at(0);
      staffBibs = row.at(4);
    }
    const auto references = QueryRows(connection,
                                      "SELECT AUTH_ID, REFERENCE_TYPE FROM " + prefix +
                                          "AUTH_HEADING WHERE HEADING_ID_POINTER = ? ORDER BY REFERENCE_TYPE",
                                      {SqlInput(static_cast<std::int32_t>(std::stol("0" + platform::Trim(row.at(0)))))});
    // Each linked record is read into authorityWorkRecord_, and its reference type sets kind: A
    // gives 1, s, d or f give 4, and l, a, b, g or h give 5. N is skipped, and any other type
    // keeps the kind from before.
    for (const SearchRow& reference : *references) {
      platform::doEvents();
      authorityId = reference.at(0);
      topicalRecord = RetrieveConnectionRecord(connection, prefix, authorityId, "A");
      found.setMarcRecordIn(topicalRecord);
      const std::string& type = reference.at(1);
      if (type == "A") {
        kind = "1";
      } else if (type == "s" || type == "d" || type == "f") {
        kind = "4";
      } else if (type == "l" || type == "a" || type == "b" || type == "g" || type == "h") {
        kind = "5";
      } else if (type == "N") {
        continue;
      }
      std::string code2, codes;
      bool mismatch = false, national = false;
      CompareHeadingWithAuthorityRecord(entry, code2, kind, mismatch, connection.CharacterSet, codes, national);
      // The first comparison giving a code ends the loop. A "+" also copies the record's
      // Get008Value(14, 3) into the use codes.
      if (code2.empty()) continue;
      if (code2 == "+") entry.AuthorityUseCodes = found.Get008Value(14, 3);
      break;
    }
  }
  // 7.
  appendOnce(entry.BibliographicCodes, 'f');
  subdivisionResult = "1f  ";
}

void VerificationClassUtf8::SearchSubdivisionTable(HeadingEntry& entry, ConnectionEntry& connection,
                                                   const std::string& code1, const std::string& text1,
                                                   const std::string& code2, const std::string& text2, bool& done,
                                                   const std::string& headingType, std::string& result,
                                                   std::string& geographic, std::string& subdivisionId,
                                                   std::string& authorityId, const std::string& /*prefix*/,
                                                   std::string& record, std::string& remainder) {
  remainder.clear();
  done = false;
  // The key joins heading type, codes and texts, so type a with x HISTORY and y WAR gives
  // "axHISTORYyWAR". The same subdivision under another heading type is a different entry.
  const std::string key = headingType + code1 + text1 + code2 + text2;

  // 2. A subdivision searched before: no statement.
  if (subdivisionCache_.Exists(key)) {
    // subdivisionCache_ holds 1-based indexes into subdivisionEntries_, hence the minus one.
    const SubdivisionCacheEntry& cached = subdivisionEntries_.at(static_cast<std::size_t>(subdivisionCache_.Item(key) - 1));
    // A hit counts as done when it held a record, or when it was a single subdivision. A pair hit
    // without a record lets the caller go on to the single search.
    done = !cached.AuthorityRecord.empty() || code2.empty();
    if (cached.Found) {
      entry.AuthorityRecord = cached.AuthorityRecord;
      entry.AuthorityRecordNumber = cached.AuthorityRecordNumber;
      if (cached.FoundAsReference) {
        appendOnce(entry.BibliographicCodes, '!');
        // The result strings repeat what the first search reported: "2!" for a reference, "1e  "
        // for another code, and otherwise "1f" plus the rules code and a blank, such as "1fc ".
        result = "2!";
      } else if (cached.FoundUnderOtherCode) {
        entry.BibliographicCodes += "e";
        result = "1e  ";
      } else {
        appendOnce(entry.BibliographicCodes, 'f');
        result = "1f" + cached.RulesCode + " ";
      }
      SetSubdivisionGeographicCodes(entry, cached, result, geographic);
    }
    return;
  }

  // 3. A new cache entry, before its search.
  subdivisionEntries_.emplace_back();
  const std::size_t index = subdivisionEntries_.size() - 1;
  subdivisionCache_.Add(key, static_cast<std::int16_t>(subdivisionEntries_.size()));
  auto cached = [&]() -> SubdivisionCacheEntry& { return subdivisionEntries_[index]; };
  cached().HeadingType = headingType;
  cached().Text = text1 + code2 + text2;
  cached().Code = code1;

  // whole is the text looked up. For a single subdivision text2 is empty and the trim leaves
  // text1.
  const std::string whole = platform::Trim(text1 + " " + text2);
  // The rows are the connection's main rows: the records they name come from its main tables,
  // whatever table set the caller searched last.
  const std::string connectionPrefix = connection.Reader->TableNamePrefix();
  const auto rows = QueryRows(connection,
                              "SELECT SUBDIV_TYPE, SUBDIV_ID, AUTHORIZED FROM " + connectionPrefix +
                                  "SUBDIVISION WHERE NORMAL_SUBDIV = ? AND HEADING_TYPE = ?",
                              {SqlInput(whole), SqlInput(headingType)});
  // Links with reference type N are left out of every link query here.
  const std::string linkSql = "SELECT AUTH_ID, REFERENCE_TYPE FROM " + connectionPrefix +
                              "AUTH_SUBDIVISION WHERE SUBDIV_ID_POINTER = ? AND REFERENCE_TYPE <> 'N'";
  auto links = [&](const std::string& id) {
    return QueryRows(connection, linkSql, {SqlInput(static_cast<std::int32_t>(std::stol("0" + platform::Trim(id))))});
  };
  Utf8MarcRecordClass& subdivision = secondWorkRecord_;
  bool otherCode = false, foundMark = false;
  std::string alternative, heldId, heldRecord;
  for (const SearchRow& row : *rows) {
    platform::doEvents();
    const std::string& type = row.at(0);
    const std::string& id = row.at(1);
    const std::string& authorized = row.at(2);
    // A row under another code counts only if it is authorized. An x for v or v for x with the
    // work date marked is kept as the alternative. Any other row keeps its id and its first linked
    // record, with later such rows overwriting earlier ones.
    if (type != code1) {
      // 5.1 Another code.
      if (authorized != "Y") continue;
      if (((type == "x" && code1 == "v") || (type == "v" && code1 == "x")) && entry.WorkDateMarked) {
        alternative = id;
        continue;
      }
      subdivisionId = id;
      const auto linked = links(id);
      if (!linked->empty()) {
        heldId = linked->front().at(0);
        heldRecord = RetrieveConnectionRecord(connection, connectionPrefix, heldId, "A");
      }
      otherCode = true;
      continue;
    }
    subdivisionId = id;
    // An authorized row under the code ends the search after its links, matched or not. Each link
    // tried leaves its record in the entry, so without a match the last one stays. A match caches
    // the record and puts its rules code at position 3, so "1f  " becomes for example "1fc ".
    if (authorized == "Y") {
      // 5.2 Authorized under the code: its subdivision record.
      result = "1f  ";
      foundMark = true;
      const auto authorizedLinks = links(id);
      for (const SearchRow& link : *authorizedLinks) {
        authorityId = link.at(0);
        record = RetrieveConnectionRecord(connection, connectionPrefix, authorityId, "A");
        subdivision.setMarcRecordIn(record);
        std::string standardNumber;
        entry.AuthorityRecordNationalLevel = subdivision.NationalAuthorityRecord(standardNumber);
        entry.AuthorityRecord = record;
        entry.AuthorityRecordNumber = authorityId;
        if (IsMatchingSubdivisionRecord(subdivision, code1, text1, code2, text2)) {
          done = true;
          cached().Found = true;
          cached().AuthorityRecordNumber = authorityId;
          cached().AuthorityRecord = record;
          cached().GeographicPractice = geographicPractice(subdivision.Get008Value(6, 1), text1, entry);
          cached().RulesCode = subdivision.Get008Value(10, 1);
          appendOnce(entry.BibliographicCodes, 'f');
          result = stuff(result, 3, cached().RulesCode);
          SetSubdivisionGeographicCodes(entry, cached(), result, geographic);
          break;
        }
      }
      return;
    }
    // 5.3 Only as a reference of a subdivision record.
    const auto referenceLinks = links(id);
    // An unauthorized row matches through a linked record with a "4" field whose normalized text
    // equals whole. Only the first such record is taken.
    for (const SearchRow& link : *referenceLinks) {
      authorityId = link.at(0);
      record = RetrieveConnectionRecord(connection, connectionPrefix, authorityId, "A");
      subdivision.setMarcRecordIn(record);
      bool matched = false;
      for (bool more = subdivision.FldFindFirst("4", ""); more; more = subdivision.FldFindNext("4", "")) {
        if (subdivision.FldNorm() == whole) {
          matched = true;
          break;
        }
      }
      if (!matched) continue;
      std::string standardNumber;
      entry.AuthorityRecordNationalLevel = subdivision.NationalAuthorityRecord(standardNumber);
      entry.AuthorityRecord = record;
      entry.AuthorityRecordNumber = authorityId;
      done = true;
      cached().Found = true;
      cached().FoundAsReference = true;
      cached().AuthorityRecordNumber = authorityId;
      cached().AuthorityRecord = record;
      cached().GeographicPractice = subdivision.Get008Value(6, 1);
      cached().RulesCode = subdivision.Get008Value(10, 1);
      appendOnce(entry.BibliographicCodes, '!');
      // As a later cache hit reports it.
      result = "2!";
      SetSubdivisionGeographicCodes(entry, cached(), result, geographic);
      return;
    }
  }

  // 6. The rows ran out.
  if (!alternative.empty()) {
    result = "1f  ";
    subdivisionId = alternative;
    foundMark = true;
  }
  constexpr std::string_view kContributions = "CONTRIBUTIONS IN ";
  // Only an x under heading type a hands back the text after "CONTRIBUTIONS IN " as remainder.
  if (code1 == "x" && headingType == "a" && text1.rfind(kContributions, 0) == 0)
    remainder = text1.substr(kContributions.size());

  // 7. Authorized under another code only. The record's 008/06 and 008/10 stay out of the entry's
  // Indirect and SHS: a rules code is no subject system.
  if (otherCode && !foundMark) {
    // The held record is cached as found under another code only when its first 18 field,
    // normalized, equals text1. Either way the entry gets e and "1e  ".
    if (!heldRecord.empty()) {
      subdivision.setMarcRecordIn(heldRecord);
      if (subdivision.FldFindFirst("18", "") && subdivision.FldNorm() == text1) {
        cached().Found = true;
        cached().FoundUnderOtherCode = true;
        cached().AuthorityRecord = heldRecord;
        cached().AuthorityRecordNumber = heldId;
        cached().GeographicPractice = geographicPractice(subdivision.Get008Value(6, 1), text1, entry);
        cached().RulesCode = subdivision.Get008Value(10, 1);
        entry.AuthorityRecord = heldRecord;
        entry.AuthorityRecordNumber = heldId;
      }
    }
    entry.BibliographicCodes += "e";
    result = "1e  ";
  }
}

bool VerificationClassUtf8::IsMatchingSubdivisionRecord(Utf8MarcRecordClass& record, const std::string& code1,
                                                        const std::string& text1, const std::string& code2,
                                                        const std::string& text2) {
  // A match needs "d" as the record's Get008Value(9, 1). Its first 18 field must hold exactly
  // code1, then code2 when given, and its normalized text must equal text1 and text2 joined by a
  // blank.
  if (record.Get008Value(9, 1) != "d") return false;
  if (!record.FldFindFirst("18", "") || !record.SfdMoveFirst() || record.SfdCode() != code1) return false;
  if (!code2.empty() && (!record.SfdMoveNext() || record.SfdCode() != code2)) return false;
  if (record.SfdMoveNext()) return false;
  return record.FldNorm() == platform::Trim(text1 + " " + text2);
}

void VerificationClassUtf8::SetSubdivisionGeographicCodes(HeadingEntry& entry, const SubdivisionCacheEntry& cached,
                                                          std::string& result, std::string& geographic) {
  // Practice d or i puts d at position 4 and in geographic, with mark #. Any other practice puts n
  // there, with mark @. "1fc " thus becomes "1fcd" or "1fcn".
  char mark = '@';
  if (cached.GeographicPractice != "d" && cached.GeographicPractice != "i") {
    result = stuff(result, 4, "n");
  } else {
    result = stuff(result, 4, "d");
    geographic = "d";
    mark = '#';
  }
  // When the entry's Indirect ends in that mark, @ is added to the bibliographic codes and the
  // authority codes become the rules code plus @.
  if (!entry.Indirect.empty() && entry.Indirect.back() == mark) {
    entry.BibliographicCodes += "@";
    entry.AuthorityCodes = cached.RulesCode + "@";
  }
}
