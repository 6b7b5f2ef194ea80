#pragma once
// frmWendValid: the validation-messages window. Its caller fills lstValid and sets lblSecret;
// "Y" there lets a selected "+" line enable "C&hange this".

#include <array>

#include "platform/controls.h"

class frmWendValid {
 public:
  frmWendValid();

  platform::FormState Form;
  platform::ListControl lstValid;  // extended multiple selection
  std::array<platform::ControlState, 3> Command1;
  platform::ControlState lblSecret, lblType;  // hidden labels

  void Form_Load() {}
  void Form_Resize();
  void Command1_Click(int) {}
  void lstValid_Click();
};
