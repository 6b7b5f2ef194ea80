// The group correction of the current heading: the decision table on scripted heading entries,
// the library requests as the recording stand-in sees them, one request through the real
// library, and the hand-over to the main table after a reload. The authority look-ups run on a
// sample database.
#include "corrections/current_heading_correction.h"
#include "corrections/heading_tables.h"
#include "db/reader_test_support.h"
#include "name_tables_support.h"
#include "platform/error.h"
#include "support/fendrix_test_registration.h"

namespace {

using corrections_test::FakeHeading;
using corrections_test::HeadingRecord;
using marc_test::IsoField;

const std::string kGroupAuthorityLeader = "00000nz  a2200000n  4500";
// 008/10 "c", 008/11 "a", 008/12 "b" (the library takes a series code other than "n" as a
// series heading); the subject heading's 008/12 "n".
const std::string kGroup008 = "101207n| acab" + std::string(27, ' ');
const std::string kSubjectHeading008 = "101207n| acan" + std::string(27, ' ');

std::string groupAuthority(const std::vector<IsoField>& fields, const std::string& id = "3999",
                           const std::string& fixedData = kGroup008) {
  std::vector<IsoField> all{{"001", id}, {"008", fixedData}};
  all.insert(all.end(), fields.begin(), fields.end());
  return marc_test::isoRecord(kGroupAuthorityLeader, all);
}

std::string withDollars(std::string text) {
  for (char& c : text)
    if (c == '\x1F') c = '$';
  return text;
}

std::string withDelimiters(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

std::vector<std::string> withDollars(std::vector<std::string> lines) {
  for (std::string& line : lines) line = withDollars(line);
  return lines;
}

// The entry's codes and what the heading's field looks like.
struct EntryCodes {
  const char* a = "";
  const char* b = "";
  const char* ac = "";
  const char* bc = "";
};

class GroupCorrection : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    dbtest::ReaderTest::SetUp();
    if (IsSkipped()) return;
    // Two records carry "Kitties" as a reference.
    dbtest::storeWithHeadings(*db, {groupAuthority({{"150", " 0$aCats"}, {"450", " 0$aKitties"}}, "3001"),
                                    groupAuthority({{"150", " 0$aFelines"}, {"450", " 0$aKitties"}}, "3002")});
    reader = makeReader();
    registry_ = fendrix_test::useRegistry(settings->path("ComClasses.ini"));
    recorder = std::make_unique<fendrix_test::Recorder>();
  }

  // The record (a 245, the heading's field, a 700) in the set, the entry pointing at the
  // heading's field; the shared record object in the database's set.
  HeadingRecord& heading(const IsoField& field, const std::string& normalized, EntryCodes codes,
                         const std::string& authorityRecord = {}, const std::string& set = "U") {
    h = std::make_unique<HeadingRecord>(std::vector<IsoField>{{"245", "10$aA book."}, field, {"700", "1 $aOther, A."}},
                                        field.tag, set);
    shared.setCharacterSetIn("U");
    shared.setCharacterSetOut("U");
    entry = FakeHeading(h->record.FldPointer(), normalized);
    entry.authorityResults = codes.a;
    entry.bibliographicResults = codes.b;
    entry.authorityCodes = codes.ac;
    entry.bibliographicCodes = codes.bc;
    entry.tag = field.tag;
    entry.raw = withDelimiters(field.data.substr(2));
    entry.authorityRecord = authorityRecord;
    h->run.heading = &entry;
    h->run.reader = reader.get();
    h->run.sharedRecord = &shared;
    return *h;
  }

  std::int16_t correct() { return TamberMyCode::CorrectCurrentHeading(h->run); }
  std::vector<std::string> calls() const { return withDollars(recorder->calls()); }
  // The heading's field as "tag indicators text".
  std::string headingField() { return h->fields()[1]; }

  std::unique_ptr<TolbinerClass7> reader;
  std::unique_ptr<fendrix_test::Recorder> recorder;
  std::unique_ptr<HeadingRecord> h;
  Utf8MarcRecordClass shared;
  FakeHeading entry;
  std::unique_ptr<ScopedEnvironmentVariable> registry_;
};
INSTANTIATE_TEST_SUITE_P(Sample, GroupCorrection, ::testing::Values(sampledb::Dialect::SQLite), dbtest::dialectName);

