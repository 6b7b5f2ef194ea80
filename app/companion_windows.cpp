// The companion windows of the results window: record window, validation messages, call numbers
// for a subject, and the indirect-subdivision question.

#include <string>

#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "platform/events.h"

namespace {

// Sets a button's caption and tool tip and places it; every call in this file leaves the height at
// its default of 375.
void button(platform::ControlState& b, const char* caption, const char* tip, std::int32_t left, std::int32_t top,
            std::int32_t width, std::int32_t height = 375) {
  b.setCaption(caption);
  b.setToolTipText(tip);
  b.place(left, top, width, height);
}

}  // namespace

// ---- frmWendRecord

frmWendRecord::frmWendRecord() {
  Form.setSize(7590, 4530);
  Form.setVisible(false);
  // The record text is locked against edits but can still be selected, which Copy (Command1[6])
  // and txtRecord_Click rely on.
  txtRecord.setLocked(true);
  txtRecord.place(120, 120, 7335, 3855);
  button(Command1[0], "C&lose", "", 6240, 4080, 1095);
  button(Command1[1], "&Print", " Print this record ", 4800, 4080, 540);
  button(Command1[2], "", " Convert to batch correction request ", 120, 4080, 375);
  button(Command1[3], "Un-suppress &bib", "", 600, 4080, 1560);
  Command1[3].setEnabled(false);
  button(Command1[4], "Un-suppress &holdings", "", 2280, 4080, 1800);
  button(Command1[5], "Recl", " Recall this record ", 4200, 4080, 540);
  button(Command1[6], "&Copy", " Copy selected text to Windows clipboard ", 5400, 4080, 735);
  // Cancel starts hidden and placed below the 4530-high window; Form_Resize moves it into the
  // button row only while it is visible.
  button(Command1[7], "Cancel", "", 6240, 4680, 1095);
  Command1[7].setVisible(false);
  // These hidden labels carry state: Form_Unload reads lblOkToUnload, Form_Resize reads
  // lblButtonType, and txtRecord_Click writes lblRecord.
  for (platform::ControlState* label : {&lblOkToUnload, &lblButtonType, &lblRecord, &lblSecret})
    label->setVisible(false);
}

// Clamps the window to at least 3015 wide by 3435 high and writes the clamped size back. The text
// box then keeps a 180 margin on each side and 1230 below it, and the buttons sit 1005 from the
// bottom. At 7590 by 4530, for example, the text box is 7230 by 3300 and the button row moves to a
// top of 3525.
void frmWendRecord::Form_Resize() {
  std::int32_t h = Form.Height();
  std::int32_t w = Form.Width();
  if (h < 3435) h = 3435;
  if (w < 3015) w = 3015;
  Form.setSize(w, h);
  txtRecord.setHeight(h - 1230);
  txtRecord.setWidth(w - 360);
  const std::int32_t t = h - 1005;
  // For any caption but "490830", Close is pinned 1470 from the right edge. For that caption, Copy
  // is right-aligned 265 in, and Close sits 120 to its left: at a width of 7590, Copy's left is
  // 6590 and Close's is 5375.
  if (lblButtonType.Caption() != "490830") {
    Command1[0].setTop(t);
    Command1[0].setLeft(w - 1470);
    Command1[6].setTop(t);
    if (Command1[7].Visible()) Command1[7].setTop(t);
  } else {
    Command1[6].setTop(t);
    Command1[6].setLeft(w - (Command1[6].Width() + 265));
    Command1[0].setTop(t);
    Command1[0].setLeft(Command1[6].Left() - (Command1[0].Width() + 120));
  }
  // Buttons 1 to 5 only follow the row down; their left edges stay where the constructor put them.
  for (int i = 1; i <= 5; ++i) Command1[static_cast<std::size_t>(i)].setTop(t);
}

void frmWendRecord::Form_Unload(std::int16_t& cancel) {
  // With "NO" the window is hidden rather than closed, and cancel is set nonzero. Any other
  // caption leaves cancel as the caller passed it.
  if (lblOkToUnload.Caption() == "NO") {
    Form.setVisible(false);
    cancel = 5;
  }
}

