// The record handed back: what a request removes, where a rewritten field stands, and the
// fields of the written record as a cataloguer reads them.
#include <algorithm>
#include <string>
#include <vector>

#include "correction_scenario_support.h"
#include "corrlib/correction_text.h"

namespace {

using namespace scenario_support;

// The fields of a written record in its directory's order, "tag|indicators|text" ("$" for the
// delimiter; control fields "tag|text").
std::vector<std::string> writtenFields(const std::string& record) {
  // A leader is 24 octets; with fewer there is nothing to read and the list stays empty.
  std::vector<std::string> out;
  if (record.size() < 24) return out;
  // Octets 12 to 16 of the leader give the base address where field data starts, and every
  // directory start offset counts from there.
  const std::size_t base = std::stoul(record.substr(12, 5));
  // Each directory entry is 12 octets from position 24, and a field terminator at base - 1 closes
  // the directory, so an entry is read only while it ends at or before that octet. With one field
  // the entry fills 24 to 35, the terminator sits at 36 and base is 37; p = 24 passes (36 <= 36)
  // and p = 36 stops the loop.
  for (std::size_t p = 24; p + 12 <= base - 1; p += 12) {
    // An entry is a 3-octet tag, a 4-digit length and a 5-digit start offset, each parsed with
    // std::stoul.
    const std::string tag = record.substr(p, 3);
    const std::size_t length = std::stoul(record.substr(p + 3, 4));
    const std::size_t start = std::stoul(record.substr(p + 7, 5));
    // The length counts the field's closing terminator, so length - 1 takes the text without it.
    std::string data = record.substr(base + start, length - 1);
    // The subfield delimiter, octet 1F, is shown as "$" to match the expected strings.
    for (char& c : data)
      if (c == '\x1f') c = '$';
    // Tags beginning 00 are control fields with no indicators. Every other field's first two
    // octets are split off as indicators, so an indicator-only field prints as "650| 0|".
    out.push_back(tag[0] == '0' && tag[1] == '0' ? tag + "|" + data : tag + "|" + data.substr(0, 2) + "|" + data.substr(2));
  }
  return out;
}

// One case for runWritten. The fields are input, result is the expected return of
// ChangeThisRecord, and written is the expected output of writtenFields.
struct WrittenCase {
  const char* name;
  Request request;
  // Runs after the request is set, so it can add options such as a series or subject system code;
  // an empty function is skipped.
  std::function<void(FendrixClassUtf8&)> extra;
  std::vector<marc_test::IsoField> fields;
  int result;
  std::vector<std::string> written;
  std::vector<std::string> log;  // empty: not checked
  std::string leader = marc_test::kBookLeader;
};

// Each case gets a new object in the "U" set, then its request, then its extra setup.
// ChangeThisRecord rewrites the string in place, and writtenFields reads it back through its
// directory, so the expected order is the directory's order.
void runWritten(const std::vector<WrittenCase>& cases, void (*onThread)(const std::function<void()>&)) {
  for (const WrittenCase& c : cases) {
    onThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      object.setCharacterSet("U");
      setRequest(object, c.request);
      if (c.extra) c.extra(object);
      std::string record = marc_test::isoRecord(c.leader, c.fields);
      EXPECT_EQ(object.ChangeThisRecord(record), c.result);
      EXPECT_EQ(writtenFields(record), c.written);
      if (!c.log.empty()) {
        EXPECT_EQ(logOf(object), c.log);
      }
    });
  }
}

// These two setups are shared by the cases below: series code "c" and subject system code "a".
const auto series = [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); };
const auto subjects = [](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode("a"); };

// A request of first number 1 with empty new parts removes. When the old heading starts with $a, a
// 650 beginning with it goes whole, its subdivisions included. An old heading of $xPsychology
// alone takes out only that subfield and leaves the field with its indicators.
TEST_F(FendrixTest, ARemovedHeadingTakesItsFieldWhole) {
  const std::vector<WrittenCase> cases = {
      {"the heading alone",
       {1, "150", " 0", "$aCanines", "", "", ""},
       none,
       {{"245", "10$aPets."}, {"650", " 0$aCanines$zRussia$vMaps."}, {"650", " 0$aCats."}},
       0,
       {"245|10|$aPets.", "650| 0|$aCats."},
       {"650| 0|$aCanines$zRussia$vMaps.|...|..|<entire field removed>"}},
      {"the heading with a subdivision",
       {1, "150", " 0", "$aCanines$xBehavior", "", "", ""},
       none,
       {{"245", "10$aPets."}, {"650", " 0$aCanines$xBehavior$vJuvenile literature."}},
       0,
       {"245|10|$aPets."},
       {"650| 0|$aCanines$xBehavior$vJuvenile literature.|...|..|<entire field removed>"}},
      {"the heading in the interposition engine, with its linked 880",
       {1, "150", " 0", "$aCanines$xBehavior", "", "", ""},
       [](FendrixClassUtf8& o) {
         // These two codes put the removal in the engine the case names, and the 650's linked 880
         // is removed along with it.
         o.setAuthorityDescCatCode("n");
         o.setAuthoritySubjectSystemCode("a");
       },
       {{"245", "10$aPets."}, {"650", " 0$6880-01$aCanines$zRussia$xBehavior."}, {"880", " 0$6650-01$aVern."}},
       0,
       {"245|10|$aPets."},
       {}},
      {"a removed subdivision: the field stays with its indicators",
       {1, "150", " 0", "$xPsychology", "", "", ""},
       none,
       {{"245", "10$aPets."}, {"650", " 0$aCanines$xPsychology$vJuvenile literature."}},
       0,
       {"245|10|$aPets.", "650| 0|$aCanines$vJuvenile literature."},
       {}},
  };
  runWritten(cases, &onFreshThread);
}

