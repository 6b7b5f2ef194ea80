// The batch correction request of the bibliographic results window: refusals, the library
// requests as the recording stand-in sees them, the indirect-form question, the reference check,
// the qualifier rewrite and the write-back hooks; the bibliographic record comes from a sample
// database.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dorv_stuff_cleanup.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_record.h"
#include "common/ini.h"
#include "corrections/group_run_context.h"
#include "db/tolbiner_class7.h"
#include "db_test_support.h"
#include "marc/iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"
#include "result_windows_support.h"
#include "support/fendrix_test_registration.h"

namespace {

using marc_test::IsoField;

// Field 001 of the request record; it also ends the form caption and shows in the Write and
// Written hook calls.
constexpr const char* kBibNumber = "225";
constexpr const char* kBibLeader = "00000nam a2200000 a 4500";
constexpr const char* kAuthorityLeader = "00000nz  a2200000n  4500";
// 008/10 "c", 008/11 "a", 008/12 "n".
constexpr const char* kAuthority008 = "850101n| acannaaan          |a aaa      ";

// "$" stands for the subfield delimiter.
std::string delimited(std::string text) {
  // text is taken by value, so the caller's string is left as it was.
  for (char& c : text)
    if (c == '$') c = '\x1f';
  return text;
}

// Puts 001 and the shared 008 ahead of the given fields, so every authority record carries the
// codes the requests read.
std::string requestAuthority(const std::string& id, const std::vector<IsoField>& fields) {
  std::vector<IsoField> all{{"001", id}, {"008", kAuthority008}};
  all.insert(all.end(), fields.begin(), fields.end());
  return marc_test::isoRecord(kAuthorityLeader, all);
}

// Every bibliographic record starts with 001 225 and a 245, followed by the given fields.
std::string requestBib(const std::vector<IsoField>& fields) {
  std::vector<IsoField> all{{"001", kBibNumber}, {"245", "10$aA title."}};
  all.insert(all.end(), fields.begin(), fields.end());
  return marc_test::isoRecord(kBibLeader, all);
}

// The stored record; its 110 $c holds the qualifier that the qualifier rewrite test expects to see
// changed.
const std::string kRequestBib = requestBib({{"110", "2 $aSociety of Paris$c(Paris, France)"}, {"650", " 0$aDogs$zFrance"}});

// A line's entry: tag, indicators, heading ("$" for the delimiter), result code, the authority
// record, subdivision and request codes.
ResultLineEntry requestEntry(const std::string& tag, const std::string& indicators, const std::string& heading,
                      const std::string& resultCode, const std::string& authorityRecord,
                      const std::string& subdivisionCodes = "", const std::string& requestCodes = "") {
  ResultLineEntry e;
  e.Tag = tag;
  e.Indicators = indicators;
  e.Heading = delimited(heading);
  // No stored heading normalizes to this, so the shared-reference check finds nothing unless a
  // test sets it, as the shared-reference test does.
  e.NormalizedHeading = "NO SUCH HEADING";
  e.ResultCode = resultCode;
  e.AuthorityRecord = authorityRecord;
  // Fixed at 75, which shows up as "Edit 00 A 75" when a line's authority is edited.
  e.AuthorityRecordNumber = "75";
  e.SubdivisionCodes = subdivisionCodes;
  e.RequestCodes = requestCodes;
  return e;
}

// The record hooks and the recall action, noted in order; each may be given a behaviour.
class RecordHooks : public TamberMyCode::GroupHookHandler {
 public:
  void ResultsAction(std::string& code, TamberMyCode::GroupValue& value) override {
    calls.push_back("Action " + code + " " + describe(value));
  }
  // The two int16 values are printed back to back, so 0 and 0 read as 00; beginText keeps the
  // record handed in, and onBegin may set changed to force a write.
  void BeginRecordChange(std::string& type, std::int16_t& a, std::int16_t& b, bool& flag, std::string& text,
                         bool& changed) override {
    calls.push_back("Begin " + type + " " + std::to_string(a) + std::to_string(b) + (flag ? " T " : " F ") +
                    (changed ? "T" : "F"));
    beginText = text;
    if (onBegin) onBegin(text, changed);
  }
  void EditRecord(std::int16_t& a, std::int16_t& b, std::string& type, std::string& number,
                  std::string& text) override {
    calls.push_back("Edit " + std::to_string(a) + std::to_string(b) + " " + type + " " + number);
    if (onEdit) onEdit(type, text);
  }
  // The status text is read when the hook is called, which shows what the request put there just
  // before writing; the text is kept and writeAnswer is returned, where a non-zero answer makes
  // the request report an error code.
  std::int16_t WriteRecord(std::string& type, std::string& number, std::string& text, std::int16_t& a,
                           std::int16_t& b) override {
    calls.push_back("Write " + type + " " + number + " " + std::to_string(a) + std::to_string(b) + " [" + status->Text() +
                    "]");
    written = text;
    return writeAnswer;
  }
  void RecordWritten(std::string& text, std::string& type, std::string& number, bool& flag) override {
    calls.push_back("Written [" + text + "] " + type + " " + number + (flag ? " T" : " F"));
  }

