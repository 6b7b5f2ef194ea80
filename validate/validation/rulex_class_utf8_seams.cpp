// The observation point of the validation's steps: each step, on entry, tells the observer
// (when one is set) that the driver reached it, then does its work.
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::Seam(std::string_view name) {
  if (m_fSeamObserver) m_fSeamObserver(name);
}
