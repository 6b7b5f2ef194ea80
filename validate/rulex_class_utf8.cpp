/*
 * Builds the validation object. The constructor sets fixed defaults and resets the configuration
 * state through InitializeConfiguration. It then reads the settings file to decide whether to open
 * the debugging log and whether to read the saved settings. The construction stages share one
 * handler, which shows a message box naming the failed stage. Once the log has been tried, the
 * handler instead passes the error on to the creator. The log takes a banner and then lines, each
 * flushed, only while m_bDebugging holds.
 */
#include "validate/rulex_class_utf8.h"

#include <cstdio>
#include <exception>

#include "common/ini.h"
#include "db/tolbiner_class7.h"
#include "marc/readable_text.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::errorText;

}  // namespace

RulexClassUtf8::RulexClassUtf8() {
  // The caches are members; they exist from here on. Steps 2 to 6 run under one handler.
  const char* step = "New marcclas";
  try {
    IgnoreNonRoman4xxFields_ = true;
    TestAuthorityPunctuation_ = true;
    VgerMajorVersion_ = 2001;

    step = "New RulexDllClass";
    m_sDateCharacters = rulex::kDateCharacters;
    m_sPlaceholderFF = std::string(1, '\xFF');
    setTestFieldOrder(true);
    setPccEncodingLevelWith042pcc("b 458");
    setPccSourceCodeWith042pcc(" c");
    // All three pairs are checked, and their switches say so.
    setTestForUnmatchedParentheses(true);
    setTestForUnmatchedBrackets(true);
    setTestForUnmatchedBraces(true);

    step = "Initialize configuration";
    InitializeConfiguration();
    if (m_oMarcRecord.IsTrue(Ini::ReadIniKey(rulex::kSettingsFile, "General", "DebuggingTurnedOn", "FALSE", 15)))
      OpenDebuggingLog();

    step = "ReadIniFile";
    // "NONE" marks BooleansDefaultTrue as absent; the Booleans key is then read instead,
    // defaulting to 30 'F' characters.
    std::string booleans = Ini::ReadIniKey(rulex::kSettingsFile, "General", "BooleansDefaultTrue", "NONE", 30);
    if (booleans == "NONE")
      booleans = Ini::ReadIniKey(rulex::kSettingsFile, "General", "Booleans", std::string(30, 'F'), 30);
    // Only the eighth flag (index 7) decides whether ReadSettings runs; a text shorter than eight
    // characters hands IsTrue an empty string.
    if (m_oMarcRecord.IsTrue(booleans.size() >= 8 ? booleans.substr(7, 1) : std::string())) ReadSettings();
  } catch (const std::exception& e) {
    // Once the debugging log was opened (or failed to open), later errors reach the creator.
    if (m_bDebugLogTried) throw;
    platform::MsgBox(std::string(step) + "\n" + errorText(e), 0, "Error in ReadProperties");
  }
}

RulexClassUtf8::~RulexClassUtf8() = default;

void RulexClassUtf8::InitializeConfiguration() {
  try {
    TestForSubfieldsThatNormalizeToNothing_ = true;
    TestForBlankSubfieldCodes_ = true;
    TestLeadingSubfieldCode_ = true;
    SortingIndicatorFor653Field_ = "9";

    gblsConfigATags.RecordType = "A";
    gblsConfigBTags.RecordType = "B";
    gblsConfigHTags.RecordType = "H";
    // Cleared so the tag tables and rules are not taken as already loaded.
    m_bConfigurationLoaded = false;
    gblsConfigATags.ExtendedFieldOrderLast = -1;
    gblsConfigBTags.ExtendedFieldOrderLast = -1;
    gblsConfigHTags.ExtendedFieldOrderLast = -1;

    ValidateBibAsHoldings_ = "841 842 843 844 845 852 853 854 855 863 864 865 866 867 868 876 877";
    ValidateHoldingsAsBib_ = "007 010 020 022 023 024 027 030 583";
    ValidateAuthAsHoldings_ = "856";
    iAuthCharactersNotWantedLast = -1;
    iBibCharactersNotWantedLast = -1;
    iHoldCharactersNotWantedLast = -1;
    m_sTagTableFormat = "V";
  } catch (const std::exception& e) {
    platform::MsgBox(errorText(e), 0, "Error in InitializeConfiguration");
  }
}

void RulexClassUtf8::OpenDebuggingLog() {
  const std::string folder =
      Ini::ReadIniKey(rulex::kSettingsFile, "General", "DebuggingPath", platform::settingsFolder(), 260);
  // Both flags are set before the open. A failed open still counts as tried, so the constructor's
  // handler rethrows from then on. m_bDebugging then drops back to false, which silences
  // WriteDebugLine.
  m_bDebugging = true;
  m_bDebugLogTried = true;
  // Appending keeps earlier sessions, and binary mode writes the "\r\n" endings unchanged.
  m_oDebugFile.open(platform::joinPath(folder, "RulexDebugging.txt"), std::ios::binary | std::ios::app);
  if (!m_oDebugFile) {
    m_bDebugging = false;
    return;
  }
  const platform::LocalTime t = platform::localTime(platform::now());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d:", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const std::string stars(54, '*');
  WriteDebugLine(stars);
  WriteDebugLine("*");
  WriteDebugLine(std::string("* Validation opened at ") + stamp);
  WriteDebugLine("*");
  WriteDebugLine(stars);
  WriteDebugLine("");
}

void RulexClassUtf8::WriteDebugLine(const std::string& line) {
  if (!m_bDebugging) return;
  // The set is "U" for a UTF-8 record, else the record object's output set.
  WriteDebugLine(line, m_oMarcRecord.IsUtf8() ? std::string("U") : m_oMarcRecord.CharacterSetOut());
}

void RulexClassUtf8::WriteDebugLine(const std::string& line, const std::string& set) {
  if (!m_bDebugging) return;
  m_oDebugFile << DebugLogLine(line, set) << "\r\n";
  // Flushed per line, so each line reaches the file as soon as it is written.
  m_oDebugFile.flush();
}

std::string RulexClassUtf8::Version() const { return CORVEX_VERSION_TEXT; }
