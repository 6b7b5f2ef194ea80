#pragma once
// VerificationClassUtf8: verifies the headings of one MARC record at a time against the
// authority data of the registered library databases. A caller creates the object (which may
// read "MATCHEL.INI"), sets switches, lists and connections, hands over a record with
// setMarcRecordIn and then verifies it.
//
// The implementation is split by concern into verify/verification_class_utf8_<concern>.cpp;
// each block of members below names its file.

#include <sql.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/tolbiner_class7.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/dictionary.h"
#include "platform/ui.h"
#include "verify/heading_search.h"

// An alternative table set of one database: its table-name prefix and its resource type.
struct ConnectionResource {
  std::string TableNamePrefix;
  std::string Type;
};

// One library database the verification consults, numbered from 1.
struct ConnectionEntry {
  std::string CharacterSet;  // "V", "O", "M", "U"; " " when set empty; "" until set
  SQLHANDLE DatabaseHandle = SQL_NULL_HANDLE;
  SQLHANDLE EnvironmentHandle = SQL_NULL_HANDLE;
  bool SetUp = false;   // the connection values have been handed to the reader
  bool Locked = false;  // a search has used the entry: its setters do nothing any more
  bool HandlesLent = false;
  std::int16_t ResourceCount = 0;
  std::int16_t ResourceIndex = 0;  // current pair counted from 1; 0 = none
  bool NoAuthorityInMainFile = false;
  std::string DSN;
  std::string PWD;
  std::string UID;
  std::string Type;
  std::string Name;
  std::string TableNamePrefix;
  std::unique_ptr<TolbinerClass7> Reader;
  std::vector<ConnectionResource> Resources;  // pair n at index n - 1
  std::array<std::int16_t, 4> SavedResultSets{};
};

// An entry of the no-history list: a prefix or an exact entry and its normalized text.
struct LcshNoHistoryEntry {
  bool Prefix = false;
  std::string Text;
};

// A text field of fixed width: always exactly N characters, padded with blanks or cut.
template <std::size_t N>
class FixedText {
 public:
  FixedText() : text_(N, ' ') {}
  FixedText(std::string_view value) { assign(value); }  // NOLINT: assigned like a text
  FixedText& operator=(std::string_view value) {
    assign(value);
    return *this;
  }
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT: read like a text
  bool operator==(std::string_view other) const { return text_ == other; }

 private:
  void assign(std::string_view value) {
    text_.assign(value.substr(0, N));
    text_.resize(N, ' ');
  }
  std::string text_;
};

// One heading form of the verified record with its results. A new entry has every text field
// empty, every fixed-width field blank and every number 0.
struct HeadingEntry {
  FixedText<1> SHS;
  FixedText<1> Status;
  FixedText<3> TagAdjusted;
  FixedText<3> Tag;
  FixedText<2> Indicators;
  FixedText<2> FieldIndicators;
  FixedText<1> UseCode;
  FixedText<3> AuthorityUseCodes;
  FixedText<1> AuthorityResults;
  FixedText<1> BibliographicResults;
  bool Complete = false;
  bool AuthorityRecordConnectionResource = false;
  bool AuthorityRecordNationalLevel = false;
  bool WorkDateMarked = false;
  bool EndsWithWorkDate = false;
  bool GeographicFollows = false;
  std::int32_t DirectoryPointer = 0;
  std::int16_t RelatedProblem = 0;
  std::string Indirect;
  std::string IndirectForm;
  std::string SubfieldV;
  std::string Raw;
  // The form as the search took it (Raw may later become the authority form); a later form of
  // the record is the same heading only when its text equals this.
  std::string RawAsSearched;
  std::string ConnectionName;
  std::string SearchText;
  std::string NacoForm;
  std::string AlternateNormalized;
  std::string SearchNormalized;
  std::string AuthorityCodes;
  std::string BibliographicCodes;
  std::string AuthorityRecord;
  std::string AuthorityRecordNumber;
  std::string AlternativeRecord;
  std::string AlternativeRecordNumber;
  std::string ShsCode;
};

// The arguments of a search of one heading form (the authority search's entry point).
struct OneFormSearch {
  std::string RoleTemplate, Role, Tag, Indicators, NormalizedForm, SubjectSystem, SourceCode, Raw, Status;
  bool Complete = false;
  std::string UseCode, IndirectMarker, SubfieldV, StrippedForm;
  std::int16_t UnsearchedCode = 0;
  std::string IndirectForm;
  bool GeographicFollows = false;
  bool History = false;
  bool NotFinal = false;
};

// Searches one heading form: appends at most one entry to the working table (through
// AppendHeadingEntry) and returns the position of the record's heading that the form repeats,
// or -1 when it appended an entry.
class HeadingFormSearcher {
 public:
  virtual ~HeadingFormSearcher() = default;
  virtual std::int16_t SearchOneForm(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                                     const OneFormSearch& form) = 0;
};

// The largest last index of a heading table: its count, last index + 1, is 16-bit.
inline constexpr std::int16_t kHeadingTableLastIndex = 32766;

// Appends a cleared entry to a heading table of last index `last` and allocated bound `bound`
// (the bound grows by 5 when full) and returns it. A table at kHeadingTableLastIndex raises
// Overflow (6) and stays as it was.
HeadingEntry& AppendHeadingEntry(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound);

// What the series practices of a series authority record give the comparison.
struct SeriesMarks {
  bool AddSubfield5 = false;        // "5"
  bool NationalNumbering = false;   // raises "5" on the acceptance path
  bool NationalAnalysis = false;    // raises "5" there when the record has no 645 and no 646
  bool AnalysisN = false;           // "A"
  bool Tracing = false;             // "T"
  bool TracingSuppressed = false;
  bool PccDifference = false;       // "Q"
  bool Has645 = false;
  bool Has646 = false;
  std::string Classification;       // "C", "M" or ""
  std::string Example;              // the numbering example
  std::string Local642;             // the local numbering examples, TAB-separated
};

