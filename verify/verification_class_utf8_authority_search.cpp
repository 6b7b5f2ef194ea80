// VerificationClassUtf8: the search of an authority record's heading in the connections: its
// HEADING rows, the authority records that carry them and the bibliographic records that use
// a see reference.

#include <array>
#include <string_view>

#include "common/utli_misc_non_utf8.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

// Which families of match a search passes over and which it reports as a conflict, by the
// first character of the adjusted tag, the kind of record verified and the completeness of
// the heading. The first row that fits counts.
struct FamilySets {
  char tagFirst;          // '\0': any other
  signed char reference;  // 1 a reference record, 0 an established one, -1 either
  signed char complete;   // 1 whole heading, 0 shorter heading, -1 either
  // The families, as one-character strings, that the reference walk passes over and those it
  // reports as "!".
  std::string_view skip;
  std::string_view conflict;
};

// familySetsFor reads this table top down, and the first fitting row counts; the last row leaves
// every test open. E.g. for a 1 entry of an established record with a shorter heading, family 5 is
// skipped and family 4 is reported as "!".
constexpr std::array<FamilySets, 8> kFamilySets{{
    {'1', 1, 1, "4", "15"},
    {'1', 1, 0, "145", ""},
    {'1', 0, 1, "", "14"},
    {'1', 0, 0, "5", "4"},
    {'4', -1, 1, "4", "15"},
    {'4', -1, 0, "", "4"},
    {'5', -1, -1, "5", "4"},
    {'\0', -1, -1, "", "4"},
}};

// A -1 in a row, or '\0' for the tag, leaves that test open.
const FamilySets& familySetsFor(char tagFirst, bool referenceRecord, bool complete) {
  for (const FamilySets& row : kFamilySets) {
    if (row.tagFirst != '\0' && row.tagFirst != tagFirst) continue;
    if (row.reference >= 0 && (row.reference == 1) != referenceRecord) continue;
    if (row.complete >= 0 && (row.complete == 1) != complete) continue;
    return row;
  }
  return kFamilySets.back();
}

bool inSet(std::string_view set, const std::string& family) {
  // Requiring one character keeps an empty family out, since an empty string is found in any set.
  return family.size() == 1 && set.find(family) != std::string_view::npos;
}

// The family of a REFERENCE_TYPE value: "1", "4", "5"; "N" for a row to pass over; "" for a
// value of no family.
std::string familyOfReferenceType(const std::string& type) {
  // The whole value is compared, so a longer or empty REFERENCE_TYPE has no family.
  if (type == "A") return "1";
  if (type == "s" || type == "d" || type == "f") return "4";
  if (type == "l" || type == "a" || type == "b" || type == "g" || type == "h") return "5";
  if (type == "N") return "N";
  return {};
}

// Joins ids with a space and trims, so the first id goes in without a leading space, e.g. "" and
// "42" give "42".
std::string appendId(const std::string& ids, const std::string& id) { return platform::Trim(ids + " " + id); }

bool isSubjectThesaurus(const std::string& shs) {
  // Any single letter of the list is itself a thesaurus code, used directly as a heading type.
  return shs.size() == 1 && std::string_view("abcdknvr").find(shs) != std::string_view::npos;
}

std::int32_t idNumber(const std::string& text) {
  // Unreadable text, or a value outside long's range, gives 0; leading digits are read and the
  // rest is ignored, e.g. "12ab" gives 12.
  try {
    return static_cast<std::int32_t>(std::stol(text));
  } catch (...) {
    return 0;
  }
}

}  // namespace

// A match kept for when nothing better comes: slots for families "1", "4" and "5".
// Outside the anonymous namespace: AuthoritySearchState, declared in the class header, holds it.
struct AuthorityCandidate {
  // Code is "?" for slot 0 and "'" for the other slots; Codes holds the 008 codes of the last
  // comparison stored.
  std::string Code;
  std::string Codes;
  // Record concatenates every alternative record of the slot, and RecordNumber lists their ids
  // separated by spaces; an empty RecordNumber marks an unused slot.
  std::string Record;
  std::string RecordNumber;
};

