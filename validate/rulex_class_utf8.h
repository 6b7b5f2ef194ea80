#pragma once
// RulexClassUtf8: the validation object. One object per run; it is handed every record, checks
// it against the tag tables and rules of the validation configuration and leaves two message
// lists (errors and changes) for its caller.
//
// The implementation is split by concern into validate/rulex_class_utf8_<concern>.cpp; each
// block of members below names its file.

#include <sql.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "platform/dictionary.h"
#include "platform/ui.h"
#include "validate/config_tags.h"
#include "validate/rules/rule_store.h"
#include "validate/rules/special_test_port.h"
#include "validate/url_fetcher.h"

class TolbinerClass7;

// One entry of the error list or of the change list.
struct ValidationMessage {
  std::int16_t RuleNumber = 0;
  std::string Tag;  // 3 characters
  std::int16_t Offset = 0;
  std::int16_t Length = 0;
  std::int16_t SeverityCode1 = 0;
  std::int16_t SeverityCode2 = 0;
  std::string Text;
  std::string OperatorCorrection;
};

// One entry of a characters-not-wanted list.
struct CharacterNotWantedEntry {
  std::string Kind;       // "D", "X", "U" or "L"
  std::string Character;  // the octets sought in the record
  std::string Display;    // names the character in messages
  std::string Replacement;
  std::string Tags;       // "{...}" as written, or empty
  bool MinusMark = false;
};

// One medium term of subfield $h: a line's preferred term or one of its variants.
struct SubfieldHCode {
  bool IsPreferred = false;
  std::string Bracketed;    // "[" + term + "]"
  std::string Opening;      // "[" + term
  std::string Replacement;  // variants: "[" + preferred term + "]"
};

// One entry of the coded-value list of the special tests.
struct CodedValue {
  std::int16_t Type = 0;  // 1 language codes, 2 country-of-publication codes
  std::string List;       // a code list of the tag tables
};

// Severities and operator correction of one built-in message.
struct InternalMessageSlot {
  std::int16_t SeverityCode1 = 0;
  std::int16_t SeverityCode2 = 0;
  std::string OperatorCorrection;
};

// The object is its own special-test port: the rule evaluator reaches the special tests through
// the port's members, which it implements (validate/special/).
class RulexClassUtf8 : public SpecialTestPort {
 public:
  static constexpr std::int16_t INTERR_Max = 59;
  static constexpr std::int16_t INTCHG_Max = 9;

  RulexClassUtf8();
  ~RulexClassUtf8();
  RulexClassUtf8(const RulexClassUtf8&) = delete;
  RulexClassUtf8& operator=(const RulexClassUtf8&) = delete;

  // ---- Special tests (validate/special/rulex_class_utf8_special_interface.cpp) ------------------
  // Each entry resets the outputs, runs kind MatchSpecType in its testing or correcting mode and
  // makes the record object's field of the call current again. A kind without a routine for the
  // mode does nothing.
  void SpecialTest() override;
  void SpecialForce() override;
  std::int16_t RecordModified() const override { return m_iRecordModified; }
  void setMatchSpecTag(const std::string& v) override { m_sMatchSpecTag = v; }
  void setMatchSpecType(std::int16_t v) override { m_iMatchSpecType = v; }
  void setMatchSpecCode(const std::string& v) override { m_sMatchSpecCode = v; }
  std::int16_t TestResult() const override { return m_iTestResult; }
  std::string DllErrorMessageText() const override { return m_sDllErrorMessageText; }
  std::int16_t MatchSpecDigestion() const override { return m_iMatchSpecDigestion; }
  void setMatchSpecDigestion(std::int16_t v) override { m_iMatchSpecDigestion = v; }
  std::int16_t DllErrorMessageLength() const override { return m_iDllErrorMessageLength; }
  std::int16_t DllErrorMessageOffset() const override { return m_iDllErrorMessageOffset; }
  std::string DllErrorMessageTag() const override { return m_sDllErrorMessageTag; }
  std::int16_t DllErrorMessageSeverityCode1() const override { return m_iDllErrorMessageSeverityCode1; }
  std::int16_t DllErrorMessageSeverityCode2() const override { return m_iDllErrorMessageSeverityCode2; }
  // Coded values: CodedValueType and CodedValueList raise 380 (source "RulexDLL") before the
  // first CodedValueNew, and CodedValueType for a type other than 1 or 2.
  void CodedValueNew() override;
  void setCodedValueType(std::int16_t v) override;
  void setCodedValueList(const std::string& v) override;
  // Extra texts for the "%%" places of rule messages; a selection outside 0..count-1 raises 380.
  std::string ExtraErrorInfoText() const override;
  std::int16_t ExtraErrorInfoCount() const override { return iExtraErrorInfoLast; }
  std::int16_t ExtraErrorInfoNumber() const { return m_iExtraErrorInfoNumber; }
  void setExtraErrorInfoNumber(std::int16_t v) override;
  void ClearExtraErrorInfo() override { iExtraErrorInfoLast = 0; }
  std::string DllChangeMessageText() const override { return m_sDllChangeMessageText; }
  std::int16_t DllChangeMessageOffset() const override { return m_iDllChangeMessageOffset; }
  std::int16_t DllChangeMessageLength() const override { return m_iDllChangeMessageLength; }
  std::string DllChangeMessageTag() const override { return m_sDllChangeMessageTag; }

  // ---- Messages (rulex_class_utf8_messages.cpp) --------------------------------------------
  std::int16_t ErrorMessageCount() const { return m_iErrorMessageLast; }
  std::int16_t ErrorMessage() const { return m_iErrorMessageSelected; }
  // Selects entry i (0-based); raises 380 outside the list.
  void setErrorMessage(std::int16_t i);
  std::int16_t ErrorMessageRuleNumber() const { return m_oSelectedError.RuleNumber; }
  const std::string& ErrorMessageTag() const { return m_oSelectedError.Tag; }
  std::int16_t ErrorMessageOffset() const { return m_oSelectedError.Offset; }
  std::int16_t ErrorMessageLength() const { return m_oSelectedError.Length; }
  std::int16_t ErrorMessageSeverityCode1() const { return m_oSelectedError.SeverityCode1; }
  std::int16_t ErrorMessageSeverityCode2() const { return m_oSelectedError.SeverityCode2; }
  const std::string& ErrorMessageText() const { return m_oSelectedError.Text; }
  const std::string& ErrorMessageOperatorCorrection() const { return m_oSelectedError.OperatorCorrection; }
  std::int16_t ChangeMessageCount() const { return m_iChangeMessageLast; }
  std::int16_t ChangeMessage() const { return m_iChangeMessageSelected; }
  void setChangeMessage(std::int16_t i);
  std::int16_t ChangeMessageRuleNumber() const { return m_oSelectedChange.RuleNumber; }
  const std::string& ChangeMessageTag() const { return m_oSelectedChange.Tag; }
  std::int16_t ChangeMessageOffset() const { return m_oSelectedChange.Offset; }
  std::int16_t ChangeMessageLength() const { return m_oSelectedChange.Length; }
  std::int16_t ChangeMessageSeverityCode1() const { return m_oSelectedChange.SeverityCode1; }
  std::int16_t ChangeMessageSeverityCode2() const { return m_oSelectedChange.SeverityCode2; }
  const std::string& ChangeMessageText() const { return m_oSelectedChange.Text; }

  // ---- Record intake and output (rulex_class_utf8_intake.cpp) ------------------------------
  // The record as the record object last loaded it.
  const std::string& MarcRecordIn() const { return m_oMarcRecord.MarcRecordIn(); }
  // Checks the record string's structure and loads it; raises 0x80040000 + n for a bad record.
  void setMarcRecordIn(const std::string& record);
  // The rebuilt record when it was modified, else the record as loaded.
  std::string MarcRecordOut();
  bool MarcRecordModified() const { return m_bRecordModified; }
  void setMarcRecordModified(bool) {}
  const std::string& MarcRecordNumber() const { return m_sMarcRecordNumber; }
  const std::string& MarcRecordFormat() const { return m_sMarcRecordFormat; }

  // ---- Configuration properties (rulex_class_utf8_configuration.cpp) -----------------------
  // Folders are stored with "/" separators and a trailing "/"; an empty value stays empty.
  const std::string& TagTablePath() const { return m_sTagTablePath; }
  void setTagTablePath(const std::string& value);
  const std::string& TagTableParentPath() const { return m_sTagTableParentPath; }
  const std::string& MasterCfgPath() const { return m_sMasterCfgPath; }
  const std::string& TagTableFormat() const { return m_sTagTableFormat; }
  // "" or "V"; anything else raises 380.
  void setTagTableFormat(const std::string& value);
  const std::string& ConfigurationFilePath() const { return m_sConfigurationFilePath; }
  // Also hands the folder to both record objects as their field-order folder.
  void setConfigurationFilePath(const std::string& value);
  const std::string& CompressedTagTablePath() const { return m_sCompressedTagTablePath; }
  void setCompressedTagTablePath(const std::string& value);
  const std::string& TableNamePrefix() const { return m_sTableNamePrefix; }
  void setTableNamePrefix(const std::string& value);
  // Lent ODBC handles for the object's own database reader.
  SQLHANDLE EnvironmentHandle() const { return m_hEnvironment; }
  void setEnvironmentHandle(SQLHANDLE h) {
    m_hEnvironment = h;
    m_oStandardNumberRows.clear();
  }
  SQLHANDLE DatabaseHandle() const { return m_hDatabase; }
  void setDatabaseHandle(SQLHANDLE h) {
    m_hDatabase = h;
    m_oStandardNumberRows.clear();
  }
  bool ConfigurationLoaded() const { return m_bConfigurationLoaded; }
  const std::string& SupplementaryAuthConfigFile() const { return m_sSupplementaryAuthConfigFile; }
  void setSupplementaryAuthConfigFile(const std::string& v);
  const std::string& SupplementaryBibConfigFile() const { return m_sSupplementaryBibConfigFile; }
  void setSupplementaryBibConfigFile(const std::string& v);
  const std::string& SupplementaryHoldConfigFile() const { return m_sSupplementaryHoldConfigFile; }
  void setSupplementaryHoldConfigFile(const std::string& v);

