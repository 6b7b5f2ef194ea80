// TolbinerClass7: construction and end, connection values, table names, handle lending,
// Disconnect, Version and date texts.

#include "db/tolbiner_class7.h"

#include <filesystem>

#include "common/ini.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace {

constexpr std::string_view kTableNames[] = {
    "AUTH_HISTORY", "AUTH_INDEX", "AUTH_MASTER", "AUTH_DATA",    "BIB_HISTORY",      "BIB_INDEX", "BIB_ITEM",
    "BIB_DATA",     "BIB_MASTER", "BIB_MFHD",    "MFHD_DATA",    "ITEM_BARCODE",     "ITEM_STATUS",
    "ITEM_STATUS_TYPE", "ITEM",   "LIBRARY",     "LOCATION",     "MFHD_ITEM",        "MFHD_HISTORY", "MFHD_MASTER"};

constexpr std::int32_t kErrDateText = platform::comErrorNumber(1057);  // 0x80040421

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n digits at pos; false when they are not there.
bool digits(std::string_view text, std::size_t& pos, std::size_t n, int& value) {
  if (pos + n > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!isDigit(text[pos + i])) return false;
    value = value * 10 + (text[pos + i] - '0');
  }
  pos += n;
  return true;
}

// One or two digits (month and day of the slash form).
bool shortNumber(std::string_view text, std::size_t& pos, int& value) {
  if (pos >= text.size() || !isDigit(text[pos])) return false;
  value = text[pos++] - '0';
  if (pos < text.size() && isDigit(text[pos])) value = value * 10 + (text[pos++] - '0');
  return true;
}

bool validDate(const ReaderDate& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 100 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int days = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
  return d.day <= days && d.hour < 24 && d.minute < 60 && d.second < 60;
}

}  // namespace

TolbinerClass7::TolbinerClass7() {
  CheckConnection();
  setuID("NONE");
  setPWD("NONE");
  setDSN("NONE");
  statusDescriptions_.clear();
  BuildTableNames();
  vgerMajorVersion_ = 2000;
  settingsAreAutomatic_ = true;
  bibHeadingIsTruncated_ = true;
  itemBarcodeIsNumeric_ = true;

  const std::string automatic = Ini::ReadIniKey(kSettingsFile, "General", "SettingsAreAutomatic", "TRUE", 500);
  if (automatic.substr(0, 5) == "FALSE") {
    settingsAreAutomatic_ = false;
  } else {
    settingsAreAutomatic_ = true;
    settingsReadOnRequest_ = false;
    ReadSettingsFile();
  }
  StartDebuggingLog();
  connectionValuesPresent_ = false;
  record().setNormalizationScheme("V");
}

TolbinerClass7::~TolbinerClass7() {
  if (!layer_) return;
  try {
    layer_->Disconnect();
  } catch (...) {
  }
}

void TolbinerClass7::raise(std::int32_t n, std::string_view description) const {
  platform::raise(n, kSource, description);
}

TolbinerDllClass6& TolbinerClass7::layer() {
  // After Disconnect the reader is spent; a member used all the same gets a fresh layer with the
  // current connection values and connects anew.
  if (!layer_) {
    layer_ = std::make_unique<TolbinerDllClass6>();
    layer_->setDSN(dsn_);
    layer_->setuID(uid_);
    layer_->setPWD(pwd_);
    versionRead_ = false;
    characterSetTested_ = false;
    ownSets_.clear();
    preparedSets_.clear();
    connectionValuesPresent_ = false;
  }
  return *layer_;
}

void TolbinerClass7::CheckConnection() {
  if (odbcLayerMade_) return;
  odbcLayerMade_ = true;
  layer_ = std::make_unique<TolbinerDllClass6>();
}

Utf8MarcRecordClass& TolbinerClass7::record() {
  if (!record_) record_ = std::make_unique<Utf8MarcRecordClass>();
  return *record_;
}

// ---- Connection values

