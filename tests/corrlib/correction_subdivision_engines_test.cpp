// The pattern matcher of floating subdivisions, the geographic-interposition engine and the
// subdivision-only engine.
#include <string>
#include <vector>

#include "correction_scenario_support.h"

namespace {

using CorrectionReceiver2::State;
using namespace scenario_support;

// A subject request of the kind that runs the interposition engine.
void subjectRequest(FendrixClassUtf8& o) {
  o.setAuthorityDescCatCode("n");
  o.setAuthoritySubjectSystemCode("a");
}

// PrivateFendrixHandleOldFloaters is called directly, as though the heading "$aArt" had just been
// matched. Each case gives the code of the next subfield and the text after it, and the request's
// old field carries the pattern after "$*".
TEST_F(FendrixTest, MatchPatternOnTheRestOfAField) {
  struct Case {
    const char* name;
    const char* pattern;  // "" for none
    // Code of the subfield that follows the heading; the case with nothing after the heading pairs
    // " " with an empty rest.
    const char* nextCode;
    // Text after that code, written with "$" for the delimiter and converted by d(); the matcher
    // takes what it accepts from the front of it.
    const char* rest;
    // Passed to setOverlookSubfieldVXDifferences, which lets an $x satisfy a $v pattern, as the
    // "interchange" case shows.
    bool overlook;
    // Expected return: 0 when the pattern accepts, 1 when it rejects.
    int result;
    // What the matcher took, with its codes and without the final stop, e.g. "$vPeriodicals" from
    // "Periodicals."; checked only when the result is 0.
    const char* skipped;
    // What is left of the rest, e.g. "History" after "v1" takes "$vPeriodicals" from
    // "Periodicals$xHistory."; the leftover subfield's code is not kept.
    const char* restAfter;
  };
  // Traced example: "2" accepts any code twice, so from $x "History$vPeriodicals$yTo 1900" it
  // takes "$xHistory$vPeriodicals" and leaves "To 1900". "v1" instead rejects
  // "Periodicals$vIndexes" because a second $v follows.
  const std::vector<Case> cases = {
      {"no pattern accepts and leaves the rest", "", "v", "Periodicals$xHistory", false, 0, "", "Periodicals$xHistory"},
      {"nothing after the heading rejects", "v0+", " ", "", false, 1, "", ""},
      {"zero or more $v takes them all", "v0+", "v", "Periodicals$vIndexes.", false, 0, "$vPeriodicals$vIndexes", ""},
      {"an excluded $x rejects", "x-", "x", "History", false, 1, "", "History"},
      {"an exact text", "v=Periodicals", "v", "Periodicals.", false, 0, "$vPeriodicals", ""},
      {"a prefix", "v=Period*", "v", "Periodicals.", false, 0, "$vPeriodicals", ""},
      {"a suffix", "v=*icals", "v", "Periodicals.", false, 0, "$vPeriodicals", ""},
      {"an inner part", "v=*iod*", "v", "Periodicals.", false, 0, "$vPeriodicals", ""},
      {"another text rejects", "v=Indexes", "v", "Periodicals.", false, 1, "", "Periodicals."},
      {"one $v followed by a second rejects", "v1", "v", "Periodicals$vIndexes", false, 1, "", "Periodicals$vIndexes"},
      {"one $v at the end accepts", "v1", "v", "Periodicals.", false, 0, "$vPeriodicals", ""},
      {"one $v leaves what follows", "v1", "v", "Periodicals$xHistory.", false, 0, "$vPeriodicals", "History"},
      {"$v and $x differ", "v1", "x", "History", false, 1, "", "History"},
      {"$v and $x interchange when overlooked", "v1", "x", "History", true, 0, "$xHistory", ""},
      {"two of any code", "2", "x", "History$vPeriodicals$yTo 1900", false, 0, "$xHistory$vPeriodicals",
       "To 1900"},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      const std::string pattern = c.pattern;
      // Without a pattern the old field is plain "$aArt"; with one it becomes e.g. "$aArt$*v0+".
      // Both headings are "$aArt" under tag 150, so only the pattern differs between cases.
      setRequest(object, {0, "150", " 0", pattern.empty() ? "$aArt" : "$aArt$*" + pattern, "150", " 0", "$aArt"});
      object.setOverlookSubfieldVXDifferences(c.overlook);
      std::int16_t analysis = 0;
      object.AnalyseRequest(analysis);
      // ASSERT_EQ leaves the lambda on a failed analysis, so the matcher is only reached after a
      // request that analysed to 0.
      ASSERT_EQ(analysis, 0);
      // current "a" and piece "ART" are the same in every case; only the code, the rest and the
      // overlook flag vary, and skipped and unused start empty.
      std::string code = c.nextCode, rest = d(c.rest), skipped, unused, current = "a", piece = "ART";
      EXPECT_EQ(object.PrivateFendrixHandleOldFloaters(current, code, piece, rest, skipped, unused), c.result);
      // On rejection skipped and rest go unchecked, though the rejecting cases still list the rest
      // they began with.
      if (c.result == 0) {
        EXPECT_EQ(skipped, d(c.skipped));
        EXPECT_EQ(rest, d(c.restAfter));
      }
      // The last output argument stays empty in every case, accepting or not.
      EXPECT_TRUE(unused.empty());
    });
  }
}

