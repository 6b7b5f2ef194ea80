// VerificationClassUtf8: stand-ins for the analyses the driver calls, until they land.
// Each keeps the name and arguments of the member it stands for; drop one when the real
// member comes.

#include "verify/verification_class_utf8.h"

// The authority path: nothing yet.
void VerificationClassUtf8::VerifyAuthorityField() {}

// The search of one form in one connection: leaves the entry's results as they are.
void VerificationClassUtf8::SearchBibHeadingVariant(HeadingEntry&, ConnectionEntry& connection, bool) {
  connection.Locked = true;
}