struct VerificationClassUtf8TestAccess;
struct AuthoritySearchState;

class VerificationClassUtf8 {
 public:
  inline static constexpr std::string_view kSource = "Matchel";
  inline static constexpr std::string_view kReaderSource = "Tolbin";
  inline static constexpr std::string_view kSettingsFile = "MATCHEL.INI";

  // ---- Construction and end, record intake (verification_class_utf8.cpp) -------------------
  VerificationClassUtf8();
  ~VerificationClassUtf8();
  VerificationClassUtf8(const VerificationClassUtf8&) = delete;
  VerificationClassUtf8& operator=(const VerificationClassUtf8&) = delete;

  // Takes a record in. A non-empty text that the record object refuses raises 380
  // "Invalid value for MarcRecordIn property: " and the fault.
  const std::string& MarcRecordIn() const { return marcRecordIn_; }
  void setMarcRecordIn(const std::string& record);
  const std::string& MarcRecordNumber() const { return marcRecordNumber_; }
  const std::string& MarcRecordFormat() const { return marcRecordFormat_; }
  std::string Version() const;

  // ---- Settings file (verification_class_utf8_settings.cpp) ---------------------------------
  void ReadSettings();
  void WriteSettings();
  bool SettingsAreAutomatic() const { return settingsAreAutomatic_; }
  void setSettingsAreAutomatic(bool v) { settingsAreAutomatic_ = v; }

  // ---- Switches (verification_class_utf8_switches.cpp) --------------------------------------
  bool RetrieveRecordsNative() const { return retrieveRecordsNative_; }
  void setRetrieveRecordsNative(bool v) { retrieveRecordsNative_ = v; }
  bool IgnorePersonalIndicator12Difference() const { return ignorePersonalIndicator12Difference_; }
  void setIgnorePersonalIndicator12Difference(bool v) { ignorePersonalIndicator12Difference_ = v; }
  bool IgnoreSubjectVXDifference() const { return ignoreSubjectVXDifference_; }
  void setIgnoreSubjectVXDifference(bool v) { ignoreSubjectVXDifference_ = v; }
  bool AddSubfield5To642() const { return addSubfield5To642_; }
  void setAddSubfield5To642(bool v) { addSubfield5To642_ = v; }
  bool AddSubfield5To644() const { return addSubfield5To644_; }
  void setAddSubfield5To644(bool v) { addSubfield5To644_ = v; }
  bool AddSubfield5To645() const { return addSubfield5To645_; }
  void setAddSubfield5To645(bool v) { addSubfield5To645_ = v; }
  bool AddSubfield5To646() const { return addSubfield5To646_; }
  void setAddSubfield5To646(bool v) { addSubfield5To646_ = v; }
  bool IgnoreMeSHGeographicAuthorityRecords() const { return ignoreMeSHGeographicAuthorityRecords_; }
  void setIgnoreMeSHGeographicAuthorityRecords(bool v) { ignoreMeSHGeographicAuthorityRecords_ = v; }
  bool TestLocalSeriesTracingPracticeAgainstPcc() const { return testLocalSeriesTracingPracticeAgainstPcc_; }
  void setTestLocalSeriesTracingPracticeAgainstPcc(bool v) { testLocalSeriesTracingPracticeAgainstPcc_ = v; }
  bool ReportAllPccTracingProblems() const { return reportAllPccTracingProblems_; }
  void setReportAllPccTracingProblems(bool v) { reportAllPccTracingProblems_ = v; }
  bool IgnoreAuthority4xxForInitials() const { return ignoreAuthority4xxForInitials_; }
  void setIgnoreAuthority4xxForInitials(bool v) { ignoreAuthority4xxForInitials_ = v; }
  bool Max25BibsPerAuthority4xx() const { return max25BibsPerAuthority4xx_; }
  void setMax25BibsPerAuthority4xx(bool v) { max25BibsPerAuthority4xx_ = v; }
  bool TreatFormGenreAsTopical() const { return treatFormGenreAsTopical_; }
  void setTreatFormGenreAsTopical(bool v) { treatFormGenreAsTopical_ = v; }
  // The setter stores the value; the getter always reads False.
  bool ReturnMultipleProblemRecords() const { return false; }
  void setReturnMultipleProblemRecords(bool v) { returnMultipleProblemRecords_ = v; }
  bool IgnoreNameSubjectDuplicateNameTitle() const { return ignoreNameSubjectDuplicateNameTitle_; }
  void setIgnoreNameSubjectDuplicateNameTitle(bool v) { ignoreNameSubjectDuplicateNameTitle_ = v; }
  bool IgnoreNameSubjectDuplicatePersonal() const { return ignoreNameSubjectDuplicatePersonal_; }
  void setIgnoreNameSubjectDuplicatePersonal(bool v) { ignoreNameSubjectDuplicatePersonal_ = v; }
  bool IgnoreNameSubjectDuplicateCorporateConference() const {
    return ignoreNameSubjectDuplicateCorporateConference_;
  }
  void setIgnoreNameSubjectDuplicateCorporateConference(bool v) {
    ignoreNameSubjectDuplicateCorporateConference_ = v;
  }
  bool IgnoreNameSubjectDuplicateUniformTitle() const { return ignoreNameSubjectDuplicateUniformTitle_; }
  void setIgnoreNameSubjectDuplicateUniformTitle(bool v) { ignoreNameSubjectDuplicateUniformTitle_ = v; }
  bool IgnoreNameSubjectDuplicateGeographic() const { return ignoreNameSubjectDuplicateGeographic_; }
  void setIgnoreNameSubjectDuplicateGeographic(bool v) { ignoreNameSubjectDuplicateGeographic_ = v; }
  bool IgnoreNonRoman4xxFields() const { return ignoreNonRoman4xxFields_; }
  void setIgnoreNonRoman4xxFields(bool v) { ignoreNonRoman4xxFields_ = v; }

