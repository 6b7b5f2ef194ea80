#pragma once
// TolbinerClass7: the library-database reader. One object holds one connection (its own or one
// lent by another reader) through its ODBC layer, connects lazily, and offers record retrieval,
// record metadata, index searches, ad-hoc SQL and administrative look-ups.
//
// Retrievals and look-ups save the caller's current result set, work on sets of their own and
// restore it; searches and ExecuteSQL leave their rows in the set the caller names (0: a new one,
// whose number comes back; negative: the current one).
//
// The implementation is split by concern into db/tolbiner_class7_<concern>.cpp; each block of
// members below names its file.

#include <sql.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/clock.h"

class TolbinerDllClass6;
class Utf8MarcRecordClass;

// A date value of the reader's date getters.
using ReaderDate = platform::LocalTime;
inline constexpr ReaderDate kZeroReaderDate{1899, 12, 30, 0, 0, 0};

// An input value of ExecuteSQL: bound in order to the statement's parameter markers.
struct SqlBinary {
  std::string bytes;
};
using SqlInput = std::variant<std::int32_t, std::string, SqlBinary>;

// A caller's object whose properties the reader sets by name (names compared without regard to
// case); setProperty throws when the object has no such property or rejects the value.
class NamedPropertySink {
 public:
  using Value = std::variant<double, std::string, bool>;
  virtual ~NamedPropertySink() = default;
  virtual void setProperty(std::string_view name, const Value& value) = 0;
};

class TolbinerClass7 {
 public:
  inline static constexpr std::string_view kSource = "Tolbin";
  inline static constexpr std::string_view kSettingsFile = "TOLBIN.INI";

  TolbinerClass7();
  ~TolbinerClass7();
  TolbinerClass7(const TolbinerClass7&) = delete;
  TolbinerClass7& operator=(const TolbinerClass7&) = delete;

