// Steps of the validation that other parts of the object fill. Until then each one only
// tells the observer (when one is set) that the driver reached it; a filled step still
// tells it first.
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::Seam(std::string_view name) {
  if (m_fSeamObserver) m_fSeamObserver(name);
}
