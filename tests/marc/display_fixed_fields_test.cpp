// Labelled fixed-field blocks of the record display, checked against the label tables written in
// their own notation: "text" literals, Ldr/nn, 008/nn and 008/nn-mm values.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "marc/utf8_marc_record_class.h"

struct Utf8MarcRecordDisplayTestAccess {
  static std::string Block(const Utf8MarcRecordClass& r, int style, const std::string& leader,
                           const std::string& format, const std::string& f008, const std::string& lineEnd, bool rtf) {
    return r.FixedFieldBlock(style, leader, format, f008, lineEnd, rtf);
  }
};

namespace {

struct Display {
  int style;
  std::string name;
  std::vector<std::string> lines;
};

// The label tables, one line of notation per display line.
const std::vector<Display> kDisplays = {
    {2, "Authority records", {
        R"("Rec stat: " Ldr/05 "  Entered: " 008/00-05 " Char:      " Ldr/09)",
        R"("Type:     " Ldr/06 "  Upd status:  " 008/31 "  Enc lvl:   " Ldr/17 "  Source:   " 008/39)",
        R"("Roman:    " 008/07 "  Ref status:  " 008/29 "  Mod rec:   " 008/38 "  Name use: " 008/14)",
        R"("Govt agn: " 008/28 "  Auth status: " 008/33 "  Subj:      " 008/11 "  Subj use: " 008/15)",
        R"("Series:   " 008/12 "  Auth/ref:    " 008/09 "  Geo subd:  " 008/06 "  Ser use:  " 008/16)",
        R"("Ser num:  " 008/13 "  Name:        " 008/32 "  Subdiv tp: " 008/17 "  Rules:    " 008/10)",
    }},
    {2, "Books", {
        R"("Rec stat: " Ldr/05 "  Entered: " 008/00-05 "  Char:    " Ldr/09)",
        R"("Type: " Ldr/06 "  ELvl: " Ldr/17 "     Srce: " 008/39 "  Audn: " 008/22 "  Ctrl: " Ldr/08 "  Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 "  Form: " 008/23 "     Conf: " 008/29 "  Biog: " 008/34 "  MRec: " 008/38 "  Ctry: " 008/15-17)",
        R"("         Cont: " 008/24-27 "  GPub: " 008/28 "  LitF: " 008/33 "  Indx: " 008/31)",
        R"("Desc: " Ldr/18 "  Ills: " 008/18-21 "  Fest: " 008/30 "  DtSt: " 008/06 "  Dates: " 008/07-10 "," 008/11-14)",
    }},
    {2, "Visual materials", {
        R"("Rec stat: " Ldr/05 "  Entered: " 008/00-05 "  Char:    " Ldr/09)",
        R"("Type: " Ldr/06 "  ELvl: " Ldr/17 "  Srce: " 008/39 "  Audn: " 008/22 "    Ctrl: " Ldr/08 "  Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 "  Form: " 008/29 "  GPub: " 008/28 "  Time: " 008/18-20 "  MRec: " 008/38 "  Ctry: " 008/15-17)",
        R"("Desc: " Ldr/18 "  TMat: " 008/33 "  Tech: " 008/34 "  DtSt: " 008/06 "    Dates: " 008/07-10 "," 008/11-14)",
    }},
    {2, "Music", {
        R"("Rec stat: " Ldr/05 "  Entered: " 008/00-05 "  Char:    " Ldr/09)",
        R"("Type: " Ldr/06 "  ELvl: " Ldr/17 "  Srce: " 008/39 "   Audn: " 008/22 "       Ctrl: " Ldr/08 "  Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 "  Form: " 008/23 "  Comp: " 008/18-19 "  AccM: " 008/24-29 "  MRec: " 008/38 "  Ctry: " 008/15-17)",
        R"("       " "  Part: " 008/21 "  TrAr: " 008/33)",
        R"("Desc: " Ldr/18 "  FMus: " 008/20 "  LTxt: " 008/30-31 "  DtSt: " 008/06 "       Dates: " 008/07-10 "," 008/11-14)",
    }},
    {2, "Maps", {
        R"("Rec stat: " Ldr/05 "  Entered: " 008/00-05 "  Char:    " Ldr/09)",
        R"("Type: " Ldr/06 "  ELvl: " Ldr/17 "  Srce: " 008/39 "   Relf: " 008/18-21 "  Ctrl: " Ldr/08 "  Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 "  Form: " 008/29 "  GPub: " 008/28 "   SpFm: " 008/33-34 "    MRec: " 008/38 "  Ctry: " 008/15-17)",
        R"("CrTp: " 008/25 "  Indx: " 008/31 "  Proj: " 008/22-23 "  DtSt: " 008/06 "     Dates: " 008/07-10 "," 008/11-14)",
    }},
    {2, "Serials", {
        R"("Rec stat: " Ldr/05 "  Entered: " 008/00-05 "  Char:    " Ldr/09)",
        R"("Type: " Ldr/06 "  ELvl: " Ldr/17 "  Srce: " 008/39 "    GPub: " 008/28 "  Ctrl: " Ldr/08 "  Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 "  Form: " 008/23 "  Conf: " 008/29 "    Freq: " 008/18 "  MRec: " 008/38 "  Ctry: " 008/15-17)",
        R"("S/L:  " 008/34 "  Orig: " 008/22 "  EntW: " 008/24 "    Regl: " 008/19 "  Alph: " 008/33)",
        R"("Desc: " Ldr/18 "  SrTp: " 008/21 "  Cont: " 008/25-27 "  DtSt: " 008/06 "  Dates: " 008/07-10 "," 008/11-14)",
    }},
    {1, "Authority records", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05 " Char: " Ldr/09)",
        R"("Type: " Ldr/06 " Upd status: " 008/31 " Enc lvl: " Ldr/17 " Source: " 008/39)",
        R"("Roman: " 008/07 " Ref status: " 008/29 " Mod rec: " 008/38 " Name use: " 008/14)",
        R"("Govt agn: " 008/28 " Auth status: " 008/33 " Subj: " 008/11 " Subj use: " 008/15)",
        R"("Series: " 008/12 " Auth/ref: " 008/09 " Geo subd: " 008/06 " Ser use: " 008/16)",
        R"("Ser num: " 008/13 " Name: " 008/32 " Subdiv tp: " 008/17 " Rules: " 008/10)",
    }},
    {1, "Books", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05 " Char: " Ldr/09)",
        R"("Type: " Ldr/06 " ELvl: " Ldr/17 " Srce: " 008/39 " Audn: " 008/22 " Ctrl: " Ldr/08 " Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 " Form: " 008/23 " Conf: " 008/29 " Biog: " 008/34 " MRec: " 008/38 " Ctry: " 008/15-17)",
        R"("Cont: " 008/24-27 " GPub: " 008/28 " LitF: " 008/33 " Indx: " 008/31)",
        R"("Desc: " Ldr/18 " Ills: " 008/18-21 " Fest: " 008/30 " DtSt: " 008/06 " Dates: " 008/07-10 "," 008/11-14)",
    }},
    {1, "Computer files", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05)",
        R"("Type: " Ldr/06 " ELvl: " Ldr/17 " Srce: " 008/39 " Audn: " " " 008/22 " Ctrl: " Ldr/08 " Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 " File: " 008/26 " GPub: " 008/28 " MRec: " " " 008/38 " Ctry: " " " 008/15-17)",
        R"("Desc: " Ldr/18 " DtSt: " 008/06 " Dates: " 008/07-10 "," 008/11-14)",
    }},
    {1, "Visual materials", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05)",
        R"("Type: " Ldr/06 " ELvl: " Ldr/17 " Srce: " 008/39 " Audn: " " " 008/22 " Ctrl: " Ldr/08 " Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 " Form: " 008/29 " GPub: " 008/28 " Time: " 008/18-20 " MRec: " 008/38 " Ctry: " 008/15-17)",
        R"("Desc: " Ldr/18 " TMat: " 008/33 " Tech: " " " 008/34 " DtSt: " 008/06 " Dates: " 008/07-10 "," 008/11-14)",
    }},
    {1, "Music", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05)",
        R"("Type: " Ldr/06 " ELvl: " Ldr/17 " Srce: " 008/39 " Audn: " " " 008/22 " Ctrl: " Ldr/08 " Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 " Form: " 008/23 " Comp: " " " 008/18-19 " AccM: " 008/24-29 " MRec: " 008/38 " Ctry: " 008/15-17)",
        R"("Desc: " Ldr/18 " FMus: " 008/20 " LTxt: " 008/30-31 " DtSt: " 008/06 " Dates: " 008/07-10 "," 008/11-14)",
    }},
    {1, "Maps", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05)",
        R"("Type: " Ldr/06 " ELvl: " Ldr/17 " Srce: " 008/39 " Relf: " 008/18-21 " Ctrl: " Ldr/08 " Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 " Form: " 008/29 " GPub: " 008/28 " SpFm: " " " 008/33-34 " MRec: " 008/38 " Ctry: " 008/15-17 "CrTp: " 008/25 " Indx: " 008/31 " Proj: " 008/22-23 " DtSt: " 008/06 " Dates: " 008/07-10 "," 008/11-14)",
        R"("Desc: " Ldr/18)",
    }},
    {1, "Serials", {
        R"("Rec stat: " Ldr/05 " Entered: " 008/00-05)",
        R"("Type: " Ldr/06 " ELvl: " Ldr/17 " Srce: " 008/39 " GPub: " 008/28 " Ctrl: " Ldr/08 " Lang: " 008/35-37)",
        R"("BLvl: " Ldr/07 " Form: " 008/23 " Conf: " 008/29 " Freq: " " " 008/18 " MRec: " 008/38 " Ctry: " 008/15-17)",
        R"("S/L: " 008/34 " Orig: " 008/22 "EntW: " 008/24 " Regl: " 008/19 " ISSN: " 008/20 " Alph: " 008/33)",
        R"("Desc: " Ldr/18 " SrTp: " 008/21 " Cont: " 008/25-27 " DtSt: " 008/06 " Dates: " 008/07-10 "," 008/11-14)",
    }},
    {0, "Books", {
        R"("FMT" " " "B " and the leader line)",
        R"("SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 " T/AUD" " " 008/22 " REPRO" " " 008/23 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
        R"("CONT" " " 008/24-27 " ILLUS" " " 008/18-21 " GOVT " 008/28 " BIOG" " " 008/34 " FEST" " " 008/30 " CONF" " " 008/29 " LITF" " " 008/33 " INDX" " " 008/31)",
    }},
    {0, "Serials", {
        R"("FMT" " " "S " and the leader line)",
        R"("SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 " OA " 008/33 " REPRO" " " 008/23 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
        R"("CONT" " " 008/24-27 " S/T" " " 008/21 " FREQ" " " 008/18 " REG " 008/19 " MED" " " 008/22 " GOVT " 008/28 " ISDS" " " 008/20 " CONF" " " 008/29 " SLE" " " 008/34)",
    }},
    {0, "Visual materials", {
        R"("FMT" " " "F " and the leader line)",
        R"("SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 "T/AUD" " " 008/22 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
        R"("T/MAT" " " 008/33 " TECH" " " 008/34 " GOVT " 008/28 " A/MAT" " " 008/22-26 " R/TIME" " " 008/18-20)",
    }},
    {0, "Music", {
        R"("FMT" " " "M " and the leader line)",
        R"(" SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 " T/AUD" " " 008/22 " REPRO" " " 008/23 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
        R"("F/COMP" " " 008/18-19 " SCORE" " " 008/20 " A/MAT" " " 008/24-29 " L/TEXT" " " 008/30-31)",
    }},
    {0, "Maps", {
        R"("FMT" " " "P " and the leader line)",
        R"(" SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 "CM/TYP" " " 008/25 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
        R"("BME" " " 008/22-24 " RELIEF" " " 008/18-21 " SP/FORM" " " 008/33-34 " GOVT " 008/28 " INDX" " " 008/31)",
    }},
    {0, "Mixed materials", {
        R"("FMT" " " "U " and the leader line)",
        R"(" SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 " REPRO" " " 008/23 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
    }},
    {0, "Computer files", {
        R"("FMT" " " "D " and the leader line)",
        R"("SRC" " " 008/39 " PLACE" " " 008/15-17 " LANG" " " 008/35-37 " MOD" " " 008/38 " T/AUD" " " 008/22 " D/CODE" " " 008/06 " DT/1" " " 008/07-10 " DT/2" " " 008/11-14)",
        R"("DF/TYP" " " 008/26 " GOVT " 008/28)",
    }},
    {0, "Holdings", {
        R"("FMT" " " "H RT" " " Ldr/06 " STAT" " " Ldr/05 " E/LVL" " " Ldr/17 " CHAR " Ldr/09)",
        R"("R/STAT" " " 008/06 " MTHD" " " 008/07 " DT/CAN" " " 008/08-11 " G/RTN" " " 008/12 " S/RTN" " " 008/13-15 " CMPLT" " " 008/16 " LEND" " " 008/20 " REPOL" " " 008/21 " LAN" " " 008/22-24)",
        R"("SEP/COMP" " " 008/25 " RPT/DT" " " 008/26-31)",
    }},
    {0, "Authority records", {
        R"("RT " Ldr/06 " STAT" " " Ldr/05 " E/LVL" " " Ldr/17 " CHAR " Ldr/09 " " "FMT" " " "A " " LANG" " " 008/08 " SUBD" " " 008/17)",
        R"("SRC" " " 008/39 " ROM " 008/07 " MOD" " " 008/38 " UNIQUE " 008/32 " GOVT " 008/28 " S/SYS" " " 008/11 " D/I" " " 008/06 " NUM " 008/13 " S/TYP" " " 008/12)",
        R"("NAME " 008/14 " SUBJ" " " 008/15 " SER " 008/16 " KIND" " " 008/09 " H/ESTAB" " " 008/33 " T/EVAL" " " 008/29 " IP " 008/31 " RULES" " " 008/10)",
    }},
};

