// The group's heading tables: consultation, the main table's final-period rule and the rows.
// Only the rows whose behaviour is fixed are here; the group's other catalogue rows are data
// this program does not have.
#include "corrections/heading_tables.h"

#include <unordered_map>

#include "corrections/row_builders.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

namespace name_tables {
namespace {

using namespace build;

// The Table 1 answer for a heading that the group wants left as it is, beside 1 (applied) and 0
// (not applied).
constexpr std::int16_t kLeftAlone = 2;

// A place heading's row steps, for the main table.
std::vector<Row> mainRows() {
  // Keys are lower case because ApplyMainHeadingTable lowers the normalized heading before the
  // lookup. A key with no steps, as "cisalpine club", still keeps the heading from
  // CorrectNameHeading, since any row found is run instead. In the eighteenth-century row, a 600
  // fails ifTag and skips the three steps up to recodeFirst.
  return {
      {{"angina"}, {setText("Angina pectoris")}},
      {{"coast defence"}, {setText("Coast defenses")}},
      {{"bath england avon"}, {placeRow("BATH", "Bath (England)", "England", "Bath", true)}},
      {{"arctic region"}, {placeRow("ARCTIC", "Arctic Regions", "Arctic Regions", "", true)}},
      {{"church of england in ireland"},
       {setTag("610"), setIndicators("20"), setField("Church of England"), addSubfield('z', "Ireland.")}},
      {{"early works to 1800 great britain"}, {recodeFirst('z', "EARLY WORKS TO 1800", 0, "v")}},
      // A 650 of the eighteenth century goes; otherwise its $z becomes the period subdivision.
      {{"1698", "1725", "1760 1789"},
       {ifTag("650", 3), ifSubfieldBegins("17", 2), deleteField(), endWith(1), recodeFirst('z', "17", 1, "y")}},
      {{"moral"}, {deleteField()}},
      {{"latitude and longitude"}, {setText("Latitude"), duplicateFieldAfter("650 0", "Longitude")}},
      {{"cisalpine club"}, {}},
  };
}

std::vector<Row> table1Rows() {
  // Keys are the normalized heading in capitals, with subdivisions joined by "--" and looked up
  // exactly. In ACTING each skip count covers its branch: without BATH the five steps up to
  // endWith(1) are passed over and LONDON is tried, and a field with no listed place ends at
  // endWith(0). In CHURCH, a second subfield other than ENGLAND skips the five edits and ends with
  // 0. The keys ending endWith(kLeftAlone) answer 2 with no change.
  return {
      {{"BAPTISTS--CREEDS"}, {moveAfterPlace('v')}},
      {{"AGRICULTURE--SOCIETIES ETC"}, {moveAfterPlace('x')}},
      {{"ARCHITECTURE MODERN--17TH CENTURY"}, {moveAfterPlace('y')}},
      {{"CLERGY--OFFICE"}, {placeAfterMainHeading()}},
      {{"ALCOHOLIC BEVERAGE INDUSTRY--TAXATION"}, {placesAfterTopical()}},
      {{"SHELLS--CATALOGS AND COLLECTIONS"}, {placesAfterForm()}},
      {{"CHARITY"}, {dropPlaces(), endWith(0)}},
      {{"LAST WORDS"}, {dropPlacesAndClose()}},
      {{"COMMERCE"}, {geographicHeading('x', "Commerce")}},
      {{"BIOGRAPHY"}, {geographicHeading('v', "Biography")}},
      {{"BREWING"}, {findFirst('a'), setText("Brewing industry")}},
      {{"ANGLO FRENCH WAR 1755 1763--FINANCE", "ANGLO SPANISH WAR 1739 1748--FINANCE", "ECCLESIASTICAL LAW--COLONIES",
        "GRAND ALLIANCE WAR OF THE 1689 1697--FINANCE", "GREAT BRITAIN--COLONIES--COMMERCE", "PENNSYLVANIA--BOUNDARIES",
        "SPANISH SUCCESSION WAR OF 1701 1714--FINANCE", "TAXATION--COLONIES"},
       {endWith(kLeftAlone)}},
      {{"ACTING"},
       {ifFieldWord("BATH", 5), setField("Theater"), addSubfield('z', "England"), addSubfield('z', "Bath"),
        addSubfield('v', "Early works to 1800."), endWith(1),
        ifFieldWord("LONDON", 5), setField("Theater"), addSubfield('z', "England"), addSubfield('z', "London"),
        addSubfield('v', "Early works to 1800."), endWith(1),
        ifFieldWord("ENGLAND HISTORY", 5), setField("Theater"), addSubfield('z', "England"), addSubfield('x', "History"),
        addSubfield('v', "Early works to 1800."), endWith(1),
        ifFieldWord("GREAT BRITAIN", 4), setField("Theater"), addSubfield('z', "Great Britain"),
        addSubfield('v', "Early works to 1800."), endWith(1),
        endWith(0)}},
      {{"PERIODICALS"}, {setTag("655")}},
      {{"DIARIES", "READY RECKONERS"}, {setTag("655"), dropPlacesAndClose()}},
      {{"APPELLANTS", "SCARCITY"}, {deleteField()}},
      {{"BLACKS", "HISTORY", "POETRY"}, {ifFieldWord("AFRICA", 1), deleteField(), endWith(0)}},
      {{"CHURCH"},
       {moveNext(), ifSubfieldEquals("ENGLAND", 5), deleteSubfield(), findFirst('a'), setText("Church of England"),
        setTag("610"), setIndicators("20"), endWith(0)}},
      {{"GREAT BRITAIN"},
       {ifFieldWord("IRELAND", 2), deleteField(), endWith(1), ifFieldWord("COLONIES", 4), findFirst('z'),
        ifSubfieldEquals("COLONIES", 1), setCode('x'), endWith(1), endWith(0)}},
      {{"GREAT BRITAIN--COMMERCE"},
       {ifFieldEquals("GREAT BRITAIN COLONIES AMERICA COMMERCE", 1), endWith(kLeftAlone), endWith(0)}},
      {{"MONETARY POLICY--PUBLIC OPINION"}, {deleteFirstIfAny('v', "ESSAYS"), moveAfterPlace('x')}},
      {{"TREATIES"},
       {setTag("651"), setIndicators(" 0"), setField("Great Britain"), addSubfield('x', "Foreign relations"),
        addSubfield('x', "Treaties.")}},
      {{"UNITED STATES"}, {recodeFirst('z', "GAZETTEERS", 0, "v", true)}},
      {{"VOYAGES AND TRAVELS"},
       {ifWordInSubfield("PACIFIC COAST", 5), setTag("651"), setIndicators(" 0"), setField("Pacific Coast (Calif.)"),
        insertAfter('x', "Discovery and exploration."), endWith(1), endWith(0)}},
  };
}

std::vector<Row> table2Rows() {
  // ROME is retagged 610 "10" only when it has a $b; with none, the IfNoSubfield test holds and
  // endWith(0) ends the row. Rows that edit and then endWith(0), as ATLANTIS, answer 0 with their
  // edits already made.
  return {
      {{"ATLANTIS"}, {setTag("650"), setIndicators(" 0"), endWith(0)}},
      {{"BIBLE", "BIBLE O T", "BIBLE O T PSALMS"}, {setTag("630"), setIndicators("00"), endWith(0)}},
      {{"BIBLE N T"}, {setTag("630"), setIndicators("00")}},
      {{"CHURCH OF ENGLAND", "CHURCH OF ENGLAND--PRAYER BOOKS AND DEVOTIONS", "CHURCH OF ENGLAND--HISTORY"},
       {setTag("610"), setIndicators("20")}},
      {{"METHODIST CHURCH", "METHODIST CHURCH--HYMNS"}, {setTag("650"), setIndicators(" 0")}},
      {{"GREAT BRITAIN"}, {placeTest("GREAT BRITAIN")}},
      {{"COLONIES"}, {recodeFirst('z', "COLONIES", 0, "x")}},
      {{"FINANCE"}, {recodeFirst('z', "FINANCE", 0, "x")}},
      {{"BIBLE--STUDY"}, {findFirst('x'), setText("Study and teaching"), periodIfLast()}},
      {{"KNOWLEDGE"}, {findFirst('a'), setText("Knowledge, Theory of")}},
      {{"ROME"}, {ifNoSubfield('b', 1), endWith(0), setTag("610"), setIndicators("10")}},
      {{"PHILADELPHIA"}, {ifFieldWord("RICE", 2), deleteField(), endWith(1), endWith(0)}},
      {{"TIN MINES AND MINING", "TIN MINES AND MINING--ENGLAND"},
       {setTag("650"), setIndicators(" 0"), recodeFirstIfAny('y', "ENGLAND", "z")}},
      {{"LINEN AND HEMPEN MANUFACTURES OF IRELAND"},
       {setTag("610"), setIndicators("20"), setField("Linen and Hempen Manufactures of Ireland."), endWith(0)}},
  };
}

// Shared by Tables 3 and 4.
Row quebecAct() {
  // One definition of the QUEBEC ACT 1774 row, which is copied into Table 3 and Table 4 and found
  // in each table separately.
  return {{"QUEBEC ACT 1774"},
          {setTag("610"), setIndicators("10"), findFirst('a'), setText("Qu{acute}ebec."), insertAfter('t', "Quebec Act"),
           periodIfLast()}};
}

std::vector<Row> table3Rows() {
  // In the PLACE row, only a field holding MINERAL W reaches dropPlaces(true), whose answer
  // depends on a $z having been deleted. Otherwise the two steps are skipped and the row answers
  // 0.
  return {
      {{"AIX LA CHAPELLE PEACE OF 1748"},
       {setTag("630"), setIndicators("00"), findFirst('a'), setText("Treaty of Aix-la-Chapelle"),
        insertAfter('d', "(1748)")}},
      {{"BARRIER TREATY 1709"},
       {setTag("610"), setIndicators("10"), setField("Great Britain."), addSubfield('t', "Treaties, etc."),
        addSubfield('g', "United Provinces of the Netherlands,"), addSubfield('d', "1709 Oct. 29."), endWith(0)}},
      {{"STAMP ACT 1765"},
       {setTag("610"), setIndicators("10"), findFirst('a'), setText("Great Britain."), insertAfter('t', "Stamp Act (1765)"),
        periodIfLast()}},
      quebecAct(),
      {{"CORPORATION OF LONDON ENGLAND"},
       {setTag("610"), setIndicators("10"), findFirst('a'), setText("City of London (England)."),
        insertAfter('b', "Corporation")}},
      {{"CAMBRIDGE", "CAMBRIDGE UNIVERSITY"},
       {setTag("610"), setIndicators("20"), setText("University of Cambridge."), deleteEvery('b')}},
      {{"VENUS PLANET TRANSIT OF"},
       {setTag("651"), setIndicators(" 0"), findFirst('a'), setText("Venus (Planet)"), insertAfter('x', "Transit")}},
      {{"RUPTURE"}, {findFirst('a'), setText("Hernia")}},
      {{"ROMAN WALLS"}, {setTag("650"), setIndicators(" 0"), setText("Walls, Roman")}},
      {{"NILE BATTLE OF THE 1798"},
       {setTag("650"), setIndicators(" 0"), setText("Nile, Battle of the, Egypt, 1798"), endWith(0)}},
      {{"PLACE"}, {ifFieldWord("MINERAL W", 2), dropPlaces(true), endWith(1), endWith(0)}},
  };
}

std::vector<Row> table4Rows() {
  // Most rows open with guards that end the row before any edit when the subfield is missing or
  // its text does not fit. HOLLAND, for instance, needs a first $z equal to NETHERLANDS and a next
  // $z holding HOLLAND, which is then deleted.
  return {
      {{"DUTCH GUIANA"}, {requireFirst('z'), requireWord("DUTCH"), setText("Suriname")}},
      {{"BRITAIN"}, {requireFirst('z'), requireWord("BRITAIN"), setText("Great Britain")}},
      {{"BATH ENG"}, {requireFirst('z'), requireWord("BATH"), setText("England"), insertAfter('z', "Bath")}},
      {{"ALEPPO"}, {requireFirst('z'), requireEqual("ALEPPO"), setText("Syria"), insertAfter('z', "Aleppo")}},
      {{"SICILY"}, {requireFirst('z'), requireEqual("SICILY"), setText("ITALY"), insertAfter('z', "Sicily"), endWith(0)}},
      {{"SHETLAND ISLANDS SCOTLAND"}, {requireFirst('z'), requireNext('z'), requireWord("SHETLAND"), setText("Shetland")}},
      {{"HOLLAND"}, {requireFirst('z'), requireEqual("NETHERLANDS"), requireNext('z'), requireWord("HOLLAND"),
                     deleteSubfield()}},
      {{"CHRISTIANITY--18TH CENTURY"}, {requireFirst('y'), setCode('v'), setText("Early works to 1800")}},
      {{"SHIPPING--ACCIDENTS AND INJURIES"},
       {requireFirst('x'), requireEqual("ACCIDENTS AND INJURIES"), setText("Accidents")}},
      {{"MOSCOW"},
       {requireWord("PLAGUE"), setTag("650"), setIndicators(" 0"), setField("Plague"), addSubfield('z', "Russia (Federation)"),
        addSubfield('z', "Moscow"), addSubfield('v', "Early works to 1800.")}},
      {{"AUCTIONS--CATALOGS"}, {setText("Auction catalogs"), deleteFirstIfAny(0, "CATALOGS"), endWith(0)}},
      {{"LOW COUNTRIES"}, {findFirst('z'), setText("Benelux countries"), endWith(0)}},
      {{"ILLUSTRATED BOOKS--18TH CENTURY"}, {requireFirst('y'), insertBefore('x', "History"), endWith(0)}},
      {{"QUAKERS"}, {setTag("650"), setIndicators(" 0"), setText("Society of Friends"), endWith(0)}},
      quebecAct(),
  };
}

// Holds the rows of each table, indexed by HeadingTable's value from Main 0 to Four 4, with a map
// from each key to its row. The maps point into the vectors and view the key literals, which stay
// valid because the vectors are not changed after construction. When a key repeats in one table,
// emplace keeps the first row.
struct HeadingTables {
  std::vector<Row> rows[5] = {mainRows(), table1Rows(), table2Rows(), table3Rows(), table4Rows()};
  std::unordered_map<std::string_view, const Row*> byKey[5];
  HeadingTables() {
    for (int t = 0; t < 5; ++t)
      for (const Row& row : rows[t])
        for (std::string_view key : row.keys) byKey[t].emplace(key, &row);
  }
};

const HeadingTables& headingTables() {
  // Built on the first call and shared after that; the local static's initialisation runs once,
  // even with concurrent first calls.
  static const HeadingTables built;
  return built;
}

// Points the run's record object at the heading's field, on its first subfield.
Utf8MarcRecordClass& atHeadingField(GroupRunContext& run) {
  // Every consultation starts here, so a row's first step finds the heading field current with its
  // first subfield selected.
  Utf8MarcRecordClass& r = *run.runRecord;
  r.setFldPointer(run.heading->HeadingDirectoryPointer());
  r.SfdMoveFirst();
  return r;
}

// Tables 1 to 4 look the normalized heading up unchanged, in capitals. With no row the answer is 0
// and nothing runs; a row found starts with the result 1.
std::int16_t consult(GroupRunContext& run, HeadingTable table) {
  atHeadingField(run);
  const Row* row = FindHeadingRow(table, run.heading->HeadingNormalized());
  return row ? RunRow(run, *row, 1) : 0;
}

}  // namespace

// The cast relies on the enum order matching the order of rows in HeadingTables.
const std::vector<Row>& HeadingRowsOf(HeadingTable table) { return headingTables().rows[static_cast<int>(table)]; }

// Exact match on the whole key; null when the table has no such key.
const Row* FindHeadingRow(HeadingTable table, std::string_view key) {
  const auto& map = headingTables().byKey[static_cast<int>(table)];
  const auto found = map.find(key);
  return found == map.end() ? nullptr : found->second;
}

void CloseLastSubfield(Utf8MarcRecordClass& r) {
  // Backs over subfields marked deleted from the end; a field with no subfields, or only deleted
  // ones, is left unchanged.
  if (!r.SfdMoveLast() || r.SfdPointer() < 0) return;
  while (r.SfdDeleted())
    if (!r.SfdMovePrev()) return;
  const std::string text = r.SfdText();
  if (text.empty()) return;
  const char last = text.back();
  // "Theater" becomes "Theater.", while "[Sermons]", "Bath (England)", "Treaties." and "1689-"
  // stay as they are.
  if (last != ']' && last != ')' && last != '.' && last != '-') r.setSfdText(text + ".");
}

}  // namespace name_tables

