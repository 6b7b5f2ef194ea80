#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "validate/rules/rule_line.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

constexpr std::string_view kBibliographicArticles =
    "100/t,110/t,111/t,130/a/1,222/a/2,240/a/2,242/a/2,243/a/2,245/a/2,246/a,247/a,400/t,410/t,411/t,440/a/2,"
    "600/t,610/t,611/t,630/a/1,700/t,710/t,711/t,730/a/1,740/a/1,800/t,810/t,811/t,830/a/2";
constexpr std::string_view kAuthorityArticles =
    "100/t,110/t,111/t,130/a/2,400/t,410/t,411/t,430/a/2,500/t,510/t,511/t,530/a/2";

// The whole file, or false with the reason it could not be read.
bool readWholeFile(const std::string& path, std::string& content, std::string& reason) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = errno != 0 ? std::strerror(errno) : "File not found";
    return false;
  }
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

void RulexClassUtf8::ReadRules() {
  if (m_sConfigurationFilePath.empty())
    platform::raise(platform::comErrorNumber(18), rulex::kSource, "No ConfigurationFilePath property");
  ReadRuleFiles();
}

bool RulexClassUtf8::ReadRuleFile(const std::string& path, RuleSet& test, RuleSet& force, bool firstFile) {
  // Names resolve as the settings files do: "\" separators, any letter case on disk.
  m_sCurrentRuleFile = platform::resolveSettingsFile(path);
  std::string content;
  std::string reason;
  if (!readWholeFile(m_sCurrentRuleFile, content, reason)) {
    platform::MsgBox("Problem opening this file: \n" + path + "\n\n" + reason, 0, "Couldn't open this file");
    return false;
  }
  ReadRuleSections(content, test, force, firstFile);
  platform::doEvents();
  return true;
}

void RulexClassUtf8::ReadRuleFilesOfKind(std::string_view mainFile, const std::string& supplementaryFile,
                                         std::size_t kind) {
  RuleSet& test = aaTEST[kind];
  RuleSet& force = aaFORCE[kind];
  // A kind whose main file cannot be read keeps no rules of an earlier load.
  if (!EmptyRuleSets(test, force)) return;
  if (!ReadRuleFile(ConfigurationFile(mainFile), test, force, false)) return;
  if (!supplementaryFile.empty()) ReadRuleFile(supplementaryFile, test, force, false);
}

void RulexClassUtf8::ReadRuleFiles() {
  ReadFieldOrder(gblsConfigBTags, ConfigurationFile("bibsup.cfg"));
  ReadRuleFilesOfKind("bibvalid.cfg", m_sSupplementaryBibConfigFile, kBibliographicRules);
  const std::string bibvalid = ConfigurationFile("bibvalid.cfg");
  static constexpr const char* kBibliographicKeys[] = {"B", "D", "F", "M", "P", "S", "U"};
  for (std::size_t i = 0; i < 7; ++i)
    m_aInitialArticlesToTest[i] =
        Ini::ReadIniKey(bibvalid, "InitialArticlesToTest", kBibliographicKeys[i], kBibliographicArticles, 1500);

  ReadFieldOrder(gblsConfigATags, ConfigurationFile("authsup.cfg"));
  m_aInitialArticlesToTest[7] =
      Ini::ReadIniKey(ConfigurationFile("authvalid.cfg"), "InitialArticlesToTest", "A", kAuthorityArticles, 1500);
  ReadRuleFilesOfKind("authvalid.cfg", m_sSupplementaryAuthConfigFile, kAuthorityRules);

  ReadFieldOrder(gblsConfigHTags, ConfigurationFile("holdsup.cfg"));
  ReadRuleFilesOfKind("holdvalid.cfg", m_sSupplementaryHoldConfigFile, kHoldingsRules);

  UrlsNotToTestCount = 0;
  ReadUrlsNotToTest("Bib", "B");
  ReadUrlsNotToTest("Auth", "A");
  ReadUrlsNotToTest("Hold", "H");
}

bool RulexClassUtf8::EmptyRuleSets(RuleSet& test, RuleSet& force) {
  for (RuleSet* set : {&test, &force}) {
    try {
      set->iLast = set->iMax = set->iNotLast = 0;
      set->sTagList.clear();
      set->a.assign(1, RuleGroup{});
    } catch (const std::bad_alloc&) {
      platform::MsgBox(std::string("Attempting to resize: ") + (set == &test ? "aaTEST(0)" : "aaFORCE(0)") +
                           "\nOut of memory",
                       0, set == &test ? "MRRNOS 1" : "MRRNOS 2");
      return false;
    }
  }
  return true;
}

void RulexClassUtf8::ReadRuleSections(std::string_view content, RuleSet& test, RuleSet& force, bool firstFile) {
  if (firstFile && !EmptyRuleSets(test, force)) return;
  std::int16_t kind = rules::kNoSection;
  for (const std::string& line : rules::SplitRuleFileLines(content)) {
    if (!line.empty() && line[0] == '[') {
      kind = line == "[ForceRules]" ? rules::kForceSection
             : line == "[TestRules]" ? rules::kTestSection
                                     : rules::kNoSection;
      continue;
    }
    if (kind == rules::kTestSection)
      ParseRuleLine(test, line, kind);
    else if (kind == rules::kForceSection)
      ParseRuleLine(force, line, kind);
  }
}