  // ---- Series policies, 0 or 1; any other value is stored as 1 (_switches.cpp) -------------
  std::int16_t FollowNationalSeriesNumbering() const { return followNationalSeries_[0]; }
  void setFollowNationalSeriesNumbering(std::int16_t v);
  std::int16_t FollowNationalSeriesAnalysis() const { return followNationalSeries_[1]; }
  void setFollowNationalSeriesAnalysis(std::int16_t v);
  std::int16_t FollowNationalSeriesTracing() const { return followNationalSeries_[2]; }
  void setFollowNationalSeriesTracing(std::int16_t v);
  std::int16_t FollowNationalSeriesClassification() const { return followNationalSeries_[3]; }
  void setFollowNationalSeriesClassification(std::int16_t v);

  // ---- Lists and codes (_switches.cpp) ------------------------------------------------------
  const std::string& BibliographicTagsOfInterest() const { return bibliographicTagsOfInterest_; }
  void setBibliographicTagsOfInterest(const std::string& v);
  const std::string& AuthorityTagsOfInterest() const { return authorityTagsOfInterest_; }
  void setAuthorityTagsOfInterest(const std::string& v);
  // External form: the stored form without the delimiter-and-"2" pairs ("0lcsh//2mesh").
  std::string SubjectIndicatorsOfInterest() const;
  void setSubjectIndicatorsOfInterest(const std::string& v);
  std::string DefaultForNameSubjects() const;
  void setDefaultForNameSubjects(const std::string& v);
  const std::string& EquivalentFor6xxInd4() const { return equivalentFor6xxInd4_; }
  void setEquivalentFor6xxInd4(const std::string& v);
  const std::string& CharacterSetIn() const { return characterSetIn_; }
  void setCharacterSetIn(const std::string& v);
  const std::string& CharacterSetOut() const { return characterSetOut_; }
  void setCharacterSetOut(const std::string& v);
  const std::string& NucCode() const { return nucCode_; }
  void setNucCode(const std::string& v);
  const std::string& FldOrderFolder() const { return fldOrderFolder_; }
  void setFldOrderFolder(const std::string& v);
  void LcshNoHistoryClear();
  void LcshNoHistoryAdd(const std::string& text);

  // ---- Connections (verification_class_utf8_connections.cpp) -------------------------------
  // Properties of the current entry raise 9 before the first ConnectionAdd.
  void ConnectionAdd();
  void ConnectionDelete();
  void ConnectionResourceAdd();
  void ConnectionResourceDelete();
  std::int16_t ConnectionCount() const { return connectionCount_; }
  std::int16_t ConnectionIndex() const { return connectionIndex_; }
  void setConnectionIndex(std::int16_t v);
  const std::string& ConnectionDSN() const;
  void setConnectionDSN(const std::string& v);
  const std::string& ConnectionUID() const;
  void setConnectionUID(const std::string& v);
  const std::string& ConnectionPWD() const;
  void setConnectionPWD(const std::string& v);
  const std::string& ConnectionName() const;
  void setConnectionName(const std::string& v);
  const std::string& ConnectionType() const;
  void setConnectionType(const std::string& v);
  // The prefix is an owner name (letters, digits, "_", "$", "#", at most one trailing "."); it
  // is pasted into SQL, so anything else raises 380.
  const std::string& ConnectionTableNamePrefix() const;
  void setConnectionTableNamePrefix(const std::string& v);
  const std::string& ConnectionCharacterSet() const;
  void setConnectionCharacterSet(const std::string& v);
  bool ConnectionNoAuthorityInMainFile() const;
  void setConnectionNoAuthorityInMainFile(bool v);
  std::int16_t ConnectionResourceIndex() const;
  void setConnectionResourceIndex(std::int16_t v);
  std::int16_t ConnectionResourceCount() const;
  const std::string& ConnectionResourceTableNamePrefix() const;
  void setConnectionResourceTableNamePrefix(const std::string& v);
  const std::string& ConnectionResourceType() const;
  void setConnectionResourceType(const std::string& v);
  SQLHANDLE EnvironmentHandle() const;
  void setEnvironmentHandle(SQLHANDLE h);
  // Reads no handle (SQL_NULL_HANDLE) even after one was lent.
  SQLHANDLE DatabaseHandle() const;
  void setDatabaseHandle(SQLHANDLE h);
  // The entry's reader's database version; the let has no effect.
  std::int16_t ConnectionMajorVersion();
  void setConnectionMajorVersion(std::int16_t) {}
  std::int16_t ConnectionVgerMajorVersion() { return ConnectionMajorVersion(); }
  void setConnectionVgerMajorVersion(std::int16_t) {}
  // Aliases for single-connection callers.
  const std::string& DSN() const { return ConnectionDSN(); }
  void setDSN(const std::string& v) { setConnectionDSN(v); }
  const std::string& uID() const { return ConnectionUID(); }
  void setuID(const std::string& v) { setConnectionUID(v); }
  const std::string& PWD() const { return ConnectionPWD(); }
  void setPWD(const std::string& v) { setConnectionPWD(v); }
  const std::string& TableNamePrefix() const { return ConnectionTableNamePrefix(); }
  void setTableNamePrefix(const std::string& v) { setConnectionTableNamePrefix(v); }
  const std::string& TargetSystem() const { return ConnectionType(); }
  void setTargetSystem(const std::string& v) { setConnectionType(v); }

