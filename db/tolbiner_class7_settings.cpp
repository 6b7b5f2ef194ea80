// TolbinerClass7: the settings file "TOLBIN.INI" and the debugging log.

#include <filesystem>
#include <fstream>

#include "common/ini.h"
#include "common/password.h"
#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "marc/readable_text.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/runtime.h"

namespace {

constexpr std::string_view kAsterisks = "************************************";

std::string truthText(bool b) { return b ? "TRUE" : "FALSE"; }

// A number as the truth conversion takes it: optional sign, digits with one optional point.
bool isNumberText(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

namespace tolbiner_internal {

bool DebuggingSwitch(std::string_view value) {
  const std::string v = platform::asciiUpper(platform::Trim(value));
  if (v == "TRUE") return true;
  if (v == "FALSE") return false;
  if (isNumberText(v)) return platform::Val(v) != 0;
  platform::raise(13, TolbinerClass7::kSource, "Type mismatch: DebuggingOn");
}

std::string DateTimeStamp() {
  const platform::LocalTime t = platform::localTime(platform::now());
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

std::string TickText() { return std::to_string(static_cast<std::int32_t>(platform::tickCount())); }

std::string TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace tolbiner_internal

void TolbinerClass7::ReadSettings() {
  settingsReadOnRequest_ = true;
  try {
    ReadSettingsFile();
  } catch (...) {
    settingsReadOnRequest_ = false;
    throw;
  }
  settingsReadOnRequest_ = false;
}

void TolbinerClass7::WriteSettings() {
  settingsReadOnRequest_ = true;
  WriteSettingsFile();
  settingsReadOnRequest_ = false;
}

void TolbinerClass7::ReadSettingsFile() {
  if (Ini::ReadIniKeyOrEmpty(kSettingsFile, "General", "Version", 30).empty()) return;
  if (record().IsTrue(Ini::ReadIniKey(kSettingsFile, "General", "SettingsAreAutomatic", "FALSE", 500))) {
    settingsAreAutomatic_ = true;
  } else {
    settingsAreAutomatic_ = false;
    if (settingsReadOnRequest_) return;
  }
  const std::string numeric = Ini::ReadIniKey(kSettingsFile, "General", "ItemBarcodeIsNumeric", "TRUE", 10);
  if (!record().IsTrue(numeric.substr(0, 4))) itemBarcodeIsNumeric_ = false;
  const std::string atTop = Ini::ReadIniKey(kSettingsFile, "General", "ItemSequenceNewItemsAtTop", "TRUE", 10);
  setItemSequenceNewItemsAtTop(record().IsTrue(atTop.substr(0, 4)));

  setDSN(Ini::ReadIniKeyOrEmpty(kSettingsFile, "Login", "DSN", 500));
  setuID(Ini::ReadIniKeyOrEmpty(kSettingsFile, "Login", "UID", 500));
  // Stored scrambled; a value written in clear by hand passes unchanged.
  setPWD(Password::Unscramble(Ini::ReadIniKeyOrEmpty(kSettingsFile, "Login", "PWD", 500)));
  const std::string prefix = Ini::ReadIniKeyOrEmpty(kSettingsFile, "Tables", "TableNamePrefix", 500);
  if (!prefix.empty()) setTableNamePrefix(prefix);
}

void TolbinerClass7::WriteSettingsFile() {
  Ini::WriteIniKey(kSettingsFile, "General", "SettingsAreAutomatic", truthText(settingsAreAutomatic_));
  Ini::WriteIniKey(kSettingsFile, "General", "Version", Version());
  Ini::WriteIniKey(kSettingsFile, "Login", "DSN", dsn_);
  Ini::WriteIniKey(kSettingsFile, "Login", "UID", uid_);
  Ini::WriteIniKey(kSettingsFile, "Login", "PWD", Password::Scramble(pwd_));
  Ini::WriteIniKey(kSettingsFile, "General", "ItemSequenceNewItemsAtTop", truthText(itemSequenceNewItemsAtTop_));
  Ini::WriteIniKey(kSettingsFile, "General", "ItemBarcodeIsNumeric", truthText(itemBarcodeIsNumeric_));
  Ini::WriteIniKey(kSettingsFile, "Tables", "TableNamePrefix", tableNamePrefix_);
}

void TolbinerClass7::StartDebuggingLog() {
  debuggingOn_ =
      tolbiner_internal::DebuggingSwitch(Ini::ReadIniKey(kSettingsFile, "General", "DebuggingOn", "FALSE", 500));
  if (!debuggingOn_) return;
  const std::string fallback = (std::filesystem::temp_directory_path() / "ZeltDebug.txt").string();
  debuggingFile_ = platform::toSlashes(Ini::ReadIniKey(kSettingsFile, "General", "DebuggingFile", fallback, 500));
  std::ofstream out(debuggingFile_, std::ios::binary | std::ios::trunc);
  out << kAsterisks << "\r\n"
      << "Tolbiner initialized at " << tolbiner_internal::DateTimeStamp() << " " << tolbiner_internal::TickText()
      << "\r\n"
      << kAsterisks << "\r\n\r\n";
  out.flush();
  if (!out) debuggingOn_ = false;
}

void TolbinerClass7::Trace(const std::string& line) {
  if (!debuggingOn_) return;
  std::ofstream out(debuggingFile_, std::ios::binary | std::ios::app);
  // The log is UTF-8: record text read from a database of the 8-bit set is translated.
  out << DebugLogLine(line, characterSetTested_ && !databaseIsUnicode_ ? "V" : "U") << "\r\n";
  out.flush();
  if (!out) platform::raise(75, kSource, "Path/File access error: " + debuggingFile_);
}
