// Steps of the validation that other parts of the object fill. Until then each one only
// tells the observer (when one is set) that the driver reached it.
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::Seam(std::string_view name) {
  if (m_fSeamObserver) m_fSeamObserver(name);
}

void RulexClassUtf8::CheckPccModel() { Seam("CheckPccModel"); }
void RulexClassUtf8::MyValidateMarcRecordInsertCodesInto041() { Seam("MyValidateMarcRecordInsertCodesInto041"); }
void RulexClassUtf8::Build034From255() { Seam("Build034From255"); }
void RulexClassUtf8::AdjustIsbns() { Seam("AdjustIsbns"); }
void RulexClassUtf8::AdjustOclcNumbers() { Seam("AdjustOclcNumbers"); }
void RulexClassUtf8::CheckSeriesDuplication() { Seam("CheckSeriesDuplication"); }
void RulexClassUtf8::ConvertSeries4XXTo8XX() { Seam("ConvertSeries4XXTo8XX"); }
void RulexClassUtf8::MyConvertLcshMapSubdivisions() { Seam("MyConvertLcshMapSubdivisions"); }
