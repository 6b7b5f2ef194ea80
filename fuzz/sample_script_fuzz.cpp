// The sample database's script splitter and its table list over any text: every table named is
// a word of a statement that makes a table, without blanks or a parenthesis.
#include <cstdint>
#include <string>
#include <vector>

#include "db/sample_database.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> statements = sampledb::SplitScript(script);
  std::size_t creating = 0;
  for (const std::string& statement : statements) creating += statement.find("CREATE TABLE ") != std::string::npos;
  const std::vector<std::string> tables = sampledb::ScriptTables(script);
  if (tables.size() > creating) fuzz_support::fail("more tables than statements that make one");
  for (const std::string& table : tables) {
    if (table.empty()) fuzz_support::fail("an empty table name");
    if (table.find_first_of(" \t\r\n(") != std::string::npos) fuzz_support::fail("a table name holds a blank or (");
    if (script.find(table) == std::string::npos) fuzz_support::fail("a table name the script does not hold");
  }
  return 0;
}
