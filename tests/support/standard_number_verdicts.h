#pragma once
// The check-digit verdicts of an independent implementation (fixture standard_number_verdicts.tsv):
// each number with its kind (isbn10, issn, ean13, ismn10), its verdict under its own kind's
// validator and under an ISBN validator.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct StandardNumberVerdict {
  std::string number;
  std::string kind;
  bool valid;
  bool validIsbn;
};

inline std::vector<StandardNumberVerdict> readStandardNumberVerdicts() {
  std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/standard_number_verdicts.tsv");
  std::vector<StandardNumberVerdict> verdicts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    StandardNumberVerdict v;
    std::string valid, validIsbn;
    std::getline(fields, v.number, '\t');
    std::getline(fields, v.kind, '\t');
    std::getline(fields, valid, '\t');
    std::getline(fields, validIsbn, '\t');
    v.valid = valid == "1";
    v.validIsbn = validIsbn == "1";
    verdicts.push_back(v);
  }
  return verdicts;
}
