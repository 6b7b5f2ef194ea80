#pragma once
// frmIndirectSubdivision: the question of a batch correction request about a geographic
// heading's old and new indirect subdivision forms. Its buttons put the answer ("OK", "CANCEL",
// "IGNORE") into lblSecret and hide the window, which ends the caller's wait.

#include <array>

#include "platform/controls.h"

class frmIndirectSubdivision {
 public:
  frmIndirectSubdivision();

  platform::FormState Form;
  std::array<platform::ControlState, 4> Label1;
  platform::EditBox txtOldForm, txtNewForm;
  std::array<platform::ControlState, 3> Command1;  // 0 OK, 1 Cancel, 2 don't bother
  platform::ControlState lblSecret;                 // the answer

  void Command1_Click(int index);
};