  // ---- Settings: switches that only store (rulex_class_utf8_properties.cpp for the rest) ----
  bool TestLeader() const { return TestLeader_; }
  void setTestLeader(bool v) { TestLeader_ = v; }
  bool Test006() const { return Test006_; }
  void setTest006(bool v) { Test006_ = v; }
  bool Test007() const { return Test007_; }
  void setTest007(bool v) { Test007_ = v; }
  bool Test008() const { return Test008_; }
  void setTest008(bool v) { Test008_ = v; }
  bool Test005() const { return Test005_; }
  void setTest005(bool v) { Test005_ = v; }
  bool TestFixedFields() const { return TestFixedFields_; }
  void setTestFixedFields(bool v) { TestFixedFields_ = v; }
  bool TestVariableFields() const { return TestVariableFields_; }
  void setTestVariableFields(bool v) { TestVariableFields_ = v; }
  bool TestIndicators() const { return TestIndicators_; }
  void setTestIndicators(bool v) { TestIndicators_ = v; }
  bool TestSubfields() const { return TestSubfields_; }
  void setTestSubfields(bool v) { TestSubfields_ = v; }
  bool TestCodedFields() const { return TestCodedFields_; }
  void setTestCodedFields(bool v) { TestCodedFields_ = v; }
  bool TestInitialArticles() const { return TestInitialArticles_; }
  void setTestInitialArticles(bool v) { TestInitialArticles_ = v; }
  bool TestSubjectsAgainst043() const { return TestSubjectsAgainst043_; }
  void setTestSubjectsAgainst043(bool v) { TestSubjectsAgainst043_ = v; }
  bool ReportObsolete() const { return ReportObsolete_; }
  void setReportObsolete(bool v) { ReportObsolete_ = v; }
  bool ReportAllObsolete() const { return ReportAllObsolete_; }
  void setReportAllObsolete(bool v) { ReportAllObsolete_ = v; }
  bool IncludeDateOfCreationInObsoleteMessages() const { return IncludeDateOfCreationInObsoleteMessages_; }
  void setIncludeDateOfCreationInObsoleteMessages(bool v) { IncludeDateOfCreationInObsoleteMessages_ = v; }
  bool ForceUndefinedFixedFieldsToBlank() const { return ForceUndefinedFixedFieldsToBlank_; }
  void setForceUndefinedFixedFieldsToBlank(bool v) { ForceUndefinedFixedFieldsToBlank_ = v; }
  bool Replace005IfRecordModified() const { return Replace005IfRecordModified_; }
  void setReplace005IfRecordModified(bool v) { Replace005IfRecordModified_ = v; }
  bool IgnoreEmpty005Field() const { return IgnoreEmpty005Field_; }
  void setIgnoreEmpty005Field(bool v) { IgnoreEmpty005Field_ = v; }
  bool MakeNoChange() const { return MakeNoChange_; }
  void setMakeNoChange(bool v) { MakeNoChange_ = v; }
  bool IgnoreNoncriticalNonfilingProblems() const { return IgnoreNoncriticalNonfilingProblems_; }
  void setIgnoreNoncriticalNonfilingProblems(bool v) { IgnoreNoncriticalNonfilingProblems_ = v; }
  bool TestAuthorityWAlsoAsCodedSubfield() const { return TestAuthorityWAlsoAsCodedSubfield_; }
  void setTestAuthorityWAlsoAsCodedSubfield(bool v) { TestAuthorityWAlsoAsCodedSubfield_ = v; }
  bool TestSeriesDuplication() const { return TestSeriesDuplication_; }
  void setTestSeriesDuplication(bool v) { TestSeriesDuplication_ = v; }
  bool RemoveDuplicateSeries() const { return RemoveDuplicateSeries_; }
  void setRemoveDuplicateSeries(bool v) { RemoveDuplicateSeries_ = v; }
  bool InsertCodesInto041() const { return InsertCodesInto041_; }
  void setInsertCodesInto041(bool v) { InsertCodesInto041_ = v; }
  bool TestBibliographicPunctuation() const { return TestBibliographicPunctuation_; }
  void setTestBibliographicPunctuation(bool v) { TestBibliographicPunctuation_ = v; }
  bool AdjustBibliographicPunctuation() const { return AdjustBibliographicPunctuation_; }
  void setAdjustBibliographicPunctuation(bool v) { AdjustBibliographicPunctuation_ = v; }
  bool AdjustBlankX00FirstIndicator() const { return AdjustBlankX00FirstIndicator_; }
  void setAdjustBlankX00FirstIndicator(bool v) { AdjustBlankX00FirstIndicator_ = v; }
  bool BibDupAllOwning() const { return BibDupAllOwning_; }
  void setBibDupAllOwning(bool v) { BibDupAllOwning_ = v; }
  bool TestForSubfieldsThatNormalizeToNothing() const { return TestForSubfieldsThatNormalizeToNothing_; }
  void setTestForSubfieldsThatNormalizeToNothing(bool v) { TestForSubfieldsThatNormalizeToNothing_ = v; }
  bool TestForBlankSubfieldCodes() const { return TestForBlankSubfieldCodes_; }
  void setTestForBlankSubfieldCodes(bool v) { TestForBlankSubfieldCodes_ = v; }
  bool TestLeadingSubfieldCode() const { return TestLeadingSubfieldCode_; }
  void setTestLeadingSubfieldCode(bool v) { TestLeadingSubfieldCode_ = v; }
  bool IgnoreExisting043Field() const { return IgnoreExisting043Field_; }
  void setIgnoreExisting043Field(bool v) { IgnoreExisting043Field_ = v; }
  // Off: the driver skips the punctuation test of authority records.
  bool TestAuthorityPunctuation() const { return TestAuthorityPunctuation_; }
  void setTestAuthorityPunctuation(bool v) { TestAuthorityPunctuation_ = v; }
  bool MoveIsbnsFrom024To020() const { return MoveIsbnsFrom024To020_; }
  void setMoveIsbnsFrom024To020(bool v) { MoveIsbnsFrom024To020_ = v; }
  bool CreateDuplicateISBNs() const { return CreateDuplicateISBNs_; }
  void setCreateDuplicateISBNs(bool v) { CreateDuplicateISBNs_ = v; }
  bool RemoveDuplicateISBNs() const { return RemoveDuplicateISBNs_; }
  void setRemoveDuplicateISBNs(bool v) { RemoveDuplicateISBNs_ = v; }
  bool RemoveDuplicateOclcNumbers() const { return RemoveDuplicateOclcNumbers_; }
  void setRemoveDuplicateOclcNumbers(bool v) { RemoveDuplicateOclcNumbers_ = v; }
  bool Series4XXBecomes8XX() const { return Series4XXBecomes8XX_; }
  void setSeries4XXBecomes8XX(bool v) { Series4XXBecomes8XX_ = v; }
  bool RetainSubfieldXInNew8XX() const { return RetainSubfieldXInNew8XX_; }
  void setRetainSubfieldXInNew8XX(bool v) { RetainSubfieldXInNew8XX_ = v; }
  bool IgnoreNonRoman4xxFields() const { return IgnoreNonRoman4xxFields_; }
  void setIgnoreNonRoman4xxFields(bool v) { IgnoreNonRoman4xxFields_ = v; }
  bool Create034From255() const { return Create034From255_; }
  void setCreate034From255(bool v) { Create034From255_ = v; }
  bool TestFixedFieldLength() const { return TestFixedFieldLength_; }
  void setTestFixedFieldLength(bool v) { TestFixedFieldLength_ = v; }
  bool TestAuthority670WithNoBForParens() const { return TestAuthority670WithNoBForParens_; }
  void setTestAuthority670WithNoBForParens(bool v) { TestAuthority670WithNoBForParens_ = v; }
  bool TestUrlsForParens() const { return TestUrlsForParens_; }
  void setTestUrlsForParens(bool v) { TestUrlsForParens_ = v; }
  bool ConvertLcshMapSubdivisions() const { return ConvertLcshMapSubdivisions_; }
  void setConvertLcshMapSubdivisions(bool v) { ConvertLcshMapSubdivisions_ = v; }
  bool Use655IndicatorsWherePossible() const { return Use655IndicatorsWherePossible_; }
  void setUse655IndicatorsWherePossible(bool v) { Use655IndicatorsWherePossible_ = v; }
  bool NoMapConversionForMapItself() const { return NoMapConversionForMapItself_; }
  void setNoMapConversionForMapItself(bool v) { NoMapConversionForMapItself_ = v; }
  bool SettingsAreAutomatic() const { return SettingsAreAutomatic_; }
  void setSettingsAreAutomatic(bool v) { SettingsAreAutomatic_ = v; }
  bool CommunicationLabelActive() const { return CommunicationLabelActive_; }
  void setCommunicationLabelActive(bool v) { CommunicationLabelActive_ = v; }
  // Balance, subfield $h and 041 switches: stored here, read by their tests.
  // Each write adds or removes its pair of the tested bracket characters
  // (rulex_class_utf8_balance.cpp).
  bool TestForUnmatchedParentheses() const { return TestForUnmatchedParentheses_; }
  void setTestForUnmatchedParentheses(bool v);
  bool TestForUnmatchedBrackets() const { return TestForUnmatchedBrackets_; }
  void setTestForUnmatchedBrackets(bool v);
  bool TestForUnmatchedBraces() const { return TestForUnmatchedBraces_; }
  void setTestForUnmatchedBraces(bool v);
  bool TestForUnmatchedNonfiling() const { return TestForUnmatchedNonfiling_; }
  void setTestForUnmatchedNonfiling(bool v) { TestForUnmatchedNonfiling_ = v; }
  bool TestSubfieldH() const { return TestSubfieldH_; }
  void setTestSubfieldH(bool v) { TestSubfieldH_ = v; }
  bool Test041RepeatabilityPattern() const { return Test041RepeatabilityPattern_; }
  void setTest041RepeatabilityPattern(bool v) { Test041RepeatabilityPattern_ = v; }

  // ---- Settings with checks or hand-on (rulex_class_utf8_properties.cpp) -------------------
  bool TestSubfieldOrder() const { return TestSubfieldOrder_; }
  void setTestSubfieldOrder(bool v);
  bool TestFieldOrder() const { return !m_bNoFieldOrderTest; }
  void setTestFieldOrder(bool v);
  bool AllowFillCharacterInDates() const { return AllowFillCharacterInDates_; }
  void setAllowFillCharacterInDates(bool v);
  std::int16_t MinimumSeverityLevel1() const { return MinimumSeverityLevel1_; }
  void setMinimumSeverityLevel1(std::int16_t v);
  std::int16_t MinimumSeverityLevel2() const { return MinimumSeverityLevel2_; }
  void setMinimumSeverityLevel2(std::int16_t v);
  std::int16_t AdjustmentForObsoleteData() const { return AdjustmentForObsoleteData_; }
  void setAdjustmentForObsoleteData(std::int16_t v);
  std::int16_t VgerMajorVersion() const { return VgerMajorVersion_; }
  void setVgerMajorVersion(std::int16_t v) { VgerMajorVersion_ = v; }
  std::int16_t VgerMainVersion() const { return VgerMajorVersion_; }
  void setVgerMainVersion(std::int16_t v) { VgerMajorVersion_ = v; }
  const std::string& NucCode() const { return NucCode_; }
  void setNucCode(const std::string& v);
  const std::string& CharacterSetIn() const { return CharacterSetIn_; }
  void setCharacterSetIn(const std::string& v);
  const std::string& CharacterSetOut() const { return CharacterSetOut_; }
  void setCharacterSetOut(const std::string& v);
  // Outward form ("0//7lcsh"); held inside with a delimiter and "2" after each 7.
  std::string SubjectIndicatorsOfInterest() const;
  void setSubjectIndicatorsOfInterest(const std::string& v);
  const std::string& PccModelIn() const { return PccModelIn_; }
  void setPccModelIn(const std::string& v);
  const std::string& PccModelOut() const { return PccModelOut_; }
  void setPccModelOut(const std::string& v);
  const std::string& PccEncodingLevelWith042pcc() const { return PccEncodingLevelWith042pcc_; }
  void setPccEncodingLevelWith042pcc(const std::string& v);
  const std::string& PccSourceCodeWith042pcc() const { return PccSourceCodeWith042pcc_; }
  void setPccSourceCodeWith042pcc(const std::string& v);
  const std::string& SortingIndicatorFor653Field() const { return SortingIndicatorFor653Field_; }
  void setSortingIndicatorFor653Field(const std::string& v);
  const std::string& FieldsToTestForEmptySubfieldsAuth() const { return FieldsToTestForEmptySubfieldsAuth_; }
  void setFieldsToTestForEmptySubfieldsAuth(const std::string& v);
  const std::string& FieldsToTestForEmptySubfieldsBib() const { return FieldsToTestForEmptySubfieldsBib_; }
  void setFieldsToTestForEmptySubfieldsBib(const std::string& v);
  const std::string& FieldsToTestForEmptySubfieldsHold() const { return FieldsToTestForEmptySubfieldsHold_; }
  void setFieldsToTestForEmptySubfieldsHold(const std::string& v);
  // The program's version, major.minor.revision.
  std::string Version() const;

