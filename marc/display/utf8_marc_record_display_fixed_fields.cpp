// Labelled fixed-field blocks: the leader and 008 values after labels, for label styles 2, 1 and 0.
// Each display is a table of items (a literal, a leader or 008 position or span, the line end);
// selecting the display by format code (and, in style 0, by the type of record) is the only code.
#include <cstdint>
#include <span>
#include <string_view>

#include "marc/utf8_marc_record_class.h"

namespace {

enum class Src : std::uint8_t { Text, Leader, Fixed, Whole008, LineEnd, LeaderLine, RtfText };

struct Item {
  Src src;
  std::uint8_t from;
  std::uint8_t to;
  std::string_view text;
};

constexpr Item T(std::string_view text) { return {Src::Text, 0, 0, text}; }
constexpr Item L(int position) {
  return {Src::Leader, static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(position), {}};
}
constexpr Item F(int from, int to) {
  return {Src::Fixed, static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to), {}};
}
constexpr Item F(int position) { return F(position, position); }
constexpr Item RTF(std::string_view text) { return {Src::RtfText, 0, 0, text}; }
constexpr Item E{Src::LineEnd, 0, 0, {}};
constexpr Item LEADER_LINE{Src::LeaderLine, 0, 0, {}};
constexpr Item WHOLE_008{Src::Whole008, 0, 0, {}};

// The leader line of the style-0 bibliographic displays.
constexpr Item kStyle0LeaderLine[] = {
    T(" RT "), L(6), T(" BL "), L(7), T(" STAT "), L(5), T(" E/LVL "), L(17), T(" DCF "), L(18), T(" CHAR "), L(9),
};