struct DecisionCase {
  const char* name;
  EntryCodes codes;
  IsoField field;
  const char* normalized;
  std::int16_t result;
  const char* after;  // the heading's field afterwards; nullptr: unchanged
};

TEST_P(GroupCorrection, DecisionTableRows) {
  const DecisionCase cases[] = {
      {"S needs nothing", {"S", "0"}, {"650", " 0$aAngina"}, "ANGINA", 2, nullptr},
      {"00 with subdivisions needs nothing", {"0", "0"}, {"650", " 0$aAngina$xHistory"}, "ANGINA--HISTORY", 2, nullptr},
      {"00 with a title part needs nothing", {"0", "0"}, {"600", "10$aSmith, J.$tPoems"}, "SMITH J .POEMS", 2, nullptr},
      {"00 without subdivisions: main table", {"0", "0"}, {"650", " 0$aAngina"}, "ANGINA", 1, "650  0$aAngina pectoris."},
      {"++ needs nothing", {"+", "+"}, {"650", " 0$aAngina"}, "ANGINA", 2, nullptr},
      {"B neither 0 nor +: main table", {"0", "!"}, {"650", " 0$aAngina"}, "ANGINA", 1, "650  0$aAngina pectoris."},
      {"AC @: Table 1", {"0", "0", "@"}, {"650", " 0$aPeriodicals"}, "PERIODICALS", 1, "655  0$aPeriodicals"},
      {"BC @, Table 1 answers 0: main table", {"+", "0", "", "@"}, {"650", " 0$aAngina"}, "ANGINA", 1,
       "650  0$aAngina pectoris."},
      {"BC !: Table 4", {"0", "0", "", "!"}, {"651", " 0$aTrade$zBritain"}, "BRITAIN", 1, "651  0$aTrade$zGreat Britain"},
      {"BC ! without a 1XX: main table", {"0", "0", "", "!"}, {"650", " 0$aAngina$xHistory"}, "angina", 1,
       "650  0$aAngina pectoris$xHistory."},
      {"': Table 3", {"'"}, {"650", " 0$aRupture"}, "RUPTURE", 1, "650  0$aHernia"},
      {"': Table 3 answers 0, main table", {"'"}, {"650", " 0$aAngina"}, "ANGINA", 1, "650  0$aAngina pectoris."},
      {"other A with AC @: Table 1", {"1", "0", "@"}, {"650", " 0$aPeriodicals"}, "PERIODICALS", 1, "655  0$aPeriodicals"},
      {"other A: main table", {"1", "0"}, {"650", " 0$aAngina"}, "ANGINA", 1, "650  0$aAngina pectoris."},
      {"? with two authorities carrying the reference: no request", {"?", "0"}, {"650", " 0$aKitties"}, "KITTIES", 0,
       nullptr},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->clear();
    heading(c.field, c.normalized, c.codes, groupAuthority({{"450", " 0$aNo heading"}}));
    const std::string before = headingField();
    EXPECT_EQ(correct(), c.result);
    EXPECT_EQ(headingField(), c.after ? c.after : before);
    EXPECT_EQ(calls(), std::vector<std::string>{});
  }
}

// A "!" that Table 4 answers: no library request, the main table's answer.
TEST_P(GroupCorrection, AuthorityBangAfterTable4AnswersWithTheMainTable) {
  heading({"651", " 0$aTrade$zBritain"}, "BRITAIN", {"!", "0"}, groupAuthority({{"151", " 0$aGreat Britain"}}));
  const std::int16_t mainTableAnswer = [&] {
    HeadingRecord copy({{"245", "10$aA book."}, {"651", " 0$aTrade$zGreat Britain"}, {"700", "1 $aOther, A."}}, "651");
    FakeHeading same(copy.record.FldPointer(), "BRITAIN");
    copy.run.heading = &same;
    return TamberMyCode::ApplyMainHeadingTable(copy.run);
  }();
  EXPECT_EQ(correct(), mainTableAnswer);
  EXPECT_EQ(headingField().substr(0, 29), "651  0$aTrade$zGreat Britain");
  EXPECT_EQ(calls(), std::vector<std::string>{});
}