// A rewritten field keeps its position: the 650 stays between 245 and 700, the 830 stays before
// the 880s, and the middle of three 650s stays in the middle. The $6 links of the unchanged fields
// and their 880s are written as they came.
TEST_F(FendrixTest, ARewrittenFieldKeepsItsPlace) {
  const std::vector<WrittenCase> cases = {
      {"a replaced 650 before the 700 and the 880s",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       none,
       {{"001", "ocm1"}, {"100", "1 $6880-01$aDoe, John."}, {"245", "10$6880-02$aPets."}, {"650", " 0$aCanines."},
        {"700", "1 $aRoe, Jane."}, {"880", "1 $6100-01$aVern."}, {"880", "10$6245-02$aVern."}},
       0,
       {"001|ocm1", "100|1 |$6880-01$aDoe, John.", "245|10|$6880-02$aPets.", "650| 0|$aDogs.", "700|1 |$aRoe, Jane.",
        "880|1 |$6100-01$aVern.", "880|10|$6245-02$aVern."},
       {}},
      {"a rewritten 830 before the 880s",
       {0, "130", " 0", "$aAnnals of Rome", "130", " 0", "$aAnnals of ancient Rome"},
       series,
       {{"001", "ocm2"}, {"245", "10$6880-01$aPets."}, {"490", "1 $aAnnals of Rome ;$vv. 3"},
        {"830", " 0$aAnnals of Rome ;$vv. 3."}, {"880", "10$6245-01$aVern."}},
       0,
       {"001|ocm2", "245|10|$6880-01$aPets.", "490|1 |$aAnnals of Rome ;$vv. 3",
        "830| 0|$aAnnals of ancient Rome ;$vv. 3.", "880|10|$6245-01$aVern."},
       {}},
      {"a replaced 650 among others",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       subjects,
       {{"245", "10$aPets."}, {"650", " 0$aBirds."}, {"650", " 0$aCanines."}, {"650", " 0$aAnimals."},
        {"655", " 7$aFiction.$2lcgft"}},
       0,
       {"245|10|$aPets.", "650| 0|$aBirds.", "650| 0|$aDogs.", "650| 0|$aAnimals.", "655| 7|$aFiction.$2lcgft"},
       {}},
  };
  runWritten(cases, &onFreshThread);
}

// A field with second indicator 7 changes only when its $2 fits the subject system code. With "s"
// the $2sears field changes and $2fast is left. With "zfast" the $2fast field changes and $2sears
// is left. With "r" nothing matches and the result is 1.
TEST_F(FendrixTest, ASecondIndicatorSevenFieldBelongsToTheThesaurusOfItsSource) {
  // Builds a setup callback for one subject system code. The code is captured by value, so the
  // callback stays valid after this lambda returns.
  const auto system = [](std::string code) {
    return [code](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode(code); };
  };
  const std::vector<WrittenCase> cases = {
      {"a Sears request leaves a FAST heading",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       system("s"),
       {{"245", "10$aPets."}, {"650", " 7$aCanines.$2fast"}, {"650", " 7$aCanines.$2sears"}},
       0,
       {"245|10|$aPets.", "650| 7|$aCanines.$2fast", "650| 7|$aDogs.$2sears"},
       {}},
      {"an AAT request leaves a FAST place",
       {0, "151", " 0", "$aRome (Italy)", "151", " 0", "$aRoma (Italy)"},
       system("r"),
       {{"245", "10$aPets."}, {"651", " 7$aRome (Italy)$2fast"}},
       1,
       {"245|10|$aPets.", "651| 7|$aRome (Italy)$2fast"},
       {}},
      {"a request of another source changes its own headings only",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, Johnny"},
       system("zfast"),
       {{"245", "10$aPets."}, {"600", "17$aDoe, John.$2sears"}, {"600", "17$aDoe, John.$2fast"}},
       0,
       {"245|10|$aPets.", "600|17|$aDoe, John.$2sears", "600|17|$aDoe, Johnny.$2fast"},
       {}},
      {"the subdivision engine leaves a FAST heading",
       {0, "150", " 0", "$xHistory", "150", " 0", "$xHistoriography"},
       system("s"),
       {{"245", "10$aPets."}, {"650", " 7$aArt$xHistory.$2fast"}, {"650", " 7$aArt$xHistory.$2sears"}},
       0,
       {"245|10|$aPets.", "650| 7|$aArt$xHistory.$2fast", "650| 7|$aArt$xHistoriography.$2sears"},
       {}},
  };
  runWritten(cases, &onFreshThread);
}