  std::vector<std::string> calls;
  std::string beginText;
  std::string written;
  std::int16_t writeAnswer = 0;
  // Set in SetUp to the results window's status bar; WriteRecord dereferences it.
  const platform::EditBox* status = nullptr;
  std::function<void(std::string&, bool&)> onBegin;
  std::function<void(const std::string&, std::string&)> onEdit;
};

// Puts a sample database, the result windows and RecordHooks in place; the earlier hook handler
// and event hook are saved and restored in TearDown.
class CorrectionRequestTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    registry_ = fendrix_test::useRegistry(path("ComClasses.ini"));
    db = dbtest::makeSqliteSample();
    CreateResultWindows(*program);
    module = program->resultWindows.get();
    previousHooks_ = TamberMyCode::setGroupHookHandler(&hooks);
    // An empty event hook means nothing answers the indirect-form question until answer installs
    // one.
    previousEventHook_ = platform::setEventHook({});
    // Type B and a caption ending in the record number make this a bibliographic request for
    // record 225.
    window().lblType.setCaption("B");
    window().Form.setCaption("Bib " + std::string(kBibNumber));
    hooks.status = &window().StatusBar1;
  }
  void TearDown() override {
    platform::setEventHook(previousEventHook_);
    TamberMyCode::setGroupHookHandler(previousHooks_);
    // The program and its reader are released before the database and the registry variable they
    // were set up from.
    program.reset();
    db.reset();
    registry_.reset();
    MainWindowTest::TearDown();
  }

  // Valid only after CreateResultWindows has run in SetUp.
  frmDorvResults& window() { return *module->BibResultsWindow; }

  // Stores the records, connects the program's reader and primes the run's record objects as a
  // run does (the shared record object in the database's set).
  void store(const std::vector<std::string>& records) {
    dbtest::storeWithHeadings(*db, records);
    auto reader = std::make_unique<TolbinerClass7>();
    // The reader's connection settings come from the sample database's settings file.
    reader->setDSN(Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "DSN", 256));
    reader->setuID(Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "uID", 256));
    reader->setPWD(Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "PWD", 256));
    reader->setTableNamePrefix(db->prefix());
    program->ReplaceReader(std::move(reader));
    Utf8MarcRecordClass& shared = program->DatabaseRecord();
    // The shared record reads and writes in the reader's character set, and the group run is given
    // that same reader and record.
    const std::string set = program->Reader().VgerCharacterSet();
    shared.setCharacterSetIn(set);
    shared.setCharacterSetOut(set);
    GroupRunContext& run = program->GroupRun();
    run.reader = &program->Reader();
    run.sharedRecord = &shared;
  }

  // Fills the heading list and the table and selects the lines.
  void lines(const std::vector<ResultLineEntry>& entries, const std::vector<int>& selected) {
    window().lstDorv.Clear();
    // lstDorv lines and BibResultEntries share indexes, so entry j backs list line j.
    for (const ResultLineEntry& e : entries) window().lstDorv.AddItem(e.Tag + " " + e.Heading);
    module->BibResultEntries = entries;
    for (int j : selected) window().lstDorv.setSelected(j, true);
  }

  // "C&hange".
  void change() { window().Command1_Click(13); }

  // Answers the indirect-form question: hands over the boxes' texts, then clicks the button.
  // A wait that goes on fails the test instead of hanging.
  void answer(int button, std::function<void(frmIndirectSubdivision&)> edit = {}) {
    // Runs on each event pump but acts only while the indirect-subdivision window is loaded and
    // visible: it notes "old / new" as shown, lets edit change the boxes, then clicks the button,
    // which hides the form.
    platform::setEventHook([this, button, edit] {
      frmIndirectSubdivision* w = module->LoadedIndirectSubdivisionWindow();
      if (!w || !w->Form.Visible()) return;
      ++questions;
      shown.push_back(w->txtOldForm.Text() + " / " + w->txtNewForm.Text());
      if (questions > 3) {
        ADD_FAILURE() << "the request keeps waiting";
        w->Form.setVisible(false);
        return;
      }
      if (edit) edit(*w);
      w->Command1_Click(button);
    });
  }

  // rfind from position 0 is a prefix test; the result keeps only the Old and New property writes,
  // in call order, and drops Reset, the code properties and ChangeThisRecord.
  std::vector<std::string> requestLines() {
    std::vector<std::string> out;
    for (const std::string& call : recorder->calls())
      if (call.rfind("Old", 0) == 0 || call.rfind("New", 0) == 0) out.push_back(call);
    return out;
  }

  std::unique_ptr<dbtest::SampleDb> db;
  ResultWindows* module = nullptr;
  RecordHooks hooks;
  std::unique_ptr<fendrix_test::Recorder> recorder;
  // Counts the times the question window was seen visible since it was last cleared; shown holds
  // the texts seen each time.
  int questions = 0;
  std::vector<std::string> shown;

 private:
  TamberMyCode::GroupHookHandler* previousHooks_ = nullptr;
  std::function<void()> previousEventHook_;
  std::unique_ptr<ScopedEnvironmentVariable> registry_;
};

