// One field cut into heading forms, checked by the searches it hands on.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;
using Answer = RecordingFormSearcher::Answer;
using marc_test::IsoField;

struct Decomposed {
  RecordingFormSearcher searcher;
  std::vector<HeadingEntry> table;
  std::int16_t last = -1;
  std::int16_t bound = 0;
  std::int16_t resultIndex = -1;

  // The calls made for the field itself (a place search of the geographic forms is a 651).
  std::vector<OneFormSearch> own(const std::string& tag) const {
    std::vector<OneFormSearch> calls;
    for (const OneFormSearch& call : searcher.calls)
      if (call.Tag == tag) calls.push_back(call);
    return calls;
  }
};

// Loads a book record and decomposes its first field of the tag.
void decompose(V& v, Decomposed& run, const std::vector<IsoField>& fields, const std::string& tag,
               bool holdPlaces = true, const std::string& stopCode = "", bool stopAfterPlace = false) {
  v.setMarcRecordIn(marc_test::isoRecord(marc_test::kBookLeader8Bit, fields));
  ASSERT_TRUE(TA::RecordObject(v).FldFindFirst(tag, ""));
  TA::SetFormSearcher(v, &run.searcher);
  TA::NOBH(v, run.table, run.last, run.bound, stopCode, holdPlaces, run.resultIndex, stopAfterPlace);
}

TEST_F(VerificationTest, NameTitleFormsAtTheTitleAndComplete) {
  V v;
  Decomposed run;
  decompose(v, run, {{"100", "1 $aSmith, John,$d1950-$eauthor.$tWorks"}, {"245", "10$aBook."}}, "100");
  const auto calls = run.own("100");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].RoleTemplate, "d xn");
  EXPECT_EQ(calls[0].Raw, d + "aSmith, John,");
  EXPECT_EQ(calls[1].RoleTemplate, "t.xy");
  EXPECT_EQ(calls[1].Raw, d + "aSmith, John," + d + "d1950-");
  EXPECT_EQ(calls[1].Role, "d xn");
  EXPECT_EQ(calls[2].RoleTemplate, "t.xy");
  EXPECT_TRUE(calls[2].Complete);
  EXPECT_EQ(calls[2].Raw, d + "aSmith, John," + d + "d1950-" + d + "tWorks");
  EXPECT_EQ(calls[2].NormalizedForm, "SMITH JOHN 1950" + d + "tWORKS");
  for (const OneFormSearch& call : calls) {
    EXPECT_EQ(call.Status, "1");
    EXPECT_EQ(call.UseCode, "0");
    EXPECT_EQ(call.IndirectMarker, " ");
  }
}

TEST_F(VerificationTest, NoPartialFormLongerThanTheKeyColumnIsBuilt) {
  // $aAn and 400 $xH: the partial forms "AN", "AN H", ... up to the key of 300 octets (149 $x).
  std::string field = " 0$aAn";
  for (int i = 0; i < 400; ++i) field += "$xH";
  V v;
  Decomposed run;
  decompose(v, run, {{"245", "10$aBook."}, {"650", field}}, "650");
  const auto calls = run.own("650");
  ASSERT_EQ(calls.size(), 151u);
  EXPECT_EQ(calls[149].NormalizedForm.size(), 2 + 149 * 3u);
  EXPECT_FALSE(calls[149].Complete);
  EXPECT_TRUE(calls.back().Complete) << "the whole heading is still handed on";
  EXPECT_EQ(calls.back().NormalizedForm.size(), 2 + 400 * 3u);
}