// clang-format off
constexpr Item kStyle2Authority[] = {
    T("Rec stat: "), L(5), T("  Entered: "), F(0, 5), T(" Char:      "), L(9), E,
    T("Type:     "), L(6), T("  Upd status:  "), F(31), T("  Enc lvl:   "), L(17), T("  Source:   "), F(39), E,
    T("Roman:    "), F(7), T("  Ref status:  "), F(29), T("  Mod rec:   "), F(38), T("  Name use: "), F(14), E,
    T("Govt agn: "), F(28), T("  Auth status: "), F(33), T("  Subj:      "), F(11), T("  Subj use: "), F(15), E,
    T("Series:   "), F(12), T("  Auth/ref:    "), F(9), T("  Geo subd:  "), F(6), T("  Ser use:  "), F(16), E,
    T("Ser num:  "), F(13), T("  Name:        "), F(32), T("  Subdiv tp: "), F(17), T("  Rules:    "), F(10), E,
};
constexpr Item kStyle2Books[] = {
    T("Rec stat: "), L(5), T("  Entered: "), F(0, 5), T("  Char:    "), L(9), E,
    T("Type: "), L(6), T("  ELvl: "), L(17), T("     Srce: "), F(39), T("  Audn: "), F(22), T("  Ctrl: "), L(8),
        T("  Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T("  Form: "), F(23), T("     Conf: "), F(29), T("  Biog: "), F(34), T("  MRec: "), F(38),
        T("  Ctry: "), F(15, 17), E,
    T("         Cont: "), F(24, 27), T("  GPub: "), F(28), T("  LitF: "), F(33), T("  Indx: "), F(31), E,
    T("Desc: "), L(18), T("  Ills: "), F(18, 21), T("  Fest: "), F(30), T("  DtSt: "), F(6), T("  Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle2Visual[] = {
    T("Rec stat: "), L(5), T("  Entered: "), F(0, 5), T("  Char:    "), L(9), E,
    T("Type: "), L(6), T("  ELvl: "), L(17), T("  Srce: "), F(39), T("  Audn: "), F(22), T("    Ctrl: "), L(8),
        T("  Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T("  Form: "), F(29), T("  GPub: "), F(28), T("  Time: "), F(18, 20), T("  MRec: "), F(38),
        T("  Ctry: "), F(15, 17), E,
    T("Desc: "), L(18), T("  TMat: "), F(33), T("  Tech: "), F(34), T("  DtSt: "), F(6), T("    Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle2Music[] = {
    T("Rec stat: "), L(5), T("  Entered: "), F(0, 5), T("  Char:    "), L(9), E,
    T("Type: "), L(6), T("  ELvl: "), L(17), T("  Srce: "), F(39), T("   Audn: "), F(22), T("       Ctrl: "), L(8),
        T("  Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T("  Form: "), F(23), T("  Comp: "), F(18, 19), T("  AccM: "), F(24, 29), T("  MRec: "), F(38),
        T("  Ctry: "), F(15, 17), E,
    T("         Part: "), F(21), T("  TrAr: "), F(33), E,
    T("Desc: "), L(18), T("  FMus: "), F(20), T("  LTxt: "), F(30, 31), T("  DtSt: "), F(6), T("       Dates: "),
        F(7, 10), T(","), F(11, 14), E,
};
constexpr Item kStyle2Maps[] = {
    T("Rec stat: "), L(5), T("  Entered: "), F(0, 5), T("  Char:    "), L(9), E,
    T("Type: "), L(6), T("  ELvl: "), L(17), T("  Srce: "), F(39), T("   Relf: "), F(18, 21), T("  Ctrl: "), L(8),
        T("  Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T("  Form: "), F(29), T("  GPub: "), F(28), T("   SpFm: "), F(33, 34), T("    MRec: "), F(38),
        T("  Ctry: "), F(15, 17), E,
    T("CrTp: "), F(25), T("  Indx: "), F(31), T("  Proj: "), F(22, 23), T("  DtSt: "), F(6), T("     Dates: "),
        F(7, 10), T(","), F(11, 14), E,
};
constexpr Item kStyle2Serials[] = {
    T("Rec stat: "), L(5), T("  Entered: "), F(0, 5), T("  Char:    "), L(9), E,
    T("Type: "), L(6), T("  ELvl: "), L(17), T("  Srce: "), F(39), T("    GPub: "), F(28), T("  Ctrl: "), L(8),
        T("  Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T("  Form: "), F(23), T("  Conf: "), F(29), T("    Freq: "), F(18), T("  MRec: "), F(38),
        T("  Ctry: "), F(15, 17), E,
    T("S/L:  "), F(34), T("  Orig: "), F(22), T("  EntW: "), F(24), T("    Regl: "), F(19), T("  Alph: "), F(33), E,
    T("Desc: "), L(18), T("  SrTp: "), F(21), T("  Cont: "), F(25, 27), T("  DtSt: "), F(6), T("  Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle1Authority[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), T(" Char: "), L(9), E,
    T("Type: "), L(6), T(" Upd status: "), F(31), T(" Enc lvl: "), L(17), T(" Source: "), F(39), E,
    T("Roman: "), F(7), T(" Ref status: "), F(29), T(" Mod rec: "), F(38), T(" Name use: "), F(14), E,
    T("Govt agn: "), F(28), T(" Auth status: "), F(33), T(" Subj: "), F(11), T(" Subj use: "), F(15), E,
    T("Series: "), F(12), T(" Auth/ref: "), F(9), T(" Geo subd: "), F(6), T(" Ser use: "), F(16), E,
    T("Ser num: "), F(13), T(" Name: "), F(32), T(" Subdiv tp: "), F(17), T(" Rules: "), F(10), E,
};
constexpr Item kStyle1Books[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), T(" Char: "), L(9), E,
    T("Type: "), L(6), T(" ELvl: "), L(17), T(" Srce: "), F(39), T(" Audn: "), F(22), T(" Ctrl: "), L(8),
        T(" Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T(" Form: "), F(23), T(" Conf: "), F(29), T(" Biog: "), F(34), T(" MRec: "), F(38),
        T(" Ctry: "), F(15, 17), E,
    T("Cont: "), F(24, 27), T(" GPub: "), F(28), T(" LitF: "), F(33), T(" Indx: "), F(31), E,
    T("Desc: "), L(18), T(" Ills: "), F(18, 21), T(" Fest: "), F(30), T(" DtSt: "), F(6), T(" Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle1Computer[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), E,
    T("Type: "), L(6), T(" ELvl: "), L(17), T(" Srce: "), F(39), T(" Audn:  "), F(22), T(" Ctrl: "), L(8),
        T(" Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T(" File: "), F(26), T(" GPub: "), F(28), T(" MRec:  "), F(38), T(" Ctry:  "), F(15, 17), E,
    T("Desc: "), L(18), T(" DtSt: "), F(6), T(" Dates: "), F(7, 10), T(","), F(11, 14), E,
};
constexpr Item kStyle1Visual[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), E,
    T("Type: "), L(6), T(" ELvl: "), L(17), T(" Srce: "), F(39), T(" Audn:  "), F(22), T(" Ctrl: "), L(8),
        T(" Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T(" Form: "), F(29), T(" GPub: "), F(28), T(" Time: "), F(18, 20), T(" MRec: "), F(38),
        T(" Ctry: "), F(15, 17), E,
    T("Desc: "), L(18), T(" TMat: "), F(33), T(" Tech:  "), F(34), T(" DtSt: "), F(6), T(" Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle1Music[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), E,
    T("Type: "), L(6), T(" ELvl: "), L(17), T(" Srce: "), F(39), T(" Audn:  "), F(22), T(" Ctrl: "), L(8),
        T(" Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T(" Form: "), F(23), T(" Comp:  "), F(18, 19), T(" AccM: "), F(24, 29), T(" MRec: "), F(38),
        T(" Ctry: "), F(15, 17), E,
    T("Desc: "), L(18), T(" FMus: "), F(20), T(" LTxt: "), F(30, 31), T(" DtSt: "), F(6), T(" Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle1Maps[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), E,
    T("Type: "), L(6), T(" ELvl: "), L(17), T(" Srce: "), F(39), T(" Relf: "), F(18, 21), T(" Ctrl: "), L(8),
        T(" Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T(" Form: "), F(29), T(" GPub: "), F(28), T(" SpFm:  "), F(33, 34), T(" MRec: "), F(38),
        T(" Ctry: "), F(15, 17), T("CrTp: "), F(25), T(" Indx: "), F(31), T(" Proj: "), F(22, 23), T(" DtSt: "), F(6),
        T(" Dates: "), F(7, 10), T(","), F(11, 14), E,
    T("Desc: "), L(18), E,
};
constexpr Item kStyle1Serials[] = {
    T("Rec stat: "), L(5), T(" Entered: "), F(0, 5), E,
    T("Type: "), L(6), T(" ELvl: "), L(17), T(" Srce: "), F(39), T(" GPub: "), F(28), T(" Ctrl: "), L(8),
        T(" Lang: "), F(35, 37), E,
    T("BLvl: "), L(7), T(" Form: "), F(23), T(" Conf: "), F(29), T(" Freq:  "), F(18), T(" MRec: "), F(38),
        T(" Ctry: "), F(15, 17), E,
    T("S/L: "), F(34), T(" Orig: "), F(22), T("EntW: "), F(24), T(" Regl: "), F(19), T(" ISSN: "), F(20),
        T(" Alph: "), F(33), E,
    T("Desc: "), L(18), T(" SrTp: "), F(21), T(" Cont: "), F(25, 27), T(" DtSt: "), F(6), T(" Dates: "), F(7, 10),
        T(","), F(11, 14), E,
};
constexpr Item kStyle0Books[] = {
    T("FMT B "), LEADER_LINE, E,
    T("SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T(" T/AUD "), F(22),
        T(" REPRO "), F(23), T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
    T("CONT "), F(24, 27), T(" ILLUS "), F(18, 21), T(" GOVT "), F(28), T(" BIOG "), F(34), T(" FEST "), F(30),
        T(" CONF "), F(29), T(" LITF "), F(33), T(" INDX "), F(31), E,
};
constexpr Item kStyle0Serials[] = {
    T("FMT S "), LEADER_LINE, E,
    T("SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T(" OA "), F(33),
        T(" REPRO "), F(23), T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
    T("CONT "), F(24, 27), T(" S/T "), F(21), T(" FREQ "), F(18), T(" REG "), F(19), T(" MED "), F(22), T(" GOVT "),
        F(28), T(" ISDS "), F(20), T(" CONF "), F(29), T(" SLE "), F(34), E,
};
constexpr Item kStyle0Visual[] = {
    T("FMT F "), LEADER_LINE, E,
    T("SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T("T/AUD "), F(22),
        T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
    T("T/MAT "), F(33), T(" TECH "), F(34), T(" GOVT "), F(28), T(" A/MAT "), F(22, 26), T(" R/TIME "), F(18, 20),
};
constexpr Item kStyle0Music[] = {
    T("FMT M "), LEADER_LINE, E,
    T(" SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T(" T/AUD "), F(22),
        T(" REPRO "), F(23), T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
    T("F/COMP "), F(18, 19), T(" SCORE "), F(20), T(" A/MAT "), F(24, 29), T(" L/TEXT "), F(30, 31),
};
constexpr Item kStyle0Maps[] = {
    T("FMT P "), LEADER_LINE, E,
    T(" SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T("CM/TYP "), F(25),
        T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
    T("BME "), F(22, 24), T(" RELIEF "), F(18, 21), T(" SP/FORM "), F(33, 34), T(" GOVT "), F(28), T(" INDX "), F(31),
};
constexpr Item kStyle0Mixed[] = {
    T("FMT U "), LEADER_LINE, E,
    T(" SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T(" REPRO "), F(23),
        T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
};
constexpr Item kStyle0Computer[] = {
    T("FMT D "), LEADER_LINE, E,
    T("SRC "), F(39), T(" PLACE "), F(15, 17), T(" LANG "), F(35, 37), T(" MOD "), F(38), T(" T/AUD "), F(22),
        T(" D/CODE "), F(6), T(" DT/1 "), F(7, 10), T(" DT/2 "), F(11, 14), E,
    T("DF/TYP "), F(26), T(" GOVT "), F(28),
};
constexpr Item kStyle0Holdings[] = {
    T("FMT H RT "), L(6), T(" STAT "), L(5), T(" E/LVL "), L(17), T(" CHAR "), L(9), E,
    T("R/STAT "), F(6), T(" MTHD "), F(7), T(" DT/CAN "), F(8, 11), T(" G/RTN "), F(12), T(" S/RTN "), F(13, 15),
        T(" CMPLT "), F(16), T(" LEND "), F(20), T(" REPOL "), F(21), T(" LAN "), F(22, 24), E,
    T("SEP/COMP "), F(25), T(" RPT/DT "), F(26, 31),
};
constexpr Item kStyle0Authority[] = {
    RTF("\\f1"),
    T("RT "), L(6), T(" STAT "), L(5), T(" E/LVL "), L(17), T(" CHAR "), L(9), T(" FMT A  LANG "), F(8), T(" SUBD "),
        F(17), E,
    T("SRC "), F(39), T(" ROM "), F(7), T(" MOD "), F(38), T(" UNIQUE "), F(32), T(" GOVT "), F(28), T(" S/SYS "),
        F(11), T(" D/I "), F(6), T(" NUM "), F(13), T(" S/TYP "), F(12), E,
    T("NAME "), F(14), T(" SUBJ "), F(15), T(" SER "), F(16), T(" KIND "), F(9), T(" H/ESTAB "), F(33), T(" T/EVAL "),
        F(29), T(" IP "), F(31), T(" RULES "), F(10),
};

// clang-format on

// Style 1, mixed materials: one line without a line end.
constexpr Item kStyle1Mixed[] = {
    T("FMT U  SRC "), F(39), T(" PLACE "),  F(15, 17), T(" LANG "), F(35, 37), T(" MOD "),  F(38),
    T(" REPRO "),     F(23), T(" D/CODE "), F(6),      T(" DT/1 "), F(7, 10),  T(" DT/2 "), F(11, 14),
};
// Style 1, other format codes: a carriage return, the line end, the whole 008.
constexpr Item kStyle1Other[] = {T("\r"), E, WHOLE_008};
// Style 0, other format codes: CR LF whatever the line end, the whole 008.
constexpr Item kStyle0Other[] = {T("\r\n"), WHOLE_008};
// Style 0, a bibliographic record of an unusual type: the leader line alone.
constexpr Item kStyle0LeaderOnly[] = {LEADER_LINE, E};

// The characters from..to of text, cut where the text is shorter.
std::string_view span(std::string_view text, std::size_t from, std::size_t to) {
  if (from >= text.size()) return {};
  return text.substr(from, to - from + 1);
}

void appendItems(std::string& out, std::span<const Item> items, std::string_view leader, std::string_view f008,
                 std::string_view lineEnd, bool rtf) {
  for (const Item& item : items) {
    switch (item.src) {
      case Src::Text:
        out += item.text;
        break;
      case Src::Leader:
        out += span(leader, item.from, item.to);
        break;
      case Src::Fixed:
        out += span(f008, item.from, item.to);
        break;
      case Src::Whole008:
        out += f008;
        break;
      case Src::LineEnd:
        out += lineEnd;
        break;
      case Src::LeaderLine:
        appendItems(out, kStyle0LeaderLine, leader, f008, lineEnd, rtf);
        break;
      case Src::RtfText:
        if (rtf) out += item.text;
        break;
    }
  }
}

std::span<const Item> style1Display(char format) {
  switch (format) {
    case 'A':
      return kStyle1Authority;
    case 'B':
      return kStyle1Books;
    case 'D':
      return kStyle1Computer;
    case 'F':
      return kStyle1Visual;
    case 'M':
      return kStyle1Music;
    case 'P':
      return kStyle1Maps;
    case 'S':
      return kStyle1Serials;
    case 'H':
      return kStyle0Holdings;
    case 'U':
      return kStyle1Mixed;
    default:
      return kStyle1Other;
  }
}

std::span<const Item> style2Display(char format) {
  switch (format) {
    case 'A':
      return kStyle2Authority;
    case 'B':
      return kStyle2Books;
    case 'F':
      return kStyle2Visual;
    case 'M':
      return kStyle2Music;
    case 'P':
      return kStyle2Maps;
    case 'S':
      return kStyle2Serials;
    default:
      return style1Display(format);
  }
}

// Bibliographic records of style 0 follow the type of record (Ldr/06), not the format code.
std::span<const Item> style0Bibliographic(char type, bool serial) {
  switch (type) {
    case 'a':
    case 't':
      return serial ? std::span<const Item>(kStyle0Serials) : std::span<const Item>(kStyle0Books);
    case 'm':
      return kStyle0Computer;
    case 'g':
    case 'k':
    case 'o':
    case 'r':
      return kStyle0Visual;
    case 'c':
    case 'd':
    case 'i':
    case 'j':
      return kStyle0Music;
    case 'e':
    case 'f':
      return kStyle0Maps;
    case 'b':
    case 'p':
      return kStyle0Mixed;
    default:
      return kStyle0LeaderOnly;
  }
}

}  // namespace

std::string Utf8MarcRecordClass::FixedFieldBlock(std::int32_t style, const std::string& leader,
                                                 const std::string& format, std::string_view prepared008,
                                                 std::string_view lineEnd, bool rtf) const {
  const char code = format.size() == 1 ? format[0] : '\0';
  std::span<const Item> items;
  if (style == 2) {
    items = style2Display(code);
  } else if (style == 1) {
    items = style1Display(code);
  } else if (style == 0) {
    if (code == 'A') {
      items = kStyle0Authority;
    } else if (code == 'H') {
      items = kStyle0Holdings;
    } else if (std::string_view("BDFMPSU").find(code) != std::string_view::npos && code != '\0') {
      const char type = leader.size() > 6 ? leader[6] : '\0';
      items = style0Bibliographic(type, leader.size() >= 7 && SerialBibliographicRecord(leader));
    } else {
      items = kStyle0Other;
    }
  } else {
    return {};
  }
  std::string out;
  out.reserve(400);
  appendItems(out, items, leader, prepared008, lineEnd, rtf);
  return out;
}
