// VerificationClassUtf8: the debugging dump of the record under verification.

#include <cstdio>
#include <fstream>
#include <string_view>

#include "platform/clock.h"
#include "verify/verification_class_utf8.h"

namespace {

constexpr std::string_view kHeaderLine = "***********************************************";  // 47

}  // namespace

// Truncates the debug file and writes a banner with the local time and Version(), using CRLF line
// ends.
void VerificationClassUtf8::StartDebugFileForRecord() const {
  const platform::LocalTime t = platform::localTime(platform::now());
  char time[16];
  // Sixteen bytes hold "HH:MM:SS" and its terminator.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  std::ofstream out(DebugFile(), std::ios::binary | std::ios::trunc);
  out << kHeaderLine << "\r\n"
      << "* Entry into VerifyMarcRecord at " << time << "\r\n"
      << "* Trossel version " << Version() << "\r\n"
      << kHeaderLine << "\r\n"
      << "\r\n";
}

void VerificationClassUtf8::WriteDebugRecordDump() {
  WriteDebugLine("MARC record received:");
  const bool wrapper = true;
  // Writes the record under verification in its formatted text form after the heading line.
  WriteDebugLine(recordObject_.TextFormatted(0, 2, "", wrapper, 10));
}
