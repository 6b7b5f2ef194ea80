#pragma once
// Module CorvexNeutral: the shared cataloguing settings file "wendv.ini" and the set-up of the
// validation and verification objects from it and from the program's connection.

#include <sql.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

class Utf8MarcRecordClass;

namespace CorvexNeutral {

inline constexpr std::string_view kSharedSettingsFile = "wendv.ini";

// The values read from the shared file, held for the rest of the program.
struct SharedSettings {
  // Switch strings by position (counted from 1): on when the record object's IsTrue accepts the
  // single character; a position beyond the stored text is off.
  std::bitset<300> Booleans;
  std::bitset<300> BooleansDefaultFalse;

  std::string StdNosToTestForDup;
  // Numbers as read (rounded, not yet cut to 16 bits: a value outside is rejected at set-up).
  std::int32_t SeverityLevel1 = 0;
  std::int32_t SeverityLevel2 = 0;
  std::int32_t AdjustmentForObsolete = 5;
  std::string BibUrl, HoldUrl, AuthUrl;
  std::string BibAsHoldings, HoldingsAsBib, AuthAsHoldings;
  std::string SubjectsOfInterest;
  std::string EquivalentFor6xxInd4;
  // The first eight numbers of [SeriesPractice] Integers.
  std::array<std::int32_t, 8> SeriesPractice{};
  std::string VgerPath;
  std::string ValidationFiles;
  std::string SupplementaryAuthConfigFile, SupplementaryBibConfigFile, SupplementaryHoldConfigFile;
  std::string NucAuthority;

