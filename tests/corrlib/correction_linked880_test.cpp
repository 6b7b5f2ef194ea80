// Linked 880 fields: deletion with renumbering, indicators, tag and changes carried over; and
// the mended cases of the rewriting.
#include <string>
#include <vector>

#include "corrlib/correction_engine.h"
#include "correction_request_support.h"

namespace {

using CorrectionReceiver2::State;

// Loads an ISO record into the shared record object and returns that object, so the helpers under
// test see the same record.
Utf8MarcRecordClass& load(const std::string& leader, const std::vector<marc_test::IsoField>& fields) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  record.setMarcRecordIn(marc_test::isoRecord(leader, fields));
  return record;
}

// Makes the first field with the tag whose text holds the part current.
void select(Utf8MarcRecordClass& record, const std::string& tag, const std::string& part) {
  // ASSERT and FAIL in this void helper only end the helper; the test goes on unless the caller
  // checks.
  ASSERT_TRUE(record.FldMoveTop());
  while (record.FldMoveNext(true))
    if (record.FldTag() == tag && record.FldText().find(d(part)) != std::string::npos) return;
  FAIL() << "no " << tag << " with " << part;
}

// Lists tag:$6 text for every field that has a $6, in record order, with the cursor moved in the
// process.
std::vector<std::string> sixes(Utf8MarcRecordClass& record) {
  std::vector<std::string> out;
  record.FldMoveTop();
  while (record.FldMoveNext(true))
    if (record.SfdFindFirst("6", "")) out.push_back(record.FldTag() + ":" + record.SfdText());
  return out;
}

// Five fields link to five 880s; the third one is deleted and the two partners above it must move
// down by one.
TEST_F(FendrixTest, DeletingAPartnerRenumbersTheHigherOccurrences) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    Utf8MarcRecordClass& record = load(marc_test::kBookLeader,
                                       {{"100", "1 $6880-01$aA"},
                                        {"245", "10$6880-02$aB"},
                                        {"700", "1 $6880-03$aC"},
                                        {"700", "1 $6880-04$aD"},
                                        {"700", "1 $6880-05$aE"},
                                        {"880", "1 $6100-01/(N$aa"},
                                        {"880", "10$6245-02/(N$ab"},
                                        {"880", "1 $6700-03/(N$ac"},
                                        {"880", "1 $6700-04/(N$ad"},
                                        {"880", "1 $6700-05/(N$ae"}});
    select(record, "700", "$aC");
    const std::int16_t current = record.FldPointer();
    // Returns true because a partner linked back to this 700 was found and deleted.
    EXPECT_TRUE(CorrectionReceiver2::DeleteLinked880());
    // Deletion must leave the cursor on the same field.
    EXPECT_EQ(record.FldPointer(), current);
    // (The record order puts each 880 after its field.)
    EXPECT_EQ(sixes(record), (std::vector<std::string>{"100:880-01", "880:100-01/(N", "245:880-02", "880:245-02/(N",
                                                       "700:880-03", "700:880-03", "880:700-03/(N", "700:880-04",
                                                       "880:700-04/(N"}));

    // Here the 880 links back to 710, not 700, so it is not this field's partner and nothing is
    // deleted.
    Utf8MarcRecordClass& other = load(marc_test::kBookLeader, {{"245", "10$aB"}, {"700", "1 $6880-07$aC"},
                                                               {"880", "1 $6710-07/(N$ac"}});
    select(other, "700", "$aC");
    EXPECT_FALSE(CorrectionReceiver2::DeleteLinked880());
  });
}

// An occurrence number no int holds reads as none (0): it is not renumbered, and two such
// numbers pair as two texts without a number do.
TEST_F(FendrixTest, HugeOccurrenceNumbersReadAsNone) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    // 3000000000 does not fit in an int, so that occurrence reads as 0.
    Utf8MarcRecordClass& record = load(marc_test::kBookLeader, {{"700", "1 $6880-01$aC"},
                                                                {"700", "1 $6880-3000000000$aD"},
                                                                {"880", "1 $6700-01/(N$ac"},
                                                                {"880", "1 $6700-3000000000/(N$ad"}});
    select(record, "700", "$aC");
    EXPECT_TRUE(CorrectionReceiver2::DeleteLinked880());
    // (The record order puts each 880 after its field.)
    EXPECT_EQ(sixes(record), (std::vector<std::string>{"700:880-3000000000", "880:700-3000000000/(N", "700:880-01"}));
    select(record, "700", "$aD");
    // The selected field now reads as occurrence 0, and its partner is found by that same reading.
    EXPECT_TRUE(CorrectionReceiver2::DeleteLinked880());
    // Deleting the partner of occurrence 0 renumbers those above it.
    EXPECT_EQ(sixes(record), (std::vector<std::string>{"700:880-3000000000", "700:880-00"}));
  });
}