// The working state of one entry's search in one connection.
struct AuthoritySearchState {
  // The entry's search text without delimiters, normalized; it is bound to NORMAL_HEADING.
  std::string Key;
  // The INDEX_TYPE and HEADING_TYPE letters a row needs in order to be taken as wanted rather than
  // as an alternative.
  std::string IndexTypes;
  std::string HeadingTypes;
  // A one-letter heading type that makes an S row a subject of this thesaurus; when empty it
  // matches no row.
  std::string Thesaurus;
  // Views into kFamilySets, a static table, so they stay valid for the whole search.
  std::string_view Skip;
  std::string_view Conflict;
  // While true, rows with references are followed to authority records. A decision, a differing
  // heading or the start of the third walk closes it.
  bool ReferencesOpen = true;
  bool BibliographicExamination = false;
  // Bibliographic records read so far across all walks, counted for the 25-record limit.
  std::int32_t BibliographicRows = 0;
  std::string LastAuthorityCodes;
  // Not reset between references, so a REFERENCE_TYPE without a family keeps the family of the
  // reference before it.
  std::string Family;
  // Slots for families 1, 4 and 5, in that order of preference.
  std::array<AuthorityCandidate, 3> Candidates;
  std::int16_t ConnectionNumber = 0;
  bool ReturnMultiple = false;  // ReturnMultipleProblemRecords, read once per search
};

// Searches the connections in order and stops at the first whose search leaves AuthorityResults
// other than "0"; that connection's name is kept only when the search there also found an
// authority record.
void VerificationClassUtf8::SearchAuthorityHeading(HeadingEntry& entry) {
  if (labelSet_ && communicationLabelActive_)
    CommunicationLabelShow(recordObject_.NormString(recordObject_.RemoveDelimiters(entry.Raw, " "), true));
  entry.ConnectionName.clear();
  SearchConnectionsInOrder(
      [&](ConnectionEntry& connection, std::int16_t& n) { SearchAuthorityHeadingInConnection(entry, connection, n); },
      [&](const ConnectionEntry& connection) {
        if (entry.AuthorityResults == "0") return false;
        if (!entry.AuthorityRecord.empty()) entry.ConnectionName = connection.Name;
        return true;
      });
}

// Calls search for each connection of type "V", in index order from 1, and stops once found
// returns true; found is asked for every connection, searched or not. With more than one
// connection, resultSets_ is loaded from the connection's saved sets before the search and stored
// back after it, also when search throws, so each connection keeps its own result sets.
void VerificationClassUtf8::SearchConnectionsInOrder(
    const std::function<void(ConnectionEntry&, std::int16_t&)>& search,
    const std::function<bool(const ConnectionEntry&)>& found) {
  const bool several = connectionCount_ > 1;
  for (std::int16_t n = 1; n <= connectionCount_; ++n) {
    ConnectionEntry& connection = connections_[static_cast<std::size_t>(n)];
    if (several) resultSets_ = connection.SavedResultSets;
    if (connection.Type == "V") {
      try {
        search(connection, n);
      } catch (...) {
        if (several) connection.SavedResultSets = resultSets_;
        throw;
      }
    }
    if (several) connection.SavedResultSets = resultSets_;
    if (found(connection)) return;
  }
}

void VerificationClassUtf8::SearchAuthorityHeadingInConnection(HeadingEntry& entry, ConnectionEntry& connection,
                                                               std::int16_t& connectionNumber) {
  // Reads ReturnMultipleProblemRecords once, so every walk of this search uses the same value.
  SearchAuthorityHeadingInConnection(entry, connection, connectionNumber, ReturnMultipleProblemRecords());
}