// The old field's "$*v0+" takes any run of $v after Art, and the new field's "$*v" writes them
// back behind "Fine arts". The "$xHistory" field also changes, while the bare "$aArt." stays
// because a pattern with nothing after the heading rejects, as in the matcher test.
TEST_F(FendrixTest, WholeHeadingWithMatchAndCarryOverPatterns) {
  const std::vector<Scenario> scenarios = {
      {"taken subdivisions are carried into the new field",
       {0, "150", " 0", "$aArt$*v0+", "150", " 0", "$aFine arts$*v"},
       none,
       {{"245", "10$aDogs."},
        {"650", " 0$aArt$vPeriodicals$vIndexes."},
        {"650", " 0$aArt$xHistory."},
        {"650", " 0$aArt."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aFine arts$vPeriodicals$vIndexes.", "650| 0|$aFine arts$xHistory.",
        "650| 0|$aArt."},
       {}},
  };
  runScenarios(scenarios, &onFreshThread);
}

// AppendCarriedSubfields appends the entries of State().SavedSubfields that the tokens accept.
// With Count 2 a single saved $v is not enough and nothing is appended; with Count 1 the same
// entry is written as "$vPeriodicals".
TEST_F(FendrixTest, CarriedSubfieldsNeedTheirQuantity) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    CorrectionRequestState& s = State();
    PatternToken& saved = s.SavedSubfields.Append();
    saved.Code = "v";
    saved.Text = "Periodicals";
    saved.Group = "A";
    PatternTokenList tokens;
    PatternToken& two = tokens.Append();
    two.Code = "v";
    two.Count = 2;
    two.Group = "A";
    std::string field = d("$aArt");
    object.AppendCarriedSubfields(field, tokens);
    EXPECT_EQ(field, d("$aArt"));
    // The second call finds the same saved entry, so the first call, which appended nothing, did
    // not use it up.
    tokens[0].Count = 1;
    object.AppendCarriedSubfields(field, tokens);
    EXPECT_EQ(field, d("$aArt$vPeriodicals"));
  });
}