// Publishes the caret's position as text in lblRecord, where other code can read it.
void frmWendRecord::txtRecord_Click() { lblRecord.setCaption(std::to_string(txtRecord.SelStart())); }

void frmWendRecord::SetMeInvisible() {
  Form.setVisible(false);
  // Lets pending events run, so the window is really gone before the caller continues.
  platform::doEvents();
}

// ---- frmWendValid

frmWendValid::frmWendValid() {
  Form.setCaption("Validation messages");
  Form.setSize(4575, 4560);
  Form.setVisible(false);
  lstValid.place(120, 120, 4335, 3765);
  button(Command1[0], "C&lose", "", 3240, 3960, 1215);
  button(Command1[1], "C&hange this", "", 120, 3960, 1455);
  button(Command1[2], "", " Online help ", 1680, 3960, 375);
  lblSecret.setVisible(false);
  lblType.setVisible(false);
  // The design is smaller than the window's smallest size: start at that size.
  Form_Resize();
}

// Clamps to at least 4815 by 5085, which is larger than the design size, so the constructor calls
// this once. At the minimum the list is 4215 by 3765, the buttons' top is 4080, and Close's left
// is 3480.
void frmWendValid::Form_Resize() {
  std::int32_t w = Form.Width();
  std::int32_t h = Form.Height();
  if (w < 4815) w = 4815;
  if (h < 5085) h = 5085;
  Form.setSize(w, h);
  lstValid.setWidth(w - 600);
  lstValid.setHeight(h - 1320);
  Command1[0].setTop(h - 1005);
  Command1[0].setLeft(w - 1335);
  Command1[1].setTop(h - 1005);
  Command1[2].setTop(h - 1005);
}

void frmWendValid::lstValid_Click() {
  // "Change this" is only managed when lblSecret reads "Y". It is enabled when any selected line
  // begins with '+'; the loop stops at the first such line.
  if (lblSecret.Caption() != "Y") return;
  bool found = false;
  for (int i = 0; i < lstValid.ListCount() && !found; ++i)
    found = lstValid.Selected(i) && !lstValid.List(i).empty() && lstValid.List(i).front() == '+';
  if (Command1[1].Enabled() != found) Command1[1].setEnabled(found);
}

// ---- frmWendListForOneSubject

frmWendListForOneSubject::frmWendListForOneSubject() {
  Form.setCaption("Find call numbers used with a subject heading");
  Form.setSize(6030, 7155);
  Form.setVisible(false);
  fraSubject.setCaption("Subject heading");
  fraSubject.place(120, 120, 5775, 2535);
  txtHeadingOfInterest.place(120, 300, 5535, 315);
  lblTruncation.setCaption("Use '?' to ask for right truncation.  Use '#' for floating term.");
  lblTruncation.place(120, 660, 5535, 255);
  // Eight systems, indexed in this order, laid out in two columns of four. Index 5, for example,
  // is column 1 and row 1, so it lands at left 2160 and top 1380.
  const char* systems[] = {"LCSH", "Children's", "MeSH", "NAL", "Unspecified", "Canadian English", "Canadian French",
                           "Other"};
  for (int i = 0; i < 8; ++i) {
    optShs.Option(i).setCaption(systems[i]);
    optShs.Option(i).place(120 + (i / 4) * 2040, 1020 + (i % 4) * 360, 1935, 315);
  }
  cmbShs.place(4200, 2100, 1455, 315);
  fraCallNumber.setCaption("Call number type");
  fraCallNumber.place(120, 2760, 5775, 735);
  const char* types[] = {"LC", "Dewey", "NLM", "SuDocs", "Other"};
  for (int i = 0; i < 5; ++i) {
    optCallNo.Option(i).setCaption(types[i]);
    optCallNo.Option(i).place(120 + i * 1110, 300, 1035, 315);
  }
  // Button indexes do not follow the on-screen order. The handlers below use 2 for assign, 3 for
  // clipboard and 5 for show bibs.
  button(Command1[0], "&Search", "", 120, 3600, 1335);
  button(Command1[4], "&Revise", "", 1560, 3600, 1335);
  lblScope.place(3000, 3660, 2895, 255);
  lstResults.place(120, 4080, 5775, 2280);
  button(Command1[6], "", " Online help ", 120, 6480, 375);
  button(Command1[5], "Show &bibs", "", 600, 6480, 1095);
  button(Command1[2], "&Assign call number", "", 1800, 6480, 1695);
  button(Command1[3], "T&o clipboard", "", 3600, 6480, 1215);
  button(Command1[1], "&Close", "", 4920, 6480, 975);
}

