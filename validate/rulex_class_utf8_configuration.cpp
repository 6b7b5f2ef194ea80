#include <string>

#include "platform/error.h"
#include "platform/paths.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

// A folder as the configuration keeps it: "/" separators and a trailing "/"; an empty value
// stays empty (never the filesystem root).
std::string folderValue(const std::string& value) {
  std::string folder = platform::toSlashes(value);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

void RulexClassUtf8::setTagTablePath(const std::string& value) {
  m_sTagTablePath = folderValue(value);
  m_bConfigurationLoaded = false;
  m_sMasterCfgPath = m_sTagTablePath;
  if (m_sTagTablePath.empty()) return;
  const std::string withoutLast = m_sTagTablePath.substr(0, m_sTagTablePath.size() - 1);
  const std::size_t slash = withoutLast.rfind('/');
  m_sTagTableParentPath = slash == std::string::npos ? withoutLast : withoutLast.substr(0, slash + 1);
}

void RulexClassUtf8::setTagTableFormat(const std::string& value) {
  if (!value.empty() && value != "V")
    platform::raise(platform::kInvalidPropertyValue, rulex::kSource, "Improper value for TagTableFormat property");
  m_sTagTableFormat = value;
}

void RulexClassUtf8::setConfigurationFilePath(const std::string& value) {
  m_sConfigurationFilePath = folderValue(value);
  m_bConfigurationLoaded = false;
  m_oMarcRecord.setFldOrderFolder(m_sConfigurationFilePath);
  m_oWorkRecord.setFldOrderFolder(m_sConfigurationFilePath);
}

void RulexClassUtf8::setCompressedTagTablePath(const std::string& value) {
  m_sCompressedTagTablePath = folderValue(value);
  m_bConfigurationLoaded = false;
}

void RulexClassUtf8::setTableNamePrefix(const std::string& value) {
  m_sTableNamePrefix = value;
  if (!value.empty() && value.back() != '.') m_sTableNamePrefix += '.';
  m_oStandardNumberRows.clear();
}

void RulexClassUtf8::setSupplementaryAuthConfigFile(const std::string& v) {
  m_sSupplementaryAuthConfigFile = v;
  m_bConfigurationLoaded = false;
}

void RulexClassUtf8::setSupplementaryBibConfigFile(const std::string& v) {
  m_sSupplementaryBibConfigFile = v;
  m_bConfigurationLoaded = false;
}

void RulexClassUtf8::setSupplementaryHoldConfigFile(const std::string& v) {
  m_sSupplementaryHoldConfigFile = v;
  m_bConfigurationLoaded = false;
}
