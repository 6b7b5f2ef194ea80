// The personal-name heading tables: dispatch, the rows, their guards and the closing rules, on a
// record object whose heading field is current.
#include <set>

#include "name_tables_support.h"

namespace {

using corrections_test::HeadingRecord;
using marc_test::IsoField;
using name_tables::Table;

// The cases pin the table boundaries by the heading's first character: ALPHA and GREAT go to AG,
// HOLLAND and NORWAY to HN, OXFORD and SPAIN to OS. Everything else goes to Other: the empty
// string, lower case, a digit, a letter past S (TOBACCO, ZULU), and text whose first byte is a
// UTF-8 lead byte.
TEST(NameTableDispatch, FirstCharacterChoosesTheTable) {
  const struct {
    const char* text;
    Table table;
  } cases[] = {{"", Table::Other},       {"abc", Table::Other},     {"1665", Table::Other},
               {"TOBACCO", Table::Other}, {"ZULU", Table::Other},    {"\xC3\x89TAT", Table::Other},
               {"ALPHA", Table::AG},      {"GREAT", Table::AG},      {"HOLLAND", Table::HN},
               {"NORWAY", Table::HN},     {"OXFORD", Table::OS},     {"SPAIN", Table::OS}};
  // Streaming the text names the failing case in the message; for the empty case nothing is
  // printed after it.
  for (const auto& c : cases) EXPECT_EQ(name_tables::TableFor(c.text), c.table) << c.text;
}

// Every path through a row (a branch's test may pass or fail) meets its guards before its first
// edit, so a row that ends with 0 has changed nothing.
void expectGuardsBeforeEdits(const name_tables::Row& row, std::size_t i, bool edited) {
  using name_tables::Op;
  // Walks one path from step i onward. A branch forks the walk: this loop goes on at i+1, and a
  // recursive call takes the other path starting at i+1+skip. So a branch at step 3 with skip 2
  // also checks the path from step 6, carrying the same edited flag.
  for (; i < row.steps.size(); ++i) {
    const name_tables::Step& s = row.steps[i];
    // Guards are recognised by their place in the Op enum, at or before RequireTagOtherThan, so
    // reordering that enum changes what this test treats as a guard. EndWithZero is checked like a
    // guard and ends the path.
    if (s.op <= Op::RequireTagOtherThan || s.op == Op::EndWithZero) {
      EXPECT_FALSE(edited) << "a guard after an edit in the row of " << row.keys.front();
      if (s.op == Op::EndWithZero) return;
    } else if (s.op >= Op::IfWordInSubfield && s.op <= Op::IfFirstLetter) {
      // The recursion covers the path past the skipped steps, and the loop covers the path through
      // them, so both outcomes of the test are checked.
      expectGuardsBeforeEdits(row, i + 1 + static_cast<std::size_t>(s.skip), edited);
    } else if (s.op == Op::Skip) {
      // The for's ++i adds one more step, so a Skip of 2 at step 4 resumes at step 7.
      i += static_cast<std::size_t>(s.skip);
    } else if (s.op != Op::FindFirst && s.op != Op::FindNext && s.op != Op::ScanForWord && s.op != Op::MoveNext &&
               s.op != Op::KeepText && s.op != Op::RememberWordInField) {
      edited = true;
    }
  }
}

// Keys unique across the tables and each reachable in its own table.
TEST(NameTableRows, KeysAreUniqueReachableAndGuardsComeFirst) {
  // One set spans all four tables, so a key filed in two different tables fails as well as one
  // repeated within a table.
  std::set<std::string_view> seen;
  for (Table table : {Table::AG, Table::HN, Table::OS, Table::Other}) {
    for (const name_tables::Row& row : name_tables::RowsOf(table)) {
      for (std::string_view key : row.keys) {
        EXPECT_TRUE(seen.insert(key).second) << "key twice: " << key;
        EXPECT_TRUE(name_tables::InRange(table, key)) << "key out of its table's range: " << key;
        // FindRow must hand back this very row, so an earlier row holding the same or a shadowing
        // key would fail here even if the key is unique.
        EXPECT_EQ(name_tables::FindRow(table, key), &row) << key;
      }
      // Each row starts unedited at step 0; branches inside it are explored by the recursion.
      expectGuardsBeforeEdits(row, 0, false);
    }
  }
}

// One scripted call: the record's fields, the tag whose first field is made current, the
// normalized heading passed in, and the expected return.
struct RowCase {
  const char* name;
  std::vector<IsoField> fields;
  const char* headingTag;
  const char* heading;
  std::int16_t result;
  std::vector<std::string> after;  // the live fields afterwards; empty: as before
};

// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class NameTableRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(NameTableRow, EditsTheHeadingAndAnswers) {
  const RowCase& c = GetParam();
  HeadingRecord h(c.fields, c.headingTag);
  const std::vector<std::string> before = h.fields();
  // h.fields() just walked the cursor through every field, so the heading field is found again and
  // put on its first subfield before the call, as the constructor had left it.
  h.record.FldFindFirst(c.headingTag, "");
  h.record.SfdMoveFirst();
  // In these cases a 0 always leaves the fields untouched, while a 1 may come with no edit at all
  // (BibleIsDealtWith, Keep, SandgateNotA651).
  EXPECT_EQ(TamberMyCode::CorrectNameHeading(h.run, c.heading, 1), c.result);
  // An empty expected list means the snapshot taken before the call. A deleted heading is written
  // as just the 245, which is why each record carries k245.
  EXPECT_EQ(h.fields(), c.after.empty() ? before : c.after);
}