  // ---- Settings: texts that only store --------------------------------------------------------
  const std::string& ValidateBibAsHoldings() const { return ValidateBibAsHoldings_; }
  void setValidateBibAsHoldings(const std::string& v) { ValidateBibAsHoldings_ = v; }
  const std::string& ValidateHoldingsAsBib() const { return ValidateHoldingsAsBib_; }
  void setValidateHoldingsAsBib(const std::string& v) { ValidateHoldingsAsBib_ = v; }
  const std::string& ValidateAuthAsHoldings() const { return ValidateAuthAsHoldings_; }
  void setValidateAuthAsHoldings(const std::string& v) { ValidateAuthAsHoldings_ = v; }
  const std::string& AuthUrlSubfields() const { return AuthUrlSubfields_; }
  void setAuthUrlSubfields(const std::string& v) { AuthUrlSubfields_ = v; }
  const std::string& BibUrlSubfields() const { return BibUrlSubfields_; }
  void setBibUrlSubfields(const std::string& v) { BibUrlSubfields_ = v; }
  const std::string& HoldUrlSubfields() const { return HoldUrlSubfields_; }
  void setHoldUrlSubfields(const std::string& v) { HoldUrlSubfields_ = v; }
  const std::string& StandardNumbersToTestForDuplication() const { return StandardNumbersToTestForDuplication_; }
  void setStandardNumbersToTestForDuplication(const std::string& v) { StandardNumbersToTestForDuplication_ = v; }
  const std::string& VgerBibOwningLibrary() const { return VgerBibOwningLibrary_; }
  void setVgerBibOwningLibrary(const std::string& v) { VgerBibOwningLibrary_ = v; }
  const std::string& AdjustBibliographicPunctuationExclusions() const {
    return AdjustBibliographicPunctuationExclusions_;
  }
  void setAdjustBibliographicPunctuationExclusions(const std::string& v) {
    AdjustBibliographicPunctuationExclusions_ = v;
  }
  const std::string& DSN() const { return DSN_; }
  void setDSN(const std::string& v) {
    DSN_ = v;
    m_oStandardNumberRows.clear();
  }
  const std::string& uID() const { return uID_; }
  void setuID(const std::string& v) { uID_ = v; }
  const std::string& PWD() const { return PWD_; }
  void setPWD(const std::string& v) { PWD_ = v; }
  const std::string& ConvertLcshMapTopicalSubdivisionsFor() const { return ConvertLcshMapTopicalSubdivisionsFor_; }
  void setConvertLcshMapTopicalSubdivisionsFor(const std::string& v) { ConvertLcshMapTopicalSubdivisionsFor_ = v; }
  // Characters-not-wanted lists (validation/rulex_class_utf8_characters_not_wanted.cpp): each
  // write parses its text into the list of its kind, each read gives the list's text form. A D or
  // X code above 255 raises 5 after the entries before it were kept. CharactersNotWanted is the
  // bibliographic list.
  std::string BibCharactersNotWanted() const;
  void setBibCharactersNotWanted(const std::string& v);
  std::string AuthCharactersNotWanted() const;
  void setAuthCharactersNotWanted(const std::string& v);
  std::string HoldCharactersNotWanted() const;
  void setHoldCharactersNotWanted(const std::string& v);
  std::string CharactersNotWanted() const { return BibCharactersNotWanted(); }
  void setCharactersNotWanted(const std::string& v) { setBibCharactersNotWanted(v); }

  // ---- Settings with no effect -----------------------------------------------------------------
  void AddConfiguration() {}
  std::string ConfigurationName() const { return {}; }
  void setConfigurationName(const std::string&) {}
  std::int16_t ConfigurationNumber() const { return 0; }
  void setConfigurationNumber(std::int16_t) {}
  std::int16_t ConfigurationLast() const { return 0; }
  bool TranslateAllValidatedRecords() const { return false; }
  void setTranslateAllValidatedRecords(bool) {}

  // ---- Components handed in (rulex_class_utf8_properties.cpp) -----------------------------------
  // The first fetcher given is kept; every write switches its use on.
  UrlFetcher* InternetTransferControl() const { return m_oInternetTransferControl; }
  void setInternetTransferControl(UrlFetcher* fetcher);
  bool InternetTransferControlActive() const;
  void setInternetTransferControlActive(bool v);
  // A text box or a label; any other control raises 380 (source "Tolbin") after being kept.
  platform::Control* CommunicationLabel() const { return m_oCommunicationLabel; }
  void setCommunicationLabel(platform::Control* control);

  // ---- Settings file RULEX.INI (rulex_class_utf8_settings_file.cpp) ------------------------------
  void ReadSettings();
  void WriteSettings();

  // ---- Configuration loading (validate/config/rulex_class_utf8_loading.cpp) -------------------------
  // Loads the tag tables and the rules unless they are loaded for the folders set; raises what
  // ReadTagTables and the rule reading raise. The first validation calls it; a run calls it
  // before its first record.
  void LoadConfigurationIfNeeded();
  // Empties and fills the three tag tables; raises 0x80040000 + 17, 3, 2 or 4 when a folder,
  // the format or a tag-table file is missing.
  void ReadTagTables();
  // A 16-bit number right-aligned in five characters (the last five of a longer text).
  static std::string FormatNumber5(std::int16_t number);
  // Whether a field with the tag may repeat in a record of the format; loads the configuration
  // when it is not loaded.
  bool IsFieldRepeatable(const std::string& sRecordType, const std::string& sTag);

  // ---- Validation (validate/validation/) ------------------------------------------------------------
  // Validates the record given (or the one taken by MarcRecordIn when empty) and leaves the
  // sorted message lists; always 0. Raises 0x80040005 when no record was ever supplied and
  // 0x80040001 when the record held was rejected.
  std::int16_t ValidateMarcRecord(const std::string& sMarcRecord);

  // ---- Series (validation/rulex_class_utf8_series_conversion.cpp) --------------------------------
  // The text without its first $x, the punctuation that ended the $x kept.
  std::string RemoveSubfieldXFromSeries(const std::string& text);
  // A full stop after the last content subfield of fields 1XX and 5XX-8XX, where none closes it.
  std::string AddTerminalBibPunctuation(const std::string& sTag, const std::string& sField);
  // Runs the series duplication correction (bUse4XX) or the 4XX conversion (bUse4908XX) on the
  // record string; true and the string rewritten when its 4XX or 8XX fields changed.
  bool HandleSeriesMoves(std::string& sMarcRecordAsString, bool bUse4XX, bool bUse4908XX, bool& bInvolvesSubfield6);

  // Each step of the driver first tells the observer its name (Seam, rulex_class_utf8_seams.cpp),
  // so the driver's order can be watched; the step then runs.
  using SeamObserver = std::function<void(std::string_view)>;
  void setSeamObserver(SeamObserver observer) { m_fSeamObserver = std::move(observer); }
  // The special tests the rules run (not owned): the object itself from construction; without
  // one a special test does not apply.
  void setSpecialTestPort(SpecialTestPort* port) { m_pSpecialTests = port; }

  // ---- Configuration tables (validate/config/) ----------------------------------------------------
  // Rebuilds the diacritics tables from "diacritics.cfg" in the form of CharacterSetOut; never raises.
  void ReadAdditionalConfigurationDiacritics();

  // Form test of one $6 value of a field (validation/rulex_class_utf8_linkage.cpp): true when well
  // formed, else one error 53 with the severities and correction given.
  bool MVMRTS6_GeneralFormatTests(const std::string& sTag, const std::string& sSfdText, std::int16_t iLevel1,
                                  std::int16_t iLevel2, const std::string& sOperatorCorrection);

  // ---- Rules dump (validate/rules/rulex_class_utf8_rules_dump.cpp) ---------------------------------
  // Writes the rule store and the field-order instructions to "rulesdump.txt" in
  // CompressedTagTablePath; raises 0x80040011 when that folder is not set, and the file error.
  void DumpRules() const;

 private:
  friend struct RulexClassUtf8TestAccess;

  // ---- Construction (rulex_class_utf8.cpp) ----
  void InitializeConfiguration();
  void OpenDebuggingLog();
  // A line of the debugging log, its record text held in the record's set (or the set named),
  // written in UTF-8.
  void WriteDebugLine(const std::string& line);
  void WriteDebugLine(const std::string& line, const std::string& set);

  // ---- Messages ----
  void ReportOneError(std::int16_t ruleNumber, std::int16_t severityCode1, std::int16_t severityCode2,
                      const std::string& tag, std::int16_t offset, std::int16_t length, const std::string& text,
                      const std::string& operatorCorrection);
  void ReportOneChange(std::int16_t ruleNumber, std::int16_t severityCode1, std::int16_t severityCode2,
                       const std::string& tag, std::int16_t offset, std::int16_t length, const std::string& text);

  // ---- Configuration loading ----
  void ReadTagTablesByFormat();
  void ReadTagTableFiles();
  // Whether the newer layout's readers read the tag tables: the chosen layout, or the other one
  // (said once in a message naming master.cfg) when master.cfg has the other's numbering.
  bool TagTableLayoutIsNewer(bool chosen);
  // The compressed cache "QxTagTableC.txt" (rulex_class_utf8_cache.cpp). The reader checks
  // what it reads and answers false for a cut or damaged file, leaving the tables to be read
  // from the tag-table files.
  void WriteCompressedTagTables();
  bool ReadCompressedTagTables();
  std::string CompressedTagTableFile() const;
  bool LookUpFieldRepeatability(const ConfigTags& table, const std::string& tag, std::string& repeatable,
                                std::string& nonRepeatable) const;

  // ---- Configuration readers (validate/config/) ----
  // Tag tables (rulex_class_utf8_tag_tables.cpp).
  void EmptyTagTable(ConfigTags& table);
  // Field and subfield order (rulex_class_utf8_field_order.cpp).
  void ReadFieldOrder(ConfigTags& table, const std::string& path);
  void ParseSubfieldOrder(VfdEntry& entry, const std::string& orderText);
  void AddSfdOrderGroup(VfdEntry& entry, std::int16_t& kind, std::string& codes);
  // Fixed-field stanzas, 008 masks and the 006 definitions (rulex_class_utf8_fixed_fields.cpp).
  void AddValues(ConfigTags& table, const std::string& selector, const std::string& tag, std::string& stanza,
                 const std::string& file);
  void CompleteBib008Masks(ConfigTags& table);
  void MakeBib006Elements();
  // Fixed fields of the newer layout (rulex_class_utf8_fixed_fields_2000.cpp).
  void ReadLeaderElements2000(ConfigTags& table, const std::string& recordType);
  std::string ReadLeaderElementLines2000(const std::string& file);
  void AddValues2000(ConfigTags& table, const std::string& selector, const std::string& tag, std::string& lines,
                     const std::string& file);
  bool AddElement2000(ConfigTags& table, std::int16_t definition, std::int16_t start, std::int16_t length,
                      const std::string& label, std::int16_t kind);
  void Read007Elements2000(ConfigTags& table);
  void Read008Elements2000(ConfigTags& table, const std::string& recordType);
  // Obsolete fixed-field codes of the newer layout (rulex_class_utf8_obsolete_2000.cpp).
  void ReadLeaderObsoleteCodes2000(ConfigTags& table, const std::string& recordType);
  void ReadObsoleteFixedFieldCodes2000(ConfigTags& table, const std::string& tag, const std::string& selector);
  // Fixed fields of the older layout: built-in stanzas (rulex_class_utf8_fixed_fields_older.cpp).
  void ReadLeaderElements(ConfigTags& table, const std::string& recordType);
  void ReadBib007Elements(ConfigTags& table);
  void ReadBib008Elements(ConfigTags& table);
  void ReadAuthHold008Elements(ConfigTags& table, const std::string& recordType);
  // Obsolete fixed-field codes of the older layout (numbered keys; same file).
  void ReadLeaderObsoleteCodes(ConfigTags& table, const std::string& recordType);
  void ReadObsoleteFixedFieldCodes(ConfigTags& table, const std::string& tag, const std::string& selector);
  // Variable fields of the newer layout (rulex_class_utf8_variable_fields_2000.cpp).
  void ReadVariableFields2000(ConfigTags& table, const std::string& recordType);
  // The same from the older layout's numbered keys.
  void ReadVariableFields(ConfigTags& table, const std::string& recordType);
  void ReadVariableFieldDefinitions(ConfigTags& table, const std::string& recordType, bool older);
  // URL exemptions (rulex_class_utf8_urls.cpp).
  void ReadUrlsNotToTest(const std::string& sectionPrefix, const std::string& recordType);
  // True when an exemption of the record type matches the URL (any letter case).
  bool UrlIsNotToTest(const std::string& recordType, const std::string& url);
  // Built-in message slots and coded subfields (rulex_class_utf8_additional_configuration.cpp).
  void ReadAdditionalConfiguration();
  // A configuration file of the configuration folder.
  std::string ConfigurationFile(std::string_view name) const;

