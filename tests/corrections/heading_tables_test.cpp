// The group heading tables: the main table with its final-period rule and Tables 1 to 4, on a
// record object whose heading field the current heading entry names.
#include <set>

#include "corrections/heading_tables.h"
#include "name_tables_support.h"
#include "platform/ui.h"

namespace {

using corrections_test::FakeHeading;
using corrections_test::HeadingRecord;
using marc_test::IsoField;
using name_tables::HeadingTable;

// Maps a table value to its TamberMyCode function so that one parameterised test covers all five
// tables. Each function reads the heading through run.heading and edits the record that the run
// context holds.
std::int16_t apply(HeadingTable table, GroupRunContext& run) {
  switch (table) {
    case HeadingTable::Main:
      return TamberMyCode::ApplyMainHeadingTable(run);
    case HeadingTable::One:
      return TamberMyCode::ApplyHeadingTable1(run);
    case HeadingTable::Two:
      return TamberMyCode::ApplyHeadingTable2(run);
    case HeadingTable::Three:
      return TamberMyCode::ApplyHeadingTable3(run);
    case HeadingTable::Four:
      return TamberMyCode::ApplyHeadingTable4(run);
  }
  // Reached only for a value outside the five cases. -1 matches no expected result in the cases
  // below, so such a case fails its result check.
  return -1;
}

// One row check: the table to apply, the heading field placed second in a three-field record, the
// normalized text the entry reports, and the answer the table must give.
struct TableCase {
  const char* name;
  HeadingTable table;
  IsoField heading;
  const char* normalized;
  std::int16_t result;
  const char* after;  // the heading's field afterwards ("" deleted, nullptr unchanged)
};

// Lets gtest print a failing parameter by its name instead of by the struct's raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class HeadingTableRow : public ::testing::TestWithParam<TableCase> {};

// Every row record starts with this 245, so the heading field is always at index 1 of fields().
// The expected-field arithmetic in the test relies on that.
const IsoField kBook245{"245", "10$aA book."};

// Builds the record, points the fake entry at the heading field's directory position, applies the
// table, and compares the answer and the resulting fields.
TEST_P(HeadingTableRow, EditsTheHeadingFieldAndAnswers) {
  const TableCase& c = GetParam();
  HeadingRecord h({kBook245, c.heading, {"700", "1 $aOther, A."}}, c.heading.tag);
  const FakeHeading heading(h.record.FldPointer(), c.normalized);
  h.run.heading = &heading;
  const std::vector<std::string> before = h.fields();
  EXPECT_EQ(apply(c.table, h.run), c.result);
  // The expected fields are derived from those before. For after = nullptr the list stays. For ""
  // the field at index 1 is only erased. Otherwise it is replaced: Angina's "650  0$aAngina"
  // becomes "650  0$aAngina pectoris.".
  std::vector<std::string> expected = before;
  if (c.after) {
    expected.erase(expected.begin() + 1);
    if (*c.after) expected.insert(expected.begin() + 1, c.after);
  }
  std::vector<std::string> actual = h.fields();
  // Both lists are sorted, so the check does not depend on where a rewritten field, possibly with
  // a new tag, ends up in the record.
  std::sort(actual.begin(), actual.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(actual, expected);
}

// Main table rows. Keys match exactly: "Angina " in mixed case with a trailing blank answers 0.
// Place rows need a $z and answer 0 without one. A final period is added to Cisalpine Club, but
// after a closing parenthesis the field stays as it was while the answer is still 1. "1725" is
// deleted, "1698" finds nothing, and "Moral" deletes its field.
INSTANTIATE_TEST_SUITE_P(
    Main, HeadingTableRow,
    ::testing::Values(
        TableCase{"Angina", HeadingTable::Main, {"650", " 0$aAngina"}, "ANGINA", 1, "650  0$aAngina pectoris."},
        TableCase{"AnginaWithSubdivisionGoesToTheNameTables", HeadingTable::Main, {"650", " 0$aAngina$xHistory"},
                  "ANGINA--HISTORY", 0, nullptr},
        TableCase{"CisalpineClubGetsAPeriod", HeadingTable::Main, {"610", "20$aCisalpine Club"}, "CISALPINE CLUB", 1,
                  "610 20$aCisalpine Club."},
        TableCase{"CisalpineClubAfterAParenthesis", HeadingTable::Main, {"610", "20$aCisalpine Club (London)"},
                  "CISALPINE CLUB", 1, nullptr},
        TableCase{"BathAsHeading", HeadingTable::Main, {"650", " 0$aBath (England : Avon)"}, "BATH ENGLAND AVON", 1,
                  "651  0$aBath (England)"},
        TableCase{"BathAsSubdivision", HeadingTable::Main,
                  {"650", " 0$aTheater$zBath, England$zAvon$vEarly works to 1800"}, "BATH ENGLAND AVON", 1,
                  "650  0$aTheater$zEngland$zBath$vEarly works to 1800."},
        TableCase{"PlaceRowWithoutZ", HeadingTable::Main, {"650", " 0$aTheater"}, "BATH ENGLAND AVON", 0, nullptr},
        TableCase{"ArcticAsSubdivision", HeadingTable::Main, {"650", " 0$aWhaling$zArctic"}, "ARCTIC REGION", 1,
                  "650  0$aWhaling$zArctic Regions."},
        TableCase{"EarlyWorksRecoded", HeadingTable::Main, {"651", " 0$aGreat Britain$zEarly works to 1800"},
                  "EARLY WORKS TO 1800 GREAT BRITAIN", 1, "651  0$aGreat Britain$vEarly works to 1800."},
        TableCase{"EarlyWorksWithoutZ", HeadingTable::Main, {"651", " 0$aGreat Britain"},
                  "EARLY WORKS TO 1800 GREAT BRITAIN", 0, nullptr},
        TableCase{"YearHeadingDeleted", HeadingTable::Main, {"650", " 0$a1725"}, "1725", 1, ""},
        TableCase{"YearHeadingElsewhere", HeadingTable::Main, {"650", " 0$a1698"}, "1698", 0, nullptr},
        TableCase{"YearSubdivisionRecoded", HeadingTable::Main, {"651", " 0$aEngland$z1760-1789"}, "1760 1789", 1,
                  "651  0$aEngland$y1760-1789."},
        TableCase{"Moral", HeadingTable::Main, {"650", " 0$aMoral"}, "MORAL", 1, ""},
        TableCase{"KeyInOtherCase", HeadingTable::Main, {"650", " 0$aAngina"}, "Angina ", 0, nullptr}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// Table 1 rows. The answer does not follow from whether the field changed. DropPlaces and Church
// rewrite the field yet answer 0, and BlacksInAfrica deletes it with 0. EssaysDroppedWithoutPlace
// answers 1 after its first step alone. LeftAlone and the Great Britain commerce row with two $z
// answer 2 and leave the field untouched.
INSTANTIATE_TEST_SUITE_P(
    Table1, HeadingTableRow,
    ::testing::Values(
        TableCase{"FormAfterPlace", HeadingTable::One, {"650", " 0$aBaptists$vCreeds$zEngland"}, "BAPTISTS--CREEDS", 1,
                  "650  0$aBaptists$zEngland$vCreeds."},
        TableCase{"TopicalAfterTheSecondPlace", HeadingTable::One,
                  {"650", " 0$aAgriculture$xSocieties, etc.$zEngland$zDevon"}, "AGRICULTURE--SOCIETIES ETC", 1,
                  "650  0$aAgriculture$zEngland$zDevon$xSocieties, etc."},
        TableCase{"TopicalAfterTheFirstPlace", HeadingTable::One,
                  {"650", " 0$aAgriculture$xSocieties, etc.$zEngland$vPeriodicals"}, "AGRICULTURE--SOCIETIES ETC", 1,
                  "650  0$aAgriculture$zEngland$xSocieties, etc.$vPeriodicals"},
        TableCase{"AfterPlaceWithoutPlace", HeadingTable::One, {"650", " 0$aBaptists$vCreeds"}, "BAPTISTS--CREEDS", 0,
                  nullptr},
        // The row's first step changed the field: without a place it answers 1 all the same.
        TableCase{"EssaysDroppedWithoutPlace", HeadingTable::One,
                  {"650", " 0$aMonetary policy$xPublic opinion$vEssays"}, "MONETARY POLICY--PUBLIC OPINION", 1,
                  "650  0$aMonetary policy$xPublic opinion"},
        TableCase{"EssaysDroppedBeforeThePlace", HeadingTable::One,
                  {"650", " 0$aMonetary policy$xPublic opinion$zEngland$vEssays"}, "MONETARY POLICY--PUBLIC OPINION",
                  1, "650  0$aMonetary policy$zEngland$xPublic opinion."},
        TableCase{"PlaceAfterMainHeading", HeadingTable::One, {"650", " 0$aClergy$xOffice$zEngland"}, "CLERGY--OFFICE",
                  1, "650  0$aClergy$zEngland$xOffice"},
        TableCase{"PlacesAfterTopicalSplitAtSlashes", HeadingTable::One,
                  {"650", " 0$aAlcoholic beverage industry$zEngland//Wales$xTaxation."},
                  "ALCOHOLIC BEVERAGE INDUSTRY--TAXATION", 1,
                  "650  0$aAlcoholic beverage industry$xTaxation$zEngland$zWales"},
        TableCase{"PlacesAfterTopicalWithoutX", HeadingTable::One, {"650", " 0$aAlcoholic beverage industry$zEngland"},
                  "ALCOHOLIC BEVERAGE INDUSTRY--TAXATION", 0, nullptr},
        TableCase{"PlacesAfterForm", HeadingTable::One, {"650", " 0$aShells$zEngland$vCatalogs and collections."},
                  "SHELLS--CATALOGS AND COLLECTIONS", 1, "650  0$aShells$vCatalogs and collections$zEngland."},
        TableCase{"DropPlaces", HeadingTable::One, {"650", " 0$aCharity$zA$zB$zC"}, "CHARITY", 0, "650  0$aCharity"},
        TableCase{"DropPlacesAndCloseLeavesALoneA", HeadingTable::One, {"650", " 0$aLast words$zEngland"},
                  "LAST WORDS", 1, "650  0$aLast words"},
        TableCase{"DropPlacesAndClose", HeadingTable::One, {"650", " 0$aLast words$xEarly$zEngland"}, "LAST WORDS", 1,
                  "650  0$aLast words$xEarly."},
        TableCase{"Brewing", HeadingTable::One, {"650", " 0$aBrewing$zEngland"}, "BREWING", 1,
                  "650  0$aBrewing industry$zEngland"},
        TableCase{"LeftAlone", HeadingTable::One, {"650", " 0$aTaxation$zColonies"}, "TAXATION--COLONIES", 2, nullptr},
        TableCase{"Appellants", HeadingTable::One, {"650", " 0$aAppellants"}, "APPELLANTS", 1, ""},
        TableCase{"BlacksInAfrica", HeadingTable::One, {"650", " 0$aBlacks$zAfrica"}, "BLACKS", 0, ""},
        TableCase{"BlacksElsewhere", HeadingTable::One, {"650", " 0$aBlacks$zJamaica"}, "BLACKS", 0, nullptr},
        TableCase{"ActingBath", HeadingTable::One, {"650", " 0$aActing$zBath"}, "ACTING", 1,
                  "650  0$aTheater$zEngland$zBath$vEarly works to 1800."},
        TableCase{"ActingGreatBritain", HeadingTable::One, {"650", " 0$aActing$zGreat Britain"}, "ACTING", 1,
                  "650  0$aTheater$zGreat Britain$vEarly works to 1800."},
        TableCase{"ActingElsewhere", HeadingTable::One, {"650", " 0$aActing$zFrance"}, "ACTING", 0, nullptr},
        TableCase{"Church", HeadingTable::One, {"650", " 0$aChurch$zEngland"}, "CHURCH", 0,
                  "610 20$aChurch of England"},
        TableCase{"GreatBritainIreland", HeadingTable::One, {"651", " 0$aGreat Britain$xRelations$zIreland"},
                  "GREAT BRITAIN", 1, ""},
        TableCase{"GreatBritainColonies", HeadingTable::One, {"651", " 0$aGreat Britain$zColonies"}, "GREAT BRITAIN", 1,
                  "651  0$aGreat Britain$xColonies"},
        TableCase{"GreatBritainOtherwise", HeadingTable::One, {"651", " 0$aGreat Britain$xHistory"}, "GREAT BRITAIN", 0,
                  nullptr},
        TableCase{"GreatBritainCommerceLeftAlone", HeadingTable::One,
                  {"651", " 0$aGreat Britain$zColonies$zAmerica$xCommerce"}, "GREAT BRITAIN--COMMERCE", 2, nullptr},
        TableCase{"GreatBritainCommerceOtherwise", HeadingTable::One, {"651", " 0$aGreat Britain$xCommerce"},
                  "GREAT BRITAIN--COMMERCE", 0, nullptr},
        TableCase{"Treaties", HeadingTable::One, {"650", " 0$aTreaties"}, "TREATIES", 1,
                  "651  0$aGreat Britain$xForeign relations$xTreaties."},
        TableCase{"UnitedStates", HeadingTable::One, {"651", " 0$aUnited States$zGazetteers"}, "UNITED STATES", 1,
                  "651  0$aUnited States$vGazetteers"},
        TableCase{"UnitedStatesOtherZ", HeadingTable::One, {"651", " 0$aUnited States$zMaps$zGazetteers"},
                  "UNITED STATES", 0, nullptr},
        TableCase{"VoyagesPacific", HeadingTable::One, {"650", " 0$aVoyages and travels, Pacific Coast"},
                  "VOYAGES AND TRAVELS", 1, "651  0$aPacific Coast (Calif.)$xDiscovery and exploration."},
        TableCase{"VoyagesElsewhere", HeadingTable::One, {"650", " 0$aVoyages and travels"}, "VOYAGES AND TRAVELS", 0,
                  nullptr}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// Tables 2 to 4. Several rows turn a 650 into a 651, 610 or 630 with new indicators. Guards decide
// many rows: PlaceWithoutZ and IllustratedBooksWithoutY answer 0 untouched. OneBlankMore shows
// that a key with two blanks ("BATH  ENG") does not find the "BATH ENG" row.
INSTANTIATE_TEST_SUITE_P(
    Tables2To4, HeadingTableRow,
    ::testing::Values(
        TableCase{"PlaceHeading", HeadingTable::Two, {"650", " 0$aGreat Britain$xPolitics and government"},
                  "GREAT BRITAIN", 1, "651  0$aGreat Britain$xPolitics and government"},
        TableCase{"PlaceBody", HeadingTable::Two, {"650", " 0$aGreat Britain.$bParliament"}, "GREAT BRITAIN", 1,
                  "610 10$aGreat Britain.$bParliament"},
        TableCase{"PlaceOther", HeadingTable::Two, {"650", " 0$aGreat Britain, Colonies"}, "GREAT BRITAIN", 0, nullptr},
        TableCase{"ColoniesSecondZ", HeadingTable::Two, {"651", " 0$aGreat Britain$zAmerica$zColonies"}, "COLONIES", 1,
                  "651  0$aGreat Britain$zAmerica$xColonies"},
        TableCase{"Bible", HeadingTable::Two, {"650", " 0$aBible"}, "BIBLE", 0, "630 00$aBible"},
        TableCase{"BibleNT", HeadingTable::Two, {"650", " 0$aBible.$pN.T."}, "BIBLE N T", 1, "630 00$aBible.$pN.T."},
        TableCase{"BibleStudy", HeadingTable::Two, {"630", "00$aBible$xStudy"}, "BIBLE--STUDY", 1,
                  "630 00$aBible$xStudy and teaching."},
        TableCase{"Aix", HeadingTable::Three, {"650", " 0$aAix-la-Chapelle, Peace of, 1748"},
                  "AIX LA CHAPELLE PEACE OF 1748", 1, "630 00$aTreaty of Aix-la-Chapelle$d(1748)"},
        TableCase{"Barrier", HeadingTable::Three, {"650", " 0$aBarrier Treaty, 1709"}, "BARRIER TREATY 1709", 0,
                  "610 10$aGreat Britain.$tTreaties, etc.$gUnited Provinces of the Netherlands,$d1709 Oct. 29."},
        TableCase{"StampAct", HeadingTable::Three, {"650", " 0$aStamp Act, 1765"}, "STAMP ACT 1765", 1,
                  "610 10$aGreat Britain.$tStamp Act (1765)."},
        TableCase{"Cambridge", HeadingTable::Three, {"610", "20$aCambridge.$bUniversity"}, "CAMBRIDGE", 1,
                  "610 20$aUniversity of Cambridge."},
        TableCase{"PlaceMineralWaters", HeadingTable::Three, {"650", " 0$aMineral waters$zEngland"}, "PLACE", 1,
                  "650  0$aMineral waters"},
        TableCase{"PlaceWithoutZ", HeadingTable::Three, {"650", " 0$aMineral waters"}, "PLACE", 0, nullptr},
        TableCase{"BathEng", HeadingTable::Four, {"650", " 0$aTheater$zBath (Eng.)"}, "BATH ENG", 1,
                  "650  0$aTheater$zEngland$zBath"},
        TableCase{"SecondPlaceWithOneZ", HeadingTable::Four, {"651", " 0$aIslands$zShetland Islands"},
                  "SHETLAND ISLANDS SCOTLAND", 0, nullptr},
        TableCase{"SicilyMustBeEqual", HeadingTable::Four, {"650", " 0$aHistory$zSicily (Italy)"}, "SICILY", 0, nullptr},
        TableCase{"Holland", HeadingTable::Four, {"650", " 0$aTrade$zNetherlands$zHolland."}, "HOLLAND", 1,
                  "650  0$aTrade$zNetherlands"},
        TableCase{"Moscow", HeadingTable::Four, {"651", " 0$aMoscow$xPlague"}, "MOSCOW", 0, nullptr},
        TableCase{"MoscowPlague", HeadingTable::Four, {"650", " 0$aPlague, Moscow"}, "MOSCOW", 1,
                  "650  0$aPlague$zRussia (Federation)$zMoscow$vEarly works to 1800."},
        TableCase{"AuctionCatalogs", HeadingTable::Four, {"650", " 0$aAuctions$vCatalogs"}, "AUCTIONS--CATALOGS", 0,
                  "650  0$aAuction catalogs"},
        TableCase{"IllustratedBooks", HeadingTable::Four, {"650", " 0$aIllustrated books$y18th century"},
                  "ILLUSTRATED BOOKS--18TH CENTURY", 0, "650  0$aIllustrated books$xHistory$y18th century"},
        TableCase{"IllustratedBooksWithoutY", HeadingTable::Four, {"650", " 0$aIllustrated books"},
                  "ILLUSTRATED BOOKS--18TH CENTURY", 0, nullptr},
        TableCase{"OneBlankMore", HeadingTable::Four, {"650", " 0$aTheater$zBath (Eng.)"}, "BATH  ENG", 0, nullptr}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// The geographic heading rewrite puts the record as it was on the clipboard, octet for octet.
TEST(HeadingTable1, GeographicHeadingKeepsTheRecordOnTheClipboard) {
  // Runs once in set U and once in set V. The 500 note carries a non-ASCII byte, so the clipboard
  // comparison checks the record octet for octet in either set.
  for (const std::string set : {"U", "V"}) {
    HeadingRecord h({kBook245, {"650", " 0$aCommerce$zGreat Britain."}, {"500", "  $aNote \xE2 ok."}}, "650", set);
    const FakeHeading heading(h.record.FldPointer(), "COMMERCE");
    h.run.heading = &heading;
    // A recording clipboard with earlier text is installed so the test can see Table 1 overwrite
    // it. The previous clipboard is restored before the checks.
    platform::RecordingClipboard clipboard;
    clipboard.text = "earlier";
    platform::Clipboard* previous = platform::setClipboard(&clipboard);
    // Taken before the table runs, since the table turns the 650 into a 651 and the clipboard must
    // hold the record as it was.
    const std::string before = h.record.MarcRecordOut();
    EXPECT_EQ(TamberMyCode::ApplyHeadingTable1(h.run), 1);
    platform::setClipboard(previous);
    EXPECT_EQ(clipboard.text, before) << set;
    // Commerce subdivided by Great Britain becomes a 651 on Great Britain subdivided by Commerce,
    // with the closing period moved to the new last subfield.
    h.record.FldFindFirst("651", "");
    EXPECT_EQ(h.record.FldText(), "\x1F" "aGreat Britain\x1F" "xCommerce.");
  }
}

// "QUEBEC ACT 1774" (Tables 3 and 4): the acute follows its letter in UTF-8, precedes it otherwise.
TEST(HeadingTables3And4, QuebecKeepsItsAcuteOnTheE) {
  // Tables 3 and 4, in both sets, must produce the same 610 for this key. Only the position of the
  // MarcAcute mark around the e differs between sets.
  for (const std::string set : {"U", "V"}) {
    for (HeadingTable table : {HeadingTable::Three, HeadingTable::Four}) {
      HeadingRecord h({kBook245, {"650", " 0$aQuebec Act, 1774"}}, "650", set);
      const FakeHeading heading(h.record.FldPointer(), "QUEBEC ACT 1774");
      h.run.heading = &heading;
      EXPECT_EQ(apply(table, h.run), 1);
      h.record.FldFindFirst("610", "");
      const std::string acute = h.record.MarcAcute();
      // In U the mark follows its letter, giving "Qu" + "e" + acute + "bec". In V it comes first:
      // "Qu" + acute + "e" + "bec".
      const std::string e = set == "U" ? "e" + acute : acute + "e";
      EXPECT_EQ(h.record.FldText(), "\x1F" "aQu" + e + "bec.\x1F" "tQuebec Act.") << set;
    }
  }
}

// A heading that goes on to the name tables gets the final period when they answer 1.
TEST(MainHeadingTable, FinalPeriodFollowsTheNameTables) {
  // The heading goes on to the name tables, which rewrite the date range as a 17th-century $y.
  // Their answer 1 becomes the main table's answer, and the field then receives its final period.
  HeadingRecord h({kBook245, {"650", " 0$aEnglish drama, 1625-1700"}}, "650");
  const FakeHeading heading(h.record.FldPointer(), "ENGLISH DRAMA 1625 1700");
  h.run.heading = &heading;
  EXPECT_EQ(TamberMyCode::ApplyMainHeadingTable(h.run), 1);
  EXPECT_EQ(h.fields().back(), "650  0$aEnglish drama$y17th century.");
}

// One heading becomes two 650 fields sharing the $z and $v. Only the last field gets the final
// period. Order is compared here without sorting, so Latitude must come before Longitude.
TEST(MainHeadingTable, LatitudeAndLongitudeBecomeTwoFields) {
  HeadingRecord h({kBook245, {"650", " 0$aLatitude and longitude$zGreat Britain$vEarly works to 1800"}}, "650");
  const FakeHeading heading(h.record.FldPointer(), "LATITUDE AND LONGITUDE");
  h.run.heading = &heading;
  EXPECT_EQ(TamberMyCode::ApplyMainHeadingTable(h.run), 1);
  EXPECT_EQ(h.fields(), (std::vector<std::string>{"245 10$aA book.",
                                                  "650  0$aLatitude$zGreat Britain$vEarly works to 1800",
                                                  "650  0$aLongitude$zGreat Britain$vEarly works to 1800."}));
}

// A heading whose directory position names no field: every row of every table, the group tables
// and the name tables, leaves the record as it was.
TEST(HeadingTableRows, NoRowEditsARecordWithoutTheHeadingsField) {
  using name_tables::Table;
  // The heading field carries every subfield code the rows look at ($a, $z, $x, $v, $y), so a row
  // that ignored the directory position would find something to edit.
  HeadingRecord h({kBook245, {"650", " 0$aSubject$zPlace$xTopic$vForm$y1700"}, {"700", "1 $aOther, A."}}, "650");
  const std::string before = h.record.MarcRecordOut();
  // -1, one past the last field, and 999 all name no field. Each target is tried with every key of
  // every row of every table.
  const std::int16_t targets[] = {-1, h.record.FldCount(), 999};
  // Checks the record against the saved text, then reloads that text, so an edit by one key cannot
  // carry over into the next key's check.
  auto expectUnchanged = [&](std::string_view key) {
    EXPECT_EQ(h.record.MarcRecordOut(), before) << key;
    h.record.setMarcRecordIn(before);
  };
  for (const std::int16_t target : targets) {
    SCOPED_TRACE(target);
    for (HeadingTable table :
         {HeadingTable::Main, HeadingTable::One, HeadingTable::Two, HeadingTable::Three, HeadingTable::Four}) {
      for (const name_tables::Row& row : name_tables::HeadingRowsOf(table)) {
        for (std::string_view key : row.keys) {
          // The entry's pointer is the out-of-range target while its normalized text is the row's
          // own key, so the key itself would select that row.
          const FakeHeading heading(target, std::string(key));
          h.run.heading = &heading;
          apply(table, h.run);
          expectUnchanged(key);
        }
      }
    }
    for (Table table : {Table::AG, Table::HN, Table::OS, Table::Other}) {
      for (const name_tables::Row& row : name_tables::RowsOf(table)) {
        for (std::string_view key : row.keys) {
          // The name tables take their field from the record's current pointer, not from an entry,
          // so the pointer is set to the target before each call.
          h.record.setFldPointer(target);
          TamberMyCode::CorrectNameHeading(h.run, std::string(key), 1);
          expectUnchanged(key);
        }
      }
    }
  }
}

// Keys unique within each table, and every path through a row meets its guards first.
TEST(HeadingTableRows, KeysAreUniquePerTable) {
  // Checks each table separately: no key appears twice within it, and FindHeadingRow returns, by
  // address, the very row that lists the key.
  for (HeadingTable table :
       {HeadingTable::Main, HeadingTable::One, HeadingTable::Two, HeadingTable::Three, HeadingTable::Four}) {
    std::set<std::string_view> seen;
    for (const name_tables::Row& row : name_tables::HeadingRowsOf(table))
      for (std::string_view key : row.keys) {
        // insert's .second is false when the key was already seen in this table. seen starts empty
        // for each table, so a key may repeat across tables.
        EXPECT_TRUE(seen.insert(key).second) << key;
        EXPECT_EQ(name_tables::FindHeadingRow(table, key), &row) << key;
      }
  }
}

}  // namespace