  // ---- Interface, in the system's order -----------------------------------------------------
  // 1. Record numbers (tolbiner_class7_records.cpp)
  const std::string& AuthRecordNumber() const { return authRecordNumber_; }
  void setAuthRecordNumber(const std::string& v);
  const std::string& BibRecordNumber() const { return bibRecordNumber_; }
  void setBibRecordNumber(const std::string& v);
  // 2. Columns (tolbiner_class7_sql.cpp)
  std::int16_t ColumnCount(std::int16_t iResultSet = -1);
  std::string ColumnHeaders(std::int16_t iResultSet = -1);
  // 3.
  const std::string& DSN() const { return dsn_; }
  void setDSN(const std::string& vNewValue);
  // 4.
  const std::string& HoldRecordNumber() const { return holdRecordNumber_; }
  void setHoldRecordNumber(const std::string& v);
  // 5.
  const std::string& PWD() const { return pwd_; }
  void setPWD(const std::string& vNewValue);
  // 6.
  std::int16_t ResultSet();
  void setResultSet(std::int16_t n);
  // 7. (tolbiner_class7_records.cpp)
  void RetrieveBibRecord(const std::string& sBibRecordNumber = {});
  void RetrieveHoldRecord(const std::string& sHoldRecordNumber = {});
  void RetrieveAuthRecord(const std::string& sAuthRecordNumber = {});
  // 8.
  std::string SQLString() const;
  void setSQLString(const std::string& vNewValue);
  // 9.
  const std::string& uID() const { return uid_; }
  void setuID(const std::string& vNewValue);
  // 10. Items
  std::string ItemRecordNumber() const;
  void setItemRecordNumber(const std::string& v);
  std::string ItemBarcode() const;
  void setItemBarcode(const std::string& v);
  void RetrieveItemRecord(const std::string& sItemRecordNumber = {});
  void RetrieveItemRecordByBarcode(const std::string& sItemBarcode = {});
  // 11. Locations (tolbiner_class7_locations.cpp)
  void TranslateLocationID(const std::string& sLocNumber, std::string& sLocCode, std::string& sLocationName,
                           std::string& sLocationDisplay, std::string& sLocSpine, bool& bSuppressedInOpac);
  // 12. Item values
  std::string ItemTempLocationCode();
  std::string ItemCopyNumber() const;
  std::string ItemSpineLabel() const;
  std::string ItemEnum() const;
  std::string ItemChron() const;
  std::string ItemYear() const;
  std::string ItemCaption() const;
  std::string ItemPermLocationDisplay();
  std::string ItemPermLocationName();
  std::string ItemPermLocationNumber() const;
  std::string ItemPermLocationSpine();
  std::string ItemTempLocationDisplay();
  std::string ItemTempLocationName();
  std::string ItemTempLocationNumber() const;
  std::string ItemTempLocationSpine();
  std::string ItemHoldRecordNumber() const;
  // 13. Records (tolbiner_class7_records.cpp)
  const std::string& AuthRecord() const { return authRecord_; }
  const std::string& BibRecord() const { return bibRecord_; }
  const std::string& HoldRecord() const { return holdRecord_; }
  // 14. Settings file (tolbiner_class7_settings.cpp)
  void ReadSettings();
  void WriteSettings();
  // 15. (tolbiner_class7_sql.cpp)
  void ExecuteSQL(const std::string& sSqlString, std::int16_t& iResultSet, const std::vector<SqlInput>& inputs = {});
  // Runs a statement with bound values in a result set kept for its text for the life of the
  // connection: the text is prepared on its first run only, later runs bind the new values.
  // Columns come back as stored (search type 0: RAWTOHEX columns as hexadecimal text). Leaves
  // that set current and returns its number.
  std::int16_t ExecutePrepared(const std::string& sql, const std::vector<SqlInput>& inputs);
  // Statements this reader's layer has executed and prepared so far (0 before any).
  std::int64_t StatementsExecuted() const;
  std::int64_t StatementsPrepared() const;
  // 16. Call numbers
  std::string CallNumber() const;
  void setCallNumber(const std::string& v);
  std::string CallNumberType() const;
  void setCallNumberType(const std::string& v);
  // 17. Standard numbers
  void SearchAuthStandardNumber(const std::string& sStandardNumberTag, const std::string& sStandardNumberSubfieldCode,
                                const std::string& sStandardNumber, std::int16_t& iResultSet,
                                bool bStandardNumberIsTruncated = true, bool bDoNotNormalizeStandardNumber = false);
  void SearchBibStandardNumber(const std::string& sStandardNumberTag, const std::string& sStandardNumberSubfieldCode,
                               const std::string& sStandardNumber, std::int16_t& iResultSet,
                               bool bStandardNumberIsTruncated = true, bool bDoNotNormalizeStandardNumber = false);
  std::string StandardNumber() const;
  void setStandardNumber(const std::string& v);
  // 18.
  void SearchCallNumber(const std::string& sCallNumbertype, const std::string& sCallNumber, std::int16_t& iResultSet,
                        bool bCallNumberIsTruncated, bool bSearchCallNumberNative,
                        bool bTrimSpacesFromNormalizedCallNumber, bool bSearchBibIndex);
  std::string CallNumberNormalized() const;
  // 19.
  std::string StandardNumberNormalized() const;
  // 20. (tolbiner_class7_settings.cpp)
  bool SettingsAreAutomatic() const { return settingsAreAutomatic_; }
  void setSettingsAreAutomatic(bool v) { settingsAreAutomatic_ = v; }
  // 21. (tolbiner_class7_locations.cpp)
  void TranslateLocationCode(const std::string& sLocationCode, std::string& sLocationNumber,
                             std::string& sLocationName, std::string& sLocationDisplay, std::string& sLocationSpine,
                             bool& bSuppressedInOpac);
  // 22.
  std::string RetrieveHoldNumberForItem(const std::string& sItemRecordNumber);
  // 23.
  bool CallNumberIsTruncated() const;
  void setCallNumberIsTruncated(bool v);
  // 24.
  std::string StandardNumberSubfieldCode() const;
  void setStandardNumberSubfieldCode(const std::string& v);
  std::string StandardNumberTag() const;
  void setStandardNumberTag(const std::string& v);
  bool StandardNumberIsTruncated() const;
  void setStandardNumberIsTruncated(bool v);
  // 25.
  std::string ItemPermLocationCode();
  // 26. (tolbiner_class7_metadata.cpp)
  void SearchHoldNumbersForBib(const std::string& sBibliographicRecordNumber, std::int16_t& iResultSet);
  // 27.
  void SearchItemNumbersForHold(const std::string& sHoldingsRecordNumber, std::int16_t& iResultSet);
  // 28. (tolbiner_class7.cpp)
  const std::string& TableNamePrefix() const { return tableNamePrefix_; }
  void setTableNamePrefix(const std::string& vNewValue);
  // 29.
  void SearchItemBarcode(const std::string& sItemBarcode, std::int16_t& iResultSet);
  // 30. Bibliographic metadata and owning library (tolbiner_class7_metadata.cpp, _locations.cpp)
  bool BibRecordIsSuppressed() const { return bibRecordIsSuppressed_; }
  std::string BibOwningLibraryDisplayName();
  std::string BibOwningLibraryName();
  std::string BibOwningLibraryNucCode();
  std::string BibOwningLibraryNumber();
  void RetrieveOwningLibraryForBib(const std::string& sBibliographicRecordNumber, std::string& sOwningLibraryID,
                                   std::string& sOwningLibraryName, std::string& sOwningLibraryDisplayName,
                                   std::string& sOwningLibraryNucCode);
  const std::string& HoldBibRecordNumber() const { return holdBibRecordNumber_; }
  bool HoldRecordIsSuppressed() const { return holdRecordIsSuppressed_; }
  // 31.
  std::string ItemStatus() const;
  // 32. Bibliographic headings
  std::string BibHeadingNormalized() const;
  std::string BibHeading() const;
  void setBibHeading(const std::string& v);
  bool BibHeadingIsTruncated() const { return bibHeadingIsTruncated_; }
  void setBibHeadingIsTruncated(bool v) { bibHeadingIsTruncated_ = v; }
  void SearchBibHeading(const std::string& sBibliographicTagOrCategory, const std::string& sBibliographicIndicators,
                        const std::string& sBibliographicHeading, std::int16_t& iResultSet,
                        bool bBibHeadingIsTruncated);
  // 33. (tolbiner_class7_metadata.cpp)
  const std::string& BibCreateDate() const { return bib_.createDate; }
  const std::string& BibUpdateDate() const { return bib_.updateDate; }
  // 34.
  std::string ItemCreateDate() const;
  std::string ItemUpdateDate() const;
  // 35.
  const std::string& HoldUpdateDate() const { return hold_.updateDate; }
  const std::string& HoldCreateDate() const { return hold_.createDate; }
  // 36. Rows (tolbiner_class7_sql.cpp)
  bool GetNextRow(std::int16_t iResultSet = -1);
  std::string CurrentRow(std::int16_t iResultSetOrColumn, std::int16_t iColumnNumber = -1);
  void DumpTable(const std::string& sTableName, const std::string& sOutputFileName, std::int32_t lDumpTableLimit);
  // 37. (tolbiner_class7_locations.cpp, _metadata.cpp)
  std::string HoldLocationID();
  const std::string& HoldCallNoNormalized() const { return holdCallNoNormalized_; }
  const std::string& HoldCallNoDisplay() const { return holdCallNoDisplay_; }
  const std::string& HoldCallNoType() const { return holdCallNoType_; }
  // 38.
  bool ItemBarcodeIsNumeric() const { return itemBarcodeIsNumeric_; }
  void setItemBarcodeIsNumeric(bool v) { itemBarcodeIsNumeric_ = v; }
  // 39.
  bool TrimSpacesFromNormalizedCallNumber() const;
  void setTrimSpacesFromNormalizedCallNumber(bool v);
  // 40. (tolbiner_class7_sql.cpp)
  void setIsRetrieval(bool on);
  // 41. (tolbiner_class7_metadata.cpp)
  const std::string& AuthCreateDate() const { return auth_.createDate; }
  const std::string& AuthUpdateDate() const { return auth_.updateDate; }
  // 42. (tolbiner_class7_sql.cpp)
  bool TraceOn();
  void setTraceOn(bool on);
  std::string TraceFileName();
  void setTraceFileName(const std::string& v);
  // 43. Item values
  bool ItemSequenceNewItemsAtTop() const { return itemSequenceNewItemsAtTop_; }
  void setItemSequenceNewItemsAtTop(bool v) { itemSequenceNewItemsAtTop_ = v; }
  std::string ItemTypeID() const;
  std::string ItemTempTypeID() const;
  std::string ItemPieces() const;
  std::string ItemPrice() const;
  std::string ItemMediaType() const;
  void CopyItemObject(NamedPropertySink& oItem);
  ReaderDate ItemCreateDateVB() const;
  ReaderDate ItemUpdateDateVB() const;
  // 44. (tolbiner_class7_metadata.cpp)
  ReaderDate AuthCreateDateVB() const;
  ReaderDate AuthUpdateDateVB() const;
  ReaderDate BibCreateDateVB() const;
  ReaderDate BibUpdateDateVB() const;
  ReaderDate HoldCreateDateVB() const;
  ReaderDate HoldUpdateDateVB() const;
  // 45.
  std::string ItemFreeText() const;
  bool ItemBarcodeActive() const;
  // 46. (tolbiner_class7.cpp)
  void Disconnect();
  // 47. (tolbiner_class7_connection.cpp)
  std::int16_t VgerMajorVersion();
  // 48.
  bool DoNotNormalizeStandardNumber() const;
  void setDoNotNormalizeStandardNumber(bool v);
  // 49. (tolbiner_class7_sql.cpp)
  void BindParameter(std::int16_t iSequence, std::int16_t iInOut, std::int16_t iValueType,
                     const std::variant<std::int32_t, std::string>& vValue);
  std::variant<std::int32_t, std::string> FetchParameter(std::int16_t iSequence, std::int16_t ixSet);
  // 50. Operators (tolbiner_class7_operators.cpp)
  bool OperatorAuthAdd() const { return operatorRights_[0]; }
  bool OperatorAuthUpdate() const { return operatorRights_[1]; }
  bool OperatorAuthDelete() const { return operatorRights_[2]; }
  bool OperatorBibAdd() const { return operatorRights_[3]; }
  bool OperatorBibUpdate() const { return operatorRights_[4]; }
  bool OperatorBibDelete() const { return operatorRights_[5]; }
  bool OperatorHoldAdd() const { return operatorRights_[6]; }
  bool OperatorHoldUpdate() const { return operatorRights_[7]; }
  bool OperatorHoldDelete() const { return operatorRights_[8]; }
  bool OperatorItemAdd() const { return operatorRights_[9]; }
  bool OperatorItemUpdate() const { return operatorRights_[10]; }
  bool OperatorItemDelete() const { return operatorRights_[11]; }
  const std::string& OperatorId() const { return operatorId_; }
  void setOperatorId(const std::string& v) { operatorId_ = v; }
  void RetrieveOperatorPermissions(const std::string& sOperatorId = {});
  // 51. (tolbiner_class7.cpp)
  std::string Version() const;
  // 52. (tolbiner_class7_operators.cpp)
  std::string BaseCurrencyCountry();
  std::string BaseCurrencyCode();
  std::string BaseCurrencyName();
  std::int32_t BaseCurrencyDecimals();
  std::string BaseCurrencyDecimalDelimiter();
  // 53.
  bool SearchCallNumberNative() const;
  void setSearchCallNumberNative(bool v);
  // 54. (tolbiner_class7_connection.cpp)
  std::string VgerVersion();
  // 55.
  std::string ItemBibRecordNumber() const;
  std::string RetrieveBibNumberForItem(const std::string& sItemRecordNumber);
  // 56. (tolbiner_class7_metadata.cpp)
  bool HoldRecordIsMultiplyLinked() const { return holdRecordIsMultiplyLinked_; }
  void SearchBibNumbersForHold(const std::string& sHoldingRecordNumber, std::int16_t& iResultSet);
  // 57. (tolbiner_class7_dumps.cpp)
  void DumpDatabaseStructure(const std::string& sOutputFile, bool bIncludeViews);
  // 58. (tolbiner_class7_metadata.cpp)
  const std::string& AuthCreateOperatorID() const { return auth_.createOperator; }
  const std::string& AuthUpdateOperatorID() const { return auth_.updateOperator; }
  const std::string& BibCreateOperatorID() const { return bib_.createOperator; }
  const std::string& BibUpdateOperatorID() const { return bib_.updateOperator; }
  const std::string& HoldCreateOperatorID() const { return hold_.createOperator; }
  const std::string& HoldUpdateOperatorID() const { return hold_.updateOperator; }
  // 59.
  std::string ItemCreateOperatorID() const;
  std::string ItemUpdateOperatorID() const;
  // 60. (tolbiner_class7_metadata.cpp)
  ReaderDate AuthDateLastModifiedVB() const;
  ReaderDate BibDateLastModifiedVB() const;
  ReaderDate HoldDateLastModifiedVB() const;
  // 61.
  ReaderDate ItemDateLastModifiedVB() const;
  // 62. (tolbiner_class7_locations.cpp)
  std::string HoldLocationDisplay();
  std::string HoldLocationName();
  std::string HoldLocationSpine();
  std::string HoldLocationCode();
  // 63.
  void SearchStandardNumber(const std::string& sRecordType, const std::string& sStandardNumberTag,
                            const std::string& sStandardNumberSubfieldCode, const std::string& sStandardNumberText,
                            std::int16_t& iResultSet, bool bStandardNumberIsTruncated = true,
                            bool bDoNotNormalizeStandardNumber = false);
  // 64. Handles (tolbiner_class7.cpp)
  SQLHANDLE DatabaseHandle() const;
  void setDatabaseHandle(SQLHANDLE h);
  SQLHANDLE EnvironmentHandle() const;
  void setEnvironmentHandle(SQLHANDLE h);
  // 65. (tolbiner_class7_connection.cpp)
  std::string VgerCharacterSet();
  // 66. Heading searches
  void SearchHeading(const std::string& sHeading, std::int16_t& iResultSet, bool bHeadingIsTruncated,
                     bool bIncludeBibsToo, const std::string& sIndexTypeCodes, const std::string& sHeadingTypeCodes);
  void SearchHeadingIDAuth(const std::string& sHeadingID, std::int16_t& iResultSet);
  void SearchHeadingIDBib(const std::string& sHeadingID, std::int16_t& iResultSet);
  void SearchSubdiv(const std::string& sSubjectSystemCode, const std::string& sSubdivision, std::int16_t& iResultSet,
                    bool bHeadingIsTruncated, bool bIncludeBibsToo, const std::string& sSubdivisionTypeCodes);
  void SearchSubdivIDAuth(const std::string& sSubdivisionID, std::int16_t& iResultSet);
  void SearchSubdivIDBib(const std::string& sSubdivisionID, std::int16_t& iResultSet);
  void SearchSubdivIDHeading(const std::string& sSubdivisionID, std::int16_t& iResultSet, bool bIncludeBibsToo);
  // 67. (tolbiner_class7_sql.cpp)
  std::string ColumnHeader(std::int16_t iResultSet, std::int16_t iColumn);
  // 68. (tolbiner_class7_operators.cpp)
  std::string RetrieveOperatorCatLocations(const std::string& sOperatorId = {});
  std::string RetrieveOperatorCatHappeningLocations(const std::string& sOperatorId = {});
  // 69.
  void SearchBarcodesForItem(const std::string& sItemId, std::int16_t& iResultSet);
  // 70.
  void SearchUrl(const std::string& sURL, std::int16_t& iResultSet, bool bIsTruncated);
  // 71.
  std::string ItemNote() const;
  // 72. (tolbiner_class7_sql.cpp)
  bool GetNextRowScroll(std::int16_t iResultSet, std::int32_t lFetchDirection, std::int16_t iRowsToScroll);
  std::int16_t RowsPerFetch();
  void setRowsPerFetch(std::int16_t n);
  // 73.
  void SearchHeadingBlock(const std::string& sHeading, std::int16_t& iResultSet, bool bHeadingIsTruncated,
                          bool bIncludeBibsToo, const std::string& sIndexTypeCodes,
                          const std::string& sHeadingTypeCodes, std::int16_t iRowsPerBlock);
  // 74.
  std::string ItemMagneticMedia() const;
  void setItemMagneticMedia(const std::string& v);
  std::string ItemSensitize() const;
  void setItemSensitize(const std::string& v);