// With the recording stand-in and the sample record stored.
class RecordedRequestTest : public CorrectionRequestTest {
 protected:
  void SetUp() override {
    CorrectionRequestTest::SetUp();
    recorder = std::make_unique<fendrix_test::Recorder>();
    store({kRequestBib});
  }
};

// Kinds A and H are each refused with the same single message before any record is touched.
TEST_F(CorrectionRequestTest, OnlyTheBibliographicWindowMayAsk) {
  for (const char* kind : {"A", "H"}) {
    sink.messages.clear();
    DorvStuffCleanup::SubmitCorrectionRequests(*module, kind, window().StatusBar1);
    ASSERT_EQ(sink.messages.size(), 1u) << kind;
    EXPECT_EQ(sink.messages[0].text,
              "You shouldn't have been allowed to make this request. You should only be allowed to make changes to "
              "bibliographic records.");
  }
  window().Form.setCaption("  225  ");  // no blank once trimmed: ends quietly
  change();
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_TRUE(hooks.calls.empty());
  EXPECT_EQ(window().StatusBar1.Text(), "");
}

// With nothing selected the record is still begun with the stored text, but the library is never
// called and the status line reports that nothing changed.
TEST_F(RecordedRequestTest, NoLineSelected) {
  lines({requestEntry("650", " 0", "$aDogs", "S", requestAuthority("75", {{"150", " 0$aCanines"}}))}, {});
  change();
  EXPECT_EQ(window().StatusBar1.Text(), "Sorry; not able to make any changes");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Begin B 00 T F"}));
  EXPECT_EQ(hooks.beginText, kRequestBib);
  EXPECT_TRUE(recorder->calls().empty());
}

// The first line's authority has only a 450 and no 1XX, so it is skipped and only the second
// line's eight request lines appear.
TEST_F(RecordedRequestTest, LineWithoutHeadingIsSkipped) {
  lines({requestEntry("650", " 0", "$aCats", "S", requestAuthority("76", {{"450", " 0$aFelines"}})),
         requestEntry("650", " 0", "$aDogs", "?", requestAuthority("75", {{"150", " 0$aCanines"}}))},
        {0, 1});
  change();
  EXPECT_EQ(requestLines(), (std::vector<std::string>{
                                "OldTag=450", "OldIndicators= 0", "OldField=" + delimited("$aDogs"),
                                "OldGeographicSubdivision=", "NewTag=150", "NewIndicators= 0",
                                "NewGeographicSubdivision=", "NewField=" + delimited("$aCanines")}));
}

