// Record display (TextFormatted, TextRaw) against golden files, and printer line breaking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/printer.h"

namespace {

using marc_test::isoRecord;

// 008 of a book: "|" (fill) at position 33.
const std::string kBook008 = "240101s2024    nyua     b    001 | eng d";

void loadBook(Utf8MarcRecordClass& r) {
  r.setMarcRecordIn(isoRecord("00000cam a2200000 i 4500", {{"001", "ocm00012345"},
                                                           {"005", "20240101120000.0"},
                                                           {"008", kBook008},
                                                           {"020", "  $a0123456789"},
                                                           {"024", "1 $a123"},
                                                           {"100", "1 $aSmith, John,$d1950-"},
                                                           {"245", "10$aTitle (with parts) /$cJohn Smith."},
                                                           {"650", " 0$aHeading$xSubdivision."}}));
  ASSERT_TRUE(r.IsMarcErrorText().empty()) << r.IsMarcErrorText();
}

void loadWithLeader(Utf8MarcRecordClass& r, const std::string& leader, const std::string& f008) {
  r.setMarcRecordIn(isoRecord(leader, {{"001", "n 12345"}, {"008", f008}, {"100", "1 $aSmith, John"}}));
  ASSERT_TRUE(r.IsMarcErrorText().empty()) << r.IsMarcErrorText();
}

// Compares with tests/fixtures/display/<name>; CORVEX_UPDATE_GOLDEN=1 rewrites the file.
void expectGolden(const std::string& name, const std::string& text) {
  const std::string path = std::string(CORVEX_FIXTURES_DIR) + "/display/" + name;
  if (std::getenv("CORVEX_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str()) << name;
}

std::vector<std::string> split(const std::string& text, const std::string& lineEnd) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(lineEnd, from)) != std::string::npos; from = at + lineEnd.size())
    out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

const bool kNoWrapper = false;
const bool kWrapper = true;

TEST(DisplayRecord, BooksInLabelStyle2) {
  Utf8MarcRecordClass r;
  loadBook(r);
  ASSERT_TRUE(r.FldFindFirst("245", ""));
  r.setFldChanged(true);
  r.setFldPointer(3);
  const std::string text = r.TextFormatted(0, 2, "", kNoWrapper, 10);
  expectGolden("books_style2.txt", text);
  const std::vector<std::string> lines = split(text, "\r\n");
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[3], "         Cont: b     GPub:    LitF: ?  Indx: 1");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], " 001     ocm00012345");
  EXPECT_EQ(r.FldPointer(), 3);
  // The record keeps its fill character; the 008 shows in no line of its own.
  ASSERT_TRUE(r.FldFindFirst("008", ""));
  EXPECT_EQ(r.FldText(), kBook008);
  EXPECT_EQ(text.find(" 008"), std::string::npos);
  EXPECT_NE(text.find("*245:10: |a Title (with parts) / |c John Smith."), std::string::npos);
}

TEST(DisplayRecord, HeadsOfTheOtherFormats) {
  struct Case {
    std::string leader;
    std::string f008;
    int style;
    std::string golden;
  };
  const std::vector<Case> cases = {
      {"00000nz  a2200000n  4500", "850101n| azannaabn           a aaa     c", 2, "authority_style2.txt"},
      {"00000npm a2200000 i 4500", "850101s1985    nyu                 eng d", 1, "mixed_style1.txt"},
      {"00000nx  a2200000   4500", "0001013u    8   4001uueng0000000", 0, "holdings_style0.txt"},
      {"00000nq  a2200000   4500", "850101s1985    nyu                 eng d", 1, "unknown_style1.txt"},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    loadWithLeader(r, c.leader, c.f008);
    expectGolden(c.golden, r.TextFormatted(0, c.style, "", kNoWrapper, 10));
  }
  Utf8MarcRecordClass holdings;
  loadWithLeader(holdings, cases[2].leader, cases[2].f008);
  EXPECT_EQ(holdings.TextFormatted(0, 1, "", kNoWrapper, 10), holdings.TextFormatted(0, 0, "", kNoWrapper, 10));
  EXPECT_EQ(holdings.TextFormatted(0, 2, "", kNoWrapper, 10), holdings.TextFormatted(0, 0, "", kNoWrapper, 10));
  // No block for a label style outside 0-2: the text starts with the line end.
  EXPECT_EQ(holdings.TextFormatted(0, 3, "", kNoWrapper, 10).substr(0, 6), "\r\n 001");
}