  bool On(std::size_t position) const { return position < Booleans.size() && Booleans[position]; }
  bool OnDefaultFalse(std::size_t position) const {
    return position < BooleansDefaultFalse.size() && BooleansDefaultFalse[position];
  }
  std::int32_t FollowNationalSeriesNumbering() const { return SeriesPractice[0]; }
  std::int32_t FollowNationalSeriesAnalysis() const { return SeriesPractice[2]; }
  std::int32_t FollowNationalSeriesTracing() const { return SeriesPractice[4]; }
  std::int32_t FollowNationalSeriesClassification() const { return SeriesPractice[6]; }
};

// Reads the shared file (named without a folder: the settings folder); a missing file or key
// gives the defaults. `record` judges the switch characters. Raises nothing of its own.
SharedSettings ReadSharedSettings(Utf8MarcRecordClass& record, std::string_view file = kSharedSettingsFile);

// The sixteen-bit value of a number read, or the receiving component's rejection of it (380).
std::int16_t SettingNumber(std::int32_t value, std::string_view source, std::string_view property);

// Hands the shared values, the connection values and the reader's open handles (null: none) to
// the two objects, members in a fixed order; the first rejection leaves the rest unset. An empty
// NUC code leaves the verification's own, an empty URL-subfield list the validation's own.
template <typename Validation, typename Verification>
void ConfigureValidatorAndVerifier(Validation& rulex, Verification& matchel, const SharedSettings& s,
                                   const std::string& dataSourceName, const std::string& userId,
                                   const std::string& password, const std::string& tableNamePrefix,
                                   SQLHANDLE databaseHandle, SQLHANDLE environmentHandle) {
  auto rulexNumber = [](std::int32_t v, std::string_view property) { return SettingNumber(v, "Rulex", property); };
  auto matchelNumber = [](std::int32_t v, std::string_view property) {
    return SettingNumber(v, "Matchel", property);
  };

  rulex.AddConfiguration();
  rulex.setConfigurationName("dummy");
  rulex.setAdjustBibliographicPunctuation(s.OnDefaultFalse(39));
  rulex.setAdjustBlankX00FirstIndicator(s.OnDefaultFalse(84));
  rulex.setAdjustmentForObsoleteData(rulexNumber(s.AdjustmentForObsolete, "AdjustmentForObsoleteData"));
  rulex.setAllowFillCharacterInDates(s.OnDefaultFalse(31));
  // An empty list leaves the validation's own (its settings file's, "856/u" by default): the
  // shared file names URL subfields only to replace them.
  if (!s.AuthUrl.empty()) rulex.setAuthUrlSubfields(s.AuthUrl);
  if (!s.BibUrl.empty()) rulex.setBibUrlSubfields(s.BibUrl);
  if (!s.HoldUrl.empty()) rulex.setHoldUrlSubfields(s.HoldUrl);
  rulex.setBibDupAllOwning(s.OnDefaultFalse(85));
  rulex.setCompressedTagTablePath(s.ValidationFiles);
  rulex.setConfigurationFilePath(s.ValidationFiles);
  if (databaseHandle != SQL_NULL_HANDLE) rulex.setDatabaseHandle(databaseHandle);
  rulex.setDSN(dataSourceName);
  if (environmentHandle != SQL_NULL_HANDLE) rulex.setEnvironmentHandle(environmentHandle);
  rulex.setForceUndefinedFixedFieldsToBlank(s.On(29));
  rulex.setIgnoreEmpty005Field(s.OnDefaultFalse(32));
  rulex.setIgnoreExisting043Field(false);
  rulex.setIgnoreNoncriticalNonfilingProblems(s.On(41));
  rulex.setIncludeDateOfCreationInObsoleteMessages(s.On(33));
  rulex.setInsertCodesInto041(s.OnDefaultFalse(77));
  rulex.setMakeNoChange(false);
  rulex.setMinimumSeverityLevel1(rulexNumber(s.SeverityLevel1, "MinimumSeverityLevel1"));
  rulex.setMinimumSeverityLevel2(rulexNumber(s.SeverityLevel2, "MinimumSeverityLevel2"));
  rulex.setPWD(password);
  rulex.setRemoveDuplicateSeries(s.OnDefaultFalse(50));
  rulex.setReportAllObsolete(s.On(51));
  rulex.setReportObsolete(s.On(32));
  rulex.setStandardNumbersToTestForDuplication(s.StdNosToTestForDup);
  rulex.setSubjectIndicatorsOfInterest(s.SubjectsOfInterest);
  rulex.setSupplementaryAuthConfigFile(s.SupplementaryAuthConfigFile);
  rulex.setSupplementaryBibConfigFile(s.SupplementaryBibConfigFile);
  rulex.setSupplementaryHoldConfigFile(s.SupplementaryHoldConfigFile);
  rulex.setTableNamePrefix(tableNamePrefix);
  rulex.setTagTableFormat("V");
  rulex.setTagTablePath(s.VgerPath);
  rulex.setTest005(s.On(30));
  rulex.setTest006(s.On(26));
  rulex.setTest007(s.On(27));
  rulex.setTest008(s.On(28));
  rulex.setTest041RepeatabilityPattern(s.On(31));
  rulex.setTestAuthorityPunctuation(s.On(72));
  rulex.setTestAuthorityWAlsoAsCodedSubfield(s.OnDefaultFalse(33));
  rulex.setTestBibliographicPunctuation(s.OnDefaultFalse(80));
  rulex.setTestCodedFields(s.On(37));
  rulex.setTestFieldOrder(s.On(18));
  rulex.setTestFixedFields(s.On(24));
  rulex.setTestIndicators(false);
  rulex.setTestInitialArticles(s.On(40));
  rulex.setTestSeriesDuplication(s.OnDefaultFalse(49));
  rulex.setTestSubfieldH(s.On(43));
  rulex.setTestSubfieldOrder(s.On(19));
  rulex.setTestSubfields(s.On(35));
  rulex.setTestSubjectsAgainst043(s.On(39));
  rulex.setTestLeader(s.On(25));
  rulex.setTestForUnmatchedBraces(s.On(46));
  rulex.setTestForUnmatchedBrackets(s.On(45));
  rulex.setTestForUnmatchedNonfiling(s.On(47));
  rulex.setTestForUnmatchedParentheses(s.On(44));
  rulex.setTestVariableFields(s.On(34));
  rulex.setuID(userId);
  rulex.setValidateAuthAsHoldings(s.AuthAsHoldings);
  rulex.setValidateBibAsHoldings(s.BibAsHoldings);
  rulex.setValidateHoldingsAsBib(s.HoldingsAsBib);

  matchel.ConnectionAdd();
  if (databaseHandle != SQL_NULL_HANDLE) matchel.setDatabaseHandle(databaseHandle);
  matchel.setConnectionDSN(dataSourceName);
  matchel.setConnectionTableNamePrefix(tableNamePrefix);
  matchel.setConnectionType("V");
  matchel.setConnectionUID(userId);
  matchel.setConnectionPWD(password);
  if (environmentHandle != SQL_NULL_HANDLE) matchel.setEnvironmentHandle(environmentHandle);
  matchel.setEquivalentFor6xxInd4(s.EquivalentFor6xxInd4);
  matchel.setFollowNationalSeriesAnalysis(
      matchelNumber(s.FollowNationalSeriesAnalysis(), "FollowNationalSeriesAnalysis"));
  matchel.setFollowNationalSeriesClassification(
      matchelNumber(s.FollowNationalSeriesClassification(), "FollowNationalSeriesClassification"));
  matchel.setFollowNationalSeriesNumbering(
      matchelNumber(s.FollowNationalSeriesNumbering(), "FollowNationalSeriesNumbering"));
  matchel.setFollowNationalSeriesTracing(matchelNumber(s.FollowNationalSeriesTracing(), "FollowNationalSeriesTracing"));
  matchel.setIgnoreAuthority4xxForInitials(s.On(62));
  matchel.setIgnoreMeSHGeographicAuthorityRecords(s.OnDefaultFalse(9));
  matchel.setIgnoreNameSubjectDuplicateCorporateConference(s.OnDefaultFalse(104));
  matchel.setIgnoreNameSubjectDuplicateGeographic(s.OnDefaultFalse(106));
  matchel.setIgnoreNameSubjectDuplicateNameTitle(s.OnDefaultFalse(102));
  matchel.setIgnoreNameSubjectDuplicatePersonal(s.OnDefaultFalse(103));
  matchel.setIgnoreNameSubjectDuplicateUniformTitle(s.OnDefaultFalse(105));
  matchel.setIgnorePersonalIndicator12Difference(s.OnDefaultFalse(48));
  matchel.setMax25BibsPerAuthority4xx(s.On(63));
  if (!s.NucAuthority.empty()) matchel.setNucCode(s.NucAuthority);
  matchel.setPWD(password);
  matchel.setReportAllPccTracingProblems(s.OnDefaultFalse(87));
  matchel.setTableNamePrefix(tableNamePrefix);
  matchel.setTestLocalSeriesTracingPracticeAgainstPcc(s.OnDefaultFalse(86));
  matchel.setTreatFormGenreAsTopical(s.On(66));
}

}  // namespace CorvexNeutral