// A saved entry's group "*" means it has no group. A token's group "*" takes an ungrouped entry or
// one whose group no token names, and a token naming a group takes only entries of that group.
TEST_F(FendrixTest, CarriedSubfieldsGoWhereTheirGroupIsNamed) {
  struct Saved {
    const char* code;
    const char* text;
    const char* group;
  };
  struct Token {
    const char* code;
    const char* group;
  };
  struct Case {
    const char* name;
    std::vector<Saved> saved;
    std::vector<Token> tokens;
    const char* field;
  };
  // Third case traced: the ungrouped token comes first and takes "Atlases". "Maps" of group "A"
  // waits for the token naming "A", so the field ends "$vAtlases$vMaps" though "Maps" was saved
  // first.
  const std::vector<Case> cases = {
      {"a group no token names goes to an ungrouped token", {{"v", "Maps", "A"}}, {{"v", "*"}}, "$aNew$vMaps"},
      {"any code of no group likewise", {{"v", "Maps", "A"}}, {{"*", "*"}}, "$aNew$vMaps"},
      {"a named group waits for its own token",
       {{"v", "Maps", "A"}, {"v", "Atlases", "*"}},
       {{"v", "*"}, {"v", "A"}},
       "$aNew$vAtlases$vMaps"},
      {"an ungrouped entry never goes to a grouped token", {{"v", "Atlases", "*"}}, {{"v", "A"}}, "$aNew"},
  };
  for (const Case& c : cases) {
    onFreshThread([&c] {
      FendrixClassUtf8 object;
      CorrectionRequestState& s = State();
      for (const Saved& saved : c.saved) {
        PatternToken& entry = s.SavedSubfields.Append();
        entry.Code = saved.code;
        entry.Text = saved.text;
        entry.Group = saved.group;
      }
      PatternTokenList tokens;
      for (const Token& token : c.tokens) {
        PatternToken& t = tokens.Append();
        t.Code = token.code;
        t.Group = token.group;
      }
      // Every case starts from "$aNew", so the expected field shows only what was appended behind
      // it.
      std::string field = d("$aNew");
      object.AppendCarriedSubfields(field, tokens);
      EXPECT_EQ(field, d(c.field)) << c.name;
    });
  }
}