  // ---- Beyond the interface ----------------------------------------------------------------
  // The debugging log and its switch (tolbiner_class7_settings.cpp).
  bool DebuggingOn() const { return debuggingOn_; }
  const std::string& DebuggingFile() const { return debuggingFile_; }
  // The twenty prefixed table names: the prefix followed by the bare name.
  const std::string& TableName(std::string_view bareName) const;
  // The layer (tests read its counters).
  TolbinerDllClass6& Layer() { return layer(); }

  // Every character of the codes as a quoted literal ("'" doubled), joined by ", ", in
  // parentheses when there are two or more: S 'S', pq ('p', 'q').
  static std::string QuoteCodeList(std::string_view codes);
  // The index code, or parenthesized list of codes, of a standard-number search.
  static std::string BuildIndexCodeList(bool authority, const std::string& tag, const std::string& subfieldCode);
  // A LIKE pattern matching the text literally, then the tail ("%" or " %"); used with
  // ESCAPE '\'.
  static std::string LikePattern(std::string_view text, std::string_view tail);

  // The text with every run of multi-octet UTF-8 characters as a HEXTORAW term (see the .cpp).
  static std::string EncodeSqlLiterals(std::string_view text);
  // A date text of either driver ("YYYY-MM-DD[ HH:MM:SS[.fff]]", "MM/DD/YYYY ...") as a date;
  // raises 0x80040421 for text that is no date.
  static ReaderDate DateTextToDate(std::string_view text);

