#pragma once
// frmTamberSplash: the progress window of a run. Its labels are plain state; a front end (or
// the headless program) follows them through the change handler.

#include <functional>
#include <string>

#include "platform/controls.h"

class frmTamberSplash {
 public:
  frmTamberSplash();

  platform::FormState Form;
  platform::ControlState lblStarted, lblProcessingStepText, lblRecordsRetrieved, lblRecordsChanged;
  platform::ControlState Command1;

  void Form_Load();
  void Command1_Click();

  // Sets a label's caption and tells the change handler.
  void setLabel(platform::ControlState& label, const std::string& text);
  // Runs after every label change (the label, its new caption).
  std::function<void(const platform::ControlState&, const std::string&)> labelChanged;
};