  // ---- Heading result table (verification_class_utf8_headings.cpp) --------------------------
  // The getters read the entry that HeadingIndex selects; an index outside the table raises 9.
  std::int16_t HeadingCount() const { return static_cast<std::int16_t>(headingLast_ + 1); }
  std::int16_t HeadingNumber() const { return headingIndex_; }
  void setHeadingNumber(std::int16_t v);
  std::int16_t HeadingIndex() const { return headingIndex_; }
  void setHeadingIndex(std::int16_t v);
  const std::string& HeadingSHS() const { return CurrentHeading().SHS; }
  const std::string& HeadingStatus() const { return CurrentHeading().Status; }
  const std::string& HeadingUseCode() const { return CurrentHeading().UseCode; }
  const std::string& HeadingAuthorityResults() const { return CurrentHeading().AuthorityResults; }
  const std::string& HeadingBibliographicResults() const { return CurrentHeading().BibliographicResults; }
  const std::string& HeadingTag() const { return CurrentHeading().Tag; }
  const std::string& HeadingTagAdjusted() const { return CurrentHeading().TagAdjusted; }
  const std::string& HeadingIndicators() const { return CurrentHeading().Indicators; }
  bool HeadingComplete() const { return CurrentHeading().Complete; }
  bool HeadingAuthorityRecordConnectionResource() const {
    return CurrentHeading().AuthorityRecordConnectionResource;
  }
  bool HeadingAuthorityRecordNationalLevel() const { return CurrentHeading().AuthorityRecordNationalLevel; }
  bool HeadingGeographicFollows() const { return CurrentHeading().GeographicFollows; }
  std::int16_t HeadingRelatedProblem() const { return CurrentHeading().RelatedProblem; }
  std::int32_t HeadingDirectoryPointer() const { return CurrentHeading().DirectoryPointer; }
  const std::string& HeadingRaw() const { return CurrentHeading().Raw; }
  const std::string& HeadingIndirect() const { return CurrentHeading().Indirect; }
  const std::string& HeadingIndirectForm() const { return CurrentHeading().IndirectForm; }
  const std::string& HeadingSubfieldV() const { return CurrentHeading().SubfieldV; }
  const std::string& HeadingAuthorityCodes() const { return CurrentHeading().AuthorityCodes; }
  const std::string& HeadingBibliographicCodes() const { return CurrentHeading().BibliographicCodes; }
  const std::string& HeadingAuthorityRecordNumber() const { return CurrentHeading().AuthorityRecordNumber; }
  const std::string& HeadingShsCode() const { return CurrentHeading().ShsCode; }
  const std::string& HeadingConnectionName() const { return CurrentHeading().ConnectionName; }
  const std::string& HeadingAuthorityRecordConnectionName() const { return CurrentHeading().ConnectionName; }
  // The stored record, converted to CharacterSetOut when that is set and the current
  // connection's set is another.
  std::string HeadingAuthorityRecord();
  std::string HeadingNormalized();
  bool HeadingProbablyOK() const;
  std::string HeadingRelatedProblemText(std::int16_t Problem, bool LongForm) const;

  // ---- Progress label (verification_class_utf8_label.cpp) -----------------------------------
  // A label ("L", its caption) or a text box ("T", its text); any other control raises 380
  // (source "Tolbin") and is kept, so that nothing is written until a label or text box comes.
  platform::Control* CommunicationLabel() const { return communicationLabel_; }
  void setCommunicationLabel(platform::Control* control);
  bool CommunicationLabelActive() const { return communicationLabelActive_; }
  void setCommunicationLabelActive(bool v) { communicationLabelActive_ = v; }

  // ==== Verification driver, motion-picture title checks, debugging dump ====================
  // ---- Driver (verification_class_utf8_driver.cpp) ------------------------------------------
  // Verifies the record taken in by setMarcRecordIn: the heading table then holds its entries.
  // Without a record raises comErrorNumber(1014) "No MARC record" and changes nothing.
  void VerifyMarcRecord();

 private:
  // Moves to the next field to analyse (false when the record is exhausted); the walk adds the
  // motion-picture title entries itself.
  bool NextFieldOfInterest();
  // Sets the two duplicate flags of a national authority record.
  void SetDuplicateFlags();
  // True when the heading type of the record's first 1XX has its duplicate switch on.
  bool HeadingTypeIgnoresDuplicates();
  // The 245 check of the current field at `position`; appends a title entry on a hit.
  bool CheckTitleAsMotionPicture(std::int16_t position);
  void AddTitleEntry(std::int16_t position, const std::string& tag, std::int16_t found,
                     const std::string& authorityRecord, const std::string& authorityRecordNumber);
  // Entries that only an alternative authority record answered read "w" with that record.
  void SettleAlternativeRecords();

  // ---- Motion-picture title checks (verification_class_utf8_motion_picture.cpp)
  void PrepareMotionPictureChecks();
  // 1: the title heading is used in bibliographic records, 2: an authority record holds it, 3: both.
  std::int16_t SearchTitleAsMotionPicture(std::string& authorityRecord, std::string& authorityRecordNumber);
  bool VerifyAddedTitleAsMotionPicture(HeadingEntry& entry);
  // True when a 130, 630 or 730 of the record is the motion-picture heading of the title (its
  // normalized form): the title itself followed by the qualifier "(Motion picture", with or
  // without the qualifier's further words.
  bool CarriesMotionPictureHeading(const std::string& normalizedTitle);
  // 2 when a film record entered under the title exists, else 0.
  std::int16_t FindMotionPictureTitleRecord(const std::string& tag, const std::string& indicators,
                                            const std::string& headingText);
  // The reader of the first connection when it is of type "V"; null otherwise.
  TolbinerClass7* FirstVoyagerReader();

  // ---- Debugging dump (verification_class_utf8_debug.cpp)
  // Starts the debugging file anew with its header at the present time.
  void StartDebugFileForRecord() const;
  void WriteDebugRecordDump();

  // ---- Driver state
  std::string localSubfield5Marker_;
  std::int16_t localSubfield5MarkerLength_ = 0;
  std::int16_t nextFieldPosition_ = -1;  // -1 before the first field of the walk
  std::int16_t currentFieldPosition_ = -1;  // tag, indicators and text: with the field analysis
  bool motionPictureTitleCheck245_ = false;
  bool motionPictureTitleCheck740_ = false;

 public:
  // ==== End of the driver block ============================================================

 private:
  friend struct VerificationClassUtf8TestAccess;

  // ---- Intake helpers (verification_class_utf8.cpp)
  std::string NormalizeFieldKeepComma(const std::string& fieldText);
  void ResetRecordValues();

