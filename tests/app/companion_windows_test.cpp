/*
 * Drives the small companion windows through their event handlers and reads back control state,
 * with no real window system involved. The record window is checked for refusing to unload, for
 * resizing in two button layouts and for its design states. The validation window is checked for
 * its minimum size and for when its change button is enabled. The call-number window is checked
 * for how the call-number type and the selected line set its buttons, and the indirect-subdivision
 * window for its answer buttons.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "result_windows_support.h"

namespace {

// While lblOkToUnload reads NO, UnloadRecordWindow returns false and keeps the same window loaded,
// though hidden; once the caption is cleared the unload succeeds and the module holds no window.
TEST_F(ResultWindowsTest, RecordWindowRefusesToUnloadWhileToldNo) {
  frmWendRecord& w = module->RecordWindow();
  w.Form.setVisible(true);
  w.lblOkToUnload.setCaption("NO");
  EXPECT_FALSE(module->UnloadRecordWindow());
  EXPECT_EQ(module->LoadedRecordWindow(), &w);
  EXPECT_FALSE(w.Form.Visible());
  w.lblOkToUnload.setCaption("");
  EXPECT_TRUE(module->UnloadRecordWindow());
  EXPECT_EQ(module->LoadedRecordWindow(), nullptr);
  // The next use loads a fresh window.
  EXPECT_EQ(module->RecordWindow().lblOkToUnload.Caption(), "");
}

TEST(RecordWindow, ResizeInBothButtonLayouts) {
  frmWendRecord w;
  // 1000 by 1000 is under the minimum, so Form_Resize grows the form to 3015 by 3435.
  w.Form.setSize(1000, 1000);
  w.Form_Resize();
  EXPECT_EQ(w.Form.Width(), 3015);
  EXPECT_EQ(w.Form.Height(), 3435);

  w.Form.setSize(9000, 6000);
  w.Form_Resize();
  // At 9000 by 6000 the text box keeps margins of 360 across and 1230 down, and buttons 0 to 6 sit
  // 1005 above the bottom edge; button 7 is not moved.
  EXPECT_EQ(w.txtRecord.Height(), 6000 - 1230);
  EXPECT_EQ(w.txtRecord.Width(), 9000 - 360);
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(w.Command1[static_cast<std::size_t>(i)].Top(), 6000 - 1005) << i;
  EXPECT_EQ(w.Command1[0].Left(), 9000 - 1470);
  EXPECT_EQ(w.Command1[6].Left(), 5400) << "first layout leaves Copy's left edge";
  EXPECT_EQ(w.Command1[7].Top(), 4680) << "hidden Cancel stays below";
  EXPECT_EQ(w.Command1[3].Left(), 600);

  // Setting lblButtonType to this value makes Form_Resize use the second layout, where Copy sits
  // 265 in from the right edge and 120 to the right of Close.
  w.lblButtonType.setCaption("490830");
  w.Form_Resize();
  const platform::ControlState& copy = w.Command1[6];
  const platform::ControlState& close = w.Command1[0];
  EXPECT_EQ(copy.Caption(), "&Copy");
  EXPECT_EQ(w.Form.Width() - (copy.Left() + copy.Width()), 265);
  EXPECT_EQ(copy.Left() - (close.Left() + close.Width()), 120);
  EXPECT_EQ(close.Top(), 6000 - 1005);
}

TEST(RecordWindow, CaretPositionGoesToTheLabelAndDesignStates) {
  frmWendRecord w;
  EXPECT_FALSE(w.Form.Visible());
  EXPECT_FALSE(w.Command1[3].Enabled());
  EXPECT_FALSE(w.Command1[7].Visible());
  EXPECT_TRUE(w.txtRecord.Locked());
  EXPECT_EQ(w.Command1[2].ToolTipText(), " Convert to batch correction request ");
  // txtRecord_Click writes the caret position, SelStart 7, into lblRecord as text.
  w.txtRecord.setText("some record text");
  w.txtRecord.setSelStart(7);
  w.txtRecord_Click();
  EXPECT_EQ(w.lblRecord.Caption(), "7");
  w.Form.setVisible(true);
  w.SetMeInvisible();
  EXPECT_FALSE(w.Form.Visible());
}

TEST(ValidationWindow, ResizeAndTheChangeButton) {
  frmWendValid w;
  EXPECT_EQ(w.Form.Caption(), "Validation messages");
  // It starts at its smallest size, every button in the row below the list.
  EXPECT_EQ(w.Form.Width(), 4815);
  EXPECT_EQ(w.Form.Height(), 5085);
  for (const platform::ControlState& button : w.Command1) EXPECT_EQ(button.Top(), 5085 - 1005);
  w.Form.setSize(9000, 8000);
  w.Form_Resize();
  for (const platform::ControlState& button : w.Command1) EXPECT_EQ(button.Top(), 8000 - 1005);
  w.Form.setSize(100, 100);
  w.Form_Resize();
  EXPECT_EQ(w.Form.Width(), 4815);
  EXPECT_EQ(w.Form.Height(), 5085);
  EXPECT_EQ(w.lstValid.Width(), 4815 - 600);
  EXPECT_EQ(w.lstValid.Height(), 5085 - 1320);
  EXPECT_EQ(w.Command1[0].Left(), 4815 - 1335);
  EXPECT_EQ(w.Command1[0].Top(), 5085 - 1005);
  EXPECT_EQ(w.Command1[1].Top(), 5085 - 1005);
  EXPECT_EQ(w.Command1[2].Top(), 5085 - 1005);

  w.lstValid.AddItem("- plain");
  w.lstValid.AddItem("+ changeable");
  // Each case gives button 1's state before the click, which item is selected and lblSecret's
  // caption; after is the state lstValid_Click must leave.
  struct Case {
    const char* secret;
    bool selectPlus;
    bool before;
    bool after;
  };
  // Traced: with Y, selecting '+' turns the button on and selecting '-' turns it off; with N it
  // ends off even for '+'; with an empty caption the earlier state is kept.
  for (const Case c : {Case{"Y", true, false, true}, Case{"Y", false, true, false}, Case{"N", true, false, false},
                       Case{"", false, true, true}}) {
    w.Command1[1].setEnabled(c.before);
    w.lstValid.setSelected(0, !c.selectPlus);
    w.lstValid.setSelected(1, c.selectPlus);
    w.lblSecret.setCaption(c.secret);
    w.lstValid_Click();
    EXPECT_EQ(w.Command1[1].Enabled(), c.after) << c.secret << c.selectPlus;
  }
}

TEST(CallNumberWindow, CallNumberTypeSetsTheAssignButton) {
  frmWendListForOneSubject w;
  platform::ControlState& assign = w.Command1[2];
  EXPECT_EQ(w.Form.Caption(), "Find call numbers used with a subject heading");
  EXPECT_EQ(w.optShs.Option(5).Caption(), "Canadian English");
  EXPECT_EQ(w.lblTruncation.Caption(), "Use '?' to ask for right truncation.  Use '#' for floating term.");
  // The design caption already holds "ssign call n": Dewey keeps it.
  w.optCallNo_Click(1);
  EXPECT_EQ(assign.Caption(), "&Assign call number");
  struct Step {
    int index;
    bool enabled;
    const char* caption;
  };
  // The steps run in order, so each starts from the state the step before left: 0 and 2 give the
  // shelflist caption and 1 the assign one, all enabled, while 3 and 4 disable the button and keep
  // the caption the step before gave.
  for (const Step s : {Step{0, true, "S&helflist this"}, Step{1, true, "&Assign call number with this"},
                       Step{1, true, "&Assign call number with this"}, Step{3, false, "&Assign call number with this"},
                       Step{2, true, "S&helflist this"}, Step{4, false, "S&helflist this"},
                       Step{2, true, "S&helflist this"}}) {
    w.optCallNo_Click(s.index);
    EXPECT_EQ(assign.Enabled(), s.enabled) << s.index;
    EXPECT_EQ(assign.Caption(), s.caption) << s.index;
  }
}

TEST(CallNumberWindow, ALineWithATabEnablesTheLineButtons) {
  frmWendListForOneSubject w;
  // Only a line holding a tab enables buttons 2, 3 and 5 when lstResults_Click runs.
  w.lstResults.AddItem("PS3545 .I345\tThe book");
  w.lstResults.AddItem("no tab here");
  w.lstResults.setListIndex(1);
  w.lstResults_Click();
  for (int i : {2, 3, 5}) EXPECT_FALSE(w.Command1[static_cast<std::size_t>(i)].Enabled()) << i;
  w.lstResults.setListIndex(0);
  w.lstResults_Click();
  for (int i : {2, 3, 5}) EXPECT_TRUE(w.Command1[static_cast<std::size_t>(i)].Enabled()) << i;
  // When button 2 already has the wanted state nothing changes.
  w.Command1[3].setEnabled(false);
  w.lstResults_Click();
  EXPECT_FALSE(w.Command1[3].Enabled());
}

TEST(IndirectSubdivisionWindow, ButtonsAnswerAndHide) {
  frmIndirectSubdivision w;
  EXPECT_EQ(w.Form.Caption(), "Indirect subdivision form for geographic heading");
  EXPECT_EQ(w.lblSecret.Top(), 4440);
  // Each button writes its answer into lblSecret and hides the form, and both text boxes keep what
  // was typed.
  for (const auto& [index, answer] : {std::pair{0, "OK"}, std::pair{1, "CANCEL"}, std::pair{2, "IGNORE"}}) {
    w.lblSecret.setCaption("");
    w.Form.setVisible(true);
    w.txtOldForm.setText("France--Paris");
    w.txtNewForm.setText("Paris (France)");
    w.Command1_Click(index);
    EXPECT_EQ(w.lblSecret.Caption(), answer);
    EXPECT_FALSE(w.Form.Visible());
    EXPECT_EQ(w.txtOldForm.Text(), "France--Paris");
    EXPECT_EQ(w.txtNewForm.Text(), "Paris (France)");
  }
}

}  // namespace
