// The correction driver: result codes and the plan of passes, seen through the engine seams.
#include <string>
#include <vector>

#include "correction_request_support.h"

namespace {

using CorrectionReceiver2::State;

TEST_F(FendrixTest, ResultCodesOfRequestsAndRecords) {
  // A complete replace request; the cases that reuse it differ only in the record, so their codes
  // come from the record checks.
  const Request valid{0, "650", " 0", "$aDogs", "650", " 0", "$aCanines"};
  struct Case {
    const char* name;
    Request request;
    std::string record;
    int expected;
  };
  // Request checks win over record checks: the three cases with an empty record and a broken
  // request get 13, 14 and 15, not the 10 that an empty record gets with the valid request.
  const std::vector<Case> cases = {
      {"remove with empty new values", {1, "650", " 0", "$aDogs", "", "", ""}, unmatchedRecord(), 1},
      {"delete with empty new values", {2, "650", " 0", "$aDogs", "", "", ""}, unmatchedRecord(), 1},
      {"replace without new tag, without old tag", {0, "", " 0", "$aDogs", "", " 0", "$aX"}, bookRecord(), 16},
      {"replace without new indicators", {0, "650", " 0", "$aDogs", "650", "", "$aX"}, bookRecord(), 17},
      {"replace without new field", {3, "650", " 0", "$aDogs", "650", " 0", ""}, bookRecord(), 18},
      {"empty record without old tag", {1, "", " 0", "$aDogs", "", "", ""}, "", 13},
      {"no old indicators", {1, "650", "", "$aDogs", "", "", ""}, "", 14},
      {"no old field", {1, "650", " 0", "", "", "", ""}, "", 15},
      {"empty record", valid, "", 10},
      {"record the model rejects", valid, "not a MARC record at all, but long enough to be tested", 10},
      {"holdings", valid, holdingsRecord(), 12},
      {"authority", {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, Jane"}, authorityRecord(), 1},
      {"authority without search tags", {0, "155", " 0", "$aMaps", "155", " 0", "$aCharts"}, authorityRecord(), 19},
      {"bibliographic, nothing to change", valid, unmatchedRecord(), 1},
      {"remove, nothing to change", {1, "650", " 0", "$aDogs", "", "", ""}, unmatchedRecord(), 1},
  };
  for (const Case& c : cases) {
    // Each case builds its own object inside onFreshThread, and State() is read on that same
    // thread.
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      setRequest(object, c.request);
      std::string record = c.record;
      // Only the returned code is compared; a case named after an error must produce exactly that
      // number.
      EXPECT_EQ(object.ChangeThisRecord(record), c.expected);
      // Not one of these cases may alter the record, including those that return 1.
      EXPECT_EQ(record, c.record);
      // No case here may write to the log, so the codes are the only signal the caller gets.
      EXPECT_EQ(object.LogMessageCount(), 0);
    });
  }
}

// The analysis reads the action: the same action set again keeps the analysis, another one
// is analysed again.
TEST_F(FendrixTest, OnlyAChangedActionTypeCausesANewAnalysis) {
  // The analysis is observed through OldFieldKey: a sentinel written into it survives a call that
  // skips analysis and is replaced by one that runs it.
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "$aDogs", "650", " 0", "$aCanines"});
    std::string record = unmatchedRecord();
    ASSERT_EQ(object.ChangeThisRecord(record), 1);
    CorrectionRequestState& s = State();
    // After the first successful call the analysis is marked done.
    EXPECT_FALSE(s.AnalysisNeeded);
    s.OldFieldKey = "LEFT BY THE FIRST ANALYSIS";
    // Setting the action that is already set leaves AnalysisNeeded false, so the sentinel must
    // still be there after the call.
    object.setActionType(0);
    EXPECT_EQ(object.ChangeThisRecord(record), 1);
    EXPECT_EQ(s.OldFieldKey, "LEFT BY THE FIRST ANALYSIS");
    // Switching from action 0 to action 3 is enough to mark the analysis as needed again.
    object.setActionType(3);
    EXPECT_TRUE(s.AnalysisNeeded);
    s.OldFieldKey = "LEFT BY THE FIRST ANALYSIS";
    object.setOldField(d("$aDogs"));
    EXPECT_EQ(object.ChangeThisRecord(record), 1);
    // The new analysis derived the key from $aDogs, which shows up here in upper case.
    EXPECT_EQ(s.OldFieldKey, "DOGS");
  });
}

