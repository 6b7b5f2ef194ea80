// TolbinerClass7: record numbers, record retrieval and reassembly, clearing of cached record
// data, and the result sets the reader keeps for its own repeated statements.

#include <limits>

#include "common/utli_misc_non_utf8.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace {

using tolbiner_internal::kErrNoBibNumber;
using tolbiner_internal::kErrNoHoldNumber;
constexpr std::int32_t kErrNoAuthNumber = platform::comErrorNumber(1010);  // 0x800403F2

}  // namespace

namespace tolbiner_internal {

bool IdValue(std::string_view digitsOnly, std::int32_t& value) {
  if (!IsAllDigits(digitsOnly)) return false;
  std::int64_t v = 0;
  for (char c : digitsOnly) {
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
  }
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace tolbiner_internal

// ---- Scope of a retrieval

TolbinerClass7::RetrievalScope::RetrievalScope(TolbinerDllClass6& layer)
    : layer_(layer), retrieval_(layer.IsRetrieval()) {
  layer_.PushResultSet();
}

TolbinerClass7::RetrievalScope::~RetrievalScope() {
  try {
    layer_.PopResultSet();
  } catch (...) {
  }
  layer_.setIsRetrieval(retrieval_);
}

void TolbinerClass7::PrepareRetrieval() {
  TestConnectionData();
  CheckConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  MyCheckVoyagerConnection();
}

// ---- The reader's own statements

void TolbinerClass7::RunOwnStatement(const std::string& sql, const std::vector<SqlInput>& inputs) {
  TolbinerDllClass6& l = layer();
  std::int16_t& set = ownSets_[sql];
  l.setSQLString(sql);
  std::int16_t sequence = 0;
  for (const SqlInput& input : inputs) {
    ++sequence;
    if (const auto* number = std::get_if<std::int32_t>(&input)) {
      l.BindInputInteger(sequence, *number);
    } else if (const auto* binary = std::get_if<SqlBinary>(&input)) {
      l.BindInputBinary(sequence, binary->bytes);
    } else {
      l.BindInputText(sequence, std::get<std::string>(input));
    }
  }
  l.ExecuteSQL(set);
  set = l.ResultSet();
}

bool TolbinerClass7::FetchOwnRow() {
  TolbinerDllClass6& l = layer();
  l.GetNextRow(l.ResultSet());
  return !l.CurrentRow(1).empty();
}

std::string TolbinerClass7::OwnColumn(std::int16_t column) { return layer().CurrentRow(column); }

// ---- Record numbers

bool TolbinerClass7::IsAllDigits(std::string& text) {
  text = platform::Trim(text);
  return tolbiner_internal::IsAllDigits(text);
}

void TolbinerClass7::setRecordNumber(RecordKind kind, const std::string& value) {
  std::string trimmed = value;
  if (!IsAllDigits(trimmed)) {
    switch (kind) {
      case RecordKind::Authority:
        platform::raiseInvalidProperty(kSource, "AuthRecordNumber");
      case RecordKind::Bibliographic:
        platform::raiseInvalidProperty(kSource, "BibRecordNumber");
      case RecordKind::Holdings:
        platform::raise(platform::kInvalidPropertyValue, kSource,
                        "Invalid value for HoldingsRecordNumber property\n\n" + trimmed);
    }
  }
  switch (kind) {
    case RecordKind::Authority:
      ClearAuthData();
      authRecordNumber_ = trimmed;
      break;
    case RecordKind::Bibliographic:
      ClearBibData();
      bibRecordNumber_ = trimmed;
      break;
    case RecordKind::Holdings:
      ClearHoldData();
      holdRecordNumber_ = trimmed;
      break;
  }
}

void TolbinerClass7::setAuthRecordNumber(const std::string& v) { setRecordNumber(RecordKind::Authority, v); }
void TolbinerClass7::setBibRecordNumber(const std::string& v) { setRecordNumber(RecordKind::Bibliographic, v); }
void TolbinerClass7::setHoldRecordNumber(const std::string& v) { setRecordNumber(RecordKind::Holdings, v); }

// ---- Clearing

void TolbinerClass7::ClearBibData() {
  bibRecord_.clear();
  bibOwningLibraryNumber_.clear();
  bibOwningLibraryName_.clear();
  bibOwningLibraryDisplayName_.clear();
  bibOwningLibraryNucCode_.clear();
  bib_ = {};
  bibRecordIsSuppressed_ = false;
}

void TolbinerClass7::ClearHoldData() {
  holdRecord_.clear();
  holdBibRecordNumber_.clear();
  holdRecordIsSuppressed_ = false;
  holdRecordIsMultiplyLinked_ = false;
  hold_ = {};
  holdLocationId_.clear();
  holdLocationCode_.clear();
  holdLocationName_.clear();
  holdLocationDisplay_.clear();
  holdLocationSpine_.clear();
  holdCallNoNormalized_.clear();
  holdCallNoDisplay_.clear();
  holdCallNoType_.clear();
}

void TolbinerClass7::ClearAuthData() {
  authRecord_.clear();
  auth_ = {};
}

// ---- Reassembly

// The key column and block size follow the record kind. The caller holds a RetrievalScope.
void TolbinerClass7::ReassembleRecord(RecordKind kind, const std::string& number, std::string& record) {
  if (!characterSetTested_) TestDatabaseForUnicode();
  record.clear();
  MyCheckVoyagerConnection();
  std::int32_t id = 0;
  if (!tolbiner_internal::IdValue(number, id)) return;  // no record can carry such a number
  const char* table = kind == RecordKind::Holdings ? "MFHD_DATA" : kind == RecordKind::Authority ? "AUTH_DATA" : "BIB_DATA";
  const char* key = kind == RecordKind::Holdings ? " WHERE MFHD_ID = ?" : kind == RecordKind::Authority ? " WHERE AUTH_ID = ?" : " WHERE BIB_ID = ?";
  const std::size_t block = kind == RecordKind::Holdings ? 300 : 990;
  RunOwnStatement("SELECT RAWTOHEX(RECORD_SEGMENT), SEQNUM FROM " + TableName(table) + key + " ORDER BY SEQNUM",
                  {id});
  while (FetchOwnRow()) {
    const std::string segment = UtliMiscNonUtf8::HexToString(OwnColumn(1));
    if (!record.empty()) {
      while (record.size() % block != 0) {
        record += ' ';
        platform::doEvents();
      }
    }
    record += segment;
  }
}

// ---- Retrievals

void TolbinerClass7::RetrieveBibRecord(const std::string& sBibRecordNumber) {
  RetrievalScope scope(layer());
  layer().setIsRetrieval(true);
  TestConnectionData();
  if (!sBibRecordNumber.empty()) setBibRecordNumber(sBibRecordNumber);
  if (bibRecordNumber_.empty()) raise(kErrNoBibNumber, "No BibliographicRecordNumber supplied");
  ClearBibData();
  CheckConnection();
  ReassembleRecord(RecordKind::Bibliographic, bibRecordNumber_, bibRecord_);
  if (bibRecord_.empty()) return;
  LoadBibMetadata();
}

void TolbinerClass7::RetrieveHoldRecord(const std::string& sHoldRecordNumber) {
  RetrievalScope scope(layer());
  layer().setIsRetrieval(true);
  TestConnectionData();
  if (!sHoldRecordNumber.empty()) setHoldRecordNumber(sHoldRecordNumber);
  if (holdRecordNumber_.empty()) raise(kErrNoHoldNumber, "No HoldingsRecordNumber supplied");
  CheckConnection();
  ReassembleRecord(RecordKind::Holdings, holdRecordNumber_, holdRecord_);
  if (!holdRecord_.empty()) LoadHoldingsMetadata(holdRecordNumber_);
}

void TolbinerClass7::RetrieveAuthRecord(const std::string& sAuthRecordNumber) {
  RetrievalScope scope(layer());
  layer().setIsRetrieval(true);
  TestConnectionData();
  if (!sAuthRecordNumber.empty()) setAuthRecordNumber(sAuthRecordNumber);
  if (authRecordNumber_.empty()) raise(kErrNoAuthNumber, "No AuthorityRecordNumber supplied");
  ClearAuthData();
  CheckConnection();
  ReassembleRecord(RecordKind::Authority, authRecordNumber_, authRecord_);
  if (!authRecord_.empty()) LoadAuthorityHistory();
}
