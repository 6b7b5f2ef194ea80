// The engines' field helpers.
#include <string>
#include <vector>

#include "corrlib/correction_engine_helpers.h"
#include "corrlib/correction_tables.h"
#include "correction_request_support.h"

namespace {

using CorrectionReceiver2::State;

// Worked cases: $p becomes two spaces and $v becomes a comma and a space; an $x piece is dropped
// with its text; a trailing semicolon goes only at the very end; an $a is left as it stands.
TEST_F(FendrixTest, NumberingToVolumeJoinsNumberingPieces) {
  struct Case {
    std::string rest, expected;
  };
  const std::vector<Case> cases = {
      {"Heft 3,$pBeilage ;$vNr. 2", "Heft 3,  Beilage ;, Nr. 2"},
      {"Teil 2", "Teil 2"},
      {"Teil 2$aX", "Teil 2$aX"},
      {"Bd. 1,$x1234-5678$vH. 2;", "Bd. 1,  H. 2"},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.rest);
      FendrixClassUtf8 object;
      std::string code = "p";
      // The code is passed by reference and always comes back as v, whatever the rest held.
      EXPECT_EQ(CorrectionEngine::NumberingToVolume(code, d(c.rest)), d(c.expected));
      EXPECT_EQ(code, "v");
    });
  }
}

// The record has four fields, and the cursor is set to 1 first so the test can see it is kept.
TEST_F(FendrixTest, FieldAlreadyPresentComparesTextsAndKeepsTheCursor) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
    record.setMarcRecordIn(bookRecord({{"245", "10$aDogs."},
                                       {"600", "10$aDogs$xHistory"},
                                       {"650", " 7$aCats$xHistory$2fast"},
                                       {"650", " 0$aDogs$vHistory"}}));
    record.setFldPointer(1);
    // This shows the match is not tag-for-tag: a 650 probe with 10 finds the 600 with 10, while a
    // 651 probe finds nothing and a 650 with 0 misses the 650 with 7.
    EXPECT_TRUE(CorrectionEngine::FieldAlreadyPresent("650", "10", d("$aDogs$xHistory")));
    // Searching must not move the record cursor, since callers go on working on the current field.
    EXPECT_EQ(record.FldPointer(), 1);
    EXPECT_FALSE(CorrectionEngine::FieldAlreadyPresent("650", " 0", d("$aCats$xHistory$2fast")));
    EXPECT_TRUE(CorrectionEngine::FieldAlreadyPresent("650", " 7", d("$aCats$xHistory$2fast")));
    EXPECT_FALSE(CorrectionEngine::FieldAlreadyPresent("651", " 0", d("$aDogs$xHistory")));
    // A 600 probe with 20 matches the existing 650 with 0 and the same text.
    EXPECT_TRUE(CorrectionEngine::FieldAlreadyPresent("600", "20", d("$aDogs$vHistory")));
    EXPECT_EQ(record.FldPointer(), 1);
  });
}

// The indicator in the nonfiling position becomes X and that many leading characters are cut from
// the text, so A/130 with 4 turns The Bible into Bible.
TEST_F(FendrixTest, HeadingMatchFormMarksBlanksAndNonfilingPosition) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    std::string indicators, text = d("$aThe Bible");
    CorrectionEngine::HeadingMatchForm("A", "130", indicators, " 4", text);
    EXPECT_EQ(indicators, "XX");
    EXPECT_EQ(text, d("$aBible"));
    text = d("$aThe Bible");
    // For B/130 the nonfiling position is the first indicator, which is blank here; it becomes X,
    // the 0 stays and the text keeps The.
    CorrectionEngine::HeadingMatchForm("B", "130", indicators, " 0", text);
    EXPECT_EQ(indicators, "X0");
    EXPECT_EQ(text, d("$aThe Bible"));
    // The indicators variable is reused as output, and a blank second indicator on a 100 also
    // becomes X.
    CorrectionEngine::HeadingMatchForm("A", "100", indicators, "1 ", text);
    EXPECT_EQ(indicators, "1X");
  });
}

