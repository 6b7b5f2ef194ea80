/*
 * Tests of the options window against SQLite sample databases reached through ODBC. The fixture
 * points the default settings file at a sample and stores the writer's sign-on; open() starts the
 * main window and opens the options window from it. Command1_Click takes the button's index: 0
 * browses for Voyager.INI, 1 cancels, 2 is OK, 3 saves as default. The owning-library list and the
 * happening-location combo are loaded from the database, and typing in a connection box can empty
 * them. OK then reloads and asks for a second OK before it closes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/frm_tamber_main.h"
#include "app/frm_tamber_options.h"
#include "app/program_state.h"
#include "common/ini.h"
#include "common/password.h"
#include "db/sample_database.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "db_test_support.h"
#include "main_window_support.h"

namespace {

// This is the start of the message an OK shows after it reloads the lists for a changed
// connection; said() matches it as a prefix.
constexpr const char* kFine = "Everything you've supplied is fine";

// A second library with a cataloguing location of its own for operator cat1.
constexpr const char* kBranchRows =
    "INSERT INTO main.LIBRARY (LIBRARY_ID, LIBRARY_NAME, LIBRARY_DISPLAY_NAME, NUC_CODE) "
    "VALUES (2, 'Branch Library', 'The Branch', 'XxB');\n"
    "INSERT INTO main.LOCATION (LOCATION_ID, LOCATION_CODE, LOCATION_NAME, LOCATION_DISPLAY_NAME, "
    "LOCATION_SPINE_LABEL, SUPPRESS_IN_OPAC, LIBRARY_ID) VALUES (3, 'br', 'Branch stacks', 'Branch', 'BR', 'N', 2);\n"
    "INSERT INTO main.CAT_SECURITY_LOCS (CAT_PROFILE_ID, LOCATION_ID) VALUES (1, 3);\n"
    "INSERT INTO main.CAT_POLICY_LOCS (LOCATION_ID, CATALOGING_LOCATION) VALUES (3, 'Y');\n";

// A sample database with the reference rows (one library, two locations, operator cat1).
std::unique_ptr<dbtest::SampleDb> makeSample() {
  // Each call makes a new SQLite sample, so the two databases of a test are separate.
  auto sample = dbtest::makeSqliteSample();
  std::ifstream in(std::string(CORVEX_DB_SQL_DIR) + "/sample_rows.sql");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every "@PREFIX@" (eight characters) in the script becomes the sample's table prefix before the
  // script runs.
  for (std::size_t at; (at = text.find("@PREFIX@")) != std::string::npos;) text.replace(at, 8, sample->prefix());
  sampledb::RunScript(sample->writer(), text);
  return sample;
}

// The database and the settings keys are added on top of the main-window fixture, so every options
// test starts with a working connection, the writer cat1 with password "secret", and a reports
// folder.
class OptionsWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    db = makeSample();
    // The connection keys go into the file that the window reads at start.
    writeConnection("CorvexBasic.INI", dsnOf(*db));
    setKey("Write", "UID", "cat1");
    setKey("Write", "PWD", "secret");
    setKey("Folders", "FolderForReports", "/tmp/reports/");
  }
  // The windows and the program state are released before the sample databases they were opened
  // on.
  void TearDown() override {
    main.reset();
    program.reset();
    db.reset();
    second.reset();
    MainWindowTest::TearDown();
  }

  // The data source name is read from the sample's own settings file.
  static std::string dsnOf(dbtest::SampleDb& sample) {
    return Ini::ReadIniKeyOrEmpty(sample.settingsFile(), "Reader", "DSN", 256);
  }
  // The table prefix is written with its dot, "main.", which is the form the window keeps.
  void writeConnection(const std::string& file, const std::string& dsn) {
    setKey("Read", "UID", "reader", file);
    setKey("Read", "PWD", "dummy", file);
    setKey("Connection", "DSN", dsn, file);
    setKey("Connection", "TNP", "main.", file);
    setKey("Connection", "VoyagerPath", "/opt/voyager/", file);
  }
  void addBranch(dbtest::SampleDb& sample) { sampledb::RunScript(sample.writer(), kBranchRows); }

  // Starts the program and opens the options window.
  frmTamberOptions& open(const std::string& commandLine = "") {
    main->Form_Load(commandLine);
    main->mnuOptions_Click();
    frmTamberOptions* options = main->Options();
    EXPECT_NE(options, nullptr);
    return *options;
  }
  std::int64_t statements() { return program->Reader().Layer().StatementsExecuted(); }
  // rfind at position 0 tests only whether a message begins with the text.
  bool said(const std::string& beginning) const {
    for (const auto& m : sink.messages)
      if (m.text.rfind(beginning, 0) == 0) return true;
    return false;
  }

  std::unique_ptr<dbtest::SampleDb> db;
  std::unique_ptr<dbtest::SampleDb> second;
};

// Emptying any one of the four connection keys leaves both lists empty. No statement reaches the
// reader and nothing is said.
TEST_F(OptionsWindowTest, AnEmptyConnectionValueLeavesBothListsEmpty) {
  struct Case {
    const char* section;
    const char* key;
  };
  for (const Case c : {Case{"Connection", "DSN"}, Case{"Connection", "TNP"}, Case{"Read", "UID"}, Case{"Read", "PWD"}}) {
    SCOPED_TRACE(c.key);
    // Each key gets its own file, so the emptied value is the only difference between cases.
    const std::string file = std::string("empty_") + c.key + ".ini";
    writeConnection(file, dsnOf(*db));
    setKey("Write", "UID", "cat1", file);
    setKey(c.section, c.key, "", file);
    ProgramState p;
    frmTamberMain f(p);
    f.Form_Load("-i " + file);
    f.mnuOptions_Click();
    ASSERT_NE(f.Options(), nullptr);
    EXPECT_EQ(f.Options()->lstOwningLibrary.ListCount(), 0);
    EXPECT_EQ(f.Options()->cmbHappening.ListCount(), 0);
    EXPECT_EQ(p.Reader().Layer().StatementsExecuted(), 0);
  }
  EXPECT_TRUE(sink.messages.empty());
}

// While the options window is open, the main window is hidden and disabled. The boxes show the
// file's values, and the one library is listed and selected.
TEST_F(OptionsWindowTest, OpeningFillsTheWindowAndHidesTheMainWindow) {
  frmTamberOptions& o = open();
  EXPECT_EQ(o.Form.Caption(), "Basic Corvex - Options");
  EXPECT_TRUE(o.Form.Visible());
  EXPECT_FALSE(main->Form.Visible());
  EXPECT_FALSE(main->Form.Enabled());
  EXPECT_FALSE(program->optionsLoading);
  EXPECT_EQ(o.txtDSN.Text(), dsnOf(*db));
  EXPECT_EQ(o.txtWritePWD.Text(), "secret");
  ASSERT_EQ(o.lstOwningLibrary.ListCount(), 1);
  EXPECT_EQ(o.lstOwningLibrary.List(0), "Main Library");
  EXPECT_TRUE(o.lstOwningLibrary.Selected(0));
  ASSERT_EQ(o.cmbHappening.ListCount(), 1);
  EXPECT_EQ(o.cmbHappening.Text(), "main Main stacks");
  // All owning libraries (no switch saved): the list is disabled.
  EXPECT_TRUE(o.chkAllOwningLibraries.Value());
  EXPECT_FALSE(o.lstOwningLibrary.Enabled());
}

// With one library, the saved string is " 1 " (spaces around it in the record, "1" in the file).
// This holds whether the box is checked or the library is deselected, and the first switch of
// BooleansDefaultTrue follows the box.
TEST_F(OptionsWindowTest, OneLibraryIsTheStringWhateverTheSelection) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all);
    frmTamberOptions& o = open();
    o.chkAllOwningLibraries.setValue(all);
    o.lstOwningLibrary.setSelected(0, false);
    // Command1_Click(2) is OK: it closes the window and shows and enables the main window again.
    o.Command1_Click(2);
    EXPECT_EQ(main->Options(), nullptr);
    EXPECT_TRUE(main->Form.Visible());
    EXPECT_TRUE(main->Form.Enabled());
    EXPECT_EQ(program->settings.owningLibraryString, " 1 ");
    EXPECT_EQ(program->settings.allOwningLibraries, all);
    EXPECT_EQ(program->settings.happeningLocation, 1);
    EXPECT_EQ(key("Miscellaneous", "OwningLibraryString"), "1");
    EXPECT_EQ(key("Miscellaneous", "BooleansDefaultTrue"), all ? "TTTTTTTTTT" : "FTTTTTTTTT");
    EXPECT_EQ(key("Miscellaneous", "Happening"), "1");
    // OK saves the main window's choices too.
    EXPECT_EQ(key("File", "SourceType"), "0");
  }
  EXPECT_TRUE(sink.messages.empty());
}

// Both samples have the branch, stored as library 2 and location 3. A new data source typed in the
// box empties the lists at once. The first OK reloads from it, keeps the window open with one
// message and already saves the DSN; the second OK closes the window without another message.
TEST_F(OptionsWindowTest, ChangedDataSourceReloadsReselectsAndAsksForASecondOk) {
  addBranch(*db);
  second = makeSample();
  addBranch(*second);
  setKey("Miscellaneous", "OwningLibraryString", "2");
  setKey("Miscellaneous", "BooleansDefaultTrue", "FTTTTTTTTT");
  setKey("Miscellaneous", "Happening", "3");
  frmTamberOptions& o = open();
  ASSERT_EQ(o.lstOwningLibrary.ListCount(), 2);
  EXPECT_EQ(o.lstOwningLibrary.List(0), "Branch Library");
  EXPECT_TRUE(o.lstOwningLibrary.Selected(0));
  EXPECT_FALSE(o.lstOwningLibrary.Selected(1));
  ASSERT_EQ(o.cmbHappening.ListCount(), 2);
  EXPECT_EQ(o.cmbHappening.List(0), "br Branch stacks");
  EXPECT_EQ(o.cmbHappening.ListIndex(), 0);
  // Pick the other location, then connect elsewhere: the lists empty at once.
  o.cmbHappening.setListIndex(1);
  o.txtDSN.setText(dsnOf(*second));
  EXPECT_EQ(o.lstOwningLibrary.ListCount(), 0);
  EXPECT_FALSE(o.cmbHappening.Enabled());

  o.Command1_Click(2);
  ASSERT_NE(main->Options(), nullptr);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_TRUE(said(kFine));
  EXPECT_EQ(program->Reader().DSN(), dsnOf(*second));
  ASSERT_EQ(o.lstOwningLibrary.ListCount(), 2);
  EXPECT_TRUE(o.lstOwningLibrary.Selected(0));
  EXPECT_FALSE(o.lstOwningLibrary.Selected(1));
  // The location chosen when the window opened comes back.
  EXPECT_EQ(o.cmbHappening.Text(), "br Branch stacks");
  // The message says the changes have been saved: they are, in the record and the file.
  EXPECT_EQ(program->settings.dataSourceName, dsnOf(*second));
  EXPECT_EQ(key("Connection", "DSN"), dsnOf(*second));

  o.Command1_Click(2);
  EXPECT_EQ(main->Options(), nullptr);
  // The second OK adds no message.
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(program->settings.dataSourceName, dsnOf(*second));
  EXPECT_EQ(program->settings.owningLibraryString, " 2 ");
  EXPECT_EQ(program->settings.happeningLocation, 3);
  EXPECT_EQ(key("Connection", "DSN"), dsnOf(*second));
}

// A changed read sign-on must be in the reader before the lists reload, as the reader's UID and
// PWD after the first OK show. Command1_Click(1) then cancels.
TEST_F(OptionsWindowTest, ChangedSignOnReachesTheReaderBeforeTheReload) {
  struct Case {
    // A pointer to a member picks the box of each case from the same window type.
    platform::EditBox frmTamberOptions::*box;
    std::string value;
    std::string uid, pwd;
  };
  const Case cases[] = {
      {&frmTamberOptions::txtReadUID, "another", "another", "dummy"},
      {&frmTamberOptions::txtReadPWD, "changed", "reader", "changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    sink.messages.clear();
    // The reload saved the last case's sign-on.
    writeConnection("CorvexBasic.INI", dsnOf(*db));
    frmTamberOptions& o = open();
    (o.*c.box).setText(c.value);
    o.Command1_Click(2);
    EXPECT_EQ(program->Reader().uID(), c.uid);
    EXPECT_EQ(program->Reader().PWD(), c.pwd);
    EXPECT_TRUE(said(kFine));
    EXPECT_EQ(o.lstOwningLibrary.ListCount(), 1);
    o.Command1_Click(1);
  }
}

// A password decides no list: typing the one that OK asks for keeps both lists and their
// choices, and OK then saves. The operator's ID decides the locations alone.
TEST_F(OptionsWindowTest, TypingAPasswordKeepsBothListsAndOkSaves) {
  addBranch(*db);
  setKey("Miscellaneous", "OwningLibraryString", "2");
  setKey("Miscellaneous", "BooleansDefaultTrue", "FTTTTTTTTT");
  setKey("Write", "PWD", "");
  frmTamberOptions& o = open();
  o.Command1_Click(2);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "You must supply a Voyager user password.");
  for (platform::EditBox* box : {&o.txtWritePWD, &o.txtReadPWD}) {
    box->setText(box == &o.txtWritePWD ? "secret" : "dummy2");
    ASSERT_EQ(o.lstOwningLibrary.ListCount(), 2);
    EXPECT_TRUE(o.lstOwningLibrary.Enabled());
    EXPECT_TRUE(o.lstOwningLibrary.Selected(0));
    EXPECT_EQ(o.cmbHappening.ListCount(), 2);
    EXPECT_TRUE(o.cmbHappening.Enabled());
  }
  o.txtReadPWD.setText("dummy");
  o.Command1_Click(2);
  EXPECT_EQ(main->Options(), nullptr);
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(Password::Unscramble(key("Write", "PWD")), "secret");
  EXPECT_EQ(key("Miscellaneous", "OwningLibraryString"), "2");

  // Changing the operator's ID empties only the locations, while the libraries stay.
  frmTamberOptions& again = open();
  again.txtWriteUID.setText("cat2");
  EXPECT_EQ(again.lstOwningLibrary.ListCount(), 2);
  EXPECT_EQ(again.cmbHappening.ListCount(), 0);
  again.Command1_Click(1);
}

// A box typed back to the value its list was loaded for gets the list back at OK, which then
// saves: after a change that emptied the lists, after a data source that failed, after an
// operator without locations.
TEST_F(OptionsWindowTest, ABoxTypedBackGetsItsListsBackAndOkSaves) {
  addBranch(*db);
  setKey("Miscellaneous", "OwningLibraryString", "2");
  setKey("Miscellaneous", "BooleansDefaultTrue", "FTTTTTTTTT");
  setKey("Miscellaneous", "Happening", "3");
  struct Case {
    const char* name;
    platform::EditBox frmTamberOptions::*box;
    const char* detour;       // typed and, with a first OK, tried
    bool tried;
    const char* firstMessage;  // of the first OK
  };
  const Case cases[] = {
      {"emptied", &frmTamberOptions::txtDSN, "x", false, nullptr},
      {"prefix without its dot", &frmTamberOptions::txtTNP, "main", false, nullptr},
      {"failed data source", &frmTamberOptions::txtDSN, "corvex_nowhere", true,
       "Severe problem encountered while retrieving a list of Voyager owning libraries:"},
      {"operator without locations", &frmTamberOptions::txtWriteUID, "nobody", true,
       "There don't seem to be any Voyager happening locations defined for this operator."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.messages.clear();
    // Yes keeps the window open after the question that follows a failed list.
    sink.answer = platform::kAnswerYes;
    frmTamberOptions& o = open();
    platform::EditBox& box = o.*c.box;
    const std::string value = box.Text();
    box.setText(c.detour);
    EXPECT_EQ(o.cmbHappening.ListCount(), 0);
    if (c.tried) {
      o.Command1_Click(2);
      ASSERT_NE(main->Options(), nullptr);
      EXPECT_TRUE(said(c.firstMessage));
      EXPECT_EQ(o.cmbHappening.ListCount(), 0);
      // Only the failed data source has this text.
      if (box.Text() == "corvex_nowhere") {
        // The failed connection is named, with the driver manager's own text.
        const std::string text = sink.messages.front().text;
        EXPECT_NE(text.find("Could not establish a database connection to corvex_nowhere"), std::string::npos) << text;
        EXPECT_NE(text.find("Data source name not found"), std::string::npos) << text;
      }
      sink.messages.clear();
    }
    box.setText(value);
    o.Command1_Click(2);
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
    EXPECT_EQ(main->Options(), nullptr);
    EXPECT_EQ(o.lstOwningLibrary.ListCount(), 2);
    EXPECT_EQ(o.cmbHappening.ListCount(), 2);
    EXPECT_EQ(program->settings.owningLibraryString, " 2 ");
    EXPECT_EQ(program->settings.happeningLocation, 3);
    EXPECT_EQ(program->Reader().DSN(), dsnOf(*db));
    // If the window is still open it is cancelled, so the next case's open() starts afresh.
    if (main->Options()) o.Command1_Click(1);
  }
}

// The sample settings, on the test's database, pass OK as they stand.
TEST_F(OptionsWindowTest, TheSampleSettingsPassOk) {
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/CorvexBasic.INI", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "=CorvexSample" keeps its "=" so only a key's value matches. The search resumes after each
  // replacement, so replaced text is not matched again.
  const std::pair<std::string, std::string> fills[] = {
      {"=CorvexSample", "=" + dsnOf(*db)}, {"@DATA@", CORVEX_DATA_DIR}, {"@REPORTS@", folder_.string()}};
  for (const auto& [from, to] : fills)
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  writeFile("CorvexBasic.INI", text);
  // The file was written directly rather than through Ini, so the cache is cleared before the
  // window reads it.
  platform::profile::clearCache();
  frmTamberOptions& o = open();
  EXPECT_EQ(o.txtWritePWD.Text(), "dummy");
  o.Command1_Click(2);
  // Each message fails the test with its own text.
  for (const auto& m : sink.messages) ADD_FAILURE() << "said: " << m.text;
  EXPECT_EQ(main->Options(), nullptr);
}

// With every required box blank, each OK names only the first blank box, gives it the focus and
// titles the message "Basic Corvex". Filling it moves the next OK on to the next box. After the
// sixth box is filled no OK follows, so the window stays open.
TEST_F(OptionsWindowTest, RequiredEntriesAreAskedForInOrder) {
  frmTamberOptions& o = open();
  platform::EditBox* boxes[] = {&o.txtDSN, &o.txtTNP, &o.txtReadUID, &o.txtReadPWD, &o.txtWriteUID, &o.txtWritePWD};
  const std::string values[] = {dsnOf(*db), "main.", "reader", "dummy", "cat1", "secret"};
  for (platform::EditBox* box : boxes) box->setText("  ");
  const char* messages[] = {"You must supply a Data Set Name.",   "You must supply a table name prefix.",
                            "You must supply a read-only signon.", "You must supply a read-only password.",
                            "You must supply a Voyager user ID.",  "You must supply a Voyager user password."};
  for (int i = 0; i < 6; ++i) {
    o.Command1_Click(2);
    ASSERT_EQ(sink.messages.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(sink.messages.back().text, messages[i]);
    EXPECT_EQ(sink.messages.back().title, "Basic Corvex");
    EXPECT_TRUE(boxes[i]->HasFocus());
    boxes[i]->setText(values[i]);
  }
  EXPECT_NE(main->Options(), nullptr);
}

// The DSN changed, so the first OK reloads and the second saves. The prefix gains its dot, the
// Voyager path is trimmed and given a slash, and the validation path is kept as typed. A blank
// reports folder becomes the default, the NUC code is trimmed, and passwords are stored scrambled.
TEST_F(OptionsWindowTest, EntriesAreSavedInTheirStoredForms) {
  second = makeSample();
  frmTamberOptions& o = open();
  o.txtTNP.setText("main");
  o.txtDSN.setText(dsnOf(*second));
  o.txtVoyagerPath.setText(" /opt/Voyager ");
  o.txtValidationPath.setText("c:\\validation\\");
  o.txtFolderForReports.setText("  ");
  o.txtNUC.setText(" XxU ");
  o.Command1_Click(2);
  EXPECT_TRUE(said(kFine));
  o.Command1_Click(2);
  ASSERT_EQ(main->Options(), nullptr);
  EXPECT_EQ(key("Connection", "TNP"), "main.");
  EXPECT_EQ(key("Connection", "VoyagerPath"), "/opt/Voyager/");
  EXPECT_EQ(key("Miscellaneous", "ValidationPath"), "c:\\validation\\");
  EXPECT_EQ(key("Folders", "FolderForReports"), TamberCommonRoutines::DefaultReportsFolder());
  EXPECT_EQ(key("Miscellaneous", "NucCode"), "XxU");
  EXPECT_NE(key("Read", "PWD"), "dummy");
  EXPECT_EQ(Password::Unscramble(key("Read", "PWD")), "dummy");
  EXPECT_EQ(Password::Unscramble(key("Write", "PWD")), "secret");
  // The default reports folder ends in a slash and contains "corvex".
  const std::string folder = TamberCommonRoutines::DefaultReportsFolder();
  EXPECT_EQ(folder.back(), '/');
  EXPECT_NE(folder.find("corvex"), std::string::npos);
}

// Command1_Click(3) writes the options to the program file and to KelDefaultConnection.ini with
// the same values for each listed key. The run settings go only to the program file.
TEST_F(OptionsWindowTest, MakeDefaultWritesBothFilesProgramFileFirst) {
  frmTamberOptions& o = open();
  o.txtNUC.setText("XxU");
  o.Command1_Click(3);
  ASSERT_EQ(main->Options(), nullptr);
  EXPECT_TRUE(sink.messages.empty());
  const std::string k = "KelDefaultConnection.ini";
  for (const auto& [section, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Read", "UID"}, {"Connection", "DSN"}, {"Connection", "TNP"}, {"Connection", "VoyagerPath"},
           {"Folders", "FolderForReports"}, {"Miscellaneous", "OwningLibraryString"},
           {"Miscellaneous", "BooleansDefaultTrue"}, {"Miscellaneous", "Happening"},
           {"Miscellaneous", "ValidationPath"}, {"Miscellaneous", "NucCode"}, {"Write", "UID"}}) {
    EXPECT_EQ(key(section, name, k), key(section, name)) << section << " " << name;
  }
  EXPECT_EQ(key("Miscellaneous", "NucCode", k), "XxU");
  EXPECT_EQ(Password::Unscramble(key("Read", "PWD", k)), "dummy");
  EXPECT_EQ(Password::Unscramble(key("Write", "PWD", k)), "secret");
  EXPECT_EQ(key("File", "SourceType"), "0");
  EXPECT_EQ(key("File", "SourceType", k), "");
}

// The program file already holds the new NUC code when the second file fails. The message names
// the failing file, and the run settings stay unsaved.
TEST_F(OptionsWindowTest, AFailedWriteKeepsTheWindowOpen) {
  // The default-connection file cannot be written (a folder stands in its place): the program
  // file has been written first, and neither the window closes nor the run settings are saved.
  std::filesystem::create_directories(folder_ / "KelDefaultConnection.ini");
  frmTamberOptions& o = open();
  o.txtNUC.setText("XxU");
  o.Command1_Click(3);
  ASSERT_NE(main->Options(), nullptr);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "The options could not be saved to KelDefaultConnection.ini.");
  EXPECT_EQ(key("Miscellaneous", "NucCode"), "XxU");
  EXPECT_EQ(key("File", "SourceType"), "");

  // The program file in a folder that is a plain file: OK keeps the window open too.
  sink.messages.clear();
  // writeFile returns the path of the plain file, so this file name has a plain file in place of
  // its folder.
  const std::string blocked = writeFile("plain", "") + "/CorvexBasic.INI";
  program->settings.settingsFileName = blocked;
  o.Command1_Click(2);
  EXPECT_NE(main->Options(), nullptr);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "The options could not be saved to " + blocked + ".");
}

// A prefix with no tables makes the library list fail, and a Yes/No question follows. Yes keeps
// the window open and No closes it, and the prefix is saved in neither case.
TEST_F(OptionsWindowTest, ListFailureAsksWhetherToTryAgain) {
  for (int answer : {platform::kAnswerYes, platform::kAnswerNo}) {
    SCOPED_TRACE(answer);
    sink.messages.clear();
    sink.answer = answer;
    frmTamberOptions& o = open();
    o.txtTNP.setText("nowhere.");
    o.Command1_Click(2);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_TRUE(said("Severe problem encountered while retrieving a list of Voyager owning libraries:\n\n"));
    EXPECT_EQ(sink.messages[1].text,
              "There are one or more problems with your definition so far.\n\nDo you want to try again ?");
    EXPECT_EQ(sink.messages[1].style, platform::kYesNo);
    // No closes the window as after a save, although no option was saved.
    EXPECT_EQ(main->Options() == nullptr, answer == platform::kAnswerNo);
    EXPECT_EQ(key("Connection", "TNP"), "main.");
    if (main->Options()) o.Command1_Click(1);
  }
}

// Neither library is selected and not all are allowed, so OK refuses. Index 1 is Main Library,
// after the branch, which gives " 1 ".
TEST_F(OptionsWindowTest, NoChosenLibraryIsReported) {
  addBranch(*db);
  setKey("Miscellaneous", "BooleansDefaultTrue", "FTTTTTTTTT");
  frmTamberOptions& o = open();
  ASSERT_EQ(o.lstOwningLibrary.ListCount(), 2);
  o.Command1_Click(2);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text,
            "Select one or more owning libraries from the list, or check the 'all owning libraries' box");
  o.lstOwningLibrary.setSelected(1, true);
  o.Command1_Click(2);
  EXPECT_EQ(main->Options(), nullptr);
  EXPECT_EQ(program->settings.owningLibraryString, " 1 ");
}

// Text typed into the combo that matches no item saves location 0.
TEST_F(OptionsWindowTest, TypedHappeningTextSavesNoLocation) {
  frmTamberOptions& o = open();
  o.cmbHappening.typeText("somewhere");
  o.Command1_Click(2);
  EXPECT_EQ(main->Options(), nullptr);
  EXPECT_EQ(program->settings.happeningLocation, 0);
  EXPECT_EQ(key("Miscellaneous", "Happening"), "0");
}

// The browse starts in the stored Voyager path. The second answer's "VOYAGER.ini" is accepted in
// any case and leaves its folder with a trailing slash, and the cancelled third request keeps it.
TEST_F(OptionsWindowTest, BrowseTakesTheFolderOfVoyagerIni) {
  frmTamberOptions& o = open();
  dialog.answers = {std::string("/srv/client/other.ini"), std::string("/srv/Client/VOYAGER.ini"), std::nullopt};
  for (int i = 0; i < 3; ++i) o.Command1_Click(0);
  EXPECT_EQ(o.txtVoyagerPath.Text(), "/srv/Client/");
  ASSERT_EQ(dialog.requests.size(), 3u);
  EXPECT_EQ(dialog.requests[0].initialFolder, "/opt/voyager/");
  EXPECT_EQ(dialog.requests[0].filter, ".INI files|*.ini");
  EXPECT_EQ(dialog.requests[0].title, "Find Voyager.INI");
}

// Cancel writes nothing, to either the file or the record.
TEST_F(OptionsWindowTest, CancelSavesNothing) {
  frmTamberOptions& o = open();
  o.txtNUC.setText("XxU");
  o.Command1_Click(1);
  EXPECT_EQ(main->Options(), nullptr);
  EXPECT_TRUE(main->Form.Visible());
  EXPECT_EQ(key("Miscellaneous", "NucCode"), "");
  EXPECT_EQ(program->settings.nucCode, "");
}

}  // namespace
