// The correction class's request state: setters with their checks, construction, Reset and
// the sharing of one block per thread.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fendrix_test_support.h"

namespace {

using RequestState = CorrectionRequestState;

// One table row per setter call: prepare runs first to give the object a known prior value, set is
// the call under test, and check, when not null, inspects the object and the thread's request
// state afterwards.
struct SetterCase {
  const char* name;
  std::function<void(FendrixClassUtf8&)> prepare;
  std::function<void(FendrixClassUtf8&)> set;
  std::string error;  // "" when the setter accepts the value
  std::function<void(FendrixClassUtf8&, RequestState&)> check;
};

// Each case runs on its own fresh thread with a new object, so one case's setters cannot leak into
// the next case through the shared request state.
TEST_F(FendrixTest, SettersCheckTheirValuesWithExactTexts) {
  // Source texts are stored with this delimiter in front, so the subject-code cases build their
  // expected strings from it.
  const std::string d = delimiter();
  const auto none = [](FendrixClassUtf8&) {};
  const std::vector<SetterCase> cases = {
      {"empty NewTag", none, [](auto& o) { o.setNewTag(""); }, "", [](auto& o, RequestState&) { EXPECT_EQ(o.NewTag(), ""); }},
      {"NewTag 65", [](auto& o) { o.setNewTag("650"); }, [](auto& o) { o.setNewTag("65"); },
       "Invalid value for NewTag property (65); length not 3", [](auto& o, RequestState&) { EXPECT_EQ(o.NewTag(), "650"); }},
      {"NewTag 6a0", none, [](auto& o) { o.setNewTag("6a0"); }, "Invalid value for NewTag property (6a0); must be numeric",
       [](auto& o, RequestState&) { EXPECT_EQ(o.NewTag(), ""); }},
      {"OldTag 65", none, [](auto& o) { o.setOldTag("65"); }, "Invalid value for OldTag property (65); length not 3",
       nullptr},
      {"OldTag 6a0", none, [](auto& o) { o.setOldTag("6a0"); },
       "Invalid value for OldTag property (6a0); must be numeric", nullptr},
      {"OldTag 651", none, [](auto& o) { o.setOldTag("651"); }, "", [](auto& o, RequestState&) { EXPECT_EQ(o.OldTag(), "651"); }},
      {"CharacterSet utf-8", none, [](auto& o) { o.setCharacterSet("utf-8"); }, "",
       [](auto& o, RequestState& s) {
         // "utf-8" is stored as the code "U" and also switches the request to UTF-8 records.
         EXPECT_EQ(o.CharacterSet(), "U");
         EXPECT_TRUE(s.Utf8Records);
       }},
      {"CharacterSet r", [](auto& o) { o.setCharacterSet("U"); }, [](auto& o) { o.setCharacterSet("r"); }, "",
       [](auto& o, RequestState& s) {
         // Prepare set "U" first, so this shows that "r" brings the code back to "V" and clears
         // Utf8Records again.
         EXPECT_EQ(o.CharacterSet(), "V");
         EXPECT_FALSE(s.Utf8Records);
       }},
      {"CharacterSet X", [](auto& o) { o.setCharacterSet("M"); }, [](auto& o) { o.setCharacterSet("X"); },
       "Invalid value for CharacterSet property (X)", [](auto& o, RequestState&) { EXPECT_EQ(o.CharacterSet(), "M"); }},
      {"subject code z", none, [](auto& o) { o.setAuthoritySubjectSystemCode("z"); },
       "Invalid value (z) for AuthoritySubjectSystemCode property (bad length)", nullptr},
      {"subject code zlcsh", none, [](auto& o) { o.setAuthoritySubjectSystemCode("zlcsh"); }, "",
       [d](auto& o, RequestState& s) {
         // Only the first character of "zlcsh" becomes the code; the remaining "lcsh" is stored as
         // the delimiter, then "2", then "lcsh".
         EXPECT_EQ(o.AuthoritySubjectSystemCode(), "z");
         EXPECT_EQ(s.OldSubjectSource, d + "2lcsh");
       }},
      {"subject code |", none, [](auto& o) { o.setAuthoritySubjectSystemCode("|"); }, "",
       [](auto& o, RequestState&) { EXPECT_EQ(o.AuthoritySubjectSystemCode(), "a"); }},
      {"subject code q", none, [](auto& o) { o.setAuthoritySubjectSystemCode("q"); },
       "Invalid value (q) for AuthoritySubjectSystemCode property",
       [](auto& o, RequestState&) { EXPECT_EQ(o.AuthoritySubjectSystemCode(), "q"); }},
      {"subject code empty", none, [](auto& o) { o.setAuthoritySubjectSystemCode(""); },
       "Invalid value () for AuthoritySubjectSystemCode property (no length)", nullptr},
      {"new subject code q", none, [](auto& o) { o.setNewAuthoritySubjectSystemCode("q"); }, "",
       [](auto& o, RequestState&) { EXPECT_EQ(o.NewAuthoritySubjectSystemCode(), "a"); }},
      {"new subject code z/rvm", none, [](auto& o) { o.setNewAuthoritySubjectSystemCode("z/rvm"); }, "",
       [d](auto& o, RequestState& s) {
         // The slash in "z/rvm" is dropped: the code is "z" and the source becomes the delimiter,
         // then "2rvm".
         EXPECT_EQ(o.NewAuthoritySubjectSystemCode(), "z");
         EXPECT_EQ(s.NewSubjectSource, d + "2rvm");
       }},
      {"ActionType 4", [](auto& o) { o.setActionType(2); }, [](auto& o) { o.setActionType(4); },
       "Invalid value for ActionType property", [](auto& o, RequestState&) { EXPECT_EQ(o.ActionType(), 2); }},
      {"ActionType -1", [](auto& o) { o.setActionType(3); }, [](auto& o) { o.setActionType(-1); },
       "Invalid value for ActionType property", [](auto& o, RequestState&) { EXPECT_EQ(o.ActionType(), 3); }},
      {"VoyagerMajorVersion", none, [](auto& o) { o.setVoyagerMajorVersion(7); }, "",
       [](auto& o, RequestState&) { EXPECT_EQ(o.VoyagerMajorVersion(), 0); }},
      {"SubdivisionsCanFloat", none, [](auto& o) { o.setSubdivisionsCanFloat(true); }, "",
       [](auto& o, RequestState&) { EXPECT_FALSE(o.SubdivisionsCanFloat()); }},
  };
  for (const SetterCase& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      // The reference is the calling thread's request block, the same block the object reads and
      // writes.
      RequestState& s = CorrectionReceiver2::State();
      c.prepare(object);
      s.AnalysisNeeded = false;
      // raisedBy captures any error the setter raises; number 0 means no error was raised.
      const RaisedError e = raisedBy([&] { c.set(object); });
      if (c.error.empty()) {
        // The description is streamed so that an unexpected rejection shows its message in the
        // failure.
        EXPECT_EQ(e.number, 0) << e.description;
      } else {
        // Every rejection must come with number 380, source "Fendrix DLL" and the exact message
        // text in the table.
        EXPECT_EQ(e.number, 380);
        EXPECT_EQ(e.source, "Fendrix DLL");
        EXPECT_EQ(e.description, c.error);
      }
      // The check runs for rejected values too, e.g. a rejected "65" must leave the "650" set by
      // prepare in place.
      if (c.check) c.check(object, s);
    });
  }
}