TEST_F(FendrixTest, NonfilingIndicatorPositionsOfTitleTags) {
  using CorrectionReceiver2::NonfilingIndicatorPosition;
  // The expected position is 1 or 2 only for these tag and type pairs; every other pair checked
  // here gives 0.
  EXPECT_EQ(NonfilingIndicatorPosition("B", "245"), 2);
  EXPECT_EQ(NonfilingIndicatorPosition("B", "130"), 1);
  EXPECT_EQ(NonfilingIndicatorPosition("A", "130"), 2);
  EXPECT_EQ(NonfilingIndicatorPosition("A", "630"), 0);
  EXPECT_EQ(NonfilingIndicatorPosition("B", "100"), 0);
  EXPECT_EQ(NonfilingIndicatorPosition("C", "245"), 0);
}

TEST_F(FendrixTest, FillHeldSubfieldSlots) {
  struct Case {
    std::string text, held, expected;
    bool saved;
  };
  // A slot such as $z*2 takes that many held subfields of its code, and $* takes any code. When
  // fewer are held than the slot asks for, the slot is dropped, as in the second case. A trailing
  // period on a held text is dropped. Without a saved entry the slot text is left alone.
  const std::vector<Case> cases = {
      {"$aParis$z*2", "$zFrance$xHistory$zIle", "$aParis$zFrance$zIle", true},
      {"$aParis$z*2", "$zFrance", "$aParis", true},
      {"$aParis$z*$x*", "$zFrance$xHistory$zIle", "$aParis$zFrance$zIle$xHistory", true},
      {"$aParis$z*1", "$zFrance.", "$aParis$zFrance", true},
      {"$aParis$*", "$zFrance$xHistory", "$aParis$zFrance$xHistory", true},
      {"$aParis$z*2+", "$zA$zB$zC", "$aParis$zA$zB$zC", true},
      {"$aParis$z*", "$zFrance", "$aParis$z*", false},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.text + " / " + c.held);
      FendrixClassUtf8 object;
      // The saved entry is marked used before the call so the test can check that filling clears
      // the mark.
      if (c.saved) State().SavedSubfields.Append().Used = true;
      std::string text = d(c.text), held = d(c.held);
      CorrectionEngine::FillHeldSubfieldSlots(text, held);
      EXPECT_EQ(text, d(c.expected));
      // The held text is emptied in every case, whether or not it was used.
      EXPECT_EQ(held, "");
      if (c.saved) {
        EXPECT_FALSE(State().SavedSubfields[0].Used);
      }
    });
  }
}

TEST_F(FendrixTest, EnsureTerminalPeriod) {
  // The period goes after the last data text and before any trailing $4, $0, $1, $2, $6 or $8. A
  // space before such a subfield is replaced by the period. Nothing is added after a comma, a
  // period or a closing parenthesis, or to a field holding only $6.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"$aDoe, John$ecomposer", "$aDoe, John$ecomposer."},
      {"$aDoe, John $4cmp", "$aDoe, John.$4cmp"},
      {"$aDoe, John, $4cmp", "$aDoe, John, $4cmp"},
      {"$aDoe, John.", "$aDoe, John."},
      {"$aDoe, John)", "$aDoe, John)"},
      {"$aDoe, John,", "$aDoe, John,"},
      {"$aSymphony no. 5", "$aSymphony no. 5."},
      // Before the first of the control subfields that end the field.
      {"$aDoe, John$4aut$4ill", "$aDoe, John.$4aut$4ill"},
      {"$aDoe, Jane$0http://id.loc.gov/authorities/names/n79021164",
       "$aDoe, Jane.$0http://id.loc.gov/authorities/names/n79021164"},
      {"$aDogs$2fast$0(OCoLC)fst1$1http://x", "$aDogs.$2fast$0(OCoLC)fst1$1http://x"},
      {"$aDoe, John$6880-01$8 1", "$aDoe, John.$6880-01$8 1"},
      {"$aDoe, John$0(X)1$ecomposer", "$aDoe, John$0(X)1$ecomposer."},
      {"$6880-01", "$6880-01"},
  };
  for (const auto& [text, expected] : cases) {
    // The structured bindings are captured by explicit reference, because C++17 lambdas cannot
    // capture them directly.
    onFreshThread([&, &text = text, &expected = expected] {
      SCOPED_TRACE(text);
      FendrixClassUtf8 object;
      EXPECT_EQ(CorrectionEngine::EnsureTerminalPeriod(d(text)), d(expected));
    });
  }
}

}  // namespace
