// TolbinerClass7: standard-number searches in the bibliographic and authority indexes.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

constexpr std::int32_t kErrNoNumber = platform::comErrorNumber(1021);        // 0x800403FD
constexpr std::int32_t kErrCombination = platform::comErrorNumber(1022);     // 0x800403FE
constexpr std::int32_t kErrTag = platform::comErrorNumber(1034);             // 0x8004040A
constexpr std::int32_t kErrSubfieldCode = platform::comErrorNumber(1035);    // 0x8004040B
constexpr std::int32_t kErrRecordType = platform::comErrorNumber(1066);      // 0x8004042A

bool isDigitOctet(char c) { return c >= '0' && c <= '9'; }

struct StarList {
  std::string_view tag;
  std::string_view codes;
};

// Bibliographic numbers searched under every subfield their tag is indexed by.
constexpr StarList kBibliographicStarLists[] = {
    {"010", "('010A', '010Z')"}, {"019", "019A"},           {"020", "('020A', '020Z')"},
    {"022", "('022A', '022Y', '022Z')"}, {"024", "('024A', '024Z')"}, {"028", "028A"},
    {"035", "('035A', '035Z', '0359')"},
};

}  // namespace

// ---- Properties

std::string TolbinerClass7::StandardNumber() const { return standardNumber_; }
void TolbinerClass7::setStandardNumber(const std::string& v) { standardNumber_ = v; }
std::string TolbinerClass7::StandardNumberNormalized() const { return standardNumberNormalized_; }
std::string TolbinerClass7::StandardNumberTag() const { return standardNumberTag_; }
std::string TolbinerClass7::StandardNumberSubfieldCode() const { return standardNumberSubfieldCode_; }
bool TolbinerClass7::StandardNumberIsTruncated() const { return standardNumberIsTruncated_; }
void TolbinerClass7::setStandardNumberIsTruncated(bool v) { standardNumberIsTruncated_ = v; }
bool TolbinerClass7::DoNotNormalizeStandardNumber() const { return doNotNormalizeStandardNumber_; }
void TolbinerClass7::setDoNotNormalizeStandardNumber(bool v) { doNotNormalizeStandardNumber_ = v; }

void TolbinerClass7::setStandardNumberTag(const std::string& v) {
  if ((v.size() != 3 && v.size() != 4) || !isDigitOctet(v[0]) || !isDigitOctet(v[1]) || !isDigitOctet(v[2]))
    platform::raiseInvalidProperty(kSource, "StandardNumberTag");
  standardNumberTag_ = v;
}

void TolbinerClass7::setStandardNumberSubfieldCode(const std::string& v) {
  static constexpr std::string_view kCodes = "abcdefghijklmnopqrstuvwxyz0123456789*";
  const std::string lower = platform::asciiLower(v);
  if (lower.size() != 1 || kCodes.find(lower[0]) == std::string_view::npos)
    platform::raiseInvalidProperty(kSource, "StandardNumberSubfieldCode");
  standardNumberSubfieldCode_ = lower;
}

// ---- Index codes

std::string TolbinerClass7::BuildIndexCodeList(bool authority, const std::string& tag, const std::string& subfieldCode) {
  if (tag.size() == 4) return tag;
  if (subfieldCode.size() != 1) platform::raise(kErrSubfieldCode, kSource, "Invalid value for subfield code");
  if (tag.size() != 3) platform::raise(kErrTag, kSource, "Invalid value for tag");
  const std::string code = platform::asciiUpper(subfieldCode);
  if (!authority) {
    if (code != "*") return tag + code;
    for (const auto& entry : kBibliographicStarLists)
      if (entry.tag == tag) return std::string(entry.codes);
    platform::raise(kErrCombination, kSource,
                    "Invalid combination of StandardNumberSubfieldCode and StandardNumberTag properties");
  }
  if (code != "*") {
    const std::string index = "A" + tag.substr(1, 2) + code;
    if (index == "A10A" || index == "A10Z" || index == "A35A") return index;
  } else if (tag == "010") {
    return "('A10A', 'A10Z')";
  } else if (tag == "035") {
    return "A35A";
  }
  platform::raise(kErrCombination, kSource, "Invalid combination of tag and subfield code");
}

// ---- Searches

