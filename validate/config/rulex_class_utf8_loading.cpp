#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/ini.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

namespace fs = std::filesystem;

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(platform::resolveExisting(path), ec);
}

constexpr std::string_view kFormatsWithArticles = "BDFMPSU";

}  // namespace

void RulexClassUtf8::LoadConfigurationIfNeeded() {
  if (m_bConfigurationLoaded) return;
  ReadTagTables();
  ReadRules();
  BuildCodedPlaces();
  m_bConfigurationLoaded = true;
  // A kept language position would point into the table just read.
  m_iLanguageElement = 0;
  m_iLanguagePosition = 0;
  m_iCodedLanguageElement = m_iCodedLanguagePosition = 0;
  m_iCodedPlaceElement = m_iCodedPlacePosition = 0;
  m_iCodedCompositionElement = m_iCodedCompositionPosition = 0;
  ForgetControlSubfieldLists();
  m_oInitialArticlesAbsent.clear();
  const std::string& format = m_sMarcRecordFormat;
  const std::size_t bib = format.size() == 1 ? kFormatsWithArticles.find(format[0]) : std::string_view::npos;
  m_sInitialArticlesToTest = bib != std::string_view::npos ? m_aInitialArticlesToTest[bib]
                             : format == "A"                ? m_aInitialArticlesToTest[7]
                                                            : std::string();
}

void RulexClassUtf8::ReadTagTables() {
  EmptyTagTable(gblsConfigBTags);
  EmptyTagTable(gblsConfigHTags);
  EmptyTagTable(gblsConfigATags);
  if (m_sCompressedTagTablePath.empty())
    platform::raise(platform::comErrorNumber(17), rulex::kSource, "No CompressedTagTablePath property");
  // A cut or damaged cache is passed over: the files are read and the cache written afresh.
  if (fileExists(CompressedTagTableFile()) && ReadCompressedTagTables()) return;
  if (m_sTagTablePath.empty()) platform::raise(platform::comErrorNumber(3), rulex::kSource, "No TagTablePath property");
  ReadTagTablesByFormat();
}

void RulexClassUtf8::ReadTagTablesByFormat() {
  if (m_sTagTableFormat != "V")
    platform::raise(platform::comErrorNumber(2), rulex::kSource, "No TagTableFormat property");
  ReadTagTableFiles();
  WriteCompressedTagTables();
  ReadAdditionalConfiguration();
}

