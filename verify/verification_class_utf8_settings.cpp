// VerificationClassUtf8: the settings file "MATCHEL.INI" and the debugging log.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/ini.h"
#include "common/password.h"
#include "common/utli_misc_non_utf8.h"
#include "marc/readable_text.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

constexpr std::string_view kAsterisks = "***************************************";
// Stored passwords are longer than their clear text; the program settings read them as long.
constexpr std::int16_t kPasswordLength = 1024;
constexpr std::string_view kDefaultFirstOrderDivisions[] = {
    "AUTONOMOUS COMMUNITIES", "CANTONS", "DEPARTMENTS", "PROVINCES",   "REGIONS",
    "REPUBLICS",              "STATES",  "UNION TERRITORIES", "VOIVODESHIPS"};

std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                 std::int16_t maxLength) {
  return Ini::ReadIniKey(VerificationClassUtf8::kSettingsFile, section, key, defaultValue, maxLength);
}

void write(std::string_view section, std::string_view key, std::string_view value) {
  Ini::WriteIniKey(VerificationClassUtf8::kSettingsFile, section, key, value);
}

std::string stamp() {
  const platform::LocalTime t = platform::localTime(platform::now());
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d.%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

// The folder prefix of the debugging file; the default "c:\" stands for the temporary folder.
std::string debugFolder(const std::string& value) {
  if (value == "c:\\" || value == "C:\\") return (std::filesystem::temp_directory_path() / "").string();
  return platform::toSlashes(value);
}

}  // namespace

void VerificationClassUtf8::WriteDebugLine(const std::string& line) const {
  std::ofstream out(DebugFile(), std::ios::binary | std::ios::app);
  // Record text is held in the record object's set; the log is UTF-8.
  out << DebugLogLine(line, recordObject_.IsUtf8() ? std::string("U") : recordObject_.CharacterSetOut()) << "\r\n";
}

void VerificationClassUtf8::ReadSettings() {
  Utf8MarcRecordClass& r = recordObject_;
  if (r.IsTrue(read("General", "Debug", "FALSE", 15))) {
    debugFileName_ = "MatchelDebug." + stamp() + ".txt";
    debugOn_ = true;
    debugPath_ = debugFolder(read("General", "DebugPath", "c:\\", 255));
  }
  if (debugOn_) {
    WriteDebugLine(std::string(kAsterisks));
    WriteDebugLine("* Debugging dump for Matchel.DLL");
    WriteDebugLine("* Trossel version " + Version());
    WriteDebugLine(std::string(kAsterisks));
    WriteDebugLine("");
  }

  ReadSeriesTreatment(read("General", "SeriesTreatment", "1 1 1 1", 25));

  const std::string booleans = read("General", "Booleans", std::string(40, 'T'), 40);
  auto on = [&booleans](std::size_t position) { return booleans.size() >= position && booleans[position - 1] == 'T'; };
  if (on(1)) settingsAreAutomatic_ = true;
  if (on(2)) retrieveRecordsNative_ = true;
  if (on(7)) ignorePersonalIndicator12Difference_ = true;

  std::string value = read("Tags", "Authority", "NONE", 300);
  if (value != "NONE") setAuthorityTagsOfInterest(value);
  value = read("Tags", "Bibliographic", "NONE", 300);
  if (value != "NONE") setBibliographicTagsOfInterest(value);
  value = read("Tags", "SubjectIndicators", "NONE", 300);
  if (value != "NONE") setSubjectIndicatorsOfInterest(value);
  value = read("Tags", "DefaultForNameSubjects", "NONE", 300);
  if (value != "NONE") setDefaultForNameSubjects(value);

  setCharacterSetIn(read("Codes", "CharacterSetIn", "V", 10));
  value = read("Codes", "NUC", "NONE", 30);
  setNucCode(value.empty() ? "NONE" : value);

  if (read("Identification", "Multiple", "TRUE", 25) == "FALSE") ReadConnectionSettings();

  for (int n = 1;; ++n) {
    value = read("LcshNoHistory", std::to_string(n), "NONE", 100);
    if (value == "NONE" || value.empty()) break;
    LcshNoHistoryAdd(value);
  }

  int names = 0;
  for (int n = 1;; ++n) {
    value = Ini::ReadIniKeyOrEmpty(kSettingsFile, "FirstOrderDivisions", std::to_string(n), 250);
    if (value.empty()) break;
    firstOrderDivisionNames_ += "*" + r.NormString(value, true) + "*";
    ++names;
  }
  if (names == 0) {
    firstOrderDivisionNames_.clear();
    for (std::string_view name : kDefaultFirstOrderDivisions) firstOrderDivisionNames_ += "*" + std::string(name) + "*";
  }
}