constexpr const char* kLeaderLine = R"(" RT" " " Ldr/06 " BL " Ldr/07 " STAT" " " Ldr/05 " E/LVL" " " Ldr/17 " DCF " Ldr/18 " CHAR " Ldr/09)";

std::string valueAt(const std::string& text, std::size_t from, std::size_t to) {
  return from >= text.size() ? std::string() : text.substr(from, to - from + 1);
}

// Evaluates one line of notation.
std::string evaluate(const std::string& line, const std::string& leader, const std::string& f008) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
    } else if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      out += line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (line.compare(i, 4, "Ldr/") == 0) {
      const std::size_t p = std::stoul(line.substr(i + 4, 2));
      out += valueAt(leader, p, p);
      i += 6;
    } else if (line.compare(i, 4, "008/") == 0) {
      const std::size_t a = std::stoul(line.substr(i + 4, 2));
      std::size_t b = a;
      i += 6;
      if (i < line.size() && line[i] == '-') {
        b = std::stoul(line.substr(i + 1, 2));
        i += 3;
      }
      out += valueAt(f008, a, b);
    } else if (line.compare(i, 19, "and the leader line") == 0) {
      out += evaluate(kLeaderLine, leader, f008);
      i += 19;
    } else {
      ADD_FAILURE() << "notation at " << line.substr(i);
      return out;
    }
  }
  return out;
}

