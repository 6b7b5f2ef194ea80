// VerificationClassUtf8: the series practices of a series authority record and the numbering
// check.

#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

std::string firstCharacter(const std::string& text) { return text.substr(0, 1); }

// The text of the first subfield of the record's first field with the tag; nothing without one.
std::optional<std::string> firstSubfieldOf(Utf8MarcRecordClass& record, const std::string& tag) {
  if (!record.FldFindFirst(tag, "")) return std::nullopt;
  return record.SfdMoveFirst() ? record.SfdText() : std::string();
}

}  // namespace

void VerificationClassUtf8::GetSeriesPractices(Utf8MarcRecordClass& record, const std::string& tag,
                                               std::string& local, std::string& dpcc, std::string& dlc) {
  std::int32_t field = 0;
  if (tag == "642") {
    local = record.SeriesNumberingPatternLocal(field);
    dpcc = record.SeriesNumberingPatternDpcc(field);
    dlc = record.SeriesNumberingPatternDlc(field);
  } else if (tag == "644") {
    local = record.SeriesAnalysisPolicyLocal(field);
    dpcc = record.SeriesAnalysisPolicyDpcc(field);
    dlc = record.SeriesAnalysisPolicyDlc(field);
  } else if (tag == "645") {
    local = record.SeriesTracingPolicyLocal(field);
    dpcc = record.SeriesTracingPolicyDpcc(field);
    dlc = record.SeriesTracingPolicyDlc(field);
  } else if (tag == "646") {
    local = record.SeriesClassificationPolicyLocal(field);
    dpcc = record.SeriesClassificationPolicyDpcc(field);
    dlc = record.SeriesClassificationPolicyDlc(field);
  }
}

SeriesMarks VerificationClassUtf8::EvaluateSeriesPractices(Utf8MarcRecordClass& record,
                                                           const std::string& tagAdjusted) {
  SeriesMarks marks;
  struct Practice {
    std::string local, dpcc, dlc;
    const std::string& national() const { return dpcc.empty() ? dlc : dpcc; }
  } practice[4];
  const char* tags[] = {"642", "644", "645", "646"};
  for (int n = 0; n < 4; ++n) GetSeriesPractices(record, tags[n], practice[n].local, practice[n].dpcc, practice[n].dlc);
  const Practice &numbering = practice[0], &analysis = practice[1], &tracing = practice[2],
                 &classification = practice[3];
  marks.Local642 = numbering.local;

  // 642: the numbering example.
  if (!numbering.local.empty()) {
    marks.Example = numbering.local;
  } else if (!numbering.national().empty()) {
    marks.Example = numbering.national();
    if (FollowNationalSeriesNumbering() == 1) marks.NationalNumbering = true;
  } else if (auto text = firstSubfieldOf(record, "642")) {
    marks.Example = *text;
    marks.AddSubfield5 = true;
  }

  // 644: the analysis letter.
  std::string analysisLetter;
  if (!analysis.local.empty()) {
    analysisLetter = firstCharacter(analysis.local);
  } else if (!analysis.national().empty()) {
    analysisLetter = firstCharacter(analysis.national());
    if (FollowNationalSeriesAnalysis() == 1) marks.NationalAnalysis = true;
  } else if (auto text = firstSubfieldOf(record, "644")) {
    analysisLetter = firstCharacter(*text);
    if (analysisLetter == "f") marks.AddSubfield5 = true;
  }

  // 645: the tracing letter and the test against the PCC practice.
  std::string tracingLetter;
  const bool tracingField = record.FldFindFirst("645", "");
  if (!tracing.local.empty()) {
    tracingLetter = firstCharacter(tracing.local);
  } else if (!tracing.national().empty()) {
    tracingLetter = firstCharacter(tracing.national());
    if (FollowNationalSeriesTracing() == 1) marks.AddSubfield5 = true;
  } else if (auto text = firstSubfieldOf(record, "645")) {
    tracingLetter = firstCharacter(*text);
    if (tracingLetter == "t") marks.AddSubfield5 = true;
  }
  if (!tracing.local.empty() && !tracing.national().empty() && TestLocalSeriesTracingPracticeAgainstPcc() &&
      (ReportAllPccTracingProblems() || recordIsPcc_) && firstCharacter(tracing.national()) != tracingLetter)
    marks.PccDifference = true;

  // 646: the classification letter.
  std::string classificationLetter;
  const bool classificationField = record.FldFindFirst("646", "");
  if (!classification.local.empty()) {
    classificationLetter = firstCharacter(classification.local);
  } else if (!classification.national().empty()) {
    classificationLetter = firstCharacter(classification.national());
    if (FollowNationalSeriesClassification() == 1) marks.AddSubfield5 = true;
  } else if (auto text = firstSubfieldOf(record, "646")) {
    classificationLetter = firstCharacter(*text);
    if (classificationLetter == "s") marks.AddSubfield5 = true;
  }

  const std::size_t tab = marks.Example.find('\t');
  if (tab != std::string::npos) marks.Example.erase(tab);
  if (analysisLetter == "n") marks.AnalysisN = true;
  if (tagAdjusted != "490") {
    if (tracingLetter == "t") marks.TracingSuppressed = true;
    if (tracingLetter == "n") marks.Tracing = true;
  } else {
    if (tracingLetter == "t") marks.Tracing = true;
    if (tracingLetter == "n") marks.TracingSuppressed = true;
  }
  const bool adds[] = {AddSubfield5To642(), AddSubfield5To644(), AddSubfield5To645(), AddSubfield5To646()};
  for (int n = 0; n < 4; ++n)
    if (adds[n] && !practice[n].national().empty() && practice[n].local.empty()) marks.AddSubfield5 = true;
  if (classificationLetter == "c" || classificationLetter == "m")
    marks.Classification = platform::asciiUpper(classificationLetter);
  marks.Has645 = tracingField || !tracing.local.empty() || !tracing.national().empty();
  marks.Has646 = classificationField || !classification.local.empty() || !classification.national().empty();
  return marks;
}

