#include <array>
#include <exception>
#include <string>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

constexpr std::string_view kFile = rulex::kSettingsFile;

std::string readKey(std::string_view section, std::string_view key, std::string_view defaultValue,
                    std::int16_t limit) {
  return Ini::ReadIniKey(kFile, section, key, defaultValue, limit);
}

void writeKey(std::string_view section, std::string_view key, const std::string& value) {
  Ini::WriteIniKey(kFile, section, key, value);
}

// The character at a 1-based position, "" past the end.
std::string textAt(const std::string& s, std::size_t position) {
  return position <= s.size() ? s.substr(position - 1, 1) : std::string();
}

// A switch of a position string.
struct Position {
  std::size_t position;
  bool (RulexClassUtf8::*get)() const;
  void (RulexClassUtf8::*set)(bool);
};

// The default-on string (positions 9 and 28 to 30 hold none); every position reads an exact "T".
const std::array<Position, 26>& defaultTrueSwitches() {
  static const std::array<Position, 26> table{{
      {1, &RulexClassUtf8::TestLeader, &RulexClassUtf8::setTestLeader},
      {2, &RulexClassUtf8::Test006, &RulexClassUtf8::setTest006},
      {3, &RulexClassUtf8::Test007, &RulexClassUtf8::setTest007},
      {4, &RulexClassUtf8::Test008, &RulexClassUtf8::setTest008},
      {5, &RulexClassUtf8::ReportObsolete, &RulexClassUtf8::setReportObsolete},
      {6, &RulexClassUtf8::TestFixedFields, &RulexClassUtf8::setTestFixedFields},
      {7, &RulexClassUtf8::TestSubjectsAgainst043, &RulexClassUtf8::setTestSubjectsAgainst043},
      {8, &RulexClassUtf8::SettingsAreAutomatic, &RulexClassUtf8::setSettingsAreAutomatic},
      {10, &RulexClassUtf8::TestIndicators, &RulexClassUtf8::setTestIndicators},
      {11, &RulexClassUtf8::TestCodedFields, &RulexClassUtf8::setTestCodedFields},
      {12, &RulexClassUtf8::TestSubfieldOrder, &RulexClassUtf8::setTestSubfieldOrder},
      {13, &RulexClassUtf8::TestSubfields, &RulexClassUtf8::setTestSubfields},
      {14, &RulexClassUtf8::TestVariableFields, &RulexClassUtf8::setTestVariableFields},
      {15, &RulexClassUtf8::ForceUndefinedFixedFieldsToBlank, &RulexClassUtf8::setForceUndefinedFixedFieldsToBlank},
      {16, &RulexClassUtf8::TestInitialArticles, &RulexClassUtf8::setTestInitialArticles},
      {17, &RulexClassUtf8::IncludeDateOfCreationInObsoleteMessages,
       &RulexClassUtf8::setIncludeDateOfCreationInObsoleteMessages},
      {18, &RulexClassUtf8::IgnoreNoncriticalNonfilingProblems, &RulexClassUtf8::setIgnoreNoncriticalNonfilingProblems},
      {19, &RulexClassUtf8::TestFieldOrder, &RulexClassUtf8::setTestFieldOrder},
      {20, &RulexClassUtf8::Test005, &RulexClassUtf8::setTest005},
      {21, &RulexClassUtf8::TestForUnmatchedParentheses, &RulexClassUtf8::setTestForUnmatchedParentheses},
      {22, &RulexClassUtf8::TestForUnmatchedBrackets, &RulexClassUtf8::setTestForUnmatchedBrackets},
      {23, &RulexClassUtf8::TestForUnmatchedBraces, &RulexClassUtf8::setTestForUnmatchedBraces},
      {24, &RulexClassUtf8::TestForUnmatchedNonfiling, &RulexClassUtf8::setTestForUnmatchedNonfiling},
      {25, &RulexClassUtf8::TestSubfieldH, &RulexClassUtf8::setTestSubfieldH},
      {26, &RulexClassUtf8::Test041RepeatabilityPattern, &RulexClassUtf8::setTest041RepeatabilityPattern},
      {27, &RulexClassUtf8::TestAuthorityPunctuation, &RulexClassUtf8::setTestAuthorityPunctuation},
  }};
  return table;
}