// Every request starts with Reset, action type 0, the three authority codes and character set U,
// and ends with ChangeThisRecord; result code S also sets OverlookSubfieldVXDifferences before the
// Old and New lines.
TEST_F(RecordedRequestTest, RequestsInTheirPropertyOrder) {
  const std::vector<std::string> start{"Reset()", "ActionType=0", "AuthorityDescCatCode=c", "AuthoritySeriesCode=n",
                                       "AuthoritySubjectSystemCode=a", "CharacterSet=U"};
  const std::string subdivision = requestAuthority("77", {{"180", "  $xHistory"}});
  const std::string canines = requestAuthority("75", {{"150", " 0$aCanines."}});
  // With an empty result code, the heading's last subfield picks the old tag: $z gives 481, $v
  // 485, $y 482 and $x 480, with the 180 as the new field. A 440 line maps through the authority's
  // 1XX: 130 gives 430, and 100 gives 400 with the 100's own indicators.
  const struct {
    const char* name;
    ResultLineEntry e;
    std::vector<std::string> rest;
  } cases[] = {
      {"last $z, subdivision code e",
       requestEntry("650", " 0", "$aDogs$zFrance", "", subdivision, "e"),
       {"OldTag=481", "OldIndicators=  ", "OldField=" + delimited("$zFrance"), "NewTag=180", "NewIndicators=  ",
        "NewField=" + delimited("$xHistory")}},
      {"last $v", requestEntry("650", " 0", "$aDogs$vFiction", "", subdivision, "!"),
       {"OldTag=485", "OldIndicators=  ", "OldField=" + delimited("$vFiction"), "NewTag=180", "NewIndicators=  ",
        "NewField=" + delimited("$xHistory")}},
      {"last $y", requestEntry("650", " 0", "$aDogs$y1900", "", subdivision, "e"),
       {"OldTag=482", "OldIndicators=  ", "OldField=" + delimited("$y1900"), "NewTag=180", "NewIndicators=  ",
        "NewField=" + delimited("$xHistory")}},
      {"last $x", requestEntry("650", " 0", "$aDogs$xLaw", "", subdivision, "e"),
       {"OldTag=480", "OldIndicators=  ", "OldField=" + delimited("$xLaw"), "NewTag=180", "NewIndicators=  ",
        "NewField=" + delimited("$xHistory")}},
      {"S keeps the full stop and overlooks $v/$x", requestEntry("650", " 7", "$aDogs", "S", canines),
       {"OverlookSubfieldVXDifferences=-1", "OldTag=450", "OldIndicators= 0", "OldField=" + delimited("$aDogs"),
        "OldGeographicSubdivision=", "NewTag=150", "NewIndicators= 0", "NewGeographicSubdivision=",
        "NewField=" + delimited("$aCanines.")}},
      {"? takes the line's indicators and drops the full stop", requestEntry("650", " 7", "$aDogs", "?", canines),
       {"OldTag=450", "OldIndicators= 7", "OldField=" + delimited("$aDogs"), "OldGeographicSubdivision=", "NewTag=150",
        "NewIndicators= 0", "NewGeographicSubdivision=", "NewField=" + delimited("$aCanines")}},
      {"$ as ?", requestEntry("650", " 7", "$aDogs.", "$", canines),
       {"OldTag=450", "OldIndicators= 7", "OldField=" + delimited("$aDogs."), "OldGeographicSubdivision=", "NewTag=150",
        "NewIndicators= 0", "NewGeographicSubdivision=", "NewField=" + delimited("$aCanines.")}},
      {"! takes the heading's indicators", requestEntry("650", " 7", "$aDogs", "!", canines),
       {"OldTag=450", "OldIndicators= 0", "OldField=" + delimited("$aDogs"), "OldGeographicSubdivision=", "NewTag=150",
        "NewIndicators= 0", "NewGeographicSubdivision=", "NewField=" + delimited("$aCanines")}},
      {"440 against a 130", requestEntry("440", " 0", "$aSeries", "?", requestAuthority("78", {{"130", " 0$aSeries (Firm)"}})),
       {"OldTag=430", "OldIndicators= 0", "OldField=" + delimited("$aSeries"), "OldGeographicSubdivision=", "NewTag=130",
        "NewIndicators= 0", "NewGeographicSubdivision=", "NewField=" + delimited("$aSeries (Firm)")}},
      {"440 against a 100 with $t",
       requestEntry("440", " 0", "$aSeries", "?", requestAuthority("78", {{"100", "1 $aDoe, John.$tSeries"}})),
       {"OldTag=400", "OldIndicators= 0", "OldField=" + delimited("$aSeries"), "OldGeographicSubdivision=", "NewTag=100",
        "NewIndicators=1 ", "NewGeographicSubdivision=", "NewField=" + delimited("$aDoe, John.$tSeries")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->clear();
    lines({c.e}, {0});
    change();
    std::vector<std::string> expected = start;
    // Only S cases add the overlook line to start and drop it from the front of rest, because
    // requestLines filters it out.
    if (c.e.ResultCode == "S") expected.push_back(c.rest.front());
    std::vector<std::string> calls = recorder->calls();
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(requestLines(), std::vector<std::string>(c.rest.begin() + (c.e.ResultCode == "S" ? 1 : 0), c.rest.end()));
    EXPECT_EQ(calls.back(), "ChangeThisRecord()");
    EXPECT_EQ(window().StatusBar1.Text(), "Sorry; not able to make any changes");  // the stand-in answers 1
  }
}

TEST_F(RecordedRequestTest, IndirectFormsAreSettledWithTheOperator) {
  const std::string place781 = requestAuthority("79", {{"151", " 0$aLutetia (France)"}, {"781", " 0$zFrance$yLutetia"}});
  const std::string placeSingle = requestAuthority("79", {{"151", " 0$aLutetia (France)"}});
  const std::string form781 = delimited("$zFrance$zLutetia");
  const struct {
    const char* name;
    std::string authorityRecord;
    std::string known;
    int button;  // -1: no question expected
    std::string shownForms;
    std::string oldForm, newForm;
  } cases[] = {
      {"781 forms, OK takes the boxes back", place781, "", 0, "|zFrance|zLutetia / |zFrance|zLutetia",
       delimited("$zFrance$zParis"), form781},
      {"don't bother empties both", place781, "", 2, "|zFrance|zLutetia / |zFrance|zLutetia", "", ""},
      {"known form with a 781: no question", place781, delimited("$zGaul"), -1, "", delimited("$zGaul"), form781},
      {"known form without a 781 is asked", placeSingle, delimited("$zGaul"), 2, "|zGaul / |zFrance|zLutetia", "", ""},
      {"a 151 of two subfields without a 781 has no forms",
       requestAuthority("79", {{"151", " 0$aLutetia$zFrance"}}), "", -1, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->clear();
    questions = 0;
    shown.clear();
    // Each case is a 651 line with result code ?; KnownIndirectForm seeds the old form.
    ResultLineEntry e = requestEntry("651", " 0", "$aParis (France)", "?", c.authorityRecord);
    e.KnownIndirectForm = c.known;
    lines({e}, {0});
    // The edit fills the old box with padded text that uses | for the delimiter; OK returns it
    // trimmed and with | turned into the delimiter, which gives $zFrance$zParis.
    answer(c.button, [](frmIndirectSubdivision& w) { w.txtOldForm.setText("  |zFrance|zParis "); });
    change();
    // questions counts only sightings of the visible window, so cases with button -1 expect zero.
    EXPECT_EQ(questions, c.button < 0 ? 0 : 1);
    if (c.button >= 0) {
      EXPECT_EQ(shown.at(0), c.shownForms);
    }
    const std::vector<std::string> request = requestLines();
    // The lines run OldTag, OldIndicators, OldField, OldGeographicSubdivision, NewTag,
    // NewIndicators, NewGeographicSubdivision, NewField, so indexes 3 and 6 hold the two forms.
    ASSERT_EQ(request.size(), 8u);
    EXPECT_EQ(request[3], "OldGeographicSubdivision=" + c.oldForm);
    EXPECT_EQ(request[6], "NewGeographicSubdivision=" + c.newForm);
  }
}

TEST_F(RecordedRequestTest, CancelEndsTheRequestWithNothingWritten) {
  lines({requestEntry("650", " 0", "$aDogs", "?", requestAuthority("75", {{"150", " 0$aCanines"}})),
         requestEntry("651", " 0", "$aParis (France)", "?", requestAuthority("79", {{"151", " 0$aLutetia (France)"}}))},
        {0, 1});
  // Queues result 0 and the record that the next ChangeThisRecord hands back.
  recorder->scriptChange(0, requestBib({{"650", " 0$aCanines"}}));
  // Button 1 is Cancel; it stops the request at the second line's question, so only Begin runs and
  // the library is handed one record.
  answer(1);
  change();
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(window().StatusBar1.Text(), "Operation cancelled by operator");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Begin B 00 T F"}));
  EXPECT_EQ(recorder->recordsHandedIn().size(), 1u);
}

TEST_F(CorrectionRequestTest, ReferenceSharedByTwoRecordsEndsTheRequest) {
  recorder = std::make_unique<fendrix_test::Recorder>();
  // Two authorities carry a 410 for Widget Co., one of them with a $w, and a third has Mercury as
  // its 150 and in both a 450 and a 451.
  store({kRequestBib, requestAuthority("75", {{"110", "2 $aAcme"}, {"410", "2 $aWidget Co."}}),
         requestAuthority("76", {{"110", "2 $aBeta"}, {"410", "2 $wa$aWidget Co."}}),
         requestAuthority("77", {{"150", " 0$aMercury"}, {"450", " 0$aMercury"}, {"451", " 0$aMercury"}})});
  Utf8MarcRecordClass& shared = program->DatabaseRecord();
  DorvStuffCleanup::ReferenceSets sets;
  TolbinerClass7& reader = program->Reader();
  // The results are counts of records: 110 with WIDGET CO finds both 410s, 150 with MERCURY finds
  // the one record even though it holds two references, and 150 with ACME finds none.
  EXPECT_EQ(DorvStuffCleanup::CountAuthoritiesWithReference(reader, shared, sets, "110", "WIDGET CO"), 2);
  EXPECT_EQ(DorvStuffCleanup::CountAuthoritiesWithReference(reader, shared, sets, "150", "MERCURY"), 1);
  EXPECT_EQ(DorvStuffCleanup::CountAuthoritiesWithReference(reader, shared, sets, "150", "ACME"), 0);
  EXPECT_GT(sets.headings, 0);
  EXPECT_GT(sets.authorities, 0);

  ResultLineEntry shared2 = requestEntry("610", "20", "$aWidget Co.", "S", requestAuthority("75", {{"110", "2 $aAcme"}}));
  // This heading is the reference two records share, so once the first line's scripted change has
  // gone through, the request stops with the message, and nothing is written or shown in the
  // status line.
  shared2.NormalizedHeading = "WIDGET CO";
  lines({requestEntry("650", " 0", "$aDogs", "?", requestAuthority("78", {{"150", " 0$aCanines"}})), shared2}, {0, 1});
  recorder->scriptChange(0, requestBib({{"650", " 0$aCanines"}}));
  change();
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Cannot perform this correction.\n\nThe reference points to more than one heading.");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Begin B 00 T F"}));
  EXPECT_EQ(window().StatusBar1.Text(), "");
  EXPECT_EQ(recorder->recordsHandedIn().size(), 1u);
}

