// TolbinerDllClass6: bound parameters, the system's output parameters and input parameters.

#include <algorithm>
#include <cctype>
#include <string>

#include "common/utli_misc_non_utf8.h"
#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "platform/error.h"
#include "platform/runtime.h"

using namespace tolbin_dll;

namespace {

// Longest character value that the fixed value buffer of an output-style parameter holds.
constexpr std::size_t kMaxCharacterValue = 256;
// Longer input values go as long types.
constexpr std::size_t kLongValueFrom = 4000;

// A string value comes back unchanged and an integer as its decimal text, so 42 becomes "42"; if
// the variant holds neither, std::get throws std::bad_variant_access.
std::string asText(const ParameterValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::to_string(std::get<std::int32_t>(value));
}

// A 32-bit integer from the value; false when it cannot be converted.
bool asInteger(const ParameterValue& value, std::int32_t& out) {
  // An integer value is taken as it is. Text is trimmed and must be an optional sign followed only
  // by digits and dots before it reaches Val and CLng. So "-" and "12a" give false, while "+7" and
  // "3.5" go on to be converted.
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    out = *number;
    return true;
  }
  const std::string text = platform::Trim(std::get<std::string>(value));
  if (text.empty()) return false;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != '.') return false;
  }
  // A platform error raised by Val or CLng becomes a false result instead of leaving the function.
  try {
    out = platform::CLng(platform::Val(text));
    return true;
  } catch (const platform::Error&) {
    return false;
  }
}

// Raises the shared error for a sequence below 1. Each BindParameter and BindInput method checks
// this before touching the pending list.
void raiseBadSequence(std::int16_t iSequence) {
  platform::raise(platform::kInvalidPropertyValue, kSource,
                  "Invalid value for Sequence property in BindParameter (" + std::to_string(iSequence) +
                      "); must be 1 or higher");
}

}  // namespace

// Marks slot iSequence of the pending list in use, growing the list when the sequence passes its
// capacity. PendingParameterCount_ only ever rises, to the highest sequence seen.
void TolbinerDllClass6::AddPendingRecord(std::int16_t iSequence) {
  // The 16-bit capacity holds the number and five more: a number past that is refused before the
  // pending list changes.
  if (iSequence > PendingParameterCapacity_ && iSequence > INT16_MAX - 5) platform::raiseSubscriptOutOfRange(kSource);
  if (iSequence > PendingParameterCount_) PendingParameterCount_ = iSequence;
  // Growth example: capacity 0 and sequence 3 make the count 3, so a list with bounds 0 to 8 is
  // built. The old slots are moved in, slots 1 to 8 get InUse false, and slot 3 is claimed below.
  if (PendingParameterCount_ > PendingParameterCapacity_) {
    const auto capacity = static_cast<std::int16_t>(iSequence + 5);
    platform::BoundedArray<ParameterRecord> grown(0, capacity);
    if (PendingParameters_.hasStorage()) {
      // Every old slot, slot 0 included, is moved, so records already pended keep their values
      // after growth.
      for (long i = 0; i <= PendingParameters_.upperBound(); ++i) grown.at(i) = std::move(PendingParameters_.at(i));
    }
    for (long i = PendingParameterCapacity_ + 1; i <= capacity; ++i) grown.at(i).InUse = false;
    PendingParameters_ = std::move(grown);
    PendingParameterCapacity_ = capacity;
  }
  // Only InUse, Sequence and Indicator are reset here. The other fields keep whatever an earlier
  // binding at this sequence left, and each Bind method overwrites the ones it uses.
  ParameterRecord& record = PendingParameters_.at(iSequence);
  record.InUse = true;
  record.Sequence = iSequence;
  record.Indicator = 0;
}

