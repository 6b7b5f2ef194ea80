// TolbinerClass7: call numbers, their types and the call-number search.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

// Resolves and stores a call-number type, then searches holdings or the bibliographic index by
// call number. setCallNumberType tries the database's type table first, loaded once per object by
// LoadCallNumberTypes. If that fails, it reads a "7"-prefixed code or maps the value by its first
// character. SearchCallNumber uses the stored number, type and flags, normalizes the number unless
// the search is native, and hands the statement to RunSearch as search type 7.
constexpr std::int32_t kErrNoCallNumber = platform::comErrorNumber(1024);      // 0x80040400
constexpr std::int32_t kErrNoCallNumberType = platform::comErrorNumber(1025);  // 0x80040401

[[noreturn]] void raiseBadType() { platform::raiseInvalidProperty(TolbinerClass7::kSource, "CallNumberType"); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The type of a value by its first character (upper-cased value u); '\0' for none.
char typeByFirstCharacter(const std::string& u) {
  // The caller has already rejected an empty value, so u[0] exists. For example, "CAM ME" starts
  // with "CAM" and contains " ME", so it gives 'b', while "CA" gives 'c'.
  switch (u[0]) {
    case '0':
    case 'L':
      return '0';
    case '1':
    case 'D':
      return '1';
    case '2':
      return '2';
    case 'N':
      return contains(u, "AGR") || u == "NAL" ? 'n' : '2';
    case '3':
    case 'S':
      return '3';
    case 'C':
      if (u.rfind("CAM", 0) != 0) return 'c';
      if (contains(u, " MA")) return 'm';
      if (contains(u, " ME")) return 'b';
      if (contains(u, " DE")) return 'g';
      return 'm';
    case 'M':
      return 'm';
    case 'U':
      return 'u';
    case 'Y':
      return 'y';
    case '8':
    case 'O':
      return '8';
    case '*':
    case 'A':
      return '*';
    default:
      return '\0';
  }
}

// The bibliographic index code of a call-number type; "" for every code beginning with 0.
std::string_view indexCodeOfType(const std::string& type) {
  // Only types 0 to 3 have a fixed code. Any other type, such as 'n' or 'c', returns empty, and
  // SearchCallNumber then accepts every INDEX_CODE beginning with 0.
  if (type == "0") return "0500";
  if (type == "1") return "0820";
  if (type == "2") return "0600";
  if (type == "3") return "0700";
  return {};
}

}  // namespace

std::string TolbinerClass7::CallNumber() const { return callNumber_; }
void TolbinerClass7::setCallNumber(const std::string& v) { callNumber_ = v; }
std::string TolbinerClass7::CallNumberNormalized() const { return callNumberNormalized_; }
bool TolbinerClass7::CallNumberIsTruncated() const { return callNumberIsTruncated_; }
void TolbinerClass7::setCallNumberIsTruncated(bool v) { callNumberIsTruncated_ = v; }
bool TolbinerClass7::TrimSpacesFromNormalizedCallNumber() const { return trimSpacesFromNormalizedCallNumber_; }
void TolbinerClass7::setTrimSpacesFromNormalizedCallNumber(bool v) { trimSpacesFromNormalizedCallNumber_ = v; }
bool TolbinerClass7::SearchCallNumberNative() const { return searchCallNumberNative_; }
void TolbinerClass7::setSearchCallNumberNative(bool v) { searchCallNumberNative_ = v; }

std::string TolbinerClass7::CallNumberType() const {
  // While a "7" code is pending, it is reported back as "7" followed by that code instead of the
  // stored type.
  return pendingCallNumberCode_.empty() ? callNumberType_ : "7" + pendingCallNumberCode_;
}

void TolbinerClass7::setCallNumberType(const std::string& v) {
  if (v.empty()) raiseBadType();
  pendingCallNumberCode_.clear();
  if (!callNumberTypesLoaded_) LoadCallNumberTypes();
  for (const CallNumberTypeEntry& entry : callNumberTypes_) {
    // A single character matches a type letter, and a longer value matches a code exactly, case
    // included. So "ddc" matches here, while "DDC" falls through to the first-character rule and
    // still gives '1'.
    if ((v.size() == 1 && v[0] == entry.CallNoType) || (v.size() > 1 && v == entry.CallNoCode)) {
      callNumberType_ = std::string(1, entry.CallNoType);
      return;
    }
  }
  const std::string u = platform::asciiUpper(v);
  if (u[0] == '7') {
    // The code after "7" is lower-cased before the lookup. For example, "7DDC" becomes "ddc",
    // which resolves to type '1' with the default table.
    pendingCallNumberCode_ = platform::asciiLower(v.substr(1));
    for (const CallNumberTypeEntry& entry : callNumberTypes_) {
      if (entry.CallNoCode == pendingCallNumberCode_) {
        callNumberType_ = std::string(1, entry.CallNoType);
        pendingCallNumberCode_.clear();
        return;
      }
    }
    raiseBadType();
  }
  const char type = typeByFirstCharacter(u);
  if (type == '\0') raiseBadType();
  callNumberType_ = std::string(1, type);
}

