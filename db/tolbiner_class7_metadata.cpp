// TolbinerClass7: metadata of retrieved records (suppression, owning library, holdings link,
// location and call number, history), the date getters and the two link searches.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

namespace {

using tolbiner_internal::kErrNoBibNumber;
using tolbiner_internal::kErrNoHoldNumber;

using tolbiner_internal::dateOrZero;

using tolbiner_internal::idOf;

}  // namespace

// The creation row and the latest other row, each only where a row exists.
void TolbinerClass7::ReadHistoryPair(std::string_view table, std::string_view idColumn, std::int32_t id,
                                     HistoryValues& values) {
  // Both history queries share this head and the same bound id. The table name is built from
  // tableNamePrefix_ directly and not through TableName.
  const std::string head = "SELECT ACTION_DATE, OPERATOR_ID FROM " + tableNamePrefix_ + std::string(table) + " WHERE " +
                           std::string(idColumn) + " = ?";
  // Action type 1 is taken as the creation row. The other query takes the most recent row of any
  // other type as the last update.
  RunOwnStatement(head + " AND ACTION_TYPE_ID = 1", {id});
  if (FetchOwnRow()) {
    values.createDate = OwnColumn(1);
    values.createOperator = OwnColumn(2);
  }
  RunOwnStatement(head + " AND ACTION_TYPE_ID <> 1 ORDER BY ACTION_DATE DESC", {id});
  if (FetchOwnRow()) {
    values.updateDate = OwnColumn(1);
    values.updateOperator = OwnColumn(2);
  }
}

// The caller holds a RetrievalScope. An error of a statement reaches the caller.
void TolbinerClass7::LoadBibMetadata() {
  const std::int32_t id = idOf(bibRecordNumber_);
  RunOwnStatement("SELECT SUPPRESS_IN_OPAC, LIBRARY_ID FROM " + TableName("BIB_MASTER") + " WHERE BIB_ID = ?", {id});
  FetchOwnRow();
  const std::string suppress = OwnColumn(1);
  // The record counts as suppressed unless the flag starts with an upper-case 'N', so an empty or
  // unknown flag means suppressed. Holdings records use the opposite default.
  bibRecordIsSuppressed_ = suppress.empty() || suppress[0] != 'N';
  // Only the number is stored here; EnsureLibraryNames reads the names when a getter first asks
  // for them.
  bibOwningLibraryNumber_ = OwnColumn(2);
  ReadHistoryPair("BIB_HISTORY", "BIB_ID", id, bib_);
}

void TolbinerClass7::LoadHoldingsMetadata(const std::string& number) {
  if (!characterSetTested_) TestDatabaseForUnicode();
  TestConnectionData();
  // Cleared first so that a failure in the checks below does not leave the previous holdings
  // record's bibliographic number in place.
  holdBibRecordNumber_.clear();
  MyCheckVoyagerConnection();
  const std::int32_t id = idOf(number);
  RunOwnStatement("SELECT BIB_ID FROM " + TableName("BIB_MFHD") + " WHERE MFHD_ID = ? ORDER BY BIB_ID", {id});
  FetchOwnRow();
  holdBibRecordNumber_ = OwnColumn(1);
  // ORDER BY puts the lowest BIB_ID first. A second row being fetched means the holdings record is
  // linked to more than one bibliographic record.
  holdRecordIsMultiplyLinked_ = FetchOwnRow();
  ReadHistoryPair("MFHD_HISTORY", "MFHD_ID", id, hold_);
  RunOwnStatement("SELECT SUPPRESS_IN_OPAC, LOCATION_ID, NORMALIZED_CALL_NO, DISPLAY_CALL_NO, CALL_NO_TYPE FROM " +
                      TableName("MFHD_MASTER") + " WHERE MFHD_ID = ?",
                  {id});
  FetchOwnRow();
  const std::string suppress = OwnColumn(1);
  // Suppressed only when the flag starts with 'Y' or 'y'; empty or any other value means shown,
  // the reverse of the bibliographic default.
  holdRecordIsSuppressed_ = !suppress.empty() && (suppress[0] == 'Y' || suppress[0] == 'y');
  // Only the location id is stored; the HoldLocation getters translate it into texts when first
  // asked.
  holdLocationId_ = OwnColumn(2);
  holdCallNoNormalized_ = OwnColumn(3);
  holdCallNoDisplay_ = OwnColumn(4);
  holdCallNoType_ = OwnColumn(5);
}

void TolbinerClass7::LoadAuthorityHistory() {
  try {
    // An authority number that does not fit 32 bits binds as -1 and simply finds no history.
    ReadHistoryPair("AUTH_HISTORY", "AUTH_ID", idOf(authRecordNumber_), auth_);
  } catch (const platform::Error& e) {
    if (tolbiner_internal::IsCancelledCall(e)) throw;
    // The history of an authority record is optional: what was read stays.
  }
}