TEST(QualifierRewrite, RewritesMatchingPlaceQualifiers) {
  const std::string oldHeading = delimited("$aParis (France)");
  const struct {
    const char* name;
    std::string place;
    std::vector<IsoField> fields;
    bool changed;
    std::vector<IsoField> after;
  } cases[] = {
      {"110 $c", delimited("$aLutetia (France)"),
       {{"110", "2 $aSociety$c(Paris, France)"}, {"710", "2 $aClub$cParis, France."}, {"610", "20$aX$c(Rome, Italy)"}},
       true,
       {{"110", "2 $aSociety$c(Lutetia, France)"}, {"710", "2 $aClub$cLutetia, France."}, {"610", "20$aX$c(Rome, Italy)"}}},
      {"place holding \" :\"", delimited("$aLutetia :$bEast"), {{"110", "2 $aSociety$c(Paris, France)"}}, false,
       {{"110", "2 $aSociety$c(Paris, France)"}}},
      {"other tags untouched", delimited("$aLutetia (France)"), {{"650", " 0$aSociety$c(Paris, France)"}}, false,
       {{"650", " 0$aSociety$c(Paris, France)"}}},
  };
  // One record object is reused across all cases.
  Utf8MarcRecordClass shared;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = requestBib(c.fields);
    const std::string before = record;
    // Traced for the first case: Paris, France in $c of 110 and 710 becomes Lutetia, France
    // whether or not it is in parentheses, and the 610 naming Rome is left alone; a place holding
    // " :" or a 650 leaves the record unchanged and returns false.
    EXPECT_EQ(DorvStuffCleanup::RewriteQualifierSubfield(shared, oldHeading, c.place, record), c.changed);
    if (!c.changed) {
      EXPECT_EQ(record, before);
      continue;
    }
    // The expected record is passed through Utf8MarcRecordClass so it is compared in the form
    // MarcRecordOut produces.
    Utf8MarcRecordClass expected;
    expected.setMarcRecordIn(requestBib(c.after));
    EXPECT_EQ(record, expected.MarcRecordOut());
  }
}