// One engine pass reduced to the fields the plan cares about; the six strings fill in order and
// mainEntry defaults to false.
struct Pass {
  std::string engine, oldTag, oldIndicators, newTag, newIndicators, searchTags;
  bool mainEntry = false;
};

// Field-by-field equality, so that EXPECT_EQ can compare whole vectors of passes.
bool operator==(const Pass& a, const Pass& b) {
  return a.engine == b.engine && a.oldTag == b.oldTag && a.oldIndicators == b.oldIndicators && a.newTag == b.newTag &&
         a.newIndicators == b.newIndicators && a.searchTags == b.searchTags && a.mainEntry == b.mainEntry;
}
// gtest finds PrintTo through argument-dependent lookup and uses it to print a mismatching pass
// readably.
void PrintTo(const Pass& p, std::ostream* os) {
  *os << "{" << p.engine << " old " << p.oldTag << " '" << p.oldIndicators << "' new " << p.newTag << " '"
      << p.newIndicators << "' search '" << p.searchTags << "'" << (p.mainEntry ? " main entry" : "") << "}";
}

// Lists the passes of the last ChangeThisRecord call from State().EngineCalls, in the order the
// engines were called.
std::vector<Pass> passes() {
  std::vector<Pass> out;
  for (const EngineCall& c : State().EngineCalls)
    out.push_back({c.Engine, c.PassOldTag, c.PassOldIndicators, c.PassNewTag, c.PassNewIndicators, c.PassSearchTags,
                   c.InMainEntryPass});
  return out;
}

struct PlanCase {
  const char* name;
  Request request;
  // Configures the object beyond the request before the call; none adds nothing.
  std::function<void(FendrixClassUtf8&)> extra;
  std::vector<Pass> expected;
};