// exhibitions turns "$xExhibitions" under Art into "$vExhibitions". By default the places between
// the parts go behind the new heading. The after step names "$aArt", so places stay right after
// Art: "$aArt$zFrance$zParis$xExhibitions." becomes "$aArt$zFrance$zParis$vExhibitions.".
TEST_F(FendrixTest, GeographicInterposition) {
  const Request exhibitions{0, "150", " 0", "$aArt$xExhibitions", "150", " 0", "$aArt$vExhibitions"};
  const auto after = [](FendrixClassUtf8& o) {
    subjectRequest(o);
    o.setGeographicSubdivisionsComeAfter(d("$aArt"));
  };
  // Each scenario gives a name, the request, a setup step, the input fields, the expected result,
  // the expected fields and expected log lines such as "old|new" or "old|...|..|<entire field
  // removed>".
  const std::vector<Scenario> scenarios = {
      {"places between the parts follow the new heading",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$zParis$xExhibitions."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zFrance$zParis."},
       {"650| 0|$aArt$zFrance$zParis$xExhibitions.|650| 0|$aArt$vExhibitions$zFrance$zParis."}},
      {"places go where the request puts them",
       exhibitions, after,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$zParis$xExhibitions."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$zFrance$zParis$vExhibitions."},
       {}},
      {"the old heading's $0 goes; the closing stop goes before a trailing $2",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$xExhibitions$0(DLC)sh1"},
        {"650", " 0$aArt$zItaly$xExhibitions$2local"}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zFrance.", "650| 0|$aArt$vExhibitions$zItaly.$2local"},
       {}},
      {"trailing places stay in the rest",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xExhibitions$zFrance."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zFrance."},
       {}},
      {"trailing places move with the request's place",
       exhibitions, after,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xExhibitions$zFrance."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$zFrance$vExhibitions."},
       {}},
      {"a first-order division travels with its place",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."},
        {"650", " 0$aArt$zSpain$xAutonomous communities$xExhibitions."},
        {"650", " 0$aArt$zSpain$xCatalonia$xExhibitions."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zSpain$xAutonomous communities.",
        "650| 0|$aArt$zSpain$xCatalonia$xExhibitions."},
       {}},
      {"no $a, another tag: untouched",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$xArt$xExhibitions."}, {"700", "1 $aArt$xExhibitions."}},
       1,
       {},
       {}},
      {"a name followed by dates is a longer heading",
       {0, "100", "1 ", "$aDoe, John$xCriticism", "100", "1 ", "$aDoe, Jane$xCriticism"}, subjectRequest,
       {{"245", "10$aDogs."}, {"600", "10$aDoe, John$xCriticism$d1900"}},
       1,
       {},
       {}},
      {"etc. keeps its stop before the rest, another word loses it",
       {0, "150", " 0", "$aArt$xExhibitions", "150", " 0", "$aArt$vCatalogs, etc."}, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xExhibitions$zFrance."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vCatalogs, etc.$zFrance."},
       {}},
      {"a final stop of the new heading goes before the rest",
       {0, "150", " 0", "$aArt$xExhibitions", "150", " 0", "$aArt$vExhibitions."}, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xExhibitions$zFrance."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zFrance."},
       {}},
      {"a $4 moves behind the full stop of its own field",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$xExhibitions$4xyz"}, {"650", " 0$aArt$zSpain$xExhibitions"}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zFrance.$4xyz", "650| 0|$aArt$vExhibitions$zSpain."},
       {}},
      {"deletion takes each match with its 880",
       {2, "150", " 0", "$aArt$xExhibitions", "", "", ""}, subjectRequest,
       {{"245", "10$aDogs."},
        {"650", " 0$6880-01$aArt$zFrance$xExhibitions."},
        {"650", " 0$aArt$xExhibitions."},
        {"880", " 0$6650-01$aArt$zFrancia$xExhibitions."}},
       0,
       {"245|10|$aDogs."},
       {"650| 0|$6880-01$aArt$zFrance$xExhibitions.|...|..|  <entire field removed>",
        "650| 0|$aArt$xExhibitions.|...|..|  <entire field removed>",
        "880| 0|$6650-01$aArt$zFrancia$xExhibitions.|...|..|<entire field removed>"}},
      {"removing the heading takes the field whole",
       {1, "150", " 0", "$aArt$xExhibitions", "", "", ""}, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$xExhibitions$vCatalogs."}},
       0,
       {"245|10|$aDogs."},
       {"650| 0|$aArt$zFrance$xExhibitions$vCatalogs.|...|..|<entire field removed>"}},
      {"an extension field is added after the rewritten one, once",
       exhibitions,
       [](FendrixClassUtf8& o) {
         subjectRequest(o);
         // The extension goes in after the rewritten 650 and is logged as a new field; the record
         // holds one matching 650, so it is added once.
         o.AddMultipleExtension("650", " 0", d("$aArt$vCatalogs"));
       },
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$xExhibitions."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vExhibitions$zFrance.", "650| 0|$aArt$vCatalogs."},
       {"650| 0|$aArt$zFrance$xExhibitions.|650| 0|$aArt$vExhibitions$zFrance.",
        "650| 0|$aArt$vCatalogs.|...|..|<new field added>"}},
      {"a rewritten field with a $6 answers 2",
       exhibitions, subjectRequest,
       {{"245", "10$aDogs."}, {"650", " 0$6880-01$aArt$zFrance$xExhibitions."}},
       2,
       {"245|10|$aDogs.", "650| 0|$6880-01$aArt$vExhibitions$zFrance."},
       {}},
  };
  // "Autonomous communities" after $zSpain counts with the place and moves with it, while the
  // Catalonia field stays as it was. A name heading followed by $d does not match, and a rewritten
  // field carrying $6 gives result 2.
  runScenarios(scenarios, &onFreshThread);
}