TEST_F(RecordedRequestTest, QualifierRewriteAloneChangesTheRecord) {
  lines({requestEntry("651", " 0", "$aParis (France)", "?", requestAuthority("79", {{"151", " 0$aLutetia (France)"}}))}, {0});
  // No change is scripted and the library changes nothing here; rewriting the 110's qualifier is
  // enough to write the record back.
  answer(0);
  change();
  EXPECT_EQ(window().StatusBar1.Text(), "Writing record back to Voyager");
  EXPECT_NE(hooks.written.find("(Lutetia, France)"), std::string::npos);
}

TEST_F(RecordedRequestTest, WriteBackHooksInOrder) {
  const std::string rewritten = requestBib({{"650", " 0$aCanines"}});
  const struct {
    const char* name;
    std::int16_t writeAnswer;
    std::vector<std::string> calls;
    std::string status;
  } cases[] = {
      {"written", 0,
       {"Begin B 00 T F", "Write B 225 00 [Writing record back to Voyager]", "Written [] B 225 T", "Action B 225"},
       "Writing record back to Voyager"},
      {"write hook fails", 7, {"Begin B 00 T F", "Write B 225 00 [Writing record back to Voyager]", "Action B 225"},
       "Error updating the record (code: 7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hooks.calls.clear();
    hooks.writeAnswer = c.writeAnswer;
    // A visible record window is hidden by the request in both cases.
    module->RecordWindow().Form.setVisible(true);
    lines({requestEntry("650", " 0", "$aDogs", "?", requestAuthority("75", {{"150", " 0$aCanines"}}))}, {0});
    // Answer 0 is followed by Written and then Action; answer 7 skips Written, still calls Action
    // and puts the code in the status line.
    recorder->scriptChange(0, rewritten);
    change();
    EXPECT_EQ(hooks.calls, c.calls);
    EXPECT_EQ(hooks.written, rewritten);
    EXPECT_EQ(window().StatusBar1.Text(), c.status);
    EXPECT_FALSE(module->RecordWindow().Form.Visible());
  }
}

TEST_F(RecordedRequestTest, BeginHookMayForceTheWriteBack) {
  // With no lines at all, setting changed in the Begin hook is enough to write the unchanged
  // stored record back through the whole hook sequence.
  hooks.onBegin = [](std::string&, bool& changed) { changed = true; };
  lines({}, {});
  change();
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Begin B 00 T F", "Write B 225 00 [Writing record back to Voyager]",
                                                   "Written [] B 225 T", "Action B 225"}));
  EXPECT_EQ(hooks.written, kRequestBib);
}