TEST_F(FendrixTest, PassPlanOfRequests) {
  const auto none = [](FendrixClassUtf8&) {};
  // Sets both subject system codes and restricts the request to subjects; the two subjects-only
  // cases differ only in the new heading's tag.
  const auto subjectsOnly = [](FendrixClassUtf8& o) {
    o.setAuthoritySubjectSystemCode("a");
    o.setNewAuthoritySubjectSystemCode("k");
    o.setSubjectsOnly(true);
  };
  // Each case is a plan traced from the request. For example, 100 to 100 in subjects-only mode
  // gives a single WholeHeading pass from 600 with indicators 10 to 600 with 15, searching 600. A
  // new 151 over an old 110 gives two passes, the second searching a list of ten X10/X11 tags.
  const std::vector<PlanCase> cases = {
      {"subjects only, 100 to 100",
       {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, Jane"},
       subjectsOnly,
       {{"WholeHeading", "600", "10", "600", "15", "600"}}},
      {"subjects only, 100 to 130",
       {0, "100", "1 ", "$aDoe, John", "130", " 0", "$aBible"},
       subjectsOnly,
       {{"WholeHeading", "600", "10", "630", "05", "600"}}},
      {"series 130",
       {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals (Rome)"},
       [](FendrixClassUtf8& o) { o.setAuthoritySeriesCode("c"); },
       {{"WholeHeading", "830", "XX", "830", " 0", "830"}, {"WholeHeading", "440", "XX", "830", " 0", "440"}}},
      {"new 151, old 110",
       {0, "110", "1 ", "$aParis", "151", " 0", "$aParis (France)"},
       none,
       {{"WholeHeading", "110", "1X", "651", "X0", "651"},
        {"WholeHeading", "X10", "1X", "X1X", "1X", "110 111 410 411 610 611 710 711 810 811"}}},
      {"150 with the default descriptive code",
       {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"},
       [](FendrixClassUtf8& o) { o.setAuthoritySubjectSystemCode("a"); },
       {{"WholeHeading", "650", "X0", "650", " 0", "650"}}},
      {"150 treated with form/genre",
       {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"},
       [](FendrixClassUtf8& o) {
         // Compared with the case above, only this flag differs, and it adds 655 to the searched
         // tags.
         o.setAuthoritySubjectSystemCode("a");
         o.setTreatFormGenreAsTopical(true);
       },
       {{"WholeHeading", "650", "X0", "650", " 0", "650 655"}}},
      {"150 with code n and no subject code",
       {0, "150", " 0", "$aDogs", "150", " 0", "$aCanines"},
       [](FendrixClassUtf8& o) { o.setAuthorityDescCatCode("n"); },
       {{"WholeHeading", "X50", "XX", "X50", "X0", "650"}}},
  };
  for (const PlanCase& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      setRequest(object, c.request);
      c.extra(object);
      // The record has no matching heading, so every planned pass runs, changes nothing and still
      // gets recorded.
      std::string record = unmatchedRecord();
      const std::string before = record;
      EXPECT_EQ(object.ChangeThisRecord(record), 1);
      EXPECT_EQ(record, before);
      // The whole list must match, so an extra, missing or reordered pass fails the case.
      EXPECT_EQ(passes(), c.expected);
    });
  }
}

// A request that needs four passes keeps four results instead of failing on the fourth.
TEST_F(FendrixTest, FourPassRequestKeepsEveryResult) {
  // A geographic subdivision pair and an added entry for a dropped main entry, on top of a 151
  // heading with $t, make the request plan four passes.
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "151", " 0", "$aParis$tGuide", "151", " 0", "$aParis (France)"});
    object.setCreateAddedEntryForDroppedMainEntry(true);
    object.setOldGeographicSubdivision(d("$zFrance"));
    object.setNewGeographicSubdivision(d("$zIle-de-France"));
    std::string record = bookRecord();
    // The call returns 1 even though the engines ran seven times across the passes.
    EXPECT_EQ(object.ChangeThisRecord(record), 1);
    const auto& calls = State().EngineCalls;
    std::vector<std::string> engines;
    for (const EngineCall& c : calls) engines.push_back(c.Engine + (c.InMainEntryPass ? "+main" : ""));
    // WholeHeading and SubdivisionOnly alternate, and only the third call runs in the main-entry
    // pass.
    EXPECT_EQ(engines, (std::vector<std::string>{"WholeHeading", "SubdivisionOnly", "WholeHeading+main",
                                                  "SubdivisionOnly", "WholeHeading", "SubdivisionOnly",
                                                  "SubdivisionOnly"}));
    // Asserted before indexing, so a short list stops the test instead of reading past the end.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[4].PassOldTag, "X10");
    // The subdivision engine receives the old part upper-cased and the new part as given.
    EXPECT_EQ(calls[6].OldPart, d("$zFRANCE"));
    EXPECT_EQ(calls[6].NewPart, d("$zIle-de-France"));
    EXPECT_EQ(calls[6].PassOldIndicators, "XX");  // no old subject code after Reset: any indicator
  });
}

}  // namespace

namespace {

// A field grown past what the record string can express fails the call; the string is kept.
TEST_F(FendrixTest, OversizedResultFailsTheCallAndKeepsTheString) {
  // The new $a field is over 10000 characters, more than the record string can hold.
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "$aDogs", "650", " 0", "$a" + std::string(10000, 'x')});
    const std::string original = bookRecord();
    std::string record = original;
    // raisedBy captures the error thrown from inside the call, so the test can check its number.
    const RaisedError e = raisedBy([&] { object.ChangeThisRecord(record); });
    // The expected number is what platform::comErrorNumber builds from this code.
    EXPECT_EQ(e.number, platform::comErrorNumber(0x3EA));
    // A failing call must leave the caller's string exactly as it was passed in.
    EXPECT_EQ(record, original);
    EXPECT_EQ(object.LogMessageCount(), 0);
  });
}

}  // namespace
