// Consistency after a change, untraced series statements, volume renumbering, initial articles
// and series numbering.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "correction_scenario_support.h"

namespace {

using CorrectionReceiver2::RecordObject;
using CorrectionReceiver2::State;
using namespace scenario_support;

const std::string kAacrLeader = "00000nam a2200000 a 4500";

// Loads the record into the library's record object; answers the index of the first field
// with the tag (-1 when none).
std::int16_t load(const std::vector<marc_test::IsoField>& fields, const std::string& tag = "",
                  const std::string& leader = marc_test::kBookLeader) {
  Utf8MarcRecordClass& record = RecordObject();
  record.setMarcRecordIn(marc_test::isoRecord(leader, fields));
  if (tag.empty() || !record.FldFindFirst(tag, "")) return -1;
  return record.FldPointer();
}

struct ReconcileCase {
  const char* name;
  std::vector<marc_test::IsoField> fields;
  std::string changedTag;  // the field at lPtr is the first with this tag ("" for -1)
  std::string tag, indicators, text, article;
  std::vector<std::string> expected;
  bool linkedMissing = false;
  std::string leader = marc_test::kBookLeader;
};

TEST_F(FendrixTest, ReconcilingTheRecordAfterAChange) {
  const std::vector<ReconcileCase> cases = {
      {"a 130 repeating the title without its article goes; the 245 becomes the main entry",
       {{"130", "0 $aDogs."}, {"245", "14$aThe dogs."}, {"650", " 0$aDogs."}},
       "650", "650", " 0", "$aDogs.", "",
       {"245|04|$aThe dogs.", "650| 0|$aDogs."}},
      {"with second indicator 0 the article stays in the key",
       {{"130", "0 $aDogs."}, {"245", "10$aThe dogs."}, {"650", " 0$aDogs."}},
       "650", "650", " 0", "$aDogs.", "",
       {"130|0 |$aDogs.", "245|10|$aThe dogs.", "650| 0|$aDogs."}},
      {"$a, $n and $p form the key",
       {{"130", "0 $aAnnals.$nPart 2.$pLetters."}, {"245", "10$aAnnals.$nPart 2,$pLetters /$cby X."}},
       "245", "245", "10", "", "",
       {"245|00|$aAnnals.$nPart 2,$pLetters /$cby X."}},
      {"another part number keeps the 130",
       {{"130", "0 $aAnnals.$nPart 3."}, {"245", "10$aAnnals.$nPart 2."}},
       "245", "245", "10", "", "",
       {"130|0 |$aAnnals.$nPart 3.", "245|10|$aAnnals.$nPart 2."}},
      {"only the last $a counts",
       {{"130", "0 $aSecond."}, {"245", "10$aFirst ;$aSecond."}},
       "245", "245", "10", "", "",
       {"245|00|$aFirst ;$aSecond."}},
      {"a deleted 130 takes its 880",
       {{"130", "0 $6880-01$aDogs."}, {"245", "10$aDogs."}, {"880", "0 $6130-01$aDogz."}},
       "245", "245", "10", "", "",
       {"245|00|$aDogs."}},
      {"a 240 repeating the title goes with its 880; the 245 stays",
       {{"100", "1 $aDoe, John."}, {"240", "10$6880-01$aDogs."}, {"245", "10$aDogs."}, {"880", "10$6240-01$aDogz."}},
       "100", "100", "1 ", "$aDoe, John.", "",
       {"100|1 |$aDoe, John.", "245|10|$aDogs."}},
      {"equal 650s of one thesaurus: the other goes",
       {{"245", "10$aDogs."}, {"650", " 0$aDogs."}, {"650", " 0$aDogs$0(X)12."}},
       "650", "650", " 0", "$aDogs.", "",
       {"245|10|$aDogs.", "650| 0|$aDogs."}},
      {"a duplicate with a $6 sets the linked-field flag",
       {{"245", "10$aDogs."}, {"650", " 0$aDogs."}, {"650", " 0$6880-01$aDogs."}},
       "650", "650", " 0", "$aDogs.", "",
       {"245|10|$aDogs.", "650| 0|$aDogs."},
       true},
      {"equal 650s of two thesauri both stay",
       {{"245", "10$aDogs."}, {"650", " 0$aDogs."}, {"650", " 1$aDogs."}},
       "650", "650", " 0", "$aDogs.", "",
       {"245|10|$aDogs.", "650| 0|$aDogs.", "650| 1|$aDogs."}},
      {"second indicator 7 with other sources: both stay",
       {{"245", "10$aDogs."}, {"650", " 7$aDogs.$2fast"}, {"650", " 7$aDogs.$2gnd"}},
       "650", "650", " 7", "$aDogs.$2fast", "",
       {"245|10|$aDogs.", "650| 7|$aDogs.$2fast", "650| 7|$aDogs.$2gnd"}},
      {"second indicator 7 with the same source: a duplicate",
       {{"245", "10$aDogs."}, {"650", " 7$aDogs.$2fast"}, {"650", " 7$aDogs.$2fast"}},
       "650", "650", " 7", "$aDogs.$2fast", "",
       {"245|10|$aDogs.", "650| 7|$aDogs.$2fast"}},
      {"an 800 differing in $e, $w and $0 only",
       {{"245", "10$aDogs."}, {"800", "1 $aDoe, Jane.$tPoems."}, {"800", "1 $aDoe, Jane,$eeditor.$tPoems.$w(X)1$0(Y)2"}},
       "800", "800", "1 ", "$aDoe, Jane.$tPoems.", "",
       {"245|10|$aDogs.", "800|1 |$aDoe, Jane.$tPoems."}},
      {"830 and untraced 490 with ISSN and $v, AACR2: $x before $v",
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals ;$x1234-5678 ;$vv. 3"}, {"830", " 0$aAnnals ;$vv. 3."}},
       "830", "830", " 0", "$aAnnals ;$vv. 3.", "",
       {"245|10|$aDogs.", "440| 0|$aAnnals,$x1234-5678 ;$vv. 3"},
       false,
       kAacrLeader},
      {"the same under another cataloguing form: $x after $v",
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals ;$x1234-5678 ;$vv. 3"}, {"830", " 0$aAnnals ;$vv. 3."}},
       "830", "830", " 0", "$aAnnals ;$vv. 3.", "",
       {"245|10|$aDogs.", "440| 0|$aAnnals ;$vv. 3,$x1234-5678"}},
      {"no $v: the last subfield takes the comma; the article goes back in",
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals,$x1234-5678"}, {"830", " 0$aAnnals."}},
       "830", "830", " 0", "$aAnnals.", "The ",
       {"245|10|$aDogs.", "440| 4|$aThe Annals,$x1234-5678"}},
      {"an 830 with a link merged: its 880 stays and follows the 440; the article starts the $a",
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals,$x1234-5678"}, {"830", " 0$6880-05$aAnnals."},
        {"880", " 0$6830-05$aVern."}},
       "830", "830", " 0", "$6880-05$aAnnals.", "The ",
       {"245|10|$aDogs.", "440| 4|$6880-05$aThe Annals,$x1234-5678", "880| 0|$6440-05$aVern."}},
      {"an 830 without a link merged: the 440 keeps the 490's link",
       {{"245", "10$aDogs."}, {"490", "0 $6880-01$aAnnals"}, {"830", " 0$aAnnals."}, {"880", "0 $6490-01$aVern."}},
       "830", "830", " 0", "$aAnnals.", "",
       {"245|10|$aDogs.", "440| 0|$6880-01$aAnnals", "880| 0|$6440-01$aVern."}},
      {"both linked: the 440 keeps the 830's link, the 490's 880 goes",
       {{"245", "10$aDogs."}, {"490", "0 $6880-01$aAnnals"}, {"830", " 0$6880-02$aAnnals."},
        {"880", "0 $6490-01$aStatement."}, {"880", " 0$6830-02$aSeries."}},
       "830", "830", " 0", "$6880-02$aAnnals.", "",
       {"245|10|$aDogs.", "440| 0|$6880-01$aAnnals", "880| 0|$6440-01$aSeries."}},
      {"an 830 that a 440 already traces goes",
       {{"245", "10$aDogs."}, {"440", " 4$aThe annals ;$vv. 3"}, {"830", " 0$aAnnals ;$vv. 3."}},
       "830", "830", " 0", "$aAnnals ;$vv. 3.", "",
       {"245|10|$aDogs.", "440| 4|$aThe annals ;$vv. 3"}},
      {"its link goes over to the 440",
       {{"245", "10$aDogs."}, {"440", " 4$aThe annals ;$vv. 3"}, {"830", " 0$6880-01$aAnnals ;$vv. 3."},
        {"880", " 0$6830-01$aVern."}},
       "830", "830", " 0", "$6880-01$aAnnals ;$vv. 3.", "",
       {"245|10|$aDogs.", "440| 4|$6880-01$aThe annals ;$vv. 3", "880| 0|$6440-01$aVern."}},
      {"no position: the last field is skipped",
       {{"245", "10$aDogs."}, {"650", " 0$aDogs."}},
       "", "650", " 0", "$aDogs.", "",
       {"245|10|$aDogs.", "650| 0|$aDogs."}},
  };
  for (const ReconcileCase& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      const std::int16_t position = load(c.fields, c.changedTag, c.leader);
      object.ReconcileAfterChange(position, -1, c.tag, c.indicators, d(c.text), c.article);
      EXPECT_EQ(fieldsOfRecord(), c.expected);
      EXPECT_EQ(State().LinkedFieldMissing, c.linkedMissing);
    });
  }
}

