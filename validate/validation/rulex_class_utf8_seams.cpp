// Steps of the validation that other parts of the object fill. Until then each one only
// tells the observer (when one is set) that the driver reached it; a filled step still
// tells it first.
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::Seam(std::string_view name) {
  if (m_fSeamObserver) m_fSeamObserver(name);
}

void RulexClassUtf8::MyConvertLcshMapSubdivisions() { Seam("MyConvertLcshMapSubdivisions"); }
void RulexClassUtf8::TestLinkingFieldLinks() { Seam("TestLinkingFieldLinks"); }
void RulexClassUtf8::CheckBibliographicPunctuation(bool) { Seam("CheckBibliographicPunctuation"); }
void RulexClassUtf8::CheckAuthorityPunctuation() { Seam("CheckAuthorityPunctuation"); }
void RulexClassUtf8::CheckAuthority670SubfieldB() { Seam("CheckAuthority670SubfieldB"); }
void RulexClassUtf8::CheckSubjectsAgainst043() { Seam("CheckSubjectsAgainst043"); }
void RulexClassUtf8::ValidateMarcVariableFieldCIA_Bib(const std::string&, const std::string&, const std::string&) {
  Seam("ValidateMarcVariableFieldCIA_Bib");
}
void RulexClassUtf8::ValidateMarcVariableFieldCIA_Authority(const std::string&, const std::string&,
                                                            const std::string&) {
  Seam("ValidateMarcVariableFieldCIA_Authority");
}
// The object's own database reader and the standard-number duplicate search (special tests).
void RulexClassUtf8::PrimeDatabaseReader() {
  Seam("PrimeDatabaseReader");
  m_bReaderPrimed = true;
}
void RulexClassUtf8::CheckStandardNumberDuplicates(std::int16_t, const std::string&, const std::string&) {
  Seam("CheckStandardNumberDuplicates");
}