 private:
  struct HistoryValues {
    std::string createDate, createOperator, updateDate, updateOperator;
  };
  enum class RecordKind { Bibliographic, Holdings, Authority };
  struct LocationCacheEntry {
    std::string code, displayName, name, locationId, spineLabel;
    std::int32_t useCount = 0;
    bool suppressed = false;
  };
  struct LibraryCacheEntry {
    std::string libraryId, displayName, name, nucCode;
  };
  // Saves the caller's current set and retrieval mode and puts both back on every exit.
  class RetrievalScope {
   public:
    explicit RetrievalScope(TolbinerDllClass6& layer);
    ~RetrievalScope();
    RetrievalScope(const RetrievalScope&) = delete;
    RetrievalScope& operator=(const RetrievalScope&) = delete;

   private:
    TolbinerDllClass6& layer_;
    bool retrieval_;
  };

  // ---- Object and layer (tolbiner_class7.cpp)
  TolbinerDllClass6& layer();
  void CheckConnection();
  void BuildTableNames();
  Utf8MarcRecordClass& record();
  [[noreturn]] void raise(std::int32_t n, std::string_view description) const;

  // ---- Settings and log (tolbiner_class7_settings.cpp)
  void ReadSettingsFile();
  void WriteSettingsFile();
  void StartDebuggingLog();
  void Trace(const std::string& line);