void RulexClassUtf8::ReadTagTableFiles() {
  m_sFfdStanzasPath = ConfigurationFile("FfdStanzas.cfg");
  {
    std::error_code ec;
    const std::string existing = platform::resolveExisting(m_sFfdStanzasPath);
    if (fs::exists(existing, ec)) {
      fs::remove(existing, ec);
      platform::doEvents();
    }
  }
  const platform::LocalTime t = platform::localTime(platform::now());
  char created[32];
  std::snprintf(created, sizeof created, "%04d%02d%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  Ini::WriteIniKey(m_sFfdStanzasPath, "RulexVersion", "Created", std::string("Rulex ") + created);
  Ini::WriteIniKey(m_sFfdStanzasPath, "RulexVersion", "Copyright", "Copyright (c) 2026 the Corvex project");
  Ini::WriteIniKey(m_sFfdStanzasPath, "RulexVersion", "Version", Version());

  m_sMasterCfgPath = m_sTagTablePath;
  auto missing = [](const std::string& path) {
    platform::raise(platform::comErrorNumber(4), rulex::kSource,
                    "TagTablePath doesn't point to recognized files\n\n(Can't find: " + path + ")");
  };
  if (!fileExists(platform::joinPath(m_sTagTablePath, "master.cfg"))) {
    m_sMasterCfgPath = m_sTagTableParentPath;
    const std::string inParent = platform::joinPath(m_sTagTableParentPath, "master.cfg");
    if (!fileExists(inParent)) missing(inParent);
  }
  const std::pair<const std::string*, const char*> files[] = {
      {&m_sTagTablePath, "amarcfix.cfg"},       {&m_sTagTablePath, "amarc0xx.cfg"}, {&m_sTagTableParentPath, "bmarcfix.cfg"},
      {&m_sTagTablePath, "bmarc0xx.cfg"},       {&m_sTagTablePath, "hmarcfix.cfg"}, {&m_sTagTablePath, "hmarc0xx.cfg"},
      {&m_sTagTableParentPath, "country.cfg"}, {&m_sTagTableParentPath, "lang.cfg"}};
  for (const auto& [folder, name] : files) {
    const std::string path = platform::joinPath(*folder, name);
    if (!fileExists(path)) missing(path);
  }

  // The layout of the library system's version: 2000 and later, or the older one.
  const bool newer = TagTableLayoutIsNewer(VgerMajorVersion_ > 1999);
  const std::pair<ConfigTags*, const char*> tables[] = {
      {&gblsConfigBTags, "B"}, {&gblsConfigATags, "A"}, {&gblsConfigHTags, "H"}};
  for (const auto& [table, type] : tables) {
    const bool bibliographic = std::string_view(type) == "B";
    if (newer) {
      ReadLeaderElements2000(*table, type);
      if (bibliographic) Read007Elements2000(*table);
      Read008Elements2000(*table, type);
      ReadVariableFields2000(*table, type);
    } else {
      ReadLeaderElements(*table, type);
      if (bibliographic) {
        ReadBib007Elements(*table);
        ReadBib008Elements(*table);
      } else {
        ReadAuthHold008Elements(*table, type);
      }
      ReadVariableFields(*table, type);
    }
  }
}

bool RulexClassUtf8::TagTableLayoutIsNewer(bool chosen) {
  // The older layout numbers the lines of master.cfg from 0; the newer one has no line 0. Read
  // by the other layout's keys, the tables would define no field at all.
  const std::string master = platform::joinPath(m_sMasterCfgPath, "master.cfg");
  const std::string keys = "\t" + Ini::ListIniKeys(master, "Bibliographic Fields", "\t") + "\t";
  const bool lineZero = keys.find("\t0\t") != std::string::npos;
  bool numbered = false;
  for (std::size_t tab = 0; tab + 1 < keys.size() && !numbered; tab = keys.find('\t', tab + 1))
    numbered = rulex::isDigit(keys[tab + 1]);
  if (chosen ? !lineZero : lineZero || !numbered) return chosen;
  const std::string found =
      chosen ? "versions before 2000 (lines numbered from 0)" : "versions from 2000 on (no line numbered 0)";
  platform::MsgBox("The tag tables in " + master + " have the layout of " + found + ", not the layout of version " +
                       std::to_string(VgerMajorVersion_) + "; they are read in their own layout.",
                   0, "Tag table layout");
  return !chosen;
}

bool RulexClassUtf8::IsFieldRepeatable(const std::string& sRecordType, const std::string& sTag) {
  LoadConfigurationIfNeeded();
  std::size_t group;
  const ConfigTags* table;
  if (sRecordType == "A") {
    group = 0, table = &gblsConfigATags;
  } else if (sRecordType.size() == 1 && kFormatsWithArticles.find(sRecordType[0]) != std::string_view::npos) {
    group = 1, table = &gblsConfigBTags;
  } else if (sRecordType == "H") {
    group = 2, table = &gblsConfigHTags;
  } else {
    return false;
  }
  return LookUpFieldRepeatability(*table, sTag, m_aRepeatableTags[group], m_aNonRepeatableTags[group]);
}

bool RulexClassUtf8::LookUpFieldRepeatability(const ConfigTags& table, const std::string& tag,
                                              std::string& repeatable, std::string& nonRepeatable) const {
  if (repeatable.find(tag) != std::string::npos) return true;
  if (nonRepeatable.find(tag) != std::string::npos) return false;
  if (tag == "006" || tag == "007") return true;
  if (tag >= "001" && tag <= "009") return false;
  // Tags that do not begin with a digit 0 to 8 are filed under 9, as the readers file them.
  const std::size_t hundred = !tag.empty() && tag[0] >= '0' && tag[0] <= '8' ? static_cast<std::size_t>(tag[0] - '0') : 9;
  const TagRange& range = table.VfdPointer[hundred];
  for (std::int16_t i = range.First; i >= 1 && i <= range.Last && static_cast<std::size_t>(i) < table.Vfd.size(); ++i) {
    const VfdEntry& v = table.Vfd[static_cast<std::size_t>(i)];
    if (v.Tag != tag) continue;
    if (v.Repeatable == "Y") {
      repeatable += " " + tag;
      return true;
    }
    nonRepeatable += " " + tag;
    return false;
  }
  return false;
}