// Searches the connection's own tables first. When the result is "0" or blank, it searches each
// resource with a table prefix in turn until one gives a result, and then marks the entry as found
// in a resource.
void VerificationClassUtf8::SearchAuthorityHeadingInConnection(HeadingEntry& entry, ConnectionEntry& connection,
                                                               std::int16_t& connectionNumber, bool returnMultiple) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  connection.Locked = true;
  // Cleared so that SearchAuthorityHeading sees only a record found in this connection.
  entry.AuthorityRecord.clear();

  AuthoritySearchState state;
  state.ConnectionNumber = connectionNumber;
  state.ReturnMultiple = returnMultiple;
  state.Key = r.NormString(r.RemoveDelimiters(entry.SearchText, " "), true);

  // Family sets.
  const std::string recordKind = r.Get008Value(9, 1);
  // A record with no value at this 008 position counts as a reference record, as do the values b
  // and c.
  const bool referenceRecord = recordKind.empty() || recordKind == "b" || recordKind == "c";
  const std::string tagAdjusted = entry.TagAdjusted;
  const FamilySets& sets = familySetsFor(tagAdjusted[0], referenceRecord, entry.Complete);
  state.Skip = sets.skip;
  state.Conflict = sets.conflict;

  // The HEADING rows wanted.
  const std::string kind = tagAdjusted.substr(1, 2);
  const std::string shs = entry.SHS;
  // A one-letter thesaurus code is the heading type itself, and "z" looks its type up in the
  // connection's tables. Any other code leaves it empty, so no S row is a subject of the
  // thesaurus.
  auto thesaurus = [&]() -> std::string {
    if (isSubjectThesaurus(shs)) return shs;
    if (shs == "z") return HeadingTypeForShsCode(connection.TableNamePrefix, connection, entry);
    return {};
  };
  auto nameHeadingTypes = [&kind]() -> std::string {
    if (kind == "00") return "p";
    if (kind == "10" || kind == "51") return "c";
    if (kind == "11") return "m";
    return {};
  };
  // Kinds 50 and 55 look only at S rows of the thesaurus. A heading with $t looks at E and S rows,
  // and kind 30 at T rows of type a, or of types a and t for UseCode 2. The rest look at N and E
  // rows; e.g. a 700 without $t wants N or E rows of heading type p.
  if (kind == "50" || kind == "55") {
    state.IndexTypes = "S";
    state.Thesaurus = thesaurus();
  } else if (entry.Raw.find(delimiter + "t") != std::string::npos) {
    state.IndexTypes = "ES";
    state.HeadingTypes = nameHeadingTypes();
    state.Thesaurus = thesaurus();
  } else if (kind == "30") {
    state.IndexTypes = "T";
    state.HeadingTypes = entry.UseCode == "2" ? "at" : "a";
  } else {
    state.IndexTypes = "NE";
    state.HeadingTypes = nameHeadingTypes();
    state.Thesaurus = thesaurus();
  }

  // When the connection is marked as having no authority in its main file, the references start
  // closed, so no walk follows them and the second and third walks are left out.
  state.ReferencesOpen = !connection.NoAuthorityInMainFile;
  AuthorityTableSearch(entry, connection, connection.TableNamePrefix, state);

  const std::string& results = entry.AuthorityResults;
  if (results == "0" || platform::Trim(results).empty()) {
    for (const ConnectionResource& resource : connection.Resources) {
      if (resource.TableNamePrefix.empty()) continue;
      // Each resource starts with its references open; candidates, family and counts carry over
      // from the tables searched before.
      state.ReferencesOpen = true;
      AuthorityTableSearch(entry, connection, resource.TableNamePrefix, state);
      if (entry.AuthorityResults != "0" && !platform::Trim(entry.AuthorityResults.str()).empty()) {
        entry.AuthorityRecordConnectionResource = true;
        break;
      }
    }
  }
}

// Makes up to three walks over HEADING rows. The first takes the exact rows of the wanted types;
// the second takes the same rows with alternatives accepted while the references stay open; the
// third, for a 4 entry, adds rows of longer headings for their bibliographic uses.
void VerificationClassUtf8::AuthorityTableSearch(HeadingEntry& entry, ConnectionEntry& connection,
                                                 const std::string& prefix, AuthoritySearchState& state) {
  const std::string columns =
      "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, STAFFREFS, STAFFBIBS, RAWTOHEX(NORMAL_HEADING) FROM " + prefix +
      "HEADING WHERE NORMAL_HEADING = ?";
  const std::string order = " ORDER BY NORMAL_HEADING, INDEX_TYPE, HEADING_TYPE";
  const std::string exact = columns + order;
  // Bit 5 marks the sixth selected column, the hex form of NORMAL_HEADING.
  constexpr std::uint32_t kHexHeading = 1u << 5;

  // Pass 1: rows of the wanted types only.
  state.BibliographicExamination = false;
  const auto rows = QueryRows(connection, exact, {state.Key}, kHexHeading);
  AuthorityRowWalk(entry, connection, prefix, state, *rows, false);
  // Pass 2: the same rows (a read-only run: the statement would give them again), those of
  // other types taken as alternatives.
  if (state.ReferencesOpen) AuthorityRowWalk(entry, connection, prefix, state, *rows, true);
  // Pass 3: longer headings too, for the bibliographic uses of a see reference.
  if (state.ReferencesOpen) {
    // The third walk runs with the references closed, so only candidates and bibliographic uses
    // can decide. Its LIKE adds headings that continue the key after a space, e.g. key "smith
    // john" also finds "smith john 1900".
    state.ReferencesOpen = false;
    state.BibliographicExamination = entry.TagAdjusted.str()[0] == '4';
    // With the references closed and no examination a walk decides nothing.
    if (state.BibliographicExamination)
      AuthorityRowWalk(entry, connection, prefix, state,
                       *QueryRows(connection, columns + " OR NORMAL_HEADING LIKE ? || ' %'" + order,
                                  {state.Key, state.Key}, kHexHeading),
                       true);
  }
}