struct Selection {
  std::string format;
  char type;   // Ldr/06 for the style-0 bibliographic displays
  char level;  // Ldr/07
};

const std::map<std::string, Selection> kSelections = {
    {"Authority records", {"A", 'z', 'n'}}, {"Books", {"B", 'a', 'm'}},      {"Serials", {"S", 'a', 's'}},
    {"Visual materials", {"F", 'g', 'm'}},  {"Music", {"M", 'c', 'm'}},      {"Maps", {"P", 'e', 'm'}},
    {"Mixed materials", {"U", 'p', 'm'}},   {"Computer files", {"D", 'm', 'm'}}, {"Holdings", {"H", 'x', 'm'}},
};

// Style-0 displays without a line end after their last line.
bool endsWithoutLineEnd(const Display& d) {
  return d.style == 0 && d.name != "Books" && d.name != "Serials" && d.name != "Mixed materials";
}

const std::string kLetterLeader = "abcdefghijklmnopqrstuvwx";
const std::string kLetter008 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#$%&";

TEST(DisplayFixedFields, EveryPositionOfEveryBlock) {
  Utf8MarcRecordClass r;
  ASSERT_EQ(kDisplays.size(), 6u + 7u + 9u);
  for (const std::string& f008 : {kLetter008, kLetter008.substr(0, 32)}) {
    for (const std::string lineEnd : {"\r\n", "\\par "}) {
      for (const Display& d : kDisplays) {
        const Selection& s = kSelections.at(d.name);
        std::string leader = kLetterLeader;
        if (d.style == 0) {
          leader[6] = s.type;
          leader[7] = s.level;
        }
        std::string expected;
        for (std::size_t k = 0; k < d.lines.size(); ++k) {
          expected += evaluate(d.lines[k], leader, f008);
          if (k + 1 < d.lines.size() || !endsWithoutLineEnd(d)) expected += lineEnd;
        }
        EXPECT_EQ(Utf8MarcRecordDisplayTestAccess::Block(r, d.style, leader, s.format, f008, lineEnd, false), expected)
            << "style " << d.style << " " << d.name << " 008 length " << f008.size();
      }
    }
  }
}