TEST(DisplayRecord, RawDisplayAndOtherOutputs) {
  Utf8MarcRecordClass r;
  loadBook(r);
  ASSERT_TRUE(r.FldFindFirst("650", ""));
  r.setFldChanged(true);
  ASSERT_TRUE(r.FldFindFirst("008", ""));
  r.setFldChanged(true);
  r.setFldPointer(-1);
  expectGolden("books_raw.txt", r.TextRaw());
  EXPECT_EQ(r.TextRaw().substr(0, 33), " 000     " + r.Leader());
  EXPECT_NE(r.TextRaw().find("\r\n 008     240101s"), std::string::npos);
  EXPECT_EQ(r.FldPointer(), -1);
  expectGolden("books_output12.txt", r.TextFormatted(12, 2, "", kWrapper, 10));

  const std::string doc = r.TextFormatted(10, 2, "", kWrapper, 10);
  expectGolden("books_rtf10.txt", doc);
  EXPECT_NE(doc.find("\\fi-1000\\li1000\\ri0"), std::string::npos);
  EXPECT_NE(doc.find("\\f1\\fs20 Rec stat: "), std::string::npos);
  EXPECT_NE(doc.find("\\f0\\fs20 \\f0\\par  \\f1 001     \\f0 ocm"), std::string::npos);
  EXPECT_EQ(doc.find("*650"), std::string::npos);
  EXPECT_NE(doc.find(" \\f1 650: 0: \\f0 "), std::string::npos);
  EXPECT_EQ(doc.substr(doc.size() - 5), "\\par}");

  // RTF output without the wrapper: "\par " line ends and the plain line forms.
  const std::string bare = r.TextFormatted(10, 2, "", kNoWrapper, 10);
  EXPECT_EQ(bare.find("{\\rtf1"), std::string::npos);
  EXPECT_NE(bare.find("\\par *650:"), std::string::npos);
  EXPECT_NE(bare.find("Rec stat: c  Entered: 240101  Char:     \\par "), std::string::npos);

  EXPECT_THROW(r.TextFormatted(10, 2, "", kWrapper, 328), platform::Error);
  EXPECT_THROW(r.TextFormatted(14, 2, "", kWrapper, -328), platform::Error);
  EXPECT_NO_THROW(r.TextFormatted(10, 2, "", kNoWrapper, 328));
  EXPECT_NO_THROW(r.TextFormatted(10, 2, "", kWrapper, 327));
  EXPECT_EQ(r.FldPointer(), -1);

  Utf8MarcRecordClass empty;
  EXPECT_EQ(empty.TextRaw(), " 000     " + empty.Leader());
  EXPECT_EQ(empty.TextFormatted(0, 2, "", kNoWrapper, 10), "");
}

TEST(DisplayRecord, TagFilter) {
  Utf8MarcRecordClass r;
  loadBook(r);
  r.setFldPointer(2);
  const std::vector<std::string> all = split(r.TextFormatted(0, 2, "100245", kNoWrapper, 10), "\r\n");
  ASSERT_EQ(all.size(), 4u);  // no head: the text begins with the line end
  EXPECT_EQ(all[0], "");
  EXPECT_EQ(all[1].substr(0, 4), " 024");
  EXPECT_EQ(all[2].substr(0, 4), " 100");
  EXPECT_EQ(all[3].substr(0, 4), " 245");
  const std::vector<std::string> two = split(r.TextFormatted(0, 2, "245 650", kNoWrapper, 10), "\r\n");
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1].substr(0, 4), " 245");
  EXPECT_EQ(two[2].substr(0, 4), " 650");
  EXPECT_EQ(r.TextFormatted(0, 2, "245", kNoWrapper, 10).substr(0, 6), "\r\n 245");
  EXPECT_EQ(r.TextFormatted(0, 2, "008", kNoWrapper, 10).substr(0, 10), "Rec stat: ");
  EXPECT_EQ(r.TextFormatted(3, 2, "245", kNoWrapper, 10).substr(0, 6), "\r\n 245");
  EXPECT_EQ(r.FldPointer(), 2);
}

