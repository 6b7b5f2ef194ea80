// The main job on the sample data as scripts/run_sample runs it: the record and heading lines of
// its problems file, one per heading a cataloguer reads, against
// tests/fixtures/run/sample_run_headings.txt (CORVEX_UPDATE_GOLDEN=1 rewrites it; review each
// changed line against the sample library's authority records).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "sample_run_support.h"

namespace {

// The record-ID lines and the heading lines (TAB, results and codes, tag, ":", heading) of a
// problems file, each ended by a line feed; the validation's messages are left out.
std::string headingLinesOf(const std::string& problems) {
  static const std::regex headingLine("\t[^\t ]*:[^\t ]* [0-9]{3}:.*");
  std::istringstream in(problems);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] != '\t' || std::regex_match(line, headingLine)) kept += line + "\n";
  }
  return kept;
}

using SampleRun = sample_run::SampleRunFolder;

TEST_F(SampleRun, TheHeadingLinesOfTheProblemsFileAreTheReviewedOnes) {
  const std::string run = folder_ + "/sqlite";
  writeSettings(run);
  const sample_run::CommandOutcome made =
      runProgram(sample_run::shellQuoted(CORVEX_SAMPLE_DB_TOOL) + " " + sample_run::shellQuoted(run + "/odbc"));
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string text = headingLinesOf(runSample(run).second);

  const std::string golden = std::string(CORVEX_FIXTURES_DIR) + "/run/sample_run_headings.txt";
  if (std::getenv("CORVEX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, sample_run::readAll(golden));
}

}  // namespace
