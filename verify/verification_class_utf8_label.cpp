// VerificationClassUtf8: the progress label.

#include "platform/error.h"
#include "platform/events.h"
#include "verify/verification_class_utf8.h"

void VerificationClassUtf8::setCommunicationLabel(platform::Control* control) {
  communicationLabel_ = control;
  labelSet_ = true;
  communicationLabelActive_ = true;
  if (dynamic_cast<platform::TextBoxControl*>(control)) {
    labelKind_ = "T";
  } else if (dynamic_cast<platform::LabelControl*>(control)) {
    labelKind_ = "L";
  } else {
    platform::raise(platform::kInvalidPropertyValue, kReaderSource,
                    "Invalid value for CommunicationLabel property: not text box control or label control");
  }
}

void VerificationClassUtf8::CommunicationLabelShow(const std::string& text) {
  if (!labelSet_ || !communicationLabelActive_) return;
  if (labelKind_ == "L") {
    if (auto* label = dynamic_cast<platform::LabelControl*>(communicationLabel_)) label->setCaption(text);
  } else if (labelKind_ == "T") {
    if (auto* box = dynamic_cast<platform::TextBoxControl*>(communicationLabel_)) box->setText(text);
  }
  platform::doEvents();
  platform::doEvents();
}