TEST_F(FendrixTest, PartnerIndicatorsAndTagFollowTheField) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    // A subject, a name and a title each link to an 880; the 100's partner carries a longer script
    // suffix after its occurrence.
    Utf8MarcRecordClass& record = load(marc_test::kBookLeader, {{"100", "1 $6880-02$aA"},
                                                                {"245", "10$6880-03$aB"},
                                                                {"650", " 0$6880-01$aDogs"},
                                                                {"880", " 0$6650-01$ad"},
                                                                {"880", "1 $6100-02/(3/r$aa"},
                                                                {"880", "12$6245-03$ab"}});
    const auto partnerIndicators = [&](const std::string& link) {
      select(record, "880", link);
      return record.FldInd();
    };
    select(record, "650", "$aDogs");
    CorrectionReceiver2::SetLinked880Indicators("07");
    // For the bibliographic 650, setting 07 leaves the partner with 04, not a copy of the field's
    // indicators.
    EXPECT_EQ(partnerIndicators("$6650-01"), "04");
    select(record, "245", "$aB");
    CorrectionReceiver2::SetLinked880Indicators("00");
    // For the 245 the first indicator follows the field, while the partner keeps its own 2 in the
    // second.
    EXPECT_EQ(partnerIndicators("$6245-03"), "02");
    select(record, "100", "$aA");
    CorrectionReceiver2::SetLinked880Tag("700");
    select(record, "880", "$aa");
    ASSERT_TRUE(record.SfdFindFirst("6", ""));
    // Only the tag part of the partner's $6 changes; the occurrence and the script suffix stay.
    EXPECT_EQ(record.SfdText(), "700-02/(3/r");

    // The same call on an authority 150 copies 07 to the partner unchanged, unlike the 650 above.
    Utf8MarcRecordClass& authority =
        load("00000nz  a2200000n  4500", {{"150", " 0$6880-01$aDogs"}, {"880", " 4$6150-01$ad"}, {"450", " 0$aCanines"}});
    select(authority, "150", "$aDogs");
    CorrectionReceiver2::SetLinked880Indicators("07");
    select(authority, "880", "$ad");
    EXPECT_EQ(authority.FldInd(), "07");
  });
}

TEST_F(FendrixTest, ChangesOfListedSubfieldsAreCarriedToThePartner) {
  struct Case {
    const char* name;
    std::string partner, oldText, newText, expectedPartner;
    bool flagged;
  };
  // The second case changes only $a, so nothing is carried and LinkedFieldMissing is set.
  const std::vector<Case> cases = {
      {"an $x change is carried", "$6650-01$ad$xh", "$6880-01$aDogs$xHistory", "$6880-01$aDogs$xChronicles",
       "$6650-01$ad$xChronicles", false},
      {"an $a change is not", "$6650-01$ad$xh", "$6880-01$aDogs$xHistory", "$6880-01$aCanines$xHistory",
       "$6650-01$ad$xh", true},
      // The partner's other subfields stand elsewhere: the $x text still goes to its $x.
      {"paired by listed subfield", "$6650-01$ad$0(X)1$xh", "$6880-01$aDogs$xHistory$0(X)1",
       "$6880-01$aDogs$xChronicles$0(X)1", "$6650-01$ad$0(X)1$xChronicles", false},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      Utf8MarcRecordClass& record =
          load(marc_test::kBookLeader, {{"245", "10$aB"}, {"650", " 0" + c.newText}, {"880", " 0" + c.partner}});
      select(record, "650", "$a");
      std::string oldText = d(c.oldText);
      CorrectionReceiver2::CarryChangeToLinked880(oldText);
      EXPECT_EQ(State().LinkedFieldMissing, c.flagged);
      select(record, "880", "$6650");
      // The partner's other subfields stay where they are; only the changed $x text is replaced.
      EXPECT_EQ(record.FldText(), d(c.expectedPartner));
    });
  }
}

std::vector<std::string> tagsOfRecord() {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::vector<std::string> out;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) out.push_back(record.FldTag());
  return out;
}

// A 240 removed because the new title repeats the title proper takes its 880 along.
TEST_F(FendrixTest, RemovedUniformTitleTakesItsLinkedField) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    // The title with its $l equals the title statement; the title proper alone does not.
    setRequest(object, {0, "100", "1 ", "$aDoe, John$tWorks", "100", "1 ", "$aSmith, Jane$tDogs$lEnglish"});
    std::string record = marc_test::isoRecord(marc_test::kBookLeader, {{"100", "1 $aDoe, John."},
                                                                       {"240", "10$6880-01$aWorks."},
                                                                       {"245", "10$aDogs English."},
                                                                       {"880", "10$6240-01/(N$aw"}});
    // The call returns 0 here, and both the 240 and its 880 are gone from the record.
    EXPECT_EQ(object.ChangeThisRecord(record), 0);
    EXPECT_EQ(tagsOfRecord(), (std::vector<std::string>{"100", "245"}));
  });
}

// A 400 that the series request turned into a traced statement and the finishing then declined
// stays a 400.
TEST_F(FendrixTest, DeclinedSeriesFieldIsRestored) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    // The 400 would have been rewritten as a traced statement for the series code, but finishing
    // declined it.
    setRequest(object, {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, J."});
    object.setAuthoritySeriesCode("c");
    const std::string original = marc_test::isoRecord(
        marc_test::kBookLeader, {{"245", "10$aDogs."}, {"400", "10$aDoe, John,$d1900-$tWorks ;$vv. 1"}});
    std::string record = original;
    // The call returns 1, the string is byte-for-byte the original and the 400 keeps its tag.
    EXPECT_EQ(object.ChangeThisRecord(record), 1);
    EXPECT_EQ(record, original);
    EXPECT_EQ(tagsOfRecord(), (std::vector<std::string>{"245", "400"}));
  });
}

}  // namespace