// Pends an output parameter at position iSequence. Nothing reaches the driver until
// BindStatementParameters binds the current set's records.
void TolbinerDllClass6::BindParameter(std::int16_t iSequence, std::int16_t iInOut, std::int16_t iValueType,
                                      const ParameterValue& vValue) {
  if (iSequence < 1) raiseBadSequence(iSequence);
  // Only SQL_PARAM_OUTPUT passes; input values go through BindInputText, BindInputInteger or
  // BindInputBinary.
  if (iInOut != SQL_PARAM_OUTPUT) {
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for Input/Output property in BindParameter (" + std::to_string(iInOut) +
                        "); only output allowed");
  }
  // Types 1 and 12 are stored as character and types 2 to 8 as numeric. Every other type is
  // refused before the pending list changes.
  const bool character = iValueType == 1 || iValueType == 12;
  const bool numeric = iValueType >= 2 && iValueType <= 8;
  if (!character && !numeric) {
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for ValueType property in BindParameter (" + std::to_string(iValueType) +
                        "); must be character (1)");
  }
  // The fixed value buffer holds 256 characters: a longer value is refused, not cut.
  if (character && asText(vValue).size() > kMaxCharacterValue) {
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for Value property in BindParameter (" + std::to_string(asText(vValue).size()) +
                        " characters); at most 256");
  }
  // This runs only after every check has passed, so a refused call leaves the pending list as it
  // was.
  AddPendingRecord(iSequence);
  ParameterRecord& record = PendingParameters_.at(iSequence);
  record.InputOutputType = iInOut;
  // Clearing InputBytes drops any bytes that an earlier input binding at this sequence left.
  record.InputBytes.clear();
  if (character) {
    record.ValueType = 1;
    record.SqlType = SQL_VARCHAR;
    record.Text = asText(vValue);
    // ColumnSize and BufferLength both equal the text length, for example 5 for "hello".
    // ReadOutputParameters later sizes its read buffer from BufferLength.
    record.ColumnSize = static_cast<std::int16_t>(record.Text.size());
    record.BufferLength = record.ColumnSize;
    record.BindIndicator = 0;
    // The value is also copied, zero-padded, into the fixed ValueBytes buffer, which
    // BindStatementParameters hands to the driver as zero-terminated text.
    platform::BoundedArray<std::uint8_t> bytes(0, 256);
    UtliMiscNonUtf8::StringToByteArray(record.Text, 256, bytes);
    record.ValueBytes.fill(0);
    std::copy(bytes.items().begin(), bytes.items().end(), record.ValueBytes.begin());
    record.DecimalDigits = 0;
  } else {
    record.ValueType = 2;
    record.SqlType = SQL_NUMERIC;
    record.BufferLength = 0;
    record.BindIndicator = 0;
    record.ColumnSize = 8;
    record.DecimalDigits = 0;
    std::int32_t number = 0;
    // When the value is not a number, NumericValue keeps whatever the record held before, and no
    // error is raised.
    if (asInteger(vValue, number)) record.NumericValue = number;
  }
}

// Pends an input text value. Its bytes are kept as given, with no length limit, and are bound by
// their length rather than by a closing zero.
void TolbinerDllClass6::BindInputText(std::int16_t iSequence, std::string_view text) {
  if (iSequence < 1) raiseBadSequence(iSequence);
  AddPendingRecord(iSequence);
  ParameterRecord& record = PendingParameters_.at(iSequence);
  record.InputOutputType = SQL_PARAM_INPUT;
  record.ValueType = 1;
  // For example, 4000 bytes bind as SQL_VARCHAR and 4001 bytes as SQL_LONGVARCHAR.
  record.SqlType = text.size() > kLongValueFrom ? SQL_LONGVARCHAR : SQL_VARCHAR;
  record.InputBytes.assign(text);
  // Text mirrors the bytes so the record can also be read as character data.
  record.Text = record.InputBytes;
}

// Pends a 32-bit input integer. ValueType 2 sends it down the numeric branch of
// BindStatementParameters, which binds NumericValue.
void TolbinerDllClass6::BindInputInteger(std::int16_t iSequence, std::int32_t value) {
  if (iSequence < 1) raiseBadSequence(iSequence);
  AddPendingRecord(iSequence);
  ParameterRecord& record = PendingParameters_.at(iSequence);
  record.InputOutputType = SQL_PARAM_INPUT;
  record.ValueType = 2;
  record.SqlType = SQL_INTEGER;
  record.ColumnSize = 10;
  record.DecimalDigits = 0;
  record.BufferLength = 0;
  record.NumericValue = value;
  record.InputBytes.clear();
}

// Pends raw input bytes. The same 4000-byte threshold picks SQL_LONGVARBINARY over SQL_VARBINARY,
// and Text is cleared because the bytes are not character data.
void TolbinerDllClass6::BindInputBinary(std::int16_t iSequence, std::string_view bytes) {
  if (iSequence < 1) raiseBadSequence(iSequence);
  AddPendingRecord(iSequence);
  ParameterRecord& record = PendingParameters_.at(iSequence);
  record.InputOutputType = SQL_PARAM_INPUT;
  record.ValueType = ParameterRecord::kBinaryValue;
  record.SqlType = bytes.size() > kLongValueFrom ? SQL_LONGVARBINARY : SQL_VARBINARY;
  record.InputBytes.assign(bytes);
  record.Text.clear();
}