// AnalysisNeeded must stay false after rejected values and after setting the action type already
// held; only an accepted change to the old field raises it.
TEST_F(FendrixTest, RejectedValueLeavesTheAnalysisFlagAndAcceptedOneRaisesIt) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    RequestState& s = CorrectionReceiver2::State();
    s.AnalysisNeeded = false;
    EXPECT_NE(raisedBy([&] { object.setOldTag("6a0"); }).number, 0);
    EXPECT_FALSE(s.AnalysisNeeded);
    object.setActionType(0);  // the action it has
    EXPECT_FALSE(s.AnalysisNeeded);
    EXPECT_NE(raisedBy([&] { object.setActionType(4); }).number, 0);
    EXPECT_FALSE(s.AnalysisNeeded);
    // Surrounding spaces are trimmed, so "  $aParis " is stored as "$aParis".
    object.setOldField("  $aParis ");
    EXPECT_TRUE(s.AnalysisNeeded);
    EXPECT_EQ(object.OldField(), "$aParis");
  });
}

// Checks the defaults a new object reports, then that Reset clears the per-correction values but
// keeps the settings and the heading forms.
TEST_F(FendrixTest, NewObjectDefaultsAndWhatResetKeeps) {
  onFreshThread([this] {
    FendrixClassUtf8 object;
    EXPECT_EQ(object.AuthorityDescCatCode(), "c");
    EXPECT_EQ(object.AuthoritySeriesCode(), "n");
    EXPECT_EQ(object.AuthoritySubjectSystemCode(), "a");
    EXPECT_EQ(object.CharacterSet(), "V");
    EXPECT_EQ(object.Version(), "1.0.217");
    RequestState& s = CorrectionReceiver2::State();
    // The delimiter followed by "t" is prepared at construction.
    EXPECT_EQ(s.FindT, delimiter() + "t");

    object.setCharacterSet("M");
    object.setChangeOnly651s(true);
    object.setOldCaption("v. 1");
    object.setNewCaption("Bd. 1");
    object.setValidationConfigurationFilePath(folder_.string() + "/");
    object.setFldOrderFolder(folder_.string());
    s.IndirectForm = "Paris";
    s.DirectForm = "France--Paris";
    object.setNewAuthoritySubjectSystemCode("k");
    object.setOldTag("650");
    object.setActionType(2);
    object.setSubjectsOnly(true);
    object.setNewField(delimiter() + "aX" + delimiter() + "tY");
    // The text after the "t" subfield, "Y", is taken as the raw title, which gives Reset something
    // to clear.
    ASSERT_EQ(s.NewFieldTitleRaw, "Y");
    // Cleared here so that the TRUE result after Reset can only come from Reset itself.
    s.AnalysisNeeded = false;

    object.Reset();
    // Reset empties both subject codes, while construction sets the old code to "a".
    EXPECT_EQ(object.AuthoritySubjectSystemCode(), "");
    EXPECT_EQ(object.NewAuthoritySubjectSystemCode(), "");
    EXPECT_EQ(object.AuthorityDescCatCode(), "c");
    EXPECT_EQ(object.OldTag(), "");
    EXPECT_EQ(object.ActionType(), 0);
    EXPECT_FALSE(object.SubjectsOnly());
    EXPECT_EQ(s.NewFieldTitleRaw, "");
    EXPECT_EQ(s.PassGenreSource, "#$#$#$#");
    EXPECT_TRUE(s.AnalysisNeeded);
    EXPECT_EQ(object.CharacterSet(), "M");
    EXPECT_TRUE(object.ChangeOnly651s());
    EXPECT_EQ(object.OldCaption(), "v. 1");
    EXPECT_EQ(object.NewCaption(), "Bd. 1");
    EXPECT_EQ(object.ValidationConfigurationFilePath(), folder_.string() + "/");
    EXPECT_EQ(object.FldOrderFolder(), folder_.string());
    // These two were written straight into the state block, so the object's getters read that
    // shared block.
    EXPECT_EQ(object.IndirectForm(), "Paris");
    EXPECT_EQ(object.DirectForm(), "France--Paris");
  });
}

// Request state is held per thread: objects on one thread see each other's values, and an object
// on another thread starts empty.
TEST_F(FendrixTest, ObjectsOfOneThreadShareTheRequestOthersDoNot) {
  onFreshThread([] {
    FendrixClassUtf8 first;
    FendrixClassUtf8 second;
    first.setOldTag("651");
    // The tag was never set on second, yet it shows first's value.
    EXPECT_EQ(second.OldTag(), "651");
    first.setAuthoritySubjectSystemCode("k");
    FendrixClassUtf8 third;  // construction re-initialises the codes, not the headings
    // Constructing third put first's subject code back to the default "a".
    EXPECT_EQ(first.AuthoritySubjectSystemCode(), "a");
    EXPECT_EQ(third.OldTag(), "651");
    std::string elsewhere = "unset";
    std::thread other([&] {
      FendrixClassUtf8 own;
      elsewhere = own.OldTag();
    });
    other.join();
    // The object on the other thread saw an empty tag, not "651".
    EXPECT_EQ(elsewhere, "");
    // Creating an object on the other thread left this thread's tag unchanged.
    EXPECT_EQ(second.OldTag(), "651");
  });
}

}  // namespace