// The stop written by the subdivision engine goes after the last subdivision and before the
// control subfields. In the second case the $0 that came before $2 is written after it. A removed
// subdivision leaves the stop on $aArt, ahead of $1.
TEST_F(FendrixTest, TheSubdivisionEngineClosesBeforeTheControlSubfields) {
  const std::vector<WrittenCase> cases = {
      {"before $2",
       {0, "150", " 0", "$xHistory", "150", " 0", "$xHistoriography"},
       [](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode("s"); },
       {{"245", "10$aPets."}, {"650", " 7$aArt$xHistory.$2sears"}},
       0,
       {"245|10|$aPets.", "650| 7|$aArt$xHistoriography.$2sears"},
       {}},
      {"before $0 and $2",
       {0, "150", " 0", "$xHistory", "150", " 0", "$xHistoriography"},
       [](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode("zfast"); },
       {{"245", "10$aPets."}, {"650", " 7$aArt$xHistory$0(OCoLC)fst01$2fast"}},
       0,
       {"245|10|$aPets.", "650| 7|$aArt$xHistoriography.$2fast$0(OCoLC)fst01"},
       {}},
      {"a removed subdivision",
       {1, "150", " 0", "$xHistory", "", "", ""},
       none,
       {{"245", "10$aPets."}, {"650", " 0$aArt$xHistory$1http://example.org/art"}},
       0,
       {"245|10|$aPets.", "650| 0|$aArt.$1http://example.org/art"},
       {}},
  };
  runWritten(cases, &onFreshThread);
}

// Under series code "c", an untraced 490 (first indicator 0) under the old title is made traced
// (1). An 830 with the new title is added, filing from its first character (second indicator 0)
// even when the 490 begins "The". When an 830 repeats the 490, the pair merges into one 440 whose
// second indicator 4 passes over "The ". An 880 linked to that 830 is relinked to the 440 and
// keeps its own indicators, and the result is 2.
TEST_F(FendrixTest, SeriesAndHeadingDetailsOfTheWrittenRecord) {
  const auto seriesAacr = [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); };
  // Old title "Chronicles", new title "Chronicles of Kent", both 130 with second indicator 0; the
  // first two rows share this request.
  const Request chronicles{0, "130", " 0", "$aChronicles", "130", " 0", "$aChronicles of Kent"};
  // A traced 490 made a 440 keeps $6880-01, and its 880 is relinked as 440-01 with the 440's
  // indicators, " 0" in place of "1 ". Under the romanization option the 100 and 700 keep the stop
  // before $0. An 800's $4 is written after $a, ahead of $t. Indicator-only fields stay in place
  // and are not logged. A lone 245 holding the old text gives result 1.
  const std::vector<WrittenCase> cases = {
      {"an article and the old title: the 830 files from its first character",
       chronicles, seriesAacr,
       {{"245", "10$aPets."}, {"490", "0 $aThe chronicles ;$vno. 12"}},
       0,
       {"245|10|$aPets.", "490|1 |$aThe chronicles ;$vno. 12", "830| 0|$aChronicles of Kent ;$vno. 12"},
       {}},
      {"the exact old title keeps its numbering",
       chronicles, seriesAacr,
       {{"245", "10$aPets."}, {"490", "0 $aChronicles ;$vno. 12"}},
       0,
       {"245|10|$aPets.", "490|1 |$aChronicles ;$vno. 12", "830| 0|$aChronicles of Kent ;$vno. 12"},
       {}},
      {"a merged 440 keeps the case after its article",
       {0, "130", " 0", "$aChronicles of Kent (Old)", "130", " 0", "$aChronicles of Kent"}, seriesAacr,
       {{"245", "10$aPets."}, {"490", "0 $aThe chronicles of Kent ;$vno. 2"},
        {"830", " 0$aChronicles of Kent (Old) ;$vno. 2."}},
       0,
       {"245|10|$aPets.", "440| 4|$aThe chronicles of Kent ;$vno. 2"},
       {}},
      {"a merged 440's 880 keeps its own nonfiling count",
       {0, "130", " 0", "$aChronicles of Kent (Old)", "130", " 0", "$aChronicles of Kent"}, seriesAacr,
       {{"245", "10$aPets."}, {"490", "0 $aThe chronicles of Kent ;$vno. 2"},
        {"830", " 0$6880-01$aChronicles of Kent (Old) ;$vno. 2."}, {"880", " 0$6830-01$aVern. ;$vno. 2"}},
       2,
       {"245|10|$aPets.", "440| 4|$6880-01$aThe chronicles of Kent ;$vno. 2", "880| 0|$6440-01$aVern. ;$vno. 2"},
       {}},
      {"a traced 490 made a 440 keeps its link, and its 880 takes the 440's indicators",
       {0, "130", " 0", "$aAnnals (Old)", "130", " 0", "$aAnnals"}, seriesAacr,
       {{"245", "10$aPets."}, {"490", "1 $6880-01$aAnnals ;$vv. 3"}, {"830", " 0$aAnnals (Old) ;$vv. 3."},
        {"880", "1 $6490-01$aVern. ;$vv. 3"}},
       0,
       {"245|10|$aPets.", "440| 0|$6880-01$aAnnals ;$vv. 3", "880| 0|$6440-01$aVern. ;$vv. 3"},
       {}},
      {"a romanized main entry with an identifier keeps its stop",
       {0, "100", "1 ", "$aTolstoy, Lev", "100", "1 ", "$aTolstoi, Lev"},
       [](FendrixClassUtf8& o) { o.setRomanizationChange(true); },
       {{"100", "1 $aTolstoy, Lev.$0http://example.org/n1"}, {"245", "10$aPets."},
        {"700", "1 $aTolstoy, Lev.$0http://example.org/n1"}},
       0,
       {"100|1 |$aTolstoi, Lev.$0http://example.org/n1", "245|10|$aPets.",
        "700|1 |$aTolstoi, Lev.$0http://example.org/n1"},
       {}},
      {"an 800 keeps its $4 (placed by the subfield-order rules)",
       {0, "100", "1 ", "$aDoe, John$tCollected works", "100", "1 ", "$aDoe, Jane$tCollected works"}, seriesAacr,
       {{"245", "10$aPets."}, {"490", "1 $aCollected works ;$vv. 2"},
        {"800", "1 $aDoe, John.$tCollected works ;$vv. 2.$4aut"}},
       0,
       {"245|10|$aPets.", "490|1 |$aCollected works ;$vv. 2", "800|1 |$aDoe, Jane$4aut$tCollected works ;$vv. 2."},
       {}},
      {"an indicator-only 650 stays where it stood",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"}, none,
       {{"245", "10$aPets."}, {"650", " 0"}, {"650", " 0$aCanines."}, {"651", " 0"}},
       0,
       {"245|10|$aPets.", "650| 0|", "650| 0|$aDogs.", "651| 0|"},
       {"650| 0|$aCanines.|650| 0|$aDogs."}},
      {"a record of a 245 alone is read",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"}, none,
       {{"245", "10$aCanines."}},
       1,
       {"245|10|$aCanines."},
       {}},
  };
  runWritten(cases, &onFreshThread);
}