// The database's call-number types, or the six defaults when its table cannot be read.
void TolbinerClass7::LoadCallNumberTypes() {
  CheckConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  RetrievalScope scope(layer());
  bool read = false;
  try {
    // The table name is built from the prefix directly rather than through TableName. Any failure
    // other than a cancelled call falls back to the defaults.
    RunOwnStatement("SELECT CALL_NO_TYPE, CALL_NO_CODE FROM " + tableNamePrefix_ + "CALL_NO_TYPE", {});
    read = true;
  } catch (const platform::Error& e) {
    if (tolbiner_internal::IsCancelledCall(e)) throw;
    callNumberTypes_ = {{'0', "lcc"}, {'1', "ddc"}, {'2', "nlm"}, {'3', "sudocs"}, {'8', "z"}, {'c', "cacodoc"}};
  }
  if (read) {
    while (FetchOwnRow()) callNumberTypes_.push_back({OwnColumn(1)[0], OwnColumn(2)});
  }
  // This is set on both paths, so a failed read is not retried for the life of the object.
  callNumberTypesLoaded_ = true;
}

void TolbinerClass7::SearchCallNumber(const std::string& sCallNumbertype, const std::string& sCallNumber,
                                      std::int16_t& iResultSet, bool bCallNumberIsTruncated,
                                      bool bSearchCallNumberNative, bool bTrimSpacesFromNormalizedCallNumber,
                                      bool bSearchBibIndex) {
  setIsRetrieval(false);
  if (!sCallNumbertype.empty()) setCallNumberType(sCallNumbertype);
  if (!sCallNumber.empty()) callNumber_ = sCallNumber;
  // The three flags change only when a type or number is passed. A call with neither reuses the
  // stored number, type and flags.
  if (!sCallNumbertype.empty() || !sCallNumber.empty()) {
    callNumberIsTruncated_ = bCallNumberIsTruncated;
    searchCallNumberNative_ = bSearchCallNumberNative;
    trimSpacesFromNormalizedCallNumber_ = bTrimSpacesFromNormalizedCallNumber;
  }
  // This is decided on the raw number because RTrim below would drop its trailing blank. For
  // example, "QA76 " with trimming off is searched as the normalized text plus one space.
  const bool keepBlank = !callNumber_.empty() && callNumber_.back() == ' ' && !trimSpacesFromNormalizedCallNumber_;
  // A negative set number leaves the current set in place.
  if (iResultSet >= 0) setResultSet(iResultSet);
  if (callNumber_.empty()) raise(kErrNoCallNumber, "No CallNumber supplied");
  if (callNumberType_.empty()) raise(kErrNoCallNumberType, "No CallNumberType supplied");
  TestConnectionData();
  CheckConnection();
  MyCheckVoyagerConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();

  if (searchCallNumberNative_) {
    callNumberNormalized_ = callNumber_;
  } else {
    callNumberNormalized_ = platform::RTrim(record().NormalizeCallNumber(callNumber_, callNumberType_));
    if (keepBlank) callNumberNormalized_ += ' ';
    if (callNumberNormalized_.empty()) raise(kErrNoCallNumber, "No (normalized) CallNumber supplied");
  }
  const std::string match = callNumberIsTruncated_ ? " LIKE ? ESCAPE '\\'" : " = ?";
  // A truncated search passes a LIKE pattern ending in "%", so "QA76" matches any normalized
  // number that begins with it literally.
  std::vector<SqlInput> inputs{callNumberIsTruncated_ ? LikePattern(callNumberNormalized_, "%") : callNumberNormalized_};
  std::string sql;
  if (!bSearchBibIndex) {
    sql = "SELECT MFHD_ID, CALL_NO_TYPE, RAWTOHEX(DISPLAY_CALL_NO), NORMALIZED_CALL_NO FROM " +
          TableName("MFHD_MASTER") + " WHERE " + (searchCallNumberNative_ ? "DISPLAY_CALL_NO" : "NORMALIZED_CALL_NO") +
          match;
    // The type "*" drops the type filter and searches holdings of every type.
    if (callNumberType_ != "*") {
      sql += " AND CALL_NO_TYPE = ?";
      inputs.emplace_back(callNumberType_);
    }
  } else {
    const std::string_view code = indexCodeOfType(callNumberType_);
    sql = "SELECT BIB_ID, INDEX_CODE, RAWTOHEX(DISPLAY_HEADING), NORMAL_HEADING FROM " + TableName("BIB_INDEX") +
          " WHERE " + (searchCallNumberNative_ ? "DISPLAY_HEADING" : "NORMAL_HEADING") + match +
          (code.empty() ? std::string(" AND INDEX_CODE LIKE '0%'") : " AND INDEX_CODE = '" + std::string(code) + "'");
  }
  // RunSearch writes the set it used back into iResultSet when the caller passed 0.
  RunSearch(sql, inputs, 7, iResultSet);
}