TEST_F(RecordedRequestTest, UpdateHooksOfALineWithT) {
  hooks.onEdit = [](const std::string& type, std::string& text) {
    if (type == "B") text = "edited";
  };
  // Request code T makes the request call EditRecord for the authority, A 75, and then for the
  // record, B 225, before the write; the text onEdit sets for B is what gets written.
  lines({requestEntry("650", " 0", "$aDogs", "", requestAuthority("75", {{"150", " 0$aCanines"}}), "", "T")}, {0});
  change();
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Begin B 00 T F", "Edit 00 A 75", "Edit 00 B 225",
                                                   "Write B 225 00 [Writing record back to Voyager]",
                                                   "Written [] B 225 T", "Action B 225"}));
  EXPECT_EQ(hooks.written, "edited");
}

// 2 is a change (a linked 880 to be looked at): it is kept and written back; any other result
// but 0 leaves the text as before.
TEST_F(RecordedRequestTest, ResultTwoKeepsTheChangeOthersLeaveTheTextAsBefore) {
  const std::string dogs = requestAuthority("75", {{"150", " 0$aCanines"}});
  const std::string halfDone = requestBib({{"650", " 0$aHalf done"}});
  lines({requestEntry("650", " 0", "$aDogs", "?", dogs)}, {0});
  // Result 2 keeps halfDone, and halfDone is written back.
  recorder->scriptChange(2, halfDone);
  change();
  EXPECT_EQ(window().StatusBar1.Text(), "Writing record back to Voyager");
  EXPECT_EQ(hooks.written, halfDone);

  recorder->clear();
  hooks.calls.clear();
  hooks.written.clear();
  lines({requestEntry("650", " 0", "$aDogs", "?", dogs), requestEntry("650", " 0", "$aCats", "?", dogs)}, {0, 1});
  const std::string second = requestBib({{"650", " 0$aFelines"}});
  // With two lines, the second line is handed the record the first one kept.
  recorder->scriptChange(2, halfDone);
  recorder->scriptChange(0, second);
  change();
  EXPECT_EQ(recorder->recordsHandedIn(), (std::vector<std::string>{kRequestBib, halfDone}));
  EXPECT_EQ(hooks.written, second);

  recorder->clear();
  hooks.calls.clear();
  hooks.written.clear();
  // Result 10 is dropped, so the second line is handed the stored record again; the second line's
  // 0 result is still written.
  recorder->scriptChange(10, halfDone);
  recorder->scriptChange(0, second);
  change();
  EXPECT_EQ(recorder->recordsHandedIn(), (std::vector<std::string>{kRequestBib, kRequestBib}));
  EXPECT_EQ(hooks.written, second);

  recorder->clear();
  hooks.calls.clear();
  hooks.written.clear();
  lines({requestEntry("650", " 0", "$aDogs", "?", dogs)}, {0});
  // Result 1 on its own leaves nothing to write.
  recorder->scriptChange(1, halfDone);
  change();
  EXPECT_EQ(window().StatusBar1.Text(), "Sorry; not able to make any changes");
}