  // ---- Rule language (validate/rules/) ------------------------------------------------------------
  // Rule files (rulex_class_utf8_rule_files.cpp). ReadRules raises 0x80040012 without a
  // configuration folder; a file that cannot be opened is shown and the reading goes on.
  void ReadRules();
  void ReadRuleFiles();
  void ReadRuleFilesOfKind(std::string_view mainFile, const std::string& supplementaryFile, std::size_t kind);
  bool ReadRuleFile(const std::string& path, RuleSet& test, RuleSet& force, bool firstFile);
  bool EmptyRuleSets(RuleSet& test, RuleSet& force);
  void ReadRuleSections(std::string_view content, RuleSet& test, RuleSet& force, bool firstFile);
  // Parser (rulex_class_utf8_rule_parser.cpp). Section kind 1 test, 2 force.
  void ParseRuleLine(RuleSet& set, std::string_view line, std::int16_t sectionKind);
  // Specs from index 1; false when a number of the text does not fit 16 bits (the line is rejected).
  bool DigestMatchSpecs(std::string_view text, std::vector<MatchSpec>& specs, std::int16_t& count,
                        std::int16_t& connective);
  // Dump (rulex_class_utf8_rules_dump.cpp).
  void DumpRuleSetSection(std::ostream& out, const RuleSet& set, bool bibliographic) const;
  void DumpRuleSet(std::ostream& out, const std::vector<RuleGroup>& a, std::int16_t iLast, std::int16_t iMax) const;
  void DumpFieldOrder(std::ostream& out, const char* kindLetter) const;
  // Evaluation (rulex_class_utf8_rule_evaluation.cpp): results 3 match, 4 no match, 5 not applicable.
  // The driver's two passes: the force pass (it only evaluates under MakeNoChange) and the test pass.
  void ApplyForceRules(bool makeNoChange);
  void EvaluateTestRules();
  enum class RulePhase { Leader, Field, AbsentField };
  void EvaluateRuleSet(RuleSet& set, std::int16_t forceFlag);
  void EvaluatePrimaryTest(PrimaryTest& test, const FieldInvolved& primary, RulePhase phase, std::int16_t forceFlag,
                           const std::string& reportTag);
  std::int16_t EvaluateMatchSpec(MatchSpec& spec, std::int16_t ruleNumber, std::int16_t severity1,
                                 std::int16_t severity2);
  bool PrepareFieldsInvolved();
  void GrowFieldsInvolved();
  void AppendFieldInvolved(FieldInvolved entry);
  // Built-in specs (rulex_class_utf8_rule_specs.cpp).
  std::int16_t TestFieldSpec(const MatchSpec& spec);
  std::int16_t TestSubfieldPresent(const MatchSpec& spec);
  std::int16_t TestPositions(const MatchSpec& spec);
  std::int16_t TestSubfieldValue(const MatchSpec& spec, bool normalize);
  std::int16_t TestIndicator(const MatchSpec& spec);
  bool SpecTagMatches(const std::string& specTag, const std::string& tag) const;
  FieldInvolved CurrentFieldInvolved() const;
  FieldInvolved LeaderInvolved() const;
  // Special-test bridge (rulex_class_utf8_special_tests.cpp). Modes: -1 testing, 0 correcting.
  std::int16_t RunSpecialTestSpec(MatchSpec& spec, std::int16_t ruleNumber, std::int16_t severity1,
                                  std::int16_t severity2);
  std::int16_t RunSpecialForceSpec(MatchSpec& action, std::int16_t ruleNumber, std::int16_t severity1,
                                   std::int16_t severity2);
  void PrepareSpecialTest(const MatchSpec& spec, std::int16_t mode);
  std::int16_t TakeSpecialTestResults(MatchSpec& spec, std::int16_t mode, std::int16_t& ruleNumber,
                                      std::int16_t severity1, std::int16_t severity2);
  void ReportSpecialTestErrors(std::int16_t ruleNumber, std::int16_t severity1, std::int16_t severity2);
  void ReportSpecialForceChanges();
  std::string FillExtraErrorInfo(const std::string& text);
  // Force-rule application (rulex_class_utf8_force_application.cpp). ApplyPrimaryTest answers
  // false when a rule deleted the primary field.
  void ApplyForceRuleSet(RuleSet& set);
  bool ApplyPrimaryTest(PrimaryTest& test, const FieldInvolved& primary, RulePhase phase, const std::string& reportTag);
  // Force actions (rulex_class_utf8_force_actions.cpp): they write into the involved entries.
  std::int16_t ApplyForceAction(std::int16_t& ruleNumber, MatchSpec& action, std::string& message,
                                std::int16_t& severity1, std::int16_t severity2);
  std::int16_t ForcePositions(const MatchSpec& action);
  std::int16_t ForceIndicator(const MatchSpec& action);
  std::int16_t ForceSubfield(const MatchSpec& action);
  // Database reader and standard-number duplicates (validation/rulex_class_utf8_database_searches.cpp).
  // The reader is made on first use; priming hands it the connection values once.
  TolbinerClass7& DatabaseReader();
  void PrimeDatabaseReader();
  void CheckStandardNumberDuplicates(std::int16_t position, const std::string& indicators, const std::string& text);
  // The rule passes' index of the record's live fields (rulex_class_utf8_rule_evaluation.cpp): taken
  // on first use while a pass keeps it, dropped where the pass may change the fields; null
  // outside such a pass or when off.
  const rules::RecordFieldIndex* RuleFieldIndex();
  // ---- Special tests (validate/special/) ----
  // One kind of the kind table (rulex_class_utf8_special_kinds.cpp): the routine SpecialTest runs,
  // the one SpecialForce runs, and a routine of both modes taking the correcting flag (0 testing,
  // -1 correcting) for a mode whose own column is empty. A kind listed without routines does nothing.
  struct SpecialKind {
    std::int16_t Kind;
    void (RulexClassUtf8::*Test)();
    void (RulexClassUtf8::*Force)();
    void (RulexClassUtf8::*Both)(std::int16_t);
  };
  static const SpecialKind* FindSpecialKind(std::int16_t kind);
  // The entries' common steps (rulex_class_utf8_special_interface.cpp).
  void RunSpecialKind(bool correcting);
  void ResetSpecialTestSlots();
  void AddExtraErrorInfo(const std::string& text);
  // The form of MatchSpecCode for this call under MatchSpecDigestion: at 0 parse's answer becomes
  // the digestion (-1 for a misfit; a parse answering 0 leaves it at 0); a kept form that known
  // accepts is read again with parse and used when parse still gives it. 0: return at once.
  std::int16_t DigestMatchSpec(const std::function<std::int16_t()>& parse,
                               const std::function<bool(std::int16_t)>& known);
  // DigestMatchSpec with parse(spec) run once per code for each slot (the kind's number): the
  // form and the parsed spec are kept, and spec points at the kept one when the form is not 0.
  template <typename Spec, typename Parse, typename Known>
  std::int16_t DigestMatchSpecKept(std::size_t slot, const Spec*& spec, Parse parse, Known known) {
    return DigestMatchSpec(
        [&]() -> std::int16_t {
          if (slot >= m_aKeptSpecDigests.size()) m_aKeptSpecDigests.resize(slot + 1);
          auto& kept = m_aKeptSpecDigests[slot];
          auto at = kept.find(std::string_view(m_sMatchSpecCode));
          if (at == kept.end()) {
            auto parsed = std::make_shared<Spec>();
            const std::int16_t form = parse(*parsed);
            at = kept.emplace(m_sMatchSpecCode, KeptSpecDigest{form, std::move(parsed)}).first;
          }
          spec = static_cast<const Spec*>(at->second.Spec.get());
          return at->second.Form;
        },
        known);
  }
  struct KeptSpecDigest {
    std::int16_t Form = 0;
    std::shared_ptr<const void> Spec;
  };
  struct KeptSpecCodeHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::unordered_map<std::string, KeptSpecDigest, KeptSpecCodeHash, std::equal_to<>>>
      m_aKeptSpecDigests;
  // The first entry of aFieldsInvolved whose tag is exactly the tag; null when none.
  FieldInvolved* FirstFieldInvolved(std::string_view tag);
  // Outputs set by a kind.
  void SetSpecialError(const std::string& tag, const std::string& text, std::int16_t severity1,
                       std::int16_t severity2);
  void SetSpecialChange(const std::string& tag, const std::string& text);
  // Kinds 1 and 6 (rulex_class_utf8_position_tests.cpp).
  void TestCharactersAllInSet();
  void TestCharacterInSet();
  // Kinds 14 and 15 (rulex_class_utf8_count_tests.cpp).
  void TestOccurrenceCount();
  void TestTagCountsEqual();
  // Kind 11 (rulex_class_utf8_record_year_test.cpp) and kind 12 (rulex_class_utf8_field_presence_test.cpp).
  void TestRecordYear();
  void TestFieldPresent();
  // Kinds 27 and 37 (rulex_class_utf8_field_forces.cpp).
  void ForceDeleteFieldOrSubfield();
  void ForceAddFieldOrSubfield();
  // Kind 32 (rulex_class_utf8_pronoun_test.cpp).
  void CheckPronounMainEntry(std::int16_t correcting);
  void TestPronounMainEntry();
  void LoadFirstMainEntry(std::string& tag, std::string& indicators, std::string& text);
  bool CheckMainEntryForPronoun(const std::string& tag, const std::string& mainTag, const std::string& mainText);
  // Kinds 2, 4, 5 and 9 (rulex_class_utf8_coded_positions.cpp).
  void CheckCodedPosition(std::int16_t correcting);
  void TestFieldLength();
  void CheckCodeOrder(std::int16_t correcting);
  void CheckRedundantCodes(std::int16_t correcting);
  // Kinds 7 and 18 (rulex_class_utf8_illustration_retag.cpp).
  void CheckIllustrationCodes(std::int16_t correcting);
  void ForceChangeTag();
  // Kinds 21 to 25 and 33 (rulex_class_utf8_wrapper_kinds.cpp).
  void TestWrapperCharacters();
  void CheckWrapperCharacters(std::int16_t correcting);
  void CheckLeadCharacters(std::int16_t correcting);
  void CheckInitialCapital(std::int16_t correcting);
  void CheckLaterSubfieldWrappers(std::int16_t correcting);
  void CheckBlanksAroundDashes(std::int16_t correcting);
  // Kinds 13, 40, 43 and 48 (rulex_class_utf8_field_edits.cpp).
  void CheckFieldWrappers(std::int16_t correcting);
  void ReplaceSubfieldOfField(std::int16_t correcting);
  void ReplaceTextInSubfield(std::int16_t correcting);
  void ChangeSubfieldCodes(std::int16_t correcting);
  // Kinds 38, 39 and 46 (rulex_class_utf8_value_comparisons.cpp).
  void TestValuesAtPositions();
  void TestValueAgainstLiteral();
  void TestValuesAtSamePositions();
  // The text kinds 38 and 39 take positions of: the first entry of the tag, else the record's
  // first field of it; a data field's text without its first code, trimmed.
  std::string PositionsSourceText(const std::string& tag);
  // Kinds 41, 42 and 45 (rulex_class_utf8_dates_and_searches.cpp).
  void TestTextInTagRange();
  void TestDate1AgainstImprint();
  void TestDateInSubfield();
  // Normalized form of the current field's text without delimiters, kept per field while the
  // field's text stays the same.
  const std::string& NormalizedFieldTextForSearch();
  // Kinds 47 and 49 (rulex_class_utf8_value_lists.cpp).
  void TestValueInListFile();
  void TestOutsideLatinScript();
  // Kinds 17, 22 (correcting) and 50 (rulex_class_utf8_language_and_genre.cpp).
  void TestLanguageOfWork();
  void AddWrapperCharacters();
  void ReplaceSubdivisionByGenre(std::int16_t correcting);
  // Replaces each $v or $x of text whose normalized text is normalized (entry > 0: marks that
  // entry changed); linkage gets tag + the $6 text from its fourth character.
  void ReplaceSubdivisionInText(std::int16_t entry, const std::string& tag, std::string& text,
                                const std::string& subdivision, const std::string& normalized,
                                const std::string& replacement, bool& entryChanged, bool& anyChange,
                                std::string& linkage);
  // Kind 10 (rulex_class_utf8_standard_number_test.cpp) and its checker of one subfield's text
  // (rulex_class_utf8_standard_numbers.cpp). Verdicts: 0 nothing to correct, 1 malformed, 2 text
  // corrected, 3 valid in $z (or ISSN $y) and usable in $a.
  void TestStandardNumbers(std::int16_t correcting);
  void ValidateStandardNumber(const std::string& fieldTag, const std::string& indicators, const std::string& code,
                              std::string& text, std::int16_t& verdict, std::string& lccnPrefix,
                              std::string& messages, bool lcPractice, const std::string& rulesTag);
  static void AppendMessageLine(std::string& messages, const std::string& line);