TEST(DisplayFixedFields, FallbacksBetweenStyles) {
  Utf8MarcRecordClass r;
  const auto block = [&](int style, const std::string& leader, const std::string& format) {
    return Utf8MarcRecordDisplayTestAccess::Block(r, style, leader, format, kLetter008, "\r\n", false);
  };
  for (const char* format : {"D", "H", "U", "Q", "?", ""}) EXPECT_EQ(block(2, kLetterLeader, format), block(1, kLetterLeader, format));
  EXPECT_EQ(block(1, kLetterLeader, "H"), block(0, kLetterLeader, "H"));
  EXPECT_EQ(block(1, kLetterLeader, "U"),
            "FMT U  SRC & PLACE FGH LANG Z#$ MOD % REPRO N D/CODE 6 DT/1 789A DT/2 BCDE");
  EXPECT_EQ(block(1, kLetterLeader, "Q"), "\r\r\n" + kLetter008);
  EXPECT_EQ(Utf8MarcRecordDisplayTestAccess::Block(r, 1, kLetterLeader, "W", kLetter008, "\\par ", false), "\r\\par " + kLetter008);
  EXPECT_EQ(Utf8MarcRecordDisplayTestAccess::Block(r, 0, kLetterLeader, "Q", kLetter008, "\\par ", true), "\r\n" + kLetter008);
  for (int style : {3, -1}) EXPECT_EQ(block(style, kLetterLeader, "B"), "");
  // Style 0 follows the type of record: serial only for "a" with b, i or s.
  std::string leader = kLetterLeader;
  leader[6] = 'a';
  leader[7] = 's';
  EXPECT_EQ(block(0, leader, "B").substr(0, 6), "FMT S ");
  leader[6] = 't';
  EXPECT_EQ(block(0, leader, "S").substr(0, 6), "FMT B ");
  leader[6] = 'z';
  EXPECT_EQ(block(0, leader, "B"), " RT z BL s STAT f E/LVL r DCF s CHAR j\r\n");
  // Only the style-0 authority block changes in RTF mode.
  EXPECT_EQ(Utf8MarcRecordDisplayTestAccess::Block(r, 0, kLetterLeader, "A", kLetter008, "\\par ", true),
            "\\f1" + Utf8MarcRecordDisplayTestAccess::Block(r, 0, kLetterLeader, "A", kLetter008, "\\par ", false));
  EXPECT_EQ(Utf8MarcRecordDisplayTestAccess::Block(r, 2, kLetterLeader, "A", kLetter008, "\\par ", true),
            Utf8MarcRecordDisplayTestAccess::Block(r, 2, kLetterLeader, "A", kLetter008, "\\par ", false));
}

}  // namespace
