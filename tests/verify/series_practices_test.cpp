// Series practices of a series authority record: the marks behind "5", "A", "T", "Q", "C"/"M"
// and the numbering check behind "#".

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;
using marc_test::IsoField;

// A series authority record (008/12 "a", 008/13 as given) with an 010 and the practice fields.
std::string seriesRecord(const std::vector<IsoField>& practices, char numbered = 'a') {
  std::string f008 = "850101n| azannaabn          |a aaa      ";
  f008[12] = 'a';
  f008[13] = numbered;
  std::vector<IsoField> fields{{"001", "40"}, {"008", f008}, {"010", "  $an  85000001"}, {"130", " 0$aJournal of things"}};
  fields.insert(fields.end(), practices.begin(), practices.end());
  return marc_test::isoRecord(kAuthorityLeader, fields);
}

Utf8MarcRecordClass& loaded(V& v, const std::string& record) {
  Utf8MarcRecordClass& r = TA::AuthorityWorkRecord(v);
  r.setMarcRecordIn(record);
  return r;
}

TEST_F(VerificationTest, TracingAgainstThePccPracticeOnlyForPccRecords) {
  const std::string record = seriesRecord({{"645", "  $at$5MyLib"}, {"645", "  $an$5DPCC"}});
  for (bool pcc : {false, true}) {
    V v;
    v.setNucCode("MyLib");
    v.setTestLocalSeriesTracingPracticeAgainstPcc(true);
    v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"042", "  $a" + std::string(pcc ? "pcc" : "lcd")},
                                                                        {"245", "10$aA book in a series."}}));
    const SeriesMarks marks = TA::EvaluateSeriesPractices(v, loaded(v, record), "830");
    EXPECT_EQ(marks.PccDifference, pcc);
    EXPECT_TRUE(marks.TracingSuppressed);  // local "t" under 830
    v.setReportAllPccTracingProblems(true);
    EXPECT_TRUE(TA::EvaluateSeriesPractices(v, loaded(v, record), "830").PccDifference);
  }
}

TEST_F(VerificationTest, NationalTracingUnder490And830) {
  const std::string record = seriesRecord({{"645", "  $at$5DLC"}});
  V v;
  v.setNucCode("MyLib");
  EXPECT_TRUE(TA::EvaluateSeriesPractices(v, loaded(v, record), "490").Tracing);
  const SeriesMarks marks = TA::EvaluateSeriesPractices(v, loaded(v, record), "830");
  EXPECT_FALSE(marks.Tracing);
  EXPECT_TRUE(marks.TracingSuppressed);
}

TEST_F(VerificationTest, NationalPracticesAndTheSubfield5Mark) {
  {
    V v;
    v.setNucCode("MyLib");
    const std::string record = seriesRecord({{"642", "  $av. 1$5DLC"}});
    SeriesMarks marks = TA::EvaluateSeriesPractices(v, loaded(v, record), "830");
    EXPECT_TRUE(marks.NationalNumbering);
    EXPECT_FALSE(marks.AddSubfield5);
    EXPECT_EQ(marks.Example, "v. 1");
    v.setAddSubfield5To642(true);
    EXPECT_TRUE(TA::EvaluateSeriesPractices(v, loaded(v, record), "830").AddSubfield5);
    v.setFollowNationalSeriesNumbering(0);
    v.setAddSubfield5To642(false);
    EXPECT_FALSE(TA::EvaluateSeriesPractices(v, loaded(v, record), "830").NationalNumbering);
  }
  {
    V v;
    v.setNucCode("MyLib");
    const std::string record = seriesRecord({{"646", "  $as$5DLC"}});
    SeriesMarks marks = TA::EvaluateSeriesPractices(v, loaded(v, record), "830");
    EXPECT_EQ(marks.Classification, "");
    EXPECT_TRUE(marks.AddSubfield5);
    EXPECT_TRUE(marks.Has646);
    EXPECT_FALSE(marks.Has645);
  }
  {
    V v;
    v.setNucCode("MyLib");
    const std::string record = seriesRecord({{"644", "  $an$5MyLib"}, {"646", "  $ac$5MyLib"}});
    SeriesMarks marks = TA::EvaluateSeriesPractices(v, loaded(v, record), "830");
    EXPECT_TRUE(marks.AnalysisN);
    EXPECT_EQ(marks.Classification, "C");
    EXPECT_FALSE(marks.AddSubfield5);
  }
}

TEST_F(VerificationTest, TheNumberingCheck) {
  struct Case {
    const char* name;
    std::vector<IsoField> practices;
    char numbered;
    std::string tag, subfieldV, answer;
  } cases[] = {
      {"national example, heading without $v", {{"642", "  $av. 1$5DLC"}}, 'a', "830", "", "0"},
      {"numbered without example", {}, 'a', "830", "v. 3", "?"},
      {"second of TAB-separated local examples fits", {{"642", "  $av. 1\tno. 1$5MyLib"}}, 'a', "830", "no. 3", "0"},
      {"no local example fits", {{"642", "  $av. 1$5MyLib"}}, 'a', "830", "Heft 3", "?"},
      {"varies, heading without numbering", {{"642", "  $av. 1$5MyLib"}}, 'c', "830", "", ""},
      {"unnumbered series with numbering", {}, 'b', "830", "v. 3", "?"},
  };
  for (const Case& c : cases) {
    V v;
    v.setNucCode("MyLib");
    Utf8MarcRecordClass& r = loaded(v, seriesRecord(c.practices, c.numbered));
    const SeriesMarks marks = TA::EvaluateSeriesPractices(v, r, c.tag);
    HeadingEntry entry;
    entry.TagAdjusted = c.tag;
    entry.SubfieldV = c.subfieldV;
    EXPECT_EQ(TA::SeriesNumberingAnswer(v, r, entry, marks), c.answer) << c.name << " example " << marks.Example;
  }
  // A name heading leaves the example as it is: no "?".
  V v;
  v.setNucCode("MyLib");
  Utf8MarcRecordClass& r = loaded(v, seriesRecord({{"642", "  $av. 1$5MyLib"}}));
  HeadingEntry entry;
  entry.TagAdjusted = "100";
  entry.SubfieldV = "Heft 3";
  EXPECT_NE(TA::SeriesNumberingAnswer(v, r, entry, TA::EvaluateSeriesPractices(v, r, "100")), "?");
}

}  // namespace
