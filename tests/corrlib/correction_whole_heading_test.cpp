// The whole-heading engine end to end: a request, a record, the result code, the fields and
// the log.
#include <functional>
#include <string>
#include <vector>

#include "corrlib/correction_engine.h"
#include "correction_scenario_support.h"

namespace {

using CorrectionReceiver2::State;
using namespace scenario_support;

// Each row is read by runScenarios in this order: a name, a request of seven parts (a number, then
// the old tag, indicators and text, then the new tag, indicators and text), a setup callback or
// none, the record's fields, the expected result, the written fields as "tag|indicators|text", and
// the expected log lines. In the first row only the 600 whose $a and $t equal the old heading
// changes. Its $xCriticism is carried after the new $t and a stop closes it, while "Doe, Jonathan"
// is left as it came.
TEST_F(FendrixTest, MatchingTheOldHeading) {
  // The comparison skips the 700's $6, which is kept ahead of the new $a while the result is 2.
  // First indicator 4 passes over "The ", so "The Bible" matches "Bible" and the indicator is
  // written 0. The v/x option lets a record $v meet the request's $x. With the whole-geographic
  // option, a $z list going past France is left. In the last row the 100 and 240 form the old
  // name/title: one 130 replaces both, and the name returns as a 700 with first indicator 1 though
  // the 100 had 0.
  const std::vector<Scenario> scenarios = {
      {"name/title with a following subdivision",
       {0, "100", "1 ", "$aDoe, John$tLetters", "100", "1 ", "$aSmith, Jane$tLetters"},
       none,
       {{"245", "10$aDogs."}, {"600", "10$aDoe, John$tLetters$xCriticism"}, {"600", "10$aDoe, Jonathan$tLetters"}},
       0,
       {"245|10|$aDogs.", "600|10|$aSmith, Jane$tLetters$xCriticism.", "600|10|$aDoe, Jonathan$tLetters"},
       {"600|10|$aDoe, John$tLetters$xCriticism|600|10|$aSmith, Jane$tLetters$xCriticism."}},
      {"a $6 before the $a stays out of the comparison",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, Jane"},
       none,
       {{"245", "10$aDogs."}, {"700", "1 $6880-01$aDoe, John"}},
       2,
       {"245|10|$aDogs.", "700|1 |$6880-01$aDoe, Jane."},
       {}},
      {"nonfiling characters of the first subfield",
       {0, "130", " 0", "$aBible", "130", " 0", "$aBible (Vulgate)"},
       none,
       {{"245", "10$aDogs."}, {"630", "40$aThe Bible$xCriticism"}},
       0,
       {"245|10|$aDogs.", "630|00|$aBible (Vulgate)$xCriticism."},
       {}},
      {"v and x overlooked",
       {0, "151", " 0", "$aFrance$xHistory", "151", " 0", "$aGaul$xHistory"},
       [](FendrixClassUtf8& o) { o.setOverlookSubfieldVXDifferences(true); },
       {{"245", "10$aDogs."}, {"651", " 0$aFrance$vHistory."}},
       0,
       {"245|10|$aDogs.", "651| 0|$aGaul$xHistory."},
       {}},
      {"whole geographic subdivisions only",
       {0, "150", " 0", "$aWine$zFrance", "150", " 0", "$aWines$zFrance"},
       [](FendrixClassUtf8& o) { o.setChangeOnlyWholeGeographicSubdivision(true); },
       {{"245", "10$aDogs."}, {"650", " 0$aWine$zFrance$zBordeaux."}, {"650", " 0$aWine$zFrance$xHistory."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aWine$zFrance$zBordeaux.", "650| 0|$aWines$zFrance$xHistory."},
       {}},
      {"the main-entry pass writes 130 and adds the dropped main entry",
       {0, "100", "1 ", "$aHomer$tIliad", "130", " 0", "$aIliad"},
       [](FendrixClassUtf8& o) { o.setCreateAddedEntryForDroppedMainEntry(true); },
       {{"100", "0 $aHomer."}, {"240", "10$aIliad."}, {"245", "10$aThe Iliad."}},
       0,
       {"130|0 |$aIliad", "245|10|$aThe Iliad.", "700|1 |$aHomer."},
       {}},
  };
  // Every row goes to onFreshThread through runScenarios, the same runner that the hand-written
  // loops below call one case at a time.
  runScenarios(scenarios, &onFreshThread);
}

// Position 18 of the leader, the descriptive cataloguing form, sets IsbdPunctuation: true for "a"
// and "i", false for a blank. For "z" the 040 $e decides, with "rda" giving true and "aacr" false.
TEST_F(FendrixTest, CataloguingFormSetsIsbdPunctuation) {
  // One case holds the leader's byte 18 as a one-character string, the 040 $e code (an empty
  // string means no 040) and the expected IsbdPunctuation.
  struct Case {
    std::string leader18;
    std::string e040;
    bool isbd;
  };
  const std::vector<Case> cases = {{"a", "", true}, {"i", "", true}, {"z", "rda", true}, {"z", "aacr", false},
                                   {" ", "", false}};
  for (const Case& c : cases) {
    onFreshThread([&] {
      // The trace label joins both inputs, e.g. "zaacr", so a failure names its case.
      SCOPED_TRACE(c.leader18 + c.e040);
      FendrixClassUtf8 object;
      // Any request that reads the record will do, since only the state left by reading it is
      // checked.
      setRequest(object, {0, "650", " 0", "$aDogs", "650", " 0", "$aCanines"});
      std::string leader = marc_test::kBookLeader;
      // Only byte 18 of the book leader changes. c.leader18[0] needs a non-empty string, and every
      // case holds one character.
      leader[18] = c.leader18[0];
      std::vector<marc_test::IsoField> fields = {{"245", "10$aDogs."}, {"650", " 0$aBirds."}};
      // The 040 goes before the 245 so the fields stay in tag order. The blank, "a" and "i" cases
      // get no 040.
      if (!c.e040.empty()) fields.insert(fields.begin(), {"040", "  $aXX$b eng$e" + c.e040});
      std::string record = marc_test::isoRecord(leader, fields);
      object.ChangeThisRecord(record);
      // value_or(false) counts an unset value as false, so the false cases pass whether the engine
      // writes false or leaves it unset.
      EXPECT_EQ(State().IsbdPunctuation.value_or(false), c.isbd);
      // A later record without a form of its own keeps the value.
      leader[18] = ' ';
      // The second record has a blank byte 18 and no 040, the input that gives false in the blank
      // case. A true here can therefore only come from the first record read by this object.
      record = marc_test::isoRecord(leader, {{"245", "10$aDogs."}, {"650", " 0$aBirds."}});
      object.ChangeThisRecord(record);
      EXPECT_EQ(State().IsbdPunctuation.value_or(false), c.isbd);
    });
  }
}

TEST_F(FendrixTest, RewritingMatchedFields) {
  // Sets the authority series code to "c" for the 440 row. The romanization row sets it again
  // inside its own callback.
  const auto series = [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); };
  // Deleting a 100 (first number 2) removes the field and logs it with the new side "...|..|
  // <entire field removed>". When the 245's first indicator was 1 it is written 0 and logged as a
  // second line; a 245 already at 0 stays as it was. With a missing 880 the 700 still goes, but
  // the result is 2. When the first of two linked 700s is deleted, its 880 goes and the surviving
  // pair's 02 becomes 01 on both sides.
  const std::vector<Scenario> scenarios = {
      {"deleting a main entry resets the title statement's indicator",
       {2, "100", "1 ", "$aDoe, John", "", "", ""},
       none,
       {{"100", "1 $aDoe, John."}, {"245", "10$aDogs."}},
       0,
       {"245|00|$aDogs."},
       {"100|1 |$aDoe, John.|...|..|  <entire field removed>", "245|10|$aDogs.|245|00|$aDogs."}},
      {"deleting a main entry with a 245 that files from the start",
       {2, "100", "1 ", "$aDoe, John", "", "", ""},
       none,
       {{"100", "1 $aDoe, John."}, {"245", "00$aDogs."}},
       0,
       {"245|00|$aDogs."},
       {}},
      {"deleting a field whose 880 is missing",
       {2, "100", "1 ", "$aDoe, John", "", "", ""},
       none,
       {{"245", "10$aDogs."}, {"700", "1 $6880-02$aDoe, John."}},
       2,
       {"245|10|$aDogs."},
       {}},
      {"deleting a linked field: its 880 goes, the pairs after it are renumbered",
       {2, "100", "1 ", "$aDoe, John", "", "", ""},
       none,
       {{"245", "10$aDogs."}, {"700", "1 $6880-01$aDoe, John."}, {"700", "1 $6880-02$aRoe, Jane."},
        {"880", "1 $6700-01$aVern."}, {"880", "1 $6700-02$aVern 2."}},
       0,
       {"245|10|$aDogs.", "700|1 |$6880-01$aRoe, Jane.", "880|1 |$6700-01$aVern 2."},
       {}},
      // Links that do not pair: the 880 is the partner of the first field that names it.
      {"two fields naming one 880: the deleted one takes it, the other stays as it came",
       {2, "100", "1 ", "$aDoe, John", "", "", ""},
       none,
       {{"245", "10$aDogs."}, {"700", "1 $6880-01$aDoe, John."}, {"700", "1 $6880-01$aRoe, Jane."},
        {"880", "1 $6700-01$aVern."}},
       0,
       {"245|10|$aDogs.", "700|1 |$6880-01$aRoe, Jane."},
       {}},
      {"a finer geographic subdivision is carried into the new heading",
       {0, "151", " 0", "$aParis$zFrance", "151", " 0", "$aParis (France)$zIle-de-France$xHistory"},
       none,
       {{"245", "10$aDogs."}, {"651", " 0$aParis$zFrance$zMontmartre."}},
       0,
       {"245|10|$aDogs.", "651| 0|$aParis (France)$zIle-de-France$zMontmartre$xHistory."},
       {}},
      {"a pending subdivision ending in a number loses its stop, an abbreviation keeps it",
       {0, "151", " 0", "$aParis$zFrance", "151", " 0", "$aParis (France)$zIle-de-France$xHistory"},
       none,
       {{"245", "10$aDogs."}, {"651", " 0$aParis$zFrance$zVol 12."}, {"651", " 0$aParis$zFrance$zN.Y."}},
       0,
       {"245|10|$aDogs.", "651| 0|$aParis (France)$zIle-de-France$zVol 12$xHistory.",
        "651| 0|$aParis (France)$zIle-de-France$zN.Y.$xHistory."},
       {}},
      {"a series 440 becomes a traced statement and an 830",
       {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals (Rome)"},
       series,
       {{"245", "10$aDogs."}, {"440", " 0$aAnnals.$nSeries 2 ;$vv. 3"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aAnnals. Series 2 ;$vv. 3", "830| 0|$aAnnals (Rome).$nSeries 2 ;$vv. 3."},
       {"440| 0|$aAnnals.$nSeries 2 ;$vv. 3|490|1 |$aAnnals. Series 2 ;$vv. 3",
        "440| 0|$aAnnals.$nSeries 2 ;$vv. 3|830| 0|$aAnnals (Rome).$nSeries 2 ;$vv. 3."}},
      {"with a romanization change the 440 stays in place",
       {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals (Rome)"},
       [](FendrixClassUtf8& o) {
         // Series code "c" together with the romanization change keeps the 440 as a 440 with the
         // new title. In the row above, the series code alone splits it into a traced 490 and an
         // 830.
         o.setAuthoritySeriesCode("c");
         o.setRomanizationChange(true);
       },
       {{"245", "10$aDogs."}, {"440", " 0$aAnnals ;$vv. 3"}},
       0,
       {"245|10|$aDogs.", "440| 0|$aAnnals (Rome) ;$vv. 3"},
       {}},
      {"a 440 found for a 130 is written 440 and logged 430",
       {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals (Rome)"},
       none,
       {{"245", "10$aDogs."}, {"440", " 0$aAnnals ;$vv. 3"}},
       0,
       {"245|10|$aDogs.", "440| 0|$aAnnals (Rome) ;$vv. 3"},
       {"440| 0|$aAnnals ;$vv. 3|430| 0|$aAnnals (Rome) ;$vv. 3"}},
      {"a single $z goes",
       {0, "151", " 0", "$aParis", "151", " 0", "$aLutetia$zFrance"},
       [](FendrixClassUtf8& o) { o.setRemoveSingleSfdZKeepDoubleZ(true); },
       {{"245", "10$aDogs."}, {"651", " 0$aParis$xHistory."}, {"651", " 0$aParis."}},
       0,
       {"245|10|$aDogs.", "651| 0|$aLutetia$xHistory.", "651| 0|$aLutetia."},
       {}},
      {"two $z stay",
       {0, "151", " 0", "$aParis", "151", " 0", "$aLutetia$zFrance$zIle"},
       [](FendrixClassUtf8& o) { o.setRemoveSingleSfdZKeepDoubleZ(true); },
       {{"245", "10$aDogs."}, {"651", " 0$aParis."}},
       0,
       {"245|10|$aDogs.", "651| 0|$aLutetia$zFrance$zIle."},
       {}},
      {"an unchanged field logs nothing",
       {0, "150", " 0", "$aDogs", "150", " 0", "$aDogs"},
       none,
       {{"245", "10$aDogs."}, {"650", " 0$aDogs."}},
       1,
       {},
       {}},
      {"an extension field is added once",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, John Q."},
       [](FendrixClassUtf8& o) { o.AddMultipleExtension("700", "1 ", d("$aDoe, Jane")); },
       {{"100", "1 $aDoe, John."}, {"245", "10$aDogs."}, {"700", "1 $aDoe, Jane."}},
       0,
       {"100|1 |$aDoe, John Q.", "245|10|$aDogs.", "700|1 |$aDoe, Jane."},
       {}},
  };
  // Besides the rows noted above: a 440 changed with no series code is written as 440 but named
  // 430 in the log. The single-$z option drops one $z of the new heading but keeps two. Identical
  // old and new headings give result 1. An extension 700 already in the record is not added a
  // second time.
  runScenarios(scenarios, &onFreshThread);
}

// A matched 710 under a 151 has its first indicator 2 rewritten 1. A 700 whose $a ends in a comma
// and goes on with $d is not "Doe, John", so it is left with result 1. A 710 $n meeting a
// replacement $d is likewise left. With a subject system code the stop goes after the last
// subdivision, before $2. Going from 110 to 111 turns the 710 into a 711 and its $b into $e.
TEST_F(FendrixTest, FinishingAMatchedField) {
  // The two 830 rows pass their own leader, whose byte 18 is "a". When the 830 repeats the traced
  // 490's numbering, the 490 becomes a 440 and the 830 is dropped, each logged with a note in
  // place of new text. With v. 4 against v. 3 the 830 is only rewritten. In name/title rows the
  // 240 takes the new $t and what follows it; "arr." keeps its stop and "Works." loses it. A 611
  // $b becomes $n, and a blank 630 first indicator becomes 0.
  const std::vector<Scenario> scenarios = {
      {"a jurisdiction with a $b becomes a corporate name",
       {0, "151", " 0", "$aParis", "151", " 0", "$aParis (France)"},
       none,
       {{"245", "10$aDogs."}, {"710", "2 $aParis.$bConseil municipal."}},
       0,
       {"245|10|$aDogs.", "710|1 |$aParis (France).$bConseil municipal."},
       {}},
      {"a personal name whose rest continues the name",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, J."},
       none,
       {{"245", "10$aDogs."}, {"700", "1 $aDoe, John,$d1900-"}},
       1,
       {},
       {}},
      {"a corporate rest $n against a replacement $d",
       {0, "110", "2 ", "$aCouncil", "110", "2 ", "$aCouncil$d1962"},
       none,
       {{"245", "10$aDogs."}, {"710", "2 $aCouncil$n(2nd)"}},
       1,
       {},
       {}},
      {"a full stop before the $2",
       {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"},
       [](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode("zfast"); },
       {{"245", "10$aDogs."}, {"650", " 7$aDogs$xHistory$2fast"}},
       0,
       {"245|10|$aDogs.", "650| 7|$aCanines$xHistory.$2fast"},
       {}},
      {"110 to 111 turns $b into $e, and a 611 $b into $n",
       {0, "110", "2 ", "$aCouncil", "111", "2 ", "$aCouncil of Rome"},
       none,
       {{"245", "10$aDogs."}, {"710", "2 $aCouncil.$bCommittee."}},
       0,
       {"245|10|$aDogs.", "711|2 |$aCouncil of Rome$eCommittee."},
       {}},
      {"an 830 repeating a traced 490 turns it into a 440",
       {0, "130", " 0", "$aOld series", "130", " 0", "$aNew series"},
       [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); },
       {{"245", "10$aDogs."}, {"490", "1 $aNew series ;$vv. 3"}, {"830", " 0$aOld series ;$vv. 3."}},
       0,
       {"245|10|$aDogs.", "440| 0|$aNew series ;$vv. 3"},
       {"490|  |New series ;|440|  |Field tag changed", "830|  |New series ;|   |  |Duplicate 8XX field removed"},
       "00000nam a2200000 a 4500"},
      {"an 830 whose number differs is finished normally",
       {0, "130", " 0", "$aOld series", "130", " 0", "$aNew series"},
       [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); },
       {{"245", "10$aDogs."}, {"490", "1 $aNew series ;$vv. 4"}, {"830", " 0$aOld series ;$vv. 3."}},
       0,
       {"245|10|$aDogs.", "490|1 |$aNew series ;$vv. 4", "830| 0|$aNew series ;$vv. 3."},
       {},
       "00000nam a2200000 a 4500"},
      {"name/title: the uniform title is replaced",
       {0, "100", "1 ", "$aSmith, John$tOpera", "100", "1 ", "$aSmith, John.$tWorks.$lEnglish"},
       none,
       {{"100", "1 $aSmith, John."}, {"240", "10$aOpera."}, {"245", "10$aSomething else."}},
       0,
       {"100|1 |$aSmith, John.", "240|10|$aWorks.$lEnglish", "245|10|$aSomething else."},
       {"100|1 |$aSmith, John.$tOpera.|100|1 |$aSmith, John.$tWorks.$lEnglish",
        "240|10|$aOpera.|240|10|$aWorks.$lEnglish"}},
      {"name/title: a uniform title ending in arr. is added with its stop",
       {0, "100", "1 ", "$aSmith, John$tOpera", "100", "1 ", "$aSmith, John.$tOpera, arr."},
       none,
       {{"100", "1 $aSmith, John."}, {"245", "10$aOpera."}, {"650", " 0$aBirds."}},
       0,
       {"100|1 |$aSmith, John.", "240|10|$aOpera, arr.", "245|10|$aOpera.", "650| 0|$aBirds."},
       {}},
      {"name/title: Works. loses its stop",
       {0, "100", "1 ", "$aSmith, John$tOpera", "100", "1 ", "$aSmith, John.$tWorks."},
       none,
       {{"100", "1 $aSmith, John."}, {"245", "10$aOpera."}, {"650", " 0$aBirds."}},
       0,
       {"100|1 |$aSmith, John.", "240|10|$aWorks", "245|10|$aOpera.", "650| 0|$aBirds."},
       {}},
      {"a meeting's $b becomes $n",
       {0, "111", "2 ", "$aMeeting", "111", "2 ", "$aConference"},
       none,
       {{"245", "10$aDogs."}, {"611", "20$aMeeting$b(2nd)"}},
       0,
       {"245|10|$aDogs.", "611|20|$aConference$n(2nd)"},
       {}},
      {"a 630 gets a first indicator",
       {0, "130", " 0", "$aBible", "130", " 0", "$aBible (Vulgate)"},
       none,
       {{"245", "10$aDogs."}, {"630", " 0$aBible."}},
       0,
       {"245|10|$aDogs.", "630|00|$aBible (Vulgate)"},
       {}},
  };
  runScenarios(scenarios, &onFreshThread);
}

TEST_F(FendrixTest, RewrittenHeadingsKeepTheirControlSubfieldsIntact) {
  // One request is shared by the rows below that name it: only $a changes, from "Doe, John" to
  // "Doe, Jane".
  const Request jane{0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, Jane"};
  // A changed heading drops the field's own $0 and $1 and keeps $4, with the stop closing the name
  // ahead of the first $4. In the 800 the $4 is written before $t. A request $0 is written at the
  // end after the stop. A new heading differing only in letter case keeps the field's $0.
  const std::vector<Scenario> scenarios = {
      {"the old heading's $0 goes",
       jane, none,
       {{"245", "10$aDogs."}, {"700", "1 $aDoe, John$0http://id.loc.gov/authorities/names/n79021164"}},
       0,
       {"245|10|$aDogs.", "700|1 |$aDoe, Jane."},
       {}},
      {"the full stop before the first of two $4",
       jane, none,
       {{"245", "10$aDogs."}, {"700", "1 $aDoe, John$4aut$4ill"}},
       0,
       {"245|10|$aDogs.", "700|1 |$aDoe, Jane.$4aut$4ill"},
       {}},
      {"a 700 with $1 and $4",
       jane, none,
       {{"245", "10$aDogs."}, {"700", "1 $aDoe, John$1http://x.org/1$4aut"}},
       0,
       {"245|10|$aDogs.", "700|1 |$aDoe, Jane.$4aut"},
       {}},
      {"an 800 with numbering, $1 and $4 (the record object puts the $4 after the name)",
       jane, none,
       {{"245", "10$aDogs."}, {"800", "1 $aDoe, John$tPoems ;$vv. 3$1http://x.org/1$4aut"}},
       0,
       {"245|10|$aDogs.", "800|1 |$aDoe, Jane.$4aut$tPoems ;$vv. 3."},
       {}},
      {"a 650 without $2: its $0 goes, the stop ends the heading",
       {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"}, none,
       {{"245", "10$aDogs."}, {"650", " 0$aDogs$xHistory$0(DLC)sh1"}},
       0,
       {"245|10|$aDogs.", "650| 0|$aCanines$xHistory."},
       {}},
      {"the request's $0 replaces the old one; no stop joins it",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, Jane$0(X)n2"}, none,
       {{"245", "10$aDogs."}, {"600", "10$aDoe, John"}, {"700", "1 $aDoe, John$0(X)n1$4aut"}},
       0,
       {"245|10|$aDogs.", "600|10|$aDoe, Jane.$0(X)n2", "700|1 |$aDoe, Jane.$4aut$0(X)n2"},
       {}},
      {"the same heading in other words keeps its $0",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDOE, JOHN"}, none,
       {{"245", "10$aDogs."}, {"700", "1 $aDoe, John$0(X)n1"}},
       0,
       {"245|10|$aDogs.", "700|1 |$aDOE, JOHN.$0(X)n1"},
       {}},
  };
  runScenarios(scenarios, &onFreshThread);
}

// The test checks that result 1 leaves the record string byte for byte as the first call wrote it,
// and that another run keeps returning 1.
TEST_F(FendrixTest, ResultOneLeavesTheStringAndRunsAgainStayOne) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"});
    std::string record = bookRecord();
    // ASSERT stops this case if the first change fails, since the checks below need the rewritten
    // record.
    ASSERT_EQ(object.ChangeThisRecord(record), 0);
    // once copies the record as the first call rewrote it.
    const std::string once = record;
    // Setting the old field to the value setRequest already gave it repeats the same request. The
    // record now holds the new heading, so the second run finds nothing to match.
    object.setOldField(d("$aDogs"));
    EXPECT_EQ(object.ChangeThisRecord(record), 1);
    EXPECT_EQ(record, once);
  });
}

}  // namespace
