/*
 * Tests of the main window. They cover how the settings file is named on the command line, what a
 * start reads from that file, the check-box interlocks, the date up-downs, and what Perform,
 * Browse and Exit do. Each test either uses the fixture's window or builds its own ProgramState
 * and frmTamberMain, so that it starts from only what the settings file holds. A run is replaced
 * by a counter, messages go to the recording sink, and the file dialog answers from a script.
 * Values are checked in the file through key(), which clears the profile cache first so it reads
 * what was written last.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "app/run_settings.h"
#include "main_window_support.h"

namespace {

// Only a lowercase "-i" switch names the file, with its value joined to it or after spaces and any
// quotes stripped. A missing value, or one that is another switch, leaves CorvexBasic.INI: "-I
// foo.ini" and "-i -v" both give the default, while "-ifoo.ini" gives foo.ini.
TEST(CommandLine, NamesTheSettingsFile) {
  struct Case {
    std::string commandLine;
    std::string expected;
  };
  // ProgramArgumentText quotes only the argument that holds a space, so the quoted case checks
  // that this quoting and the parser agree.
  const std::string quoted = ProgramArgumentText({"-i", "my settings.ini", "-v"});
  EXPECT_EQ(quoted, "-i \"my settings.ini\" -v");
  const Case cases[] = {
      {"", "CorvexBasic.INI"},
      {"-v", "CorvexBasic.INI"},
      {"-ifoo.ini", "foo.ini"},
      {"-I foo.ini", "CorvexBasic.INI"},
      {quoted, "my settings.ini"},
      {"-i x.ini -v", "x.ini"},
      {"-i my-settings.ini", "my-settings.ini"},
      {"-i \"my-settings.ini\" -v", "my-settings.ini"},
      {"-v -i   y.ini  ", "y.ini"},
      {"-i", "CorvexBasic.INI"},
      {"-i -v", "CorvexBasic.INI"},
      {"-i /etc/corvex/site.ini", "/etc/corvex/site.ini"},
  };
  // The command line is streamed with each failure so that the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(SettingsFileFromCommandLine(c.commandLine), c.expected) << c.commandLine;
}

// The keys go into other.ini, not the default file, so the window shows "records.mrc" only if
// Form_Load switches to the named file before it reads [File]. Type 0 selects the first option,
// and the reader exists once loading ends.
TEST_F(MainWindowTest, StartUpReadsTheFileNamedOnTheCommandLine) {
  setKey("File", "Name", "records.mrc", "other.ini");
  setKey("File", "Type", "0", "other.ini");
  main->Form_Load("-i other.ini");
  EXPECT_EQ(program->settings.settingsFileName, "other.ini");
  EXPECT_EQ(main->txtInputFile[0].Text(), "records.mrc");
  EXPECT_EQ(main->optFileType.Selected(), 0);
  EXPECT_EQ(main->Form.Caption(), "Basic Corvex");
  EXPECT_EQ(main->Form.Height(), 7515);
  EXPECT_TRUE(program->HasReader());
}

// The boxes of the interlocks, in the order of the table's columns.
constexpr int kBoxes = 7;
// The order here is the order of the '0'/'1' strings in the interlock tests: verification first
// and the 035 box seventh.
std::array<platform::CheckBox*, kBoxes> interlockBoxes(frmTamberMain& f) {
  return {&f.chkVerification, &f.chkVerificationOnlyBad, &f.chkValidation,   &f.chkSelectByDate,
          &f.chkSelectByRecordID, &f.chkSelectByCreateID,  &f.chkSelectBy035Field};
}

// Each case checks the '1' boxes of "before" one at a time, which already runs the interlocks,
// then changes one box and reads all seven back. Example: "1000100" with verification unchecked
// leaves no check, so validation is checked and the result is "0010100".
TEST_F(MainWindowTest, InterlocksKeepOneCheckAndOneCriterion) {
  // Boxes: verification, only bad, validation, date, record IDs, create IDs, 035 ("1" checked).
  struct Case {
    std::string name;
    std::string before;
    int box;
    bool value;
    std::string after;
  };
  const Case cases[] = {
      {"unchecking verification alone checks validation", "1000100", 0, false, "0010100"},
      {"checking only-bad unchecks verification", "1010100", 1, true, "0110100"},
      {"checking verification unchecks only-bad", "0100100", 0, true, "1000100"},
      {"unchecking validation alone checks verification", "0010100", 2, false, "1000100"},
      {"unchecking only-bad alone checks validation", "0100100", 1, false, "0010100"},
      {"unchecking verification beside validation changes nothing", "1010100", 0, false, "0010100"},
      {"unchecking the date alone checks record IDs", "1001000", 3, false, "1000100"},
      {"unchecking record IDs alone checks the date", "1000100", 4, false, "1001000"},
      {"unchecking create IDs alone checks the date", "1000010", 5, false, "1001000"},
      {"unchecking the 035 alone checks the date", "1000001", 6, false, "1001000"},
      {"unchecking one of two criteria changes nothing", "1001100", 3, false, "1000100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // There is a new window for each case and no Form_Load, so boxes marked '0' are left as the
    // constructor made them.
    frmTamberMain f(*program);
    auto boxes = interlockBoxes(f);
    for (int i = 0; i < kBoxes; ++i)
      if (c.before[static_cast<std::size_t>(i)] == '1') boxes[static_cast<std::size_t>(i)]->setValue(true);
    boxes[static_cast<std::size_t>(c.box)]->setValue(c.value);
    std::string after;
    for (platform::CheckBox* box : boxes) after += box->Value() ? '1' : '0';
    EXPECT_EQ(after, c.after);
  }
}

// With no settings file, the start uses the defaults and says nothing. Verification is unchecked
// while only-bad is checked, as the interlock of only-bad requires.
TEST_F(MainWindowTest, StartUpWithoutSettingsFiles) {
  main->Form_Load("");
  const ProgramSettings& s = program->settings;
  EXPECT_EQ(s.settingsFileName, "CorvexBasic.INI");
  EXPECT_EQ(s.recordType, 1);
  EXPECT_TRUE(s.allOwningLibraries);
  EXPECT_EQ(main->SSTab1.Tab(), 0);
  EXPECT_EQ(main->optFileType.Selected(), 1);
  EXPECT_FALSE(main->chkVerification.Value());
  for (platform::CheckBox* box : {&main->chkValidation, &main->chkSelectByDate, &main->chkSelectByRecordID,
                                  &main->chkSelectByCreateID, &main->chkSelectBy035Field, &main->chkSubjectsOnly,
                                  &main->chkVerificationOnlyBad})
    EXPECT_TRUE(box->Value()) << box->Caption();
  // Both dates start at 1 January 2008.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(main->txtYear[i].Text(), "2008");
    EXPECT_EQ(main->txtMonth[i].Text(), "1");
    EXPECT_EQ(main->txtDay[i].Text(), "1");
  }
  EXPECT_TRUE(sink.messages.empty());
}

// Each case writes a DefaultTrue string of T and F to its own file and starts from it. The boxes
// then show the switches after their interlocks have run, so the result can differ from the
// letters.
TEST_F(MainWindowTest, SwitchesFillTheBoxesThroughTheirInterlocks) {
  struct Case {
    std::string switches;
    std::string checked;  // verification, only bad, validation, date, record IDs, create IDs, 035, subjects
  };
  const Case cases[] = {
      // Position 7 counts among the criteria: the date is not forced on.
      {"TTFFFFTFFF", "10100001"},
      // The interlock of validation checks verification again.
      {"FFTFFFFFFF", "10010000"},
      {"TTFFFFFFFF", "10110000"},
      {"TFFTTFFT", "01001100"},
  };
  // n numbers the files, so each case reads only the switches written for it.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    // The last case's string has eight letters, not ten, and still loads.
    const std::string file = "switches" + std::to_string(++n) + ".ini";
    setKey("Booleans", "DefaultTrue", c.switches, file);
    ProgramState p;
    frmTamberMain f(p);
    f.Form_Load("-i " + file);
    std::string checked;
    for (platform::CheckBox* box : interlockBoxes(f)) checked += box->Value() ? '1' : '0';
    // The eighth character is subjects-only, which is outside the interlock table.
    checked += f.chkSubjectsOnly.Value() ? '1' : '0';
    EXPECT_EQ(checked, c.checked);
  }
}

// Steps an up-down by one, as its arrows do.
void step(platform::UpDown& control, int by) { control.setValue(control.Value() + by); }

// Changing the month or the year cuts the day to the new month's length (31 January plus a month
// is 28 February 2009 but 29 February 2008). The day wraps within its month, the month wraps
// between 1 and 12 without touching the year, and the year holds between 1993 and 2050.
TEST_F(MainWindowTest, DateUpDownsKeepValidDates) {
  struct Case {
    std::string name;
    int year, month, day;
    char control;  // 'y', 'm', 'd'
    int by;
    int expectYear, expectMonth, expectDay;
  };
  const Case cases[] = {
      {"January 31 to February 2009", 2009, 1, 31, 'm', 1, 2009, 2, 28},
      {"January 31 to February 2008", 2008, 1, 31, 'm', 1, 2008, 2, 29},
      {"February 29 2008 to 2009", 2008, 2, 29, 'y', 1, 2009, 2, 28},
      {"February 10 2008 to 2009", 2008, 2, 10, 'y', 1, 2009, 2, 10},
      {"day down from 1 in April", 2009, 4, 1, 'd', -1, 2009, 4, 30},
      {"day up from 31 in January", 2009, 1, 31, 'd', 1, 2009, 1, 1},
      {"day up from 28 in February 2009", 2009, 2, 28, 'd', 1, 2009, 2, 1},
      {"month down from 1", 2009, 1, 5, 'm', -1, 2009, 12, 5},
      {"month up from 12", 2009, 12, 5, 'm', 1, 2009, 1, 5},
      {"year stops at 2050", 2050, 3, 5, 'y', 1, 2050, 3, 5},
      {"year stops at 1993", 1993, 3, 5, 'y', -1, 1993, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both dates are tried, each in a fresh window, and the date left alone must stay at the
    // constructor's 1 January.
    for (int i = 0; i < 2; ++i) {
      frmTamberMain f(*program);
      f.updYear[i].setValue(c.year);
      f.updMonth[i].setValue(c.month);
      f.updDay[i].setValue(c.day);
      // The up-down named by the case's letter takes the step.
      platform::UpDown& control = c.control == 'y' ? f.updYear[i] : c.control == 'm' ? f.updMonth[i] : f.updDay[i];
      step(control, c.by);
      EXPECT_EQ(f.updYear[i].Value(), c.expectYear);
      EXPECT_EQ(f.updMonth[i].Value(), c.expectMonth);
      EXPECT_EQ(f.updDay[i].Value(), c.expectDay);
      // The month text box is checked only when the month itself was stepped, while the day text
      // is checked in every case.
      if (c.control == 'm') {
        EXPECT_EQ(f.txtMonth[i].Text(), std::to_string(c.expectMonth));
      }
      EXPECT_EQ(f.txtDay[i].Text(), std::to_string(c.expectDay));
      // The day up-down's maximum is one above the month's length, for example 30 for February
      // 2008.
      EXPECT_EQ(f.updDay[i].Max(), MonthLength(c.expectMonth, c.expectYear) + 1);
      // The other date stays as it started.
      EXPECT_EQ(f.updMonth[1 - i].Value(), 1);
      EXPECT_EQ(f.updDay[1 - i].Value(), 1);
    }
  }
}

// SaveRunSettings writes each date as eight digits with zero padding, so 2009, 3, 5 becomes
// "20090305". A second state and window then rebuild the up-downs, the text boxes and the ID boxes
// from the file alone.
TEST_F(MainWindowTest, DatesAreSavedAsDigitsAndReadBack) {
  main->Form_Load("");
  main->updYear[0].setValue(2009);
  main->updMonth[0].setValue(3);
  main->updDay[0].setValue(5);
  main->updYear[1].setValue(2010);
  main->updMonth[1].setValue(11);
  main->updDay[1].setValue(30);
  main->txtVoyagerID[0].setText("12");
  main->txtOperatorIDs.setText("cat1 cat2");
  // The settings are saved directly, without Perform, so no run and no end of the program take
  // part.
  TamberMyCode::SaveRunSettings(*program, *main);
  EXPECT_EQ(key("Criteria", "BeginDate"), "20090305");
  EXPECT_EQ(key("Criteria", "EndDate"), "20101130");

  // A new ProgramState ensures that nothing reaches the second window except through the file.
  ProgramState p;
  frmTamberMain f(p);
  f.Form_Load("");
  EXPECT_EQ(f.updYear[0].Value(), 2009);
  EXPECT_EQ(f.updMonth[0].Value(), 3);
  EXPECT_EQ(f.updDay[0].Value(), 5);
  EXPECT_EQ(f.txtDay[0].Text(), "5");
  EXPECT_EQ(f.updDay[1].Value(), 30);
  EXPECT_EQ(f.txtMonth[1].Text(), "11");
  EXPECT_EQ(f.txtVoyagerID[0].Text(), "12");
  EXPECT_EQ(f.txtOperatorIDs.Text(), "cat1 cat2");
}

// Each part is held to its range. For 19800231 the year rises to 1993 and the 31st is cut to 28
// February 1993. For "2099xx99" the year falls to 2050, the unreadable month becomes 1, and day 99
// is cut to January's 31.
TEST_F(MainWindowTest, StoredDatesOutsideTheRangesAreClamped) {
  setKey("Criteria", "BeginDate", "19800231");
  setKey("Criteria", "EndDate", "2099xx99");
  main->Form_Load("");
  EXPECT_EQ(main->updYear[0].Value(), 1993);
  EXPECT_EQ(main->updMonth[0].Value(), 2);
  EXPECT_EQ(main->updDay[0].Value(), 28);
  EXPECT_EQ(main->updYear[1].Value(), 2050);
  EXPECT_EQ(main->updMonth[1].Value(), 1);
  EXPECT_EQ(main->updDay[1].Value(), 31);
}

// A stored date that is none: the window's notice names the key and the date shown in its place;
// the refusal holds until the operator changes that date in the window, even back to the date
// shown, and then the date set is the run's.
TEST_F(MainWindowTest, AStoredDateThatIsNoneIsRefusedUntilTheOperatorSetsIt) {
  // 30 February 2011 is no date. It is shown as 20110228, and the three leading T's turn selection
  // by date on.
  setKey("Criteria", "BeginDate", "20110230");
  setKey("Criteria", "EndDate", "20110331");
  setKey("Booleans", "DefaultTrue", "TTTFFFFF");
  main->Form_Load("");
  // The fault names the section, the key, the file and the stored text.
  const std::string fault = "The setting [Criteria] BeginDate of CorvexBasic.INI is no date (yyyymmdd): 20110230";
  EXPECT_EQ(TamberMyCode::CriteriaDateNotice(program->settings),
            fault + ". The window shows 20110228 in its place; a run that selects by date is refused until the date "
                    "is set in the window.");
  // CriteriaSelection refuses the run with the same fault as its message.
  EXPECT_EQ(CriteriaSelection(program->settings, *main, "main.").message, fault);
  // Each change touches the begin date except the last, which sets only the end date.
  const struct {
    const char* name;
    std::function<void(frmTamberMain&)> change;
  } changes[] = {
      {"the day down and up again", [](frmTamberMain& f) {
         // Moving the day away and back to 28 still counts as setting it.
         f.updDay[0].setValue(27);
         f.updDay[0].setValue(28);
       }},
      {"the month", [](frmTamberMain& f) { f.updMonth[0].setValue(1); }},
      {"the year", [](frmTamberMain& f) { f.updYear[0].setValue(2010); }},
      {"the end date only", nullptr},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    // A fresh window over the same program state reloads the bad date, so each case starts
    // refused.
    main = std::make_unique<frmTamberMain>(*program);
    main->Form_Load("");
    if (c.change) {
      c.change(*main);
    } else {
      main->updDay[1].setValue(30);
    }
    const SelectionStatement selection = CriteriaSelection(program->settings, *main, "main.");
    // Only a change to the begin date clears the refusal and the notice, and setting the end date
    // leaves both.
    EXPECT_EQ(selection.message, c.change ? "" : fault);
    EXPECT_EQ(TamberMyCode::CriteriaDateNotice(program->settings).empty(), c.change != nullptr);
  }
  // Both dates none: one line each.
  setKey("Criteria", "EndDate", "20111301");
  main = std::make_unique<frmTamberMain>(*program);
  main->Form_Load("");
  const std::string notice = TamberMyCode::CriteriaDateNotice(program->settings);
  EXPECT_NE(notice.find("in the window.\nThe setting [Criteria] EndDate of CorvexBasic.INI is no date (yyyymmdd): "
                        "20111301. The window shows 20111201 in its place;"),
            std::string::npos)
      << notice;
}

// On the file tabs, a name of only spaces brings "Supply a file name", once for each tab. It also
// means no run, no end and nothing saved, so SourceType stays empty.
TEST_F(MainWindowTest, PerformNeedsAFileNameOnTheFileTabs) {
  int runs = 0;
  // The run is replaced by a counter, so Perform touches no database.
  program->performRun = [&](ProgramState&, frmTamberMain&) { ++runs; };
  main->Form_Load("");
  for (int tab : {0, 1}) {
    main->SSTab1.setTab(tab);
    main->txtInputFile[static_cast<std::size_t>(tab)].setText("   ");
    main->mnuPerform_Click();
  }
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[0].text, "Supply a file name");
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(main->EndRequested());
  EXPECT_EQ(key("File", "SourceType"), "");

  // Criteria a run takes (the start-up's defaults select by every criterion, with none filled in).
  main->SSTab1.setTab(2);
  // This leaves the date, whose fields the start filled, as the only criterion.
  for (platform::CheckBox* box : {&main->chkSelectByCreateID, &main->chkSelectBy035Field, &main->chkSelectByRecordID})
    box->setValue(false);
  main->mnuPerform_Click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(main->EndRequested());
  // The criteria tab is saved as source type 2, with no file name.
  EXPECT_EQ(key("File", "SourceType"), "2");
  EXPECT_EQ(key("File", "Name"), "");
}

// A settings file that cannot be written: the run goes on with the window's choices, and the
// operator is told that the next start will not show them.
TEST_F(MainWindowTest, PerformSaysWhenTheChoicesCannotBeSaved) {
  int runs = 0;
  program->performRun = [&](ProgramState&, frmTamberMain&) { ++runs; };
  // Source type 0 opens the window on the first tab, so box 0 is the one Perform reads.
  setKey("File", "SourceType", "0");
  main->Form_Load("");
  main->txtInputFile[0].setText("ids.txt");
  // The file is written through a new file beside it; a folder of that name (not empty) stops
  // the write, as a read-only folder does for a user other than root.
  std::filesystem::create_directory(path("CorvexBasic.INI.tmp"));
  writeFile("CorvexBasic.INI.tmp/kept", "");
  main->mnuPerform_Click();
  // The folder is removed before the checks, so the later save can write the file.
  std::filesystem::remove_all(path("CorvexBasic.INI.tmp"));
  EXPECT_EQ(runs, 1);
  // The settings record takes the window's name even though the file kept the old choices.
  EXPECT_EQ(program->settings.fileName, "ids.txt") << "the run takes the window's choices";
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "The window's choices could not be saved: the settings file " +
                                       path("CorvexBasic.INI") +
                                       " cannot be written. The next start shows the choices saved before.");
  EXPECT_EQ(key("File", "Name"), "");
  // A file that can be written says nothing.
  sink.messages.clear();
  // SaveRunSettings returns true when the file is written.
  EXPECT_TRUE(TamberMyCode::SaveRunSettings(*program, *main));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(key("File", "Name"), "ids.txt");
}

// A holdings file is record type 2. The name is trimmed before it is saved, and turning
// subjects-only off changes the saved DefaultTrue to "FTTTTTFTTT".
TEST_F(MainWindowTest, HoldingsRunRestartsWithItsButton) {
  main->Form_Load("");
  main->txtInputFile[0].setText(" holdings.txt ");
  main->optFileType.select(2);
  main->chkSubjectsOnly.setValue(false);
  main->mnuPerform_Click();
  EXPECT_TRUE(main->EndRequested());
  EXPECT_EQ(key("File", "Name"), "holdings.txt");
  EXPECT_EQ(key("File", "Type"), "2");
  EXPECT_EQ(key("Booleans", "DefaultTrue"), "FTTTTTFTTT");

  // A new start restores type 2 on the first tab, with the MARC box empty and subjects-only off.
  ProgramState p;
  frmTamberMain f(p);
  f.Form_Load("");
  EXPECT_EQ(f.optFileType.Selected(), 2);
  EXPECT_EQ(f.SSTab1.Tab(), 0);
  EXPECT_EQ(f.txtInputFile[0].Text(), "holdings.txt");
  EXPECT_EQ(f.txtInputFile[1].Text(), "");
  EXPECT_FALSE(f.chkSubjectsOnly.Value());
  EXPECT_EQ(p.settings.recordType, 2);
}

// SourceType chooses the tab and which file box gets the saved name, while the record type selects
// its option on its own. A source type outside 0 to 2 opens the first tab, and fileName takes the
// name whatever the tab.
TEST_F(MainWindowTest, TheSavedSourceOpensOnItsTabWithItsOwnControls) {
  struct Case {
    std::string sourceType;
    std::string recordType;
    int tab;
    std::string idBox, marcBox;
  };
  const Case cases[] = {
      {"0", "1", 0, "saved.txt", ""},  // bibliographic record IDs
      {"0", "0", 0, "saved.txt", ""},
      {"1", "1", 1, "", "saved.txt"},
      {"1", "0", 1, "", "saved.txt"},
      {"2", "1", 2, "", ""},
      {"7", "1", 0, "saved.txt", ""},  // outside 0 to 2: the first tab
  };
  for (const Case& c : cases) {
    setKey("File", "SourceType", c.sourceType);
    setKey("File", "Type", c.recordType);
    setKey("File", "Name", "saved.txt");
    setKey("Criteria", "OperatorID", "cat1 cat2");
    ProgramState p;
    frmTamberMain f(p);
    f.Form_Load("");
    const std::string name = c.sourceType + "/" + c.recordType;
    EXPECT_EQ(f.SSTab1.Tab(), c.tab) << name;
    EXPECT_EQ(f.txtInputFile[0].Text(), c.idBox) << name;
    EXPECT_EQ(f.txtInputFile[1].Text(), c.marcBox) << name;
    EXPECT_EQ(f.optFileType.Selected(), std::stoi(c.recordType)) << name;
    EXPECT_EQ(f.txtOperatorIDs.Text(), "cat1 cat2") << name;
    EXPECT_EQ(p.settings.fileName, "saved.txt") << name;
  }
}

TEST_F(MainWindowTest, BrowseFillsTheBoxOfItsIndex) {
  main->txtInputFile[0].setText("/data/in/ids.txt");
  // The second answer is a cancel, so box 1 keeps its empty text.
  dialog.answers = {std::string("/data/other/list.txt"), std::nullopt};
  main->cmdBrowse_Click(0);
  EXPECT_EQ(main->txtInputFile[0].Text(), "/data/other/list.txt");
  main->cmdBrowse_Click(1);
  EXPECT_EQ(main->txtInputFile[1].Text(), "");
  ASSERT_EQ(dialog.requests.size(), 2u);
  // The dialog starts in the folder of the text already in the box.
  EXPECT_EQ(dialog.requests[0].initialFolder, "/data/in");
  EXPECT_EQ(dialog.requests[0].title, "Find file of record numbers");
  EXPECT_EQ(dialog.requests[0].filter, "all files (*.*)|*.*");
  // The dialog keeps its folder for the next use.
  EXPECT_EQ(dialog.requests[1].initialFolder, "/data/in");
  EXPECT_EQ(dialog.requests[1].title, "Find file of MARC records");
}

// Exit ends the program without saving the run settings.
TEST_F(MainWindowTest, ExitEndsAtOnce) {
  main->Form_Load("");
  main->mnuExit_Click();
  EXPECT_TRUE(main->EndRequested());
  EXPECT_EQ(key("File", "SourceType"), "");
}

}  // namespace
