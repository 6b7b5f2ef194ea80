// Call-number search keys.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "marc/utf8_marc_record_class.h"

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct Case {
  std::string callNumber;
  std::string key;
};

void expectKeys(const char* type, std::initializer_list<Case> cases) {
  for (const char* set : {"V", "U"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(set);
    for (const Case& c : cases)
      EXPECT_EQ(r.NormalizeCallNumber(c.callNumber, type), c.key) << type << " " << set << " '" << c.callNumber << "'";
  }
}

TEST(CallNumbers, LibraryOfCongressClassField) {
  expectKeys("0", {
                      {"QA76", "QA   76"},
                      {"qa76.", "QA   76"},
                      {"QA76.73", "QA   7673"},  // no decimal point; the integer part right-justified in 4
                      {"R5.125", "R    5125"},
                      {"Z7164.5", "Z 71645"},  // four integer digits: no blanks
                      // Without letters the number opens a 20-character class field.
                      {"123 .A5", "123" + blanks(16) + "A 5"},
                      {"", ""},
                  });
}

TEST(CallNumbers, LibraryOfCongressCuttersAndBlanks) {
  expectKeys("L", {
                      // A blank in the call number opens a run of three blanks.
                      {"QA76.73 .C28 1995", "QA   7673" + blanks(10) + "C 28   1995"},
                      {"QA76.73.C28", "QA   7673" + blanks(10) + "C 28"},
                  });
}

TEST(CallNumbers, LibraryOfCongressFirstHyphen) {
  const std::string field = "QA   76" + blanks(12);
  expectKeys("2", {
                      // The number after the first hyphen ends right-justified in 4.
                      {"QA76 A1-12", field + "A    1   12"},
                      {"QA76 A1-1234", field + "A    1 1234"},
                      // A longer number is not padded (and does not empty the key).
                      {"QA76 A1-12345", field + "A    1 12345"},
                  });
}

TEST(CallNumbers, LcAndNlmTypesShareTheirRules) {
  Utf8MarcRecordClass r;
  for (const char* callNumber : {"QA76.73 .C28 1995", "W 100 A1-12", "123 .A5"}) {
    const std::string key = r.NormalizeCallNumber(callNumber, "2");
    for (const char* type : {"0", "L", "N"}) EXPECT_EQ(r.NormalizeCallNumber(callNumber, type), key) << type;
  }
}

TEST(CallNumbers, Dewey) {
  expectKeys("1", {
                      {"5.2", "005.2"},
                      {"5 A", "005 A"},
                      {"813.54", "813.54"},
                      {"5.2 A12", "5.2 A 12"},  // the first blank stands at position 4: no zeros
                      {"330.9/73", "330.9 / 73"},
                      {"813.54 b", "813.54 B"},
                      {"", ""},
                  });
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.NormalizeCallNumber("5.2", "D"), "005.2");
}

TEST(CallNumbers, SudocKeysHoldTheDelimiter) {
  const std::string d = "\x1F";
  expectKeys("3", {
                      {"A 1.2:B 3", "A    1     2  " + d + " B 3"},
                      {"A 1", "A    1  " + d + " "},
                      {"A 1:", "A    1  " + d + " "},
                      {"", "  " + d + " "},
                      {"A:1-5", "A  " + d + "    1    5"},
                      {"A:1 2", "A  " + d + " 12"},
                      {"a:b.  c", "A  " + d + " B .C"},
                  });
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.NormalizeCallNumber("A 1", "S"), "A    1  " + d + " ");
}

TEST(CallNumbers, OtherTypesGiveThePlainForm) {
  expectKeys("4", {{"  ab  c ", "AB C"}, {"", ""}});
  expectKeys("l", {{"qa76", "QA76"}});  // the type letter is compared exactly
}

}  // namespace

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr double kCallNumberSlowdown = 4.0;
#else
constexpr double kCallNumberSlowdown = 1.0;
#endif

double callNumberCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Long call numbers of repeated hyphens, full stops, slashes and blanks stay linear in their length.
TEST(CallNumbers, LongRepetitiveCallNumbersFinishQuickly) {
  const auto repeat = [](const std::string& s, std::size_t octets) {
    std::string out;
    while (out.size() < octets) out += s;
    return out;
  };
  struct Long {
    const char* type;
    std::string text;
  };
  const Long texts[] = {
      {"0", repeat("A- ", 300000)},        {"0", repeat("x/", 300000)},       {"0", repeat("a.", 300000) + "...."},
      {"1", repeat("1-", 300000)},         {"3", repeat("A-", 300000)},       {"3", "A 1:" + repeat("1-2 ", 300000)},
      {"3", "A 1:" + repeat("A-", 300000)}, {"X", repeat("a  ", 300000)},
  };
  Utf8MarcRecordClass r;
  const double start = callNumberCpuSeconds();
  for (const Long& t : texts) EXPECT_FALSE(r.NormalizeCallNumber(t.text, t.type).empty()) << t.type;
  EXPECT_LT(callNumberCpuSeconds() - start, 4.0 * kCallNumberSlowdown);
}

}  // namespace