// The default-off string: positions 1, 2 and 4 to 6 read an exact "T", 7 to 15 the truth test.
const std::array<Position, 14>& defaultFalseSwitches() {
  static const std::array<Position, 14> table{{
      {1, &RulexClassUtf8::MakeNoChange, &RulexClassUtf8::setMakeNoChange},
      {2, &RulexClassUtf8::Replace005IfRecordModified, &RulexClassUtf8::setReplace005IfRecordModified},
      {4, &RulexClassUtf8::AllowFillCharacterInDates, &RulexClassUtf8::setAllowFillCharacterInDates},
      {5, &RulexClassUtf8::IgnoreEmpty005Field, &RulexClassUtf8::setIgnoreEmpty005Field},
      {6, &RulexClassUtf8::TestAuthorityWAlsoAsCodedSubfield, &RulexClassUtf8::setTestAuthorityWAlsoAsCodedSubfield},
      {7, &RulexClassUtf8::TestSeriesDuplication, &RulexClassUtf8::setTestSeriesDuplication},
      {8, &RulexClassUtf8::RemoveDuplicateSeries, &RulexClassUtf8::setRemoveDuplicateSeries},
      {9, &RulexClassUtf8::AdjustBibliographicPunctuation, &RulexClassUtf8::setAdjustBibliographicPunctuation},
      {10, &RulexClassUtf8::AdjustBlankX00FirstIndicator, &RulexClassUtf8::setAdjustBlankX00FirstIndicator},
      {11, &RulexClassUtf8::BibDupAllOwning, &RulexClassUtf8::setBibDupAllOwning},
      {12, &RulexClassUtf8::TestBibliographicPunctuation, &RulexClassUtf8::setTestBibliographicPunctuation},
      {13, &RulexClassUtf8::InsertCodesInto041, &RulexClassUtf8::setInsertCodesInto041},
      {14, &RulexClassUtf8::ReportAllObsolete, &RulexClassUtf8::setReportAllObsolete},
      {15, &RulexClassUtf8::Series4XXBecomes8XX, &RulexClassUtf8::setSeries4XXBecomes8XX},
  }};
  return table;
}

constexpr std::size_t kLastExactDefaultFalsePosition = 6;

}  // namespace

void RulexClassUtf8::ReadSettings() { MyReadIniFile(); }

void RulexClassUtf8::WriteSettings() { MyWriteIniFile(); }

