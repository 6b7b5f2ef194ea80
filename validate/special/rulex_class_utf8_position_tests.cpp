#include <string>
#include <string_view>

#include "validate/rulex_class_utf8.h"
#include "validate/special/special_test_helpers.h"

// Kinds 1 and 6: characters at positions of a matched field (or of one of its subfields) against
// a set of characters. Positions count octets from 0.

namespace {

using special_tests::kMatch;
using special_tests::kNoMatch;

// A spec "TTT/p,set", "TTT/p-q,set" or "TTT/s,set" as read.
struct PositionSpec {
  std::string tag;
  std::int32_t first = 0, last = 0;  // positions examined
  char code = 0;                     // form 11
  std::string set;
};

constexpr std::int16_t kSinglePosition = 1;
constexpr std::int16_t kPositionRange = 2;
constexpr std::int16_t kSubfield = 11;

// Reads a spec of kind 1 (somePosition false) or 6 (true); the form, or -1 when it does not fit.
// Kind 1's range is p to q, kind 6's p to q - 1; a range must hold two positions at least.
std::int16_t ParsePositionSpec(std::string_view code, bool somePosition, PositionSpec& spec) {
  const std::size_t comma = code.find(',');
  if (comma == std::string_view::npos) return -1;
  const std::string_view positions = code.substr(0, comma);
  spec.set = special_tests::BlanksForUnderscores(code.substr(comma + 1));
  if (positions.find('/') != 3 || positions.size() < 5) return -1;
  spec.tag = std::string(positions.substr(0, 3));
  const std::string_view rest = positions.substr(4);
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) {
    if (somePosition && spec.tag.compare(0, 2, "00") != 0) {
      if (rest.size() != 1) return -1;
      spec.code = rest[0];
      return kSubfield;
    }
    spec.first = spec.last = special_tests::NumericValue(rest);
    return spec.first < 0 ? -1 : kSinglePosition;
  }
  const std::int32_t p = special_tests::NumericValue(rest.substr(0, dash));
  const std::int32_t q = special_tests::NumericValue(rest.substr(dash + 1));
  if (p < 0 || q < p + (somePosition ? 2 : 1) || q < 1) return -1;
  spec.first = p;
  spec.last = somePosition ? q - 1 : q;
  return kPositionRange;
}

bool KnownPositionForm(std::int16_t form) { return form == kSinglePosition || form == kPositionRange; }

}  // namespace

void RulexClassUtf8::TestCharactersAllInSet() {
  PositionSpec spec;
  if (DigestMatchSpec([&] { return ParsePositionSpec(m_sMatchSpecCode, false, spec); }, KnownPositionForm) == 0)
    return;
  const FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  for (std::int32_t p = spec.first; p <= spec.last; ++p) {
    // A position past the end holds no character and passes.
    if (static_cast<std::size_t>(p) >= entry->Text.size()) break;
    if (spec.set.find(entry->Text[static_cast<std::size_t>(p)]) == std::string::npos) {
      m_iTestResult = kNoMatch;
      return;
    }
  }
  m_iTestResult = kMatch;
}

void RulexClassUtf8::TestCharacterInSet() {
  PositionSpec spec;
  const std::int16_t form = DigestMatchSpec([&] { return ParsePositionSpec(m_sMatchSpecCode, true, spec); },
                                            [](std::int16_t f) { return KnownPositionForm(f) || f == kSubfield; });
  if (form == 0) return;
  const FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  if (form == kSubfield) {
    std::string text;
    if (m_oMarcRecord.ExtractSubfield(entry->Text, std::string(1, spec.code), text, 1) == 0) return;
    m_iTestResult = text.find_first_of(spec.set) != std::string::npos ? kMatch : kNoMatch;
    return;
  }
  for (std::int32_t p = spec.first; p <= spec.last; ++p) {
    // A position past the end holds no character and counts as one of a set that is not empty.
    const bool past = static_cast<std::size_t>(p) >= entry->Text.size();
    if (past ? !spec.set.empty() : spec.set.find(entry->Text[static_cast<std::size_t>(p)]) != std::string::npos) {
      m_iTestResult = kMatch;
      return;
    }
  }
  m_iTestResult = kNoMatch;
}
