// VerificationClassUtf8: stand-ins for the analyses the driver calls, until they land.
// Each keeps the name and arguments of the member it stands for; drop one when the real
// member comes.

#include "verify/verification_class_utf8.h"

// The bibliographic field analysis: here the current field is only decomposed into the record's
// table through the search of one form, when a searcher is set.
void VerificationClassUtf8::VerifyBibliographicField() {
  if (!formSearcher_) return;
  std::int16_t resultIndex = -1;
  NOBH(headings_, headingLast_, headingBound_, "", false, resultIndex, false);
}

// The authority path: nothing yet.
void VerificationClassUtf8::VerifyAuthorityField() {}

// The search of one form in one connection: leaves the entry's results as they are.
void VerificationClassUtf8::SearchBibHeadingVariant(HeadingEntry&, ConnectionEntry& connection, bool) {
  connection.Locked = true;
}