// Walks the rows in order. For each row it applies the type filter, may follow the row's
// references, lets a held candidate decide, and may examine the bibliographic records that use the
// heading. A return ends the walk for all remaining rows.
void VerificationClassUtf8::AuthorityRowWalk(HeadingEntry& entry, ConnectionEntry& connection,
                                             const std::string& prefix, AuthoritySearchState& state,
                                             const SearchRows& rows, bool acceptAlternatives) {
  for (const SearchRow& row : rows) {
    platform::doEvents();
    // Columns are numbered from 1, and a missing column reads as an empty string.
    auto column = [&row](std::size_t n) -> const std::string& {
      static const std::string none;
      return n <= row.size() ? row[n - 1] : none;
    };
    // A row without the decoded heading ends the whole walk, not just this row.
    if (column(6).empty()) return;

    // Type filter.
    const std::string& indexType = column(2);
    const std::string& headingType = column(3);
    bool alternative = false;
    const bool subjectOfThesaurus = indexType == "S" && !state.Thesaurus.empty() && headingType == state.Thesaurus;
    // An S-only search passes over every other row. Otherwise a row is an alternative when its
    // index type is not wanted, or its heading type is neither empty nor wanted; e.g. with NE and
    // p, an N row of type c is an alternative. A thesaurus subject row is never an alternative.
    if (state.IndexTypes == "S") {
      if (!subjectOfThesaurus) continue;
    } else if (!subjectOfThesaurus) {
      const bool indexWanted = !indexType.empty() && state.IndexTypes.find(indexType) != std::string::npos;
      const bool headingWanted = headingType.empty() || (!state.HeadingTypes.empty() &&
                                                         state.HeadingTypes.find(headingType) != std::string::npos);
      alternative = !indexWanted || !headingWanted;
    }
    // When alternatives are not accepted, a thesaurus subject row is also held back unless the
    // search is S-only.
    if (!acceptAlternatives && (alternative || (state.IndexTypes != "S" && subjectOfThesaurus))) continue;

    // References.
    const std::string& staffRefs = column(4);
    // A row whose heading differs from the key closes the references instead of being followed.
    if (state.ReferencesOpen && staffRefs.find_first_of("AR") != std::string::npos) {
      if (column(6) != state.Key) {
        state.ReferencesOpen = false;
      } else {
        const bool decided = AuthorityReferences(entry, connection, prefix, state, column(1), alternative);
        // Without ReturnMultiple a decision ends the walk. With it, the walk goes to the next row
        // whatever the outcome, skipping this row's candidate and bibliographic steps.
        if (decided && !state.ReturnMultiple) return;
        if (state.ReturnMultiple) continue;
      }
    }

    // A candidate of another type decides when it is the first slot holding a record.
    for (const AuthorityCandidate& candidate : state.Candidates) {
      if (candidate.RecordNumber.empty()) continue;
      entry.AuthorityRecord = candidate.Record;
      entry.AuthorityRecordNumber = candidate.RecordNumber;
      entry.AuthorityResults = candidate.Code;
      entry.AuthorityCodes = candidate.Codes;
      entry.AuthorityRecordNationalLevel = false;
      state.ReferencesOpen = false;
      return;
    }

    // Bibliographic uses.
    if (idNumber(column(5)) > 0 && state.BibliographicExamination) {
      if (alternative) continue;
      if (entry.TagAdjusted.str()[0] == '4' && !entry.Complete) continue;
      const auto bibs = QueryRows(connection, "SELECT BIB_ID FROM " + prefix + "BIB_HEADING WHERE HEADING_ID = ?",
                                  {idNumber(column(1))});
      for (const SearchRow& bib : *bibs) {
        // With the limit on, the 26th bibliographic record of the search ends the examination for
        // the rest of the search.
        if (Max25BibsPerAuthority4xx() && ++state.BibliographicRows > 25) {
          state.BibliographicExamination = false;
          break;
        }
        platform::doEvents();
        secondWorkRecord_.setMarcRecordIn(RetrieveConnectionRecord(connection, prefix, bib.at(0), "B"));
        std::string result;
        CompareWithBibliographicRecord(entry, result);
        // The first record that gives a result ends the examination. Its codes are those of the
        // last authority record compared in this search, and are empty when none was compared.
        if (!result.empty()) {
          state.BibliographicExamination = false;
          entry.BibliographicResults = result;
          entry.BibliographicCodes = state.LastAuthorityCodes;
          break;
        }
      }
    }
  }
}