// Binds every in-use record of the current set to the statement. The driver keeps pointers into
// each record (InputBytes, NumericValue, ValueBytes, BindIndicator) and reads them at execution,
// so the records must stay in place and unchanged until the statement runs.
void TolbinerDllClass6::BindStatementParameters(SQLHANDLE lStmt) {
  // Earlier bindings on the handle are dropped first, so a record that is no longer in use is not
  // left bound.
  SQLFreeStmt(lStmt, SQL_RESET_PARAMS);
  ResultSetInfo& rs = set(CurrentSet_);
  for (std::int16_t n = 1; n <= rs.ParameterCount; ++n) {
    ParameterRecord& record = rs.Parameters.at(n);
    if (!record.InUse) continue;
    // InUse is cleared as each record is taken, so a later call binds only records that were
    // pended again.
    record.InUse = false;
    SQLRETURN rc;
    const auto sequence = static_cast<SQLUSMALLINT>(record.Sequence);
    if (record.InputOutputType == SQL_PARAM_INPUT && record.ValueType != 2) {
      // Input text or binary value: its bytes with their length, so any octet and any length go in.
      const SQLSMALLINT cType = record.ValueType == ParameterRecord::kBinaryValue ? SQL_C_BINARY : SQL_C_CHAR;
      const auto length = static_cast<SQLLEN>(record.InputBytes.size());
      // The indicator carries the exact byte count, for example 0 for an empty value. That empty
      // value is still declared with a column size of 1.
      record.BindIndicator = length;
      rc = SQLBindParameter(lStmt, sequence, SQL_PARAM_INPUT, cType, record.SqlType,
                            static_cast<SQLULEN>(std::max<SQLLEN>(length, 1)), 0, record.InputBytes.data(), length,
                            &record.BindIndicator);
    } else if (record.ValueType == 2) {
      // Numeric records, input integers and output numerics alike, bind NumericValue as a 32-bit
      // signed C integer with the record's own direction.
      rc = SQLBindParameter(lStmt, sequence, static_cast<SQLSMALLINT>(record.InputOutputType), SQL_C_SLONG,
                            record.SqlType, static_cast<SQLULEN>(record.ColumnSize), record.DecimalDigits,
                            &record.NumericValue, record.BufferLength, &record.BindIndicator);
    } else {
      // The remaining case is a character record from BindParameter: ValueBytes is passed as
      // zero-terminated text with a column size of at least 1.
      record.BindIndicator = SQL_NTS;
      rc = SQLBindParameter(lStmt, sequence, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR,
                            static_cast<SQLULEN>(std::max<std::int16_t>(record.ColumnSize, 1)), 0,
                            record.ValueBytes.data(), 0, &record.BindIndicator);
    }
    if (succeeded(rc)) continue;
    // An invalid handle is reported as a connection error; any other failure names the parameter's
    // position n.
    if (rc == SQL_INVALID_HANDLE) platform::raise(kErrAllocConnection, kSource, "Binding with invalid connection handle");
    platform::raise(kErrStatement, kSource,
                    "Binding error (" + std::to_string(rc) + ") for parameter " + std::to_string(n));
  }
}

// Reads an output or input/output parameter of set ixSet, or of the current set when ixSet is
// below 1, after the statement has run.
ParameterValue TolbinerDllClass6::FetchParameter(std::int16_t iSequence, std::int16_t ixSet) {
  const std::int16_t n = ixSet >= 1 ? ixSet : CurrentSet_;
  // The upper bound is checked on ixSet as given. A zero or negative ixSet skips this check and
  // uses CurrentSet_.
  if (ixSet > SetCount_) {
    platform::raise(kErrFetchParameter, kSource,
                    "Set number (" + std::to_string(ixSet) + " in FetchParameter not valid; between 1 and " +
                        std::to_string(SetCount_));
  }
  if (iSequence < 1) {
    platform::raise(kErrFetchParameter, kSource,
                    "Sequence number (" + std::to_string(iSequence) +
                        " in FetchParameter not valid; there are no bound parameters in this statement");
  }
  const ResultSetInfo& rs = set(n);
  if (iSequence > rs.ParameterCount) {
    platform::raise(kErrFetchParameter, kSource,
                    "Sequence number (" + std::to_string(iSequence) + " in FetchParameter not valid; between 1 and " +
                        std::to_string(rs.ParameterCount));
  }
  const ParameterRecord& record = rs.Parameters.at(iSequence);
  // Input parameters are refused, since ReadOutputParameters fills only output and input/output
  // records.
  if (record.InputOutputType != SQL_PARAM_INPUT_OUTPUT && record.InputOutputType != SQL_PARAM_OUTPUT) {
    platform::raise(kErrParameterDirection, kSource,
                    "Parameter " + std::to_string(iSequence) + " not defined as output or input/output");
  }
  // Character parameters return the text that ReadOutputParameters trimmed; all others return
  // NumericValue.
  if (record.ValueType == 1) return record.Text;
  return record.NumericValue;
}