// The first field of every record, so deleting the heading still leaves a field to compare, and
// added fields show up after it.
const IsoField k245{"245", "10$aA book."};

// The table is picked from the heading string, not from the field text. For example, CraftsmanC
// passes AFTSMAN LONDON ENGLAND and so reaches the AG row, and HOLY BIBLE puts the Bible case in
// HN. The Provenance and Ownership cases show how the same subdivision is handled differently by
// each table and by $v or $x.
INSTANTIATE_TEST_SUITE_P(
    Rows, NameTableRow,
    ::testing::Values(
        RowCase{"Gentleman", {k245, {"600", "00$aA gentleman."}}, "600", "A GENTLEMAN.", 1,
                {"245 10$aA book.", "600 00$aGentleman"}},
        RowCase{"GentlemanWithoutStop", {k245, {"600", "00$aA gentleman"}}, "600", "A GENTLEMAN", 1,
                {"245 10$aA book.", "600 00$aGentleman"}},
        RowCase{"TrailingBlankReachesTheClosingRule", {k245, {"600", "00$aA gentleman"}}, "600", "A GENTLEMAN ", 0, {}},
        RowCase{"LowerCaseReachesTheClosingRule", {k245, {"600", "00$aA gentleman"}}, "600", "a gentleman", 0, {}},
        RowCase{"BibleIsDealtWith", {k245, {"630", "00$aBible. English.$pN.T."}}, "630", "BIBLE ENGLISH N T", 1, {}},
        RowCase{"BibleInTheHNTable", {k245, {"630", "00$aBible. English."}}, "630", "HOLY BIBLE", 1, {}},
        RowCase{"BibleWithoutItsBlank", {k245, {"630", "00$aBible."}}, "630", "BIBLE", 0, {}},
        RowCase{"ProvenanceWithoutXDeletedByAG", {k245, {"600", "10$aBrown, John$vProvenance."}}, "600",
                "BROWN JOHN--PROVENANCE", 1, {"245 10$aA book."}},
        RowCase{"ProvenanceWithoutXKeptByHN", {k245, {"600", "10$aHill, John$vProvenance."}}, "600",
                "HILL JOHN--PROVENANCE", 0, {}},
        RowCase{"ProvenanceWithXDeletedByOS", {k245, {"600", "10$aSmith, John$xProvenance."}}, "600",
                "SMITH JOHN--PROVENANCE", 1, {"245 10$aA book."}},
        RowCase{"ProvenanceWithXDeletedByOther", {k245, {"600", "10$aYoung, John$xProvenance."}}, "600",
                "YOUNG JOHN--PROVENANCE", 1, {"245 10$aA book."}},
        RowCase{"ProvenanceOnlyIn600", {k245, {"610", "20$aBrown and Co.$xProvenance."}}, "610",
                "BROWN AND CO--PROVENANCE", 0, {}},
        RowCase{"OwnershipWithXDeletedByHN", {k245, {"600", "10$aHill, John$xOwnership."}}, "600",
                "HILL JOHN--OWNERSHIP", 1, {"245 10$aA book."}},
        RowCase{"OwnershipWithoutXKeptByOS", {k245, {"600", "10$aSmith, John$vOwnership."}}, "600",
                "SMITH JOHN--OWNERSHIP", 0, {}},
        RowCase{"OwnershipNotInAG", {k245, {"600", "10$aBrown, John$xOwnership."}}, "600", "BROWN JOHN--OWNERSHIP",
                0, {}},
        RowCase{"GuardElseArgument", {k245, {"651", " 0$aGreat River"}}, "651", "GREAT OUSE RIVER", 1, {}},
        RowCase{"GuardElseZero", {k245, {"651", " 0$aBanten"}}, "651", "BANTAM INDONESIA", 0, {}},
        RowCase{"GuardPasses", {k245, {"651", " 0$aBantam (Indonesia)"}}, "651", "BANTAM INDONESIA", 1,
                {"245 10$aA book.", "651  0$aBanten (Indonesia : Sultanate)"}},
        RowCase{"WestminsterAtTheStart", {k245, {"651", " 0$aWestminster$zGreat Britain"}}, "651",
                "WESTMINSTER GREAT BRITAIN", 0, {}},
        RowCase{"WestminsterFurtherOn", {k245, {"651", " 0$aCity of Westminster$zGreat Britain"}}, "651",
                "WESTMINSTER GREAT BRITAIN", 1, {"245 10$aA book.", "651  0$aCity of Westminster$zEngland"}},
        RowCase{"SandgateNotA651", {k245, {"610", "20$aSandgate Castle (England)"}}, "610", "SANDGATE CASTLE ENGLAND",
                1, {}},
        RowCase{"Sandgate", {k245, {"651", " 0$aSandgate Castle (England)"}}, "651", "SANDGATE CASTLE ENGLAND", 1,
                {"245 10$aA book.", "610 20$aSandgate Castle (England)"}},
        RowCase{"BristolNeedsItsZ", {k245, {"651", " 0$aBristol$zGreat Britain."}}, "651", "BRISTOL GREAT BRITAIN", 1,
                {"245 10$aA book.", "651  0$aBristol$zEngland"}},
        RowCase{"BristolOtherZ", {k245, {"651", " 0$aBristol$zFrance."}}, "651", "BRISTOL GREAT BRITAIN", 0, {}},
        RowCase{"CapeBreton", {k245, {"651", " 0$aCape Breton Island$zCanada"}}, "651", "CAPE BRETON ISLAND", 1,
                {"245 10$aA book.", "651  0$aCape Breton Island$zNova Scotia$zCape Breton Island"}},
        RowCase{"AranIslandsWithoutZIsLeftWhole", {k245, {"651", " 0$aAran Islands"}}, "651", "ARAN ISLANDS", 1, {}},
        RowCase{"EnglishDrama", {k245, {"650", " 0$aEnglish drama, 1625-1700"}}, "650", "ENGLISH DRAMA 1625 1700", 1,
                {"245 10$aA book.", "650  0$aEnglish drama$y17th century"}},
        RowCase{"AsientoTreaty", {k245, {"650", " 0$aAsiento Treaty, 1713"}}, "650", "ASIENTO TREATY 1713", 1,
                {"245 10$aA book.", "651  0$aGreat Britain.$tTreaties, etc.$gSpain,$d1713 Mar. 26."}},
        RowCase{"CoastlineHainan", {k245, {"650", " 0$aCoastline navigation, China, Hainan"}}, "650",
                "COASTLINE NAVIGATION", 1,
                {"245 10$aA book.", "651  0$aSouth China Sea$xNavigation$vEarly works to 1800."}},
        RowCase{"CoastlineElsewhere", {k245, {"650", " 0$aCoastline navigation, China"}}, "650",
                "COASTLINE NAVIGATION", 1,
                {"245 10$aA book.", "651  0$aPacific Coast (China)$xNavigation$vEarly works to 1800."}},
        RowCase{"CoastlineNotChina", {k245, {"650", " 0$aCoastline navigation"}}, "650", "COASTLINE NAVIGATION", 0, {}},
        RowCase{"CraftsmanC", {k245, {"630", "40$aCraftsman (London, England)"}}, "630", "AFTSMAN LONDON ENGLAND", 1,
                {"245 10$aA book.", "630 00$aCraftsman (London, England)"}},
        RowCase{"CraftsmanT", {k245, {"630", "00$aThe craftsman (London, England)"}}, "630", "AFTSMAN LONDON ENGLAND",
                1, {"245 10$aA book.", "630 40$aThe craftsman (London, England)"}},
        RowCase{"CraftsmanOther", {k245, {"630", "00$aAftsman (London, England)"}}, "630", "AFTSMAN LONDON ENGLAND", 0,
                {}},
        RowCase{"PoliticalOpinion", {k245, {"650", " 0$aPolitical opinion$zEngland."}}, "650", "POLITICAL OPINION", 1,
                {"245 10$aA book.", "651  0$aGreat Britain$xPolitics and government$vEarly works to 1800."}},
        RowCase{"PoliticalOpinionPeriodicals", {k245, {"650", " 0$aPolitical opinion$zEngland$vPeriodicals."}}, "650",
                "POLITICAL OPINION", 1,
                {"245 10$aA book.",
                 "651  0$aGreat Britain$xPolitics and government$vPeriodicals$vEarly works to 1800."}},
        RowCase{"PoliticalOpinionNotEngland", {k245, {"650", " 0$aPolitical opinion$zFrance."}}, "650",
                "POLITICAL OPINION", 0, {}},
        RowCase{"Phillippines", {k245, {"651", " 0$aManila$zPhillippines"}}, "651", "PHILLIPPINES", 1,
                {"245 10$aA book.", "651  0$aManila$zPhilippines"}},
        RowCase{"PhillippinesNotFound", {k245, {"651", " 0$aManila"}}, "651", "PHILLIPPINES", 1, {}},
        RowCase{"StowHouse",
                {k245, {"650", " 0$aStow House"}, {"650", " 0$aGardens$zStowe House."}, {"651", " 0$aStowe House."}},
                "650", "STOW HOUSE", 1, {"245 10$aA book.", "610 20$aStowe (England)"}},
        RowCase{"TobaccoSmugglingWithoutA650", {k245, {"650", " 0$aTobacco smuggling$zEngland"}}, "650",
                "TOBACCO SMUGGLING", 1,
                {"245 10$aA book.", "650  0$aTobacco$zEngland.", "650  0$aSmuggling$zEngland"}},
        RowCase{"TobaccoSmugglingWithout$z", {k245, {"650", " 0$aTobacco smuggling"}}, "650", "TOBACCO SMUGGLING", 1,
                {"245 10$aA book.", "650  0$aTobacco.", "650  0$aSmuggling"}},
        RowCase{"TobaccoSmugglingWithA650",
                {k245, {"650", " 0$aTobacco smuggling"}, {"650", " 0$aSmuggling$zFrance."}}, "650",
                "TOBACCO SMUGGLING", 1, {"245 10$aA book.", "650  0$aTobacco.", "650  0$aSmuggling$zFrance."}},
        RowCase{"SecondHistoryDropped", {k245, {"651", " 0$aGreat Britain$xCivilization$xHistory$xHistory."}}, "651",
                "GREAT BRITAIN--CIVILIZATION--HISTORY", 1,
                {"245 10$aA book.", "651  0$aGreat Britain$xCivilization$xHistory."}},
        RowCase{"HistoryFirstKept", {k245, {"651", " 0$aFrance$xHistory$xReligion."}}, "651",
                "FRANCE--RELIGION--HISTORY", 0, {}},
        RowCase{"DeleteField", {k245, {"650", " 0$aAppellants."}}, "650", "APPELLANTS", 1, {"245 10$aA book."}},
        RowCase{"Keep", {k245, {"610", "20$aCase of the City of Dublin."}}, "610", "CASE OF THE CITY OF DUBLIN", 1, {}}),
    [](const ::testing::TestParamInfo<RowCase>& info) {
      std::string name = info.param.name;
      // Generated test names may hold only letters, digits and underscores, so
      // TobaccoSmugglingWithout$z becomes TobaccoSmugglingWithoutz.
      std::erase(name, '$');
      return name;
    });

