// The authority heading replacement on a sample database: the heading's name part replaced by
// the 1XX of a numbered authority record, its subdivisions kept, and the replacement log.
#include <filesystem>
#include <fstream>

#include "db/reader_test_support.h"
#include "name_tables_support.h"

namespace {

using corrections_test::HeadingRecord;
using marc_test::IsoField;
using sampledb::Dialect;

const std::string kAuthorityLeader = "00000nz  a2200000n  4500";

class AuthorityReplacement : public dbtest::ReaderTest {
 protected:
  void SetUp() override {
    dbtest::ReaderTest::SetUp();
    if (IsSkipped()) return;
    dbtest::storeWithHeadings(
        *db, {marc_test::isoRecord(kAuthorityLeader, {{"001", "1001"}, {"100", "1 $aSmith, John,$d1900-1980."}}),
              marc_test::isoRecord(kAuthorityLeader, {{"001", "1002"}, {"110", "2 $aAcme Corporation."}}),
              marc_test::isoRecord(kAuthorityLeader, {{"001", "1003"}, {"500", "1 $aNo heading, A."}})});
    reader = makeReader();
  }

  // The heading record wired to the reader and a log beside the test's settings.
  std::unique_ptr<HeadingRecord> heading(const std::string& field) {
    auto h = std::make_unique<HeadingRecord>(std::vector<IsoField>{{"245", "10$aA book."}, {"600", field}}, "600");
    h->run.reader = reader.get();
    h->run.runStamp = "20101207.143005";
    h->run.outputPath = [this](std::string_view ending) {
      return settings->path("Corvex.20101207.143005" + std::string(ending));
    };
    return h;
  }

  std::string log() const { return settings->read("Corvex.20101207.143005.HaveAuthority.txt"); }

  std::unique_ptr<TolbinerClass7> reader;
};
INSTANTIATE_TEST_SUITE_P(Sample, AuthorityReplacement, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dbtest::dialectName);

TEST_P(AuthorityReplacement, NameReplacedSubdivisionsKept) {
  const struct {
    const char* field;
    const char* number;
    const char* after;
  } cases[] = {
      // The copied $d loses its ordinary full stop before the kept $x; the old $d goes.
      {"10$aSmith, J.$d1900-1980.$xBiography.", "1001", "600 10$aSmith, John,$d1900-1980$xBiography."},
      // $q and $c go, a $t stays after the copied subfields.
      {"10$aSmith, J.$q(John)$cSir,$d1900-1980.$tPoems.", "1001", "600 10$aSmith, John,$d1900-1980$tPoems."},
      // Nothing follows the copied $d: it keeps its stop.
      {"10$aSmith, J.$d1900-1980.", "1001", "600 10$aSmith, John,$d1900-1980."},
      {"10$aAcme Corp.$xHistory.", "1002", "610 20$aAcme Corporation.$xHistory."},
  };
  ReplacementLog runLog;  // the run's one log, handed from record to record
  for (const auto& c : cases) {
    auto h = heading(c.field);
    h->run.replacementLog = std::move(runLog);
    EXPECT_TRUE(TamberMyCode::ReplaceWithAuthorityHeading(h->run, c.number)) << c.field;
    EXPECT_EQ(h->fields().back(), c.after);
    runLog = std::move(h->run.replacementLog);
  }
  runLog.Close();
  // One log for the process's replacements: old form, new form, an empty line each.
  const std::string text = log();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
  EXPECT_EQ(text.substr(0, text.find("\r\n\r\n") + 4),
            "SMITH J 1900 1980 BIOGRAPHY\r\nSMITH JOHN 1900 1980 BIOGRAPHY\r\n\r\n");
}

TEST_P(AuthorityReplacement, TwoReplacementsWriteOneLogCreatedOnce) {
  auto h = heading("10$aSmith, J.$d1900-1980.");
  settings->write("Corvex.20101207.143005.HaveAuthority.txt", "an older run's lines\r\n");
  ASSERT_TRUE(TamberMyCode::ReplaceWithAuthorityHeading(h->run, "1001"));
  auto second = heading("10$aAcme Corp.");
  second->run.replacementLog = std::move(h->run.replacementLog);
  ASSERT_TRUE(TamberMyCode::ReplaceWithAuthorityHeading(second->run, "1002"));
  second->run.replacementLog.Close();
  const std::string text = log();
  EXPECT_EQ(text.find("older"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

// An unknown record, or one without a 1XX, leaves the field as it was and answers false; an
// authority row answers 0 before its first step.
TEST_P(AuthorityReplacement, MissingAuthorityHeadingChangesNothing) {
  for (const char* number : {"999999", "1003"}) {
    auto h = heading("10$aSmith, J.$hPortrait$d1900-1980.$xBiography.");
    const std::vector<std::string> before = h->fields();
    h->record.FldFindFirst("600", "");
    EXPECT_FALSE(TamberMyCode::ReplaceWithAuthorityHeading(h->run, number));
    EXPECT_EQ(h->fields(), before);

    h->record.FldFindFirst("600", "");
    h->record.SfdMoveFirst();
    const name_tables::Row row{{"SMITH J"},
                               {{.op = name_tables::Op::DeleteEvery, .code = 'h'},
                                {.op = name_tables::Op::ReplaceByAuthority, .text = number}}};
    EXPECT_EQ(name_tables::RunRow(h->run, row, 1), 0);
    EXPECT_EQ(h->fields(), before);
  }
  EXPECT_FALSE(std::filesystem::exists(settings->path("Corvex.20101207.143005.HaveAuthority.txt")));
}

TEST_P(AuthorityReplacement, AuthorityRowPreparesThenReplaces) {
  auto h = heading("10$aSmith, J.$hPortrait$d1900-1980.$xBiography.");
  h->record.FldFindFirst("600", "");
  h->record.SfdMoveFirst();
  const name_tables::Row row{{"SMITH J"},
                             {{.op = name_tables::Op::DeleteEvery, .code = 'h'},
                              {.op = name_tables::Op::ReplaceByAuthority, .text = "1001"}}};
  EXPECT_EQ(name_tables::RunRow(h->run, row, 1), 1);
  EXPECT_EQ(h->fields().back(), "600 10$aSmith, John,$d1900-1980$xBiography.");
}

}  // namespace
