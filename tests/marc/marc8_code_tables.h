#pragma once
// The MARC-8 code tables fixture (tests/fixtures/marc8_codetables.tsv) read by set.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace marc8_code_tables {

struct CodeTableEntry {
  std::string marc8;  // hexadecimal octets
  std::string ucs;
  std::string alt;
  bool combining = false;  // written before its base character
};

// The entries of each set, by the set's code ("42", "45", "67", ...), in the file's order.
inline std::map<std::string, std::vector<CodeTableEntry>> readCodeTables() {
  std::map<std::string, std::vector<CodeTableEntry>> sets;
  std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/marc8_codetables.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fieldsOfLine(line);
    std::string set, marc8, ucs, alt, combining;
    std::getline(fieldsOfLine, set, '\t');
    std::getline(fieldsOfLine, marc8, '\t');
    std::getline(fieldsOfLine, ucs, '\t');
    std::getline(fieldsOfLine, alt, '\t');
    std::getline(fieldsOfLine, combining, '\t');
    sets[set].push_back({marc8, ucs, alt, combining == "1"});
  }
  return sets;
}

}  // namespace marc8_code_tables
