// VerificationClassUtf8: the series authority records that may stand behind a series statement,
// and the traced series authority of a 490 heading not found.

#include <string_view>

#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/compare_publisher_statements.h"
#include "verify/series_statement.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

constexpr std::size_t kMostHeadingsExamined = 10;
constexpr std::int16_t kMostCandidates = 25;

using verification_lists::trimBlanks;

// The field texts (or normalized forms) of every field with the tag, joined by line feeds.
std::string joinedFields(Utf8MarcRecordClass& record, const std::string& tag, bool normalized) {
  std::string joined;
  bool first = true;
  record.FldMoveTop();
  while (record.FldFindNext(tag, "")) {
    if (!first) joined += '\n';
    joined += normalized ? record.FldNorm() : record.FldText();
    first = false;
    platform::doEvents();
  }
  return joined;
}

}  // namespace

void VerificationClassUtf8::FindSeriesAuthorityCandidates(std::int16_t& resultSetA, std::int16_t& resultSetB,
                                                          Utf8MarcRecordClass& record, const std::string& heading,
                                                          const std::string& numbering) {
  if (connectionCount_ < 1) return;
  const std::size_t length = heading.size();
  ConnectionEntry& connection = connections_[1];
  connection.Locked = true;
  TolbinerClass7& reader = *connection.Reader;
  reader.SearchHeading(heading, resultSetA, true, false, "*", "*");
  std::size_t rows = 0;
  while (reader.GetNextRow(resultSetA)) {
    platform::doEvents();
    if (++rows > kMostHeadingsExamined) return;
    platform::doEvents();
    if (reader.CurrentRow(resultSetA, 4).size() < length) continue;
    reader.SearchHeadingIDAuth(reader.CurrentRow(resultSetA, 1), resultSetB);
    while (reader.GetNextRow(resultSetB)) {
      platform::doEvents();
      reader.RetrieveAuthRecord(reader.CurrentRow(resultSetB, 1));
      record.setMarcRecordIn(reader.AuthRecord());
      bool as1xx = false, as4xx = false, passOver = false;
      record.FldMoveTop();
      while (!passOver && record.FldMoveNext(true)) {
        const std::string tag = record.FldTag();
        if (tag.empty()) continue;
        if (tag[0] == '1') {
          if (record.FldNorm().rfind(heading, 0) == 0) as1xx = true;
          if (!numbering.empty() && record.FldText().find("(Unnumbered)") != std::string::npos) passOver = true;
        } else if (tag[0] == '4') {
          if (record.FldNorm().rfind(heading, 0) == 0) as4xx = true;
        }
      }
      if (passOver || (!as1xx && !as4xx)) continue;
      if (AddSeriesAuthorityCandidate(as1xx, as4xx, record, heading))
        seriesCandidates_[static_cast<std::size_t>(seriesCandidateCount_)].FromTitleSearch = true;
      if (seriesCandidateCount_ > kMostCandidates) return;
    }
    if (seriesCandidateCount_ > kMostCandidates) return;
  }
}