void RulexClassUtf8::MyReadIniFile() {
  readKey("General", "Version", "NONE", 15);

  // URL subfields.
  std::string v = readKey("UrlSubfields", "Auth", "NONE", 300);
  setAuthUrlSubfields(v == "NONE" || v == "NOTEST" ? std::string() : v);
  v = readKey("UrlSubfields", "Bib", "NONE", 300);
  setBibUrlSubfields(v == "NONE" ? "856/u" : v == "NOTEST" ? std::string() : v);
  v = readKey("UrlSubfields", "Hold", "NONE", 300);
  setHoldUrlSubfields(v == "NONE" ? "856/u" : v == "NOTEST" ? std::string() : v);

  // Paths.
  v = readKey("Paths", "ConfigurationFile", "NONE", 260);
  setConfigurationFilePath(v == "NONE" ? std::string() : v);
  v = readKey("Paths", "CompressedTagTable", "NONE", 260);
  setCompressedTagTablePath(v == "NONE" ? ConfigurationFilePath() : v);
  v = readKey("Paths", "TagTable", "NONE", 260);
  setTagTablePath(v == "NONE" ? ConfigurationFilePath() : v);
  setSupplementaryAuthConfigFile(readKey("Paths", "SupplementaryAuthConfigFile", "", 260));
  setSupplementaryBibConfigFile(readKey("Paths", "SupplementaryBibConfigFile", "", 260));
  setSupplementaryHoldConfigFile(readKey("Paths", "SupplementaryHoldConfigFile", "", 260));

  // Tag lists.
  v = readKey("Tags", "ValidateBibAsHoldings", "EMPTY", 260);
  if (v != "EMPTY") setValidateBibAsHoldings(v);
  v = readKey("Tags", "ValidateHoldingsAsBib", "EMPTY", 260);
  if (v != "EMPTY") setValidateHoldingsAsBib(v);
  v = readKey("Tags", "ValidateAuthAsHoldings", "EMPTY", 260);
  if (v != "EMPTY") setValidateAuthAsHoldings(v);

  // Codes.
  v = readKey("Codes", "SubjectIndicatorsOfInterest", "NONE", 120);
  if (v != "NONE") setSubjectIndicatorsOfInterest(v);
  v = readKey("Codes", "NUC", "NONE", 120);
  setNucCode(v == "NONE" ? std::string() : v);
  v = readKey("Codes", "TagTableFormat", "NONE", 120);
  setTagTableFormat(v == "NONE" ? "V" : v);
  v = readKey("Codes", "CharacterSetIn", "NONE", 120);
  setCharacterSetIn(v == "NONE" ? std::string() : v);
  v = readKey("Codes", "CharacterSetOut", "NONE", 120);
  setCharacterSetOut(v == "NONE" ? std::string() : v);
  v = readKey("Codes", "SortingIndicatorFor653Field", "9", 10);
  setSortingIndicatorFor653Field(platform::Trim(v).substr(0, 1) + "9");
  setStandardNumbersToTestForDuplication(readKey("Codes", "StandardNumbersToTestForDuplication", "", 1000));
  setTableNamePrefix(readKey("Codes", "TableNamePrefix", "", 35));

  // The PCC test is always on after a reading.
  setPccModelIn("P");
  setPccModelOut("P");

  v = readKey("Codes", "BibCharactersNotWanted", "NONE", 3000);
  if (v != "NONE") setBibCharactersNotWanted(v);
  v = readKey("Codes", "AuthCharactersNotWanted", "NONE", 3000);
  if (v != "NONE") setAuthCharactersNotWanted(v);
  v = readKey("Codes", "HoldCharactersNotWanted", "NONE", 3000);
  if (v != "NONE") setHoldCharactersNotWanted(v);
  v = readKey("Codes", "AdjustBibliographicPunctuationExclusions", "NONE", 500);
  setAdjustBibliographicPunctuationExclusions(v == "NONE" ? std::string() : v);

  // Default-on switches: only a capital T turns one on.
  v = readKey("General", "BooleansDefaultTrue", "NONE", 30);
  if (v == "NONE")
    v = std::string(42, 'T');
  else if (v.size() < 30)
    v += std::string(42, 'T');
  for (const Position& p : defaultTrueSwitches()) {
    if (p.position == 12 || p.position == 19)  // the order tests are always switched on
      (this->*p.set)(true);
    else
      (this->*p.set)(textAt(v, p.position) == "T");
  }

  // Default-off switches.
  v = readKey("General", "BooleansDefaultFalse", "NONE", 30);
  if (v == "NONE")
    v = std::string(10, 'F');
  else if (v.size() < 25)
    v += std::string(46, 'F');
  const auto& falseSwitches = defaultFalseSwitches();
  setMakeNoChange(textAt(v, 1) == "T");
  setReplace005IfRecordModified(textAt(v, 2) == "T");
  try {
    for (std::size_t i = 2; i < falseSwitches.size(); ++i) {
      const Position& p = falseSwitches[i];
      const std::string c = textAt(v, p.position);
      (this->*p.set)(p.position <= kLastExactDefaultFalsePosition ? c == "T" : m_oMarcRecord.IsTrue(c));
    }
  } catch (const platform::Error& e) {
    platform::MsgBox(e.description(), 0, "Error in MyReadIniFile");
  }

  // Numbers: each ends at a blank; VgerMajorVersion only when a blank follows it too.
  setAdjustmentForObsoleteData(1);
  setMinimumSeverityLevel1(0);
  setMinimumSeverityLevel2(0);
  std::string rest = readKey("General", "Integers", "1  1  1  ", 30) + "  ";
  using NumberSetter = void (RulexClassUtf8::*)(std::int16_t);
  static const std::array<NumberSetter, 4> numbers{
      &RulexClassUtf8::setAdjustmentForObsoleteData, &RulexClassUtf8::setMinimumSeverityLevel1,
      &RulexClassUtf8::setMinimumSeverityLevel2, &RulexClassUtf8::setVgerMajorVersion};
  for (const NumberSetter set : numbers) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) break;
    (this->*set)(platform::CInt(platform::Val(rest.substr(0, blank))));
    rest = platform::LTrim(rest.substr(blank + 1));
  }
}

