// TolbinerClass7: SQL text and its literal encoding, ad-hoc statements, result sets, rows and
// columns, and the pass-throughs to the layer.

#include <algorithm>

#include "common/utli_misc_non_utf8.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace {

// The octets of the UTF-8 character that starts at pos, or 1 when no complete sequence starts
// there (an ASCII octet, a stray continuation octet, a lead octet without its continuations).
std::size_t characterOctets(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (n == 1 || pos + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[pos + k]);
    if (c < 0x80 || c > 0xBF) return 1;
  }
  return n;
}

// The column a search type reads from hexadecimal; 0 for none.
std::int16_t decodedColumn(std::int16_t searchType) {
  switch (searchType) {
    case 1:
      return 4;
    case 2:
    case 7:
      return 3;
    case 4:
    case 6:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// Every run of multi-octet characters becomes a HEXTORAW term between the one-octet runs, each
// one-octet run a quoted literal; the outermost pair of apostrophes goes when the text both
// begins and ends with a one-octet run, so a statement whose non-ASCII text stands inside
// literals keeps its shape: 'cafés' gives 'caf' || HEXTORAW('C3A9') || 's'. The apostrophes of
// the text itself are never touched.
std::string TolbinerClass7::EncodeSqlLiterals(std::string_view text) {
  if (text.empty()) return {};
  // A text of one-octet characters only stays as it is.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(text);
  struct Run {
    bool multi;
    std::size_t begin, end;
  };
  std::vector<Run> runs;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = characterOctets(text, pos);
    const bool multi = n > 1;
    if (runs.empty() || runs.back().multi != multi) runs.push_back({multi, pos, pos});
    pos += n;
    runs.back().end = pos;
  }
  if (runs.size() == 1 && !runs[0].multi) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2 + 16);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) out += " || ";
    const std::string_view piece = text.substr(runs[i].begin, runs[i].end - runs[i].begin);
    if (runs[i].multi) {
      out += "HEXTORAW('" + UtliMiscNonUtf8::StringToHex(piece) + "')";
    } else {
      out += '\'';
      out += piece;
      out += '\'';
    }
  }
  if (!runs.front().multi && !runs.back().multi) out = out.substr(1, out.size() - 2);
  return out;
}

// ---- SQL text and ad-hoc statements

std::string TolbinerClass7::SQLString() const { return currentSet_ == 0 ? std::string() : sqlString_; }

void TolbinerClass7::setSQLString(const std::string& vNewValue) {
  platform::doEvents();
  sqlString_ = EncodeSqlLiterals(vNewValue);
  CheckConnection();
  layer().setSQLString(sqlString_);
}

void TolbinerClass7::ExecuteSQL(const std::string& sSqlString, std::int16_t& iResultSet,
                                const std::vector<SqlInput>& inputs) {
  platform::doEvents();
  if (!sSqlString.empty()) setSQLString(sSqlString);
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  TolbinerDllClass6& l = layer();
  if (l.ResultSet() > 0) l.setResultSetSearchType(0);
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
  l.ExecuteSQL(l.ResultSet());
  currentSet_ = l.ResultSet();
  if (iResultSet == 0) iResultSet = currentSet_;
}

std::int16_t TolbinerClass7::ExecutePrepared(const std::string& sql, const std::vector<SqlInput>& inputs) {
  std::int16_t set = 0;
  if (const auto found = preparedSets_.find(sql); found != preparedSets_.end()) set = found->second;
  ExecuteSQL(sql, set, inputs);
  preparedSets_[sql] = set;
  return set;
}

std::int64_t TolbinerClass7::StatementsExecuted() const { return layer_ ? layer_->StatementsExecuted() : 0; }
std::int64_t TolbinerClass7::StatementsPrepared() const { return layer_ ? layer_->StatementsPrepared() : 0; }

// ---- Result sets

std::int16_t TolbinerClass7::ResultSet() {
  CheckConnection();
  currentSet_ = layer().ResultSet();
  return currentSet_;
}

void TolbinerClass7::setResultSet(std::int16_t n) {
  currentSet_ = n;
  CheckConnection();
  layer().setResultSet(n);
}