bool VerificationClassUtf8::AddSeriesAuthorityCandidate(bool foundAs1xx, bool foundAs4xx,
                                                        Utf8MarcRecordClass& record, const std::string& heading) {
  const std::string delimiter = record.MarcDelimiter();
  const bool onlyReference = !foundAs1xx && foundAs4xx;

  std::string evidence, nationalNumber;
  const bool national = record.NationalAuthorityRecord(evidence);
  if (national) {
    nationalNumber = trimBlanks(evidence.size() > 4 ? std::string_view(evidence).substr(4) : std::string_view());
    if (nationalNumber.rfind(delimiter, 0) == 0) nationalNumber.erase(0, delimiter.size() + 1);
    if (const std::size_t at = nationalNumber.find(delimiter); at != std::string::npos) nationalNumber.erase(at);
    nationalNumber = record.NormString(nationalNumber, true);
  }

  if (!record.FldFindFirst("001", "")) return false;
  const std::string controlNumber = record.FldText();
  for (std::int16_t n = 1; n <= seriesCandidateCount_; ++n) {
    const SeriesCandidate& held = seriesCandidates_[static_cast<std::size_t>(n)];
    if (held.ControlNumber == controlNumber) return false;
    if (national && held.NationalNumber == nationalNumber) return false;
  }
  if (record.Get008Value(12, 1) == "n") return false;

  // Publishers: a match (1) or an authority record without 643 publishers (-1) admits it.
  FixedPoint4 score;
  const std::string authorityPublishers = ComparePublisherStatements1::GatherPublisherNames("643", record);
  if (DorvStuffCleanup490Publisher::PublisherStatementsMatch(recordObject_, authorityPublishers,
                                                             recordPublisherNames_, "", score) == 0)
    return false;

  const std::string delimiterT = delimiter + "t";
  const std::string delimiterF = delimiter + "f";
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag.empty() || tag[0] > '4') break;
    if (tag[0] == '0' || tag[0] == '2' || tag[0] == '3') continue;
    if (tag[0] == '4' && !onlyReference) break;
    if (tag[0] != '1' && tag[0] != '4') continue;
    const std::string fieldText = record.FldText();
    std::string title;
    if (const std::size_t t = fieldText.find(delimiterT); t != std::string::npos)
      title = fieldText.substr(t + delimiterT.size());
    else if (fieldText.size() > delimiter.size() + 1)
      title = fieldText.substr(delimiter.size() + 1);
    std::size_t qualifier = title.rfind('(');
    if (qualifier == std::string::npos) {
      qualifier = title.find(delimiterF);
      if (qualifier != std::string::npos) title.erase(qualifier);
    }
    if (qualifier == std::string::npos) {
      if (record.NormString(record.RemoveDelimiters(fieldText, ""), true).find(heading) == std::string::npos)
        continue;
    } else {
      if (qualifier < title.size() && title.find(delimiter, qualifier) != std::string::npos) continue;
      const std::string h = record.NormString(record.RemoveDelimiters(title, ""), true);
      if (h.rfind(heading + " ", 0) != 0 && heading.rfind(h + " ", 0) != 0 && h != heading) continue;
    }

    ++seriesCandidateCount_;
    if (seriesCandidateBound_ < seriesCandidateCount_) {
      seriesCandidateBound_ = static_cast<std::int16_t>(seriesCandidateBound_ + 10);
      seriesCandidates_.resize(static_cast<std::size_t>(seriesCandidateBound_) + 1);
    }
    SeriesCandidate& candidate = seriesCandidates_[static_cast<std::size_t>(seriesCandidateCount_)];
    candidate = SeriesCandidate();
    candidate.AuthorityRecord = record.MarcRecordIn();
    candidate.ControlNumber = controlNumber;
    candidate.FieldText = fieldText;
    candidate.FieldTag = tag;
    candidate.FieldIndicators = record.FldInd();
    candidate.FieldNormalized = record.FldNorm();
    candidate.NationalNumber = nationalNumber;
    candidate.IsNational = national;
    candidate.HasQualifier = fieldText.find('(') != std::string::npos;
    candidate.PublisherNames643 = joinedFields(record, "643", true);
    candidate.Numbering642 = joinedFields(record, "642", false);
    return true;
  }
  return false;
}

void VerificationClassUtf8::AddTracedSeriesAuthority(std::vector<HeadingEntry>& table, std::int16_t last,
                                                     const std::string& statement) {
  if (statement.empty() || last < 0 || table[static_cast<std::size_t>(last)].AuthorityResults != "0") return;
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  const series_statement::Parts parts = series_statement::SplitSeriesStatement(statement, delimiter);
  const std::string responsibility =
      parts.Responsibility.empty() ? std::string() : r.NormString(parts.Responsibility, true);
  std::string title = r.NormString(parts.Statement.substr(delimiter.size() + 1), true);
  // A statement without a title has nothing to search.
  if (title.empty()) return;

  while (true) {
    const std::string used = series_statement::CongressionalSeriesTitle(title, responsibility);
    seriesCandidateCount_ = 0;
    FindSeriesAuthorityCandidates(resultSets_[0], resultSets_[1], authorityWorkRecord_, used, parts.Numbering);
    if (seriesCandidateCount_ > 0) break;
    if (used.find('&') == std::string::npos) return;
    const std::string conjunction(series_statement::ConjunctionForLanguage(r.Get008Value(35, 3)));
    for (std::size_t at; (at = title.find('&')) != std::string::npos;) title.replace(at, 1, conjunction);
  }

  Utf8MarcRecordClass& candidate = authorityWorkRecord_;
  for (std::int16_t n = 1; n <= seriesCandidateCount_; ++n) {
    candidate.setMarcRecordIn(seriesCandidates_[static_cast<std::size_t>(n)].AuthorityRecord);
    std::int32_t field = 0;
    std::string practice = candidate.SeriesTracingPolicyLocal(field);
    if (practice.empty()) practice = candidate.SeriesTracingPolicyDpcc(field);
    if (practice.empty()) practice = candidate.SeriesTracingPolicyDlc(field);
    if (practice != "t") continue;

    HeadingEntry& entry = table[static_cast<std::size_t>(last)];
    entry.AuthorityResults = "+";
    std::string evidence;
    const std::string level = candidate.Get008Value(10, 1);
    entry.AuthorityRecordNationalLevel = candidate.NationalAuthorityRecord(evidence);
    entry.AuthorityCodes = "T" + (entry.AuthorityRecordNationalLevel ? level : platform::asciiUpper(level));
    entry.AuthorityRecord = candidate.MarcRecordIn();
    entry.AuthorityRecordNumber = candidate.FldFindFirst("001", "") ? candidate.FldText() : std::string();
    return;
  }
}