  // One bibliographic standard-number search; appends each counted row's ID, with a blank before
  // it and the suffix after it, to found. A row counts when it is not the record itself, its
  // display form (upper-cased) holds displayMustHold, and its owning library is wanted. False when
  // the search itself raised. With keptRows, rows found before for the same search are used again
  // (the duplicate search, m_oStandardNumberRows).
  bool SearchStandardNumberRows(const std::string& tag, const std::string& code, const std::string& number,
                                bool truncated, const std::string& displayMustHold, const std::string& suffix,
                                std::string& found, bool keptRows = false);
  // Linking-entry links (validation/rulex_class_utf8_linking_links.cpp).
  void MyValidateMarcRecordTestLlinkingFieldLinksOne(const std::string& tag, const std::string& code,
                                                     const std::string& text);
  // Subjects against the 043 (validation/rulex_class_utf8_subjects_043.cpp).
  void AddNew043Codes(const std::string& existing043, const std::string& codes, std::string& suggested);
  // The 043 codes of the authority records of an ancient or extinct city's heading, and of the
  // places of their 550 and 551 fields; left out without a connection or on a database failure.
  void AddExtinctCityCodes(const std::string& name, const std::string& existing043, std::string& suggested);
  // Place keys and the area-code look-up (validation/rulex_class_utf8_place_keys.cpp).
  void LookUpGeographicAreaCodes(std::string& place, std::string& result, std::string& secondary,
                                 std::string& secondKey);
  void BuildSecondSubdivisionKey(const std::string& firstZ, const std::string& secondZ, std::string& name,
                                 std::string& secondKey);
  static std::string ExpandAbbreviatedPlaceName(const std::string& text);
  // Kind 41's form of a field text, into out, as NormalizedFieldTextForSearch makes it, from the
  // forms of its characters; false, out unset, where the forms do not go by character.
  bool SearchFormByCharacter(std::string_view text, std::string& out);
  // SafeUCase of the text, from the capitals of its characters, each taken once.
  std::string CapitalsByCharacter(const std::string& text);
  // Kind 41's look for a search of no blanks in a field text's form, without the form: 1 found,
  // 0 not, -1 where the forms do not go by character or the search is empty or holds a blank.
  std::int16_t SearchFormHolds(std::string_view text, std::string_view search);
  // The per-character forms made for the record's set and scheme; false where they do not go by
  // character. The form of the character at text[i] (not a plain octet); i moves past it.
  bool SettleCharacterSearchForms();
  const std::string& CharacterSearchForm(std::string_view text, std::size_t& i);
  // SearchFormHolds over a field's live subfields where they stand, without its text; -1 where
  // the text must be made (the answer of SearchFormHolds on FldText otherwise).
  std::int16_t SearchFormHoldsInField(const Utf8MarcRecordClass::FldEntry& field, std::string_view search);
  // SearchFormHolds over one subfield's text, the form of the delimiter being one blank.
  bool SearchFormHoldsInSubfield(std::string_view text, std::string_view search);
  // The forms of a text's characters put one after another, into m_sSearchFieldForm; its length.
  std::size_t SearchFormInto(std::string_view text);
  // SearchFormHoldsInField once the forms are settled and the look by subfields may be taken for
  // the search.
  std::int16_t SearchFormHoldsInSettledField(const Utf8MarcRecordClass::FldEntry& field, std::string_view search);
  // Kind 41's spec as parsed, with its search as made under the record's character set and scheme
  // noted; null for a spec of no known form.
  struct TagRangeSearch {
    std::string Code;
    bool Utf8 = false;
    std::string Set, Scheme;
    bool Valid = false;
    bool Normalized = false;
    std::string Low, High, Search;
  };
  const TagRangeSearch* PreparedTagRangeSearch();
  std::vector<TagRangeSearch> m_aTagRangeSearches;
  // DigestMatchSpec with the kind's own callables, no std::function made for a call.
  template <typename Parse, typename Known>
  std::int16_t DigestMatchSpec(Parse&& parse, Known&& known) {
    const std::int16_t digestion = m_iMatchSpecDigestion;
    if (digestion == 0) {
      ++m_lMatchSpecParses;
      const std::int16_t form = parse();
      if (form < 0) m_iMatchSpecDigestion = -1;
      if (form <= 0) return 0;
      m_iMatchSpecDigestion = form;
      return form;
    }
    if (digestion < 0 || !known(digestion)) return 0;
    return parse() == digestion ? digestion : 0;
  }
  // ---- Validation driver (validation/rulex_class_utf8_driver.cpp) ----
  void RunValidationPasses();
  void TestAllFields();
  void DispatchFixedFieldTest(const std::string& tag, const std::string& indicators, const std::string& text,
                              const std::string& format, std::int16_t fieldIndex);
  void DispatchVariableFieldTest(const std::string& tag, std::string& indicators, std::string& text,
                                 std::int16_t fieldIndex);
  void CheckRequiredFields();
  void CheckFieldOrder(bool makeNoChange);
  void ReportSubfieldOrder(const std::string& tag, const std::string& text, bool& changed, bool makeNoChange);
  void DispatchInitialArticleTest(const std::string& tag, const std::string& indicators, const std::string& text);
  bool IsObsoleteReportable(const std::string& date) const;
  void ReportRecordListing(std::int16_t n, const std::string& listing);
  // Replaces or adds the 005 of a changed record (change 7).
  void Replace005();
  void ReportInternalError(std::int16_t n, const std::string& tag, std::int16_t offset, std::int16_t length,
                           const std::string& text);
  void ReportInternalChange(std::int16_t n, const std::string& tag, std::int16_t offset, std::int16_t length,
                            const std::string& text);
  // Fixed fields (validation/rulex_class_utf8_fixed_field_test.cpp).
  void ValidateMarcFixedField(const std::string& tag, std::string& text, const ConfigTags& table,
                              const std::string& selection, bool& changed);
  void ReportFixedFieldCode(const std::string& value, const std::string& name, const std::string& tag,
                            std::int16_t start, std::int16_t length, std::string& kind, std::string& date,
                            const std::string& fieldText);
  // The text of a fixed field as the record holds it: the 008 with its own date of entry while
  // the validation's copy holds the stand-in date of the obsolete-value window.
  std::string RecordFixedFieldText(const std::string& tag, std::string_view text) const;
  bool FindLanguagePosition();
  // 005 (validation/rulex_class_utf8_005_test.cpp).
  void ValidateMarc005Field(const std::string& text);
  // Variable fields (validation/rulex_class_utf8_variable_field_test.cpp).
  void ValidateMarcVariableField(const std::string& tag, std::string& indicators, std::string& text,
                                 const ConfigTags& table, const std::string& format, bool& changed);
  void ValidateMarcIndicator(const std::string& format, const ConfigTags& table, const std::string& tag,
                             const std::string& values, const std::string& value, const std::string& position,
                             std::int16_t entry);
  std::string DatedMessage(const std::string& base, const std::string& year) const;
  // Balance (validation/rulex_class_utf8_balance.cpp).
  void CheckBalancedMarks(const std::string& tag, const std::string& text, const std::string& opening,
                          const std::string& closing);
  // False when no octet of text can make either balance test report.
  bool BalanceMarksMayMatter(const std::string& text);
  static void SwitchMarkPair(std::string& opening, std::string& closing, char open, char close, bool on);
  // Both balance tests of a field in one walk (brackets when asked, nonfiling marks when asked),
  // reporting as CheckBalancedMarks with the brackets and then with the nonfiling marks would.
  void CheckBalancedMarksTogether(const std::string& tag, const std::string& text, bool brackets, bool nonfiling);
  // Tags met in the record (validation/rulex_class_utf8_driver.cpp): m_sTagsSeen and its counts.
  // TagsSeenHold answers whether m_sTagsSeen contains "*" + tag (and "*" after it when fixed).
  void ClearTagsSeen();
  void AddTagSeen(const std::string& tag, bool fixed);
  bool TagsSeenHold(const std::string& tag, bool fixed) const;

  // ---- Initial articles (validation/rulex_class_utf8_initial_articles.cpp) ----
  // Takes the next word from the front of text (shortened in place); counted grows by the
  // characters taken. The plus-or-ampersand flag and the count are the caller's to reset.
  void TakeInitialWord(std::string& text, std::int16_t& counted, std::string& word, std::string& raw,
                       bool& endedByMark, bool& endedByApostrophe, bool& plusOrAmpersand, bool& started);
  void LookUpInitialArticle(const std::string& word, const std::string& subfieldLanguageKey, bool& found,
                            std::string& value, std::string& lastKey);
  // One article key's value through the article cache; found when the file holds it.
  bool InitialArticleValue(const std::string& key, std::string& value);
  // "_" and the code of a normalized language name, through the language-name cache.
  std::string LanguageKeyOfName(const std::string& normalizedName);
  void BuildPlaceNames(bool authority);
  // Steps shared by both record kinds for one pass; false when nothing is to be reported.
  struct ArticlePass;
  bool JudgeArticlePass(ArticlePass& pass);
  bool ArticleReportCancelled(const ArticlePass& pass);
  // The character at a 1-based character position ("" past the end).
  std::string CharacterAtPosition(const std::string& text, std::size_t position);
  bool NormalizesToNothing(const std::string& character);
  std::size_t CharacterOctets(const std::string& text, std::size_t at);
  // Where a tag is first found in m_sInitialArticlesToTest (npos: nowhere), as find gives it.
  std::size_t ArticleListPosition(const std::string& tag);

