// Field and subfield display styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

using marc_test::isoRecord;
using marc_test::kBookLeader;

const std::string kF008 = "240101s2024    nyua   b    001 0 eng d";

// A book with a 650 of subfields a, x, 6 and 0 (and one upper-case code) and an 880.
void load(Utf8MarcRecordClass& r) {
  r.setMarcRecordIn(isoRecord(kBookLeader, {{"001", "ocm1"},
                                            {"008", kF008 + "  "},
                                            {"245", "10$aText$xMore"},
                                            {"650", " 0$6880-01$aHeading (Topic)$xSub$0uri$Qq$wnr"},
                                            {"880", "10$6245-01$aOther$xMore"}}));
  ASSERT_TRUE(r.IsMarcErrorText().empty()) << r.IsMarcErrorText();
}

TEST(DisplayFields, SubfieldLists) {
  Utf8MarcRecordClass r;
  load(r);
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  struct Case {
    std::string include;
    std::string exclude;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", "", "\x1F" "6880-01\x1F" "aHeading (Topic)\x1FxSub\x1F" "0uri\x1Fwnr"},
      {"ax", "", "\x1F" "aHeading (Topic)\x1FxSub"},
      {"", "6", "\x1F" "aHeading (Topic)\x1FxSub\x1F" "0uri\x1Fwnr"},
      {"aQ", "", "\x1F" "aHeading (Topic)\x1FQq"},
      {"axQ", "xQ", "\x1F" "aHeading (Topic)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r.FldTextWithOnlyCertainSubfields(c.include, c.exclude), c.text) << c.include << "/" << c.exclude;
  EXPECT_EQ(r.FldTextFormatted(3, false, 10, "ax", ""), "|a Heading (Topic) |x Sub");
  EXPECT_EQ(r.FldTextFormatted(0, false, 10, "", "0w6"), "|a Heading (Topic) |x Sub");

  ASSERT_TRUE(r.FldFindFirst("008", ""));
  EXPECT_EQ(r.FldTextWithOnlyCertainSubfields("a", "0123456789"), kF008 + "  ");
  r.setFldPointer(-1);
  EXPECT_EQ(r.FldTextWithOnlyCertainSubfields("", ""), "");
  EXPECT_EQ(r.FldTextFormatted(1, false, 10, "", ""), "");
}

TEST(DisplayFields, FieldStyles) {
  Utf8MarcRecordClass r;
  load(r);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  struct Case {
    int style;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "|a Text |x More"},
      {1, "|a Text |x More"},
      {2, "|a Text |x More"},
      {3, "|a Text |x More"},
      {4, "Text $x More"},
      {5, "|a Text |x More"},
      {6, ""},
      {7, " Text More"},
      {8, "Text More"},
      {9, "|a Text |x More"},
      {10, "\\u8225?a Text \\u8225?x More"},
      {11, "\\u8225?a Text \\u8225?x More"},
      {12, "Text More"},
      {13, ""},
      {14, ""},
      {15, ""},
      {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(r.FldTextFormatted(c.style, false, 10, "", ""), c.text) << c.style;
  EXPECT_EQ(r.FldTextFormatted(13, false, 10, "ax", ""), "\\u8225?a TEXT \\u8225?x MORE");
  EXPECT_EQ(r.FldTextFormatted(14, false, 10, "x", ""), "\\u8225?x MORE");
  EXPECT_EQ(r.FldTextFormatted(13, true, 10, "", ""),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode "
            "MS;}}\\viewkind4\\uc1\\pard\\f0\\fs20 \\par}");
  EXPECT_THROW(r.FldTextFormatted(10, true, 16384, "", ""), platform::Error);
  EXPECT_NO_THROW(r.FldTextFormatted(10, false, 16384, "", ""));

  // Style 5: the stored text for an 880, hexadecimal display for other tags.
  ASSERT_TRUE(r.FldFindFirst("880", ""));
  EXPECT_EQ(r.FldTextFormatted(5, false, 10, "", ""), r.FldTextFormatted(3, false, 10, "", ""));
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  EXPECT_EQ(r.FldTextFormatted(5, false, 10, "", ""), r.FldTextFormatted(0, false, 10, "", ""));
  // Style 4: every subfield but 0-9 and w, plain parentheses, lists ignored.
  EXPECT_EQ(r.FldTextFormatted(4, false, 10, "b", "a"), "Heading (Topic) $x Sub $Q q");
}

TEST(DisplayFields, DeletedSubfieldsAndCursors) {
  Utf8MarcRecordClass r;
  load(r);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  ASSERT_TRUE(r.SfdFindFirst("x", ""));
  r.SfdDelete();
  r.SfdMoveFirst();
  for (int style : {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12})
    EXPECT_EQ(r.FldTextFormatted(style, false, 10, "", "").find("ore"), std::string::npos) << style;
  for (int style : {4, 13, 14}) {
    const std::string text = r.FldTextFormatted(style, false, 10, "ax", "");
    EXPECT_TRUE(text.find("More") != std::string::npos || text.find("MORE") != std::string::npos) << style << text;
  }

  r.SfdMoveFirst();
  ASSERT_EQ(r.SfdPointer(), 0);
  r.FldTextFormatted(0, false, 10, "", "");
  EXPECT_EQ(r.SfdPointer(), 0);
  r.FldTextFormatted(4, false, 10, "", "");
  EXPECT_EQ(r.SfdPointer(), -1);
}

TEST(DisplayFields, SubfieldStyles) {
  Utf8MarcRecordClass r;
  load(r);
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  ASSERT_TRUE(r.SfdMoveTop());
  for (int style = -1; style <= 10; ++style) EXPECT_EQ(r.SfdTextFormatted(style), "") << style;
  ASSERT_TRUE(r.SfdMoveNext());
  EXPECT_EQ(r.SfdTextFormatted(3), "880-01");
  ASSERT_TRUE(r.SfdMoveNext());
  struct Case {
    int style;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "Heading (Topic)"}, {1, "Heading (Topic)"}, {2, "Heading (Topic)"}, {3, "Heading (Topic)"},
      {5, "Heading (Topic)"}, {6, ""},                {7, "Heading (Topic)"}, {8, "Heading (Topic)"},
      {9, "Heading (Topic)"}, {10, ""},               {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(r.SfdTextFormatted(c.style), c.text) << c.style;
  EXPECT_EQ(r.SfdTextFormatted(4), "Heading (Topic) $x Sub $Q q");
  EXPECT_EQ(r.SfdPointer(), -1);
  EXPECT_EQ(r.SfdTextFormatted(0), "");
}

TEST(DisplayFields, EightBitAndUtf8Texts) {
  Utf8MarcRecordClass r;  // Voyager set
  r.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, {{"245", "10$aCaf\xE2" "e$xM\xA1"}}));
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  EXPECT_EQ(r.FldTextFormatted(0, false, 10, "", ""), "|a Caf\\&HE2e |x M\\&HA1");
  EXPECT_EQ(r.FldTextFormatted(1, false, 10, "", ""), "|a Caf\xE9 |x ML");
  EXPECT_EQ(r.FldTextFormatted(4, false, 10, "", ""), "Caf(acute)e $x M(slash L)");
  EXPECT_EQ(r.FldTextFormatted(10, false, 10, "", ""), "\\u8225?a Cafe\\u769? \\u8225?x M\\u321?");
  ASSERT_TRUE(r.SfdMoveFirst());
  EXPECT_EQ(r.SfdTextFormatted(7), "Cafe");
}

}  // namespace
