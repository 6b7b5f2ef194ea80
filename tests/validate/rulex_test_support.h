#pragma once
// Test access to the private steps of RulexClassUtf8, and a fixture that gives each test case
// a settings folder of its own (RULEX.INI is a bare name) and a recording message sink.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/test_folder.h"
#include "db/tolbiner_class7.h"
#include "platform/error.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "validate/rulex_class_utf8.h"

// Leaders and an 008 shared by the validation tests.
inline const std::string kBook = "00000nam a2200000 i 4500";  // UTF-8
inline const std::string kAuth = "00000nz  a2200000n  4500";
inline const std::string k008 = "030101s2003    xxu           000 0 eng d";

inline std::string fixturePath(const std::string& name) { return std::string(CORVEX_FIXTURES_DIR) + "/" + name; }

struct RulexClassUtf8TestAccess {
  static Utf8MarcRecordClass& record(RulexClassUtf8& r) { return r.m_oMarcRecord; }
  static Utf8MarcRecordClass& workRecord(RulexClassUtf8& r) { return r.m_oWorkRecord; }
  static void reportError(RulexClassUtf8& r, std::int16_t rule, std::int16_t s1, std::int16_t s2,
                          const std::string& tag, const std::string& text) {
    r.ReportOneError(rule, s1, s2, tag, 0, 0, text, "");
  }
  static void reportChange(RulexClassUtf8& r, std::int16_t rule, std::int16_t s1, std::int16_t s2,
                           const std::string& tag, const std::string& text) {
    r.ReportOneChange(rule, s1, s2, tag, 0, 0, text);
  }
  static std::int16_t errorMax(const RulexClassUtf8& r) { return r.m_iErrorMessageMax; }
  static const ValidationMessage& errorEntry(const RulexClassUtf8& r, std::size_t i) { return r.m_aErrorMessage[i]; }
  static void showStatus(RulexClassUtf8& r, const std::string& text) { r.CommunicationLabelShow(text); }
  static const std::string& communicationLabelKind(const RulexClassUtf8& r) { return r.m_sCommunicationLabelKind; }
  static const ConfigTags& tags(const RulexClassUtf8& r, char kind) {
    return kind == 'A' ? r.gblsConfigATags : kind == 'H' ? r.gblsConfigHTags : r.gblsConfigBTags;
  }
  static ConfigTags& tags(RulexClassUtf8& r, char kind) {
    return kind == 'A' ? r.gblsConfigATags : kind == 'H' ? r.gblsConfigHTags : r.gblsConfigBTags;
  }
  // Configuration readers.
  static void emptyTagTable(RulexClassUtf8& r, ConfigTags& t) { r.EmptyTagTable(t); }
  static void readFieldOrder(RulexClassUtf8& r, ConfigTags& t, const std::string& path) { r.ReadFieldOrder(t, path); }
  static void parseSubfieldOrder(RulexClassUtf8& r, VfdEntry& e, const std::string& orderText) {
    r.ParseSubfieldOrder(e, orderText);
  }
  static void readRules(RulexClassUtf8& r) { r.ReadRules(); }
  // Rule store and parser.
  static const RuleSet& testRules(const RulexClassUtf8& r, std::size_t kind) { return r.aaTEST[kind]; }
  static const RuleSet& forceRules(const RulexClassUtf8& r, std::size_t kind) { return r.aaFORCE[kind]; }
  static void parseRuleLine(RulexClassUtf8& r, RuleSet& set, const std::string& line, std::int16_t kind) {
    r.ParseRuleLine(set, line, kind);
  }
  static bool digest(RulexClassUtf8& r, const std::string& text, std::vector<MatchSpec>& specs, std::int16_t& count,
                     std::int16_t& connective) {
    return r.DigestMatchSpecs(text, specs, count, connective);
  }
  static RuleSet& testSet(RulexClassUtf8& r, std::size_t kind) { return r.aaTEST[kind]; }
  static void evaluateRuleSet(RulexClassUtf8& r, RuleSet& set, std::int16_t forceFlag) {
    r.EvaluateRuleSet(set, forceFlag);
  }
  // Force actions on a fields-involved list that starts with the given entries.
  static std::int16_t applyForceAction(RulexClassUtf8& r, const std::vector<FieldInvolved>& entries,
                                       MatchSpec action) {
    r.PrepareFieldsInvolved();
    r.iFieldsInvolvedLast = 0;
    for (const FieldInvolved& e : entries) r.AppendFieldInvolved(e);
    r.m_iForceRuleNumber = 77;
    r.m_iForceSeverity1 = 1;
    r.m_iForceSeverity2 = 2;
    std::int16_t rule = 77, s1 = 0;
    std::string message;
    return r.ApplyForceAction(rule, action, message, s1, 2);
  }
  static std::vector<FieldInvolved> fieldsInvolved(const RulexClassUtf8& r) {
    return {r.aFieldsInvolved.begin() + 1, r.aFieldsInvolved.begin() + 1 + r.iFieldsInvolvedLast};
  }
  static void setCurrentRuleFile(RulexClassUtf8& r, const std::string& p) { r.m_sCurrentRuleFile = p; }
  static std::vector<FieldInvolved>& fieldsInvolvedEntries(RulexClassUtf8& r) { return r.aFieldsInvolved; }
  static std::string fillExtraErrorInfo(RulexClassUtf8& r, const std::string& text) {
    return r.FillExtraErrorInfo(text);
  }
  static std::int16_t runSpecialTestSpec(RulexClassUtf8& r, MatchSpec& spec, std::int16_t s1, std::int16_t s2) {
    return r.RunSpecialTestSpec(spec, 9, s1, s2);
  }
  static const std::array<std::string, 8>& initialArticles(const RulexClassUtf8& r) {
    return r.m_aInitialArticlesToTest;
  }
  static std::array<std::string, 8>& initialArticlesToChange(RulexClassUtf8& r) { return r.m_aInitialArticlesToTest; }
  // Switches of the article reader's kept octet forms and of the tag finds in one walk.
  static bool& articleAsciiFormsKept(RulexClassUtf8& r) { return r.m_bArticleAsciiFormsKept; }
  static bool& tagsFoundByWalk(RulexClassUtf8& r) { return r.m_bTagsFoundByWalk; }
  static bool urlIsNotToTest(RulexClassUtf8& r, const std::string& kind, const std::string& url) {
    return r.UrlIsNotToTest(kind, url);
  }
  static std::int16_t urlCount(const RulexClassUtf8& r) { return r.UrlsNotToTestCount; }
  static const UrlNotToTest& url(const RulexClassUtf8& r, std::size_t i) { return r.UrlsNotToTest[i]; }
  static void readAdditionalConfiguration(RulexClassUtf8& r) { r.ReadAdditionalConfiguration(); }
  static const InternalMessageSlot& errorSlot(const RulexClassUtf8& r, std::size_t i) { return r.gblaInternalError[i]; }
  static const InternalMessageSlot& changeSlot(const RulexClassUtf8& r, std::size_t i) {
    return r.gblaInternalChange[i];
  }
  static const std::vector<InternalMessageSlot>& errorSlots(const RulexClassUtf8& r) { return r.gblaInternalError; }
  static const std::vector<InternalMessageSlot>& changeSlots(const RulexClassUtf8& r) { return r.gblaInternalChange; }
  static const std::string& codedSubfieldList(const RulexClassUtf8& r) { return r.CodedSubfieldList; }
  static std::int16_t singleCount(const RulexClassUtf8& r) { return r.SingleDiacriticsCount; }
  static const DiacriticEntry& single(const RulexClassUtf8& r, std::size_t i) { return r.SingleDiacritics[i]; }
  static std::int16_t combinationCount(const RulexClassUtf8& r) { return r.DiacriticCombinationsCount; }
  static const DiacriticEntry& combination(const RulexClassUtf8& r, std::size_t i) {
    return r.DiacriticCombinations[i];
  }
  static const std::string& allSingleDiacritics(const RulexClassUtf8& r) { return r.AllSingleDiacritics; }
  static const std::string& combinationKeys(const RulexClassUtf8& r) { return r.DiacriticCombinationKeys; }
  // Tag-table readers.
  static void setFfdStanzasPath(RulexClassUtf8& r, const std::string& p) { r.m_sFfdStanzasPath = p; }
  static void addValues(RulexClassUtf8& r, char kind, const std::string& selector, const std::string& tag,
                        std::string stanza, const std::string& file) {
    r.AddValues(tags(r, kind), selector, tag, stanza, file);
  }
  static void completeMasksAndMake006(RulexClassUtf8& r) {
    ConfigTags& b = r.gblsConfigBTags;
    b.FfdPointer[3] = {1, b.FfdLast};
    r.CompleteBib008Masks(b);
    r.MakeBib006Elements();
  }
  // The readers of the newer layout for one table, as the loader runs them.
  static void readNewerLayout(RulexClassUtf8& r, char kind) {
    ConfigTags& t = tags(r, kind);
    const std::string type(1, kind);
    r.EmptyTagTable(t);
    r.ReadLeaderElements2000(t, type);
    if (kind == 'B') r.Read007Elements2000(t);
    r.Read008Elements2000(t, type);
    r.ReadVariableFields2000(t, type);
  }
  static void readNewerLayoutFixed007(RulexClassUtf8& r) { r.Read007Elements2000(r.gblsConfigBTags); }
  static void readVariableFields(RulexClassUtf8& r, char kind, const std::string& type) {
    r.ReadVariableFields2000(tags(r, kind), type);
  }
  static void loadConfigurationIfNeeded(RulexClassUtf8& r) { r.LoadConfigurationIfNeeded(); }
  static void markLoaded(RulexClassUtf8& r) { r.m_bConfigurationLoaded = true; }
  static bool testPccModel(const RulexClassUtf8& r) { return r.m_bTestPccModel; }
  static bool convertPccModel(const RulexClassUtf8& r) { return r.m_bConvertPccModel; }
  static const std::string& dateCharacters(const RulexClassUtf8& r) { return r.m_sDateCharacters; }
  static const std::string& innerSubjectIndicators(const RulexClassUtf8& r) { return r.SubjectIndicatorsOfInterest_; }
  static bool debugging(const RulexClassUtf8& r) { return r.m_bDebugging; }
  // Validation tests.
  static void validateFixedField(RulexClassUtf8& r, const std::string& tag, std::string& text, char kind,
                                 const std::string& selection, bool& changed) {
    r.ValidateMarcFixedField(tag, text, tags(r, kind), selection, changed);
  }
  static void validate005(RulexClassUtf8& r, const std::string& text) { r.ValidateMarc005Field(text); }
  static std::string& queued005(RulexClassUtf8& r) { return r.m_sQueued005Problems; }
  static void checkBalance(RulexClassUtf8& r, const std::string& tag, const std::string& text) {
    r.CheckBalancedMarks(tag, text, r.m_sOpeningMarks, r.m_sClosingMarks);
  }
  static void checkNonfiling(RulexClassUtf8& r, const std::string& tag, const std::string& text) {
    r.CheckBalancedMarks(tag, text, r.m_oMarcRecord.MarcNonSortBegin(), r.m_oMarcRecord.MarcNonSortEnd());
  }
  static bool balanceMarksMayMatter(RulexClassUtf8& r, const std::string& text) { return r.BalanceMarksMayMatter(text); }
  static void checkBalanceTogether(RulexClassUtf8& r, const std::string& tag, const std::string& text, bool nonfiling) {
    r.CheckBalancedMarksTogether(tag, text, !r.m_sOpeningMarks.empty(), nonfiling);
  }
  static void setBalanceWalkTogether(RulexClassUtf8& r, bool on) { r.m_bBalanceWalkTogether = on; }
  static const std::string& openingMarks(const RulexClassUtf8& r) { return r.m_sOpeningMarks; }
  static const std::string& closingMarks(const RulexClassUtf8& r) { return r.m_sClosingMarks; }
  static std::int16_t languagePosition(const RulexClassUtf8& r) { return r.m_iLanguagePosition; }
  static void clearMessages(RulexClassUtf8& r) { r.m_iErrorMessageLast = r.m_iChangeMessageLast = 0; }
  static const ValidationMessage& changeEntry(const RulexClassUtf8& r, std::size_t i) { return r.m_aChangeMessage[i]; }
  // Per-record values of the intake.
  static const std::string& yearOfEntry(const RulexClassUtf8& r) { return r.m_sYearOfEntry; }
  static const std::string& obsoleteFrom(const RulexClassUtf8& r) { return r.m_sObsoleteFrom; }
  static const std::string& tagsPresent(const RulexClassUtf8& r) { return r.m_sTagsPresent; }
  static const std::string& recordKind(const RulexClassUtf8& r) { return r.m_sRecordKind; }
  static const std::string& urlSubfields(const RulexClassUtf8& r) { return r.m_sUrlSubfields; }
  static const std::string& storedRecord(const RulexClassUtf8& r) { return r.m_sMarcRecordIn; }
  static const std::string& headingLanguage(const RulexClassUtf8& r) { return r.m_sHeadingLanguage; }
  static const std::string& language1(const RulexClassUtf8& r) { return r.m_sLanguage1; }
  static const std::string& language2(const RulexClassUtf8& r) { return r.m_sLanguage2; }
  static const std::string& language1Norm(const RulexClassUtf8& r) { return r.m_sLanguage1Norm; }
  static const std::string& language2Norm(const RulexClassUtf8& r) { return r.m_sLanguage2Norm; }
  // Characters not wanted, diacritics, $6 linkage and URL subfields.
  static void checkCharactersNotWanted(RulexClassUtf8& r) { r.CheckCharactersNotWanted(r.m_sRecordKind); }
  static void checkDiacritics(RulexClassUtf8& r) { r.CheckDiacritics(); }
  static std::string diacriticContext(RulexClassUtf8& r, const std::string& text, std::size_t position,
                                      std::size_t length) {
    return r.DiacriticContext(text, position, length);
  }
  static std::string diacriticMessageStart(RulexClassUtf8& r, const std::string& text) {
    return r.DiacriticMessageStart(text);
  }
  static void checkLinkage(RulexClassUtf8& r) { r.CheckSubfield6Linkage(); }
  // The URL step for each subfield of the code in the current field, in order, as the
  // variable-field test hands them on.
  static void testUrl(RulexClassUtf8& r, const std::string& tag, const std::string& code, bool formatTests) {
    Utf8MarcRecordClass& record = r.m_oMarcRecord;
    std::vector<std::string> texts;
    for (bool more = record.SfdMoveFirst(); more; more = record.SfdMoveNext())
      if (record.SfdCode() == code) texts.push_back(record.SfdText());
    for (const std::string& text : texts) r.TestUrlSubfield(tag, code, text, formatTests);
  }
  // Database searches, linking-entry links, place keys and subjects against the 043.
  static void primeReader(RulexClassUtf8& r) { r.PrimeDatabaseReader(); }
  static bool readerPrimed(const RulexClassUtf8& r) { return r.m_bReaderPrimed; }
  static TolbinerClass7& reader(RulexClassUtf8& r) { return r.DatabaseReader(); }
  static void checkDuplicates(RulexClassUtf8& r, const std::string& tag, const std::string& text) {
    const std::size_t at = r.StandardNumbersToTestForDuplication_.find(tag);
    r.CheckStandardNumberDuplicates(static_cast<std::int16_t>(at + 1), "  ", text);
  }
  static void testLinks(RulexClassUtf8& r) { r.TestLinkingFieldLinks(); }
  static void testLinkOne(RulexClassUtf8& r, const std::string& tag, const std::string& code, const std::string& text) {
    r.MyValidateMarcRecordTestLlinkingFieldLinksOne(tag, code, text);
  }
  static void checkSubjects(RulexClassUtf8& r) { r.CheckSubjectsAgainst043(); }
  static void addNew043Codes(RulexClassUtf8& r, const std::string& existing, const std::string& codes,
                             std::string& suggested) {
    r.AddNew043Codes(existing, codes, suggested);
  }
  static void lookUp(RulexClassUtf8& r, std::string& place, std::string& result, std::string& secondKey) {
    std::string secondary;
    r.LookUpGeographicAreaCodes(place, result, secondary, secondKey);
  }
  static void buildSecondKey(RulexClassUtf8& r, const std::string& first, const std::string& second,
                             std::string& name, std::string& key) {
    r.BuildSecondSubdivisionKey(first, second, name, key);
  }
  static std::string expandPlace(const std::string& text) { return RulexClassUtf8::ExpandAbbreviatedPlaceName(text); }
  static InternalMessageSlot& errorSlotToSet(RulexClassUtf8& r, std::size_t i) { return r.gblaInternalError[i]; }
  static const CharacterNotWantedEntry& bibCharacterNotWanted(const RulexClassUtf8& r, std::size_t i) {
    return r.aBibCharactersNotWanted[i];
  }
  // Initial articles.
  static std::string languageKeyOfName(RulexClassUtf8& r, const std::string& name) { return r.LanguageKeyOfName(name); }
  // Special tests: the fields involved, the coded values, the extra texts and the outputs.
  static void setFieldsInvolved(RulexClassUtf8& r, const std::vector<FieldInvolved>& entries) {
    r.PrepareFieldsInvolved();
    r.iFieldsInvolvedLast = 0;
    for (const FieldInvolved& e : entries) r.AppendFieldInvolved(e);
  }
  static std::vector<std::pair<std::int16_t, std::string>> codedValues(const RulexClassUtf8& r) {
    std::vector<std::pair<std::int16_t, std::string>> values;
    for (std::int16_t i = 1; i <= r.iCodedValuesLast; ++i)
      values.emplace_back(r.aCodedValues[static_cast<std::size_t>(i)].Type, r.aCodedValues[static_cast<std::size_t>(i)].List);
    return values;
  }
  static std::int16_t codedValuesMax(const RulexClassUtf8& r) { return r.iCodedValuesMax; }
  static void addExtraErrorInfo(RulexClassUtf8& r, const std::string& text) { r.AddExtraErrorInfo(text); }
  static std::int32_t matchSpecParses(const RulexClassUtf8& r) { return r.m_lMatchSpecParses; }
  static void setSaved008Date(RulexClassUtf8& r, const std::string& date) { r.m_sSaved008Date = date; }
  // The standard-number checker of kind 10.
  static void validateStandardNumber(RulexClassUtf8& r, const std::string& tag, const std::string& indicators,
                                     const std::string& code, std::string& text, std::int16_t& verdict,
                                     std::string& lccnPrefix, std::string& messages, bool lc,
                                     const std::string& rulesTag) {
    r.ValidateStandardNumber(tag, indicators, code, text, verdict, lccnPrefix, messages, lc, rulesTag);
  }
  static std::size_t lccnPrefixesCached(const RulexClassUtf8& r) { return r.m_dLccnPrefixes.Count(); }
  // Outputs as a special test might have left them.
  static void fillSpecialOutputs(RulexClassUtf8& r) {
    r.m_iTestResult = 3;
    r.m_iRecordModified = -1;
    r.SetSpecialError("245", "error", 5, 9);
    r.m_iDllErrorMessageOffset = 2;
    r.m_iDllErrorMessageLength = 3;
    r.SetSpecialChange("650", "change");
    r.m_iDllChangeMessageOffset = 4;
    r.m_iDllChangeMessageLength = 5;
    r.AddExtraErrorInfo("extra");
  }
  // Record corrections.
  static void checkPccModel(RulexClassUtf8& r) { r.CheckPccModel(); }
  static void insertCodesInto041(RulexClassUtf8& r) { r.MyValidateMarcRecordInsertCodesInto041(); }
  static void build034From255(RulexClassUtf8& r) { r.Build034From255(); }
  static std::string coordinateDigits(RulexClassUtf8& r, const std::string& text) { return r.CoordinateDigits(text); }
  static void adjustIsbns(RulexClassUtf8& r) { r.AdjustIsbns(); }
  static void adjustOclcNumbers(RulexClassUtf8& r) { r.AdjustOclcNumbers(); }
  static void checkSeriesDuplication(RulexClassUtf8& r) { r.CheckSeriesDuplication(); }
  static void convertSeries(RulexClassUtf8& r) { r.ConvertSeries4XXTo8XX(); }
  static void convertMapSubdivisions(RulexClassUtf8& r) { r.MyConvertLcshMapSubdivisions(); }
  // Per-character forms of the rule kinds.
  static bool searchFormByCharacter(RulexClassUtf8& r, std::string_view text, std::string& out) {
    return r.SearchFormByCharacter(text, out);
  }
  static std::int16_t searchFormHolds(RulexClassUtf8& r, std::string_view text, std::string_view search) {
    return r.SearchFormHolds(text, search);
  }
  static std::int16_t searchFormHoldsInField(RulexClassUtf8& r, const Utf8MarcRecordClass::FldEntry& field,
                                             std::string_view search) {
    return r.SearchFormHoldsInField(field, search);
  }
  static void setSearchBySubfields(RulexClassUtf8& r, bool on) { r.m_bSearchBySubfieldsOn = on; }
  static std::string capitalsByCharacter(RulexClassUtf8& r, const std::string& text) { return r.CapitalsByCharacter(text); }
  // Tags met and the article-list positions, beside their plain forms.
  static void clearTagsSeen(RulexClassUtf8& r) { r.ClearTagsSeen(); }
  static void addTagSeen(RulexClassUtf8& r, const std::string& tag, bool fixed) { r.AddTagSeen(tag, fixed); }
  static bool tagsSeenHold(const RulexClassUtf8& r, const std::string& tag, bool fixed) {
    return r.TagsSeenHold(tag, fixed);
  }
  static const std::string& tagsSeen(const RulexClassUtf8& r) { return r.m_sTagsSeen; }
  static bool tagSeenThenAdd(RulexClassUtf8& r, const std::string& tag) { return r.TagSeenThenAdd(tag); }
  static std::size_t articleListPosition(RulexClassUtf8& r, const std::string& list, const std::string& tag) {
    r.m_sInitialArticlesToTest = list;
    return r.ArticleListPosition(tag);
  }
  // The coded-place index and the kept language answers of the field tests.
  static void buildCodedPlaces(RulexClassUtf8& r, const std::string& list) {
    r.CodedSubfieldList = list;
    r.BuildCodedPlaces();
  }
  static bool codedPlaceHeld(const RulexClassUtf8& r, const std::string& key) { return r.m_oCodedPlaces.count(key) != 0; }
  static bool codedPlacesMayHold(RulexClassUtf8& r, const std::string& kind, const std::string& tag) {
    r.m_sRecordKind = kind;
    return r.CodedPlacesMayHold(tag);
  }
  static bool languageCodesHold(RulexClassUtf8& r, const std::string& codes, const std::string& value) {
    return r.LanguageCodesHold(codes, value);
  }
  // The URL subfield list's tag table.
  static bool urlTagMayBeListed(RulexClassUtf8& r, const std::string& list, int tagNumber) {
    r.m_sUrlSubfields = list;
    return r.UrlTagMayBeListed(tagNumber);
  }
  static void setUrlTagsKept(RulexClassUtf8& r, bool on) { r.m_bUrlTagsKept = on; }
  static std::size_t fixedFieldCodesFind(RulexClassUtf8& r, const std::string& codes, const std::string& value) {
    return r.FixedFieldCodesFind(codes, value);
  }
  // The rule passes' field index (on) or the walks over the record (off).
  static void setRuleFieldIndex(RulexClassUtf8& r, bool on) { r.m_bRuleFieldIndexOn = on; }
  static RuleSet& forceSet(RulexClassUtf8& r, std::size_t kind) { return r.aaFORCE[kind]; }
  static void applyForceRules(RulexClassUtf8& r, bool makeNoChange) { r.ApplyForceRules(makeNoChange); }
  // The kind number of the kind table's row found for a number; -1 for none.
  static int specialKindFound(std::int16_t kind) {
    const RulexClassUtf8::SpecialKind* row = RulexClassUtf8::FindSpecialKind(kind);
    return row == nullptr ? -1 : row->Kind;
  }
};

