// The request analysis, the search tags, the comparison form of a heading, the thesaurus test
// of a field and the $v/$x variants.
#include <string>
#include <vector>

#include "corrlib/correction_engine_helpers.h"
#include "correction_request_support.h"

namespace {

using CorrectionReceiver2::State;

// Analyses the request alone and returns the analysis result (0 when it passed).
int analyse(FendrixClassUtf8& o) {
  // AnalyseRequest reports through its reference argument, so the result starts at 0 and stays 0
  // if nothing is written.
  std::int16_t result = 0;
  o.AnalyseRequest(result);
  return result;
}

// The first request gives "Dogs" with no subfield code, and the analysis stores it as $aDogs. The
// second request is an action-1 request with an empty new side. For that 100, the $w, $5 and
// trailing $x subfields are dropped, leaving "$aDoe, John,$d1900-".
TEST_F(FendrixTest, AnalysisRewritesTheOldHeading) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "Dogs", "650", " 0", "$aCanines"});
    ASSERT_EQ(analyse(object), 0);
    EXPECT_EQ(object.OldField(), d("$aDogs"));
    EXPECT_FALSE(State().AnalysisNeeded);

    setRequest(object, {1, "100", "1 ", "$aDoe, John,$wnnaa$d1900-$5DLC$xx", "", "", ""});
    ASSERT_EQ(analyse(object), 0);
    EXPECT_EQ(object.OldField(), d("$aDoe, John,$d1900-"));
    EXPECT_TRUE(State().PersonalNameHeading);
  });
}

// Under action 0, changing a $x heading into a $a heading, or a $a heading into a $v heading,
// fails with 20. A $x to $x change passes under action 0 but fails under action 3. Actions 1 and 2
// accept the $a to $v change. AnalysisNeeded is expected set exactly when the result is not 0.
TEST_F(FendrixTest, KindsOfOldAndNewHeadingMustFit) {
  struct Case {
    int action;
    const char* oldField;
    const char* newField;
    int expected;
  };
  const std::vector<Case> cases = {
      {0, "$xHistory", "$aHistory", 20}, {0, "$xHistory", "$xChronicles", 0}, {3, "$xHistory", "$xChronicles", 20},
      {0, "$aDogs", "$vMaps", 20},       {3, "$aDogs", "$vMaps", 20},         {1, "$aDogs", "$vMaps", 0},
      {2, "$aDogs", "$vMaps", 0},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(std::string(c.oldField) + " -> " + c.newField + " action " + std::to_string(c.action));
      FendrixClassUtf8 object;
      setRequest(object, {c.action, "650", " 0", c.oldField, "650", " 0", c.newField});
      EXPECT_EQ(analyse(object), c.expected);
      EXPECT_EQ(State().AnalysisNeeded, c.expected != 0);
    });
  }
  // The same 20 comes back through ChangeThisRecord, and the record string is compared with a
  // fresh bookRecord() to show it was left as it was.
  onFreshThread([] {  // through the driver, the record untouched
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "$xHistory", "650", " 0", "$aHistory"});
    std::string record = bookRecord();
    EXPECT_EQ(object.ChangeThisRecord(record), 20);
    EXPECT_EQ(record, bookRecord());
  });
}

// With geographic subdivisions on a 150 request, the analysis returns 22. On a 151 it passes, but
// the new subdivision is cleared and GeographicChange stays false.
TEST_F(FendrixTest, GeographicSubdivisionsFitOnlyX51Headings) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "150", " 0", "$aWine", "150", " 0", "$aWines"});
    object.setOldGeographicSubdivision(d("$zFrance"));
    object.setNewGeographicSubdivision(d("$zGaul"));
    EXPECT_EQ(analyse(object), 22);

    setRequest(object, {0, "151", " 0", "$aParis", "151", " 0", "$aParis (France)"});
    object.setNewGeographicSubdivision(d("$zGaul"));
    EXPECT_EQ(analyse(object), 0);
    EXPECT_EQ(object.NewGeographicSubdivision(), "");
    EXPECT_FALSE(State().GeographicChange);
  });
}