  // ---- Connection steps (tolbiner_class7_connection.cpp)
  void TestConnectionData();
  void MyCheckVoyagerConnection();
  void MyGetVgerVersion();
  bool ReadVersionRow(const std::string& module);
  void TestDatabaseForUnicode();

  // ---- Statements of the reader's own (tolbiner_class7_records.cpp)
  // Runs a statement in the result set the reader keeps for its text (made and prepared once
  // per connection; later runs only bind the new values) and leaves that set current. Callers
  // hold a RetrievalScope.
  void RunOwnStatement(const std::string& sql, const std::vector<SqlInput>& inputs);
  // Fetches the next row of the current set; true when its column 1 is not empty.
  bool FetchOwnRow();
  std::string OwnColumn(std::int16_t column);
  // Connection checks that every retrieval makes first.
  void PrepareRetrieval();

  // ---- Records (tolbiner_class7_records.cpp)
  static bool IsAllDigits(std::string& text);
  void setRecordNumber(RecordKind kind, const std::string& value);
  void ReassembleRecord(RecordKind kind, const std::string& number, std::string& record);
  void ClearBibData();
  void ClearHoldData();
  void ClearAuthData();

  // ---- Metadata (tolbiner_class7_metadata.cpp)
  void LoadBibMetadata();
  void LoadHoldingsMetadata(const std::string& number);
  void LoadAuthorityHistory();
  void ReadHistoryPair(std::string_view table, std::string_view idColumn, std::int32_t id, HistoryValues& values);
  void SearchLinks(const std::string& sql, std::int32_t id, std::int16_t& iResultSet);