// Each case gets its own settings folder and an empty recording message sink.
class RulexTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    settingsFolder_.emplace(folder_);
    previousSink_ = platform::setMessageSink(&sink_);
  }
  void TearDown() override {
    platform::setMessageSink(previousSink_);
    settingsFolder_.reset();
    TempFolderTest::TearDown();
  }
  // The fixture tag tables and configuration (validate/tags2000) in the case's folder, and the
  // object pointed at them.
  void useFixtureTables(RulexClassUtf8& r) {
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(path("cache"));
    r.setTagTablePath(path("tables/marc"));
    r.setConfigurationFilePath(path("config"));
    r.setCompressedTagTablePath(path("cache"));
    r.setTagTableFormat("V");
  }
  // The sample tag tables and a writable copy of the sample validation files ("config" in the
  // case's folder), and the object pointed at them. The tables come from a cache that the first
  // case of the program writes from the files (a file load takes long in the sanitizer build);
  // remove "cache/QxTagTableC.txt" to load the files.
  void useSampleConfiguration(RulexClassUtf8& r) {
    std::filesystem::copy(std::string(CORVEX_DATA_DIR) + "/validation", path("config"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(path("cache"));
    r.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
    r.setConfigurationFilePath(path("config"));
    r.setCompressedTagTablePath(path("cache"));
    r.setTagTableFormat("V");
    static const std::string cache = [&] {
      RulexClassUtf8 first;
      first.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
      first.setConfigurationFilePath(path("config"));
      first.setCompressedTagTablePath(path("cache"));
      first.setTagTableFormat("V");
      first.ReadTagTables();
      std::ifstream in(path("cache/QxTagTableC.txt"), std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    writeFile("cache/QxTagTableC.txt", cache);
  }
  void writeSettings(const std::string& content) {
    writeFile("RULEX.INI", content);
    platform::profile::clearCache();
  }

  platform::RecordingMessageSink sink_;
  platform::MessageSink* previousSink_ = nullptr;
  std::optional<ScopedSettingsFolder> settingsFolder_;
};

// Runs the statement and returns the error it raised (number 0 when none).
template <typename F>
platform::Error raised(F&& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e;
  }
  return platform::Error(0, "", "");
}