// The tuples are the descriptive cataloguing code, the subject system code and the expected
// SubjectFieldsOnly. Only n with n leaves it false; c with a and n with a set it.
TEST_F(FendrixTest, SubjectModeOfA150Heading) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"n", "n", false}, {"c", "a", true}, {"n", "a", true}};
  for (const auto& [descCat, subjectCode, subjectsOnly] : cases) {
    onFreshThread([&, &descCat = descCat, &subjectCode = subjectCode, &subjectsOnly = subjectsOnly] {
      SCOPED_TRACE(descCat + "/" + subjectCode);
      FendrixClassUtf8 object;
      setRequest(object, {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"});
      object.setAuthorityDescCatCode(descCat);
      object.setAuthoritySubjectSystemCode(subjectCode);
      ASSERT_EQ(analyse(object), 0);
      EXPECT_EQ(State().SubjectFieldsOnly, subjectsOnly);
    });
  }
}

// The switch stays on only when the old heading has a $t and the new one has none: dropping
// $tWorks keeps it, and keeping $tWorks clears it.
TEST_F(FendrixTest, AddedEntryForDroppedMainEntryNeedsAnOldTitleAndNoNewOne) {
  const std::vector<std::pair<std::string, bool>> cases = {{"$aDoe, John", true}, {"$aDoe, John$tWorks", false}};
  for (const auto& [newField, kept] : cases) {
    onFreshThread([&, &newField = newField, &kept = kept] {
      FendrixClassUtf8 object;
      setRequest(object, {0, "100", "1 ", "$aDoe, J.$tWorks", "100", "1 ", newField});
      object.setCreateAddedEntryForDroppedMainEntry(true);
      ASSERT_EQ(analyse(object), 0);
      EXPECT_EQ(object.CreateAddedEntryForDroppedMainEntry(), kept);
      EXPECT_FALSE(State().AnalysisNeeded);
    });
  }
}

// The $* subfields are pattern tokens. *Ax gives group A, code x, count 0, or-more. *v1+ reports
// group A as well, with count 1, or-more. A leading and trailing * on the text gives an inside
// match with wildcard and capture. Text ending in * without a leading one gives a start match with
// no wildcard flag. x0 excludes x. The key keeps only DOGS.
TEST_F(FendrixTest, MatchPatternTokensOfTheOldHeading) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {1, "650", " 0", "$aDogs$*Ax$*v1+$*a=*rare bre*$*b=Hist*$*x0", "", "", ""});
    ASSERT_EQ(analyse(object), 0);
    const PatternTokenList& p = State().OldPattern;
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p[0].Group, "A");
    EXPECT_EQ(p[0].Code, "x");
    EXPECT_EQ(p[0].Count, 0);
    EXPECT_TRUE(p[0].OrMore);
    EXPECT_EQ(p[1].Group, "A");
    EXPECT_EQ(p[1].Code, "v");
    EXPECT_EQ(p[1].Count, 1);
    EXPECT_TRUE(p[1].OrMore);
    EXPECT_EQ(p[2].Code, "a");
    EXPECT_TRUE(p[2].MatchInside);
    EXPECT_TRUE(p[2].HasWildcard);
    EXPECT_TRUE(p[2].Capture);
    EXPECT_EQ(p[3].Code, "b");
    EXPECT_TRUE(p[3].MatchStart);
    EXPECT_FALSE(p[3].HasWildcard);
    EXPECT_EQ(p[3].KeyLength, static_cast<std::int16_t>(p[3].TextKey.size()));
    EXPECT_TRUE(p[4].Excluded);  // "x0": the x subfields must not occur
    EXPECT_EQ(p[4].Code, "x");
    EXPECT_EQ(State().OldFieldKey, "DOGS");
  });
}

// The calling order sets OldField per record without Reset: the pattern is held once.
TEST_F(FendrixTest, PatternAnalysedForTwoRecordsHoldsItsTokensOnce) {
  // OldField is set again between the two records without Reset. A count of 1 shows the second
  // analysis replaced the token list instead of adding to it.
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "$aDogs$*Ax", "650", " 0", "$aCanines"});
    std::string record = bookRecord();
    object.ChangeThisRecord(record);
    object.setOldField(d("$aDogs$*Ax"));
    object.ChangeThisRecord(record);
    EXPECT_EQ(State().OldPattern.Count(), 1);
  });
}