  // ---- Settings (verification_class_utf8_settings.cpp)
  void ReadSeriesTreatment(std::string value);
  void ReadConnectionSettings();
  void WriteDebugLine(const std::string& line) const;
  std::string DebugFile() const { return debugPath_ + debugFileName_; }

  // ---- Lists (verification_class_utf8_switches.cpp)
  void setFollowNationalSeries(std::size_t which, std::int16_t v);
  void setTagList(std::string& member, const std::string& v, std::string_view property);
  template <typename F>
  void ForEachRecordObject(F f) {
    f(recordObject_);
    f(authorityWorkRecord_);
    f(secondWorkRecord_);
  }

  // ---- Connections (verification_class_utf8_connections.cpp)
  ConnectionEntry& CurrentEntry();
  const ConnectionEntry& CurrentEntry() const;
  ConnectionResource& CurrentResource();
  const ConnectionResource& CurrentResource() const;
  // Hands each unlocked entry's values to its reader once (at the start of a verification).
  void SetUpConnections();

  // ---- Progress label (verification_class_utf8_label.cpp)
  void CommunicationLabelShow(const std::string& text);

  // ---- Place names (verification_class_utf8_places.cpp)
  // The qualifier form of a larger place in the record object's output set; nothing when the
  // place has no row or does not begin with a letter.
  std::optional<std::string> PlaceAbbreviation(const std::string& place);
  std::int16_t StripGeographicFeatureWord(const std::string& name, std::string& stripped) const;

  // ---- Indirect geographic look-up (verification_class_utf8_indirect.cpp)
  // The first authority record of the connections whose 781 index entry equals the normalized
  // form and whose 008/11 is the subject system code; "" when none.
  void SearchIndirectGeographic(const std::string& normalizedForm, std::string& authorityRecord,
                                const std::string& subjectSystemCode);
  void SearchIndirectGeographicOneConnection(const std::string& normalizedForm, ConnectionEntry& connection,
                                             std::string& authorityRecord, const std::string& subjectSystemCode);

  // ---- Role templates and heading text helpers (verification_class_utf8_templates.cpp)
  static std::string SubfieldTemplateForTag(const std::string& tag, bool withSubdivisions, bool nameTitle,
                                            bool authority);
  std::string JoinHeadingPart(const std::string& heading, const std::string& part, const std::string& role) const;
  std::string AppendSubfield(const std::string& text, const std::string& code, const std::string& value) const;
  // The text without any subfield of the delimiter + code given.
  static std::string RemoveSubfield(std::string text, const std::string& delimiterAndCode);
  void DropFinalFullStop(std::string& text);
  // Rewrites a 490 field text as a series heading: delimiter "a", the title, and when there is
  // numbering " ; ", delimiter "v" and the numbering.
  void NormalizeSeriesStatement(std::string& text);

  // ---- Heading decomposition (verification_class_utf8_decompose.cpp)
  // Turns the record object's current field into the heading forms it searches, appended to
  // the table; `resultIndex` receives the entry whose raw heading ends with a subfield of the
  // stop code.
  void NOBH(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound, const std::string& stopCode,
            bool holdPlaces, std::int16_t& resultIndex, bool stopAfterPlace);
  // The places named in $c of a corporate or meeting name, searched as geographic names and,
  // failing that, as corporate names.
  void AddPlaceFormsFromC(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                          const std::string& placeText, const std::string& fieldTag,
                          const std::string& subjectSystem, const std::string& sourceCode,
                          const std::string& indirectMarker);

  // ---- Heading text tests (verification_class_utf8_text_tests.cpp)
  // True when the two field texts differ only in $v against $x coding of a subdivision.
  bool SubjectVXEquivalent(const std::string& heading, const std::string& authority);
  // True when the heading equals the authority form once brackets, closing punctuation and a
  // full stop before a title are set aside.
  bool TextsMatchIgnoringBrackets(std::string heading, std::string authority) const;
  static bool SubjectSystemsAgree(const std::string& system1, const std::string& system2,
                                  const std::string& code1, const std::string& code2);
  static std::string NameKindForTag(const std::string& tag);

  // ---- Comparison with an authority record (verification_class_utf8_compare.cpp)
  // Decides what the authority record in AuthorityWorkRecord means for the entry; kind "1", "4"
  // or "5" is the field family that matched. May rewrite TagAdjusted, Indicators and Raw.
  void CompareHeadingWithAuthorityRecord(HeadingEntry& entry, std::string& code, const std::string& kind,
                                         bool& typeMismatch, const std::string& characterSet, std::string& codes,
                                         bool& nationalLevel);
 public:
  // True when a 670 of the found record cites the verified record's title words in order.
  bool SearchCompareBibToAuthorityIsNonUniqueOK();

 private:
  // ---- Series practices (verification_class_utf8_series.cpp)
  // The local, DPCC and Library of Congress values of a practice tag (642, 644, 645, 646); any
  // other tag leaves the outputs as they were.
  static void GetSeriesPractices(Utf8MarcRecordClass& record, const std::string& tag, std::string& local,
                                 std::string& dpcc, std::string& dlc);
  // The marks of a series authority record held in `record` for a heading searched under the tag.
  SeriesMarks EvaluateSeriesPractices(Utf8MarcRecordClass& record, const std::string& tagAdjusted);
  // The numbering check of the acceptance path: "" (no answer), "?", "0" or the example.
  std::string SeriesNumberingAnswer(Utf8MarcRecordClass& record, const HeadingEntry& entry,
                                    const SeriesMarks& marks);
  void CompareSeriesNumbering(const std::string& headingPattern, const std::string& tagAdjusted,
                              std::string& example, const std::string& local642, const std::string& rawV);