TEST_F(VerificationTest, PlaceHeldOrWalkedInASubjectHeading) {
  const std::vector<IsoField> fields{{"245", "10$aBook."}, {"650", " 0$aArt$zFrance$xHistory."}};
  {
    V v;
    Decomposed run;
    decompose(v, run, fields, "650", true);
    const auto calls = run.own("650");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].RoleTemplate, "x-sy");
    EXPECT_EQ(calls[0].Raw, d + "aArt");
    EXPECT_EQ(calls[0].Status, "1");
    EXPECT_TRUE(calls[1].Complete);
    EXPECT_EQ(calls[1].Raw, d + "aArt" + d + "xHistory.");
    EXPECT_EQ(calls[1].Status, "8");
    EXPECT_EQ(calls[1].IndirectMarker, "#");
    for (const OneFormSearch& call : calls) {
      EXPECT_EQ(call.SubjectSystem, "a");
      EXPECT_EQ(call.SourceCode, "lcsh");
      EXPECT_EQ(call.UseCode, "1");
    }
  }
  {
    V v;
    Decomposed run;
    decompose(v, run, fields, "650", false);
    EXPECT_EQ(run.searcher.raws(), (std::vector<std::string>{d + "aArt", d + "aArt" + d + "zFrance",
                                                             d + "aArt" + d + "zFrance" + d + "xHistory."}));
    EXPECT_TRUE(run.searcher.calls[0].GeographicFollows);
    // Made as $z arrives (text follows it), then as the final $x arrives.
    EXPECT_TRUE(run.searcher.calls[0].NotFinal);
    EXPECT_FALSE(run.searcher.calls[1].NotFinal);
    EXPECT_EQ(run.last, 2);
  }
  {
    V v;
    Decomposed run;
    decompose(v, run, fields, "650", false, "", true);
    EXPECT_EQ(run.searcher.raws(), (std::vector<std::string>{d + "aArt", d + "aArt" + d + "zFrance"}));
  }
}

TEST_F(VerificationTest, SubjectFieldsOfInterestAndTheirSystems) {
  struct Case {
    std::string indicators, list, equivalent, field;
    std::size_t calls;
    std::string system, source;
  } cases[] = {
      {" 7", "0//2", "", "$aArt.$2local", 0, "", ""},
      {" 7", "*", "", "$aArt.$2local", 1, "z", "local"},
      {" 7", "7aat", "", "$aArt.$2aat", 1, "r", "aat"},
      {" 7", "7aat", "", "$aArt.$2sears", 0, "", ""},
      {" 7", "*", "", "$aArt.", 0, "", ""},
      {" 0", "", "", "$aArt.", 0, "", ""},
      {" 2", "*", "", "$aArt.", 1, "c", "mesh"},
      {" 2", "0//2", "", "$aArt.", 1, "c", "mesh"},
      {" 1", "0//2", "", "$aArt.", 0, "", ""},
      {" 4", "*", "q", "$aArt.", 1, "q", "---"},
      {" 4", "*", "", "$aArt.", 1, "a", "---"},
      {" 9", "*", "", "$aArt.", 0, "", ""},
  };
  for (const Case& c : cases) {
    V v;
    v.setSubjectIndicatorsOfInterest(c.list);
    v.setEquivalentFor6xxInd4(c.equivalent);
    Decomposed run;
    decompose(v, run, {{"245", "10$aBook."}, {"650", c.indicators + c.field}}, "650");
    SCOPED_TRACE(c.indicators + " " + c.list + " " + c.field);
    ASSERT_EQ(run.searcher.calls.size(), c.calls);
    if (c.calls == 0) continue;
    EXPECT_EQ(run.searcher.calls[0].SubjectSystem, c.system);
    EXPECT_EQ(run.searcher.calls[0].SourceCode, c.source);
  }
}

TEST_F(VerificationTest, FirstOrderDivisionBeforeAHeldPlace) {
  V v;
  Decomposed run;
  decompose(v, run, {{"245", "10$aBook."}, {"650", " 0$aEducation$zCanada$xProvinces."}}, "650");
  const auto calls = run.own("650");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Raw, d + "aEducation" + d + "xProvinces.");
  EXPECT_EQ(calls[0].NormalizedForm, "EDUCATION" + d + "xPROVINCES");
  EXPECT_EQ(calls[0].UnsearchedCode, -12);
  EXPECT_EQ(calls[0].SourceCode, "x");
  EXPECT_TRUE(calls[0].GeographicFollows);
  EXPECT_TRUE(calls[1].Complete);
  EXPECT_EQ(calls[1].Raw, d + "aEducation");
  EXPECT_EQ(calls[1].UnsearchedCode, 0);
}