// A new subject system code of c leaves SubjectSystemChange false, while zfast sets it and, with
// it, SubjectFieldsOnly.
TEST_F(FendrixTest, SubjectSystemChangeNeedsASourceInSubfield2) {
  const std::vector<std::pair<std::string, bool>> cases = {{"c", false}, {"zfast", true}};
  for (const auto& [newCode, change] : cases) {
    onFreshThread([&, &newCode = newCode, &change = change] {
      FendrixClassUtf8 object;
      setRequest(object, {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"});
      object.setAuthorityDescCatCode("n");
      object.setAuthoritySubjectSystemCode("a");
      object.setNewAuthoritySubjectSystemCode(newCode);
      ASSERT_EQ(analyse(object), 0);
      EXPECT_EQ(State().SubjectSystemChange, change);
      if (change) {
        EXPECT_TRUE(State().SubjectFieldsOnly);
      }
    });
  }
}

// X in the request tag stands for any hundreds digit. Bibliographic and authority records get
// different tag lists. With both SubjectFieldsOnly and NonSubjectsOnly set, the subject list 600
// wins. ChangeOnly651s reduces the list to 651 whatever the tag or record kind. X55 and 155 on a
// bibliographic record give an empty list, while 655 gives itself.
TEST_F(FendrixTest, SearchTagsByRecordKindAndSwitches) {
  struct Case {
    std::string tag;
    bool bibliographic;
    std::function<void(CorrectionRequestState&)> switches;
    std::string expected;
  };
  const auto none = [](CorrectionRequestState&) {};
  const std::vector<Case> cases = {
      {"X10", true, none, "110 111 410 411 610 611 710 711 810 811"},
      {"X10", false, none, "110 410 510"},
      {"100", true,
       [](auto& s) {
         s.SubjectFieldsOnly = true;
         s.NonSubjectsOnly = true;
       },
       "600"},
      {"100", true, [](auto& s) { s.NonSubjectsOnly = true; }, "100 400 700 800"},
      {"X55", true, none, ""},
      {"155", true, none, ""},
      {"655", true, none, "655"},
      {"130", true, none, "130 440 630 730"},
      {"130", false, none, "130 430 530"},
      {"650", false, [](auto& s) { s.TreatFormGenreAsTopical = true; }, "650 655"},
      {"450", false, [](auto& s) { s.TreatFormGenreAsTopical = true; }, "150 450 550"},
      {"X85", true, none, "600 610 611 630 650 651"},
      {"245", true, [](auto& s) { s.ChangeOnly651s = true; }, "651"},
      {"100", false, [](auto& s) { s.ChangeOnly651s = true; }, "651"},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.tag + (c.bibliographic ? " bibliographic" : " authority"));
      FendrixClassUtf8 object;
      // Reset runs first so that the case's switches are the only ones set when the tags are
      // built.
      object.Reset();
      c.switches(State());
      EXPECT_EQ(object.BuildSearchTags(c.tag, c.bibliographic), c.expected);
    });
  }
}

// Without the flag, text before the first delimiter is dropped, letters are upper-cased, $a's code
// is removed, and $d joins its neighbour with a blank. A $k becomes $t unless a $t follows, in
// which case it is joined with a blank. A second $t joins the first. LastWildcardSubfield counts
// subfields, so a * in the second subfield gives 2.
TEST_F(FendrixTest, ComparisonFormOfAHeading) {
  struct Case {
    std::string heading;
    bool all;
    std::string expected;
    int lastWildcard;
  };
  const std::vector<Case> cases = {
      {"Paris France", false, "PARIS FRANCE", 0},
      {"*", false, "", 1},
      {"$a*", false, "$a*", 1},
      {"ignored$aParis$zFrance", false, "PARIS$zFRANCE", 0},
      {"$aDoe$d1900", true, "$aDOE$d1900", 0},
      {"$aDoe$d1900", false, "DOE 1900", 0},
      {"$aBach$kSelections", false, "BACH$tSELECTIONS", 0},
      {"$aBach$kSelections$tSuites", false, "BACH SELECTIONS$tSUITES", 0},
      {"$aDoe$tWorks$tSelections", false, "DOE$tWORKS SELECTIONS", 0},
      {"$aDoe$d1900$tLetters$xCriticism", false, "DOE 1900$tLETTERS$xCRITICISM", 0},
      {"$aParis$z*$xHistory", false, "PARIS$z*$xHISTORY", 2},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.heading);
      FendrixClassUtf8 object;
      std::string heading = d(c.heading);
      bool all = c.all;
      // The flag pointer is passed only for the all cases; nullptr asks for the default form, in
      // which $d is joined as text.
      EXPECT_EQ(object.StandardFieldNormalization(heading, c.all ? &all : nullptr), d(c.expected));
      // The input heading must come back unchanged; only the return value carries the comparison
      // form.
      EXPECT_EQ(heading, d(c.heading));
      EXPECT_EQ(State().LastWildcardSubfield, c.lastWildcard);
    });
  }
}

