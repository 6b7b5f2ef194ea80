#include <string>
#include <string_view>

#include "validate/rulex_class_utf8.h"
#include "validate/special/special_test_helpers.h"

// Kind 11: the year of the record, from the 008 (date entered on file) or from the 005, against
// the year of the match spec "YYYY,op" or "YYYY,op,005". Years compare as texts.

namespace {

using special_tests::Relation;

// The forms: the operator's number, plus 32 for the year from the 005.
constexpr std::int16_t kFrom005 = 32;
// The operators in the order of their numbers, from 1.
constexpr Relation kYearRelations[] = {Relation::Equal, Relation::Greater, Relation::GreaterOrEqual,
                                       Relation::Less,  Relation::LessOrEqual, Relation::NotEqual};

std::int16_t ParseYearSpec(std::string_view code) {
  if (code.size() < 6 || code[4] != ',') return -1;
  const std::string_view op = code.size() == 6 || code[6] == ',' ? code.substr(5, 1) : code.substr(5, 2);
  const std::optional<Relation> relation = special_tests::ParseRelation(op);
  if (!relation) return -1;
  std::int16_t form = 0;
  for (std::int16_t n = 0; n < 6; ++n)
    if (kYearRelations[n] == *relation) form = static_cast<std::int16_t>(n + 1);
  const bool from005 = code.substr(code.size() - 4) == ",005";
  return static_cast<std::int16_t>(from005 ? form + kFrom005 : form);
}

bool KnownYearForm(std::int16_t form) {
  return (form >= 1 && form <= 6) || (form > kFrom005 && form <= kFrom005 + 6);
}

}  // namespace

void RulexClassUtf8::TestRecordYear() {
  const std::string_view code = m_sMatchSpecCode;
  const std::int16_t form = DigestMatchSpec([&] { return ParseYearSpec(code); }, KnownYearForm);
  if (form == 0) return;
  const std::string_view year = code.substr(0, 4);

  std::string recordYear;
  if (form > kFrom005) {
    if (!m_oMarcRecord.FldFindFirst("005", "")) {
      m_iTestResult = special_tests::kNoMatch;
      return;
    }
    recordYear = m_oMarcRecord.FldText().substr(0, 4);
  } else {
    // While the obsolete-value test has its substitute date in the 008, the record's own counts.
    const std::string digits =
        m_sSaved008Date.empty() ? m_oMarcRecord.Get008Value(0, 2) : m_sSaved008Date.substr(0, 2);
    recordYear = (digits <= "65" ? "20" : "19") + digits;
  }
  const Relation relation = kYearRelations[(form > kFrom005 ? form - kFrom005 : form) - 1];
  const int comparison = std::string_view(recordYear).compare(year);
  m_iTestResult = special_tests::RelationHolds(relation, comparison) ? special_tests::kMatch : special_tests::kNoMatch;
}