std::vector<std::string> requestCalls(const std::string& codes, const std::string& set, const std::string& oldTag,
                                      const std::string& oldField, const std::string& newTag,
                                      const std::string& newIndicators, const std::string& newField) {
  return {"Reset()",
          "ActionType=0",
          "AuthorityDescCatCode=" + codes.substr(0, 1),
          "AuthoritySeriesCode=" + codes.substr(1, 1),
          "AuthoritySubjectSystemCode=a",
          "CharacterSet=" + set,
          "OldTag=" + oldTag,
          "OldIndicators=XX",
          "OldField=" + oldField,
          "OldGeographicSubdivision=",
          "NewTag=" + newTag,
          "NewIndicators=" + newIndicators,
          "NewField=" + newField,
          "NewGeographicSubdivision=",
          "ChangeThisRecord()"};
}

TEST_P(GroupCorrection, HeadingRequestTakesTheAuthorityHeading) {
  const struct {
    const char* name;
    const char* a;
    const char* authority1xx;
    const char* newField;
  } cases[] = {
      // 008/10 and 008/12; an ordinary final full stop goes, one that belongs to the text stays.
      {"$", "$", " 0$aCats$y1800.", "$aCats$y1800"},
      {"$ with an abbreviation", "$", " 0$aAcme Co.", "$aAcme Co."},
      {"! without a Table 4 row", "!", " 0$aCats", "$aCats"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->clear();
    heading({"650", " 0$aKitties"}, "KITTIES", {c.a, "0"}, groupAuthority({{"150", c.authority1xx}, {"450", " 0$aKitties"}}));
    const std::string before = h->record.MarcRecordOut();
    EXPECT_EQ(correct(), 0);
    EXPECT_EQ(calls(), requestCalls("cb", "U", "450", "$aKitties", "150", " 0", c.newField));
    EXPECT_EQ(recorder->recordsHandedIn(), std::vector<std::string>{before});
    EXPECT_EQ(h->record.MarcRecordOut(), before);  // the library answered 1
  }
  // The shared record object is emptied and keeps its sets.
  EXPECT_EQ(shared.FldCount(), 0);
  EXPECT_EQ(shared.CharacterSetOut(), "U");
}

TEST_P(GroupCorrection, BareGeographicHeadingIsNotPutInPlaceOfSubdivisions) {
  heading({"651", " 0$aParis$xHistory"}, "PARIS--HISTORY", {"$", "0"}, groupAuthority({{"151", " 0$aParis"}}));
  correct();
  EXPECT_EQ(calls(), std::vector<std::string>{});
  recorder->clear();
  heading({"651", " 0$aParis"}, "PARIS", {"$", "0"}, groupAuthority({{"151", " 0$aParis (France)"}}));
  correct();
  EXPECT_EQ(calls().size(), 15u);
}

TEST_P(GroupCorrection, CharacterSetIsTheRunRecordsSet) {
  for (const std::string set : {"U", "M"}) {
    recorder->clear();
    heading({"650", " 0$aKitties"}, "KITTIES", {"$", "0"}, groupAuthority({{"150", " 0$aCats"}}), set);
    correct();
    ASSERT_EQ(calls().size(), 15u);
    EXPECT_EQ(calls()[5], "CharacterSet=" + set);
    // The authority record was held in the run's set; the shared object keeps the database's.
    EXPECT_EQ(shared.CharacterSetIn(), "U");
    EXPECT_EQ(shared.CharacterSetOut(), "U");
  }
}

// An error of the correction object reaches the caller; the shared record object is emptied.
TEST_P(GroupCorrection, LibraryErrorPassesToTheCaller) {
  recorder->scriptFailure("CharacterSet", 380, "Fendrix DLL", "Invalid value for CharacterSet property (L)");
  heading({"650", " 0$aKitties"}, "KITTIES", {"$", "0"}, groupAuthority({{"150", " 0$aCats"}}));
  const std::string before = h->record.MarcRecordOut();
  try {
    correct();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.description(), "Invalid value for CharacterSet property (L)");
  }
  EXPECT_EQ(h->record.MarcRecordOut(), before);
  EXPECT_EQ(shared.FldCount(), 0);
}

TEST_P(GroupCorrection, SubdivisionRequestAppliesARewriteAndAnswers1) {
  const std::string authority = groupAuthority({{"180", "  $xPoetry"}});
  heading({"650", " 0$aCats$xPoetry"}, "CATS--POETRY", {"0", "0", "", "e"}, authority);
  const std::string rewritten =
      marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aA book."}, {"650", " 0$aCats$vPoetry."}});
  recorder->scriptChange(0, rewritten);
  EXPECT_EQ(correct(), 1);
  EXPECT_EQ(calls(), requestCalls("nn", "U", "480", "$xPOETRY", "180", "XX", "$xPoetry"));
  EXPECT_EQ(h->record.MarcRecordOut(), rewritten);
}