void TolbinerClass7::setDSN(const std::string& vNewValue) {
  if (vNewValue.empty()) platform::raiseInvalidProperty(kSource, "DSN");
  connectionValuesPresent_ = false;
  dsn_ = vNewValue;
  CheckConnection();
  layer().setDSN(vNewValue);
}

void TolbinerClass7::setuID(const std::string& vNewValue) {
  uid_ = vNewValue;
  connectionValuesPresent_ = false;
  CheckConnection();
  layer().setuID(vNewValue);
}

void TolbinerClass7::setPWD(const std::string& vNewValue) {
  pwd_ = vNewValue;
  connectionValuesPresent_ = false;
  CheckConnection();
  layer().setPWD(vNewValue);
}

void TolbinerClass7::setTableNamePrefix(const std::string& vNewValue) {
  tableNamePrefix_ = !vNewValue.empty() && vNewValue.back() == '.' ? vNewValue : vNewValue + ".";
  connectionValuesPresent_ = false;
  BuildTableNames();
}

void TolbinerClass7::BuildTableNames() {
  for (std::string_view name : kTableNames) tableNames_[std::string(name)] = tableNamePrefix_ + std::string(name);
}

const std::string& TolbinerClass7::TableName(std::string_view bareName) const {
  return tableNames_.at(std::string(bareName));
}

// ---- Handles

SQLHANDLE TolbinerClass7::DatabaseHandle() const { return layer_ ? layer_->DatabaseHandle() : SQL_NULL_HANDLE; }
SQLHANDLE TolbinerClass7::EnvironmentHandle() const {
  return layer_ ? layer_->EnvironmentHandle() : SQL_NULL_HANDLE;
}
void TolbinerClass7::setDatabaseHandle(SQLHANDLE h) { layer().setDatabaseHandle(h); }
void TolbinerClass7::setEnvironmentHandle(SQLHANDLE h) { layer().setEnvironmentHandle(h); }

// ---- End of use

void TolbinerClass7::Disconnect() {
  characterSetTested_ = false;
  if (layer_) layer_->Disconnect();
  platform::doEvents();
  platform::doEvents();
  layer_.reset();
  ownSets_.clear();
  preparedSets_.clear();
}

std::string TolbinerClass7::Version() const { return CORVEX_VERSION_TEXT; }

// ---- Dates

ReaderDate TolbinerClass7::DateTextToDate(std::string_view text) {
  const std::string t = platform::Trim(text);
  ReaderDate d{0, 0, 0, 0, 0, 0};
  std::size_t pos = 0;
  bool ok = false;
  if (t.size() >= 10 && t[4] == '-') {
    ok = digits(t, pos, 4, d.year) && t[pos++] == '-' && digits(t, pos, 2, d.month) && pos < t.size() &&
         t[pos++] == '-' && digits(t, pos, 2, d.day);
  } else {
    ok = shortNumber(t, pos, d.month) && pos < t.size() && t[pos++] == '/' && shortNumber(t, pos, d.day) &&
         pos < t.size() && t[pos++] == '/' && digits(t, pos, 4, d.year);
  }
  if (ok && pos < t.size()) {
    // A time part: " HH:MM[:SS[.fraction]]" (or "T" for the blank).
    ok = (t[pos] == ' ' || t[pos] == 'T');
    ++pos;
    ok = ok && digits(t, pos, 2, d.hour) && pos < t.size() && t[pos++] == ':' && digits(t, pos, 2, d.minute);
    if (ok && pos < t.size() && t[pos] == ':') {
      ++pos;
      ok = digits(t, pos, 2, d.second);
      if (ok && pos < t.size() && t[pos] == '.') {
        ++pos;
        while (pos < t.size() && isDigit(t[pos])) ++pos;
      }
    }
    // A time zone of a timestamp with zone ("+01", "-05:00") is passed over.
    if (ok && pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
      ++pos;
      while (pos < t.size() && (isDigit(t[pos]) || t[pos] == ':')) ++pos;
    }
    ok = ok && pos == t.size();
  }
  if (!ok || !validDate(d)) platform::raise(kErrDateText, kSource, "Date is empty and connot be converted");
  return d;
}