// Follows the authority records that carry a heading, in REFERENCE_TYPE order, and lets
// CompareWithAuthorityRecord judge each one. Returns true once it has written a result to the
// entry. An alternative match fills a candidate slot instead of the entry.
bool VerificationClassUtf8::AuthorityReferences(HeadingEntry& entry, ConnectionEntry& connection,
                                                const std::string& prefix, AuthoritySearchState& state,
                                                const std::string& headingId, bool& alternative) {
  const auto references = QueryRows(connection,
                                    "SELECT AUTH_ID, REFERENCE_TYPE FROM " + prefix +
                                        "AUTH_HEADING WHERE HEADING_ID_POINTER = ? ORDER BY REFERENCE_TYPE",
                                    {idNumber(headingId)});
  bool decided = false;
  for (const SearchRow& reference : *references) {
    platform::doEvents();
    const std::string& authId = reference.at(0);
    // In the first connection, a record whose id equals marcRecordNumber_ is passed over.
    if (state.ConnectionNumber == 1 && authId == marcRecordNumber_) continue;
    const std::string family = familyOfReferenceType(reference.size() > 1 ? reference[1] : std::string());
    if (family == "N") continue;
    if (!family.empty()) state.Family = family;
    if (state.Family.empty() || inSet(state.Skip, state.Family)) continue;

    const std::string record = RetrieveConnectionRecord(connection, prefix, authId, "A");
    secondWorkRecord_.setMarcRecordIn(record);
    std::string result, codes;
    // The comparison may change state.Family and the alternative flag passed in from the row walk,
    // and later rows see those changes too.
    CompareWithAuthorityRecord(entry, result, state.Family, alternative, codes);
    state.LastAuthorityCodes = codes;
    if (result.empty()) continue;
    // A family that the comparison moved into the skip set is passed over as well.
    if (inSet(state.Skip, state.Family)) continue;
    std::string code;
    // A conflict family gives "!"; otherwise family 1 gives "+" and family 5 gives "5", and family
    // 4 outside the conflict set is passed over. E.g. for a complete 1 entry of a reference
    // record, family 1 gives "!".
    if (inSet(state.Conflict, state.Family))
      code = "!";
    else if (state.Family == "1")
      code = "+";
    else if (state.Family == "5")
      code = "5";
    else
      continue;

    if (alternative) {
      // Alternatives pile up in their slot: the records are concatenated, the ids listed, and the
      // codes of the latest one kept.
      const std::size_t slot = state.Family == "1" ? 0 : state.Family == "4" ? 1 : 2;
      AuthorityCandidate& candidate = state.Candidates[slot];
      candidate.Record += record;
      candidate.RecordNumber = appendId(candidate.RecordNumber, authId);
      candidate.Code = slot == 0 ? "?" : "'";
      candidate.Codes = codes;
      continue;
    }
    // With ReturnMultiple the walk goes on, and records and ids accumulate on the entry, with the
    // last one's code and codes standing.
    state.ReferencesOpen = false;
    entry.AuthorityRecord += record;
    entry.AuthorityRecordNumber = appendId(entry.AuthorityRecordNumber, authId);
    entry.AuthorityResults = code;
    entry.AuthorityCodes = codes;
    entry.AuthorityRecordNationalLevel = false;
    decided = true;
    if (!state.ReturnMultiple) return true;
  }
  return decided;
}
