/*
 * Exercises the standard-number checker through a test-access class, then special test kind 10,
 * which applies that checker to fields named by a match spec. The fixture writes an LCCN prefix
 * table, points the class at its directory and loads a minimal record whose leader selects book or
 * authority rules. check() calls the checker with a sentinel verdict and returns the possibly
 * rewritten text, the verdict, the prefix and the appended messages. Row tables run through
 * expectRows. The kind-10 fixture installs involved fields and a match spec, runs test or force
 * mode, and reads back results, messages, extras and the digestion the spec leaves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "marc/iso_record_builder.h"
#include "rulex_test_support.h"
#include "support/standard_number_verdicts.h"

// The standard-number checker and special test kind 10.

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;
using marc_test::kBookLeader;

namespace {

// Leader that load(true) installs. Its record type is what makes LCCN rows marked authority expect
// "Prefix required", and it gives the prefix cache a second key.
const std::string kAuthorityLeader = "00000nz  a2200000n  4500";

// "$" stands for the delimiter.
std::string numberSubfields(std::string text) {
  // Rewrites in place, so "$aTitle" becomes "\x1FaTitle", the MARC subfield delimiter followed by
  // the code.
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// Outputs of one checker call. text starts as the input and holds whatever the checker rewrote it
// to.
struct Checked {
  std::string text;
  std::int16_t verdict;
  std::string messages;
  std::string prefix;
};

class StandardNumbersTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    // Writes the only prefix entry the tests rely on. The rows show "sh " accepted for book
    // records, while "xx " and authority-record "sh " are reported as not defined.
    writeCodes("[LccnPrefix]\nBshB=1\n");
    r_.setConfigurationFilePath(path("config"));
    load(false);
  }
  void writeCodes(const std::string& content) {
    std::filesystem::create_directories(path("config"));
    writeFile("config/codes.cfg", content);
  }
  // Both leaders carry the same 001 and 245 fields, so only the record type changes between the
  // two calls.
  void load(bool authority) {
    r_.setMarcRecordIn(isoRecord(authority ? kAuthorityLeader : kBookLeader, {{"001", "1"}, {"245", "10$aTitle"}}));
  }
  Checked check(const std::string& rulesTag, const std::string& text, char code = 'a', bool lc = false,
                const std::string& indicators = "  ", const std::string& tag = "") {
    // The verdict starts at -9 so that a call which never set it would fail every expectation.
    // messages and prefix start empty, so the results show only this call's output.
    Checked c{text, -9, "", ""};
    // When tag is empty, the field tag defaults to rulesTag. rulesTag picks the rules. The "776"
    // row in IsbnIssnAndIsmn shows that checking ISBN rules under another tag changes the
    // check-digit message to "check for accuracy".
    A::validateStandardNumber(r_, tag.empty() ? rulesTag : tag, indicators, std::string("\x1F") + code, c.text,
                              c.verdict, c.prefix, c.messages, lc, rulesTag);
    return c;
  }

  RulexClassUtf8 r_;
};

// ---- Check digits against an independent implementation ----

TEST_F(StandardNumbersTest, CheckDigitsAgreeWithAnIndependentImplementation) {
  // Reads the reference verdicts. The size floor makes the test fail if the table did not load,
  // instead of passing on an empty loop.
  const std::vector<StandardNumberVerdict> verdicts = readStandardNumberVerdicts();
  ASSERT_GE(verdicts.size(), 1000u);
  // Counters for the two special paths. The expectations after the loop require each path to have
  // been reached at least once.
  int outsideIsbn = 0, lowerX = 0;
  for (const StandardNumberVerdict& v : verdicts) {
    SCOPED_TRACE(v.kind + " " + v.number);
    std::string number = v.number;
    Checked c;
    if (v.kind == "isbn10") {
      c = check("020", number);
    } else if (v.kind == "issn") {
      // The table stores ISSNs without the hyphen, and the checker rejects one that lacks a hyphen
      // as its 5th character, as the "0317 8471" row shows.
      number.insert(4, "-");
      c = check("022", number);
    } else if (v.kind == "ismn10") {
      // ISMN rules apply only under 024 with first indicator 2. With "1 ", the same text passes
      // untouched.
      c = check("024", number, 'a', false, "2 ");
    } else {
      // EAN-13 as an ISMN agrees throughout; as an ISBN only within the 978 and 979 ranges.
      EXPECT_EQ(check("024", number, 'a', false, "2 ").verdict != 1, v.valid);
      c = check("020", number);
      // A valid EAN-13 outside 978/979 is still rejected as an ISBN, with a fixed message. That
      // case is counted and skips the generic checks below.
      if (v.valid && number.rfind("978", 0) != 0 && number.rfind("979", 0) != 0) {
        EXPECT_EQ(c.verdict, 1);
        EXPECT_EQ(c.messages, "ISBN-13 (" + number + ") must begin '978' or '979'");
        ++outsideIsbn;
        continue;
      }
    }
    // Any verdict other than 1 counts as accepted. A number that is valid comes back with its text
    // unchanged.
    EXPECT_EQ(c.verdict != 1, v.valid);
    if (v.valid) {
      EXPECT_EQ(c.text, number);
    }
    // A lower-case check character is valid and upper-cased.
    if (number.back() == 'X' && v.kind != "ean13") {
      std::string lower = number;
      lower.back() = 'x';
      const Checked x = check(v.kind == "issn" ? "022" : "020", lower);
      // A valid number with a lower-case x is accepted as corrected (2) and upper-cased. An
      // invalid one stays rejected (1).
      EXPECT_EQ(x.verdict, v.valid ? 2 : 1);
      if (v.valid) {
        EXPECT_EQ(x.text, number);
      }
      ++lowerX;
    }
  }
  EXPECT_GT(outsideIsbn, 0);
  EXPECT_GT(lowerX, 0);
}

// ---- The checks ----

struct Row {
  // One checker call and its expected outcome. The defaulted members let most rows give only tag,
  // text, result, verdict and messages.
  const char* rulesTag;
  const char* text;
  const char* after;  // the text after the call
  std::int16_t verdict;
  std::string messages;
  char code = 'a';
  bool lc = false;
  bool authority = false;
  const char* indicators = "  ";
  const char* tag = "";
};

// The trace label reads, for example, "010 $a [85012345] LC", so a failing row can be found in the
// table.
void expectRows(const std::vector<Row>& rows, const std::function<Checked(const Row&)>& run) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.rulesTag) + " $" + row.code + " [" + row.text + "]" + (row.lc ? " LC" : ""));
    const Checked c = run(row);
    EXPECT_EQ(c.text, row.after);
    EXPECT_EQ(c.verdict, row.verdict);
    EXPECT_EQ(c.messages, row.messages);
  }
}

// LCCN rows. Old-style numbers become a 3-character prefix, 8 digits and a space suffix. Year-2001
// numbers become a 2-character prefix and 10 digits. The LC flag is stricter and rejects any
// suffix and any length other than 12. Worked row: "85-1234" splits at the hyphen and the serial
// 1234 is zero-padded to 001234. Three spaces of prefix and a space suffix are then added, giving
// "   85001234 ".
TEST_F(StandardNumbersTest, Lccn) {
  // Shared second line for the rows whose input has no prefix at all.
  const std::string b3 = "Bad prefix length in 010 (85012345); should be 3 spaces";
  const std::vector<Row> rows = {
      {"010", "   85012345 ", "   85012345 ", 0, ""},
      {"010", "85012345", "   85012345 ", 2, "Suffix in 010 (85012345) missing; should be space\n" + b3},
      {"010", "  2001012345", "  2001012345", 0, ""},
      {"010", "  2001012345 /AC", "  2001012345", 2, ""},
      {"010", "2001012345", "  2001012345", 2, "Bad prefix length in 010 (2001012345); should be 2 spaces"},
      {"010", "  2001012345  ", "  2001012345", 2, "010 (  2001012345  ) should not have any suffix"},
      {"010", "   85012345 /r86", "   85012345 ", 2,
       "010 (   85012345 /r86) length incorrect; must be 12 characters (including spaces)\n"
       "010 (   85012345 /r86) contains suffix; all suffixes now invalid",
       'a', true},
      {"010", "   85012345", "   85012345 ", 2,
       "010 (   85012345) length incorrect; must be 12 characters (including spaces)", 'a', true},
      {"010", "85-1234", "   85001234 ", 2,
       "Suffix in 010 (85-1234) missing; should be space\nBad prefix length in 010 (85-1234); should be 3 spaces"},
      {"010", "   85-12345 ", "   85012345 ", 2,
       "Serial portion of 010 (85-12345) contains invalid character(s)\n"
       "Serial portion of 010 (85-12345) contains invalid hyphen",
       'a', true},
      {"010", "   8501234 ", "   8501234 ", 0, "Serial portion of 010 (8501234) has invalid length"},
      {"010", "   85012345/r86", "   85012345 /r86", 2, "Suffix in 010 (   85012345/r86) should start with a space"},
      {"010", "   85012345 r86", "   85012345 r86 ", 2,
       "Serial portion of 010 (85012345 r86) contains invalid character(s)\n"
       "Serial portion of 010 (85012345 r86) has invalid length\n"
       "Suffix in 010 (   85012345 r86) missing; should be space"},
      {"010", "sh 85012345 ", "sh 85012345 ", 0, ""},
      {"010", "sh85012345 ", "sh 85012345 ", 2, "Bad prefix length in 010 (sh85012345 ); should be 3, including spaces\n"
       "010 prefix (sh85012345 ) not defined"},
      {"010", " sh85012345 ", "sh 85012345 ", 2,
       "010 prefix ( sh) begins with space(s)\n010 prefix ( sh85012345 ) not defined"},
      {"010", "xx 85012345 ", "xx 85012345 ", 0, "010 prefix (xx 85012345 ) not defined"},
      {"010", "85012345 ", "   85012345 ", 2, "Prefix required in 010 (85012345 )", 'a', false, true},
      {"010", "sh 85012345 ", "sh 85012345 ", 0, "010 prefix (sh 85012345 ) not defined", 'a', false, true},
      {"010", "abc", "abc", 1, ""},
      {"010", "", "", 1, ""},
  };
  // Reloads the record on every row because the authority flag switches the leader, and with it
  // the prefix rules.
  expectRows(rows, [this](const Row& row) {
    load(row.authority);
    return check(row.rulesTag, row.text, row.code, row.lc);
  });
}

// Prefix lookups are cached per key, and a key that was not found is cached too.
TEST_F(StandardNumbersTest, LccnPrefixesAreReadOncePerKeyMissesIncluded) {
  Checked c = check("010", "xx 85012345 ");
  EXPECT_EQ(c.messages, "010 prefix (xx 85012345 ) not defined");
  EXPECT_EQ(c.prefix, "xx ");
  // The codes file is rewritten here, yet the next check still reports "xx" as not defined. The
  // count of one shows that no second read happened.
  writeCodes("[LccnPrefix]\nBxxB=1\n");
  c = check("010", "xx 85012346 ");
  EXPECT_EQ(c.messages, "010 prefix (xx 85012346 ) not defined");
  EXPECT_EQ(A::lccnPrefixesCached(r_), 1u);
  // Another record type is another key.
  load(true);
  EXPECT_EQ(check("010", "xx 85012346 ").messages, "010 prefix (xx 85012346 ) not defined");
  EXPECT_EQ(A::lccnPrefixesCached(r_), 2u);
  // Lines append to what the caller holds; the prefix is left alone by a text without a digit.
  std::string text = "abc", prefix = "kept", messages = "earlier";
  std::int16_t verdict = 7;
  A::validateStandardNumber(r_, "010", "  ", "\x1F" "a", text, verdict, prefix, messages, false, "010");
  // Text with no digit is rejected outright. The verdict is overwritten, but the prefix keeps its
  // old value.
  EXPECT_EQ(verdict, 1);
  EXPECT_EQ(prefix, "kept");
  text = "85012345";
  A::validateStandardNumber(r_, "010", "  ", "\x1F" "a", text, verdict, prefix, messages, false, "010");
  // New lines are joined to the earlier messages with "\n". The prefix is cleared because this
  // number carries none.
  EXPECT_EQ(messages, "earlier\nSuffix in 010 (85012345) missing; should be space\nPrefix required in 010 (85012345)");
  EXPECT_EQ(prefix, "");
}

// ISBN, ISSN and ISMN rows. A number in the alternative subfield ($z for ISBN and ISMN, $y for
// ISSN) is not rejected for a bad check digit. A valid one there gets verdict 3 and a message that
// it belongs in $a.
TEST_F(StandardNumbersTest, IsbnIssnAndIsmn) {
  // Starts with 979 but fails the check digit. It passes in $z and is rejected in $a with the
  // "move to subfield $z" advice.
  const std::string bad979 = "9790306406150";
  const std::vector<Row> rows = {
      {"020", "0-306-40615-2 (pbk.)", "0306406152 (pbk.)", 2, "Remove hyphen(s) from ISBN (0-306-40615-2 (pbk.))"},
      {"020", "ISBN 0306406152", "0306406152", 2, "Remove prefix from ISBN (ISBN 0306406152)"},
      {"020", "isbn: 0306406152", "0306406152", 2, "Remove prefix from ISBN (isbn: 0306406152)"},
      {"020", "080442957x", "080442957X", 2, "Need upper-case character in ISBN (080442957x)"},
      {"020", "306406152", "0306406152", 2, "ISBN (306406152) has incorrect length"},
      {"020", "306406152 (v. 1)", "0306406152 (v. 1)", 2, "ISBN (306406152 (v. 1)) has incorrect length or bad data"},
      {"020", "306406153", "306406153", 1, "ISBN (306406153) has incorrect length"},
      {"020", "0306406152   (pbk.) ", "0306406152 (pbk.)", 2, ""},
      {"020", "0306406152 (pbk.)", "0306406152 (pbk.)", 0, ""},
      {"020", "9780306406157", "9780306406157", 0, ""},
      {"020", "03064061", "03064061", 1, "ISBN (03064061) has incorrect length"},
      {"020", "03064061 (x)", "03064061 (x)", 1, "ISBN (03064061 (x)) has incorrect length or has bad data"},
      {"020", "03064X6152", "03064X6152", 1, "Unrecognized character (X) in ISBN (03064X6152)"},
      {"020", bad979.c_str(), bad979.c_str(), 0, "", 'z'},
      {"020", bad979.c_str(), bad979.c_str(), 1,
       "Check-digit in ISBN (9790306406150) improper; revise, move to subfield $z, or delete subfield"},
      {"020", "0306406153", "0306406153", 1, "Check-digit in ISBN (0306406153) improper; check for accuracy", 'a',
       false, false, "  ", "776"},
      {"020", "9770306406157", "9770306406157", 1, "ISBN-13 (9770306406157) must begin '978' or '979'"},
      {"020", "0306406152", "0306406152", 3, "ISBN (0306406152) in subfield $z is valid for use in subfield $a", 'z'},
      {"776", "0306406152", "0306406152", 0, "", 'z'},
      {"776", "2434-561x", "2434-561X", 2, "Need upper-case character in ISSN (2434-561x)", 'x'},
      {"022", "2434-561x", "2434-561X", 2, "Need upper-case character in ISSN (2434-561x)"},
      {"022", "03178471", "03178471", 1, "ISSN (03178471) has incorrect length"},
      {"022", "0317-84715", "0317-84715", 1, "Invalid character(s) (5) in ISSN (0317-84715)"},
      {"022", "0317-8471 (Print)", "0317-8471 (Print)", 0, ""},
      {"022", "0317 8471", "0317 8471", 1, "ISSN (0317 8471) requires hyphen as 5th character"},
      {"022", "0317-84a1", "0317-84a1", 1, "Invalid character (a) in ISSN (0317-84a1)"},
      {"022", "0317-8472", "0317-8472", 1,
       "Check-digit in ISSN (0317-8472) improper; revise, move to subfield $y, or delete subfield"},
      {"022", "0317-8472", "0317-8472", 1,
       "Check-digit in ISSN (0317-8472) improper; revise, move to subfield $y, or delete subfield", 'z'},
      {"022", "0317-8471", "0317-8471", 3, "ISSN (0317-8471) in subfield $y is valid for use in subfield $a", 'y'},
      {"024", "M-2306-7118-7", "M-2306-7118-7", 0, "", 'a', false, false, "1 "},
      {"024", "M-2306-7118-7", "M230671187", 2, "", 'a', false, false, "2 "},
      {"024", "M230671188", "M230671188", 1, "", 'a', false, false, "2 "},
      {"024", "2306711870", "2306711870", 1, "", 'a', false, false, "2 "},
      {"024", "979-0-2306-7118-7 (score)", "979-0-2306-7118-7 (score)", 0, "", 'a', false, false, "2 "},
      {"024", "9790230671188", "9790230671188", 1,
       "Check-digit in ISMN (9790230671188) improper; revise, move to subfield $z, or delete subfield", 'a', false,
       false, "2 "},
      {"024", "9790230671188", "9790230671188", 0, "", 'z', false, false, "2 "},
      {"024", "979023067118M", "979023067118M", 1, "Unrecognized character (M) in ISBN (979023067118M)", 'a', false,
       false, "2 "},
  };
  // Unlike the LCCN test, this passes indicators and the field tag, which the ISMN and 776 rows
  // need.
  expectRows(rows, [this](const Row& row) {
    return check(row.rulesTag, row.text, row.code, row.lc, row.indicators, row.tag);
  });
}

// Agency numbers under 016 and coded dates under 045, 046 and 263. For 045 $b, the rows accept
// "d1995120523" but reject hour 24, month 13, day 32 and any era letter other than c or d.
// Subfield $6 is accepted without a check.
TEST_F(StandardNumbersTest, AgencyNumbersAndCodedValues) {
  const std::vector<Row> rows = {
      {"016", "670123456 ", " 670123456  ", 2, ""},
      {"016", " 670123456E ", " 670123456E ", 0, ""},
      {"016", "20011234567L", "20011234567L ", 2, ""},
      {"016", "660123456 ", "660123456 ", 1, ""},
      {"016", "C670123456 ", "C670123456 ", 1, ""},
      {"016", "670123456", "670123456", 1, ""},
      {"016", "12345", "12345", 1, ""},
      {"016", "abcd", "abcd", 1, ""},
      {"045", "d1995120523", "d1995120523", 0, "", 'b'},
      {"045", "d1995120524", "d1995120524", 1, "", 'b'},
      {"045", "c1995", "c1995", 0, "", 'b'},
      {"045", "d199513", "d199513", 1, "", 'b'},
      {"045", "d19951232", "d19951232", 1, "", 'b'},
      {"045", "e1995", "e1995", 1, "", 'b'},
      {"045", "a0d6", "a0d6", 0, ""},
      {"045", "a1d6", "a1d6", 1, ""},
      {"045", "z0d6", "z0d6", 1, ""},
      {"045", "d6", "d6", 1, ""},
      {"045", "1995", "1995", 0, "", 'c'},
      {"045", "199x", "199x", 1, "", 'c'},
      {"045", "anything", "anything", 0, "", '6'},
      {"046", "s", "s", 0, ""},
      {"046", "x", "x", 1, ""},
      {"046", "19u-", "19u-", 0, "", 'c'},
      {"046", "19951", "19951", 1, "", 'c'},
      {"263", "1999--", "1999--", 0, ""},
      {"263", "199812", "199812", 1, ""},
      {"263", "200012", "200012", 0, ""},
      {"263", "200013", "200013", 1, ""},
      {"263", "19--", "19--", 0, ""},
      {"263", "9912", "9912", 0, ""},
      {"263", "9913", "9913", 1, ""},
      {"263", "20001", "20001", 1, ""},
  };
  // Only the subfield code varies here. Indicators, tag and LC mode stay at their defaults.
  expectRows(rows, [this](const Row& row) { return check(row.rulesTag, row.text, row.code); });
}

// With UTF-8 output, scans step over whole characters. Prefix padding counts characters, not
// octets.
TEST_F(StandardNumbersTest, Utf8ScansTakeWholeCharacters) {
  r_.setCharacterSetOut("U");
  load(false);
  // "é" is two octets: the prefix is two characters, padded to three.
  Checked c = check("010", "\xC3\xA9 85012345 ");
  EXPECT_EQ(c.text, "\xC3\xA9  85012345 ");
  EXPECT_EQ(c.prefix, "\xC3\xA9 ");
  EXPECT_EQ(c.messages,
            "Bad prefix length in 010 (\xC3\xA9 85012345 ); should be 3, including spaces\n"
            "010 prefix (\xC3\xA9 85012345 ) not defined");
  // A character cut off at the end of the text is not read past it.
  c = check("010", "\xC3");
  EXPECT_EQ(c.verdict, 1);
  c = check("016", "\xE2\x82");
  EXPECT_EQ(c.verdict, 1);
  // The bad character is reported as its two octets together, whether it sits mid-number or last.
  c = check("022", "0317-8\xC3\xA9" "1");
  EXPECT_EQ(c.messages, "Invalid character (\xC3\xA9) in ISSN (0317-8\xC3\xA9" "1)");
  c = check("022", "0317-847\xC3\xA9");
  EXPECT_EQ(c.messages, "Invalid character (\xC3\xA9) in ISSN (0317-847\xC3\xA9)");
}

// ---- Kind 10 ----

class StandardNumberKindTest : public StandardNumbersTest {
 protected:
  // The involved fields are the title at index 0 and the tested field at index 1, with "$" turned
  // into delimiters. The spec tag is the code's first three characters. SpecialForce runs
  // correcting mode and SpecialTest runs test mode.
  void run(const std::string& code, bool correcting, const std::string& tag, const std::string& text,
           std::int16_t digestion = 0, const std::string& indicators = "  ") {
    A::setFieldsInvolved(r_, {FieldInvolved{"245", 0, "10", 0, numberSubfields("$aTitle")}, FieldInvolved{tag, 0, indicators, 0, numberSubfields(text)}});
    r_.setMatchSpecTag(code.substr(0, 3));
    r_.setMatchSpecType(10);
    r_.setMatchSpecCode(code);
    r_.setMatchSpecDigestion(digestion);
    if (correcting)
      r_.SpecialForce();
    else
      r_.SpecialTest();
  }
  // Walks each extra-info slot by setting its number before reading the text, and joins the texts
  // with "|" so that a row can compare a single string.
  std::string extras() {
    std::string all;
    for (std::int16_t n = 0; n < r_.ExtraErrorInfoCount(); ++n) {
      r_.setExtraErrorInfoNumber(n);
      all += (n > 0 ? "|" : "") + r_.ExtraErrorInfoText();
    }
    return all;
  }
};

// The codes name a source subfield. An optional ",tag/sub" names a destination, and ";LC" or
// ";tag" add options. Malformed, self-referencing or mixed-kind specs leave digestion -1 and
// result 5 with no message.
TEST_F(StandardNumberKindTest, SpecFieldAndMode) {
  struct Case {
    const char* code;
    bool correcting;
    const char* tag;
    const char* text;
    std::int16_t result;
    const char* error;
    std::int16_t severity;  // both slots
    const char* change;
    // Non-empty means the field must have been rewritten to this text, marked changed, and the
    // record flagged modified.
    const char* after;  // the entry's text; "" when unchanged
    const char* extras;
    std::int16_t digestion;
  };
  const std::string hyphens = "Remove hyphen(s) from ISBN (0-306-40615-2 (pbk.))";
  const std::string badCheck = "Check-digit in ISBN (0306406153) improper; revise, move to subfield $z, or delete subfield";
  const Case cases[] = {
      {"020/a", false, "020", "$a0-306-40615-2 (pbk.)$cUSD10.00", 5, hyphens.c_str(), 5, "", "", "", 1},
      {"020/a", true, "020", "$a0-306-40615-2 (pbk.)$c$10.00", 5, "", 0,
       "020 subfield $a cleaned up (original:0-306-40615-2 (pbk.): modified:0306406152 (pbk.):)",
       "$a0306406152 (pbk.)$c$10.00", "", 1},
      {"020/a", false, "020", "$a0306406152$a9780306406157", 3, "", 0, "", "", "", 1},
      {"020/a", false, "020", "$c$10.00", 5, "", 0, "", "", "", 1},
      {"020/a", false, "245", "$a0306406152", 5, "", 0, "", "", "", 1},
      {"020/a", true, "020", "$a0306406153", 5, "020 subfield $a (0306406153) not properly formatted", 0, "", "", "", 1},
      {"020/a,020/z", false, "020", "$a0306406153", 5, badCheck.c_str(), 5, "", "", "", 2},
      {"020/a,020/z", true, "020", "$a0306406153$c5", 5, "", 0, "020 subfield $a (0306406153) moved to $z",
       "$z0306406153$c5", "", 2},
      {"020/a,020/c", true, "020", "$a0306406153", 5, "", 0, "", "", "", 2},
      {"020/z,020/a", false, "020", "$z0306406152", 4, "", 0, "", "", "0306406152", 2},
      {"020/z,020/a", true, "020", "$z0306406152", 5, "", 0, "020 subfield $z moved to $a", "$a0306406152", "", 2},
      {"020/z,020/a", true, "020", "$z03064", 5, "", 0, "", "", "", 2},
      {"020/z", false, "020", "$z03064", 3, "", 0, "", "", "", 1},
      {"020/z", true, "020", "$z03064", 5, "", 0, "", "", "", 1},
      {"776/z;020", false, "776", "$z0306406152", 3, "", 0, "", "", "", 65},
      {"776/z;020", true, "776", "$z0306406152", 4, "", 0, "", "", "0306406152", 65},
      {"776/z;020", false, "020", "$z0306406152", 5, "", 0, "", "", "", 65},
      {"776/x", false, "776", "$x0317-8472", 5, "Check-digit in ISSN (0317-8472) improper; check for accuracy", 5, "",
       "", "", 1},
      {"010/a;LC", false, "010", "$a   85012345 ", 3, "", 0, "", "", "", 11},
      {"010/z;LC", false, "010", "$z85012345", 5, "010 (85012345) length incorrect; must be 12 characters (including spaces)\n"
       "Bad prefix length in 010 (85012345); should be 3 spaces", 5, "", "", "", 11},
      {"010/a,010/z", true, "010", "$axx 85012345 $aabc", 5, "", 0,
       "010 subfield $a (abc) moved to $z; LCCN prefix (xx ) invalid", "$axx 85012345 $zabc", "", 2},
      {"010/a,010/z", true, "010", "$aabc", 5, "", 0, "010 subfield $a (abc) moved to $z", "$zabc", "", 2},
      {"010/a", true, "010", "$axx 85012345 $aabc", 5,
       "010 subfield $a (abc) not properly formatted; LCCN prefix (xx ) invalid", 0, "", "", "", 1},
      {"010/z", true, "010", "$zabc", 5, "", 0, "", "", "", 1},
      {"010/a,010/z;LC", true, "010", "$a85-1234", 5, "", 0,
       "010 subfield $a cleaned up (original:85-1234: modified:   85001234 :)", "$a   85001234 ", "", 12},
      {"010/a,010/z;LC;010", false, "010", "$a   85012345 ", 3, "", 0, "", "", "", 76},
      {"045/a", false, "045", "$ad6d7$aab", 4, "", 0, "", "", "ab", 1},
      {"045/a", false, "045", "$aab$ad6d7", 4, "", 0, "", "", "ab", 1},
      {"020/a,022/z", false, "020", "$a0306406152", 5, "", 0, "", "", "", -1},
      {"020/a,020/a", false, "020", "$a0306406152", 5, "", 0, "", "", "", -1},
      {"020/a;02x", false, "020", "$a0306406152", 5, "", 0, "", "", "", -1},
      {"020/a;XX", false, "020", "$a0306406152", 5, "", 0, "", "", "", 0},
      {"020/a;XX;020", false, "020", "$a0306406152", 5, "", 0, "", "", "", 0},
      {"020a", false, "020", "$a0306406152", 5, "", 0, "", "", "", -1},
      {"020/a,020/z;LX", false, "020", "$a0306406152", 5, "", 0, "", "", "", -1},
  };
  // run() reinstalls the fields and spec on each case, so no case sees edits made by an earlier
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.correcting ? " correcting " : " testing ") + c.text);
    run(c.code, c.correcting, c.tag, c.text);
    EXPECT_EQ(r_.TestResult(), c.result);
    EXPECT_EQ(r_.DllErrorMessageText(), c.error);
    EXPECT_EQ(r_.DllErrorMessageSeverityCode1(), c.severity);
    EXPECT_EQ(r_.DllErrorMessageSeverityCode2(), c.severity);
    EXPECT_EQ(r_.DllChangeMessageText(), c.change);
    EXPECT_EQ(extras(), c.extras);
    EXPECT_EQ(r_.MatchSpecDigestion(), c.digestion);
    // Index 1 is the tested field. The title at index 0 is never the target.
    const FieldInvolved e = A::fieldsInvolved(r_)[1];
    EXPECT_EQ(e.Text, numberSubfields(*c.after ? c.after : c.text));
    EXPECT_EQ(e.Changed, *c.after ? 1 : 0);
    // A rewritten field shows up as -1 from RecordModified. An untouched one shows up as 0.
    EXPECT_EQ(r_.RecordModified(), *c.after ? -1 : 0);
    if (*c.change || *c.error) {
      EXPECT_EQ(r_.DllErrorMessageTag(), c.code == std::string("776/z;020") ? "776" : std::string(c.code).substr(0, 3));
    }
    if (*c.change) {
      EXPECT_EQ(r_.DllChangeMessageTag(), std::string(c.code).substr(0, 3));
    }
    // Read again from the digestion it left, the match spec gives the same outcome.
    if (c.digestion > 0) {
      const std::int16_t result = r_.TestResult();
      run(c.code, c.correcting, c.tag, c.text, c.digestion);
      EXPECT_EQ(r_.TestResult(), result);
      EXPECT_EQ(r_.MatchSpecDigestion(), c.digestion);
    }
  }
}

// Preset digestions of -1, 3 and 64 all give result 5, with no message and digestion reset to -1,
// even though the hyphenated ISBN would otherwise draw an error.
TEST_F(StandardNumberKindTest, ARejectedOrForeignDigestionDoesNothing) {
  for (const std::int16_t digestion : {std::int16_t{-1}, std::int16_t{3}, std::int16_t{64}}) {
    run("020/a", false, "020", "$a0-306-40615-2", digestion);
    EXPECT_EQ(r_.TestResult(), 5);
    EXPECT_EQ(r_.DllErrorMessageText(), "");
    EXPECT_EQ(r_.MatchSpecDigestion(), -1);
  }
}

}  // namespace