// A record whose directory is one octet off a field, or whose field holds a terminator with
// text after it: the record handed back holds every field with its text, the changed heading
// rewritten, and the log names only that heading.
TEST_F(FendrixTest, ADamagedDirectoryLosesNoFieldOfTheRecordHandedBack) {
  // These input fields are shared by the damaged cases; for off(), index 0 is the 001, 1 the 245
  // and 3 the 650.
  const std::vector<marc_test::IsoField> fields = {
      {"001", "ocm1"}, {"245", "10$aPets."}, {"260", "  $aPlace :$bPub,$c2002."}, {"650", " 0$aCanines."}};
  // Every damaged form must come back as these four fields, with only the 650 rewritten.
  const std::vector<std::string> written = {"001|ocm1", "245|10|$aPets.", "260|  |$aPlace :$bPub,$c2002.",
                                            "650| 0|$aDogs."};
  // off builds the record with the directory length of field which altered by delta. The cases use
  // -1 and 1 on the first, second and last field.
  const auto off = [&fields](std::size_t which, int delta) {
    return marc_test::isoRecordWithLengthOff(marc_test::kBookLeader, fields, which, delta);
  };
  // Each case pairs a name with an input record and the fields expected back.
  const struct {
    const char* name;
    std::string record;
    std::vector<std::string> written;
  } cases[] = {
      {"one octet long, first", off(0, -1), written},
      {"one octet long, middle", off(1, -1), written},
      {"one octet long, last", off(3, -1), written},
      {"one octet short, first", off(0, 1), written},
      {"one octet short, middle", off(1, 1), written},
      {"one octet short, last", off(3, 1), written},
      {"a terminator inside a field",
       marc_test::isoRecord(marc_test::kBookLeader,
                            {{"001", "ocm1"}, {"245", "10$aPets."}, {"500", "  $aPart one\x1E$aPart two."}, {"650", " 0$aCanines."}}),
       {"001|ocm1", "245|10|$aPets.", "500|  |$aPart one$aPart two.", "650| 0|$aDogs."}},
  };
  // The terminator case expects the 500 back without its inner 1E octet, with the two $a joined in
  // one field.
  for (const auto& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      object.setCharacterSet("U");
      setRequest(object, {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"});
      std::string record = c.record;
      // Every case expects result 0 and exactly one log line, the 650 change.
      EXPECT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(writtenFields(record), c.written);
      EXPECT_EQ(logOf(object), std::vector<std::string>{"650| 0|$aCanines.|650| 0|$aDogs."});
    });
  }
}

