// The shared cataloguing settings file and the set-up of the two components from it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/corvex_neutral.h"
#include "marc/utf8_marc_record_class.h"
#include "settings_folder_test.h"

namespace {

using CorvexNeutral::SharedSettings;

// The validation members the set-up writes, each call noted as "Name=value".
#define NOTE_BOOL(Name) \
  void set##Name(bool v) { calls.push_back(std::string(#Name) + (v ? "=T" : "=F")); }
#define NOTE_TEXT(Name) \
  void set##Name(const std::string& v) { calls.push_back(std::string(#Name) + "=" + v); }
#define NOTE_NUMBER(Name) \
  void set##Name(std::int16_t v) { calls.push_back(std::string(#Name) + "=" + std::to_string(v)); }
#define NOTE_HANDLE(Name) \
  void set##Name(SQLHANDLE h) { calls.push_back(std::string(#Name) + "=" + handleName(h)); }

std::string handleName(SQLHANDLE h) {
  return h == reinterpret_cast<SQLHANDLE>(0x10) ? "db" : h == reinterpret_cast<SQLHANDLE>(0x20) ? "env" : "?";
}

struct RecordingValidation {
  std::vector<std::string> calls;
  void AddConfiguration() { calls.push_back("AddConfiguration"); }
  NOTE_TEXT(ConfigurationName)
  NOTE_BOOL(AdjustBibliographicPunctuation)
  NOTE_BOOL(AdjustBlankX00FirstIndicator)
  NOTE_BOOL(AllowFillCharacterInDates)
  NOTE_TEXT(AuthUrlSubfields)
  NOTE_TEXT(BibUrlSubfields)
  NOTE_TEXT(HoldUrlSubfields)
  NOTE_BOOL(BibDupAllOwning)
  NOTE_TEXT(CompressedTagTablePath)
  NOTE_TEXT(ConfigurationFilePath)
  NOTE_HANDLE(DatabaseHandle)
  NOTE_TEXT(DSN)
  NOTE_HANDLE(EnvironmentHandle)
  NOTE_BOOL(ForceUndefinedFixedFieldsToBlank)
  NOTE_BOOL(IgnoreEmpty005Field)
  NOTE_BOOL(IgnoreExisting043Field)
  NOTE_BOOL(IgnoreNoncriticalNonfilingProblems)
  NOTE_BOOL(IncludeDateOfCreationInObsoleteMessages)
  NOTE_BOOL(InsertCodesInto041)
  NOTE_BOOL(MakeNoChange)
  NOTE_NUMBER(MinimumSeverityLevel2)
  NOTE_TEXT(PWD)
  NOTE_BOOL(RemoveDuplicateSeries)
  NOTE_BOOL(ReportAllObsolete)
  NOTE_BOOL(ReportObsolete)
  NOTE_TEXT(StandardNumbersToTestForDuplication)
  NOTE_TEXT(SubjectIndicatorsOfInterest)
  NOTE_TEXT(SupplementaryAuthConfigFile)
  NOTE_TEXT(SupplementaryBibConfigFile)
  NOTE_TEXT(SupplementaryHoldConfigFile)
  NOTE_TEXT(TableNamePrefix)
  NOTE_TEXT(TagTableFormat)
  NOTE_TEXT(TagTablePath)
  NOTE_BOOL(Test005)
  NOTE_BOOL(Test006)
  NOTE_BOOL(Test007)
  NOTE_BOOL(Test008)
  NOTE_BOOL(Test041RepeatabilityPattern)
  NOTE_BOOL(TestAuthorityPunctuation)
  NOTE_BOOL(TestAuthorityWAlsoAsCodedSubfield)
  NOTE_BOOL(TestBibliographicPunctuation)
  NOTE_BOOL(TestCodedFields)
  NOTE_BOOL(TestFieldOrder)
  NOTE_BOOL(TestFixedFields)
  NOTE_BOOL(TestIndicators)
  NOTE_BOOL(TestInitialArticles)
  NOTE_BOOL(TestSeriesDuplication)
  NOTE_BOOL(TestSubfieldH)
  NOTE_BOOL(TestSubfieldOrder)
  NOTE_BOOL(TestSubfields)
  NOTE_BOOL(TestSubjectsAgainst043)
  NOTE_BOOL(TestLeader)
  NOTE_BOOL(TestForUnmatchedBraces)
  NOTE_BOOL(TestForUnmatchedBrackets)
  NOTE_BOOL(TestForUnmatchedNonfiling)
  NOTE_BOOL(TestForUnmatchedParentheses)
  NOTE_BOOL(TestVariableFields)
  NOTE_TEXT(uID)
  NOTE_TEXT(ValidateAuthAsHoldings)
  NOTE_TEXT(ValidateBibAsHoldings)
  NOTE_TEXT(ValidateHoldingsAsBib)
  NOTE_NUMBER(AdjustmentForObsoleteData)
  // Rejects a negative value as the validation class does.
  void setMinimumSeverityLevel1(std::int16_t v) {
    calls.push_back("MinimumSeverityLevel1=" + std::to_string(v));
    if (v < 0) platform::raise(platform::kInvalidPropertyValue, "Rulex", "negative");
  }
};

struct RecordingVerification {
  std::vector<std::string> calls;
  void ConnectionAdd() { calls.push_back("ConnectionAdd"); }
  NOTE_HANDLE(DatabaseHandle)
  NOTE_TEXT(ConnectionDSN)
  NOTE_TEXT(ConnectionTableNamePrefix)
  NOTE_TEXT(ConnectionType)
  NOTE_TEXT(ConnectionUID)
  NOTE_TEXT(ConnectionPWD)
  NOTE_HANDLE(EnvironmentHandle)
  NOTE_TEXT(EquivalentFor6xxInd4)
  NOTE_NUMBER(FollowNationalSeriesAnalysis)
  NOTE_NUMBER(FollowNationalSeriesClassification)
  NOTE_NUMBER(FollowNationalSeriesNumbering)
  NOTE_NUMBER(FollowNationalSeriesTracing)
  NOTE_BOOL(IgnoreAuthority4xxForInitials)
  NOTE_BOOL(IgnoreMeSHGeographicAuthorityRecords)
  NOTE_BOOL(IgnoreNameSubjectDuplicateCorporateConference)
  NOTE_BOOL(IgnoreNameSubjectDuplicateGeographic)
  NOTE_BOOL(IgnoreNameSubjectDuplicateNameTitle)
  NOTE_BOOL(IgnoreNameSubjectDuplicatePersonal)
  NOTE_BOOL(IgnoreNameSubjectDuplicateUniformTitle)
  NOTE_BOOL(IgnorePersonalIndicator12Difference)
  NOTE_BOOL(Max25BibsPerAuthority4xx)
  NOTE_TEXT(NucCode)
  NOTE_TEXT(PWD)
  NOTE_BOOL(ReportAllPccTracingProblems)
  NOTE_TEXT(TableNamePrefix)
  NOTE_BOOL(TestLocalSeriesTracingPracticeAgainstPcc)
  NOTE_BOOL(TreatFormGenreAsTopical)
};

// Where each switch of the set-up comes from: Booleans (default on) or BooleansDefaultFalse.
struct SwitchSource {
  const char* member;
  bool defaultFalse;
  std::size_t position;
};

constexpr SwitchSource kValidationSwitches[] = {
    {"AdjustBibliographicPunctuation", true, 39}, {"AdjustBlankX00FirstIndicator", true, 84},
    {"AllowFillCharacterInDates", true, 31},      {"BibDupAllOwning", true, 85},
    {"ForceUndefinedFixedFieldsToBlank", false, 29}, {"IgnoreEmpty005Field", true, 32},
    {"IgnoreNoncriticalNonfilingProblems", false, 41}, {"IncludeDateOfCreationInObsoleteMessages", false, 33},
    {"InsertCodesInto041", true, 77},             {"RemoveDuplicateSeries", true, 50},
    {"ReportAllObsolete", false, 51},             {"ReportObsolete", false, 32},
    {"Test005", false, 30},                       {"Test006", false, 26},
    {"Test007", false, 27},                       {"Test008", false, 28},
    {"Test041RepeatabilityPattern", false, 31},   {"TestAuthorityPunctuation", false, 72},
    {"TestAuthorityWAlsoAsCodedSubfield", true, 33}, {"TestBibliographicPunctuation", true, 80},
    {"TestCodedFields", false, 37},               {"TestFieldOrder", false, 18},
    {"TestFixedFields", false, 24},               {"TestInitialArticles", false, 40},
    {"TestSeriesDuplication", true, 49},          {"TestSubfieldH", false, 43},
    {"TestSubfieldOrder", false, 19},             {"TestSubfields", false, 35},
    {"TestSubjectsAgainst043", false, 39},        {"TestLeader", false, 25},
    {"TestForUnmatchedBraces", false, 46},        {"TestForUnmatchedBrackets", false, 45},
    {"TestForUnmatchedNonfiling", false, 47},     {"TestForUnmatchedParentheses", false, 44},
    {"TestVariableFields", false, 34},
};

constexpr SwitchSource kVerificationSwitches[] = {
    {"IgnoreAuthority4xxForInitials", false, 62},
    {"IgnoreMeSHGeographicAuthorityRecords", true, 9},
    {"IgnoreNameSubjectDuplicateCorporateConference", true, 104},
    {"IgnoreNameSubjectDuplicateGeographic", true, 106},
    {"IgnoreNameSubjectDuplicateNameTitle", true, 102},
    {"IgnoreNameSubjectDuplicatePersonal", true, 103},
    {"IgnoreNameSubjectDuplicateUniformTitle", true, 105},
    {"IgnorePersonalIndicator12Difference", true, 48},
    {"Max25BibsPerAuthority4xx", false, 63},
    {"ReportAllPccTracingProblems", true, 87},
    {"TestLocalSeriesTracingPracticeAgainstPcc", true, 86},
    {"TreatFormGenreAsTopical", false, 66},
};

class SharedSettingsTest : public SettingsFolderTest {
 protected:
  void write(const std::string& text) { writeFile("wendv.ini", text); }
  SharedSettings read() { return CorvexNeutral::ReadSharedSettings(record_); }
  void configure(const SharedSettings& s, SQLHANDLE db = reinterpret_cast<SQLHANDLE>(0x10),
                 SQLHANDLE env = reinterpret_cast<SQLHANDLE>(0x20)) {
    rulex = {};
    matchel = {};
    CorvexNeutral::ConfigureValidatorAndVerifier(rulex, matchel, s, "CorvexSample", "reader", "secret", "main.", db,
                                                 env);
  }
  // The value noted for a member ("" when it was not set).
  static std::string noted(const std::vector<std::string>& calls, const std::string& member) {
    for (const std::string& c : calls)
      if (c.compare(0, member.size() + 1, member + "=") == 0) return c.substr(member.size() + 1);
    return {};
  }

