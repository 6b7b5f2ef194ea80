// The rows of the four name tables. Only the rows whose behaviour is fixed are here; the group's
// other catalogue rows are data this program does not have.
#include <unordered_map>

#include "corrections/name_heading_tables.h"
#include "corrections/row_builders.h"

namespace name_tables {
namespace {

using namespace build;

// Each row pairs one or more exact keys with steps that RunRow runs in order. In COASTLINE
// NAVIGATION, when HAINAN is not in the current subfield, ifWordInSubfield skips setField("South
// China Sea") and skip(1), so the field becomes Pacific Coast (China); when HAINAN is there,
// skip(1) jumps over that second setField.
std::vector<Row> rowsAG() {
  // In the AFTSMAN row a subfield starting with C gets indicators 00 and skip(4) runs past the
  // last step, answering the argument; one starting with T gets 40 and skip(1) passes endWithZero;
  // any other letter reaches endWithZero and answers 0. A row with no steps, as for DUBLIN,
  // answers the argument unchanged.
  return {
      {{"A GENTLEMAN.", "A GENTLEMAN"}, {setText("Gentleman")}},
      {{"ALAMNACS"}, {setText("Almanacs")}},
      {{"BAPTIST CHURCHES"}, {setText("Baptists")}},
      {{"COMPANY OF GREAT BRITAIN TRADING TO AFRICA AND THE INDIES"}, {setText("East India Company")}},
      {{"ACADEMY OF ANCIENT MUSIC 1731 CA 1797"}, {setText("Academy of Ancient Music (1731-ca. 1800)")}},
      {{"BANTAM INDONESIA"}, {requireWord("BANTAM"), setText("Banten (Indonesia : Sultanate)")}},
      {{"GREAT OUSE RIVER"}, {requireWord("OUSE", true), setText("Great Ouse River (England)")}},
      {{"C EVENNES FRANCE"}, {requireWord("EVENNES"), setText("C{acute}evennes Mountains Region (France)")}},
      {{"FROME RIVER GLOUCESTERSHIRE"},
       {requireStoredWord("FROME"), setTag("651"), setIndicators(" 0"), setText("Frome River (Gloucestershire, England)")}},
      {{"BRISTOL GREAT BRITAIN"}, {requireFirst('z'), requireEqual("GREAT BRITAIN"), setText("England")}},
      {{"CLACKMANNAN DISTRICT SCOTLAND"},
       {requireFirst('z'), requireNext('z'), requireWord("CLACKM"), setText("Clackmannanshire")}},
      {{"ARAN ISLANDS"}, {findFirst('z'), setText("Ireland"), insertAfter('z', "Aran Islands")}},
      {{"CAPE BRETON ISLAND"}, {requireFirst('z'), setText("Nova Scotia"), insertAfter('z', "Cape Breton Island")}},
      {{"GRAVESEND TO STROOD ENGLAND"}, {findFirst('z'), findNext('z'), deleteSubfield()}},
      {{"ENGLISH DRAMA 1625 1700"}, {setText("English drama"), addSubfield('y', "17th century")}},
      {{"CHURCH OF ENGLAND IN SCOTLAND"},
       {setTag("610"), setIndicators("20"), setText("Church of England"), insertAfter('z', "Scotland")}},
      {{"ASIENTO TREATY 1713"},
       {setTag("651"), setIndicators(" 0"), setField("Great Britain."), addSubfield('t', "Treaties, etc."),
        addSubfield('g', "Spain,"), addSubfield('d', "1713 Mar. 26.")}},
      {{"DUTIES ON PRIZE GOODS IN JAMAICA"},
       {setField("Prizes"), addSubfield('x', "Taxation"), addSubfield('z', "Jamaica"),
        addSubfield('v', "Early works to 1800.")}},
      {{"GUARDIAN LONDON"}, {setTag("630"), setIndicators("00"), setField("Guardian (London, England : 1713)")}},
      {{"ENGLAND AND WALES NAVY", "ENGLAND AND WALES INFANTRY"},
       {requireFieldWord("TEST ACT"), setTag("610"), setIndicators("10"), setField("England and Wales."),
        insertAfter('t', "Test Act 1673.")}},
      {{"COASTLINE NAVIGATION"},
       {requireWord("CHINA"), setTag("651"), setIndicators(" 0"), ifWordInSubfield("HAINAN", 2),
        setField("South China Sea"), skip(1), setField("Pacific Coast (China)"), insertAfter('x', "Navigation"),
        insertAfter('v', "Early works to 1800.")}},
      {{"AFTSMAN LONDON ENGLAND", "E CRAFTSMAN LONDON"},
       {ifFirstLetter("C", 2), setIndicators("00"), skip(4), ifFirstLetter("T", 2), setIndicators("40"), skip(1),
        endWithZero()}},
      {{"CATHOLICK ANSWER TO THE SEEKERS REQUEST"}, {requireTagOtherThan("630"), setTag("630"), setIndicators("00")}},
      {{"APPELLANTS"}, {deleteField()}},
      {{"COMENT", "ENGLISH MISSEL"}, {deleteField()}},
      {{"GREAT BRITAIN--CIVILIZATION--HISTORY"}, {dropSecondHistory()}},
      {{"FRANCE--RELIGION--HISTORY", "FRANCE--FOREIGN ECONOMIC RELATIONS--HISTORY",
        "GREAT BRITAIN--FOREIGN ECONOMIC RELATIONS--HISTORY"},
       {dropSecondHistory()}},
      {{"CASE OF THE CITY OF DUBLIN"}, {}},
  };
}

// In LONDON 1665 the guards need a $z whose text holds LONDON; that $z then becomes England and a
// new $z London is inserted after it.
std::vector<Row> rowsHN() {
  return {
      {{"LATE MEMBER OF THE UNIVERSITY OF OXFORD"}, {setIndicators("00")}},
      {{"LONDON 1665"}, {requireFirst('z'), requireWord("LONDON"), setText("England"), insertAfter('z', "London")}},
  };
}

// In SIEGE 219 B C, ifNoSubfield('x', 2) skips findFirst('a') and the History insert when the
// field already has a $x. In POLITICAL OPINION, ifRemembered(1) skips the Periodicals insert
// unless the field held PERIODICALS before setField replaced it.
std::vector<Row> rowsOS() {
  return {
      {{"SANDGATE CASTLE ENGLAND"}, {requireTag("651", true), setTag("610"), setIndicators("20")}},
      {{"POLITICAL OPINION"},
       {requireFieldWord("ENGLAND"), rememberFieldWord("PERIODICALS"), setTag("651"), setIndicators(" 0"),
        setField("Great Britain"), insertAfter('x', "Politics and government"), ifRemembered(1),
        insertAfter('v', "Periodicals"), insertAfter('v', "Early works to 1800.")}},
      {{"SIEGE 219 B C"},
       {ifNoSubfield('x', 2), findFirst('a'), insertAfter('x', "History"), findFirst('z'), setCode('y'),
        setText("Siege, 219-218 B.C.")}},
      {{"PHILLIPPINES"}, {scanFor("PHILLIPPINES"), setText("Philippines")}},
      {{"STOW HOUSE", "STOWE HOUSE BUCKIHGHAMSHIRE", "STOWE HOUSE ENGLAND"},
       {setTag("610"), setIndicators("20"), setText("Stowe (England)"), deleteOtherFields("6", "STOWE HOUSE")}},
  };
}

// In TOBACCO SMUGGLING, when the kept text is empty the field becomes $a Tobacco. and skip(2)
// passes the rebuild; otherwise it becomes $a Tobacco with the kept text plus a period as a $z.
// Either way a 650 Smuggling field follows unless a 650 already contains SMUGGLING.
std::vector<Row> rowsOther() {
  return {
      {{"VOLUNTEER COMPANY OF STRABANE RANGERS"}, {setTag("610"), setIndicators("20")}},
      {{"WESTMINSTER GREAT BRITAIN"},
       {requireWordFromSecond("WESTM"), requireFirst('z'), setText("England"), findNext('z'), setText("London")}},
      {{"VA"}, {setText("V{macron}ar{macron}anasi (Uttar Pradesh, India : District)")}},
      {{"TOBACCO SMUGGLING"},
       {findFirst('z'), keepText(), ifKeptTextEmpty(2), setField("Tobacco."), skip(2), setField("Tobacco"),
        insertKeptAfter('z', "."), addCompanionField("650 0", "SMUGGLING", "Smuggling")}},
  };
}

// rows is declared before byKey and never changed after construction, so the Row pointers and key
// views stored in byKey stay valid; emplace keeps the first row of a repeated key.
struct Tables {
  std::vector<Row> rows[4] = {rowsAG(), rowsHN(), rowsOS(), rowsOther()};
  std::unordered_map<std::string_view, const Row*> byKey[4];
  Tables() {
    for (int t = 0; t < 4; ++t)
      for (const Row& row : rows[t])
        for (std::string_view key : row.keys) byKey[t].emplace(key, &row);
  }
};

// The function-local static is built once on first use, even with concurrent callers, and every
// later call shares it.
const Tables& tables() {
  static const Tables built;
  return built;
}

}  // namespace

// The enumerator's integer value indexes rows, so AG, HN, OS and Other must be 0 to 3 in the order
// the lists are built.
const std::vector<Row>& RowsOf(Table table) { return tables().rows[static_cast<int>(table)]; }

// Exact, case-sensitive lookup of the whole key in the named table only; nullptr sends applyTable
// to its closing rule.
const Row* FindRow(Table table, std::string_view key) {
  const auto& map = tables().byKey[static_cast<int>(table)];
  const auto found = map.find(key);
  return found == map.end() ? nullptr : found->second;
}

// Only the first byte counts: LONDON 1665 goes to HN and TOBACCO SMUGGLING to Other; empty text,
// digits, lower case and bytes above 127 also fall to Other.
Table TableFor(std::string_view headingText) {
  const unsigned char first = headingText.empty() ? 0 : static_cast<unsigned char>(headingText[0]);
  if (first >= 'A' && first <= 'G') return Table::AG;
  if (first >= 'H' && first <= 'N') return Table::HN;
  if (first >= 'O' && first <= 'S') return Table::OS;
  return Table::Other;
}

bool InRange(Table table, std::string_view key) { return TableFor(key) == table; }

}  // namespace name_tables
