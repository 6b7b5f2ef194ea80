#pragma once
// Test access to the verification object's private state, records for intake tests and a
// fixture with a settings folder of its own ("MATCHEL.INI" and "TOLBIN.INI" are bare names).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_folder_test.h"
#include "marc/iso_record_builder.h"
#include "platform/error.h"
#include "platform/events.h"
#include "verify/verification_class_utf8.h"

// Texts shared by the verification tests: the subfield delimiter, an 008 of an established
// authority heading and the sample authority file.
inline const std::string d = "\x1F";
inline const std::string k008 = "850101n| acannaaba           a aaa     c";
inline const std::string kSampleFile = std::string(CORVEX_DATA_DIR) + "/samples/authority-file.txt";

// The text with each "$" made a subfield delimiter.
inline std::string coded(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

struct VerificationClassUtf8TestAccess {
  using V = VerificationClassUtf8;
  static const std::string& CurrentTagsOfInterest(const V& v) { return v.currentTagsOfInterest_; }
  static bool RecordIsPcc(const V& v) { return v.recordIsPcc_; }
  static const std::string& AuthoritySubjectSystem(const V& v) { return v.authoritySubjectSystem_; }
  static const std::string& AuthoritySubjectConventions(const V& v) { return v.authoritySubjectConventions_; }
  static const std::string& AuthorityHeadingUse(const V& v) { return v.authorityHeadingUse_; }
  static const std::string& MainEntryTag(const V& v) { return v.mainEntryTag_; }
  static const std::string& MainEntryIndicators(const V& v) { return v.mainEntryIndicators_; }
  static const std::string& MainEntryText(const V& v) { return v.mainEntryText_; }
  static const std::string& RecordPublisherNames(const V& v) { return v.recordPublisherNames_; }
  static const std::string& SubfieldMarkers(const V& v) { return v.subfieldMarkers_; }
  static const std::string& QuoteCharacters(const V& v) { return v.quoteCharacters_; }
  // Headings of an authority record: the field walk, the search and the comparisons.
  static void VerifyAuthorityField(V& v) { v.VerifyAuthorityField(); }
  static void SearchAuthorityHeading(V& v, HeadingEntry& entry) { v.SearchAuthorityHeading(entry); }
  static void SearchAuthorityHeadingInConnection(V& v, HeadingEntry& entry, std::int16_t n, bool returnMultiple) {
    v.SearchAuthorityHeadingInConnection(entry, v.connections_.at(static_cast<std::size_t>(n)), n, returnMultiple);
  }
  static void CompareWithAuthorityRecord(V& v, const HeadingEntry& entry, std::string& result, std::string& family,
                                         bool& alternative, std::string& codes) {
    v.CompareWithAuthorityRecord(entry, result, family, alternative, codes);
  }
  static void CompareWithBibliographicRecord(V& v, const HeadingEntry& entry, std::string& result) {
    v.CompareWithBibliographicRecord(entry, result);
  }
  static void SetDuplicateExemptions(V& v, bool asName, bool asSubject) {
    v.ignoreDuplicatesAsNameRecord_ = asName;
    v.ignoreDuplicatesAsSubjectRecord_ = asSubject;
  }
  static const std::vector<HeadingEntry>& Headings(const V& v) { return v.headings_; }
  static void SetHeadingKeyIndexOn(V& v, bool on) { v.headingKeyIndexOn_ = on; }
  static const std::string& StoredSubjectIndicators(const V& v) { return v.subjectIndicatorsOfInterest_; }
  static const std::string& FirstOrderDivisionNames(const V& v) { return v.firstOrderDivisionNames_; }
  static const std::vector<LcshNoHistoryEntry>& LcshNoHistory(const V& v) { return v.lcshNoHistory_; }
  static bool MotionPicture740Check(const V& v) { return v.motionPicture740Check_; }
  static bool ReturnMultipleProblemRecordsStored(const V& v) { return v.returnMultipleProblemRecords_; }
  static bool DebugOn(const V& v) { return v.debugOn_; }
  static std::string DebugFile(const V& v) { return v.DebugFile(); }
  static const std::string& DebugFileName(const V& v) { return v.debugFileName_; }
  static std::string NormalizeFieldKeepComma(V& v, const std::string& text) { return v.NormalizeFieldKeepComma(text); }
  static void SetUpConnections(V& v) { v.SetUpConnections(); }
  static void CommunicationLabelShow(V& v, const std::string& text) { v.CommunicationLabelShow(text); }
  static ConnectionEntry& Entry(V& v, std::size_t n) { return v.connections_.at(n); }
  static Utf8MarcRecordClass& RecordObject(V& v) { return v.recordObject_; }
  static Utf8MarcRecordClass& AuthorityWorkRecord(V& v) { return v.authorityWorkRecord_; }
  static Utf8MarcRecordClass& SecondWorkRecord(V& v) { return v.secondWorkRecord_; }
  static HeadingEntry& AddHeadingEntry(V& v) { return v.AddHeadingEntry(); }
  static void ResetHeadingTable(V& v) { v.ResetHeadingTable(); }
  static std::int16_t HeadingBound(const V& v) { return v.headingBound_; }
  static HeadingEntry& Heading(V& v, std::size_t n) { return v.headings_.at(n); }
  static void SetRecordFormat(V& v, const std::string& format) { v.marcRecordFormat_ = format; }
  static std::optional<std::string> PlaceAbbreviation(V& v, const std::string& place) {
    return v.PlaceAbbreviation(place);
  }
  static void SearchIndirectGeographic(V& v, const std::string& form, std::string& record, const std::string& code) {
    v.SearchIndirectGeographic(form, record, code);
  }
  static bool SubjectVXEquivalent(V& v, const std::string& x, const std::string& y) {
    return v.SubjectVXEquivalent(x, y);
  }
  static bool TextsMatchIgnoringBrackets(const V& v, const std::string& h, const std::string& a) {
    return v.TextsMatchIgnoringBrackets(h, a);
  }
  static bool SubjectSystemsAgree(const std::string& s1, const std::string& s2, const std::string& c1,
                                  const std::string& c2) {
    return V::SubjectSystemsAgree(s1, s2, c1, c2);
  }
  static std::string NameKindForTag(const std::string& tag) { return V::NameKindForTag(tag); }
  static void CompareHeadingWithLinkedBibRecord(V& v, const HeadingEntry& entry, std::string& code,
                                                std::string& codeText) {
    v.CompareHeadingWithLinkedBibRecord(entry, code, "", false, "", codeText);
  }
  static SeriesMarks EvaluateSeriesPractices(V& v, Utf8MarcRecordClass& record, const std::string& tag) {
    return v.EvaluateSeriesPractices(record, tag);
  }
  static std::string SeriesNumberingAnswer(V& v, Utf8MarcRecordClass& record, const HeadingEntry& entry,
                                           const SeriesMarks& marks) {
    return v.SeriesNumberingAnswer(record, entry, marks);
  }
  static void CompareHeadingWithAuthorityRecord(V& v, HeadingEntry& entry, std::string& code, const std::string& kind,
                                                bool& mismatch, std::string& codes, bool& national) {
    v.CompareHeadingWithAuthorityRecord(entry, code, kind, mismatch, "V", codes, national);
  }
  static std::string SubfieldTemplateForTag(const std::string& tag, bool subdivisions, bool nameTitle,
                                            bool authority) {
    return V::SubfieldTemplateForTag(tag, subdivisions, nameTitle, authority);
  }
  static std::string JoinHeadingPart(const V& v, const std::string& h, const std::string& p, const std::string& r) {
    return v.JoinHeadingPart(h, p, r);
  }
  static std::string AppendSubfield(const V& v, const std::string& t, const std::string& c, const std::string& x) {
    return v.AppendSubfield(t, c, x);
  }
  static std::string RemoveSubfield(const std::string& text, const std::string& code) {
    return V::RemoveSubfield(text, code);
  }
  static void DropFinalFullStop(V& v, std::string& text) { v.DropFinalFullStop(text); }
  static void NormalizeSeriesStatement(V& v, std::string& text) { v.NormalizeSeriesStatement(text); }
  static void SetFormSearcher(V& v, HeadingFormSearcher* searcher) { v.formSearcher_ = searcher; }
  static void SetDebug(V& v, bool on, const std::string& path) {
    v.debugOn_ = on;
    v.debugPath_ = path;
    v.debugFileName_ = "MatchelDebug.test.txt";
  }
  static void FixUpZ(V& v, std::vector<HeadingEntry>& table, std::int16_t& current, std::int16_t& bound,
                     std::string& larger, std::string& smaller, std::string& indicators, const std::string& shs,
                     const std::string& shsCode, bool& placeHandled, std::string& marker,
                     const std::string& normalizedHeading) {
    v.FixUpZ(table, current, bound, larger, smaller, indicators, shs, shsCode, placeHandled, marker,
             normalizedHeading);
  }
  static void NOBH(V& v, std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                   const std::string& stopCode, bool holdPlaces, std::int16_t& resultIndex, bool stopAfterPlace) {
    v.NOBH(table, last, bound, stopCode, holdPlaces, resultIndex, stopAfterPlace);
  }
  static const std::string& StoredUniformTitle(const V& v) { return v.storedUniformTitle_; }
  static std::int16_t StripGeographicFeatureWord(const V& v, const std::string& name, std::string& stripped) {
    return v.StripGeographicFeatureWord(name, stripped);
  }
  // ---- Driver and motion-picture title checks
  static void SetNucCodeUnchecked(V& v, const std::string& code) { v.nucCode_ = code; }
  static const std::string& LocalSubfield5Marker(const V& v) { return v.localSubfield5Marker_; }
  static std::int16_t LocalSubfield5MarkerLength(const V& v) { return v.localSubfield5MarkerLength_; }
  static bool IgnoreDuplicatesAsNameRecord(const V& v) { return v.ignoreDuplicatesAsNameRecord_; }
  static bool IgnoreDuplicatesAsSubjectRecord(const V& v) { return v.ignoreDuplicatesAsSubjectRecord_; }
  static void SetDuplicateFlags(V& v) { v.SetDuplicateFlags(); }
  // Tag and indicators of each field the walk returns, from the top of the record.
  static std::vector<std::string> WalkFields(V& v) {
    std::vector<std::string> fields;
    v.PrepareMotionPictureChecks();
    v.nextFieldPosition_ = -1;
    while (v.NextFieldOfInterest()) fields.push_back(v.recordObject_.FldTag() + v.recordObject_.FldInd());
    return fields;
  }
  static const std::string& CurrentFieldTag(const V& v) { return v.currentFieldTag_; }
  static std::int16_t CurrentFieldPosition(const V& v) { return v.currentFieldPosition_; }
  static void PrepareMotionPictureChecks(V& v) { v.PrepareMotionPictureChecks(); }
  static bool MotionPictureTitleCheck245(const V& v) { return v.motionPictureTitleCheck245_; }
  static bool MotionPictureTitleCheck740(const V& v) { return v.motionPictureTitleCheck740_; }
  static std::int16_t SearchTitleAsMotionPicture(V& v, std::string& record, std::string& number) {
    return v.SearchTitleAsMotionPicture(record, number);
  }
  static bool VerifyAddedTitleAsMotionPicture(V& v, HeadingEntry& entry) {
    return v.VerifyAddedTitleAsMotionPicture(entry);
  }
  static std::int16_t FindMotionPictureTitleRecord(V& v, const std::string& tag, const std::string& indicators,
                                                   const std::string& text) {
    return v.FindMotionPictureTitleRecord(tag, indicators, text);
  }
  static void SettleAlternativeRecords(V& v) { v.SettleAlternativeRecords(); }
  // ---- Authority search of bibliographic headings
  static std::string HeadingTypeForShsCode(V& v, std::size_t n, const std::string& prefix, const HeadingEntry& e) {
    return v.HeadingTypeForShsCode(prefix, v.connections_.at(n), e);
  }
  static std::shared_ptr<const SearchRows> QueryRows(V& v, std::size_t n, const std::string& sql,
                                                     const std::vector<SqlInput>& inputs, std::uint32_t hex = 0) {
    return v.QueryRows(v.connections_.at(n), sql, inputs, hex);
  }
  static std::string RetrieveConnectionRecord(V& v, std::size_t n, const std::string& prefix, const std::string& id,
                                              const std::string& type) {
    return v.RetrieveConnectionRecord(v.connections_.at(n), prefix, id, type);
  }
  static std::int64_t StatementsExecuted(V& v, std::size_t n) {
    return v.ConnectionStatementsExecuted(v.connections_.at(n));
  }
  static std::int16_t SearchForm(V& v, std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                                 const OneFormSearch& form) {
    return v.SearchForm(table, last, bound, form);
  }
  static void SearchBibHeading(V& v, HeadingEntry& entry) { v.SearchBibHeading(entry); }
  static bool ReferenceLoop(V& v, std::size_t n, HeadingSearchState& state, HeadingEntry& entry,
                            ReferenceCandidates& candidates, const SearchRows& references) {
    return v.ReferenceLoop(state, v.connections_.at(n), entry, candidates, 0, references);
  }
  static void SearchSubdivisionTable(V& v, std::size_t n, HeadingEntry& entry, const std::string& code1,
                                     const std::string& text1, const std::string& code2, const std::string& text2,
                                     bool& done, const std::string& headingType, std::string& result,
                                     std::string& remainder) {
    std::string geographic, subdivisionId, authorityId, record;
    v.SearchSubdivisionTable(entry, v.connections_.at(n), code1, text1, code2, text2, done, headingType, result,
                             geographic, subdivisionId, authorityId, v.connections_.at(n).TableNamePrefix, record,
                             remainder);
  }
  static std::vector<HeadingEntry>& RecordHeadings(V& v) { return v.headings_; }
  static std::int16_t& RecordHeadingLast(V& v) { return v.headingLast_; }
  static std::int16_t& RecordHeadingBound(V& v) { return v.headingBound_; }
  static std::size_t RunCacheStatementCount(V& v, std::size_t n) { return v.RunCache(v.connections_.at(n)).StatementCount(); }
  static bool RunCacheHolds(V& v, std::size_t n, const std::string& sql, const std::vector<SqlInput>& inputs) {
    return v.RunCache(v.connections_.at(n)).FindRows(HeadingRunCache::StatementKey(sql, inputs)) != nullptr;
  }
  static bool SubdivisionSearched(const V& v, const std::string& key) { return v.subdivisionCache_.Exists(key); }
  static std::size_t HeadingTypeCacheSize(const V& v) { return v.headingTypeCache_.size(); }
  // Series candidates and the bibliographic field analysis.
  using SeriesCandidate = V::SeriesCandidate;
  static void FindSeriesAuthorityCandidates(V& v, const std::string& heading, const std::string& numbering) {
    v.seriesCandidateCount_ = 0;
    v.FindSeriesAuthorityCandidates(v.resultSets_[0], v.resultSets_[1], v.authorityWorkRecord_, heading, numbering);
  }
  static std::vector<SeriesCandidate> SeriesCandidates(const V& v) {
    if (v.seriesCandidateCount_ < 1) return {};
    return {v.seriesCandidates_.begin() + 1, v.seriesCandidates_.begin() + 1 + v.seriesCandidateCount_};
  }
  static void VerifyBibliographicField(V& v) { v.VerifyBibliographicField(); }
  static bool PlaceFormIsSubjectSeeFrom(V& v, const std::string& key) {
    return v.PlaceFormIsSubjectSeeFrom(key, v.connections_.at(1));
  }
  static const std::string& CurrentFieldText(const V& v) { return v.currentFieldText_; }
};
using TA = VerificationClassUtf8TestAccess;

// Runs the statement and returns the error it raised; fails the test when it raised none.
inline platform::Error errorOf(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const platform::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return platform::Error(0, "", "");
}

// A case with its own settings folder; writes "MATCHEL.INI" there on request.
class VerificationTest : public SettingsFolderTest {
 protected:
  void writeSettings(const std::string& content) const { writeFile("MATCHEL.INI", content); }
  std::string settingsText() const { return readFile("MATCHEL.INI"); }
};

// Counts the turns given to the window system while it lives.
class EventCounter {
 public:
  EventCounter() {
    previous_ = platform::setEventHook([this] { ++turns; });
  }
  ~EventCounter() { platform::setEventHook(previous_); }
  int turns = 0;

 private:
  std::function<void()> previous_;
};

// A search of one form that records each call and answers from a script: each answer either
// names a heading already seen (pointer 0 or more) or appends an entry with the given codes.
// Without a scripted answer it appends an entry with "0" and "0".
class RecordingFormSearcher : public HeadingFormSearcher {
 public:
  struct Answer {
    Answer() = default;
    Answer(std::int16_t p, std::string a, std::string b = "0", std::string number = {})
        : pointer(p), authorityResults(std::move(a)), bibliographicResults(std::move(b)), recordNumber(std::move(number)) {}
    std::int16_t pointer = -1;
    std::string authorityResults = "0";
    std::string bibliographicResults = "0";
    std::string recordNumber;
  };
  std::int16_t SearchOneForm(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                             const OneFormSearch& form) override {
    calls.push_back(form);
    Answer answer;
    if (next < answers.size()) answer = answers[next++];
    if (answer.pointer >= 0) return answer.pointer;
    HeadingEntry& entry = AppendHeadingEntry(table, last, bound);
    entry.AuthorityResults = answer.authorityResults;
    entry.BibliographicResults = answer.bibliographicResults;
    entry.AuthorityRecordNumber = answer.recordNumber;
    entry.Raw = form.Raw;
    entry.SearchNormalized = form.NormalizedForm;
    entry.IndirectForm = form.IndirectForm;
    return -1;
  }
  std::vector<std::string> raws() const {
    std::vector<std::string> texts;
    for (const OneFormSearch& call : calls) texts.push_back(call.Raw);
    return texts;
  }
  std::vector<OneFormSearch> calls;
  std::vector<Answer> answers;
  std::size_t next = 0;
};

inline const std::string kAuthorityLeader = "00000nz   2200000n  4500";
inline const std::string kHoldingsLeader = "00000nx   2200000   4500";
