#include <string>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::ReadUrlsNotToTest(const std::string& sectionPrefix, const std::string& recordType) {
  std::string lines = Ini::ReadIniSection(ConfigurationFile("URLs.cfg"), sectionPrefix + "UrlsNotToTest", "\t");
  std::string line;
  while (!lines.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
    std::int16_t eq = 0;
    if (!Ini::IsIniKeyLine(line, eq)) continue;
    const std::string v = m_oMarcRecord.SafeUCase(platform::Trim(line.substr(static_cast<std::size_t>(eq))));
    if (v.empty()) continue;

    UrlNotToTest entry;
    entry.RecordType = recordType;
    const bool leading = v.front() == '*';
    const bool trailing = v.back() == '*';
    if (leading && trailing) {
      // A lone "*" holds no text between its marks: it contains-matches every URL.
      entry.MatchKind = 3;
      entry.Pattern = v.size() > 1 ? platform::Trim(v.substr(1, v.size() - 2)) : std::string();
    } else if (leading) {
      entry.MatchKind = 2;
      entry.Pattern = platform::Trim(v.substr(1));
    } else if (trailing) {
      entry.MatchKind = 1;
      entry.Pattern = platform::Trim(v.substr(0, v.size() - 1));
    } else {
      entry.Pattern = v;
    }
    entry.PatternLength = static_cast<std::int16_t>(entry.Pattern.size());

    ++UrlsNotToTestCount;
    if (UrlsNotToTestMax < UrlsNotToTestCount) {
      UrlsNotToTestMax = static_cast<std::int16_t>(UrlsNotToTestMax + 10);
      UrlsNotToTest.resize(static_cast<std::size_t>(UrlsNotToTestMax) + 1);
    }
    UrlsNotToTest[static_cast<std::size_t>(UrlsNotToTestCount)] = std::move(entry);
  }
}

bool RulexClassUtf8::UrlIsNotToTest(const std::string& recordType, const std::string& url) {
  const std::string upper = m_oMarcRecord.SafeUCase(url);
  const std::string_view u(upper);
  for (std::int16_t i = 1; i <= UrlsNotToTestCount; ++i) {
    const UrlNotToTest& e = UrlsNotToTest[static_cast<std::size_t>(i)];
    if (e.RecordType != recordType) continue;
    const std::size_t n = e.Pattern.size();
    switch (e.MatchKind) {
      case 0:
        if (u == e.Pattern) return true;
        break;
      case 1:
        if (u.size() >= n && u.substr(0, n) == e.Pattern) return true;
        break;
      case 2:
        if (u.size() >= n && u.substr(u.size() - n) == e.Pattern) return true;
        break;
      default:
        if (u.find(e.Pattern) != std::string_view::npos) return true;
    }
  }
  return false;
}