// A "*" in the request makes the call ask the client for a place form. The first ChangeThisRecord
// answers 24 when the indirect form is needed and 25 for the direct form, leaving the record as it
// was. Asked again with no answer, it answers 27 or 26.
TEST_F(FendrixTest, GeographicQuestionsStopAndAreAnswered) {
  struct Case {
    const char* name;
    Request request;
    std::vector<marc_test::IsoField> fields;
    int question, unanswered;
    std::string asked;  // "$" for the delimiter
    bool direct;        // the client answers the direct form
    std::string answer;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a direct place needs its indirect form",
       {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"},
       {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}},
       24, 27, "France", false, "France",
       "650| 0|$aArt$xExhibitions$zFrance."},
      {"an empty answer: no indirect form, the place goes in as it stands",
       {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"},
       {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}},
       24, 27, "France", false, "",
       "650| 0|$aArt$xExhibitions$zFrance."},
      {"an indirect pair needs its direct form",
       {0, "151", " 0", "$a*$xHistory", "151", " 0", "$a*$xHistory"},
       {{"245", "10$aDogs."}, {"651", " 0$aParis$xHistory$zFrance."}},
       25, 26, "Paris$France.", true, "Paris (France)",
       "651| 0|$aParis (France)$xHistory$zFrance."},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      const std::string original = marc_test::isoRecord(marc_test::kBookLeader, c.fields);
      {
        FendrixClassUtf8 object;
        setRequest(object, c.request);
        subjectRequest(object);
        std::string record = original;
        EXPECT_EQ(object.ChangeThisRecord(record), c.question);
        EXPECT_EQ(record, original);
        // When the indirect form is asked, the known direct form "France" is exposed through
        // DirectForm. When the direct form is asked, IndirectForm holds the indirect pair
        // "Paris$France.".
        EXPECT_EQ(c.direct ? object.IndirectForm() : object.DirectForm(), d(c.asked));
        EXPECT_EQ(object.ChangeThisRecord(record), c.unanswered);
      }
      {
        FendrixClassUtf8 object;  // a new object forgets the recorded forms
        setRequest(object, c.request);
        subjectRequest(object);
        std::string record = original;
        // The new object must meet the question again before the answer is set; the unchanged
        // record lets the same string be reused.
        EXPECT_EQ(object.ChangeThisRecord(record), c.question);
        // An empty indirect answer is accepted and the place goes in as it stands, giving
        // "$zFrance".
        if (c.direct) object.setDirectForm(c.answer);
        else object.setIndirectForm(c.answer);
        EXPECT_EQ(object.ChangeThisRecord(record), 0);
        // fieldsOfRecord lists the fields of the changed record; in these records the rewritten
        // field is the last one.
        EXPECT_EQ(fieldsOfRecord().back(), c.expected);
      }
    });
  }
}

// An answer that would break the record is refused and the question stays unanswered: the next
// call writes nothing of it (26 or 27, the recorded "NOPE"), and a sound answer then goes in.
TEST_F(FendrixTest, ARefusedGeographicAnswerLeavesTheQuestionOpen) {
  struct Case {
    const char* name;
    Request request;
    std::vector<marc_test::IsoField> fields;
    int question, unanswered;
    bool direct;
    std::string badAnswer, answer, expected;
  };
  const std::vector<Case> cases = {
      {"the indirect form",
       {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"},
       {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}},
       24, 27, false, std::string("Euro\0pe", 7), "Europe",
       "650| 0|$aArt$xExhibitions$zEurope."},
      {"the direct form",
       {0, "151", " 0", "$a*$xHistory", "151", " 0", "$a*$xHistory"},
       {{"245", "10$aDogs."}, {"651", " 0$aParis$xHistory$zFrance."}},
       25, 26, true, "Paris (France)\x1e", "Paris (France)",
       "651| 0|$aParis (France)$xHistory$zFrance."},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      // A new object reads "V" unless a set is named, so the record is built with the 8-bit
      // leader.
      const std::string original = marc_test::isoRecord(marc_test::kBookLeader8Bit, c.fields);
      FendrixClassUtf8 object;
      setRequest(object, c.request);
      subjectRequest(object);
      std::string record = original;
      EXPECT_EQ(object.ChangeThisRecord(record), c.question);
      const auto answer = [&](const std::string& text) {
        // raisedBy runs the setter and gives the number of the error it raised, 0 when none was
        // raised, as the sound answer shows.
        return raisedBy([&] { c.direct ? object.setDirectForm(text) : object.setIndirectForm(text); }).number;
      };
      // Each bad answer carries a control octet: the indirect one has an embedded NUL, kept
      // because the string is built with length 7, and the direct one ends in 0x1E. The setter
      // refuses both with 380.
      EXPECT_EQ(answer(c.badAnswer), 380);
      // The refused answer was not recorded, so the question stays open and the call gives the
      // unanswered code without touching the record.
      EXPECT_EQ(object.ChangeThisRecord(record), c.unanswered);
      EXPECT_EQ(record, original);
      EXPECT_EQ(answer(c.answer), 0);
      EXPECT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(fieldsOfRecord().back(), c.expected);
      // Nothing of the refused NUL may reach the record after the sound answer is written.
      EXPECT_EQ(record.find('\0'), std::string::npos);
    });
  }
}