// ---- Date values

ReaderDate TolbinerClass7::AuthCreateDateVB() const { return dateOrZero(auth_.createDate); }
ReaderDate TolbinerClass7::AuthUpdateDateVB() const { return dateOrZero(auth_.updateDate); }
ReaderDate TolbinerClass7::BibCreateDateVB() const { return dateOrZero(bib_.createDate); }
ReaderDate TolbinerClass7::BibUpdateDateVB() const { return dateOrZero(bib_.updateDate); }
ReaderDate TolbinerClass7::HoldCreateDateVB() const { return dateOrZero(hold_.createDate); }
ReaderDate TolbinerClass7::HoldUpdateDateVB() const { return dateOrZero(hold_.updateDate); }

// Falls back to the creation date when no update date was read.
ReaderDate TolbinerClass7::AuthDateLastModifiedVB() const {
  return dateOrZero(auth_.updateDate.empty() ? auth_.createDate : auth_.updateDate);
}
ReaderDate TolbinerClass7::BibDateLastModifiedVB() const {
  return dateOrZero(bib_.updateDate.empty() ? bib_.createDate : bib_.updateDate);
}
ReaderDate TolbinerClass7::HoldDateLastModifiedVB() const {
  return dateOrZero(hold_.updateDate.empty() ? hold_.createDate : hold_.updateDate);
}

// ---- Link searches

// Runs the search in the caller's set (0: a new one, negative: the current one), the number
// bound, and leaves the set current before its first row.
void TolbinerClass7::SearchLinks(const std::string& sql, std::int32_t id, std::int16_t& iResultSet) {
  CheckConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  MyCheckVoyagerConnection();
  TolbinerDllClass6& l = layer();
  // When a numbered set is already current, its search type is reset to 0 before the new statement
  // is set.
  if (l.ResultSet() > 0) l.setResultSetSearchType(0);
  l.setSQLString(sql);
  // The record number is always bound as the single integer parameter; the -1 that idOf gives for
  // a bad number matches no row.
  l.BindInputInteger(1, id);
  // Executes in the layer's current set, the one the caller chose through setResultSet or the one
  // already current.
  l.ExecuteSQL(l.ResultSet());
  currentSet_ = l.ResultSet();
  // Only a caller that passed 0 gets the set number written back. If the layer used set 3, that
  // caller's variable becomes 3, while a caller that passed 2 or -1 keeps its own value.
  if (iResultSet == 0) iResultSet = currentSet_;
}

void TolbinerClass7::SearchHoldNumbersForBib(const std::string& sBibliographicRecordNumber, std::int16_t& iResultSet) {
  setIsRetrieval(false);
  if (iResultSet >= 0) setResultSet(iResultSet);
  TestConnectionData();
  // A non-empty argument replaces the current bibliographic number; an empty argument reuses it
  // and raises only when there is none.
  if (!sBibliographicRecordNumber.empty()) {
    setBibRecordNumber(sBibliographicRecordNumber);
  } else if (bibRecordNumber_.empty()) {
    raise(kErrNoBibNumber, "No BibliographicRecordNumber supplied");
  }
  SearchLinks("SELECT MFHD_ID FROM " + TableName("BIB_MFHD") + " WHERE BIB_ID = ? ORDER BY MFHD_ID",
              idOf(bibRecordNumber_), iResultSet);
}

void TolbinerClass7::SearchBibNumbersForHold(const std::string& sHoldingRecordNumber, std::int16_t& iResultSet) {
  setIsRetrieval(false);
  // The holdings number is always set again when given, unlike SearchItemNumbersForHold, which
  // skips an unchanged number.
  if (!sHoldingRecordNumber.empty()) {
    setHoldRecordNumber(sHoldingRecordNumber);
  } else if (holdRecordNumber_.empty()) {
    raise(kErrNoHoldNumber, "No holding record number supplied");
  }
  TestConnectionData();
  if (iResultSet >= 0) setResultSet(iResultSet);
  SearchLinks("SELECT BIB_ID FROM " + TableName("BIB_MFHD") + " WHERE MFHD_ID = ? ORDER BY BIB_ID",
              idOf(holdRecordNumber_), iResultSet);
}

namespace tolbiner_internal {

ReaderDate dateOrZero(const std::string& text) {
  // Any platform::Error from DateTextToDate gives kZeroReaderDate; other exceptions still reach
  // the caller.
  try {
    return TolbinerClass7::DateTextToDate(text);
  } catch (const platform::Error&) {
    return kZeroReaderDate;
  }
}

// "42" gives 42, while "", "4a" or a number too large for 32 bits all give -1.
std::int32_t idOf(const std::string& digits) {
  std::int32_t id = 0;
  return IdValue(digits, id) ? id : -1;
}

}  // namespace tolbiner_internal