// FieldFitsRequestThesaurus is static and reads the pass tag, indicators and genre source from the
// thread's state. An X in the pass indicators matches any value. A 655 with second indicator 7
// needs a $2 equal to the genre source. First indicator 2 fits 1 but 3 does not. An 810 pass
// leaves the pass indicators as XX.
TEST_F(FendrixTest, FieldsFitTheRequestThesaurus) {
  struct Case {
    const char* name;
    std::string passTag, passIndicators, passGenre;
    std::string tag, indicators, text;
    bool fits;
    std::string passIndicatorsAfter;
  };
  const std::vector<Case> cases = {
      {"655 $2 of the pass", "655", "X7", "fast", "655", "07", "$aMaps$2fast", true, "X7"},
      {"655 without $2", "655", "X7", "fast", "655", " 7", "$aMaps", false, "X7"},
      {"600 first 3 vs 1", "600", "10", "", "600", "30", "$aDoe", false, "10"},
      {"600 first 2 vs 1", "600", "10", "", "600", "20", "$aDoe", true, "10"},
      {"610 under X10", "X10", "1X", "", "610", "20", "$aBody", true, "1X"},
      {"first X", "650", "X0", "", "650", "40", "$aDogs", true, "X0"},
      {"second differs", "650", "X0", "", "650", "X7", "$aDogs", false, "X0"},
      {"810 relaxes the pass", "810", "X0", "", "810", "2 ", "$aBody", true, "XX"},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      object.Reset();
      CorrectionRequestState& s = State();
      s.PassOldTag = c.passTag;
      s.PassOldIndicators = c.passIndicators;
      // The genre source is set only when the case gives one, so the other cases see the value
      // left by Reset.
      if (!c.passGenre.empty()) s.PassGenreSource = c.passGenre;
      EXPECT_EQ(CorrectionEngine::FieldFitsRequestThesaurus(c.tag, c.indicators, d(c.text)), c.fits);
      EXPECT_EQ(s.PassOldIndicators, c.passIndicatorsAfter);
    });
  }
}

// With subject system code zfast and form/genre treated as topical, the driver leaves fast,
// without the leading z, as the pass genre source, which a 655 with $2fast then fits.
TEST_F(FendrixTest, TreatedGenreSourceComesFromTheOldThesaurus) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "150", " 0", "$aMaps", "150", " 0", "$aCharts"});
    object.setAuthoritySubjectSystemCode("zfast");
    object.setTreatFormGenreAsTopical(true);
    std::string record = bookRecord();
    EXPECT_EQ(object.ChangeThisRecord(record), 1);
    EXPECT_EQ(State().PassGenreSource, "fast");
    EXPECT_TRUE(CorrectionEngine::FieldFitsRequestThesaurus("655", "07", d("$aMaps$2fast")));
  });
}

// For $vMaps$xHistory the three variants run x/x, x/v, v/v, and the coded v/x is not among them.
// VxOnlyDifference accepts a variant only under the request's tag family, and rejects a $z
// standing where a $v or $x was.
TEST_F(FendrixTest, VxVariantsComeInOrderOfTheirCoding) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "$aDogs$vMaps$xHistory", "650", " 0", "$aCanines$vMaps$xHistory"});
    object.setOverlookSubfieldVXDifferences(true);
    ASSERT_EQ(analyse(object), 0);
    const auto& variants = State().VxVariants;
    ASSERT_EQ(variants.Count(), 3);
    EXPECT_EQ(variants[0], d("DOGS$xMAPS$xHISTORY"));
    EXPECT_EQ(variants[1], d("DOGS$xMAPS$vHISTORY"));
    EXPECT_EQ(variants[2], d("DOGS$vMAPS$vHISTORY"));
    EXPECT_TRUE(object.VxOnlyDifference("650", d("DOGS$xMAPS$xHISTORY")));
    EXPECT_FALSE(object.VxOnlyDifference("150", d("DOGS$xMAPS$xHISTORY")));
    EXPECT_FALSE(object.VxOnlyDifference("650", d("DOGS$zMAPS$xHISTORY")));

    // With sixteen $x subdivisions, BuildVxVariants raises error number 6 instead of returning
    // variants.
    std::string sixteen = "DOGS";
    for (int i = 0; i < 16; ++i) sixteen += d("$xA");
    EXPECT_EQ(raisedBy([&] { object.BuildVxVariants(sixteen); }).number, 6);
  });
}

}  // namespace