TEST_F(VerificationTest, TitleFormsUnderTheMainEntry) {
  struct Case {
    std::vector<IsoField> fields;
    std::string tag;
    std::vector<std::string> raws;
    std::string status, searchedTag;
  } cases[] = {
      {{{"245", "10$aBook /$cby me."}}, "245", {}, "", ""},
      {{{"130", " 0$aBible."}, {"245", "10$aBook."}}, "245", {}, "", ""},
      {{{"100", "1 $aSmith, John."}, {"245", "14$aThe book /$cby me."}},
       "245",
       {d + "aSmith, John." + d + "tBook /"},
       "5",
       "100"},
      {{{"100", "1 $aSmith, John (Fl.)"}, {"240", "10$aWorks."}, {"245", "10$aBook."}},
       "240",
       {d + "aSmith, John (Fl.).", d + "aSmith, John (Fl.)." + d + "tWorks."},
       "4",
       "100"},
      {{{"240", "10$aWorks."}, {"245", "10$aBook."}}, "240", {d + "aWorks."}, "1", "130"},
  };
  for (const Case& c : cases) {
    V v;
    Decomposed run;
    decompose(v, run, c.fields, c.tag);
    SCOPED_TRACE(c.fields.back().data);
    EXPECT_EQ(run.searcher.raws(), c.raws);
    for (const OneFormSearch& call : run.searcher.calls) {
      EXPECT_EQ(call.Status, c.status);
      EXPECT_EQ(call.Tag, c.searchedTag);
    }
    if (c.tag == "240") {
      EXPECT_EQ(TA::StoredUniformTitle(v), c.raws.back());
    }
  }
}

TEST_F(VerificationTest, SeriesNameTitleUseCodesAndNumbering) {
  V v;
  Decomposed run;
  decompose(v, run, {{"245", "10$aBook."}, {"800", "1 $aSmith, John.$tSeries ;$v3."}}, "800");
  const auto& calls = run.searcher.calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Raw, d + "aSmith, John.");
  EXPECT_EQ(calls[0].UseCode, "0");
  EXPECT_EQ(calls[1].Raw, d + "aSmith, John." + d + "tSeries ;");
  EXPECT_EQ(calls[1].UseCode, "2");
  EXPECT_EQ(calls[1].SubfieldV, "3.");
  EXPECT_TRUE(calls[1].Complete);
}

TEST_F(VerificationTest, ResultIndexOfTheStopCode) {
  V v;
  Decomposed run;
  run.searcher.answers = {{0, "0"}};  // the topic alone was seen before: nothing appended
  decompose(v, run, {{"245", "10$aBook."}, {"650", " 0$aArt$xHistory$xStudy$xCriticism."}}, "650", false, "x");
  // The form ending $xHistory lands at 0, which is still below 1; the next one ending in $x wins.
  EXPECT_EQ(run.resultIndex, 1);
  EXPECT_EQ(run.table[1].Raw, d + "aArt" + d + "xHistory" + d + "xStudy");
}

TEST_F(VerificationTest, PlaceOfAMeetingOrBodySearchedAsAPlaceThenAsABody) {
  const std::vector<IsoField> fields{{"245", "10$aBook."}, {"610", "20$aSociete X$cParis, France"}};
  for (const std::string corporateResult : {"0", "+"}) {
    V v;
    Decomposed run;
    run.searcher.answers = {{-1, "0"}, {-1, "0"}, {-1, "0"}, {-1, corporateResult}};
    decompose(v, run, fields, "610");
    const auto places = run.own("651");
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].Raw, d + "aParis (France)");
    EXPECT_EQ(places[0].NormalizedForm, "PARIS FRANCE");
    EXPECT_EQ(places[0].Indicators, " 0");
    EXPECT_EQ(places[0].Status, "9");
    EXPECT_EQ(places[0].UseCode, "1");
    ASSERT_EQ(run.searcher.calls.size(), 4u);
    const OneFormSearch& corporate = run.searcher.calls[3];
    EXPECT_EQ(corporate.Tag, "610");
    EXPECT_EQ(corporate.Indicators, "20");
    EXPECT_EQ(corporate.UseCode, "0");
    EXPECT_EQ(run.last, 2);  // one entry for the place
    EXPECT_EQ(run.table[2].AuthorityResults, corporateResult);
  }
  // A place that is a problem: the body's form takes the place entry's slot.
  V v;
  Decomposed run;
  run.searcher.answers = {{-1, "0"}, {-1, "0"}, {-1, "?"}, {-1, "+"}};
  decompose(v, run, fields, "610");
  ASSERT_EQ(run.searcher.calls.size(), 4u);
  EXPECT_EQ(run.searcher.calls[3].Tag, "610");
  EXPECT_EQ(run.last, 2);
  EXPECT_EQ(run.table[2].AuthorityResults, "+");
}