// A record whose only field is a 245 is a record: read in every character set.
TEST_F(FendrixTest, ARecordOfA245AloneIsRead) {
  // The empty name leaves the object at its default set; the others are set explicitly.
  for (const char* set : {"", "U", "M", "V", "O"}) {
    onFreshThread([&] {
      SCOPED_TRACE(set);
      FendrixClassUtf8 object;
      if (*set != '\0') object.setCharacterSet(set);
      setRequest(object, {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"});
      // Each set reads the record under both leaders. The only field is a 245 holding "Canines",
      // which is not a 650, so the result is 1.
      for (const std::string& leader : {std::string(marc_test::kBookLeader), std::string(marc_test::kBookLeader8Bit)}) {
        std::string record = marc_test::isoRecord(leader, {{"245", "10$aCanines."}});
        EXPECT_EQ(object.ChangeThisRecord(record), 1) << leader;
      }
      // After action type 2 is set, a record whose 650 holds "Dogs" rather than the old "Canines"
      // and a record of a lone 245 both return 1.
      object.setActionType(2);
      std::string other = marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}, {"650", " 0$aDogs."}});
      EXPECT_EQ(object.ChangeThisRecord(other), 1);
      std::string alone = marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}});
      EXPECT_EQ(object.ChangeThisRecord(alone), 1);
    });
  }
}

// The 440 with a linked 880 becomes a traced 490 that keeps $6880-01, plus an unlinked 830 with
// the new title. The 880 is relinked as 490-01, and the result is 2.
TEST_F(FendrixTest, ALinked440MadeATracedStatementLogsThe490) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    object.setCharacterSet("U");
    setRequest(object, {0, "130", " 0", "$aAnnals (Old)", "130", " 0", "$aAnnals"});
    object.setAuthoritySeriesCode("c");
    std::string record = marc_test::isoRecord(
        marc_test::kBookLeader, {{"245", "10$aPets."}, {"440", " 4$6880-01$aThe annals (Old)"}, {"880", " 0$6440-01$aVern."}});
    EXPECT_EQ(object.ChangeThisRecord(record), 2);
    EXPECT_EQ(writtenFields(record), (std::vector<std::string>{"245|10|$aPets.", "490|1 |$6880-01$aThe annals (Old)",
                                                               "830| 0|$aAnnals.", "880| 0|$6490-01$aVern."}));
    const std::vector<std::string> log = logOf(object);
    // Looks for a log entry that starts with "440|" (rfind at position 0 is a prefix test) and
    // names 490 as its new tag; on failure the whole log is printed.
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("440|", 0) == 0 && e.find("|490|") != std::string::npos; }), log.end())
        << ::testing::PrintToString(log);
  });
}