  // ---- Record corrections ----
  // PCC coding and the 041 split (validation/rulex_class_utf8_pcc_and_041.cpp).
  void CheckPccModel();
  void MyValidateMarcRecordInsertCodesInto041();
  // Where the 041 split cuts a subfield's text (octet offsets, none: the text stays whole).
  std::vector<std::size_t> Cuts041(const std::string& value, bool utf8);
  // 034 from 255 (validation/rulex_class_utf8_034_from_255.cpp).
  void Build034From255();
  static std::string ScaleSubfieldsFrom255(const std::string& text);
  static void CoordinateSubfieldsFrom255(const std::string& text, std::string& result);
  static std::string CoordinateDigits(const std::string& text);
  static void DecimalToMinutesSeconds(std::string& minutes, std::string& seconds);
  static std::string SkipToDigit(const std::string& text);
  static std::string TakeLeadingDigits(std::string& text);
  // ISBNs and OCLC numbers (validation/rulex_class_utf8_isbn_and_oclc.cpp).
  void AdjustIsbns();
  void AdjustOclcNumbers();
  void RelinkIsbn880(const std::string& oldTag);
  static bool NormalizeOclcNumber(const std::string& text, std::string& normalized);
  // Series duplication (validation/rulex_class_utf8_series_duplication.cpp). Characters are
  // read by the set the record holds (CharacterSetOut of the record object).
  void CheckSeriesDuplication();
  void BuildSeriesComparisonForm(std::string& form);
  void SplitLeadingNonAlphanumerics(std::string& prefix, std::string& text);
  bool SeriesTextIsUtf8() const;
  // Series conversion (validation/rulex_class_utf8_series_conversion.cpp).
  void ConvertSeries4XXTo8XX();
  // Map subdivisions to genre headings (validation/rulex_class_utf8_map_subdivisions.cpp).
  void MyConvertLcshMapSubdivisions();

  // ---- Steps of the driver; Seam tells the observer each one's name (validation/rulex_class_utf8_seams.cpp) ----
  void Seam(std::string_view name);
  void CheckSubfield6Linkage();
  void TestLinkingFieldLinks();
  void CheckDiacritics();
  void CheckSubjectsAgainst043();
  void Validate041Repeatability();
  void CheckCharactersNotWanted(const std::string& kind);
  void ValidateMarcVariableFieldCIA_Bib(const std::string& tag, const std::string& indicators, const std::string& text);
  void ValidateMarcVariableFieldCIA_Authority(const std::string& tag, const std::string& indicators,
                                              const std::string& text);
  void ValidateMarc04XSubfield(const std::string& tag, const std::string& code, const std::string& subfieldText,
                               std::string& fieldText, bool& changed);
  // The geographic area code test of 043 $a.
  void Validate043Subfield(const std::string& code, const std::string& value, std::string& fieldText, bool& changed);
  // $7 of 533 (code "7") and the 539 form of it (code "9") against the 008 code lists
  // (validation/rulex_class_utf8_533_539.cpp).
  std::int16_t ValidateMarc533ControlSubfield(const std::string& tag, const std::string& code,
                                              const std::string& subfieldText, const std::string& fieldText);
  void ValidateMarcFixedLengthValue(const std::string& text, std::int16_t start, std::int16_t length,
                                    std::int16_t element, std::int16_t position, bool form539);
  void ReportFixedLengthValue(const std::string& word, const std::string& value, const std::string& year,
                              std::int16_t start, std::int16_t length, const std::string& tag, bool form539);
  // The 008 elements and positions of the 533 test; false while one is missing.
  bool Find533Positions();
  // The control-subfield lists and positions are read again after a load.
  void ForgetControlSubfieldLists();
  // $7 of 760-788; 533 goes on to its own test.
  std::int16_t ValidateMarcBibliographicControlSubfield(const std::string& tag, const std::string& code,
                                                        const std::string& subfieldText, const std::string& fieldText);
  // 0 when the control subfield gave no message (validation/rulex_class_utf8_control_subfields.cpp).
  std::int16_t ValidateMarcControlSubfield(const std::string& tag, const std::string& code,
                                           const std::string& subfieldText, const std::string& fieldText);
  void ValidateMarc539Field(const std::string& fieldText);
  // The form tests and the retrieval of one URL subfield, whose text is subfieldText.
  void TestUrlSubfield(const std::string& tag, const std::string& code, std::string_view subfieldText,
                       bool formatTests);
  // Coded subfields (validation/rulex_class_utf8_coded_subfields.cpp): 1 when the code is valid
  // only without its final full stop.
  std::int16_t ValidateMarcCodedSubfield(const std::string& tag, const std::string& code, const std::string& value,
                                         const std::string& fieldText);
  std::string CodedSubfieldValue(const std::string& code);
  // The element and position of the bibliographic 008 with exactly these formats and start.
  std::pair<std::int16_t, std::int16_t> Find008Position(const std::string& formats, std::int16_t start) const;
  // The codes of a kept 008 position, found when needed; null when the table has none.
  const std::string* Coded008Codes(std::int16_t& element, std::int16_t& position, const std::string& formats,
                                   std::int16_t start);
  // The places of CodedSubfieldList as a set, built after each load.
  void BuildCodedPlaces();
  // Field tests (validation/rulex_class_utf8_variable_field_test.cpp): the coded-place index.
  static int CodedPlaceKindSlot(std::string_view kind);
  void NoteCodedPlace(std::string_view key);
  bool CodedPlacesMayHold(const std::string& tag) const;
  // TagsSeenHold(tag, false), then AddTagSeen(tag, false) (validation/rulex_class_utf8_driver.cpp).
  bool TagSeenThenAdd(const std::string& tag);
  // contains(codes, value), kept by value (validation/rulex_class_utf8_fixed_field_test.cpp).
  bool LanguageCodesHold(const std::string& codes, const std::string& value);
  // Medium terms of $h and the 041 pattern (validation/rulex_class_utf8_medium_and_041.cpp).
  void TestSubfieldHMedium(const std::string& tag, std::string& fieldText, bool& changed);
  void ReadSubfieldHCodes();
  void Check041CodeLengths(const std::string& text, bool several);

  // Characters not wanted (validation/rulex_class_utf8_characters_not_wanted.cpp).
  void ParseCharactersNotWanted(const std::string& text, std::vector<CharacterNotWantedEntry>& list,
                                std::int16_t& last, std::int16_t& max, const std::string& kindLabel);
  std::string FormatCharactersNotWanted(std::int16_t last, const std::vector<CharacterNotWantedEntry>& list) const;
  // Diacritics (validation/rulex_class_utf8_diacritics.cpp): position and length in octets, from 1.
  std::string DiacriticContext(const std::string& fieldText, std::size_t position, std::size_t length);
  std::string CharacterDisplayForm(const std::string& text);
  std::string DiacriticNames(const std::string& characters);
  // The start of the messages' normalized text (Trim of FldNorm's first 20 characters) for the
  // field at the cursor, whose text is fieldText, from its leading subfields where they suffice.
  std::string DiacriticMessageStart(const std::string& fieldText);

  // ---- Punctuation of headings and records, 670 citations ----
  // Name headings (validation/rulex_class_utf8_name_punctuation.cpp): built-in error slot n, the
  // first digits of the tags tested before $k, $t and $l, the X00, X10 and X11 tag lists.
  void CheckNameHeadingPunctuation(std::int16_t slot, std::string_view digits, std::string_view x00,
                                   std::string_view x10, std::string_view x11);
  void CheckBibliographicNamePunctuation();
  void CheckAuthorityPunctuation();
  void CompareAuthorityNamesWith1XX(std::int16_t slot);
  // The current field's tag, an 880's from its first $6; false for an 880 without one.
  bool PunctuationEffectiveTag(std::string& tag);
  // A 4XX of an authority record whose first $a is empty or not Roman, when those are ignored;
  // atFirstA tells that the subfield cursor stands on that $a.
  bool PassedOverAsNonRoman(const std::string& tag, bool& atFirstA);
  // Bibliographic punctuation (validation/rulex_class_utf8_bib_punctuation.cpp).
  void CheckBibliographicPunctuation(bool correct);
  // Puts the subfield cursor on the last subfield that is not a control subfield.
  bool FindLastTextSubfield();
  // 670 citations (validation/rulex_class_utf8_670.cpp).
  void CheckAuthority670SubfieldB();
  // Whether PassedOverAsNonRoman reads the field for the tag (the rest of its test).
  bool MayPassOverAsNonRoman(const std::string& tag) const;

  // ---- Status texts ----
  void CommunicationLabelShow(const std::string& text);

  // ---- Settings file ----
  void MyReadIniFile();
  void MyWriteIniFile();

  // ---- Owned objects ----
  Utf8MarcRecordClass m_oMarcRecord;
  Utf8MarcRecordClass m_oWorkRecord;
  Utf8CharClass m_oChar;
  UrlFetcher* m_oInternetTransferControl = nullptr;
  bool m_bInternetTransferControlSet = false;
  bool m_bInternetTransferActive = false;
  platform::Control* m_oCommunicationLabel = nullptr;
  std::string m_sCommunicationLabelKind;
  bool m_bCommunicationLabelSet = false;

  // ---- Configuration state ----
  bool m_bConfigurationLoaded = false;
  ConfigTags gblsConfigBTags;
  ConfigTags gblsConfigATags;
  ConfigTags gblsConfigHTags;
  std::vector<InternalMessageSlot> gblaInternalError = std::vector<InternalMessageSlot>(INTERR_Max + 1);
  std::vector<InternalMessageSlot> gblaInternalChange = std::vector<InternalMessageSlot>(INTCHG_Max + 1);
  std::array<std::string, 8> m_aInitialArticlesToTest;  // B, D, F, M, P, S, U, A
  std::string CodedSubfieldList;
  std::vector<UrlNotToTest> UrlsNotToTest = std::vector<UrlNotToTest>(1);
  std::int16_t UrlsNotToTestCount = 0;
  std::int16_t UrlsNotToTestMax = 0;
  std::vector<DiacriticEntry> SingleDiacritics = std::vector<DiacriticEntry>(1);
  std::int16_t SingleDiacriticsCount = 0;
  std::vector<DiacriticEntry> DiacriticCombinations = std::vector<DiacriticEntry>(1);
  std::int16_t DiacriticCombinationsCount = 0;
  std::string AllSingleDiacritics;
  std::string DiacriticCombinationKeys;
  std::string m_sTagTablePath;
  std::string m_sTagTableParentPath;
  std::string m_sMasterCfgPath;
  std::string m_sTagTableFormat;
  std::string m_sFfdStanzasPath;  // set at every read of the tag-table files
  // Tags remembered by IsFieldRepeatable, per record-type group (A, B, H): repeatable, not.
  std::array<std::string, 3> m_aRepeatableTags;
  std::array<std::string, 3> m_aNonRepeatableTags;
  std::string m_sConfigurationFilePath;
  std::string m_sCompressedTagTablePath;
  std::string m_sTableNamePrefix;
  std::string m_sSupplementaryAuthConfigFile;
  std::string m_sSupplementaryBibConfigFile;
  std::string m_sSupplementaryHoldConfigFile;
  SQLHANDLE m_hEnvironment = SQL_NULL_HANDLE;
  SQLHANDLE m_hDatabase = SQL_NULL_HANDLE;

