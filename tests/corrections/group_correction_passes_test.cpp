// The two passes of the group-correction mode over a record, with a scripted verification and
// a scripted correction.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "corrections/group_correction_passes.h"
#include "marc/iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

namespace {

using marc_test::IsoField;

// Each 6XX field of the record is a heading entry; one whose second indicator is "4" is not
// accepted. The normalized form is the field's, in lower case.
class ScriptedVerification : public GroupVerification {
 public:
  void VerifyRecord(const std::string& record) override {
    ++verifications;
    record_.setCharacterSetIn("U");
    record_.setCharacterSetOut("U");
    record_.setMarcRecordIn(record);
    entries_.clear();
    for (bool more = record_.FldMoveFirst(true); more; more = record_.FldMoveNext(true))
      if (record_.FldTag()[0] == '6') entries_.push_back(record_.FldPointer());
  }
  std::int16_t HeadingCount() const override { return static_cast<std::int16_t>(entries_.size()); }
  void setHeadingIndex(std::int16_t index) override {
    record_.setFldPointer(entries_.at(static_cast<std::size_t>(index)));
  }
  bool HeadingProbablyOK() const override { return record_.FldInd2() != "4"; }

  std::int16_t HeadingDirectoryPointer() const override { return record_.FldPointer(); }
  std::string HeadingNormalized() const override { return platform::asciiLower(record_.FldNorm()); }
  std::string HeadingAuthorityResults() const override { return "!"; }
  std::string HeadingBibliographicResults() const override { return "0"; }
  std::string HeadingAuthorityCodes() const override { return ""; }
  std::string HeadingBibliographicCodes() const override { return "e"; }
  std::string HeadingRaw() const override { return record_.FldText(); }
  std::string HeadingTag() const override { return record_.FldTag(); }
  std::string HeadingAuthorityRecord() const override { return ""; }

  int verifications = 0;

 private:
  mutable Utf8MarcRecordClass record_;
  std::vector<std::int16_t> entries_;
};

class GroupPasses : public ::testing::Test {
 protected:
  void load(const std::vector<IsoField>& fields) {
    record.setCharacterSetIn("U");
    record.setCharacterSetOut("U");
    record.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader, fields));
    run.runRecord = &record;
  }

  Utf8MarcRecordClass record;
  GroupRunContext run;
  ScriptedVerification verification;
  GroupCorrectionPasses passes;
  std::vector<std::string> lines;
};

// Each answer 1 of a first pass counts for the whole run; while the count stays below 20 the
// record is verified again, so a run restarts at most 19 times.
TEST_F(GroupPasses, AnswersOfOneRestartAtMost19TimesInARun) {
  int corrections = 0;
  passes.correct = [&](GroupRunContext& r) {
    EXPECT_EQ(r.heading, &verification);
    ++corrections;
    return std::int16_t{1};
  };
  load({{"245", "10$aA book."}, {"650", " 4$aCats"}, {"650", " 0$aDogs"}});
  TamberMyCode::CorrectRecordInTwoPasses(run, verification, passes);
  EXPECT_EQ(verification.verifications, 1 + 19 + 1);
  EXPECT_EQ(corrections, 20 + 1);
  EXPECT_EQ(passes.changedAnswers, 20);
  EXPECT_EQ(passes.problemsListed, 0);
  EXPECT_EQ(run.heading, nullptr);

  // The next record of the run restarts no more.
  verification.verifications = corrections = 0;
  TamberMyCode::CorrectRecordInTwoPasses(run, verification, passes);
  EXPECT_EQ(verification.verifications, 2);
  EXPECT_EQ(corrections, 2);
  EXPECT_EQ(passes.changedAnswers, 21);
}

// Second pass: an answer other than 1 or 2 lists the heading line in upper case and the field.
TEST_F(GroupPasses, SecondPassListsTheHeadingsStillNotCorrected) {
  std::map<std::string, std::int16_t> answers = {{"cats history", 0}, {"paris", 2}, {"rome", 1}, {"oslo", 5}};
  std::map<std::string, int> corrected;
  passes.correct = [&](GroupRunContext& r) {
    const std::string normalized = r.heading->HeadingNormalized();
    ++corrected[normalized];
    return answers.at(normalized);
  };
  passes.writeLine = [&](std::string_view line) { lines.emplace_back(line); };
  load({{"245", "10$aA book."},
        {"650", " 4$aCats$xHistory."},
        {"651", " 4$aParis"},
        {"651", " 0$aLondon"},
        {"651", " 4$aOslo"}});
  TamberMyCode::CorrectRecordInTwoPasses(run, verification, passes);
  EXPECT_EQ(corrected, (std::map<std::string, int>{{"cats history", 2}, {"paris", 2}, {"oslo", 2}}));
  EXPECT_EQ(lines, (std::vector<std::string>{"\t!:0e 650:CATS HISTORY", "\t650  4 $aCats$xHistory.",
                                             "\t!:0e 651:OSLO", "\t651  4 $aOslo"}));
  EXPECT_EQ(passes.problemsListed, 2);
  EXPECT_EQ(passes.changedAnswers, 0);
}

// After the passes, a 6XX field whose normalized text repeats an earlier one's goes, whatever its
// tag, and the record goes to the MARC output file only while it holds a 6XX field.
TEST_F(GroupPasses, RepeatedSubjectsDroppedAndTheRecordAppended) {
  passes.correct = [](GroupRunContext&) { return std::int16_t{0}; };
  std::vector<std::string> appended;
  passes.appendRecord = [&](const std::string& text) { appended.push_back(text); };
  load({{"245", "10$aA book."},
        {"650", " 0$aCats$xHistory."},
        {"651", " 0$aCats$xHistory."},
        {"650", " 0$aCATS$xhistory"},
        {"650", " 0$aDogs."}});
  TamberMyCode::CorrectRecordInTwoPasses(run, verification, passes);
  ASSERT_EQ(appended.size(), 1u);
  EXPECT_EQ(appended[0], marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aA book."},
                                                                       {"650", " 0$aCats$xHistory."},
                                                                       {"650", " 0$aDogs."}}));
  // A 650 and a 651 of the same place: one stays, as in the run.
  appended.clear();
  load({{"245", "10$aA book."}, {"650", " 0$aParis (France)"}, {"651", " 0$aParis (France)"}});
  TamberMyCode::CorrectRecordInTwoPasses(run, verification, passes);
  ASSERT_EQ(appended.size(), 1u);
  EXPECT_EQ(appended[0], marc_test::isoRecord(marc_test::kBookLeader,
                                              {{"245", "10$aA book."}, {"650", " 0$aParis (France)"}}));

  appended.clear();
  load({{"245", "10$aA book."}, {"500", "  $aA note."}});
  TamberMyCode::CorrectRecordInTwoPasses(run, verification, passes);
  EXPECT_TRUE(appended.empty());
}

}  // namespace