// A request text that would break the record it goes into is refused with the property's
// error; the property keeps its value, and a record offered anyway is not changed by it.
TEST_F(FendrixTest, RequestTextsThatWouldBreakARecordAreRefused) {
  // characterSet defaults to "U"; the 8-bit checks set "V", "M" or "O".
  struct Case {
    const char* name;
    std::function<void(FendrixClassUtf8&)> set;
    std::string error;
    std::string characterSet = "U";
  };
  // In each error text an offending octet shows as <XX> in hex. Well-formed UTF-8, such as the
  // two-octet character before the surrogate or a whole C1 control, is quoted as given. A "#"
  // indicator gets an added note, and only the 8-bit sets refuse the octet FF.
  const std::vector<Case> cases = {
      {"NewField with a field terminator", [](auto& o) { o.setNewField(d("$aDo\x1egs")); },
       "Invalid value for NewField property ($aDo<1E>gs); holds a field or record terminator"},
      {"NewField with a record terminator", [](auto& o) { o.setNewField(d("$aDogs\x1d")); },
       "Invalid value for NewField property ($aDogs<1D>); holds a field or record terminator"},
      {"NewField with two delimiters", [](auto& o) { o.setNewField(d("$aDogs$$xBehavior")); },
       "Invalid value for NewField property ($aDogs$$xBehavior); a delimiter without a subfield code"},
      {"NewField ending in a delimiter", [](auto& o) { o.setNewField(d("$aDogs$x$")); },
       "Invalid value for NewField property ($aDogs$x$); a delimiter without a subfield code"},
      {"NewField with a blank code", [](auto& o) { o.setNewField(d("$aDogs$ x")); },
       "Invalid value for NewField property ($aDogs$ x); a delimiter without a subfield code"},
      {"NewIndicators with a delimiter", [](auto& o) { o.setNewIndicators(d("1$")); },
       "Invalid value for NewIndicators property (1$); an indicator is a blank, a digit or a lower-case letter (X "
       "keeps the field's own)"},
      {"NewIndicators with the documentation's blank", [](auto& o) { o.setNewIndicators("#0"); },
       "Invalid value for NewIndicators property (#0); an indicator is a blank, a digit or a lower-case letter (X "
       "keeps the field's own); \"#\" only shows a blank in documentation"},
      {"NewIndicators with a fill character and a capital", [](auto& o) { o.setNewIndicators("|A"); },
       "Invalid value for NewIndicators property (|A); an indicator is a blank, a digit or a lower-case letter (X "
       "keeps the field's own)"},
      {"NewIndicators with a capital", [](auto& o) { o.setNewIndicators("1A"); },
       "Invalid value for NewIndicators property (1A); an indicator is a blank, a digit or a lower-case letter (X "
       "keeps the field's own)"},
      {"NewIndicators of three", [](auto& o) { o.setNewIndicators("1xy"); },
       "Invalid value for NewIndicators property (1xy); length not 2"},
      {"NewIndicators of one", [](auto& o) { o.setNewIndicators("1"); },
       "Invalid value for NewIndicators property (1); length not 2"},
      {"NewGeographicSubdivision with a terminator", [](auto& o) { o.setNewGeographicSubdivision(d("$zParis\x1e")); },
       "Invalid value for NewGeographicSubdivision property ($zParis<1E>); holds a field or record terminator"},
      {"GeographicSubdivisionsComeAfter with two delimiters",
       [](auto& o) { o.setGeographicSubdivisionsComeAfter(d("$aArt$$")); },
       "Invalid value for GeographicSubdivisionsComeAfter property ($aArt$$); a delimiter without a subfield code"},
      {"an extension field with a terminator", [](auto& o) { o.AddMultipleExtension("650", " 0", d("$aArt\x1e")); },
       "Invalid value for Field in AddMultipleExtension ($aArt<1E>): holds a field or record terminator"},
      {"extension indicators with a delimiter", [](auto& o) { o.AddMultipleExtension("650", d(" $"), d("$aArt")); },
       "Invalid value for Indicators in AddMultipleExtension ( $): an indicator is a blank, a digit or a lower-case "
       "letter (X keeps the field's own)"},
      {"extension indicators with the documentation's blank",
       [](auto& o) { o.AddMultipleExtension("650", "#7", d("$aArt")); },
       "Invalid value for Indicators in AddMultipleExtension (#7): an indicator is a blank, a digit or a lower-case "
       "letter (X keeps the field's own); \"#\" only shows a blank in documentation"},
      {"NewField with a NUL", [](auto& o) { o.setNewField(d(std::string("$aDo\0gs", 7))); },
       "Invalid value for NewField property ($aDo<00>gs); holds a control character"},
      {"NewField with a tab", [](auto& o) { o.setNewField(d("$aDogs\t$xBehavior")); },
       "Invalid value for NewField property ($aDogs<09>$xBehavior); holds a control character"},
      {"NewField with an escape in UTF-8", [](auto& o) { o.setNewField(d("$a\x1b(NRus\x1b(B")); },
       "Invalid value for NewField property ($a<1B>(NRus<1B>(B); holds a control character"},
      {"NewField in Latin-1 in UTF-8", [](auto& o) { o.setNewField(d("$aCaf\xE9 dogs")); },
       "Invalid value for NewField property ($aCaf<E9> dogs); not well-formed UTF-8"},
      {"NewField cut inside a character", [](auto& o) { o.setNewField(d("$aCaf\xC3")); },
       "Invalid value for NewField property ($aCaf<C3>); not well-formed UTF-8"},
      {"NewField with a surrogate", [](auto& o) { o.setNewField(d("$aCaf\xC3\xA9 \xED\xA0\x80")); },
       "Invalid value for NewField property ($aCaf\xC3\xA9 <ED><A0><80>); not well-formed UTF-8"},
      {"NewGeographicSubdivision with a bell", [](auto& o) { o.setNewGeographicSubdivision(d("$zPar\x07is")); },
       "Invalid value for NewGeographicSubdivision property ($zPar<07>is); holds a control character"},
      {"GeographicSubdivisionsComeAfter with an overlong form",
       [](auto& o) { o.setGeographicSubdivisionsComeAfter(d("$aArt\xC0\xAF")); },
       "Invalid value for GeographicSubdivisionsComeAfter property ($aArt<C0><AF>); not well-formed UTF-8"},
      {"an extension field with a control character",
       [](auto& o) { o.AddMultipleExtension("650", " 0", d("$aArt\x01")); },
       "Invalid value for Field in AddMultipleExtension ($aArt<01>): holds a control character"},
      {"NewField with a C1 control in UTF-8", [](auto& o) { o.setNewField(d("$aDogs\xC2\x85" "cats")); },
       "Invalid value for NewField property ($aDogs\xC2\x85" "cats); holds a control character"},
      {"NewField with FF in the 8-bit set", [](auto& o) { o.setNewField(d("$aDogs\xFF")); },
       "Invalid value for NewField property ($aDogs<FF>); holds the octet FF, which the 8-bit sets do not use", "V"},
      {"NewCaption with a NUL", [](auto& o) { o.setNewCaption(std::string("Bd.\0", 4)); },
       "Invalid value for NewCaption property (Bd.<00>); holds a control character"},
      {"NewCaption with a field terminator in MARC-8", [](auto& o) { o.setNewCaption("Bd.\x1e"); },
       "Invalid value for NewCaption property (Bd.<1E>); holds a field or record terminator", "M"},
      {"a volume caption pair with a field terminator", [](auto& o) { o.AddVolumeCaptionEquivalent("v.=Bd.\x1e"); },
       "Invalid value (v.=Bd.<1E>) for volume caption equivalent (holds a field or record terminator)"},
      {"a volume caption pair with a C1 control", [](auto& o) { o.AddVolumeCaptionEquivalent("v.=Bd.\xC2\x9F"); },
       "Invalid value (v.=Bd.\xC2\x9F) for volume caption equivalent (holds a control character)"},
      {"IndirectForm with a NUL", [](auto& o) { o.setIndirectForm(d(std::string("$aEuro\0pe", 9))); },
       "Invalid value for IndirectForm property ($aEuro<00>pe); holds a control character"},
      {"IndirectForm with FF in the 8-bit set", [](auto& o) { o.setIndirectForm("Euro\xFFpe"); },
       "Invalid value for IndirectForm property (Euro<FF>pe); holds the octet FF, which the 8-bit sets do not use",
       "O"},
      {"DirectForm with a field terminator", [](auto& o) { o.setDirectForm("Paris\x1e"); },
       "Invalid value for DirectForm property (Paris<1E>); holds a field or record terminator"},
      {"DirectForm with a record terminator", [](auto& o) { o.setDirectForm("Paris\x1d"); },
       "Invalid value for DirectForm property (Paris<1D>); holds a field or record terminator", "V"},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      object.setCharacterSet(c.characterSet);
      // A removal request with no new tag or text, so the only texts before the setter runs are
      // those setRequest gave.
      setRequest(object, {0, "150", " 0", "$aCanines", "", "", ""});
      // texts() joins the five request texts, so one comparison shows that a refused setter left
      // all of them as they were.
      const auto texts = [&] {
        return object.NewField() + "|" + object.NewIndicators() + "|" + object.NewGeographicSubdivision() + "|" +
               object.GeographicSubdivisionsComeAfter() + "|" + object.NewCaption();
      };
      const std::string before = texts();
      // AnalysisNeeded is cleared first, so the check after the call shows that the refused setter
      // did not set it.
      CorrectionReceiver2::State().AnalysisNeeded = false;
      // raisedBy runs the setter and returns what it raised; every case here expects number 380
      // with source "Fendrix DLL".
      const RaisedError e = raisedBy([&] { c.set(object); });
      EXPECT_EQ(e.number, 380);
      EXPECT_EQ(e.source, "Fendrix DLL");
      EXPECT_EQ(e.description, c.error);
      EXPECT_FALSE(CorrectionReceiver2::State().AnalysisNeeded);
      EXPECT_EQ(texts(), before);
      // Refused extensions, caption pairs and indirect or direct forms must not be stored either.
      EXPECT_EQ(CorrectionReceiver2::State().Extensions.Count(), 0);
      EXPECT_EQ(CorrectionReceiver2::State().CaptionEquivalents.Count(), 0);
      EXPECT_EQ(CorrectionReceiver2::State().IndirectForms->Count() + CorrectionReceiver2::State().DirectForms->Count(),
                0u);
      const std::string original = marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aPets."}, {"650", " 0$aCanines."}});
      std::string record = original;
      // With new tag 150 and still no new text, the call returns 17 and leaves the record byte for
      // byte as built.
      object.setNewTag("150");
      EXPECT_EQ(object.ChangeThisRecord(record), 17);
      EXPECT_EQ(record, original);
    });
  }
}