TEST_F(FendrixTest, ChangedFieldsThatBecomeDuplicatesOrMergeWithTheStatement) {
  const std::vector<Scenario> scenarios = {
      {"the other 650 goes, the changed one stays",
       {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"},
       none,
       {{"245", "10$aDogs."}, {"650", " 0$aDogs."}, {"650", " 0$aCats."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aDogs."},
       {"650| 0|$aCats.|650| 0|$aDogs.", "650| 0|$aDogs.|...|..|<entire field removed>"}},
      {"each change meets the fields changed before it; of two equal fields the first goes, logged after the change",
       {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"},
       none,
       {{"245", "10$aDogs."}, {"650", " 0$aCats$xHistory."}, {"650", " 0$aCats$xHistory."}, {"650", " 0$aDogs."},
        {"650", " 0$aDogs."}, {"650", " 0$aCats."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aDogs$xHistory.", "650| 0|$aDogs.", "650| 0|$aDogs."},
       {"650| 0|$aCats$xHistory.|650| 0|$aDogs$xHistory.", "650| 0|$aCats$xHistory.|650| 0|$aDogs$xHistory.",
        "650| 0|$aDogs$xHistory.|...|..|<entire field removed>", "650| 0|$aCats.|650| 0|$aDogs.",
        "650| 0|$aDogs.|...|..|<entire field removed>"}},
      {"three equal headings replaced: one stays, the two changed before it are logged as removed",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       none,
       {{"245", "10$aPets."}, {"650", " 0$aCanines."}, {"650", " 0$aCanines."}, {"650", " 0$aCanines."}},
       0,
       {"245|10|$aPets.", "650| 0|$aDogs."},
       {"650| 0|$aCanines.|650| 0|$aDogs.", "650| 0|$aCanines.|650| 0|$aDogs.",
        "650| 0|$aDogs.|...|..|<entire field removed>", "650| 0|$aCanines.|650| 0|$aDogs.",
        "650| 0|$aDogs.|...|..|<entire field removed>"}},
      {"a changed duplicate with its 880: the 880 goes too and is logged",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       none,
       {{"245", "10$aPets."}, {"650", " 0$6880-01$aCanines."}, {"650", " 0$aCanines."}, {"880", " 0$6650-01$aVern."}},
       2,
       {"245|10|$aPets.", "650| 0|$aDogs."},
       {"650| 0|$aCanines.|650| 0|$aDogs.", "650| 0|$aCanines.|650| 0|$aDogs.",
        "650| 0|$6880-01$aDogs.|...|..|<entire field removed>",
        "880| 0|$6650-01$aVern.|...|..|<entire field removed>"}},
      {"an 830 equal to an untraced 490 is logged as changed, then deleted",
       {0, "130", " 0", "$aAnnals (Old)", "130", " 0", "$aAnnals"},
       [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); },
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals. Series 2 ;$x1234-5678 ;$vv. 3"},
        {"830", " 0$aAnnals (Old).$nSeries 2 ;$vv. 3."}},
       0,
       {"245|10|$aDogs.", "440| 0|$aAnnals.$nSeries 2,$x1234-5678 ;$vv. 3"},
       {"830| 0|$aAnnals (Old).$nSeries 2 ;$vv. 3.|830| 0|Field changed, then deleted because it's now a duplicate",
        "490|0 |$aAnnals. Series 2 ;$x1234-5678 ;$vv. 3|440| 0|$aAnnals.$nSeries 2,$x1234-5678 ;$vv. 3"},
       kAacrLeader},
  };
  runScenarios(scenarios, &onFreshThread);
}

// A record of many equal headings: each one the consistency pass removes has its entry, so the
// log accounts for every field that went.
TEST_F(FendrixTest, EveryChangedFieldRemovedAsADuplicateIsLogged) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    object.setCharacterSet("U");
    setRequest(object, {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"});
    constexpr int kFields = 3000;
    std::vector<marc_test::IsoField> fields = {{"245", "10$aPets."}};
    for (int i = 0; i < kFields; ++i) fields.push_back({"650", " 0$aCats."});
    std::string record = marc_test::isoRecord(marc_test::kBookLeader, fields);
    ASSERT_EQ(object.ChangeThisRecord(record), 0);
    EXPECT_EQ(fieldsOfRecord(), (std::vector<std::string>{"245|10|$aPets.", "650| 0|$aDogs."}));
    const std::vector<std::string> log = logOf(object);
    const auto entries = [&](const std::string& entry) { return std::count(log.begin(), log.end(), entry); };
    EXPECT_EQ(entries("650| 0|$aCats.|650| 0|$aDogs."), kFields);
    EXPECT_EQ(entries("650| 0|$aDogs.|...|..|<entire field removed>"), kFields - 1);
    EXPECT_EQ(log.size(), 2u * kFields - 1);
  });
}

TEST_F(FendrixTest, SeriesMergesKeepLinkedTextAndOneTracing) {
  const auto series = [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); };
  const Request old{0, "130", " 0", "$aAnnals (Old)", "130", " 0", "$aAnnals"};
  const std::vector<Scenario> scenarios = {
      {"the 830's 880 stays, linked to the 440",
       old, series,
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals. Series 2 ;$x1234-5678 ;$vv. 3"},
        {"830", " 0$6880-05$aAnnals (Old).$nSeries 2 ;$vv. 3."}, {"880", " 0$6830-05$aVern.$nSeries 2 ;$vv. 3."}},
       2,
       {"245|10|$aDogs.", "440| 0|$6880-05$aAnnals.$nSeries 2,$x1234-5678 ;$vv. 3",
        "880| 0|$6440-05$aVern.$nSeries 2 ;$vv. 3."},
       {}, kAacrLeader},
      {"a linked 440 made a traced statement: its 880 follows the 490",
       old, series,
       {{"245", "10$aDogs."}, {"440", " 4$6880-01$aThe annals (Old)"}, {"880", " 0$6440-01$aVern."}},
       2,
       {"245|10|$aDogs.", "490|1 |$6880-01$aThe annals (Old)", "880| 0|$6490-01$aVern.", "830| 0|$aAnnals."},
       {}},
      {"a statement the series step traced first: one 440, no 830",
       old, series,
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals ;$vv. 3"}, {"830", " 0$aAnnals (Old) ;$vv. 3."}},
       0,
       {"245|10|$aDogs.", "440| 0|$aAnnals ;$vv. 3"},
       {}, kAacrLeader},
  };
  runScenarios(scenarios, &onFreshThread);
}

TEST_F(FendrixTest, UntracedSeriesStatements) {
  const std::string folder = folder_.string();
  std::ofstream(folder + "/codes.cfg") << "[InitialArticles]\nTHE_\nLO_\n";
  const auto series = [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); };
  const Request annals{0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals of Rome"};
  const std::vector<Scenario> scenarios = {
      {"the old heading: traced 490 and an 830 without $v",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals ;$vv. 3"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aAnnals ;$vv. 3", "830| 0|$aAnnals of Rome ;$vv. 3"},
       {"490|0 |$aAnnals ;$vv. 3|490|1 |$aAnnals ;$vv. 3", "830| 0|$aAnnals of Rome ;$vv. 3|...|..|<new field added>"}},
      {"article, old title and numbering after ' ; '",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aThe annals ; no. 5"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aThe annals ; no. 5", "830| 0|$aAnnals of Rome ;$vno. 5"},
       {}},
      {"article, old title and $v: the numbering follows ' ;'",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aThe annals ;$vv. 7"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aThe annals ;$vv. 7", "830| 0|$aAnnals of Rome ;$vv. 7"},
       {}},
      {"the new heading after an article, $v before $x: the numbering loses its comma",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aThe Annals of Rome ;$vv. 3,$x1234-5678"}},
       0,
       {"245|10|$aDogs.", "440| 4|$aThe Annals of Rome,$x1234-5678 ;$vv. 3"},
       {}},
      {"old title followed by numbering, after an article",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aThe annals 12"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aThe annals 12", "830| 0|$aAnnals of Rome ;$v12"},
       {}},
      {"two statements: the second stays untraced in a new 490",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals ;$vv. 3$aBird studies"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aAnnals ;$vv. 3", "490|0 |$aBird studies", "830| 0|$aAnnals of Rome ;$vv. 3"},
       {"490|0 |$aAnnals ;$vv. 3$aBird studies|490|1 |$aAnnals ;$vv. 3",
        "830| 0|$aAnnals of Rome ;$vv. 3|...|..|<new field added>", "490|0 |$aBird studies|...|..|<new field added>"}},
      {"the new heading: a 440 with the ISSN",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals of Rome,$x1234-5678"}},
       0,
       {"245|10|$aDogs.", "440| 0|$aAnnals of Rome,$x1234-5678"},
       {"490|0 |$aAnnals of Rome,$x1234-5678|440| 0|$aAnnals of Rome,$x1234-5678"}},
      {"the new heading keeps the statement's numbering",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aAnnals of Rome ;$vv. 3"}},
       0,
       {"245|10|$aDogs.", "440| 0|$aAnnals of Rome ;$vv. 3"},
       {}},
      {"the new heading after an article, ISBD: $x before $v",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $aThe Annals of Rome ;$vv. 3$x1234-5678"}},
       0,
       {"245|10|$aDogs.", "440| 4|$aThe Annals of Rome,$x1234-5678 ;$vv. 3"},
       {}},
      {"a statement that begins with $6 is left alone",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "0 $6880-01$aAnnals"}},
       1,
       {},
       {}},
      {"a traced statement is passed over",
       annals, series,
       {{"245", "10$aDogs."}, {"490", "1 $aAnnals"}},
       1,
       {},
       {}},
      {"the 830 of an article and the old title files from its first character",
       annals,
       [folder](FendrixClassUtf8& o) {
         o.setCharacterSet("U");
         o.setAuthoritySeriesCode("c");
         o.setValidationConfigurationFilePath(folder);
       },
       {{"245", "10$aDogs."}, {"490", "0 $aL\xC3\xB8 annals"}},
       0,
       {"245|10|$aDogs.", "490|1 |$aL\xC3\xB8 annals", "830| 0|$aAnnals of Rome."},
       {},
       marc_test::kBookLeader},
      {"a UTF-8 article of the new heading counts characters, the title keeps its case",
       annals,
       [folder](FendrixClassUtf8& o) {
         o.setCharacterSet("U");
         o.setAuthoritySeriesCode("c");
         o.setValidationConfigurationFilePath(folder);
       },
       {{"245", "10$aDogs."}, {"490", "0 $aL\xC3\xB8 annals of Rome"}},
       0,
       {"245|10|$aDogs.", "440| 3|$aL\xC3\xB8 annals of Rome"},
       {},
       marc_test::kBookLeader},
  };
  runScenarios(scenarios, &onFreshThread);
}

