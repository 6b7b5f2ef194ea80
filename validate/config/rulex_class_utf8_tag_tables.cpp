#include "platform/paths.h"
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::EmptyTagTable(ConfigTags& table) {
  table.FfdLast = table.FfdMax = 0;
  table.Ffd.assign(1, FfdEntry{});
  table.VfdLast = table.VfdMax = 0;
  table.Vfd.assign(1, VfdEntry{});
  table.ObsoleteLast = table.ObsoleteMax = 0;
  table.Obsolete.assign(1, ObsoleteEntry{});
}

std::string RulexClassUtf8::ConfigurationFile(std::string_view name) const {
  return platform::joinPath(m_sConfigurationFilePath, name);
}