  // ---- Heading against a linked bibliographic record (verification_class_utf8_linked_bib.cpp)
  // Compares the entry with the fields of the record in SecondWorkRecord: code "+" (a field of
  // the heading's kind carries it), "?" (another kind) or ""; codeText the record's leader/18
  // ("?" for the fill character, "_" for a blank). The kind, flag and set are the callers' and
  // unused.
  void CompareHeadingWithLinkedBibRecord(const HeadingEntry& entry, std::string& code, const std::string& kind,
                                         bool typeMismatch, const std::string& characterSet,
                                         std::string& codeText);

  // ---- Geographic subdivision forms (verification_class_utf8_geographic.cpp)
  void FixUpZ(std::vector<HeadingEntry>& table, std::int16_t& current, std::int16_t& bound, std::string& larger,
              std::string& smaller, std::string& indicators, const std::string& subjectSystem,
              const std::string& sourceCode, bool& placeHandled, std::string& indirectMarker,
              const std::string& normalizedHeading);
  std::int16_t SearchForm(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                          const OneFormSearch& form);
  void WriteDebug(const std::string& line) const {
    if (debugOn_) WriteDebugLine(line);
  }

  // ---- Authority record headings (verification_class_utf8_authority.cpp) -------------------
  // The record object's current field of an authority record turned into heading entries of
  // the record's table, each searched at once.
  void VerifyAuthorityField();
  void BuildAuthorityHeadings(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound);
  // Appends the offered heading unless its role or an equal earlier entry rules it out (then
  // `equalIndex` names that entry); `raw` is given back as it came.
  void AddAuthorityHeadingEntry(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                                const std::string& item, std::string& previousItem, std::string& tag,
                                const std::string& indicators, const std::string& heading, const std::string& shs,
                                const std::string& shsCode, std::string& raw, const std::string& status,
                                bool complete, const std::string& useCode, const std::string& indirect,
                                const std::string& subfieldV, std::int16_t& equalIndex);

  // ---- Authority heading search (verification_class_utf8_authority_search.cpp) -------------
  // Runs search on each connection of type "V" in order, each with its own result sets in place
  // (kept back in the connection after, also when the search throws), until found, asked after
  // every connection, answers true.
  void SearchConnectionsInOrder(const std::function<void(ConnectionEntry&, std::int16_t&)>& search,
                                const std::function<bool(const ConnectionEntry&)>& found);
  void SearchAuthorityHeading(HeadingEntry& entry);
  void SearchAuthorityHeadingInConnection(HeadingEntry& entry, ConnectionEntry& connection,
                                          std::int16_t& connectionNumber);
  // The same with the ReturnMultipleProblemRecords switch given (its getter always reads False).
  void SearchAuthorityHeadingInConnection(HeadingEntry& entry, ConnectionEntry& connection,
                                          std::int16_t& connectionNumber, bool returnMultiple);
  // The three passes over one table set's HEADING rows.
  void AuthorityTableSearch(HeadingEntry& entry, ConnectionEntry& connection, const std::string& prefix,
                            AuthoritySearchState& state);
  void AuthorityRowWalk(HeadingEntry& entry, ConnectionEntry& connection, const std::string& prefix,
                        AuthoritySearchState& state, const SearchRows& rows, bool acceptAlternatives);
  // The authority records of one HEADING row; true when one of them decided the entry.
  bool AuthorityReferences(HeadingEntry& entry, ConnectionEntry& connection, const std::string& prefix,
                           AuthoritySearchState& state, const std::string& headingId, bool& alternative);

  // ---- Authority heading comparison (verification_class_utf8_authority_compare.cpp) --------
  // The found authority record in SecondWorkRecord: result "" (no match), "1", "4", "5" or "!";
  // family "1", "4" or "5" (unchanged when not decided); codes the record's 008/10.
  void CompareWithAuthorityRecord(const HeadingEntry& entry, std::string& result, std::string& family,
                                  bool& alternative, std::string& codes);
  // The found bibliographic record in SecondWorkRecord: result "!" or "S" when it uses the
  // heading as an access point, else unchanged.
  void CompareWithBibliographicRecord(const HeadingEntry& entry, std::string& result);
  // True when the found record's established heading is a name/subject duplicate that the
  // record under verification exempts.
  bool NameSubjectDuplicateExempted(Utf8MarcRecordClass& found, const std::string& delimiter);

  // Name/subject duplicate exemptions of the authority record under verification.
  bool ignoreDuplicatesAsNameRecord_ = false;
  bool ignoreDuplicatesAsSubjectRecord_ = false;

  // ---- Heading table (verification_class_utf8_headings.cpp)
  const HeadingEntry& CurrentHeading() const;
  // Appends a cleared entry (the bound grows by 5 when full) and returns it.
  HeadingEntry& AddHeadingEntry();
  void ResetHeadingTable();
  void setHeadingIndexChecked(std::int16_t v, std::string_view property);

  // ---- Record under verification
  std::string marcRecordIn_;
  std::string marcRecordNumber_;
  std::string marcRecordFormat_;
  Utf8MarcRecordClass recordObject_;
  Utf8MarcRecordClass authorityWorkRecord_;
  Utf8MarcRecordClass secondWorkRecord_;
  std::string currentTagsOfInterest_;
  bool recordIsPcc_ = false;
  std::string authoritySubjectSystem_;
  std::string authoritySubjectConventions_;
  std::string authorityHeadingUse_ = "0";
  std::string mainEntryTag_;
  std::string mainEntryIndicators_;
  std::string mainEntryText_;
  std::string storedUniformTitle_;  // the 240 as the decomposition prepared it
  std::string recordPublisherNames_;

  // ---- Constants of construction
  std::string subfieldMarkers_;  // delimiter + code for each of kMarkerCodes, in order
  std::string quoteCharacters_;
  platform::Dictionary<std::int16_t> subdivisionCache_;

  // ---- Debugging and settings
  bool debugOn_ = false;
  std::string debugFileName_;
  std::string debugPath_;
  std::string firstOrderDivisionNames_;
  bool settingsAreAutomatic_ = false;
  bool retrieveRecordsNative_ = false;

