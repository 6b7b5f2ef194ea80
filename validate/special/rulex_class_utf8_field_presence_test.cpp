#include <string>
#include <string_view>
#include <vector>

#include "validate/rulex_class_utf8.h"
#include "validate/special/special_test_helpers.h"

// Kind 12: whether the record holds a live field whose tag fits a list of tags, a pattern (NXX,
// NNX, XNN) or a range of tags (LLL-HHH). The tags compare as the record object's tag lists do;
// the record's live fields are walked once per call.

namespace {

constexpr std::int16_t kList = 1;
constexpr std::int16_t kFirstDigit = 2;
constexpr std::int16_t kFirstTwoDigits = 3;
constexpr std::int16_t kLastTwoDigits = 4;
constexpr std::int16_t kRange = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct PresenceSpec {
  std::vector<std::string> tags;  // list form
  std::string part;               // the prefix or the ending of the pattern forms
  std::int32_t low = 0, high = 0;
};

// Reads an upper-cased spec; the form, or -1 when it does not fit.
std::int16_t ParsePresenceSpec(std::string_view code, PresenceSpec& spec) {
  if (code.size() == 3) {
    if (IsDigit(code[0]) && code.substr(1) == "XX") {
      spec.part = code.substr(0, 1);
      return kFirstDigit;
    }
    if (IsDigit(code[0]) && IsDigit(code[1]) && code[2] == 'X') {
      spec.part = code.substr(0, 2);
      return kFirstTwoDigits;
    }
    if (code[0] == 'X' && IsDigit(code[1]) && IsDigit(code[2])) {
      spec.part = code.substr(1);
      return kLastTwoDigits;
    }
    return -1;
  }
  if (code.size() == 7) {
    if (code[3] != '-' || !special_tests::AllDigits(code.substr(0, 3)) || !special_tests::AllDigits(code.substr(4)))
      return -1;
    spec.low = special_tests::NumericValue(code.substr(0, 3));
    spec.high = special_tests::NumericValue(code.substr(4));
    return spec.low < spec.high ? kRange : -1;
  }
  if (code.size() < 7 || (code.size() - 3) % 4 != 0) return -1;
  for (std::size_t at = 0; at < code.size(); at += 4) {
    const std::string_view tag = code.substr(at, 3);
    if (at + 3 < code.size() && code[at + 3] != ',') return -1;
    if (special_tests::NumericValue(tag) == 0) return -1;
    spec.tags.emplace_back(tag);
  }
  return kList;
}

}  // namespace

void RulexClassUtf8::TestFieldPresent() {
  const std::string code = m_oMarcRecord.SafeUCase(m_sMatchSpecCode);
  PresenceSpec spec;
  const std::int16_t form = DigestMatchSpec([&] { return ParsePresenceSpec(code, spec); },
                                            [](std::int16_t f) { return f >= kList && f <= kRange; });
  if (form == 0) return;

  std::string search = "   ";
  auto fits = [&](const std::string& tag) {
    switch (form) {
      case kList:
        for (const std::string& t : spec.tags)
          if (m_oMarcRecord.TagCompare(t, tag)) return true;
        return false;
      case kFirstDigit:
      case kFirstTwoDigits:
        return m_oMarcRecord.TagCompare(spec.part, tag);
      case kLastTwoDigits:
        for (char d = '0'; d <= '9'; ++d)
          if (m_oMarcRecord.TagCompare(d + spec.part, tag)) return true;
        return false;
      default:
        if (tag.size() == 3 && special_tests::AllDigits(tag)) {
          const std::int32_t n = special_tests::NumericValue(tag);
          return n >= spec.low && n <= spec.high;
        }
        // A tag with a wildcard or another character: each tag of the range in turn.
        for (std::int32_t n = spec.low; n <= spec.high; ++n) {
          search[0] = static_cast<char>('0' + n / 100);
          search[1] = static_cast<char>('0' + n / 10 % 10);
          search[2] = static_cast<char>('0' + n % 10);
          if (m_oMarcRecord.TagCompare(search, tag)) return true;
        }
        return false;
    }
  };
  m_iTestResult = special_tests::kNoMatch;
  if (!m_oMarcRecord.FldMoveTop()) return;
  while (m_oMarcRecord.FldMoveNext(true))
    if (fits(m_oMarcRecord.FldTag())) {
      m_iTestResult = special_tests::kMatch;
      return;
    }
}