  // ---- Locations and libraries (tolbiner_class7_locations.cpp)
  void StoreLocation(LocationCacheEntry entry);
  LibraryCacheEntry LookUpLibrary(const std::string& libraryId);
  void LibraryNameStep(const std::string& libraryId);
  std::string KnownOwningLibraryNumber();
  void EnsureLibraryNames(const std::string& testedField);
  void EnsureHoldLocation(const std::string& testedField);

  // ---- Searches (tolbiner_class7_headings.cpp, _standard_numbers.cpp)
  // Runs a search statement with its bound values in the current set (0: a new set) and records
  // the search type on it; writes the set used back into iResultSet when it was 0 (or below 1
  // with writeBackBelowOne).
  void RunSearch(const std::string& sql, const std::vector<SqlInput>& inputs, std::int16_t searchType,
                 std::int16_t& iResultSet, bool writeBackBelowOne = false);
  // A heading or subdivision text in its search form, normalized after connecting.
  std::string NormalizeHeading(const std::string& text);
  void ChooseBibIndexCodes(const std::string& category);

  // ---- Call numbers (tolbiner_class7_call_numbers.cpp)
  void LoadCallNumberTypes();

  // ---- Items (tolbiner_class7_items.cpp)
  void LoadItemData();
  void ClearItemData();
  void ClearItem();
  std::string ItemLocationValue(const std::string& locationNumber, int which);