TEST_F(RecordedRequestTest, LibraryErrorEndsTheRequestInTheStatusLine) {
  // Setting AuthoritySubjectSystemCode fails with number 380, a source and a description; change()
  // must not throw, the status line carries all three, and only Begin runs.
  recorder->scriptFailure("AuthoritySubjectSystemCode", 380, "Fendrix DLL", "Invalid value");
  lines({requestEntry("650", " 0", "$aDogs", "?", requestAuthority("75", {{"150", " 0$aCanines"}}))}, {0});
  recorder->scriptChange(0, requestBib({{"650", " 0$aCanines"}}));
  EXPECT_NO_THROW(change());
  EXPECT_EQ(window().StatusBar1.Text(), "Correction request stopped: error 380 (Fendrix DLL): Invalid value");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Begin B 00 T F"}));
}

TEST_F(CorrectionRequestTest, RealLibraryRewritesTheRecord) {
  // This fixture does not create a Recorder; with the real library, $aDogs becomes $aCanines and
  // the 650's $xHistory. is kept.
  fendrix_test::registerRealLibrary();
  store({requestBib({{"650", " 0$aDogs$xHistory."}})});
  lines({requestEntry("650", " 0", "$aDogs", "?", requestAuthority("75", {{"150", " 0$aCanines"}}))}, {0});
  change();
  EXPECT_EQ(window().StatusBar1.Text(), "Writing record back to Voyager");
  Utf8MarcRecordClass written;
  written.setMarcRecordIn(hooks.written);
  ASSERT_TRUE(written.FldFindFirst("650", ""));
  EXPECT_EQ(written.FldText(), delimited("$aCanines$xHistory."));
}

}  // namespace
