// Source citations (670) of authority records: information found without parentheses, and
// parenthesized information in $a without a $b.
#include <string>

#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::CheckAuthority670SubfieldB() {
  Seam("CheckAuthority670SubfieldB");
  const InternalMessageSlot& s = gblaInternalError[58];
  Utf8MarcRecordClass& r = m_oMarcRecord;
  auto report = [&](const std::string& text) {
    ReportOneError(-58, s.SeverityCode1, s.SeverityCode2, "670", 0, 0, text, "");
  };
  // The first 20 characters of the current subfield's comparison form.
  auto normStart = [&] { return r.SafeMid(r.SfdNorm(), 1, 20); };

  r.FldMoveTop();
  while (r.FldFindNext("670", "")) {
    if (r.SfdFindFirst("b", "")) {
      const std::string b = r.SfdText();
      if (b.find(" (") != std::string::npos || (!b.empty() && b[0] == '(')) continue;
      const std::string bStart = normStart();
      const std::string quoted = r.SfdFindFirst("a", "") ? "after $a: " + normStart() : bStart;
      report("670 $b (" + quoted + ") may need parens; or may need to be in $a instead");
    } else if (r.SfdFindFirst("a", "")) {
      const std::string a = r.SfdText();
      if (a.empty() || a[0] == '[' || a.find(" (") == std::string::npos) continue;
      report("670 $a (" + normStart() + ") may need $b code added");
    }
  }
}