// ---- Printer lines ----------------------------------------------------------------------------

class FakePrinter : public platform::TextMeasurer {
 public:
  explicit FakePrinter(double width) : width_(width) {}
  double PrintableWidth() const override { return width_; }
  double TextWidth(std::string_view text) const override { return static_cast<double>(text.size()); }

 private:
  double width_;
};

struct PrinterScope {
  explicit PrinterScope(double width) : fake(width) { previous = platform::setPrinter(&fake); }
  ~PrinterScope() { platform::setPrinter(previous); }
  FakePrinter fake;
  platform::TextMeasurer* previous = nullptr;
};

TEST(DisplayPrinter, BreaksLongLines) {
  Utf8MarcRecordClass r;
  const std::string words = std::string(45, 'a') + " " + std::string(30, 'b') + " " + std::string(50, 'c');
  {
    PrinterScope printer(200.4);
    EXPECT_EQ(r.BreakLongLinesForPrinter("short line"), "short line");
    EXPECT_EQ(r.BreakLongLinesForPrinter(words), words);
    // 150 characters or more always break, also when they fit.
    const std::string longWords = words + " " + std::string(30, 'd');
    EXPECT_EQ(r.BreakLongLinesForPrinter(longWords), words + "\r\n        " + std::string(30, 'd'));
  }
  {
    PrinterScope printer(80);
    // The last blank before which the text fits: after the b's (76 characters fit in 80).
    EXPECT_EQ(r.BreakLongLinesForPrinter(words),
              std::string(45, 'a') + " " + std::string(30, 'b') + "\r\n        " + std::string(50, 'c'));
    for (char c : {'|', '-', '\x1F'}) {
      const std::string line = std::string(50, 'a') + c + "xyz " + std::string(40, 'e');
      EXPECT_EQ(r.BreakLongLinesForPrinter(line), std::string(50, 'a') + c + "xyz" + "\r\n        " +
                                                      std::string(40, 'e'));
      const std::string atBreak = std::string(60, 'a') + c + std::string(40, 'e');
      EXPECT_EQ(r.BreakLongLinesForPrinter(atBreak), std::string(60, 'a') + "\r\n        " + std::string(40, 'e'));
    }
    // No break character from position 40 on: a hard break after 60 characters.
    const std::string solid = std::string(10, 'x') + " " + std::string(89, 'y');
    EXPECT_EQ(r.BreakLongLinesForPrinter(solid),
              std::string(10, 'x') + " " + std::string(49, 'y') + "\r\n     " + std::string(40, 'y'));
  }
  {
    PrinterScope printer(50);
    Utf8MarcRecordClass u;
    u.setCharacterSetOut("U");
    // A two-octet character at octets 59-60 moves whole to the next line.
    const std::string line = std::string(58, 'z') + "\xC3\xA9" + std::string(10, 'w');
    EXPECT_EQ(u.BreakLongLinesForPrinter(line), std::string(58, 'z') + "\r\n     \xC3\xA9" + std::string(10, 'w'));
    EXPECT_EQ(r.BreakLongLinesForPrinter(line),
              std::string(58, 'z') + "\xC3\xA9" + "\r\n     " + std::string(10, 'w'));
  }
  {
    // A page narrower than the indentation still ends.
    PrinterScope printer(1);
    const std::string text = r.BreakLongLinesForPrinter(std::string(70, 'q'));
    EXPECT_EQ(text, std::string(60, 'q') + "\r\n     " + std::string(10, 'q') + "\r\n     ");
    EXPECT_EQ(r.BreakLongLinesForPrinter("a"), "a\r\n     ");
  }
}

}  // namespace