// What is accepted: blanks, digits and lower-case letters as indicators and X (the field's own),
// pattern marks, MARC-8 escapes and 8-bit octets in the 8-bit sets, well-formed UTF-8 in UTF-8.
TEST_F(FendrixTest, RequestTextsThatFitARecordAreAccepted) {
  // Indicators accept blanks, digits, lower-case letters, X for the field's own, and the empty
  // string.
  onFreshThread([] {
    FendrixClassUtf8 object;
    for (const std::string& indicators : {std::string("  "), std::string("1 "), std::string(" 7"), std::string(""),
                                          std::string("XX"), std::string("x0")})
      EXPECT_EQ(raisedBy([&] { object.setNewIndicators(indicators); }).number, 0) << indicators;
    // In each 8-bit set NewField takes pattern marks, text with no delimiter, escape sequences and
    // the octet E2 followed by "e", which the UTF-8 checks above refuse.
    for (const char* set : {"V", "M", "O"}) {
      object.setCharacterSet(set);
      for (const std::string& field : {d("$aFine arts$*v"), d("$aArt$*A$v=Maps"), std::string("Dogs"),
                                       d("$a\x1b(NRus\x1b(B$d1900-"), d("$aCaf\xE2" "e dogs")})
        EXPECT_EQ(raisedBy([&] { object.setNewField(field); }).number, 0) << set << " " << field;
    }
    // In UTF-8 it takes two-octet, combining and four-octet characters, and the C1 controls C2 98
    // and C2 9C, though C2 85 and C2 9F are refused above.
    object.setCharacterSet("U");
    for (const std::string& field : {d("$aCaf\xC3\xA9 dogs"), d("$aPa\xCC\x84n\xCC\xA3ini"),
                                     d("$a\xE6\x97\xA5\xF0\x9F\x98\x80"), d("$a\xC2\x98The\xC2\x9C dogs")})
      EXPECT_EQ(raisedBy([&] { object.setNewField(field); }).number, 0) << field;
  });
}

