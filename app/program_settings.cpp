#include "app/program_settings.h"

#include <limits>

#include "common/ini.h"
#include "common/password.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace TamberCommonRoutines {
namespace {

constexpr std::int16_t kShortLength = 30;
constexpr std::int16_t kFolderLength = 260;
// Holds the stored form of any password a settings file can carry.
constexpr std::int16_t kPasswordLength = 1024;
constexpr std::string_view kAllTrue = "TTTTTTTTTT";
constexpr std::string_view kMessageTitle = "Basic Corvex";

// The number of the text's leading digits (blanks before them skipped); 0 when there are none
// or the number does not fit the type.
template <typename Int>
Int leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<Int>::max()) return 0;
  }
  return any ? static_cast<Int>(value) : 0;
}

std::string readKey(std::string_view file, std::string_view section, std::string_view key, std::int16_t length) {
  return Ini::ReadIniKeyOrEmpty(file, section, key, length);
}

std::string readPassword(std::string_view file, std::string_view section) {
  const std::string stored = readKey(file, section, "PWD", kPasswordLength);
  if (auto clear = Password::TryUnscramble(stored)) return *clear;
  platform::MsgBox("The stored password of [" + std::string(section) + "] PWD in " + std::string(file) +
                       " cannot be read back; it is used as it stands.",
                   0, std::string(kMessageTitle));
  return stored;
}

}  // namespace

void ReadSettings(ProgramSettings& s, Utf8MarcRecordClass& record) {
  const std::string p = s.settingsFileName;
  const std::string k(kDefaultConnectionFile);

  s.readUserId = readKey(p, "Read", "UID", kShortLength);
  if (!s.readUserId.empty()) {
    s.readPassword = readPassword(p, "Read");
  } else {
    s.readUserId = readKey(k, "Read", "UID", kShortLength);
    if (!s.readUserId.empty()) s.readPassword = readPassword(k, "Read");
  }

  s.fileName = readKey(p, "File", "Name", 255);
  s.recordType = leadingNumber<std::int16_t>(Ini::ReadIniKey(p, "File", "Type", "1", 20));

  s.dataSourceName = readKey(p, "Connection", "DSN", kShortLength);
  s.tableNamePrefix = readKey(p, "Connection", "TNP", kShortLength);
  s.voyagerFolder = readKey(p, "Connection", "VoyagerPath", kFolderLength);
  if (s.dataSourceName.empty()) {
    s.dataSourceName = readKey(k, "Connection", "DSN", kShortLength);
    s.tableNamePrefix = readKey(k, "Connection", "TNP", kShortLength);
    s.voyagerFolder = readKey(k, "Connection", "VoyagerPath", kFolderLength);
  }

  // Seconds: a value of other characters, or too large, keeps the default (the program refuses
  // such a value before it starts: SourceSettingsRefusal).
  const std::string timeout = platform::Trim(Ini::ReadIniKey(p, "Connection", "Timeout", "60", 20));
  s.databaseTimeout = !timeout.empty() && timeout.size() <= 6 &&
                              timeout.find_first_not_of("0123456789") == std::string::npos
                          ? static_cast<std::int32_t>(std::stoi(timeout))
                          : 60;

  std::string owning = readKey(p, "Miscellaneous", "OwningLibraryString", kFolderLength);
  if (owning.empty()) owning = readKey(k, "Miscellaneous", "OwningLibraryString", kFolderLength);
  s.owningLibraryString = " " + owning + " ";

  s.nucCode = readKey(p, "Miscellaneous", "NucCode", 25);

  s.validationFolder = readKey(p, "Miscellaneous", "ValidationPath", kFolderLength);
  if (s.validationFolder.empty()) s.validationFolder = readKey(k, "Miscellaneous", "ValidationPath", kFolderLength);

  s.happeningLocation = leadingNumber<std::int32_t>(readKey(p, "Miscellaneous", "Happening", kShortLength));
  if (s.happeningLocation == 0)
    s.happeningLocation = leadingNumber<std::int32_t>(readKey(k, "Miscellaneous", "Happening", kShortLength));

  std::string switches = readKey(p, "Miscellaneous", "BooleansDefaultTrue", 20);
  if (switches.empty()) switches = Ini::ReadIniKey(k, "Miscellaneous", "BooleansDefaultTrue", kAllTrue, 20);
  s.allOwningLibraries = record.IsTrue(switches.substr(0, 1));

  s.reportsFolder = readKey(p, "Folders", "FolderForReports", kFolderLength);
  if (s.reportsFolder.empty()) s.reportsFolder = readKey(k, "Folders", "FolderForReports", kFolderLength);

  s.writeUserId = readKey(p, "Write", "UID", kShortLength);
  const std::string& writeSource = s.writeUserId.empty() ? k : p;
  if (s.writeUserId.empty()) s.writeUserId = readKey(k, "Write", "UID", kShortLength);
  s.writePassword = readPassword(writeSource, "Write");
}

bool WriteOptionKeys(const ProgramSettings& s, std::string_view file) {
  std::string switches(kAllTrue);
  if (!s.allOwningLibraries) switches[0] = 'F';
  const std::string readStored = Password::Scramble(s.readPassword);
  const std::string writeStored = Password::Scramble(s.writePassword);
  const std::string owning = platform::Trim(s.owningLibraryString);
  const std::string happening = std::to_string(s.happeningLocation);
  const std::string_view keys[][3] = {
      {"Read", "UID", s.readUserId},
      {"Read", "PWD", readStored},
      {"Connection", "DSN", s.dataSourceName},
      {"Connection", "TNP", s.tableNamePrefix},
      {"Connection", "VoyagerPath", s.voyagerFolder},
      {"Folders", "FolderForReports", s.reportsFolder},
      {"Miscellaneous", "OwningLibraryString", owning},
      {"Miscellaneous", "BooleansDefaultTrue", switches},
      {"Miscellaneous", "Happening", happening},
      {"Miscellaneous", "ValidationPath", s.validationFolder},
      {"Miscellaneous", "NucCode", s.nucCode},
      {"Write", "UID", s.writeUserId},
      {"Write", "PWD", writeStored},
  };
  bool ok = true;
  for (const auto& key : keys) ok = platform::profile::writeString(key[0], key[1], key[2], file) && ok;
  return ok;
}

}  // namespace TamberCommonRoutines
