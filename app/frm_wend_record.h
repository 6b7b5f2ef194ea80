#pragma once
// frmWendRecord: the record window, one or more records as text. Its caller sets the text, the
// caption and the hidden labels, and shows, moves and hides it; its buttons have no action.

#include <array>
#include <cstdint>

#include "platform/controls.h"

class frmWendRecord {
 public:
  frmWendRecord();

  platform::FormState Form;
  platform::EditBox txtRecord;  // multi-line, read-only
  std::array<platform::ControlState, 8> Command1;
  platform::ControlState lblOkToUnload;  // "NO": an unload only hides the window
  platform::ControlState lblButtonType;  // "490830": the second button layout
  platform::ControlState lblRecord;      // the caret position of txtRecord
  platform::ControlState lblSecret;

  void Form_Load() {}
  void Form_Resize();
  // cancel becomes non-zero when the window refuses to unload (it hides instead).
  void Form_Unload(std::int16_t& cancel);
  void Command1_Click(int) {}
  void txtRecord_Change() {}
  void txtRecord_Click();
  void lblRecord_Change() {}
  // Hides the window, then yields to the window system.
  void SetMeInvisible();
};