  // ---- Switches
  bool ignorePersonalIndicator12Difference_ = false;
  bool ignoreSubjectVXDifference_ = false;
  bool addSubfield5To642_ = false;
  bool addSubfield5To644_ = false;
  bool addSubfield5To645_ = false;
  bool addSubfield5To646_ = false;
  bool ignoreMeSHGeographicAuthorityRecords_ = false;
  bool testLocalSeriesTracingPracticeAgainstPcc_ = false;
  bool reportAllPccTracingProblems_ = false;
  bool ignoreAuthority4xxForInitials_ = false;
  bool max25BibsPerAuthority4xx_ = false;
  bool treatFormGenreAsTopical_ = false;
  bool returnMultipleProblemRecords_ = false;
  bool ignoreNameSubjectDuplicateNameTitle_ = false;
  bool ignoreNameSubjectDuplicatePersonal_ = false;
  bool ignoreNameSubjectDuplicateCorporateConference_ = false;
  bool ignoreNameSubjectDuplicateUniformTitle_ = false;
  bool ignoreNameSubjectDuplicateGeographic_ = false;
  bool ignoreNonRoman4xxFields_ = false;
  std::array<std::int16_t, 4> followNationalSeries_{};

  // ---- Lists and codes
  std::string bibliographicTagsOfInterest_;
  std::string authorityTagsOfInterest_;
  std::string subjectIndicatorsOfInterest_;  // stored form
  std::string defaultForNameSubjects_;       // stored form
  std::string equivalentFor6xxInd4_;
  std::string characterSetIn_;
  std::string characterSetOut_;
  std::string nucCode_ = "NONE";
  bool motionPicture740Check_ = false;  // set by a NucCode beginning "QZ"
  std::string fldOrderFolder_;
  std::vector<LcshNoHistoryEntry> lcshNoHistory_;

  // ---- Connections: slot 0 holds none; the vector is empty before the first ConnectionAdd
  std::vector<ConnectionEntry> connections_;
  std::int16_t connectionCount_ = 0;
  std::int16_t connectionIndex_ = 0;
  std::array<std::int16_t, 4> resultSets_{};

  // ---- Heading table: entries 0 to headingLast_ of an array of headingBound_ + 1 slots
  std::vector<HeadingEntry> headings_;
  std::int16_t headingLast_ = -1;
  std::int16_t headingBound_ = 0;
  std::int16_t headingIndex_ = 0;
  // Entries 0 to keyIndexedLast_ of headings_ by their search key and alternate key, for the
  // look for an earlier heading of the same key (GoOneBib). Entries appended later join at the
  // next look; a change of an indexed entry's keys or of the table's length forgets the index.
  std::unordered_map<std::string, std::vector<std::int16_t>> headingKeyIndex_;
  std::int16_t keyIndexedLast_ = -1;
  bool headingKeyIndexOn_ = true;  // off: every entry is compared (tests)
  const std::vector<std::int16_t>& EarlierHeadingsWithKey(const std::string& key);
  void ForgetHeadingKeyIndex();
  std::unique_ptr<Utf8MarcRecordClass> conversionRecord_;  // converts found records for callers
  HeadingFormSearcher* formSearcher_ = nullptr;             // the search of one form

  // ---- Progress label
  platform::Control* communicationLabel_ = nullptr;
  std::string labelKind_;
  bool labelSet_ = false;
  bool communicationLabelActive_ = false;

  // ==== Authority search of bibliographic headings (verification_class_utf8_search*.cpp) ======
 public:
  // The read-only run caches of the search (rows of repeated statements, retrieved records), one
  // per connection and table set; on by default. Turning them off empties them.
  bool RunCachesOn() const { return runCachesOn_; }
  void setRunCachesOn(bool v);

 private:
  // ---- One heading form (verification_class_utf8_search.cpp)
  void GoOneBib(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                const std::string& templateEntry, std::string& previousTemplate, const std::string& tag,
                const std::string& indicators, const std::string& normalized, const std::string& shs,
                const std::string& shsCode, std::string& raw, const std::string& status, bool complete,
                const std::string& useCode, const std::string& indirect, std::int16_t& flag,
                std::int16_t specialCase, const std::string& subfieldV, std::string& without,
                std::int16_t& seenHeadingIndex, bool history, bool formSubdivision, const std::string& indirectForm,
                bool geographicFollows);
  // The tag and indicators of the field under analysis (the record object's current field when no
  // analysis named one; the form's own otherwise).
  std::string FieldUnderAnalysisTag(const std::string& formTag);
  std::string FieldUnderAnalysisIndicators(const std::string& formIndicators);

  // ---- The entry in the connections (verification_class_utf8_search_connections.cpp)
  void SearchBibHeading(HeadingEntry& entry);
  void SearchBibHeadingVariant(HeadingEntry& entry, ConnectionEntry& connection, int fuzziness);
  void PrepareHeadingSearch(ConnectionEntry& connection, HeadingEntry& entry, HeadingSearchState& state);
  void TitleLookUp(HeadingEntry& entry, ConnectionEntry& connection);

  // ---- Heading table (verification_class_utf8_search_table.cpp)
  void SearchHeadingTable(HeadingSearchState& state, ConnectionEntry& connection, HeadingEntry& entry,
                          ReferenceCandidates& candidates, int fuzziness);
  void VSubroutine(HeadingSearchState& state, ConnectionEntry& connection, HeadingEntry& entry,
                   ReferenceCandidates& candidates, int fuzziness, const SearchRows& rows);
  // The reference loop over AUTH_HEADING rows; true when a decision ends the walk.
  bool ReferenceLoop(HeadingSearchState& state, ConnectionEntry& connection, HeadingEntry& entry,
                     ReferenceCandidates& candidates, int fuzziness, const SearchRows& references);