TEST_F(FendrixTest, SeriesStepKeepsAResultCodeOfTenOrMore) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals of Rome"});
    object.setAuthoritySeriesCode("c");
    std::string record = unmatchedRecord();
    object.ChangeThisRecord(record);  // analyses the request
    std::int32_t position = load({{"245", "10$aDogs."}, {"490", "0 $aAnnals"}}, "490");
    std::string text = d("$aAnnals");
    std::int16_t code = 12;
    EXPECT_EQ(object.PrivateFendrix_Special490Handling(position, text, code), 12);
    EXPECT_EQ(code, 12);
    EXPECT_EQ(fieldsOfRecord(), (std::vector<std::string>{"245|10|$aDogs.", "490|1 |$aAnnals", "830| 0|$aAnnals of Rome."}));
    code = 1;
    position = load({{"245", "10$aDogs."}, {"490", "0 $aAnnals"}}, "490");
    EXPECT_EQ(object.PrivateFendrix_Special490Handling(position, text, code), 0);
  });
}

TEST_F(FendrixTest, RenumberingASeriesVolume) {
  struct Case {
    const char* tag;
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"830", "$aAnnals$vv. 12", "$aAnnals$vBd. 12."},
      {"440", "$aAnnals$vv. 12", "$aAnnals$vBd. 12"},
      {"830", "$aAnnals$vv. 12$x1234-5678", "$aAnnals$vBd. 12,$x1234-5678"},
      {"830", "$aAnnals$vv. 12$y1990", "$aAnnals$vBd. 12.$y1990"},
      {"830", "$aAnnals$vno. 12", "$aAnnals$vno. 12"},
      {"830", "$aAnnals", "$aAnnals"},
  };
  onFreshThread([&] {
    FendrixClassUtf8 object;
    std::string field = d("$aAnnals$vv. 12");
    CorrectionReceiver2::RenumberSeriesVolume("830", field);
    EXPECT_EQ(field, d("$aAnnals$vv. 12")) << "no captions: unchanged";
    CorrectionReceiver2::ParseCaption(State().OldCaptionPatterns, "v. 1");
    CorrectionReceiver2::ParseCaption(State().NewCaptionPatterns, "Bd. 1");
    for (const Case& c : cases) {
      field = d(c.text);
      CorrectionReceiver2::RenumberSeriesVolume(c.tag, field);
      EXPECT_EQ(field, d(c.expected)) << c.tag << " " << c.text;
    }
  });
}