void VerificationClassUtf8::ReadSeriesTreatment(std::string value) {
  if (value.size() > 7) value += " 1 1 1 1 1";
  std::string number;
  for (std::size_t counter = 0; counter < 4; ++counter) {
    UtliMiscNonUtf8::SplitAtSeparator(value, number, " ");
    setFollowNationalSeries(counter, platform::CInt(platform::Val(number)));
    value = platform::Trim(value);
    if (value.empty()) break;
  }
}

void VerificationClassUtf8::ReadConnectionSettings() {
  ConnectionAdd();
  setConnectionDSN(read("Identification", "DSN", "NONE", 250));
  setConnectionUID(read("Identification", "UID", "NONE", 25));
  setConnectionName(read("Identification", "Name", "NONE", 250));
  // A stored form or, from older files, the clear text.
  const std::string password = Password::Unscramble(read("Identification", "PWD", "NONE", kPasswordLength));
  if (password != "NONE" && !password.empty()) setConnectionPWD(password);
  const std::string integers = read("Identification", "Integers", "NONE", 300);
  if (integers != "NONE") {
    const std::size_t blank = integers.find(' ');
    if (blank != std::string::npos) setConnectionMajorVersion(platform::CInt(platform::Val(integers.substr(0, blank))));
  }
  setConnectionTableNamePrefix(read("Identification", "TableNamePrefix", "NONE", 250));
  setConnectionType(read("Identification", "Type", "NONE", 250));

  const std::string resources = read("Identification", "Resources", "NONE", 3000);
  if (resources != "NONE") {
    std::string rest = resources;
    std::string item;
    do {
      UtliMiscNonUtf8::SplitAtSeparator(rest, item, "//");
      const std::size_t split = item.find("\\\\");
      if (split == std::string::npos) continue;
      ConnectionResourceAdd();
      setConnectionResourceTableNamePrefix(item.substr(0, split));
      setConnectionResourceType(item.substr(split + 2));
    } while (!rest.empty());
  }
  setConnectionCharacterSet(read("Identification", "CharacterSet", "NONE", 10));
}

void VerificationClassUtf8::WriteSettings() {
  write("General", "SeriesTreatment",
        std::to_string(followNationalSeries_[0]) + " " + std::to_string(followNationalSeries_[1]) + " " +
            std::to_string(followNationalSeries_[2]) + " " + std::to_string(followNationalSeries_[3]));
  std::string booleans(40, 'T');
  if (!settingsAreAutomatic_) booleans[0] = 'F';
  if (!retrieveRecordsNative_) booleans[1] = 'F';
  if (!ignorePersonalIndicator12Difference_) booleans[6] = 'F';
  write("General", "Booleans", booleans);

  write("Tags", "Authority", authorityTagsOfInterest_);
  write("Tags", "Bibliographic", bibliographicTagsOfInterest_);
  write("Tags", "SubjectIndicators", SubjectIndicatorsOfInterest());
  write("Tags", "DefaultForNameSubjects", DefaultForNameSubjects());

  write("Codes", "CharacterSetIn", characterSetIn_);
  write("Codes", "NUC", nucCode_);

  if (connectionCount_ != 1 || connections_[1].HandlesLent) {
    write("Identification", "Multiple", "TRUE");
  } else {
    const ConnectionEntry& c = connections_[1];
    write("Identification", "Multiple", "FALSE");
    write("Identification", "Integers", "0  ");
    write("Identification", "DSN", c.DSN);
    write("Identification", "UID", c.UID);
    write("Identification", "Name", c.Name);
    write("Identification", "PWD", c.PWD.empty() ? std::string("NONE") : Password::Scramble(c.PWD));
    write("Identification", "TableNamePrefix", c.TableNamePrefix);
    write("Identification", "Type", c.Type);
    std::string resources;
    for (const ConnectionResource& resource : c.Resources) {
      if (!resources.empty()) resources += "//";
      resources += resource.TableNamePrefix + "\\\\" + resource.Type;
    }
    write("Identification", "Resources", resources);
    write("Identification", "CharacterSet", c.CharacterSet);
  }

  if (lcshNoHistory_.empty()) {
    write("LcshNoHistory", "1", "NONE");
  } else {
    for (std::size_t n = 0; n < lcshNoHistory_.size(); ++n)
      write("LcshNoHistory", std::to_string(n + 1),
            lcshNoHistory_[n].Text + (lcshNoHistory_[n].Prefix ? "%" : ""));
  }
}