void TolbinerClass7::SearchStandardNumber(const std::string& sRecordType, const std::string& sStandardNumberTag,
                                          const std::string& sStandardNumberSubfieldCode,
                                          const std::string& sStandardNumberText, std::int16_t& iResultSet,
                                          bool bStandardNumberIsTruncated, bool bDoNotNormalizeStandardNumber) {
  setIsRetrieval(false);
  const std::string type = platform::asciiUpper(platform::Trim(sRecordType));
  const char kind = type.empty() ? '\0' : type[0];
  const bool authority = kind == 'A';
  if (!authority && std::string_view("BDFMPSU").find(kind) == std::string_view::npos)
    platform::raise(kErrRecordType, kSource, "Unrecognized RecordType code (must be A or B)");
  if (!sStandardNumberTag.empty()) setStandardNumberTag(sStandardNumberTag);
  if (!sStandardNumberSubfieldCode.empty()) setStandardNumberSubfieldCode(sStandardNumberSubfieldCode);
  if (!sStandardNumberText.empty()) setStandardNumber(sStandardNumberText);
  if (!sStandardNumberTag.empty() || !sStandardNumberSubfieldCode.empty() || !sStandardNumberText.empty()) {
    standardNumberIsTruncated_ = bStandardNumberIsTruncated;
    doNotNormalizeStandardNumber_ = bDoNotNormalizeStandardNumber;
  }
  standardNumberIndexCodes_ = BuildIndexCodeList(authority, standardNumberTag_, standardNumberSubfieldCode_);
  if (iResultSet >= 0) setResultSet(iResultSet);
  if (standardNumber_.empty()) raise(kErrNoNumber, "No StandardNumber supplied");
  TestConnectionData();
  CheckConnection();

  // The index search.
  standardNumberNormalized_ = doNotNormalizeStandardNumber_
                                  ? standardNumber_
                                  : record().NormalizeStandardNumber(standardNumberTag_, standardNumber_);
  if (standardNumberNormalized_.empty()) raise(kErrNoNumber, "No StanadrdNumber supplied");
  MyCheckVoyagerConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  const bool list = standardNumberIndexCodes_.find("', '") != std::string::npos;
  std::string sql = std::string(authority ? "SELECT AUTH_ID" : "SELECT BIB_ID") +
                    ", INDEX_CODE, RAWTOHEX(DISPLAY_HEADING), NORMAL_HEADING FROM " +
                    TableName(authority ? "AUTH_INDEX" : "BIB_INDEX") +
                    (standardNumberIsTruncated_ ? " WHERE NORMAL_HEADING LIKE ? ESCAPE '\\'" : " WHERE NORMAL_HEADING = ?");
  std::vector<SqlInput> inputs{standardNumberIsTruncated_ ? LikePattern(standardNumberNormalized_, "%")
                                                          : standardNumberNormalized_};
  if (list) {
    sql += " AND INDEX_CODE IN " + standardNumberIndexCodes_;
  } else {
    sql += " AND INDEX_CODE = ?";
    inputs.emplace_back(standardNumberIndexCodes_);
  }
  RunSearch(sql, inputs, 2, iResultSet);
}

void TolbinerClass7::SearchAuthStandardNumber(const std::string& sStandardNumberTag,
                                              const std::string& sStandardNumberSubfieldCode,
                                              const std::string& sStandardNumber, std::int16_t& iResultSet,
                                              bool bStandardNumberIsTruncated, bool bDoNotNormalizeStandardNumber) {
  SearchStandardNumber("A", sStandardNumberTag, sStandardNumberSubfieldCode, sStandardNumber, iResultSet,
                       bStandardNumberIsTruncated, bDoNotNormalizeStandardNumber);
}

void TolbinerClass7::SearchBibStandardNumber(const std::string& sStandardNumberTag,
                                             const std::string& sStandardNumberSubfieldCode,
                                             const std::string& sStandardNumber, std::int16_t& iResultSet,
                                             bool bStandardNumberIsTruncated, bool bDoNotNormalizeStandardNumber) {
  SearchStandardNumber("B", sStandardNumberTag, sStandardNumberSubfieldCode, sStandardNumber, iResultSet,
                       bStandardNumberIsTruncated, bDoNotNormalizeStandardNumber);
}