  // ---- Operators and currency (tolbiner_class7_operators.cpp)
  void ChooseOperator(const std::string& sOperatorId);
  std::string OperatorLocationList(const std::string& sql);
  void LoadBaseCurrency();

  // Connection values and flags
  std::unique_ptr<TolbinerDllClass6> layer_;
  bool odbcLayerMade_ = false;
  std::unique_ptr<Utf8MarcRecordClass> record_;
  std::string dsn_, uid_, pwd_;
  std::string tableNamePrefix_;
  bool connectionValuesPresent_ = false;
  std::unordered_map<std::string, std::string> tableNames_;
  std::unordered_map<std::string, std::string> statusDescriptions_;

  // Settings
  bool settingsAreAutomatic_ = true;
  bool itemBarcodeIsNumeric_ = true;
  bool itemSequenceNewItemsAtTop_ = false;
  bool bibHeadingIsTruncated_ = true;
  bool debuggingOn_ = false;
  std::string debuggingFile_;
  bool settingsReadOnRequest_ = false;

  // Database facts
  std::string versionText_;
  std::int16_t vgerMajorVersion_ = 2000;
  bool versionRead_ = false;
  bool databaseIsUnicode_ = false;
  bool characterSetTested_ = false;
  bool characterSetTestUnderWay_ = false;

