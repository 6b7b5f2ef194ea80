/*
 * Drives the result windows' event handlers directly on the state that ResultWindowsTest sets up,
 * with RecordingHooks installed as the group hook handler. Each test checks the controls'
 * captions, places and enabled states and the hook calls an event makes. Most tests pick a window
 * by kind through window() or filled(), which also write the kind into lblType, then call a click,
 * resize or drag-drop handler and read hooks.calls, where describe() turns each passed value into
 * text. A second fixture loads the sample library into a SQLite database behind the program's
 * reader, so validation-list double-clicks can be checked against record text read back through
 * that reader. One test outside the fixtures calls the delivered group hook functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "platform/ui.h"
#include "result_windows_support.h"

namespace {

// Put before each subfield code in headings built here. The search tests expect it to be gone from
// the text handed to the hooks.
constexpr char kResultsDelimiter = '\x1F';

// Builds a heading from delimiter, code and value for each subfield, in the order given, with
// nothing between the pairs: {{'a',"Paris"},{'x',"History"}} gives delimiter a Paris delimiter x
// History.
std::string heading(std::initializer_list<std::pair<char, const char*>> subfields) {
  std::string text;
  // std::string(1, ...) starts the sum as a string; a char added to a char would add as integers
  // instead of appending.
  for (const auto& [code, value] : subfields) text += std::string(1, kResultsDelimiter) + code + value;
  return text;
}

// Clears the windows SetUp made and lets main's Form_Load make them through createResultWindows,
// so the start-up path itself is what gets checked.
TEST_F(ResultWindowsTest, StartUpMakesTheFourWindowsHidden) {
  program->resultWindows.reset();
  program->createResultWindows = CreateResultWindows;
  main->Form_Load("");
  ResultWindows* made = program->resultWindows.get();
  ASSERT_NE(made, nullptr);
  // The three results windows share one form class; each starts hidden, with an empty kind label
  // and button 2 on its create caption.
  for (frmDorvResults* w : {made->AuthorityResultsWindow.get(), made->BibResultsWindow.get(),
                            made->HoldingsResultsWindow.get()}) {
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Form.Visible());
    EXPECT_EQ(w->lblType.Caption(), "");
    EXPECT_EQ(w->Command1[2].Caption(), "&Create authority");
  }
  // The validation window is made at start-up, but no record window is loaded yet.
  ASSERT_NE(made->ValidationWindow, nullptr);
  EXPECT_FALSE(made->ValidationWindow->Form.Visible());
  EXPECT_EQ(made->LoadedRecordWindow(), nullptr);
  EXPECT_TRUE(made->OfferCreateAuthority()) << "true before a run";
}

// These are the places before any Form_Resize and do not follow the resize formulas: 7095 - 3540
// would give 3555, not the 3960 checked for button 1.
TEST_F(ResultWindowsTest, DesignPlacesOfTheControls) {
  frmDorvResults& w = window("B");
  EXPECT_EQ(w.Form.Width(), 6360);
  EXPECT_EQ(w.Form.Height(), 7095);
  EXPECT_EQ(w.lstDorv.Height(), 3300);
  EXPECT_EQ(w.StatusBar1.Top(), 3480);
  EXPECT_EQ(w.lstValid.Top(), 5400);
  struct Place {
    int index;
    int top, left, width;
  };
  // Buttons are paired by row: 1 and 13 at top 3960, 12 and 4 at 4440, and 3, 11, 10 and 0 at
  // 4920, where the 375-wide buttons 3, 11 and 10 sit between left 120 and the right column at
  // 4920.
  for (const Place p : {Place{1, 3960, 120, 1335}, Place{13, 3960, 4920, 1335}, Place{12, 4440, 120, 1335},
                        Place{4, 4440, 4920, 1335}, Place{3, 4920, 120, 375}, Place{11, 4920, 2160, 375},
                        Place{10, 4920, 3840, 375}, Place{0, 4920, 4920, 1335}}) {
    const platform::ControlState& b = w.Command1[static_cast<std::size_t>(p.index)];
    EXPECT_EQ(b.Top(), p.top) << p.index;
    EXPECT_EQ(b.Left(), p.left) << p.index;
    EXPECT_EQ(b.Width(), p.width) << p.index;
  }
  EXPECT_EQ(w.Command1[0].ToolTipText(), " Hide this report ");
  EXPECT_EQ(w.Command1[5].ToolTipText(), " Search Voyager ");
}

// The list height follows the final height minus 4200, with a floor of 1: 9000 gives 4800, 30000
// gives 25800, and 4200 gives 1. A width of 1000 comes back as 6720, and the 1000 by 1000 case
// expects a height of 2940.
TEST_F(ResultWindowsTest, ResizeSnapsBackAndPlacesTheControls) {
  struct Case {
    int width, height;
    int wantWidth, wantHeight, listHeight;
  };
  for (const Case c : {Case{1000, 1000, 6720, 2940, 1}, Case{6720, 4200, 6720, 4200, 1},
                       Case{8000, 9000, 8000, 9000, 4800}, Case{40000, 30000, 40000, 30000, 25800}}) {
    frmDorvResults& w = window("A");
    w.Form.setSize(c.width, c.height);
    w.Form_Resize();
    EXPECT_EQ(w.Form.Width(), c.wantWidth);
    EXPECT_EQ(w.Form.Height(), c.wantHeight);
    EXPECT_EQ(w.lstDorv.Height(), c.listHeight);
    // Every row is placed from the final height, 480 apart: with h = 9000 the status bar sits at
    // 4980, the three button rows at 5460, 5940 and 6420, and lstValid at 6900.
    const int h = c.wantHeight;
    EXPECT_EQ(w.StatusBar1.Top(), h - 4020);
    for (int i : {1, 2, 6, 13}) EXPECT_EQ(w.Command1[static_cast<std::size_t>(i)].Top(), h - 3540) << i;
    for (int i : {12, 7, 9, 4}) EXPECT_EQ(w.Command1[static_cast<std::size_t>(i)].Top(), h - 3060) << i;
    for (int i : {3, 5, 11, 8, 10, 0}) EXPECT_EQ(w.Command1[static_cast<std::size_t>(i)].Top(), h - 2580) << i;
    EXPECT_EQ(w.lstValid.Top(), h - 2100);
    // The three full-width controls keep a 360 margin, so a final width of 8000 gives them 7640.
    for (const platform::ControlState* c2 : {static_cast<const platform::ControlState*>(&w.lstDorv),
                                             static_cast<const platform::ControlState*>(&w.StatusBar1),
                                             static_cast<const platform::ControlState*>(&w.lstValid)})
      EXPECT_EQ(c2->Width(), c.wantWidth - 360);
    EXPECT_EQ(w.Command1[0].Left(), 4920) << "left edges stay";
  }
}

// Button 0 hides the window and sends one ResultsAction whose value is the window itself and whose
// code depends on the kind: A gives AH, H gives HV, and B gives BH.
TEST_F(ResultWindowsTest, CloseHidesTheKindsWindowAndTellsTheHook) {
  struct Case {
    const char* kind;
    const char* code;
  };
  for (const Case c : {Case{"A", "AH"}, Case{"H", "HV"}, Case{"B", "BH"}}) {
    hooks.calls.clear();
    frmDorvResults& w = window(c.kind);
    w.Form.setVisible(true);
    module->ValidationWindow->Form.setVisible(true);
    module->RecordWindow().Form.setVisible(true);
    w.Command1_Click(0);
    EXPECT_FALSE(w.Form.Visible()) << c.kind;
    // The validation window is hidden only for kind H; the record window is hidden for every known
    // kind.
    EXPECT_EQ(module->ValidationWindow->Form.Visible(), std::string(c.kind) != "H") << c.kind;
    EXPECT_FALSE(module->RecordWindow().Form.Visible()) << c.kind;
    ASSERT_EQ(hooks.calls.size(), 1u) << c.kind;
    EXPECT_EQ(hooks.calls[0].hook, "ResultsAction");
    EXPECT_EQ(hooks.calls[0].code, c.code);
    ASSERT_TRUE(std::holds_alternative<frmDorvResults*>(hooks.calls[0].value));
    EXPECT_EQ(std::get<frmDorvResults*>(hooks.calls[0].value), &w);
  }
  // An unknown kind does nothing.
  hooks.calls.clear();
  // window() falls through to the bib window for any kind other than A and H, so this is the bib
  // window labelled X. The handler goes by the label, not by which window it is.
  frmDorvResults& w = window("X");
  w.Form.setVisible(true);
  w.Command1_Click(0);
  EXPECT_TRUE(w.Form.Visible());
  EXPECT_TRUE(hooks.calls.empty());
}

// QueryUnload reports with code HB only while the form is visible and leaves cancel false. A
// hidden form unloads with no hook call.
TEST_F(ResultWindowsTest, QueryUnloadTellsTheHookOnlyWhileVisible) {
  frmDorvResults& w = window("B");
  bool cancel = false;
  w.Form_QueryUnload(cancel);
  EXPECT_TRUE(hooks.calls.empty());
  w.Form.setVisible(true);
  w.Form_QueryUnload(cancel);
  EXPECT_FALSE(cancel);
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0].code, "HB");
  EXPECT_EQ(std::get<frmDorvResults*>(hooks.calls[0].value), &w);
}

// ---- Line click

struct LineCase {
  const char* name;
  const char* kind;
  const char* line;
  ResultLineEntry entry;
  // What module->offerCreateAuthority answers during this case's click.
  bool offer;
  bool create;  // "&Create authority" enabled, else judged by exportEnabled
  bool exportEnabled;
  // Expected enabled state of button 6.
  bool display;
  const char* current;  // CurrentAuthorityRecord afterwards
};

// Sets only the fields the line-click rules read. From the table below, a nonzero exportAllowed
// lets a B line export even with ExportBlocked set, while 0 leaves it blocked.
ResultLineEntry entry(bool found, const char* result, bool blocked, bool creationBlocked, const char* record,
                      std::int16_t exportAllowed = 0) {
  ResultLineEntry e;
  e.AuthorityFound = found;
  e.ResultCode = result;
  e.ExportBlocked = blocked;
  e.CreationBlocked = creationBlocked;
  e.AuthorityRecord = record;
  e.ExportAllowed = exportAllowed;
  return e;
}

TEST_F(ResultWindowsTest, LineClickSetsTheAuthorityButtons) {
  // For A, only a line starting with 0 can offer Create. For B, a result code of 5 counts as not
  // found: it offers Create and disables Display even with AuthorityFound set. The click sets
  // CurrentAuthorityRecord to the entry's record only for the B line with result code !, and to
  // empty in every other case.
  const LineCase cases[] = {
      {"A 0 line offered", "A", "0 x", entry(false, "", false, false, ""), true, true, false, false, ""},
      {"A 0 line, switch off", "A", "0 x", entry(false, "", false, false, ""), false, false, false, false, ""},
      {"A creation blocked", "A", "0 x", entry(false, "", false, true, ""), true, false, false, false, ""},
      {"A line not 0", "A", "5 x", entry(false, "", false, false, "rec"), true, false, false, true, ""},
      {"A found", "A", "1 x", entry(true, "", false, false, ""), true, false, true, true, ""},
      {"A found, blocked", "A", "1 x", entry(true, "", true, false, ""), true, false, false, true, ""},
      {"B found !", "B", "1 x", entry(true, "!", false, false, "auth"), true, false, true, true, "auth"},
      {"B found, export allowed", "B", "1 x", entry(true, "S", true, false, "auth", 1), true, false, true, true, ""},
      {"B found, blocked", "B", "1 x", entry(true, "S", true, false, "auth"), true, false, false, true, ""},
      {"B 5 counts as not found", "B", "5 x", entry(true, "5", false, false, ""), true, true, false, false, ""},
      {"B 0 not found, switch off", "B", "0 x", entry(false, "", false, false, ""), false, false, false, false, ""},
  };
  for (const LineCase& c : cases) {
    // Swaps in the switch for each case, so OfferCreateAuthority answers the case's offer value.
    module->offerCreateAuthority = [&c] { return c.offer; };
    module->CurrentAuthorityRecord = "before";
    frmDorvResults& w = filled(c.kind, {"1 first", c.line}, {ResultLineEntry(), c.entry}, 1);
    w.Command1[2].setCaption("&Create authority");
    w.Command1[2].setEnabled(!c.create && !c.exportEnabled);
    // Starts enabled, so the check below shows the click turns button 13 off for A and leaves it
    // on for B.
    w.Command1[13].setEnabled(true);
    w.lstDorv_Click();
    const platform::ControlState& b2 = w.Command1[2];
    EXPECT_EQ(b2.Enabled(), c.create || c.exportEnabled) << c.name;
    if (c.create) {
      EXPECT_EQ(b2.Caption(), "&Create authority") << c.name;
    }
    if (c.exportEnabled) {
      EXPECT_EQ(b2.Caption(), "Exp&ort authority") << c.name;
    }
    EXPECT_EQ(w.Command1[6].Enabled(), c.display) << c.name;
    EXPECT_EQ(module->CurrentAuthorityRecord, c.current) << c.name;
    // Every click here leaves the status text Please, since no onAction is set to change it.
    EXPECT_EQ(w.StatusBar1.Text(), "Please") << c.name;
    EXPECT_EQ(w.Command1[13].Enabled(), std::string(c.kind) == "B") << c.name;
    // Clears the heading list so the next filled() starts from empty lines; filled() overwrites
    // the entry table anyway.
    w.lstDorv.Clear();
  }
}

// A B click first sends ResultsNotice with the bib window, then ResultsAction with code B and the
// status text Please, and it enables button 8.
TEST_F(ResultWindowsTest, LineClickCallsTheHooksAndShowsTheStatusText) {
  frmDorvResults& b = filled("B", {"0 a"}, {ResultLineEntry()}, 0);
  b.Command1[8].setEnabled(false);
  b.lstDorv_Click();
  ASSERT_EQ(hooks.calls.size(), 2u);
  EXPECT_EQ(hooks.calls[0].hook, "ResultsNotice");
  EXPECT_EQ(std::get<frmDorvResults*>(hooks.calls[0].value), module->BibResultsWindow.get());
  EXPECT_EQ(hooks.calls[1].code, "B");
  EXPECT_EQ(describe(hooks.calls[1].value), "Please");
  EXPECT_TRUE(b.Command1[8].Enabled());

  // The status line shows the text as the hook left it; "NO" skips the hook.
  hooks.calls.clear();
  // The action hook gets the value by reference. Replacing it shows the handler reads the text
  // back after the call.
  hooks.onAction = [](std::string&, TamberMyCode::GroupValue& value) { value = std::string("Changed"); };
  b.lstDorv_Click();
  EXPECT_EQ(b.StatusBar1.Text(), "Changed");
  hooks.calls.clear();
  b.lblToTurnOffStuff.setCaption("NO");
  b.lstDorv_Click();
  EXPECT_EQ(b.StatusBar1.Text(), "Please");
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0].hook, "ResultsNotice");

  // With the record window visible the line is shown there too.
  hooks.onAction = nullptr;
  hooks.calls.clear();
  // The extra call comes third, after the notice and the status call: code B with the int16 list
  // index 0, which describe() writes as #0.
  module->RecordWindow().Form.setVisible(true);
  b.lblToTurnOffStuff.setCaption("");
  b.lstDorv_Click();
  ASSERT_EQ(hooks.calls.size(), 3u);
  EXPECT_EQ(hooks.calls[2].code, "B");
  EXPECT_EQ(describe(hooks.calls[2].value), "#0");
}

// Kind H differs from B: buttons 2, 6 and 13 are turned off, and the single call with code H is
// made despite the NO caption, with no ResultsNotice.
TEST_F(ResultWindowsTest, HoldingsLineClickDisablesButtonsAndAlwaysCallsTheHook) {
  frmDorvResults& h = window("H");
  h.lstDorv.AddItem("0 line");
  h.lstDorv.setListIndex(0);
  h.lblToTurnOffStuff.setCaption("NO");
  h.lstDorv_Click();
  for (int i : {2, 6, 13}) EXPECT_FALSE(h.Command1[static_cast<std::size_t>(i)].Enabled()) << i;
  EXPECT_EQ(h.StatusBar1.Text(), "Please");
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0].code, "H");
}

TEST_F(ResultWindowsTest, ALineWithoutAnEntryDoesNothing) {
  frmDorvResults& a = filled("A", {"0 a", "0 b"}, {ResultLineEntry()}, 1);
  a.Command1[13].setEnabled(true);
  for (int index : {5, 8, 11}) a.Command1_Click(index);
  a.lstDorv_Click();
  frmDorvResults& b = filled("B", {"0 a"}, {}, -1);
  b.lstDorv_Click();
  b.lstDorv_DblClick();
  b.Command1_Click(5);
  EXPECT_TRUE(hooks.calls.empty());
  EXPECT_TRUE(a.Command1[13].Enabled());
  EXPECT_EQ(module->LoadedCallNumberWindow(), nullptr);
}

// Double-click sets the record window's lblOkToUnload to NO, copies the record for a B line with
// result !, and sends the selected index. The same entry on an A window leaves
// CurrentAuthorityRecord empty.
TEST_F(ResultWindowsTest, DoubleClickKeepsTheRecordWindowAndShowsTheLine) {
  ResultLineEntry shown = entry(true, "!", false, false, "auth rec");
  frmDorvResults& b = filled("B", {"1 a"}, {shown}, 0);
  b.lstDorv_DblClick();
  EXPECT_EQ(module->RecordWindow().lblOkToUnload.Caption(), "NO");
  EXPECT_EQ(module->CurrentAuthorityRecord, "auth rec");
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0].code, "B");
  EXPECT_EQ(describe(hooks.calls[0].value), "#0");
  frmDorvResults& a = filled("A", {"1 a"}, {shown}, 0);
  a.lstDorv_DblClick();
  EXPECT_EQ(module->CurrentAuthorityRecord, "");
  EXPECT_EQ(hooks.calls.back().code, "A");
}

// ---- Buttons

TEST_F(ResultWindowsTest, SearchButtonsPassTheNormalizedHeading) {
  // Subfield codes are dropped and the values upper-cased and joined by a blank: a Paris, x
  // History gives PARIS HISTORY. Button 5 calls with B and an empty tag, and button 11 calls with
  // H and the entry's tag 651.
  ResultLineEntry paris;
  paris.Tag = "651";
  paris.Heading = heading({{'a', "Paris"}, {'x', "History"}});
  frmDorvResults& a = filled("A", {"1 Paris"}, {paris}, 0);
  a.Command1_Click(5);
  a.Command1_Click(11);
  ASSERT_EQ(hooks.calls.size(), 2u);
  EXPECT_EQ(hooks.calls[0].code, "B");
  EXPECT_EQ(hooks.calls[0].texts, (std::vector<std::string>{"PARIS HISTORY", ""}));
  EXPECT_EQ(hooks.calls[1].code, "H");
  EXPECT_EQ(hooks.calls[1].texts, (std::vector<std::string>{"PARIS HISTORY", "651"}));

  // A main-entry line takes the tag of the nearest 1XX line above it.
  ResultLineEntry main;
  main.Tag = "130";
  ResultLineEntry other;
  other.Tag = "240";
  ResultLineEntry line;
  line.Tag = "245";
  line.SourceCode = "5";
  line.Heading = heading({{'a', "Rivers"}});
  frmDorvResults& b = filled("B", {"1", "1", "1"}, {main, other, line}, 2);
  hooks.calls.clear();
  b.Command1_Click(5);
  b.Command1_Click(11);
  ASSERT_EQ(hooks.calls.size(), 2u);
  // Button 5 puts jt= before the heading of such a line, and button 11 sends the 130 found above
  // instead of the line's 245.
  EXPECT_EQ(hooks.calls[0].texts[0], "jt=RIVERS");
  EXPECT_EQ(hooks.calls[1].texts, (std::vector<std::string>{"RIVERS", "130"}));
  // Without such a line the line's own tag stays.
  module->BibResultEntries[0].Tag = "650";
  hooks.calls.clear();
  b.Command1_Click(5);
  b.Command1_Click(11);
  EXPECT_EQ(hooks.calls[0].texts[0], "RIVERS");
  EXPECT_EQ(hooks.calls[1].texts[1], "245");
}

// Button 8 opens the call-number window with the heading normalized plus a question mark and an
// empty list. The option comes from the tag and second indicator: _0 picks 0, _2 picks 2, 651 with
// _6 picks 6, and _9, _7 or no indicators pick 7. A 100 tag picks none.
TEST_F(ResultWindowsTest, ClassificationSummaryOpensTheCallNumberWindow) {
  struct Case {
    const char* tag;
    const char* indicators;
    int option;  // -1: none chosen
  };
  for (const Case c : {Case{"650", "_0", 0}, Case{"650", "_2", 2}, Case{"651", "_6", 6}, Case{"650", "_9", 7},
                       Case{"650", "_7", 7}, Case{"650", "", 7}, Case{"100", "1_", -1}}) {
    ResultLineEntry e;
    e.Tag = c.tag;
    e.Indicators = c.indicators;
    e.Heading = heading({{'a', "Art"}, {'z', "France"}});
    frmDorvResults& b = filled("B", {"1 Art"}, {e}, 0);
    // Resets the option group left over from the previous case, so each case's choice comes from
    // its own click.
    if (frmWendListForOneSubject* old = module->LoadedCallNumberWindow()) old->optShs = platform::OptionGroup(8);
    b.Command1_Click(8);
    frmWendListForOneSubject& w = module->CallNumberWindow();
    EXPECT_EQ(w.txtHeadingOfInterest.Text(), "ART FRANCE?");
    EXPECT_EQ(w.optShs.Selected(), c.option) << c.tag << c.indicators;
    EXPECT_TRUE(w.Form.Visible());
    EXPECT_EQ(w.lstResults.ListCount(), 0);
    b.lstDorv.Clear();
  }
}

// Each row clicks one button on a window whose single entry is selected, and describe() gives the
// value column. An unknown kind X gets nothing from button 1 but still exports with button 2.
// Button 7 sends X with C, or under caption Batch phrase a notice carrying CurrentAuthorityRecord.
// Button 10 answers for B and for an empty kind but not for H.
TEST_F(ResultWindowsTest, ButtonsHandTheirArgumentsToTheHooks) {
  struct Case {
    const char* kind;
    int button;
    const char* caption;  // of the button, when set
    const char* hook;     // "" for no call
    const char* code;
    const char* value;
  };
  const Case cases[] = {
      {"A", 1, nullptr, "ResultsAction", "A", ""},
      {"X", 1, nullptr, "", "", ""},
      {"B", 2, "&Create authority", "ResultsAction", "B", "C"},
      {"X", 2, "Exp&ort authority", "ResultsAction", "X", "E"},
      {"H", 4, nullptr, "ResultsNotice", "", "H"},
      {"B", 6, nullptr, "ResultsAction", "B", "#0"},
      {"H", 6, nullptr, "", "", ""},
      {"A", 7, nullptr, "ResultsAction", "X", "C"},
      {"A", 7, "Batch phrase", "ResultsNotice", "", "kept"},
      {"B", 10, nullptr, "ResultsAction", "B", "#0"},
      {"", 10, nullptr, "ResultsAction", "", "#0"},
      {"H", 10, nullptr, "", "", ""},
      {"A", 12, nullptr, "ResultsNotice", "", "A"},
      {"A", 3, nullptr, "", "", ""},
  };
  for (const Case& c : cases) {
    hooks.calls.clear();
    frmDorvResults& w = filled(c.kind, {"0 line"}, {ResultLineEntry()}, 0);
    module->CurrentAuthorityRecord = "kept";
    if (c.caption) w.Command1[static_cast<std::size_t>(c.button)].setCaption(c.caption);
    w.Command1_Click(c.button);
    const std::string label = std::string(c.kind) + " " + std::to_string(c.button);
    if (std::string(c.hook).empty()) {
      EXPECT_TRUE(hooks.calls.empty()) << label;
    } else {
      ASSERT_EQ(hooks.calls.size(), 1u) << label;
      EXPECT_EQ(hooks.calls[0].hook, c.hook) << label;
      EXPECT_EQ(hooks.calls[0].code, c.code) << label;
      EXPECT_EQ(describe(hooks.calls[0].value), c.value) << label;
    }
    // Puts back the captions of buttons 7 and 2, which some rows change, before the next row.
    w.lstDorv.Clear();
    w.Command1[7].setCaption("Series-like phrase");
    w.Command1[2].setCaption("&Create authority");
  }
  EXPECT_EQ(module->RecordWindow().lblOkToUnload.Caption(), "NO") << "set by Display authority";
}

// Button 9 sends, with code b, the caption text after " for" with the blanks trimmed: "Results for
// 12345 " gives 12345.
TEST_F(ResultWindowsTest, RecallTakesTheNumberAfterFor) {
  frmDorvResults& w = window("B");
  w.Form.setCaption("Results for  12345 ");
  w.Command1_Click(9);
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0].code, "b");
  EXPECT_EQ(describe(hooks.calls[0].value), "12345");
  w.Form.setCaption("Results 12345");
  w.Command1_Click(9);
  EXPECT_EQ(hooks.calls.size(), 1u) << "no \" for\": nothing";
}

// Before replacing it, button 13 runs the installed request, which leaves the status bar empty and
// reports no message.
TEST_F(ResultWindowsTest, ChangeStartsTheCorrectionRequestWithTheStatusLine) {
  frmDorvResults& w = window("B");
  w.Command1_Click(13);  // the installed request: a caption without a blank ends quietly
  EXPECT_EQ(w.StatusBar1.Text(), "");
  EXPECT_TRUE(sink.messages.empty());
  std::string kind;
  // The replacement shows the click hands over the module, the kind read from lblType, and the
  // status bar as an edit box it may write.
  module->submitCorrectionRequests = [&](ResultWindows& m, const std::string& k, platform::EditBox& status) {
    EXPECT_EQ(&m, module);
    kind = k;
    status.setText("Working");
  };
  w.Command1_Click(13);
  EXPECT_EQ(kind, "B");
  EXPECT_EQ(w.StatusBar1.Text(), "Working");
}

// Dropping on buttons 1 to 13 sends one notice carrying a help topic; buttons 5 and 11 share the
// searching topic.
TEST_F(ResultWindowsTest, HelpDropsPassTheTopic) {
  frmDorvResults& w = window("B");
  const std::pair<int, const char*> topics[] = {
      {1, "bibliographic_verification_report_report_line"},
      {2, "bibliographic_verification_report_create_new_authority_record"},
      {3, "bibliographic_verification_report_online_help"},
      {4, "bibliographic_verification_report_print_report"},
      {5, "bibliographic_verification_report_searching_heading"},
      {6, "bibliographic_verification_report_display_authority_record"},
      {7, "bibliographic_verification_report_create_phrase_authority_record"},
      {8, "bibliographic_verification_report_find_call"},
      {9, "bibliographic_verification_report_recall"},
      {10, "bibliographic_verification_report_batch_corr"},
      {11, "bibliographic_verification_report_searching_heading"},
      {12, "bibliographic_verification_report_hdgs_changed"},
      {13, "bibliographic_verification_report_changing_the_record"},
  };
  for (const auto& [index, topic] : topics) {
    hooks.calls.clear();
    w.Command1_DragDrop(index);
    ASSERT_EQ(hooks.calls.size(), 1u) << index;
    EXPECT_EQ(hooks.calls[0].hook, "ResultsNotice");
    EXPECT_EQ(describe(hooks.calls[0].value), topic) << index;
  }
  hooks.calls.clear();
  w.lstDorv_DragDrop();
  w.lstValid_DragDrop();
  ASSERT_EQ(hooks.calls.size(), 2u);
  EXPECT_EQ(describe(hooks.calls[0].value), "bibliographic_verification_headings_list");
  EXPECT_EQ(describe(hooks.calls[1].value), "bibliographic_verification_report_coding_problems");
  hooks.calls.clear();
  // Button 0 and the status bar have no topic, so dropping on them calls nothing.
  w.Command1_DragDrop(0);
  w.StatusBar1_DragDrop();
  EXPECT_TRUE(hooks.calls.empty());
}

// A validation-list click sends the window itself as the hook's value.
TEST_F(ResultWindowsTest, ValidationListClickNotesTheWindow) {
  frmDorvResults& w = window("H");
  w.lstValid_Click();
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(std::get<frmDorvResults*>(hooks.calls[0].value), &w);
}

// Runs outside the fixture, so RecordingHooks is not installed. The delivered functions leave
// their in-out arguments as they were, and the write answers 0.
TEST(GroupHooks, DeliveredHooksDoNothingAndWritingAnswersZero) {
  std::string type = "B", number = "1", text = "rec", empty;
  std::int16_t first = 0, second = 0;
  bool flag = true, changed = false;
  TamberMyCode::GroupBeginRecordChange(type, first, second, flag, text, changed);
  TamberMyCode::GroupEditRecord(first, second, type, number, text);
  EXPECT_EQ(TamberMyCode::GroupWriteRecord(type, number, text, first, second), 0);
  TamberMyCode::GroupRecordWritten(empty, type, number, flag);
  TamberMyCode::GroupValue status = std::string("Please");
  TamberMyCode::GroupResultsAction(type, status);
  EXPECT_EQ(std::get<std::string>(status), "Please");
  EXPECT_EQ(text, "rec");
  EXPECT_FALSE(changed);
}

}  // namespace

// ---- Validation double-click: the records a message names, read from the sample library

#include "db/sample_library.h"
#include "db/tolbiner_class7.h"
#include "db_test_support.h"
#include "marc/utf8_marc_record_class.h"

namespace {

// Adds a SQLite copy of the sample library behind the program's reader, so double-clicking a
// validation message can retrieve the bib records it names.
class ValidationDoubleClickTest : public ResultWindowsTest {
 protected:
  void SetUp() override {
    ResultWindowsTest::SetUp();
    db = dbtest::makeSqliteSample();
    sampledb::LoadSampleLibrary(db->writer(), db->dialect(), db->prefix(), CORVEX_DB_SQL_DIR,
                                std::string(CORVEX_DATA_DIR) + "/samples", true);
    // The reader connects to the DSN stored under Reader in the sample database's settings file.
    TamberCommonRoutines::SetReaderConnection(*program, Ini::ReadIniKeyOrEmpty(db->settingsFile(), "Reader", "DSN", 256),
                                              "main.", "reader", "dummy");
  }
  void TearDown() override {
    // Drops the program's reader before the database it points at is destroyed.
    program->ReplaceReader(nullptr);
    db.reset();
    ResultWindowsTest::TearDown();
  }
  // The record's display text as the double-click shows it.
  std::string display(const std::string& id) {
    // Expected text for a bib id: the record is retrieved through the program's reader, loaded
    // into a Utf8MarcRecordClass and formatted with these TextFormatted arguments.
    TolbinerClass7& reader = program->Reader();
    reader.RetrieveBibRecord(id);
    Utf8MarcRecordClass record;
    record.setMarcRecordIn(reader.BibRecord());
    return record.TextFormatted(1, 2, "", true, 10);
  }
  // Puts a dummy message first and selects the second, so the double-click has to read the
  // selected item, not the first.
  frmDorvResults& withMessage(const std::string& message) {
    frmDorvResults& w = window("B");
    w.lstValid.AddItem("first message");
    w.lstValid.AddItem(message);
    w.lstValid.setListIndex(1);
    return w;
  }

  std::unique_ptr<dbtest::SampleDb> db;
};

// Moving the record window to 500, 600 first shows the double-click puts it back at 0, 0. Two ids
// give both texts joined by one empty line, with a caption giving the count.
TEST_F(ValidationDoubleClickTest, ShowsEveryRecordTheMessageNames) {
  module->RecordWindow().Form.move(500, 600);
  withMessage("Title also occurs in 100, 101 (another edition)").lstValid_DblClick();
  frmWendRecord& w = module->RecordWindow();
  const std::string first = display("100");
  const std::string second = display("101");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.back(), '\n') << "two line ends make one empty line between the records";
  EXPECT_NE(first.find("collected works"), std::string::npos) << first;
  EXPECT_EQ(w.txtRecord.Text(), first + "\r\n\r\n" + second);
  EXPECT_EQ(w.Form.Caption(), "2 records retrieved");
  EXPECT_TRUE(w.Form.Visible());
  EXPECT_EQ(w.Form.Left(), 0);
  EXPECT_EQ(w.Form.Top(), 0);
  EXPECT_TRUE(sink.messages.empty());
}

// A single id is captioned Bib plus the id instead of a count.
TEST_F(ValidationDoubleClickTest, OneRecordIsCaptionedByItsNumber) {
  withMessage("Title also occurs in 100").lstValid_DblClick();
  EXPECT_EQ(module->RecordWindow().Form.Caption(), "Bib 100");
  EXPECT_EQ(module->RecordWindow().txtRecord.Text(), display("100"));
}

// "occurs in" without "also" loads no record window, and neither does an empty list with no
// selection.
TEST_F(ValidationDoubleClickTest, WithoutThePhraseNothingHappens) {
  withMessage("Title occurs in 100").lstValid_DblClick();
  EXPECT_EQ(module->LoadedRecordWindow(), nullptr);
  frmDorvResults& w = window("B");
  w.lstValid.Clear();
  w.lstValid_DblClick();
  EXPECT_EQ(module->LoadedRecordWindow(), nullptr);
}

// Each message reaches the sink once, and reading stops at the first bad id, so only the ids
// before it are shown. A bad first id shows nothing, and 101 after a failure at 99999999 or at an
// empty id never appears.
TEST_F(ValidationDoubleClickTest, AReaderErrorIsReportedAndTheRecordsReadSoFarShown) {
  struct Case {
    const char* message;
    const char* caption;  // "" when nothing is shown
  };
  for (const Case c : {Case{"also occurs in 100, 1x2 (bad)", "Bib 100"}, Case{"also occurs in abc", ""},
                       Case{"also occurs in 100, 99999999, 101", "Bib 100"},
                       Case{"also occurs in 100,, 101", "Bib 100"}}) {
    sink.messages.clear();
    // Unloads the previous case's record window, so a case that shows nothing can be told apart by
    // LoadedRecordWindow being null.
    module->UnloadRecordWindow();
    frmDorvResults& w = window("B");
    w.lstValid.Clear();
    withMessage(c.message).lstValid_DblClick();
    ASSERT_EQ(sink.messages.size(), 1u) << c.message;
    if (std::string(c.caption).empty()) {
      EXPECT_EQ(module->LoadedRecordWindow(), nullptr) << c.message;
    } else {
      ASSERT_NE(module->LoadedRecordWindow(), nullptr) << c.message;
      EXPECT_EQ(module->RecordWindow().Form.Caption(), c.caption) << c.message;
    }
  }
}

}  // namespace