void TolbinerClass7::setIsRetrieval(bool on) {
  CheckConnection();
  layer().setIsRetrieval(on);
}

// ---- Rows and columns

bool TolbinerClass7::GetNextRow(std::int16_t iResultSet) {
  CheckConnection();
  if (iResultSet > 0) setResultSet(iResultSet);
  layer().GetNextRow(layer().ResultSet());
  return !CurrentRow(1).empty();
}

std::string TolbinerClass7::CurrentRow(std::int16_t iResultSetOrColumn, std::int16_t iColumnNumber) {
  std::int16_t column = iResultSetOrColumn;
  if (iResultSetOrColumn >= 1 && iColumnNumber >= 1) {
    setResultSet(iResultSetOrColumn);
    column = iColumnNumber;
  } else if (iResultSetOrColumn <= 0) {
    platform::raise(platform::comErrorNumber(1050), "TolbinDLL",
                    "Invalid value (" + std::to_string(iResultSetOrColumn) + ") for column number in CurrentRow");
  }
  CheckConnection();
  TolbinerDllClass6& l = layer();
  std::string value = l.CurrentRow(column);
  currentSet_ = l.ResultSet();
  if (column == decodedColumn(l.ResultSetSearchType())) value = UtliMiscNonUtf8::HexToString(value);
  return value;
}

std::int16_t TolbinerClass7::ColumnCount(std::int16_t iResultSet) {
  if (iResultSet > 0) setResultSet(iResultSet);
  CheckConnection();
  return layer().ColumnCount(layer().ResultSet());
}

std::string TolbinerClass7::ColumnHeaders(std::int16_t iResultSet) {
  if (iResultSet > 0) setResultSet(iResultSet);
  CheckConnection();
  return layer().ColumnHeaders(layer().ResultSet());
}

std::string TolbinerClass7::ColumnHeader(std::int16_t iResultSet, std::int16_t iColumn) {
  if (iResultSet <= 0) {
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for ResultSet property: " + std::to_string(iResultSet));
  }
  setResultSet(iResultSet);
  const std::int16_t count = ColumnCount(-1);
  if (iColumn < 1 || iColumn > count) {
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for column property (maximum of " + std::to_string(count) + ")");
  }
  std::string rest = ColumnHeaders(-1);
  std::string piece;
  for (std::int16_t k = 0; k < iColumn; ++k) UtliMiscNonUtf8::SplitAtSeparator(rest, piece, "\n");
  return piece;
}

bool TolbinerClass7::GetNextRowScroll(std::int16_t iResultSet, std::int32_t lFetchDirection,
                                      std::int16_t iRowsToScroll) {
  CheckConnection();
  if (iResultSet > 0) setResultSet(iResultSet);
  layer().GetNextRowScroll(lFetchDirection, iRowsToScroll);
  return !CurrentRow(1).empty();
}

std::int16_t TolbinerClass7::RowsPerFetch() {
  if (currentSet_ <= 0) return 0;
  CheckConnection();
  return static_cast<std::int16_t>(layer().RowsPerFetch());
}

void TolbinerClass7::setRowsPerFetch(std::int16_t n) {
  CheckConnection();
  layer().setRowsPerFetch(n);
}

// ---- Output parameters and the driver trace

void TolbinerClass7::BindParameter(std::int16_t iSequence, std::int16_t /*iInOut*/, std::int16_t iValueType,
                                   const std::variant<std::int32_t, std::string>& vValue) {
  layer().BindParameter(iSequence, 4, iValueType, vValue);
}

std::variant<std::int32_t, std::string> TolbinerClass7::FetchParameter(std::int16_t iSequence, std::int16_t ixSet) {
  return layer().FetchParameter(iSequence, ixSet);
}

bool TolbinerClass7::TraceOn() {
  CheckConnection();
  return layer().TraceOn();
}

void TolbinerClass7::setTraceOn(bool on) {
  CheckConnection();
  layer().setTraceOn(on);
}

std::string TolbinerClass7::TraceFileName() {
  CheckConnection();
  return layer().TraceFileName();
}

void TolbinerClass7::setTraceFileName(const std::string& v) {
  CheckConnection();
  layer().setTraceFileName(v);
}