std::string VerificationClassUtf8::SeriesNumberingAnswer(Utf8MarcRecordClass& record, const HeadingEntry& entry,
                                                         const SeriesMarks& marks) {
  std::string example;
  const bool examplePresent = !marks.Example.empty();
  if (examplePresent) example = platform::Trim(record.ReduceSeriesNumberingToPattern1(marks.Example));
  const bool numbered = !entry.SubfieldV.empty();
  std::string pattern;
  if (numbered) pattern = platform::Trim(record.ReduceSeriesNumberingToPattern1(entry.SubfieldV));
  const std::string kind = record.Get008Value(13, 1);
  if (kind == "a" || (kind == "c" && numbered)) {
    if (!examplePresent) return "?";
    CompareSeriesNumbering(pattern, entry.TagAdjusted, example, marks.Local642, entry.SubfieldV);
    return example;
  }
  if (kind == "c") return "";
  return examplePresent || numbered ? "?" : "";
}

void VerificationClassUtf8::CompareSeriesNumbering(const std::string& headingPattern, const std::string& tagAdjusted,
                                                   std::string& example, const std::string& local642,
                                                   const std::string& rawV) {
  if (tagAdjusted.empty() || (tagAdjusted[0] != '4' && tagAdjusted[0] != '8')) return;
  Utf8MarcRecordClass& r = recordObject_;
  if (!local642.empty()) example = local642;
  std::string rest = example, piece;
  for (;;) {
    UtliMiscNonUtf8::SplitAtSeparator(rest, piece, "\t");
    if (r.ReduceSeriesNumberingToPattern1(piece) == headingPattern) {
      example = "0";
      return;
    }
    if (rest.empty()) break;
    if (headingPattern.empty()) {
      example = "?";
      return;
    }
  }
  example = local642;
  const std::string wanted = r.ReduceSeriesNumberingToPattern2(rawV);
  rest = local642;
  for (;;) {
    UtliMiscNonUtf8::SplitAtSeparator(rest, piece, "\t");
    if (r.ReduceSeriesNumberingToPattern2(piece) == wanted) {
      example = "0";
      return;
    }
    if (rest.empty()) {
      example = "?";
      return;
    }
  }
}
