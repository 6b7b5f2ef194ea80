/*
 * Runs three tests that compare slices taken at fixed positions of field values. The first
 * compares two slices with each other, the second compares a slice with a literal from the match
 * spec, and the third compares the same positions of two fields, optionally as numbers within a
 * tolerance. Each test parses m_sMatchSpecCode into operands and reads the field text, from the
 * involved fields first. It cuts the slice and writes kMatch or kNoMatch to m_iTestResult. When a
 * value is missing, the first two tests leave the result untouched, while the third records
 * kNoMatch.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 38, 39 and 46: values at positions of fields compared with each other or with a literal.

namespace {

using rulex::kDelimiter;
using special_tests::kMatch;
using special_tests::kNoMatch;
using special_tests::Relation;

// "TTT/p" or "TTT/p-q", MARC positions from 0: the start from 1 and the length.
struct PositionsOperand {
  std::string tag;
  // Counted from 1, so "008/07" gives a start of 8, and ValueAtPositions subtracts one again.
  std::size_t start = 0;
  std::size_t length = 0;
};

// Nothing for a misfit; a range ending before its start, or starting before 0, is one too.
// With dashWithinThree the "-" must stand within the range's first three characters.
std::optional<PositionsOperand> ParsePositionsOperand(std::string_view text, bool dashWithinThree) {
  // The tag is exactly the three characters before a slash at index 3, so "08/7" and "0081/7" both
  // fail here.
  if (text.find('/') != 3) return std::nullopt;
  PositionsOperand out;
  out.tag = std::string(text.substr(0, 3));
  const std::string_view range = text.substr(4);
  const std::size_t dash = range.find('-');
  // Without a dash, substr(0, npos) takes the whole range and q stays equal to p, which gives a
  // length of 1.
  const std::int32_t p = special_tests::NumericValue(range.substr(0, dash));
  std::int32_t q = p;
  if (dash != std::string_view::npos) {
    if (dashWithinThree && dash > 2) return std::nullopt;
    q = special_tests::NumericValue(range.substr(dash + 1));
  }
  if (p < 0 || q < p) return std::nullopt;
  // For "008/07-10", p is 7 and q is 10, giving a start of 8 and a length of 4. "008/10-07" fails
  // on q < p.
  out.start = static_cast<std::size_t>(p) + 1;
  out.length = static_cast<std::size_t>(q - p) + 1;
  return out;
}

std::string ValueAtPositions(const std::string& text, const PositionsOperand& operand) {
  // A start past the end gives an empty value, which callers treat as no value. A range running
  // past the end is cut short, so a 9-octet text with start 8 and length 4 yields 2 octets.
  if (operand.start > text.size()) return {};
  return text.substr(operand.start - 1, operand.length);
}

int CompareOctets(const std::string& a, const std::string& b) {
  // std::string compares char_traits<char>, which orders as unsigned char.
  return a.compare(b);
}

// Kind 46's operand: "005", "008" or "TTT/s".
struct SamePositionsOperand {
  std::string tag;
  char code = 0;  // 0 for a control field
};

std::optional<SamePositionsOperand> ParseSamePositionsOperand(std::string_view text) {
  if (text == "005" || text == "008") return SamePositionsOperand{std::string(text), 0};
  // Only one code character may follow the slash. A code of 0 is kept for the two control tags.
  if (text.size() == 5 && text[3] == '/') return SamePositionsOperand{std::string(text.substr(0, 3)), text[4]};
  return std::nullopt;
}

// A piece's number when it fits 16 bits, else 0.
std::int32_t SixteenBitNumber(std::string_view text) {
  const double value = std::nearbyint(platform::Val(text));
  // A NaN from Val fails both bounds and gives 0, as does 40000. The caller rejects anything below
  // 1.
  return value >= -32768.0 && value <= 32767.0 ? static_cast<std::int32_t>(value) : 0;
}

struct SamePositionsSpec {
  SamePositionsOperand a, b;
  std::size_t start = 0, length = 0;
  Relation relation = Relation::Equal;
  std::int64_t tolerance = 0;
};

std::int16_t ParseSamePositionsSpec(std::string_view spec, SamePositionsSpec& out) {
  std::string_view pieces[5];
  std::string_view rest = spec;
  // Each of the first four pieces needs a trailing comma, so a spec with fewer than four commas
  // fails. The fifth piece ends at the next comma or at the end, and any text after that comma is
  // the tolerance.
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return -1;
    pieces[i] = rest.substr(0, comma);
    rest = rest.substr(comma + 1);
  }
  const std::size_t comma = rest.find(',');
  pieces[4] = rest.substr(0, comma);
  const std::string_view after = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  const auto a = ParseSamePositionsOperand(pieces[0]);
  const auto b = ParseSamePositionsOperand(pieces[1]);
  const std::int32_t p = SixteenBitNumber(pieces[2]);
  const std::int32_t n = SixteenBitNumber(pieces[3]);
  const auto relation = special_tests::ParseRelation(pieces[4]);
  if (!a || !b || p < 1 || n < 1 || !relation) return -1;
  out.a = *a;
  out.b = *b;
  out.start = static_cast<std::size_t>(p);
  out.length = static_cast<std::size_t>(n);
  out.relation = *relation;
  const double d = after.empty() ? 0.0 : std::nearbyint(platform::Val(after));
  // The tolerance is 0 for Equal and NotEqual, for an absent sixth piece, and for a value too
  // large for 64 bits, NaN included. A tolerance of 0 later selects the plain octet comparison.
  out.tolerance = *relation == Relation::Equal || *relation == Relation::NotEqual || !(std::fabs(d) < 9.0e18)
                      ? 0
                      : static_cast<std::int64_t>(d);
  return 1;
}

// Difference of two numbers in 64 bits, held within its range.
std::int64_t NumberDifference(const std::string& a, const std::string& b) {
  const double d = std::nearbyint(platform::Val(a) - platform::Val(b));
  // The negated test also sends a NaN from unreadable text to INT64_MIN.
  if (!(d > -9.2e18)) return INT64_MIN;
  if (d > 9.2e18) return INT64_MAX;
  return static_cast<std::int64_t>(d);
}

bool WithinTolerance(Relation relation, std::int64_t d, std::int64_t tolerance) {
  switch (relation) {
    case Relation::LessOrEqual:
      // Here d is x minus y. For LessOrEqual with a tolerance of 5, x 12 against y 10 gives d 2
      // and holds, x 10 against y 10 holds, and x 9 against y 10 fails.
      return d == 0 || (d > 0 && d <= tolerance);
    case Relation::Less:
      return d > 0 && d <= tolerance;
    case Relation::GreaterOrEqual:
      return d == 0 || (d < 0 && d >= -tolerance);
    case Relation::Greater:
      return d < 0 && d >= -tolerance;
    // Equal and NotEqual never reach this point, since their tolerance is always 0.
    default:
      return false;
  }
}

}  // namespace

std::string RulexClassUtf8::PositionsSourceText(const std::string& tag) {
  std::string text;
  if (const FieldInvolved* entry = FirstFieldInvolved(tag))
    text = entry->Text;
  else if (m_oMarcRecord.FldFindFirst(tag, ""))
    text = m_oMarcRecord.FldText();
  // A text that starts with the delimiter loses the delimiter and its code, then its blanks, so
  // positions count from the first subfield's data.
  if (!text.empty() && text[0] == kDelimiter) text = special_tests::TrimBlanks(std::string_view(text).substr(std::min<std::size_t>(2, text.size())));
  return text;
}

void RulexClassUtf8::TestValuesAtPositions() {
  if (m_iMatchSpecDigestion != 0) return;
  // Parsed on every call; a valid spec leaves the digestion at 0.
  const std::string& spec = m_sMatchSpecCode;
  const std::size_t first = spec.find(',');
  const std::size_t second = first == std::string::npos ? std::string::npos : spec.find(',', first + 1);
  std::optional<PositionsOperand> left, right;
  if (second != std::string::npos) {
    // The spec has the form "left,right,relation". Both operands need their dash within the
    // range's first three characters.
    left = ParsePositionsOperand(std::string_view(spec).substr(0, first), true);
    right = ParsePositionsOperand(std::string_view(spec).substr(first + 1, second - first - 1), true);
  }
  if (!left || !right) {
    m_iMatchSpecDigestion = -1;
    return;
  }
  const std::string a = ValueAtPositions(PositionsSourceText(left->tag), *left);
  const std::string b = ValueAtPositions(PositionsSourceText(right->tag), *right);
  // A missing slice leaves the result as it was. The relation is checked only once both slices
  // exist.
  if (a.empty() || b.empty()) return;
  const auto relation = special_tests::ParseRelation(std::string_view(spec).substr(second + 1));
  if (!relation) {
    m_iMatchSpecDigestion = -1;
    return;
  }
  m_iTestResult = special_tests::RelationHolds(*relation, CompareOctets(a, b)) ? kMatch : kNoMatch;
}

void RulexClassUtf8::TestValueAgainstLiteral() {
  std::optional<PositionsOperand> operand;
  std::string literal;
  // The relation is stored plus one so that the form falls within 1 to 6. The literal is
  // everything after the second comma, commas included.
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::string& spec = m_sMatchSpecCode;
        const std::size_t first = spec.find(',');
        const std::size_t second = first == std::string::npos ? std::string::npos : spec.find(',', first + 1);
        if (second == std::string::npos) return -1;
        operand = ParsePositionsOperand(std::string_view(spec).substr(0, first), false);
        const auto relation = special_tests::ParseRelation(std::string_view(spec).substr(first + 1, second - first - 1));
        if (!operand || !relation) return -1;
        literal = spec.substr(second + 1);
        return static_cast<std::int16_t>(static_cast<int>(*relation) + 1);
      },
      [](std::int16_t f) { return f >= 1 && f <= 6; });
  // A form of 0 ends the test with no result set.
  if (form == 0) return;
  const std::string value = ValueAtPositions(PositionsSourceText(operand->tag), *operand);
  if (value.empty()) return;
  m_iTestResult = special_tests::RelationHolds(static_cast<Relation>(form - 1), CompareOctets(value, literal))
                      ? kMatch
                      : kNoMatch;
}

void RulexClassUtf8::TestValuesAtSamePositions() {
  SamePositionsSpec spec;
  if (DigestMatchSpec([&] { return ParseSamePositionsSpec(m_sMatchSpecCode, spec); },
                      [](std::int16_t f) { return f == 1; }) == 0)
    return;
  auto valueOf = [&](const SamePositionsOperand& operand) -> std::optional<std::string> {
    // Involved fields are searched from index 1. A field of the tag that lacks the code is passed
    // over in favour of a later one.
    for (std::int16_t i = 1; i <= iFieldsInvolvedLast && static_cast<std::size_t>(i) < aFieldsInvolved.size(); ++i) {
      const FieldInvolved& entry = aFieldsInvolved[static_cast<std::size_t>(i)];
      if (!m_oMarcRecord.TagCompare(operand.tag, entry.Tag)) continue;
      if (operand.code == 0) return entry.Text;
      std::string value;
      if (m_oMarcRecord.ExtractSubfield(entry.Text, std::string(1, operand.code), value, 1) != 0) return value;
    }
    // Only control-field operands fall back to the record's first field of the tag. When there is
    // none, they get an empty string, which then fails the length check.
    if (operand.code != 0) return std::nullopt;
    return m_oMarcRecord.FldFindFirst(operand.tag, "") ? m_oMarcRecord.FldText() : std::string();
  };
  const auto a = valueOf(spec.a);
  const auto b = a ? valueOf(spec.b) : std::nullopt;
  m_iTestResult = kNoMatch;
  // Positions here count from 1 with no conversion. A start of 7 and a length of 4 give an end of
  // 10, so both values need at least 10 octets.
  const std::size_t end = spec.start + spec.length - 1;
  if (!a || !b || a->size() < end || b->size() < end) return;
  const std::string x = a->substr(spec.start - 1, spec.length);
  const std::string y = b->substr(spec.start - 1, spec.length);
  // A nonzero tolerance compares the slices as numbers; otherwise octet order decides.
  const bool holds = spec.tolerance == 0 ? special_tests::RelationHolds(spec.relation, CompareOctets(x, y))
                                         : WithinTolerance(spec.relation, NumberDifference(x, y), spec.tolerance);
  if (holds) m_iTestResult = kMatch;
}