namespace TamberMyCode {

std::int16_t ApplyMainHeadingTable(GroupRunContext& run) {
  using namespace name_tables;
  Utf8MarcRecordClass& r = atHeadingField(run);
  const std::string normalized = run.heading->HeadingNormalized();
  // Only the main table lowers the key. With no row, the heading goes on to the name tables, which
  // get the normalized text before lowering.
  const Row* row = FindHeadingRow(HeadingTable::Main, platform::asciiLower(normalized));
  const std::int16_t result = row ? RunRow(run, *row, 1) : CorrectNameHeading(run, normalized, 1);
  // The final period follows every answer of 1, whether from a row or from a name table; any other
  // answer leaves the field's end as it is.
  if (result == 1) CloseLastSubfield(r);
  return result;
}

// Tables 1 to 4 differ only in the table consulted, and none of them applies the final-period
// rule.
std::int16_t ApplyHeadingTable1(GroupRunContext& run) { return name_tables::consult(run, name_tables::HeadingTable::One); }
std::int16_t ApplyHeadingTable2(GroupRunContext& run) { return name_tables::consult(run, name_tables::HeadingTable::Two); }
std::int16_t ApplyHeadingTable3(GroupRunContext& run) {
  return name_tables::consult(run, name_tables::HeadingTable::Three);
}
std::int16_t ApplyHeadingTable4(GroupRunContext& run) { return name_tables::consult(run, name_tables::HeadingTable::Four); }

}  // namespace TamberMyCode