// A combining mark follows its letter in UTF-8 and precedes it in the 8-bit sets.
TEST(NameTableText, CombiningMarksStandWhereTheEncodingPutsThem) {
  // U is the UTF-8 set and V the 8-bit set, which switches the helper to the 8-bit leader.
  for (const std::string set : {"U", "V"}) {
    HeadingRecord h({k245, {"651", " 0$aC evennes (France)"}}, "651", set);
    ASSERT_EQ(TamberMyCode::CorrectNameHeading(h.run, "C EVENNES FRANCE", 1), 1);
    h.record.FldFindFirst("651", "");
    // The mark is taken from the record object in each set, so the expectation does not hard-code
    // its bytes.
    const std::string acute = h.record.MarcAcute();
    // In U the combining mark follows its letter, and in V it precedes it.
    const std::string e = set == "U" ? "e" + acute : acute + "e";
    EXPECT_EQ(h.record.FldText(), "\x1F" "aC" + e + "vennes Mountains Region (France)") << set;

    HeadingRecord v({k245, {"651", " 0$aVa"}}, "651", set);
    ASSERT_EQ(TamberMyCode::CorrectNameHeading(v.run, "VA", 1), 1);
    v.record.FldFindFirst("651", "");
    const std::string macron = v.record.MarcMacron();
    const std::string a = set == "U" ? "a" + macron : macron + "a";
    // Both marked letters get the same order rule, so in V the macron comes before each a.
    EXPECT_EQ(v.record.FldText(), "\x1F" "aV" + a + "r" + a + "nasi (Uttar Pradesh, India : District)") << set;
  }
}

