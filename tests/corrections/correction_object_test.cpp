// The program's correction object (made on first use by its class identifier, kept by the
// context), the program's request record, and the two registrations tests use: the recording
// stand-in and the real library.
#include "common/test_folder.h"
#include "corrections/correction_object.h"
#include "platform/error.h"
#include "support/fendrix_test_registration.h"

namespace {

// Fixture for the correction object tests. SetUp points the class registry at a file in the test's
// temporary folder, and registry_ keeps that setting for the fixture's lifetime.
class CorrectionObjectTest : public TempFolderTest {
 protected:
  // The base class's SetUp runs before path() is called, so the registry file is named inside the
  // temporary folder that this test owns.
  void SetUp() override {
    TempFolderTest::SetUp();
    registry_ = fendrix_test::useRegistry(path("ComClasses.ini"));
  }

  // Holds the scoped variable returned by useRegistry, so the registry setting lasts exactly as
  // long as the fixture.
  std::unique_ptr<ScopedEnvironmentVariable> registry_;
};

// The context starts with no object. The first CorrectionObject call creates it, and a second call
// returns the same reference, which is checked by address. The recorder sees each property put and
// each ChangeThisRecord call.
TEST_F(CorrectionObjectTest, MadeOnFirstUseAndKept) {
  fendrix_test::Recorder recorder;
  GroupRunContext run;
  EXPECT_FALSE(run.correctionObject);
  fendrix::FendrixClassUtf8Interface& first = TamberMyCode::CorrectionObject(run);
  EXPECT_EQ(&TamberMyCode::CorrectionObject(run), &first);
  correction_calls::Reset(first);
  correction_calls::PutInteger(first, &fendrix::FendrixClassUtf8Interface::put_ActionType, 0);
  correction_calls::PutText(first, &fendrix::FendrixClassUtf8Interface::put_OldTag, "450");
  std::string record = "record";
  // The next ChangeThisRecord answers 0 and hands back "rewritten". The record passed by reference
  // is replaced only on that answer.
  recorder.scriptChange(0, "rewritten");
  EXPECT_EQ(correction_calls::ChangeThisRecord(first, record), 0);
  EXPECT_EQ(record, "rewritten");
  EXPECT_EQ(correction_calls::ChangeThisRecord(first, record), 1);  // nothing scripted
  EXPECT_EQ(record, "rewritten");
  EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"Reset()", "ActionType=0", "OldTag=450", "ChangeThisRecord()",
                                                        "ChangeThisRecord()"}));
  // The second call is handed the already rewritten text, which shows that the same string goes in
  // and comes back out by reference.
  EXPECT_EQ(recorder.recordsHandedIn(), (std::vector<std::string>{"record", "rewritten"}));
}

// A failure scripted for one property makes the put throw platform::Error carrying the number,
// source and description given to scriptFailure, rather than return a code.
TEST_F(CorrectionObjectTest, FailedCallRaisesTheObjectsError) {
  fendrix_test::Recorder recorder;
  recorder.scriptFailure("AuthoritySubjectSystemCode", 380, "Fendrix DLL", "Invalid value");
  GroupRunContext run;
  try {
    correction_calls::PutText(TamberMyCode::CorrectionObject(run),
                              &fendrix::FendrixClassUtf8Interface::put_AuthoritySubjectSystemCode, "q");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.source(), "Fendrix DLL");
    EXPECT_EQ(e.description(), "Invalid value");
  }
}

// With no class in the fixture's registry, CorrectionObject throws 429 and leaves the context
// without an object.
TEST_F(CorrectionObjectTest, UnregisteredClassRaises429) {
  GroupRunContext run;
  try {
    TamberMyCode::CorrectionObject(run);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 429);
  }
  EXPECT_FALSE(run.correctionObject);
}

// With the real library registered, the object answers get_Version, and a NewTag put of "65" is
// refused with 380.
TEST_F(CorrectionObjectTest, RealLibraryServesTheObject) {
  fendrix_test::registerRealLibrary();
  GroupRunContext run;
  fendrix::FendrixClassUtf8Interface& object = TamberMyCode::CorrectionObject(run);
  std::string version;
  ASSERT_EQ(object.get_Version(&version), platform::com::kOk);
  EXPECT_EQ(version, "1.0.217");
  try {
    correction_calls::PutText(object, &fendrix::FendrixClassUtf8Interface::put_NewTag, "65");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.source(), "Fendrix DLL");
  }
}

// ResetCorrectionRequest overwrites leftover values. Texts 0 to 5 get fixed defaults, with the set
// argument ("U") at index 3. The other 19 texts become empty, and all 19 integers become zero.
TEST(CorrectionRequestRecord, ResetSetsTheDefaults) {
  GroupRunContext run;
  run.correctionRequest.texts[10] = "left over";
  run.correctionRequest.integers[18] = 7;
  CorrectionCommon1::ResetCorrectionRequest(run, "U");
  std::array<std::string, 25> texts{};
  texts[0] = "c";
  texts[1] = "n";
  texts[2] = "a";
  texts[3] = "U";
  texts[4] = "N";
  texts[5] = "B";
  EXPECT_EQ(run.correctionRequest.texts, texts);
  EXPECT_EQ(run.correctionRequest.integers, (std::array<std::int16_t, 19>{}));
}

}  // namespace