// Buttons 2, 3 and 5 are enabled only while a selected line contains a tab. Command1[2] stands for
// all three: when its state already matches, 3 and 5 are left as they are.
void frmWendListForOneSubject::lstResults_Click() {
  const int line = lstResults.ListIndex();
  const bool wanted = line >= 0 && lstResults.List(line).find('\t') != std::string::npos;
  if (Command1[2].Enabled() == wanted) return;
  for (int i : {2, 3, 5}) Command1[static_cast<std::size_t>(i)].setEnabled(wanted);
}

void frmWendListForOneSubject::optCallNo_Click(int index) {
  platform::ControlState& assign = Command1[2];
  // Indexes 3 and 4 (SuDocs, Other) disable assigning; 0 to 2 enable it, and any other index
  // changes nothing.
  if (index == 3 || index == 4) {
    if (assign.Enabled()) assign.setEnabled(false);
    return;
  }
  if (index < 0 || index > 2) return;
  if (!assign.Enabled()) assign.setEnabled(true);
  // Dewey (1) gets the assign caption, while LC (0) and NLM (2) get the shelflist caption. A
  // caption is only rewritten when its text is missing, so an unchanged caption is left alone.
  if (index == 1) {
    if (assign.Caption().find("ssign call n") == std::string::npos) assign.setCaption("&Assign call number with this");
  } else if (assign.Caption().find("elflist this") == std::string::npos) {
    assign.setCaption("S&helflist this");
  }
}

// ---- frmIndirectSubdivision

frmIndirectSubdivision::frmIndirectSubdivision() {
  Form.setCaption("Indirect subdivision form for geographic heading");
  Form.setSize(6450, 4110);
  Form.setVisible(false);
  Label1[0].setCaption(
      "You're about to make a change to a geographic heading.  As part of this change, the program may need to "
      "adjust the indirect subdivision form of the heading.");
  Label1[0].place(120, 120, 6135, 615);
  Label1[1].setCaption("Please supply the 'old' and 'new' indirect subdivision forms of this heading in the boxes.");
  Label1[1].place(120, 840, 6135, 435);
  Label1[2].setCaption("Former indirect subdivision form:");
  Label1[2].place(120, 1380, 6135, 255);
  txtOldForm.place(120, 1680, 6135, 315);
  Label1[3].setCaption("Current indirect subdivision form:");
  Label1[3].place(120, 2160, 6135, 255);
  txtNewForm.place(120, 2460, 6135, 315);
  button(Command1[2], "&Don't bother about indirect subdivision", "", 120, 3120, 3375);
  button(Command1[1], "&Cancel", "", 3600, 3120, 1215);
  button(Command1[0], "&OK", "", 4920, 3120, 1215);
  // lblSecret is placed below the 4110-high window; it carries the answer back to the caller.
  lblSecret.place(120, 4440, 1215, 255);
}

void frmIndirectSubdivision::Command1_Click(int index) {
  // 0 is OK, 1 is CANCEL, and any other index, such as 2 for "Don't bother", is IGNORE. Hiding the
  // form then hands control back to the caller, which reads lblSecret.
  lblSecret.setCaption(index == 0 ? "OK" : index == 1 ? "CANCEL" : "IGNORE");
  Form.setVisible(false);
}