TEST_F(VerificationTest, PlaceTextsCleanedAndSplit) {
  struct Case {
    std::string place;
    std::vector<std::string> raws;
  } cases[] = {
      {"(Paris and Lyon)", {d + "aParis", d + "aLyon"}},
      {"Paris etc.,", {d + "aParis etc."}},
      {"Paris etc.", {d + "aParis"}},
      // A place that cleans down to nothing is not searched, as a place or a body.
      {"()", {}},
      {",", {}},
      {"(Paris and ,)", {d + "aParis"}},
  };
  for (const Case& c : cases) {
    V v;
    Decomposed run;
    run.searcher.answers = {{-1, "0"}, {-1, "0"}, {-1, "+"}, {-1, "+"}};
    decompose(v, run, {{"245", "10$aBook."}, {"111", "2 $aMeeting$c" + c.place}}, "111");
    SCOPED_TRACE(c.place);
    std::vector<std::string> raws;
    for (const OneFormSearch& call : run.own("151")) raws.push_back(call.Raw);
    EXPECT_EQ(raws, c.raws);
    for (const OneFormSearch& call : run.own("151")) EXPECT_EQ(call.UseCode, "0");
    if (c.raws.empty()) {
      EXPECT_TRUE(run.own("110").empty());
    }
  }
}

TEST_F(VerificationTest, NameTitleRetriedWithTheDateOfTheWork) {
  struct Case {
    std::string uniformTitle;
    std::string retryAnswer;  // "" for no retry; "seen" for a form seen before
    std::string lastRaw, lastResult;
  } cases[] = {
      {"10$aWorks.$f1985", "0", d + "aSmith, John." + d + "tBook.", "0"},
      {"10$aWorks.$f1985", "+", d + "aSmith, John." + d + "tBook. 1985", "+"},
      {"10$aWorks.$f1985", "seen", d + "aSmith, John." + d + "tBook.", "0"},
      {"10$aWorks.", "", d + "aSmith, John." + d + "tBook.", "0"},
  };
  for (const Case& c : cases) {
    V v;
    Decomposed run;
    decompose(v, run, {{"100", "1 $aSmith, John."}, {"240", c.uniformTitle}, {"245", "10$aBook."}}, "240");
    const std::int16_t slot = static_cast<std::int16_t>(run.last + 1);
    const std::size_t before = run.searcher.calls.size();
    run.searcher.answers.assign(before + 1, Answer(-1, "0"));
    if (c.retryAnswer == "seen") run.searcher.answers.emplace_back(0, "0");
    if (c.retryAnswer == "0" || c.retryAnswer == "+") run.searcher.answers.emplace_back(-1, c.retryAnswer);
    run.searcher.next = before;
    ASSERT_TRUE(TA::RecordObject(v).FldFindFirst("245", ""));
    TA::NOBH(v, run.table, run.last, run.bound, "", true, run.resultIndex, false);
    SCOPED_TRACE(c.uniformTitle);
    ASSERT_EQ(run.searcher.calls.size(), before + (c.retryAnswer.empty() ? 1 : 2));
    EXPECT_EQ(run.last, slot);
    EXPECT_EQ(run.table[static_cast<std::size_t>(slot)].Raw, c.lastRaw);
    EXPECT_EQ(run.table[static_cast<std::size_t>(slot)].AuthorityResults, c.lastResult);
  }
}

}  // namespace
