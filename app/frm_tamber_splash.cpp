#include "app/frm_tamber_splash.h"

#include "platform/events.h"

frmTamberSplash::frmTamberSplash() {
  Form.setCaption("Do something");
  Form.setSize(5085, 3345);
  Form.setVisible(false);
  Command1.setCaption("&Cancel");
}

void frmTamberSplash::Form_Load() { Form.setCaption("Basic Corvex"); }

void frmTamberSplash::Command1_Click() { platform::requestStop(); }

void frmTamberSplash::setLabel(platform::ControlState& label, const std::string& text) {
  label.setCaption(text);
  if (labelChanged) labelChanged(label, text);
}
