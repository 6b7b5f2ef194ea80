// The 005 test: length at once, every other problem queued for the driver.
#include <string>

#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/validation/validation_helpers.h"

void RulexClassUtf8::ValidateMarc005Field(const std::string& text) {
  const std::size_t length = text.size();
  // The queue's separator is a tab: a tab of the 005 is queued as a blank, so that each problem
  // stays one message.
  auto queue = [this](const std::string& problem) {
    if (!m_sQueued005Problems.empty()) m_sQueued005Problems += '\t';
    for (char c : problem) m_sQueued005Problems += c == '\t' ? ' ' : c;
  };
  if (length != 16) ReportInternalError(43, "005", 0, 0, "Length of 005 field (" + text + ") improper");
  for (std::size_t i = 1; i <= length; ++i) {
    const char c = text[i - 1];
    if (c >= '0' && c <= '9') {
      if (i == 15) queue("Decimal point required in 005 field (" + std::string(1, c) + ")");
    } else if (!(i == 15 && c == '.')) {
      queue("Unrecognized character (" + (c == '\t' ? std::string("tab") : std::string(1, c)) + ") in 005 field");
    }
  }
  if (IgnoreEmpty005Field_ && validation::readsAsNumber(text) && platform::Val(text) == 0) return;
  if (length < 4) return;
  auto part = [&](std::size_t from, std::size_t n) { return validation::leadingNumber(std::string_view(text).substr(from - 1, n)); };
  const std::int32_t year = part(1, 4);
  if (year < 1965) queue("Year portion of 005 field (" + text + ") improper");
  if (length < 6) return;
  const std::int32_t month = part(5, 2);
  if (month < 1 || month > 12) queue("Month portion of 005 field (" + text + ") improper");
  if (length < 8) return;
  const std::int32_t day = part(7, 2);
  if (day < 1 || day > 31) queue("Days portion of 005 field (" + text + ") improper");
  const std::int32_t days = month == 2 ? (UtliMiscNonUtf8::IsLeapYear(year) ? 29 : 28)
                            : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                                     : 31;
  if (day > days) queue("Days portion of 005 field (" + text + ") does not correspond to month portion");
  if (length < 10) return;
  const std::int32_t hour = part(9, 2);
  if (hour < 0 || hour > 23) queue("Hours portion of 005 field (" + text + ") improper");
  if (length < 12) return;
  const std::int32_t minute = part(11, 2);
  if (minute < 0 || minute > 59) queue("Minutes portion of 005 field (" + text + ") improper");
  if (length < 14) return;
  const std::int32_t second = part(13, 2);
  if (second < 0 || second > 59) queue("Seconds portion of 005 field (" + text + ") improper");
}