void RulexClassUtf8::MyWriteIniFile() {
  writeKey("General", "Version", "5.1");

  writeKey("UrlSubfields", "Auth", AuthUrlSubfields_.empty() ? "NOTEST" : AuthUrlSubfields_);
  writeKey("UrlSubfields", "Bib", BibUrlSubfields_.empty() ? "NOTEST" : BibUrlSubfields_);
  writeKey("UrlSubfields", "Hold", HoldUrlSubfields_.empty() ? "NOTEST" : HoldUrlSubfields_);

  writeKey("Paths", "CompressedTagTable", CompressedTagTablePath());
  writeKey("Paths", "ConfigurationFile", ConfigurationFilePath());
  writeKey("Paths", "TagTable", TagTablePath());
  writeKey("Paths", "SupplementaryAuthConfigFile", SupplementaryAuthConfigFile());
  writeKey("Paths", "SupplementaryBibConfigFile", SupplementaryBibConfigFile());
  writeKey("Paths", "SupplementaryHoldConfigFile", SupplementaryHoldConfigFile());

  writeKey("Codes", "BibCharactersNotWanted", BibCharactersNotWanted());
  writeKey("Codes", "AuthCharactersNotWanted", AuthCharactersNotWanted());
  writeKey("Codes", "HoldCharactersNotWanted", HoldCharactersNotWanted());
  writeKey("Codes", "NUC", NucCode());
  writeKey("Codes", "TagTableFormat", TagTableFormat());
  writeKey("Codes", "CharacterSetIn", CharacterSetIn());
  writeKey("Codes", "CharacterSetOut", CharacterSetOut());
  writeKey("Codes", "SubjectIndicatorsOfInterest", SubjectIndicatorsOfInterest());
  writeKey("Codes", "SortingIndicatorFor653Field", SortingIndicatorFor653Field());
  writeKey("Codes", "AdjustBibliographicPunctuationExclusions", AdjustBibliographicPunctuationExclusions());
  writeKey("Codes", "StandardNumbersToTestForDuplication", StandardNumbersToTestForDuplication());
  writeKey("Codes", "TableNamePrefix", TableNamePrefix());

  writeKey("Tags", "ValidateBibAsHoldings", ValidateBibAsHoldings_.empty() ? "NONE" : ValidateBibAsHoldings_);
  writeKey("Tags", "ValidateHoldingsAsBib", ValidateHoldingsAsBib_.empty() ? "NONE" : ValidateHoldingsAsBib_);
  writeKey("Tags", "ValidateAuthAsHoldings", ValidateAuthAsHoldings_.empty() ? "NONE" : ValidateAuthAsHoldings_);

  std::string on(30, 'T');
  for (const Position& p : defaultTrueSwitches())
    if (!(this->*p.get)()) on[p.position - 1] = 'F';
  writeKey("General", "BooleansDefaultTrue", on);

  std::string off(25, 'F');
  for (const Position& p : defaultFalseSwitches())
    if ((this->*p.get)()) off[p.position - 1] = 'T';
  writeKey("General", "BooleansDefaultFalse", off);

  std::string integers;
  for (std::int16_t n : {AdjustmentForObsoleteData_, MinimumSeverityLevel1_, MinimumSeverityLevel2_, VgerMajorVersion_})
    integers += std::to_string(n) + "  ";
  writeKey("General", "Integers", integers);
}