// The call returns its second argument, 7 here, when it drops a subdivision, and 0 otherwise. Only
// the Civilization, History, History case returns 7, and there the last History is removed. A lone
// History, History followed by Civilization, and a History that is the third $x after Art are all
// left alone.
TEST(DropSecondHistory, OnlyTheSecondXCounts) {
  const struct {
    const char* field;
    std::int16_t result;
    const char* after;
  } cases[] = {{" 0$aRome$xCivilization$xHistory$xHistory", 7, " 0$aRome$xCivilization$xHistory"},
               {" 0$aRome$xHistory", 0, nullptr},
               {" 0$aRome$xHistory$xCivilization", 0, nullptr},
               {" 0$aRome$xCivilization$xArt$xHistory", 0, nullptr}};
  for (const auto& c : cases) {
    HeadingRecord h({k245, {"651", c.field}}, "651");
    const std::vector<std::string> before = h.fields();
    // The 651 is made current after the snapshot walk, but unlike NameTableRow there is no
    // SfdMoveFirst before this call.
    h.record.FldFindFirst("651", "");
    EXPECT_EQ(TamberMyCode::DropSecondHistorySubdivision(h.run, 7), c.result) << c.field;
    // The 651 is the record's last field, so back() compares it. A null after means the 651 must
    // equal its snapshot.
    std::string expected = c.after ? std::string("651 ") + c.after : before.back();
    EXPECT_EQ(h.fields().back(), expected);
  }
}

}  // namespace