// Any answer other than 0 (2 included) leaves the run's record object as it was.
TEST_P(GroupCorrection, ChangeAnswer2LeavesTheRecordAsItWas) {
  heading({"650", " 0$aCats$xPoetry"}, "CATS--POETRY", {"0", "0", "", "e"}, groupAuthority({{"180", "  $xPoetry"}}));
  const std::string before = h->record.MarcRecordOut();
  recorder->scriptChange(2, marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aOther."}}));
  EXPECT_EQ(correct(), 0);  // then the main table, which has no row
  EXPECT_EQ(h->record.MarcRecordOut(), before);
}

TEST_P(GroupCorrection, SubdivisionRequestWithout1xxRecodesTheLastTopicalSubdivision) {
  const struct {
    const char* field;
    std::int16_t result;
    const char* after;
  } cases[] = {
      {" 0$aCats$xPoetry", 1, "650  0$aCats$vPoetry"},
      {" 0$aHistory$xEarly works to 1800.", 1, "650  0$aHistory$vEarly works to 1800."},
      {" 0$aMathematics$xTables", 1, "650  0$aMathematics$vTables"},
      {" 0$aCats$xPoetry$xHistory", 2, nullptr},
      {" 0$aCats$xHistory", 2, nullptr},
      {" 0$aCats", 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    recorder->clear();
    heading({"650", c.field}, "X--Y", {"+", "0", "", "e"}, groupAuthority({{"450", " 0$aNo heading"}}));
    const std::string before = headingField();
    EXPECT_EQ(correct(), c.result);
    EXPECT_EQ(headingField(), c.after ? c.after : before);
    EXPECT_EQ(calls(), std::vector<std::string>{});
  }
}

TEST_P(GroupCorrection, LastSubfieldRequestSendsTheLastSubfield) {
  heading({"650", " 0$aCats$xVerse"}, "CATS--VERSE", {"0", "0", "", "!"}, groupAuthority({{"180", "  $vPoetry"}}));
  EXPECT_EQ(correct(), 0);
  EXPECT_EQ(calls(), requestCalls("nn", "U", "480", "$xVerse", "180", "XX", "$vPoetry"));
}

// A rewrite that deletes a field before the heading's renumbers the fields: the main table
// leaves the field now at the heading's position alone. A rewrite that keeps the heading's field
// where it was lets the main table edit it.
TEST_P(GroupCorrection, MainTableEditsOnlyTheFieldStillCarryingTheHeading) {
  heading({"650", " 0$aAngina"}, "ANGINA", {"$", "0"}, groupAuthority({{"150", " 0$aAngina pectoris"}}));
  const std::string without245 =
      marc_test::isoRecord(marc_test::kBookLeader, {{"650", " 0$aAngina"}, {"700", "1 $aOther, A."}});
  recorder->scriptChange(0, without245);
  EXPECT_EQ(correct(), 0);
  EXPECT_EQ(h->record.MarcRecordOut(), without245);

  recorder->clear();
  heading({"650", " 0$aAngina"}, "ANGINA", {"$", "0"}, groupAuthority({{"150", " 0$aAngina pectoris"}}));
  recorder->scriptChange(0, h->record.MarcRecordOut());
  EXPECT_EQ(correct(), 1);
  EXPECT_EQ(headingField(), "650  0$aAngina pectoris.");
}

// The real library rewrites the heading in the record handed over, in the record's own set.
TEST_P(GroupCorrection, RealLibraryRewritesTheRunsRecord) {
  fendrix_test::registerRealLibrary();
  const std::string cafes = "Caf" "e\xCC\x81" "s";
  heading({"650", " 0$aKitties$xHistory."}, "KITTIES--HISTORY", {"$", "0"},
          groupAuthority({{"150", " 0$a" + cafes}, {"450", " 0$aKitties"}}, "3999", kSubjectHeading008));
  entry.raw = withDelimiters("$aKitties");
  EXPECT_EQ(correct(), 0);
  EXPECT_EQ(headingField(), "650  0$a" + cafes + "$xHistory.");
  const std::string record = h->record.MarcRecordOut();
  EXPECT_EQ(record[9], 'a');
  EXPECT_NE(record.find(cafes), std::string::npos);
}

}  // namespace