  // ---- Rule store (validate/rules/) ----
  RuleStore aaTEST;
  RuleStore aaFORCE;
  std::string m_sCurrentRuleFile;
  // Fields involved in the rule under evaluation (from index 1), and the force context.
  std::vector<FieldInvolved> aFieldsInvolved;
  std::int16_t iFieldsInvolvedLast = 0;
  std::int16_t iFieldsInvolvedMax = 0;
  std::int16_t m_iForceRuleNumber = 0;
  std::int16_t m_iForceSeverity1 = 0;
  std::int16_t m_iForceSeverity2 = 0;
  bool m_bSpecialTestReported = false;
  bool m_bCodedValuesGiven = false;  // the coded-value lists went to the special tests
  SpecialTestPort* m_pSpecialTests = this;
  bool m_bReaderPrimed = false;
  std::unique_ptr<TolbinerClass7> m_oDatabaseReader;
  std::int16_t m_iSearchResultSet = 0;
  std::int16_t m_iSecondResultSet = 0;
  // The rows each standard-number search found (by tag, code, truncation, display filter and
  // number), with the owning library of each record retrieved: a record's number searched
  // again in the run is answered from here. Emptied when the connection values change; bounded.
  struct StandardNumberRow {
    std::string id;
    std::string display;  // upper case, when read
    std::string library;  // when read
    bool displayRead = false;
    bool retrieved = false;
    bool libraryRead = false;
  };
  static constexpr std::size_t kStandardNumberSearchesKept = 20000;
  std::unordered_map<std::string, std::vector<StandardNumberRow>> m_oStandardNumberRows;
  // Positions of the field tags in the rule sets' tag lists and in the standard-number list.
  TagListPositions m_oEvaluatedTagPositions;
  TagListPositions m_oForcedTagPositions;
  TagListPositions m_oDuplicateTagPositions;
  // The primary field's entry of the field phase and the force pass's kept copy of it, kept
  // across fields and records so that their texts keep their room.
  FieldInvolved m_oRulePrimary;
  FieldInvolved m_oForceKept;
  // The rule passes' field index, whether a pass keeps it now, and whether it is used at all
  // (tests turn it off to compare with the walks); the tag selections of the walks of the run.
  rules::RecordFieldIndex m_oRuleFieldIndex;
  bool m_bRuleFieldIndexLive = false;
  bool m_bRuleFieldIndexOn = true;
  rules::TagSelections m_oRuleTagSelections;

  // ---- Special-test slots (validate/special/) ----
  std::vector<CodedValue> aCodedValues = std::vector<CodedValue>(1);  // from index 1
  std::int16_t iCodedValuesLast = 0;
  bool m_bCodedValueListMissingSaid = false;  // kind 2 told once that a list it needs is missing
  std::int16_t iCodedValuesMax = 0;
  std::string m_sMatchSpecTag;
  std::string m_sMatchSpecCode;
  std::string m_sDllErrorMessageText;
  std::string m_sDllErrorMessageTag;
  std::string m_sDllChangeMessageText;
  std::string m_sDllChangeMessageTag;
  std::int16_t m_iRecordModified = 0;
  std::int16_t m_iMatchSpecType = 0;
  std::int16_t m_iTestResult = 5;
  std::int16_t m_iMatchSpecDigestion = 0;
  std::int16_t m_iDllErrorMessageLength = 0, m_iDllErrorMessageOffset = 0;
  std::int16_t m_iDllChangeMessageLength = 0, m_iDllChangeMessageOffset = 0;
  std::int16_t m_iDllErrorMessageSeverityCode1 = 0, m_iDllErrorMessageSeverityCode2 = 0;
  std::vector<std::string> aExtraErrorInfo = std::vector<std::string>(1);  // from index 1
  std::int16_t iExtraErrorInfoLast = 0;
  std::int16_t iExtraErrorInfoMax = 0;
  std::int16_t m_iExtraErrorInfoNumber = 0;
  std::int32_t m_lMatchSpecParses = 0;  // specs parsed at digestion 0, for the tests

  // ---- Caches, kept for the object's life ----
  platform::Dictionary<std::string> m_dLanguagesByCode;
  platform::Dictionary<std::string> m_dLccnPrefixes;
  platform::Dictionary<std::string> m_dGeographicCodes;
  platform::Dictionary<std::string> m_dInitialArticles;
  platform::Dictionary<std::string> m_dCodedSubfieldCodes;
  platform::Dictionary<std::string> m_dArticlesByLanguage;
  // Kind 47's list files, by upper-cased path; a file that could not be opened stays listed.
  struct ValueListFile {
    std::string Path;
    platform::Dictionary<bool> Exact;
    platform::Dictionary<bool> Normalized;
  };
  std::vector<ValueListFile> m_aValueListFiles;
  // Kind 41's normalized field texts by field index: the text they were made from and the form.
  std::vector<std::pair<std::string, std::string>> m_aSearchFieldForms;
  std::string m_sSearchFieldFormsSet;  // output character set and scheme the forms were made under
  // Kind 41's forms of characters under m_sCharacterSearchFormsMode (ASCII octets, and others
  // by their octets as they come); kind 7's capitals of characters by their octets; reused texts.
  std::array<std::string, 128> m_aAsciiSearchForms;
  std::array<std::int16_t, 128> m_aAsciiSearchOctet{};  // the one octet of the form; -1 for another form
  std::unordered_map<std::uint64_t, std::string> m_dCharacterSearchForms;
  std::string m_sCharacterSearchFormsMode;
  std::unordered_map<std::uint64_t, std::string> m_dCharacterCapitals;
  std::string m_sWalkFieldText;
  std::string m_sSearchFieldForm;
  // Kind 41's form octet of each octet that is a character of its own with a one-octet form
  // (ASCII, not the delimiter); -1 for the others.
  std::array<std::int16_t, 256> m_aSearchPlainOctet{};
  // Kind 41's forms of the two-octet UTF-8 characters met, by their 11 bits (null: not yet met).
  std::array<const std::string*, 2048> m_aTwoOctetSearchForms{};
  // Kind 41's plain form octets for the word-at-a-time pass: 0x80 for an octet that is not plain
  // (no plain form is one of 0x80 or above when m_bSearchPlainWords).
  std::array<std::uint8_t, 256> m_aSearchPlainOctet8{};
  bool m_bSearchPlainWords = false;
  // Kind 41's look by subfields: the ASCII octets (0x20 to 0x7F) whose form is empty, the plain
  // octets giving each form octet (at most four kept, 5 for more), and whether the look may be
  // taken (the delimiter's form one blank, every ASCII octet from 0x20 one octet or none).
  std::array<bool, 128> m_aSearchEmptyOctet{};
  std::array<std::array<std::uint8_t, 4>, 256> m_aSearchSourcesOf{};
  std::array<std::uint8_t, 256> m_aSearchSourceCount{};
  bool m_bSearchBySubfields = false;
  bool m_bSearchBySubfieldsOn = true;  // tests turn it off to compare with the text's look
  // Kind 7's capital of each ASCII octet taken as a character: its one octet, -1 another form
  // (kept in m_dCharacterCapitals), -2 not yet taken.
  std::array<std::int16_t, 128> m_aAsciiCapitalOctet = [] {
    std::array<std::int16_t, 128> a{};
    a.fill(-2);
    return a;
  }();
  // Initial-article keys found missing from codes.cfg: asked again after a settings file is
  // written or the settings cache cleared, or under another configuration folder.
  std::unordered_set<std::string> m_oInitialArticlesAbsent;
  std::uint64_t m_iInitialArticlesAbsentGeneration = 0;
  std::string m_sInitialArticlesAbsentFolder;
  // First positions of the three-digit tags in m_sArticleListPositionsOf (-1: none).
  std::array<std::int64_t, 1000> m_aArticleListPositions{};
  std::string m_sArticleListPositionsOf;
  bool m_bArticleListPositionsMade = false;
  // Lower case of the base characters under diacritics in UTF-8 records, by their octets.
  std::unordered_map<std::uint64_t, std::string> m_dDiacriticBaseLowerCase;
  // Octets that can make the balance tests look further: the bracket marks of m_sOpeningMarks
  // and m_sClosingMarks and the first octets of the nonfiling marks of both sets. Made again
  // after a switch of the pairs.
  std::array<bool, 256> m_aBalanceOctets{};
  bool m_bBalanceOctetsMade = false;
  // Set while TestAllFields walks the fields: the article list of the record is checked once.
  bool m_bFieldWalkRunning = false, m_bArticleListSettled = false;
  // The walk of CheckBalancedMarksTogether: octet classes (kBalanceOfInterest, kBalanceStop)
  // for the choice of tests and sets in m_iBalanceWalkKey; made again after a switch of the pairs.
  // Off, the driver runs CheckBalancedMarks once per test (tests compare the two).
  std::array<std::uint8_t, 256> m_aBalanceWalk{};
  int m_iBalanceWalkKey = -1;
  std::string m_sBalanceExpected;
  bool m_bBalanceWalkTogether = true;
  // The field walk's copies of the current field, kept so their room serves the next record.
  std::string m_sWalkTag, m_sWalkIndicators, m_sWalkText;
  // The diacritic test's tables, made from SingleDiacritics and AllSingleDiacritics and made
  // again when those differ from the ones kept, and its per-record lists kept for their room.
  struct DiacriticWalk {
    struct Field {
      std::int16_t Index = 0;
      std::string Tag;
      std::string Text;
      std::int8_t NonLatin = -1;  // not known yet
      std::string Prefix;         // tag and normalized start of the messages, made at the first one
    };
    // Listed diacritic Entry at octet At of the text of Fields[Field].
    struct Hit {
      std::int16_t Entry = 0;
      std::size_t Field = 0;
      std::size_t At = 0;
      bool Walked = false;  // on a character the walk of the text stops at
    };
    bool Made = false;
    std::vector<std::string> MadeOf;  // the diacritics of entries 1.. the tables were made from
    std::string AllMadeOf;
    std::array<bool, 256> FirstOctet{};
    std::string FirstOctets;
    std::array<std::uint16_t, 257> ByFirstAt{};
    std::vector<std::int16_t> ByFirst, SecondOf;
    bool AllHigh = false;
    std::array<bool, 256> OctetListed{};
    std::vector<std::pair<std::uint64_t, bool>> CharactersListed;
    std::vector<Field> Fields;
    std::size_t FieldsUsed = 0;
    std::vector<Hit> Hits, Sorted;
    std::vector<std::uint32_t> EntryStarts;
    std::string Indicators;
  };
  DiacriticWalk m_oDiacriticWalk;
  // The article reader's comparison forms of single ASCII octets, made on first use under the
  // record's normalization state named by m_sArticleAsciiFormsKey; off, every octet is
  // normalized on its own (tests compare the two).
  std::array<std::string, 128> m_aArticleAsciiForms;
  std::array<bool, 128> m_aArticleAsciiFormsMade{};
  std::string m_sArticleAsciiFormsKey;
  bool m_bArticleAsciiFormsKept = true;
  // Settles the forms for the record's state; the form of one octet.
  void SettleArticleAsciiForms();
  const std::string& ArticleAsciiForm(unsigned char octet);
  // The three-digit tags of the record's fields (a bit each) and the first field tagged wanted,
  // in one walk; false when FldFindFirst must search. CheckRequiredFields and the article test's
  // 041 go this way; off, through FldFindFirst (tests compare the two).
  bool FieldTagsByWalk(std::array<std::uint64_t, 16>& present, int wanted, std::int16_t& firstWanted);
  bool m_bTagsFoundByWalk = true;
  // Moves to the record's first 041 as FldFindFirst("041", "") does; false when there is none.
  bool First041Found();
  // Quick exits of the per-field tests. The first octets of the $h openings (a field holding none
  // of them holds no opening), as a table and a list, made again after the codes are read.
  std::array<bool, 256> m_aSubfieldHOpeningFirst{};
  std::string m_sSubfieldHOpeningFirsts;
  bool m_bSubfieldHOpeningsMade = false, m_bSubfieldHOpeningEmpty = false;
  // The three-digit tags that "tag/code" keys of m_sUrlTagsOf can match; checked against
  // m_sUrlSubfields once per field walk. Off, every subfield is looked up in the list.
  std::array<bool, 1000> m_aUrlTagListed{};
  std::string m_sUrlTagsOf;
  bool m_bUrlTagsMade = false, m_bUrlTagsSettled = false, m_bUrlTagsKept = true;
  bool UrlTagMayBeListed(int tagNumber);
  // As codes.find(value) for a fixed-field position's codes: finds of values of two or more
  // octets in long code lists are kept by value for the codes text (checked at every call) of
  // the list at that address.
  struct FixedFieldCodesFinds {
    std::string Of;
    std::unordered_map<std::string, std::size_t> Finds;
  };
  std::unordered_map<const std::string*, FixedFieldCodesFinds> m_dFixedFieldCodesFinds;
  std::size_t FixedFieldCodesFind(const std::string& codes, std::string_view value);

