// The correction driver and the comparison form of a heading.
#include "corrlib/correction_receiver2.h"
#include "corrlib/fendrix_class_utf8.h"

std::int16_t FendrixClassUtf8::ChangeThisRecord(std::string& /*sMarcRecord*/) {
  CorrectionRequestState& s = S();
  s.Log.Clear();
  s.LogMessageNumber = 0;
  return 1;
}

std::string FendrixClassUtf8::StandardFieldNormalization(std::string& /*sxIn*/, bool* /*bAllSubfields*/) { return {}; }