  // Result sets
  std::int16_t currentSet_ = 0;
  std::string sqlString_;

  // Records and their metadata
  std::string authRecordNumber_, bibRecordNumber_, holdRecordNumber_;
  std::string authRecord_, bibRecord_, holdRecord_;
  bool bibRecordIsSuppressed_ = false;
  bool holdRecordIsSuppressed_ = false;
  bool holdRecordIsMultiplyLinked_ = false;
  std::string holdBibRecordNumber_;
  std::string holdLocationId_;
  std::string holdCallNoNormalized_, holdCallNoDisplay_, holdCallNoType_;
  HistoryValues auth_, bib_, hold_;

  std::string bibOwningLibraryNumber_, bibOwningLibraryName_, bibOwningLibraryDisplayName_, bibOwningLibraryNucCode_;
  std::string holdLocationCode_, holdLocationName_, holdLocationDisplay_, holdLocationSpine_;

  // Caches, kept for the life of the object
  std::vector<LocationCacheEntry> locationCache_;
  std::vector<LibraryCacheEntry> libraryCache_;
  // The reader's own result sets, one per statement text, for the life of the connection.
  std::unordered_map<std::string, std::int16_t> ownSets_;
  // The sets of ExecutePrepared, one per statement text, for the life of the connection.
  std::unordered_map<std::string, std::int16_t> preparedSets_;

  // Heading and standard-number searches
  std::string bibHeading_, bibHeadingNormalized_, bibIndexCodes_;
  std::string standardNumber_, standardNumberTag_, standardNumberSubfieldCode_;
  std::string standardNumberNormalized_, standardNumberIndexCodes_;
  bool standardNumberIsTruncated_ = false;
  bool doNotNormalizeStandardNumber_ = false;

  // Call numbers
  struct CallNumberTypeEntry {
    char CallNoType = ' ';
    std::string CallNoCode;
  };
  std::string callNumber_, callNumberType_, callNumberNormalized_, pendingCallNumberCode_;
  bool callNumberIsTruncated_ = false;
  bool searchCallNumberNative_ = false;
  bool trimSpacesFromNormalizedCallNumber_ = false;
  std::vector<CallNumberTypeEntry> callNumberTypes_;
  bool callNumberTypesLoaded_ = false;

  // The current item
  struct ItemValues {
    std::string permLocation, tempLocation, copyNumber, spineLabel, typeId, tempTypeId, pieces, price, mediaType,
        createDate, updateDate, createOperator, updateOperator, magneticMedia, sensitize, holdRecordNumber, enumeration,
        chron, year, caption, freeText, status, bibRecordNumber, note;
  };
  std::string itemRecordNumber_, itemBarcode_;
  bool itemBarcodeActive_ = false;
  ItemValues item_;

  // Operators and base currency
  std::string operatorId_;
  std::array<bool, 12> operatorRights_{};
  std::string baseCurrencyCountry_, baseCurrencyCode_, baseCurrencyName_, baseCurrencyDecimalDelimiter_;
  std::int32_t baseCurrencyDecimals_ = 0;
  bool baseCurrencyLoaded_ = false;
};
