#pragma once
// frmWendListForOneSubject: finding the call numbers used with a subject heading. The results
// window fills the heading and chooses the subject system; the result lines that hold a tab are
// the ones the line buttons act on.

#include <array>

#include "platform/controls.h"

class frmWendListForOneSubject {
 public:
  frmWendListForOneSubject();

  platform::FormState Form;
  platform::ControlState fraSubject, fraCallNumber;  // the two frames; their controls stand inside
  platform::EditBox txtHeadingOfInterest;
  platform::ControlState lblTruncation;
  platform::OptionGroup optShs{8};  // LCSH ... Other
  platform::ListControl cmbShs;
  platform::OptionGroup optCallNo{5};  // LC, Dewey, NLM, SuDocs, Other
  platform::ControlState lblScope;
  platform::ListControl lstResults;
  std::array<platform::ControlState, 7> Command1;

  void Form_Load() {}
  void Command1_Click(int) {}
  void lstResults_Click();
  void optCallNo_Click(int index);
  void optShs_Click(int) {}
};