  // ---- Validation state ----
  std::string m_sSaved008Date;
  bool m_b008DateStandIn = false;  // this validation wrote "601231" over 008/00-05
  bool m_bAllObsoleteInForce = false;
  std::string m_sQueued005Problems;
  bool m_b005Replaced = false;  // the 005 step of this validation replaced the 005
  std::string m_sTagsSeen;
  std::vector<std::string> a041Fields = std::vector<std::string>(1);
  std::int16_t i041FieldsLast = 0;
  std::int16_t i041FieldsMax = 0;
  std::string m_sSubfieldOrderReported;  // tags already given error 38 in this record
  std::int16_t m_iLanguageElement = 0;
  std::int16_t m_iLanguagePosition = 0;
  SeamObserver m_fSeamObserver;
  std::vector<SubfieldHCode> aSubfieldHCodes = std::vector<SubfieldHCode>(1);
  std::int16_t iSubfieldHCodesLast = 0;
  std::int16_t iSubfieldHCodesMax = 0;
  std::string m_sSubfieldHIsMediumIn;
  bool m_bSubfieldHCodesLoaded = false;
  std::string m_s041RepeatabilitySwitch;
  std::unordered_set<std::string> m_oCodedPlaces;
  std::string m_sGacCodesSeen;
  bool m_bGacKeysRead = false;
  std::unordered_set<std::string> m_oGacKeys;          // [GACs] keys as written
  std::unordered_set<std::string> m_oGacObsoleteKeys;  // [GacsObsolete] keys as written
  std::array<std::string, 4> m_aAuthority4xxWCodes;
  std::string m_sAuthority7xxWCodes;
  std::string m_sBibliographic7xx7Codes;
  std::string m_sLeaderTypeCodes;
  std::string m_sLeaderLevelCodes;
  bool m_bCodeKeysRead = false;
  std::unordered_set<std::string> m_oCodeKeys;  // [CodesForCodedSubfields] keys as written
  std::int16_t m_iCodedLanguageElement = 0, m_iCodedLanguagePosition = 0;
  std::int16_t m_iCodedPlaceElement = 0, m_iCodedPlacePosition = 0;
  std::int16_t m_iCodedCompositionElement = 0, m_iCodedCompositionPosition = 0;
  std::int16_t m_i533CommonElement = 0, m_i533SerialElement = 0, m_i533BooksElement = 0;
  std::int16_t m_i533TypeOfDatePosition = 0, m_i533Date1Position = 0, m_i533Date2Position = 0;
  std::int16_t m_i533PlacePosition = 0, m_i533FrequencyPosition = 0, m_i533RegularityPosition = 0;
  std::int16_t m_i533FormOfItemPosition = 0;
  std::string m_s533Frequency;  // the last frequency tested, "?" after a serial's undefined "n"
  bool m_b533CannotRunSaid = false;  // the test's missing positions were told once
  // Beside m_sTagsSeen: its tokens ("*tag", "*tag*" for a fixed field) counted by tag while every
  // tag in it is three digits (counts stop at 2); the last token's tag and kind.
  std::array<std::uint8_t, 1000> m_aTagsSeenFixed{};
  std::array<std::uint8_t, 1000> m_aTagsSeenVariable{};
  bool m_bTagsSeenDigits = true;
  int m_iTagsSeenLast = -1;
  bool m_bTagsSeenLastFixed = false;
  // Field tests: the three-digit tags of m_oCodedPlaces by record kind A, B, H, built with it.
  std::array<std::array<bool, 1000>, 3> m_aCodedPlaceTags{};
  // Fixed-field test: whether the 008 language codes hold a value, by value, for the codes text.
  std::string m_sLanguageCodesHeldOf;
  std::unordered_map<std::string, bool> m_dLanguageCodesHeld;

  // ---- Working values ----
  std::string m_sDateCharacters;
  std::string m_sOpeningMarks;
  std::string m_sClosingMarks;
  std::string m_sPlaceholderFF;

  // ---- Debugging log ----
  bool m_bDebugging = false;
  bool m_bDebugLogTried = false;  // the log was opened or failed to open
  std::ofstream m_oDebugFile;

  // ---- Per-record state (intake) ----
  std::string m_sMarcRecordIn;
  std::string m_sMarcRecordNumber;
  std::string m_sMarcRecordFormat;
  std::string m_sRecordKind;
  std::string m_sUrlSubfields;
  std::string m_sInitialArticlesToTest;
  std::string m_sYearOfEntry;
  std::string m_sObsoleteFrom;
  std::string m_sTagsPresent;
  std::string m_sHeadingLanguage;
  std::string m_sLanguage1;
  std::string m_sLanguage2;
  std::string m_sLanguage1Norm;
  std::string m_sLanguage2Norm;
  bool m_bRecordModified = false;
  // Initial-article test: language key, 041 codes and place names of the record, emptied by
  // the driver and built by the first field that needs them.
  std::string m_sCurrentLanguageKey;
  std::string m_s041Languages;
  std::string m_sPlaceNames;

  // ---- Message lists ----
  std::vector<ValidationMessage> m_aErrorMessage;
  std::int16_t m_iErrorMessageLast = 0;
  std::int16_t m_iErrorMessageMax = 0;
  std::vector<ValidationMessage> m_aChangeMessage;
  std::int16_t m_iChangeMessageLast = 0;
  std::int16_t m_iChangeMessageMax = 0;
  std::int16_t m_iErrorMessageSelected = 0;
  std::int16_t m_iChangeMessageSelected = 0;
  ValidationMessage m_oSelectedError;
  ValidationMessage m_oSelectedChange;

  // ---- Settings storage ----
  bool m_bNoFieldOrderTest = false;
  bool m_bTestPccModel = false;
  bool m_bConvertPccModel = false;
  bool TestLeader_ = false, Test006_ = false, Test007_ = false, Test008_ = false, Test005_ = false;
  bool TestFixedFields_ = false, TestVariableFields_ = false, TestIndicators_ = false, TestSubfields_ = false;
  bool TestCodedFields_ = false, TestInitialArticles_ = false, TestSubjectsAgainst043_ = false;
  bool ReportObsolete_ = false, ReportAllObsolete_ = false, IncludeDateOfCreationInObsoleteMessages_ = false;
  bool ForceUndefinedFixedFieldsToBlank_ = false, Replace005IfRecordModified_ = false, IgnoreEmpty005Field_ = false;
  bool MakeNoChange_ = false, IgnoreNoncriticalNonfilingProblems_ = false, TestAuthorityWAlsoAsCodedSubfield_ = false;
  bool TestSeriesDuplication_ = false, RemoveDuplicateSeries_ = false, InsertCodesInto041_ = false;
  bool TestBibliographicPunctuation_ = false, AdjustBibliographicPunctuation_ = false;
  bool AdjustBlankX00FirstIndicator_ = false, BibDupAllOwning_ = false;
  bool TestForSubfieldsThatNormalizeToNothing_ = false, TestForBlankSubfieldCodes_ = false;
  bool TestLeadingSubfieldCode_ = false, IgnoreExisting043Field_ = false, TestAuthorityPunctuation_ = false;
  bool MoveIsbnsFrom024To020_ = false, CreateDuplicateISBNs_ = false, RemoveDuplicateISBNs_ = false;
  bool RemoveDuplicateOclcNumbers_ = false, Series4XXBecomes8XX_ = false, RetainSubfieldXInNew8XX_ = false;
  bool IgnoreNonRoman4xxFields_ = false, Create034From255_ = false, TestFixedFieldLength_ = false;
  bool TestAuthority670WithNoBForParens_ = false, TestUrlsForParens_ = false, ConvertLcshMapSubdivisions_ = false;
  bool Use655IndicatorsWherePossible_ = false, NoMapConversionForMapItself_ = false;
  bool SettingsAreAutomatic_ = false, CommunicationLabelActive_ = false;
  bool TestForUnmatchedParentheses_ = false, TestForUnmatchedBrackets_ = false, TestForUnmatchedBraces_ = false;
  bool TestForUnmatchedNonfiling_ = false, TestSubfieldH_ = false, Test041RepeatabilityPattern_ = false;
  bool TestSubfieldOrder_ = false, AllowFillCharacterInDates_ = false;
  std::int16_t MinimumSeverityLevel1_ = 0, MinimumSeverityLevel2_ = 0, AdjustmentForObsoleteData_ = 0;
  std::int16_t VgerMajorVersion_ = 0;
  std::string NucCode_, CharacterSetIn_, CharacterSetOut_, SubjectIndicatorsOfInterest_;
  std::string PccModelIn_, PccModelOut_, PccEncodingLevelWith042pcc_, PccSourceCodeWith042pcc_;
  std::string SortingIndicatorFor653Field_;
  std::string FieldsToTestForEmptySubfieldsAuth_, FieldsToTestForEmptySubfieldsBib_, FieldsToTestForEmptySubfieldsHold_;
  std::string ValidateBibAsHoldings_, ValidateHoldingsAsBib_, ValidateAuthAsHoldings_;
  std::string AuthUrlSubfields_, BibUrlSubfields_, HoldUrlSubfields_;
  std::string StandardNumbersToTestForDuplication_, VgerBibOwningLibrary_, AdjustBibliographicPunctuationExclusions_;
  std::string DSN_, uID_, PWD_, ConvertLcshMapTopicalSubdivisionsFor_;
  std::vector<CharacterNotWantedEntry> aBibCharactersNotWanted, aAuthCharactersNotWanted, aHoldCharactersNotWanted;
  std::int16_t iBibCharactersNotWantedLast = -1, iAuthCharactersNotWantedLast = -1, iHoldCharactersNotWantedLast = -1;
  std::int16_t iBibCharactersNotWantedMax = 0, iAuthCharactersNotWantedMax = 0, iHoldCharactersNotWantedMax = 0;
};