// A text is checked against the set of its setter's time; a call whose set differs takes it into
// its own set first (the property then reads it so), or, when a character has no form there,
// refuses with 23 and leaves the record and the text as they were until the text or the set is
// set again.
TEST_F(FendrixTest, ARequestTextGivenUnderAnotherSetIsTakenIntoTheCallsSetOrRefusesTheCall) {
  // Each case sets one text under textSet and then calls under callSet. The result is 0 when the
  // text can be taken into callSet and 23 when it cannot.
  struct Case {
    const char* name;
    std::function<void(FendrixClassUtf8&)> setText;
    const char* textSet;
    const char* callSet;
    int result;           // 0 or 23
    std::string written;  // "$" for the delimiter: what the record holds after a result 0
  };
  const std::vector<Case> cases = {
      {"NewField with an ANSEL acute, into UTF-8", [](auto& o) { o.setNewField(d("$aCaf\xE2" "e dogs")); }, "V", "U", 0,
       "$aCafe\xCC\x81 dogs"},
      {"NewField with MARC-8 escapes, into UTF-8", [](auto& o) { o.setNewField(d("$a\x1b(NSobaki\x1b(B")); }, "M",
       "U", 0, "$a\xD1\x81\xD0\x9E\xD0\x91\xD0\x90\xD0\x9A\xD0\x98"},
      {"NewField in UTF-8, into MARC-8", [](auto& o) { o.setNewField(d("$aCaf\xC3\xA9 dogs")); }, "U", "M", 0,
       "$aCaf\xE2" "e dogs"},
      {"NewField in UTF-8, into the 8-bit set", [](auto& o) { o.setNewField(d("$aCaf\xC3\xA9 dogs")); }, "U", "V", 0,
       "$aCaf\xE2" "e dogs"},
      {"NewGeographicSubdivision with an ANSEL acute, into UTF-8",
       [](auto& o) { o.setNewGeographicSubdivision(d("$zQu\xE2" "ebec")); }, "M", "U", 0, ""},
      {"NewField with a character MARC-8 lacks", [](auto& o) { o.setNewField(d("$aDogs \xF0\x9F\x98\x80")); }, "U",
       "M", 23, ""},
      {"an extension field with a character the 8-bit set lacks",
       [](auto& o) { o.AddMultipleExtension("650", " 0", d("$aDogs \xF0\x9F\x98\x80")); }, "U", "V", 23, ""},
      {"NewField with an escape that begins no sequence", [](auto& o) { o.setNewField(d("$aDogs\x1b")); }, "M", "U",
       23, ""},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      // The leader follows the call's set: the book leader for "U", the 8-bit leader for the
      // others.
      const std::string original =
          marc_test::isoRecord(std::string(c.callSet) == "U" ? marc_test::kBookLeader : marc_test::kBookLeader8Bit,
                               {{"245", "10$aPets."}, {"650", " 0$aCanines$zQuebec."}});
      FendrixClassUtf8 object;
      object.setCharacterSet(c.textSet);
      setRequest(object, {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"});
      c.setText(object);
      // given keeps the texts as the setters stored them, before the set changes.
      const std::string given = object.NewField() + "|" + object.NewGeographicSubdivision();
      object.setCharacterSet(c.callSet);
      std::string record = original;
      EXPECT_EQ(object.ChangeThisRecord(record), c.result);
      // On 23 nothing is written or logged, and the texts keep their given form. The next call
      // fails the same way, and going back to the text's set lets the call past 23.
      if (c.result == 23) {
        EXPECT_EQ(record, original);
        EXPECT_EQ(object.LogMessageCount(), 0);
        EXPECT_EQ(object.NewField() + "|" + object.NewGeographicSubdivision(), given);
        EXPECT_EQ(object.ChangeThisRecord(record), 23);  // the next record too
        object.setCharacterSet(c.textSet);
        EXPECT_NE(object.ChangeThisRecord(record), 23);
        return;
      }
      // written passes through d() and must appear somewhere in the rewritten record.
      EXPECT_NE(record.find(d(c.written)), std::string::npos) << ::testing::PrintToString(record);
      // The properties read the texts in the call's set, and the next call takes them as they are.
      EXPECT_NE(object.NewField() + "|" + object.NewGeographicSubdivision(), given);
      // subfieldTextFault returns an empty string when the text has no fault for the set named by
      // its flag, here UTF-8 when CharacterSet() is "U".
      EXPECT_TRUE(CorrectionText::subfieldTextFault(object.NewField(), object.CharacterSet() == "U").empty());
      std::string again = original;
      // A second run on a fresh copy of the original must give a record equal to the first result.
      EXPECT_EQ(object.ChangeThisRecord(again), 0);
      EXPECT_EQ(again, record);
    });
  }
  // The request's other checks come first; a removal does not write its NewField.
  const std::string original =
      marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aPets."}, {"650", " 0$aCanines$zQuebec."}});
  onFreshThread([&] {
    FendrixClassUtf8 object;
    // A removal with an empty old field returns 15 before the NewField (set under the default set,
    // with an octet that is not UTF-8) is checked against "U".
    setRequest(object, {1, "150", " 0", "", "", "", ""});
    object.setNewField(d("$aCaf\xE9"));
    object.setCharacterSet("U");
    std::string record = original;
    EXPECT_EQ(object.ChangeThisRecord(record), 15);
    object.setOldField(d("$aCanines"));
    // Once the old field is "$aCanines" the removal returns 0, and its NewField does not lead to
    // 23.
    EXPECT_EQ(object.ChangeThisRecord(record), 0);
  });
}

}  // namespace