// An answer given in UTF-8 goes into a record of another set in that set.
TEST_F(FendrixTest, AGeographicAnswerGoesIntoTheRecordInTheCallsSet) {
  // The answer is given in UTF-8 while "U" is named; then the set changes to "V" and an 8-bit
  // record is changed, so the written place must appear in that set's octets.
  onFreshThread([] {
    const std::vector<marc_test::IsoField> fields = {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}};
    FendrixClassUtf8 object;
    object.setCharacterSet("U");
    setRequest(object, {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"});
    subjectRequest(object);
    std::string record = marc_test::isoRecord(marc_test::kBookLeader, fields);
    // The first call, on a UTF-8 record, stops to ask for the indirect form.
    EXPECT_EQ(object.ChangeThisRecord(record), 24);
    object.setIndirectForm("\xC3\x89" "cole");
    object.setCharacterSet("V");
    record = marc_test::isoRecord(marc_test::kBookLeader8Bit, fields);
    EXPECT_EQ(object.ChangeThisRecord(record), 0);
    EXPECT_EQ(fieldsOfRecord().back(), "650| 0|$aArt$xExhibitions$z\xE2" "Ecole.");
    // Leader position 9 stays blank, the MARC 21 mark of a record not in Unicode, so writing the
    // answer did not relabel the record.
    EXPECT_EQ(record[9], ' ');
  });
}

// Old fields without $a match a subdivision wherever it stands. Action 0 replaces it, 1 removes
// only it, 2 deletes the field, and 3 builds a new heading from the matched part,
// "$aArt$xHistory." becoming "$aHistoriography$xArt.".
TEST_F(FendrixTest, SubdivisionOnly) {
  const Request history{0, "150", " 0", "$xHistory", "150", " 0", "$xHistoriography"};
  // The place request changes a $z and also a $g qualifier. In the 610 a comma goes in before the
  // following $x ("$gSlovakia,$xHistory."), while the 710 qualifier at the end of its field keeps
  // only its stop.
  const Request czech{0, "151", " 0", "$zCzechoslovakia", "151", " 0", "$zSlovakia"};
  // With follow, a $z standing before the matched subdivision moves behind the replacement, both
  // under action 0 and in a new heading under action 3.
  const auto follow = [](FendrixClassUtf8& o) { o.setGeographicSubdivisionCanFollow(true); };
  // With whole, "$zFrance" changes only where it is the sole place: "$zEurope$zFrance" and
  // "$zFrance$zParis" stay, and "$aWine$zFrance$xHistory." becomes "$aWine$zGaul$xHistory.".
  const auto whole = [](FendrixClassUtf8& o) { o.setChangeOnlyWholeGeographicSubdivision(true); };
  const std::vector<Scenario> scenarios = {
      {"a subdivision replaced",
       history, none,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xHistory$vPeriodicals."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$xHistoriography$vPeriodicals."},
       {"650| 0|$aArt$xHistory$vPeriodicals.|650| 0|$aArt$xHistoriography$vPeriodicals."}},
      {"a subdivision removed",
       {1, "150", " 0", "$xHistory", "", "", ""}, none,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xHistory$vPeriodicals."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$vPeriodicals."},
       {}},
      {"a place can follow the replacement",
       history, follow,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$xHistory."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$xHistoriography$zFrance."},
       {}},
      {"a new heading made from the matched part",
       {3, "150", " 0", "$xHistory", "150", " 0", "$aHistoriography"}, none,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xHistory."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aHistoriography$xArt."},
       {}},
      {"a new heading keeps a place that can follow",
       {3, "150", " 0", "$xHistory", "150", " 0", "$aHistoriography"}, follow,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$zFrance$xHistory."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aHistoriography$xArt$zFrance."},
       {}},
      {"a place also changes as a qualifier",
       czech, none,
       {{"245", "10$aDogs."},
        {"610", "20$aParty$gCzechoslovakia$xHistory."},
        {"650", " 0$aArt$zCzechoslovakia."},
        {"710", "2 $aParty$gCzechoslovakia."}},
       0,
       {"245|10|$aDogs.", "610|20|$aParty$gSlovakia,$xHistory.", "650| 0|$aArt$zSlovakia.",
        "710|2 |$aParty$gSlovakia."},
       {}},
      {"only whole geographic subdivisions",
       {0, "151", " 0", "$zFrance", "151", " 0", "$zGaul"}, whole,
       {{"245", "10$aDogs."},
        {"650", " 0$aArt$zEurope$zFrance."},
        {"650", " 0$aArt$zFrance$zParis."},
        {"650", " 0$aWine$zFrance$xHistory."}},
       0,
       {"245|10|$aDogs.", "650| 0|$aArt$zEurope$zFrance.", "650| 0|$aArt$zFrance$zParis.",
        "650| 0|$aWine$zGaul$xHistory."},
       {}},
      {"a field the thesaurus test rejects gets no qualifier step",
       czech, [](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode("a"); },
       {{"245", "10$aDogs."}, {"610", "27$aParty$gCzechoslovakia.$2fast"}},
       1,
       {},
       {}},
      {"a deletion answers 0",
       {2, "150", " 0", "$xHistory", "", "", ""}, none,
       {{"245", "10$aDogs."}, {"650", " 0$aArt$xHistory."}},
       0,
       {"245|10|$aDogs."},
       {"650| 0|$aArt$xHistory.|...|..|<entire field removed>"}},
      {"a rewritten 650 with a $6 answers 2",
       history, none,
       {{"245", "10$aDogs."}, {"650", " 0$6880-01$aArt$xHistory."}},
       2,
       {"245|10|$aDogs.", "650| 0|$6880-01$aArt$xHistoriography."},
       {}},
      {"a rewritten qualifier with a $6 answers 2",
       czech, none,
       {{"245", "10$aDogs."}, {"610", "20$6880-01$aParty$gCzechoslovakia."}},
       2,
       {"245|10|$aDogs.", "610|20|$6880-01$aParty$gSlovakia."},
       {}},
  };
  // Linked fields: a rewritten 650, or a 610 qualifier carrying "$6880-01", answers 2 with the
  // link kept, while a deletion answers 0.
  runScenarios(scenarios, &onFreshThread);
}

TEST_F(FendrixTest, ThreePlacesInARowFailTheCall) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "151", " 0", "$aNowhere", "151", " 0", "$aNowhere land"});
    object.setOldGeographicSubdivision(d("$zCzechoslovakia"));
    // Replacing the single $zCzechoslovakia with two places in front of the existing $zPrague
    // would put three places in a row, so the call raises 380 instead of writing the field.
    object.setNewGeographicSubdivision(d("$zCzech Republic$zBohemia"));
    const std::string original = marc_test::isoRecord(
        marc_test::kBookLeader,
        {{"245", "10$aDogs."}, {"651", " 0$aNowhere."}, {"650", " 0$aArt$zCzechoslovakia$zPrague."}});
    std::string record = original;
    const RaisedError error = raisedBy([&] { object.ChangeThisRecord(record); });
    EXPECT_EQ(error.number, 380);
    EXPECT_EQ(error.source, "Fendrix DLL");
    // The error description names the tag of the field that would have broken.
    EXPECT_NE(error.description.find("650"), std::string::npos);
    // The record is left exactly as given, and one log message is kept.
    EXPECT_EQ(record, original);
    EXPECT_EQ(object.LogMessageCount(), 1);
  });
}

}  // namespace