  Utf8MarcRecordClass record_;
  RecordingValidation rulex;
  RecordingVerification matchel;
};

TEST_F(SharedSettingsTest, ReadingTheFile) {
  struct Case {
    const char* name;
    std::string file;  // "" for no file at all
    std::function<void(const SharedSettings&)> check;
  } cases[] = {
      {"no file", "",
       [](const SharedSettings& s) {
         auto defaults = [&](const SwitchSource& w) {
           EXPECT_EQ(w.defaultFalse ? s.OnDefaultFalse(w.position) : s.On(w.position), !w.defaultFalse) << w.member;
         };
         for (const SwitchSource& w : kValidationSwitches) defaults(w);
         for (const SwitchSource& w : kVerificationSwitches) defaults(w);
         EXPECT_TRUE(s.On(255));
         EXPECT_FALSE(s.On(256));
         EXPECT_EQ(s.SeverityLevel1, 0);
         EXPECT_EQ(s.SeverityLevel2, 0);
         EXPECT_EQ(s.AdjustmentForObsolete, 5);
         EXPECT_EQ(s.FollowNationalSeriesNumbering(), 1);
         EXPECT_EQ(s.FollowNationalSeriesAnalysis(), 1);
         EXPECT_EQ(s.FollowNationalSeriesTracing(), 1);
         EXPECT_EQ(s.FollowNationalSeriesClassification(), 0);
         for (const std::string* text :
              {&s.StdNosToTestForDup, &s.BibUrl, &s.HoldUrl, &s.AuthUrl, &s.BibAsHoldings, &s.HoldingsAsBib,
               &s.AuthAsHoldings, &s.SubjectsOfInterest, &s.EquivalentFor6xxInd4, &s.VgerPath, &s.ValidationFiles,
               &s.SupplementaryAuthConfigFile, &s.SupplementaryBibConfigFile, &s.SupplementaryHoldConfigFile,
               &s.NucAuthority})
           EXPECT_EQ(*text, "");
       }},
      {"Booleans TTTF", "[General]\nBooleans=TTTF\n",
       [](const SharedSettings& s) {
         EXPECT_TRUE(s.On(1) && s.On(2) && s.On(3));
         for (std::size_t p = 4; p < 300; ++p) EXPECT_FALSE(s.On(p)) << p;
         EXPECT_FALSE(s.OnDefaultFalse(9));
       }},
      {"Y and 1 on; N, 0, blank and X off", "[General]\nBooleans=Y1N0 Xyt\nBooleansDefaultFalse=FFFFFFFFY\n",
       [](const SharedSettings& s) {
         const bool expected[] = {false, true, true, false, false, false, false, true, true};
         for (std::size_t p = 1; p <= 8; ++p) EXPECT_EQ(s.On(p), expected[p]) << p;
         EXPECT_TRUE(s.OnDefaultFalse(9));
         EXPECT_FALSE(s.OnDefaultFalse(8));
       }},
      {"four zeros", "[SeriesPractice]\nIntegers=0 0 0 0\n",
       [](const SharedSettings& s) {
         EXPECT_EQ(s.FollowNationalSeriesNumbering(), 0);
         EXPECT_EQ(s.FollowNationalSeriesAnalysis(), 0);
         EXPECT_EQ(s.FollowNationalSeriesTracing(), 1);
         EXPECT_EQ(s.FollowNationalSeriesClassification(), 1);
       }},
      {"ten numbers", "[SeriesPractice]\nIntegers=2 3 4 5 6 7 8 9 1 1\n",
       [](const SharedSettings& s) {
         EXPECT_EQ(s.SeriesPractice, (std::array<std::int32_t, 8>{2, 3, 4, 5, 6, 7, 8, 9}));
       }},
      {"numbers, lists and paths", "[Codes]\nSeverityLevel1=3\nSeverityLevel2=x\nAdjustmentForObsolete=-2\n"
       "BibUrl=856u\nSubjectsOfInterest=0//7mesh\n[Files]\nVgerPath=/tags/\nSupplementaryBibConfigFile="
       "abcdefghijklmnopqrstuvwxyz0123\n[NUC]\nAuthority=XxU\n",
       [](const SharedSettings& s) {
         EXPECT_EQ(s.SeverityLevel1, 3);
         EXPECT_EQ(s.SeverityLevel2, 0);
         EXPECT_EQ(s.AdjustmentForObsolete, -2);
         EXPECT_EQ(s.BibUrl, "856u");
         EXPECT_EQ(s.SubjectsOfInterest, "0//7mesh");
         EXPECT_EQ(s.VgerPath, "/tags/");
         EXPECT_EQ(s.SupplementaryBibConfigFile, "abcdefghijklmnopqrstuvwx");  // read length 25
         EXPECT_EQ(s.NucAuthority, "XxU");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("wendv.ini"));
    platform::profile::clearCache();
    if (!c.file.empty()) write(c.file);
    c.check(read());
  }
}

// The shipped sample settings switch on only the tests they name; the series duplication test
// (whose 440 retag is the practice before 2008) keeps its default.
TEST_F(SharedSettingsTest, SampleSettingsKeepTheSeriesDuplicationTestOff) {
  std::ifstream in(std::string(CORVEX_DATA_DIR) + "/sample/wendv.ini", std::ios::binary);
  write(std::string(std::istreambuf_iterator<char>(in), {}));
  const SharedSettings s = read();
  EXPECT_FALSE(s.OnDefaultFalse(49));
  for (const int on : {77, 80, 85}) EXPECT_TRUE(s.OnDefaultFalse(on)) << on;
}

TEST_F(SharedSettingsTest, ComponentsAreSetInOrderWithTheirValues) {
  write("[General]\nStdNosToTestForDup=020a\n[Codes]\nSeverityLevel1=3\nSeverityLevel2=4\nAdjustmentForObsolete=7\n"
        "BibUrl=856u\nHoldUrl=h856u\nAuthUrl=a856u\nBibAsHoldings=852\nHoldingsAsBib=007\nAuthAsHoldings=856x\n"
        "SubjectsOfInterest=0//2\nEquivalentFor6xxInd4=2\n[SeriesPractice]\nIntegers=0 9 1 9 0 9 1 9\n"
        "[Files]\nVgerPath=/tags/\nValidationFiles=/val/\nSupplementaryAuthConfigFile=sa.cfg\n"
        "SupplementaryBibConfigFile=sb.cfg\nSupplementaryHoldConfigFile=sh.cfg\n[NUC]\nAuthority=XxU\n");
  configure(read());
  const std::vector<std::string> validation = {
      "AddConfiguration", "ConfigurationName=dummy", "AdjustBibliographicPunctuation=F",
      "AdjustBlankX00FirstIndicator=F", "AdjustmentForObsoleteData=7", "AllowFillCharacterInDates=F",
      "AuthUrlSubfields=a856u", "BibUrlSubfields=856u", "HoldUrlSubfields=h856u", "BibDupAllOwning=F",
      "CompressedTagTablePath=/val/", "ConfigurationFilePath=/val/", "DatabaseHandle=db", "DSN=CorvexSample",
      "EnvironmentHandle=env", "ForceUndefinedFixedFieldsToBlank=T", "IgnoreEmpty005Field=F",
      "IgnoreExisting043Field=F", "IgnoreNoncriticalNonfilingProblems=T",
      "IncludeDateOfCreationInObsoleteMessages=T", "InsertCodesInto041=F", "MakeNoChange=F",
      "MinimumSeverityLevel1=3", "MinimumSeverityLevel2=4", "PWD=secret", "RemoveDuplicateSeries=F",
      "ReportAllObsolete=T", "ReportObsolete=T", "StandardNumbersToTestForDuplication=020a",
      "SubjectIndicatorsOfInterest=0//2", "SupplementaryAuthConfigFile=sa.cfg", "SupplementaryBibConfigFile=sb.cfg",
      "SupplementaryHoldConfigFile=sh.cfg", "TableNamePrefix=main.", "TagTableFormat=V", "TagTablePath=/tags/",
      "Test005=T", "Test006=T", "Test007=T", "Test008=T", "Test041RepeatabilityPattern=T",
      "TestAuthorityPunctuation=T", "TestAuthorityWAlsoAsCodedSubfield=F", "TestBibliographicPunctuation=F",
      "TestCodedFields=T", "TestFieldOrder=T", "TestFixedFields=T", "TestIndicators=F", "TestInitialArticles=T",
      "TestSeriesDuplication=F", "TestSubfieldH=T", "TestSubfieldOrder=T", "TestSubfields=T",
      "TestSubjectsAgainst043=T", "TestLeader=T", "TestForUnmatchedBraces=T", "TestForUnmatchedBrackets=T",
      "TestForUnmatchedNonfiling=T", "TestForUnmatchedParentheses=T", "TestVariableFields=T", "uID=reader",
      "ValidateAuthAsHoldings=856x", "ValidateBibAsHoldings=852", "ValidateHoldingsAsBib=007"};
  EXPECT_EQ(rulex.calls, validation);
  EXPECT_EQ(rulex.calls.size(), 64u);
  const std::vector<std::string> verification = {
      "ConnectionAdd", "DatabaseHandle=db", "ConnectionDSN=CorvexSample", "ConnectionTableNamePrefix=main.",
      "ConnectionType=V", "ConnectionUID=reader", "ConnectionPWD=secret", "EnvironmentHandle=env",
      "EquivalentFor6xxInd4=2", "FollowNationalSeriesAnalysis=1", "FollowNationalSeriesClassification=1",
      "FollowNationalSeriesNumbering=0", "FollowNationalSeriesTracing=0", "IgnoreAuthority4xxForInitials=T",
      "IgnoreMeSHGeographicAuthorityRecords=F", "IgnoreNameSubjectDuplicateCorporateConference=F",
      "IgnoreNameSubjectDuplicateGeographic=F", "IgnoreNameSubjectDuplicateNameTitle=F",
      "IgnoreNameSubjectDuplicatePersonal=F", "IgnoreNameSubjectDuplicateUniformTitle=F",
      "IgnorePersonalIndicator12Difference=F", "Max25BibsPerAuthority4xx=T", "NucCode=XxU", "PWD=secret",
      "ReportAllPccTracingProblems=F", "TableNamePrefix=main.", "TestLocalSeriesTracingPracticeAgainstPcc=F",
      "TreatFormGenreAsTopical=T"};
  EXPECT_EQ(matchel.calls, verification);
  EXPECT_EQ(matchel.calls.size(), 28u);
}

TEST_F(SharedSettingsTest, EachSwitchComesFromItsOwnPosition) {
  // One position on at a time (in either string): exactly its member reads on.
  auto check = [&](const SwitchSource& w, const std::vector<std::string>& calls,
                   const std::vector<SwitchSource>& all) {
    for (const SwitchSource& other : all)
      EXPECT_EQ(noted(calls, other.member), std::string(other.member) == w.member ? "T" : "F")
          << w.member << " on, reading " << other.member;
  };
  std::vector<SwitchSource> validation(std::begin(kValidationSwitches), std::end(kValidationSwitches));
  std::vector<SwitchSource> verification(std::begin(kVerificationSwitches), std::end(kVerificationSwitches));
  std::vector<SwitchSource> every = validation;
  every.insert(every.end(), verification.begin(), verification.end());
  for (const SwitchSource& w : every) {
    std::string on(120, 'F');
    on[w.position - 1] = 'T';
    const std::string off(120, 'F');
    write("[General]\nBooleans=" + (w.defaultFalse ? off : on) +
          "\nBooleansDefaultFalse=" + (w.defaultFalse ? on : off) + "\n");
    platform::profile::clearCache();
    configure(read());
    check(w, rulex.calls, validation);
    check(w, matchel.calls, verification);
  }
  // ReportAllObsolete: position 51 of Booleans, never of BooleansDefaultFalse.
  write("[General]\nBooleans=" + std::string(120, 'F') + "\nBooleansDefaultFalse=" + std::string(120, 'T') + "\n");
  platform::profile::clearCache();
  configure(read());
  EXPECT_EQ(noted(rulex.calls, "ReportAllObsolete"), "F");
}

TEST_F(SharedSettingsTest, HandlesOfZeroAnEmptyNucCodeAndEmptyUrlListsAreNotSet) {
  configure(read(), SQL_NULL_HANDLE, SQL_NULL_HANDLE);
  for (const auto* calls : {&rulex.calls, &matchel.calls})
    for (const std::string& c : *calls) {
      EXPECT_NE(c.rfind("DatabaseHandle", 0), 0u) << c;
      EXPECT_NE(c.rfind("EnvironmentHandle", 0), 0u) << c;
      EXPECT_NE(c.rfind("NucCode", 0), 0u) << c;
      // The validation keeps the URL subfields of its own settings ("856/u" by default).
      EXPECT_EQ(c.find("UrlSubfields"), std::string::npos) << c;
    }
  EXPECT_EQ(rulex.calls.size(), 59u);
  EXPECT_EQ(matchel.calls.size(), 25u);
}

TEST_F(SharedSettingsTest, ARejectedValueLeavesTheRestUnset) {
  struct Case {
    const char* file;
    std::string source, description, lastCall;
    std::size_t validationCalls, verificationCalls;
  } cases[] = {
      {"[Codes]\nSeverityLevel1=-1\n", "Rulex", "negative", "MinimumSeverityLevel1=-1", 20, 0},
      {"[Codes]\nSeverityLevel2=40000\n", "Rulex", "Invalid value (40000) for MinimumSeverityLevel2 property",
       "MinimumSeverityLevel1=0", 20, 0},
      {"[SeriesPractice]\nIntegers=1 0 1 0 99999 0 1\n", "Matchel",
       "Invalid value (99999) for FollowNationalSeriesTracing property", "FollowNationalSeriesNumbering=1", 61, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write(c.file);
    platform::profile::clearCache();
    try {
      configure(read());
      ADD_FAILURE() << "no rejection";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), platform::kInvalidPropertyValue);
      EXPECT_EQ(e.source(), c.source);
      EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_EQ(rulex.calls.size(), c.validationCalls);
    EXPECT_EQ(matchel.calls.size(), c.verificationCalls);
    const auto& last = c.verificationCalls ? matchel.calls : rulex.calls;
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), c.lastCall);
  }
}

}  // namespace