  // ---- Subdivisions (verification_class_utf8_search_subdivisions.cpp)
  void SearchSubdivisionPair(HeadingSearchState& state, ConnectionEntry& connection, HeadingEntry& entry);
  void SearchLastSubdivision(HeadingEntry& entry, std::int16_t position, ConnectionEntry& connection,
                             const std::string& headingType, std::string& subdivisionResult,
                             std::string& geographic, std::string& subdivisionId, std::string& authorityId,
                             const std::string& prefix, std::string& subdivisionRecord, bool& referenceOnly,
                             std::string& headingId, std::string& staffBibs, std::string& topicalRecord,
                             std::string& kind);
  void SearchSubdivisionTable(HeadingEntry& entry, ConnectionEntry& connection, const std::string& code1,
                              const std::string& text1, const std::string& code2, const std::string& text2,
                              bool& done, const std::string& headingType, std::string& result,
                              std::string& geographic, std::string& subdivisionId, std::string& authorityId,
                              const std::string& prefix, std::string& record, std::string& remainder);
  bool IsMatchingSubdivisionRecord(Utf8MarcRecordClass& record, const std::string& code1, const std::string& text1,
                                   const std::string& code2, const std::string& text2);
  void SetSubdivisionGeographicCodes(HeadingEntry& entry, const SubdivisionCacheEntry& cached, std::string& result,
                                     std::string& geographic);

  // ---- Statements, run caches, heading types (verification_class_utf8_search_run_cache.cpp)
  // The heading-type letter of the entry's ShsCode
  // ("z" when the database has none), from HeadingTypeCache or the connection's HEADING_TYPE rows.
  std::string HeadingTypeForShsCode(const std::string& prefix, ConnectionEntry& connection, const HeadingEntry& entry);
  // Runs a statement through the connection's prepared-once path (its values bound) and returns
  // all its rows up to the first whose column 1 is empty; columns whose bit (1 << (column - 1))
  // is set in hexColumns are decoded from hexadecimal. From the run cache when it is on.
  std::shared_ptr<const SearchRows> QueryRows(ConnectionEntry& connection, const std::string& sql,
                                              const std::vector<SqlInput>& inputs, std::uint32_t hexColumns = 0);
  // A record ("A" authority, else bibliographic) of the table set of `prefix` ("" or the
  // connection's own prefix: its reader), from the run cache when it is on.
  std::string RetrieveConnectionRecord(ConnectionEntry& connection, const std::string& prefix,
                                       const std::string& recordId, const std::string& recordType);
  // The reader of a table set of the connection: its own, or one on its handles for a resource.
  TolbinerClass7& ReaderForPrefix(ConnectionEntry& connection, const std::string& prefix);
  // Statements executed by the connection's readers (its own and its resources').
  std::int64_t ConnectionStatementsExecuted(const ConnectionEntry& connection) const;
  HeadingRunCache& RunCache(const ConnectionEntry& connection);
  // Drops the connection's run cache and its resource readers (before its reader goes, since they
  // run on its handles).
  void ForgetSearchReaders(const ConnectionEntry& connection);

  bool runCachesOn_ = true;
  std::unordered_map<const TolbinerClass7*, HeadingRunCache> runCaches_;
  std::vector<std::pair<std::string, std::string>> headingTypeCache_;  // HeadingTypeCache
  std::vector<SubdivisionCacheEntry> subdivisionEntries_;             // numbered from 1 by the dictionary
  std::map<std::pair<const TolbinerClass7*, std::string>, std::unique_ptr<TolbinerClass7>> prefixReaders_;

  // ---- Series authority candidates (verification_class_utf8_series_candidates.cpp)
  // One series authority record that may stand behind a series statement.
  struct SeriesCandidate {
    std::string AuthorityRecord;
    std::string ControlNumber;
    std::string FieldText;  // the 1XX or 4XX field that matched
    std::string FieldTag;
    std::string FieldIndicators;
    std::string FieldNormalized;
    std::string NationalNumber;     // normalized; "" unless national
    std::string PublisherNames643;  // normalized 643 fields, joined by line feeds
    std::string Numbering642;       // 642 field texts, joined by line feeds
    bool HasQualifier = false;
    bool FromTitleSearch = false;
    bool IsNational = false;
  };
  // Fills seriesCandidates_ (the caller empties it) with the series authority records of the first
  // connection whose authorized or see-from heading carries the normalized title.
  void FindSeriesAuthorityCandidates(std::int16_t& resultSetA, std::int16_t& resultSetB, Utf8MarcRecordClass& record,
                                     const std::string& heading, const std::string& numbering);
  // Adds the authority record held in `record` when it is a series candidate for the heading.
  bool AddSeriesAuthorityCandidate(bool foundAs1xx, bool foundAs4xx, Utf8MarcRecordClass& record,
                                   const std::string& heading);
  // A 490 heading not found: the traced series authority record of its statement, if any, marks
  // the table's last entry.
  void AddTracedSeriesAuthority(std::vector<HeadingEntry>& table, std::int16_t last, const std::string& statement);
  std::vector<SeriesCandidate> seriesCandidates_;  // candidates 1 to the count; slot 0 unused
  std::int16_t seriesCandidateCount_ = 0;
  std::int16_t seriesCandidateBound_ = 0;

  // ---- Bibliographic field analysis (verification_class_utf8_bib_field.cpp)
  // Decomposes the record object's current field and copies the kept forms to the heading table.
  void VerifyBibliographicField();
  // True when a subject authority record reached through the heading has a 450 with a $z whose
  // normalized text is the key.
  bool PlaceFormIsSubjectSeeFrom(const std::string& searchKey, ConnectionEntry& connection);
  std::string currentFieldTag_;
  std::string currentFieldIndicators_;
  std::string currentFieldText_;
  // Work tables of one field; their storage is kept from field to field.
  std::vector<HeadingEntry> mainWork_;
  std::int16_t mainWorkLast_ = -1;
  std::int16_t mainWorkBound_ = 0;
  std::vector<HeadingEntry> scratchWork_;
  std::int16_t scratchWorkLast_ = -1;
  std::int16_t scratchWorkBound_ = 0;
};