TEST_F(FendrixTest, SeriesVolumeRenumberedInAMatchedSeriesField) {
  const std::vector<Scenario> scenarios = {
      {"an 830 takes the new caption",
       {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals of Rome"},
       [](FendrixClassUtf8& o) {
         o.setAuthoritySeriesCode("c");
         o.setOldCaption("v. 1");
         o.setNewCaption("Bd. 1");
       },
       {{"245", "10$aDogs."}, {"830", " 0$aAnnals ;$vv. 12."}},
       0,
       {"245|10|$aDogs.", "830| 0|$aAnnals of Rome ;$vBd. 12."},
       {}},
  };
  runScenarios(scenarios, &onFreshThread);
}

TEST_F(FendrixTest, InitialArticles) {
  const std::string folder = folder_.string();
  onFreshThread([&] {
    FendrixClassUtf8 object;
    struct Case {
      const char* key;
      const char* title;
      int count;
      bool expected;
      const char* article;
    };
    const std::vector<Case> builtIn = {
        {"LES CHATS", "Les chats", 4, true, "Les "},
        {"UNE CHATS", "Une chats", 4, false, ""},
        {"THE SERIES", "The series", 4, true, "The "},
        {"THESE SERIES", "These series", 4, false, ""},
        {"L AMOUR", "L'amour", 2, true, "L'"},
        {"ABCDEFGHIJ SERIES", "Abcdefghij series", 11, false, ""},
        {"THE SERIES", "The series", 0, false, ""},
    };
    for (const Case& c : builtIn) {
      std::string article;
      EXPECT_EQ(object.TestInitialArticle(c.key, c.title, article, c.count), c.expected) << c.key;
      if (c.expected) {
        EXPECT_EQ(article, c.article) << c.key;
      }
    }
    std::ofstream(folder + "/codes.cfg") << "[InitialArticles]\nEL_spanish\nABCDEFGHIJ_long\n";
    object.setValidationConfigurationFilePath(folder + "/");
    std::string article;
    EXPECT_TRUE(object.TestInitialArticle("EL CID", "El Cid", article, 3));
    EXPECT_EQ(article, "El ");
    article.clear();
    EXPECT_FALSE(object.TestInitialArticle("LES CHATS", "Les chats", article, 4)) << "built-ins replaced";
    article.clear();
    EXPECT_FALSE(object.TestInitialArticle("ABCDEFGHIJ X", "Abcdefghij x", article, 11)) << "ten characters";
    std::ofstream(folder + "/codes.cfg") << "[InitialArticles]\nLOS_spanish\n";
    object.Reset();
    article.clear();
    EXPECT_TRUE(object.TestInitialArticle("EL CID", "El Cid", article, 3)) << "Reset keeps the list";
    object.setValidationConfigurationFilePath(folder);
    article.clear();
    EXPECT_FALSE(object.TestInitialArticle("EL CID", "El Cid", article, 3)) << "reloaded";
    article.clear();
    EXPECT_TRUE(object.TestInitialArticle("LOS LOBOS", "Los lobos", article, 4));
  });
}

TEST_F(FendrixTest, SeriesNumberingAfterTheHeading) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    struct Case {
      const char* key;
      const char* title;
      int start;
      bool expected;
      const char* numbering;
    };
    const std::vector<Case> cases = {
        {"ANNALS NO 5", "Annals no. 5", 8, true, "no. 5"},
        {"ANNALS NO 5", "Annals ; no. 5", 8, true, "no. 5"},
        {"ANNALS 5", "Annals 5", 8, true, "5"},
        {"ANNALS A", "Annals A", 8, true, "A"},
        {"ANNALS SERIES", "Annals series", 8, false, ""},
        {"ANNALS 5 B", "Annals 5 B.", 8, true, "5 B."},
        {"ANNALS VOL 5", "Annals vol 5", 8, false, ""},
        {"ANNALS VOL 5", "Annals VOL 5", 8, true, "VOL 5"},
        {"ANNALS 5", "Annals 5", 1, false, ""},
        {"ANNALS5", "Annals5", 7, false, ""},
    };
    for (const Case& c : cases) {
      std::string numbering;
      EXPECT_EQ(object.TestSeriesNumbering(c.key, c.title, numbering, c.start), c.expected) << c.title;
      EXPECT_EQ(numbering, c.numbering) << c.title;
    }
  });
}

}  // namespace
