// TolbinerClass7 retrievals on the sample databases: reassembly, record numbers, metadata,
// locations and libraries, operators and currency, and statements prepared once.

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>

#include "reader_test_support.h"

namespace {

using namespace dbtest;
using sampledb::Binary;
using sampledb::Column;
using sampledb::Dialect;

class ReaderRetrieval : public ReaderTest {
 protected:
  // Segment rows as given, for records whose segment sizes a test chooses.
  void storeSegments(const std::string& table, const std::string& idColumn, std::int32_t id,
                     const std::vector<std::string>& segments) {
    auto l = loader();
    std::int32_t seq = 0;
    for (const auto& s : segments) l.InsertRow(table, {{idColumn, id}, {"SEQNUM", ++seq}, {"RECORD_SEGMENT", Binary{s}}});
  }
  std::string grant(const std::string& object) const {
    return "GRANT SELECT ON " + object + " TO " +
           Ini::ReadIniKeyOrEmpty(std::getenv("CORVEX_PG_SETTINGS"), "Reader", "uID", 256) + ";";
  }
};
INSTANTIATE_TEST_SUITE_P(Sample, ReaderRetrieval, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL),
                         dialectName);

// n octets cycling through every value from the start value on.
std::string octets(std::size_t n, int start) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((start + static_cast<int>(i)) % 256);
  return s;
}

std::string dateText(const ReaderDate& d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
  return buffer;
}

TEST_P(ReaderRetrieval, ReassemblyPadsEveryLaterSegmentToItsBlock) {
  struct Case {
    std::string name;
    bool holdings;
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> padding;  // spaces before each later segment
  };
  const Case cases[] = {
      {"990 990 100", false, {990, 990, 100}, {0, 0}},
      {"985 then a second", false, {985, 40}, {5}},
      {"single segment", false, {700}, {}},
      {"holdings 290 then more", true, {290, 300, 12}, {10, 0}},
  };
  std::int32_t id = 500;
  for (const auto& c : cases) {
    ++id;
    std::vector<std::string> segments;
    std::string expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      segments.push_back(octets(c.sizes[i], static_cast<int>(i * 7)));
      if (i > 0) expected.append(c.padding[i - 1], ' ');
      expected += segments.back();
    }
    storeSegments(c.holdings ? "MFHD_DATA" : "BIB_DATA", c.holdings ? "MFHD_ID" : "BIB_ID", id, segments);
    auto reader = makeReader();
    if (c.holdings) {
      reader->RetrieveHoldRecord(std::to_string(id));
      EXPECT_EQ(reader->HoldRecord(), expected) << c.name;
    } else {
      reader->RetrieveBibRecord(std::to_string(id));
      EXPECT_EQ(reader->BibRecord(), expected) << c.name;
      if (c.sizes.size() == 3) {
        EXPECT_EQ(reader->BibRecord().size(), 2080u);
      }
    }
  }
  // A number without rows: no record, no error, no metadata.
  auto reader = makeReader();
  reader->RetrieveBibRecord("999");
  EXPECT_EQ(reader->BibRecord(), "");
  EXPECT_FALSE(reader->BibRecordIsSuppressed());
  EXPECT_EQ(reader->BibCreateDate(), "");
}

TEST_P(ReaderRetrieval, CallerWalkingASearchSetRetrievesARecordPerRow) {
  auto l = loader();
  std::vector<std::string> records;
  for (int i = 1; i <= 3; ++i) {
    records.push_back(bibRecord(std::to_string(30 + i), false, "Title " + std::string(1200 * i, 'x')));
    l.Store(stored(records.back()));
  }
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->ExecuteSQL("SELECT BIB_ID, 'walk' FROM " + db->prefix() + "BIB_MASTER ORDER BY BIB_ID", set);
  std::vector<std::string> seen;
  while (reader->GetNextRow(set)) {
    const std::string id = reader->CurrentRow(1);
    reader->RetrieveBibRecord(id);
    EXPECT_EQ(reader->ResultSet(), set);
    EXPECT_EQ(reader->CurrentRow(2), "walk");
    EXPECT_EQ(reader->CurrentRow(1), id);
    seen.push_back(reader->BibRecord());
  }
  EXPECT_EQ(seen, records);
}

TEST_P(ReaderRetrieval, RecordNumbersAreDigitsOnly) {
  auto reader = makeReader();
  reader->setBibRecordNumber(" 12 ");
  EXPECT_EQ(reader->BibRecordNumber(), "12");
  for (std::string bad : {"12a", "   ", "", "1\t2"}) {
    const auto e = raised([&] { reader->setBibRecordNumber(bad); });
    EXPECT_EQ(e.number(), 380) << bad;
    EXPECT_EQ(e.source(), "Tolbin");
    EXPECT_EQ(e.description(), "Invalid value for BibRecordNumber property");
    EXPECT_EQ(reader->BibRecordNumber(), "12");
  }
  auto e = raised([&] { reader->RetrieveBibRecord("12a"); });
  EXPECT_EQ(e.number(), 380);
  e = raised([&] { reader->setHoldRecordNumber("12x"); });
  EXPECT_EQ(e.description(), "Invalid value for HoldingsRecordNumber property\n\n12x");
  e = raised([&] { reader->setAuthRecordNumber("x"); });
  EXPECT_EQ(e.description(), "Invalid value for AuthRecordNumber property");

  auto fresh = makeReader();
  e = raised([&] { fresh->RetrieveBibRecord(); });
  EXPECT_EQ(e.number(), kBase + 0x3F4);
  EXPECT_EQ(e.description(), "No BibliographicRecordNumber supplied");
  e = raised([&] { fresh->RetrieveHoldRecord(); });
  EXPECT_EQ(e.number(), kBase + 0x3F6);
  EXPECT_EQ(e.description(), "No HoldingsRecordNumber supplied");
  e = raised([&] { fresh->RetrieveAuthRecord(); });
  EXPECT_EQ(e.number(), kBase + 0x3F2);
  EXPECT_EQ(e.description(), "No AuthorityRecordNumber supplied");
}

TEST_P(ReaderRetrieval, SuppressionRulesDifferByKind) {
  auto l = loader();
  const std::pair<std::string, bool> bibCases[] = {{"N", false}, {"n", true}, {"Y", true}, {"", true}};
  std::int32_t id = 40;
  for (const auto& [value, suppressed] : bibCases) {
    auto r = stored(bibRecord(std::to_string(++id)));
    r.suppressInOpac = value;
    l.Store(r);
  }
  storeSegments("BIB_DATA", "BIB_ID", 49, {bibRecord("49")});  // no BIB_MASTER row
  const std::pair<std::string, bool> holdCases[] = {{"y", true}, {"Y", true}, {"N", false}, {"", false}};
  std::int32_t hold = 60;
  for (const auto& [value, suppressed] : holdCases) {
    auto r = stored(holdingsRecord(std::to_string(++hold), "41"));
    r.suppressInOpac = value;
    l.Store(r);
  }
  auto reader = makeReader();
  id = 40;
  for (const auto& [value, suppressed] : bibCases) {
    reader->RetrieveBibRecord(std::to_string(++id));
    EXPECT_EQ(reader->BibRecordIsSuppressed(), suppressed) << "bib '" << value << "'";
  }
  reader->RetrieveBibRecord("49");
  EXPECT_TRUE(reader->BibRecordIsSuppressed());
  EXPECT_EQ(reader->BibOwningLibraryNumber(), "");
  hold = 60;
  for (const auto& [value, suppressed] : holdCases) {
    reader->RetrieveHoldRecord(std::to_string(++hold));
    EXPECT_EQ(reader->HoldRecordIsSuppressed(), suppressed) << "holdings '" << value << "'";
  }
}

TEST_P(ReaderRetrieval, HoldingsLinksAndHistory) {
  auto l = loader();
  auto h = stored(holdingsRecord("70", "20"));
  h.history = {{"2024-03-01 10:00:00", "maker", 1}, {"2024-03-09 08:00:00", "second", 2},
               {"2024-03-05 12:00:00", "third", 3}};
  h.displayCallNumber = "QA76 .A1";
  h.normalizedCallNumber = "QA 76 A1";
  h.callNumberType = "0";
  h.locationId = 2;
  l.Store(h);
  l.InsertRow("BIB_MFHD", {{"BIB_ID", 7}, {"MFHD_ID", 70}});
  l.Store(stored(holdingsRecord("71", "20")));
  auto reader = makeReader();
  reader->RetrieveHoldRecord("70");
  EXPECT_EQ(reader->HoldBibRecordNumber(), "7");
  EXPECT_TRUE(reader->HoldRecordIsMultiplyLinked());
  EXPECT_EQ(reader->HoldCreateOperatorID(), "maker");
  EXPECT_EQ(reader->HoldUpdateOperatorID(), "second");
  EXPECT_EQ(dateText(reader->HoldCreateDateVB()), "2024-03-01 10:00:00");
  EXPECT_EQ(dateText(reader->HoldUpdateDateVB()), "2024-03-09 08:00:00");
  EXPECT_EQ(dateText(reader->HoldDateLastModifiedVB()), "2024-03-09 08:00:00");
  EXPECT_EQ(reader->HoldCallNoDisplay(), "QA76 .A1");
  EXPECT_EQ(reader->HoldCallNoNormalized(), "QA 76 A1");
  EXPECT_EQ(reader->HoldCallNoType(), "0");
  EXPECT_EQ(reader->HoldLocationCode(), "ref");
  EXPECT_EQ(reader->HoldLocationID(), "2");
  // Only a creation row: last modified is the creation; a single link.
  reader->RetrieveHoldRecord("71");
  EXPECT_EQ(reader->HoldBibRecordNumber(), "20");
  EXPECT_FALSE(reader->HoldRecordIsMultiplyLinked());
  EXPECT_EQ(reader->HoldUpdateDate(), "");
  EXPECT_EQ(dateText(reader->HoldDateLastModifiedVB()), dateText(reader->HoldCreateDateVB()));
  // No history rows at all: the zero date.
  storeSegments("BIB_DATA", "BIB_ID", 72, {bibRecord("72")});
  reader->RetrieveBibRecord("72");
  EXPECT_EQ(dateText(reader->BibDateLastModifiedVB()), "1899-12-30 00:00:00");
  EXPECT_EQ(dateText(reader->BibCreateDateVB()), "1899-12-30 00:00:00");
}

TEST_P(ReaderRetrieval, LinkSearchesFillTheCallersSet) {
  auto l = loader();
  l.Store(stored(bibRecord("20")));
  l.Store(stored(holdingsRecord("80", "20")));
  l.Store(stored(holdingsRecord("81", "20")));
  auto reader = makeReader();
  reader->RetrieveBibRecord("20");
  std::int16_t set = 0;
  reader->SearchHoldNumbersForBib("20", set);
  EXPECT_GE(set, 1);
  EXPECT_EQ(reader->BibRecord(), "");  // assigning the number empties the record
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "80");
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "81");
  EXPECT_FALSE(reader->GetNextRow(set));
  std::int16_t current = -1;
  reader->SearchBibNumbersForHold("81", current);
  EXPECT_EQ(current, -1);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "20");
  auto fresh = makeReader();
  std::int16_t none = 0;
  EXPECT_EQ(raised([&] { fresh->SearchBibNumbersForHold("", none); }).description(),
            "No holding record number supplied");
}

TEST_P(ReaderRetrieval, LocationCacheKeepsTheOftenAsked) {
  auto l = loader();
  for (int id = 101; id <= 127; ++id) {
    l.InsertRow("LOCATION", {{"LOCATION_ID", id},
                             {"LOCATION_CODE", "c" + std::to_string(id)},
                             {"LOCATION_NAME", "Name " + std::to_string(id)},
                             {"SUPPRESS_IN_OPAC", std::string(id == 101 ? "Y" : id == 102 ? "y" : "")}});
  }
  auto reader = makeReader();
  reader->VgerCharacterSet();  // connected and tested before counting
  std::string code, name, display, spine;
  bool suppressed = false;
  auto ask = [&](int id) {
    const auto before = reader->Layer().StatementsExecuted();
    reader->TranslateLocationID(std::to_string(id), code, name, display, spine, suppressed);
    EXPECT_EQ(code, "c" + std::to_string(id));
    return reader->Layer().StatementsExecuted() - before;
  };
  for (int id = 101; id <= 125; ++id) EXPECT_EQ(ask(id), 1) << id;
  EXPECT_EQ(ask(101), 0);
  EXPECT_TRUE(suppressed);
  EXPECT_EQ(ask(102), 0);
  EXPECT_FALSE(suppressed);
  EXPECT_EQ(ask(126), 1);  // replaces entry 3 (103)
  EXPECT_EQ(ask(126), 0);
  EXPECT_EQ(ask(104), 0);
  EXPECT_EQ(ask(103), 1);
  // By code without a statement once found by ID.
  std::string number;
  const auto before = reader->Layer().StatementsExecuted();
  reader->TranslateLocationCode("c104", number, name, display, spine, suppressed);
  EXPECT_EQ(number, "104");
  EXPECT_EQ(name, "Name 104");
  EXPECT_EQ(reader->Layer().StatementsExecuted(), before);
  // Not found, and non-digit IDs: empty, no error.
  reader->TranslateLocationID("9999", code, name, display, spine, suppressed);
  EXPECT_EQ(code, "");
  reader->TranslateLocationID("1'", code, name, display, spine, suppressed);
  EXPECT_EQ(code, "");
  auto e = raised([&] { reader->TranslateLocationID("", code, name, display, spine, suppressed); });
  EXPECT_EQ(e.number(), kBase + 0x403);
  EXPECT_EQ(e.description(), "No location ID supplied");
  e = raised([&] { reader->TranslateLocationCode("", number, name, display, spine, suppressed); });
  EXPECT_EQ(e.description(), "No location code supplied");

  // Every entry asked four times: a new location is never cached.
  auto busy = makeReader();
  reader = std::move(busy);
  reader->VgerCharacterSet();
  for (int round = 0; round < 4; ++round)
    for (int id = 101; id <= 125; ++id) ask(id);
  EXPECT_EQ(ask(127), 1);
  EXPECT_EQ(ask(127), 1);
}

TEST_P(ReaderRetrieval, HoldingsWithoutLocationAndOwningLibraries) {
  auto l = loader();
  l.Store(stored(holdingsRecord("90", "91")));
  write("UPDATE " + db->prefix() + "MFHD_MASTER SET LOCATION_ID = NULL WHERE MFHD_ID = 90;");
  l.Store(stored(bibRecord("91")));
  l.Store(stored(bibRecord("92")));
  auto other = stored(bibRecord("93"));
  other.libraryId = 2;
  l.Store(other);
  l.InsertRow("LIBRARY", {{"LIBRARY_ID", 2}, {"LIBRARY_NAME", std::string("Branch")}});
  auto reader = makeReader();
  reader->RetrieveHoldRecord("90");
  const auto e = raised([&] { reader->HoldLocationID(); });
  EXPECT_EQ(e.number(), kBase + 0x403);
  EXPECT_EQ(e.description(), "No location ID supplied");

  reader->RetrieveBibRecord("91");
  auto before = reader->Layer().StatementsExecuted();
  EXPECT_EQ(reader->BibOwningLibraryName(), "Main Library");
  EXPECT_EQ(reader->BibOwningLibraryNucCode(), "XxU");
  EXPECT_EQ(reader->Layer().StatementsExecuted() - before, 1);
  reader->RetrieveBibRecord("92");
  before = reader->Layer().StatementsExecuted();
  EXPECT_EQ(reader->BibOwningLibraryDisplayName(), "The Main Library");
  EXPECT_EQ(reader->Layer().StatementsExecuted(), before);

  std::string id, name, display, nuc;
  reader->RetrieveOwningLibraryForBib("93", id, name, display, nuc);
  EXPECT_EQ(id, "2");
  EXPECT_EQ(name, "Branch");
  EXPECT_EQ(reader->BibRecordNumber(), "92");
  EXPECT_EQ(reader->BibOwningLibraryNumber(), "1");
  EXPECT_FALSE(reader->BibRecord().empty());

  // Set 0 current and no retrieval under way: the number is read without error.
  auto fresh = makeReader();
  fresh->setBibRecordNumber("93");
  EXPECT_EQ(fresh->BibOwningLibraryNumber(), "2");
  EXPECT_EQ(fresh->BibOwningLibraryName(), "Branch");
  auto none = makeReader();
  EXPECT_EQ(raised([&] { none->BibOwningLibraryNumber(); }).number(), kBase + 0x3F4);
}

TEST_P(ReaderRetrieval, OperatorPermissionsLocationsAndCurrency) {
  auto l = loader();
  const std::string p = db->prefix();
  // Profile 2 adds BIB_DELETE; profile 3 holds lower-case and long values that grant nothing.
  write("INSERT INTO " + p +
        "CAT_PROFILE (CAT_PROFILE_ID, CAT_PROFILE_NAME, BIB_ADD, BIB_UPDATE, BIB_DELETE, HOLD_ADD, HOLD_UPDATE, "
        "HOLD_DELETE, ITEM_ADD, ITEM_UPDATE, ITEM_DELETE, AUTH_ADD, AUTH_UPDATE, AUTH_DELETE) VALUES "
        "(2, 'Extra', 'N', 'N', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N');");
  write("INSERT INTO " + p + "CAT_OPERATOR (OPERATOR_ID, CAT_PROFILE_ID) VALUES ('cat1', 2);");
  auto reader = makeReader();
  const auto before = reader->Layer().StatementsExecuted();
  EXPECT_EQ(raised([&] { reader->RetrieveOperatorPermissions(); }).number(), kBase + 0x426);
  EXPECT_EQ(raised([&] { reader->RetrieveOperatorCatLocations(); }).description(), "No OperatorID supplied");
  EXPECT_EQ(reader->Layer().StatementsExecuted(), before);

  reader->RetrieveOperatorPermissions("cat1");
  const bool granted[] = {reader->OperatorBibAdd(),   reader->OperatorBibUpdate(),  reader->OperatorBibDelete(),
                          reader->OperatorHoldAdd(),  reader->OperatorHoldUpdate(), reader->OperatorHoldDelete(),
                          reader->OperatorItemAdd(),  reader->OperatorItemUpdate(), reader->OperatorItemDelete(),
                          reader->OperatorAuthAdd(),  reader->OperatorAuthUpdate(), reader->OperatorAuthDelete()};
  const bool expected[] = {true, true, true, true, true, false, true, true, false, false, true, false};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(granted[i], expected[i]) << "column " << i + 1;

  // "y" (and, where the column takes it, "YES") grant nothing; an empty BIB_ADD ends the reading.
  write("INSERT INTO " + p +
        "CAT_PROFILE (CAT_PROFILE_ID, CAT_PROFILE_NAME, BIB_ADD, BIB_UPDATE, BIB_DELETE, HOLD_ADD, HOLD_UPDATE, "
        "HOLD_DELETE, ITEM_ADD, ITEM_UPDATE, ITEM_DELETE, AUTH_ADD, AUTH_UPDATE, AUTH_DELETE) VALUES "
        "(3, 'Lower', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y'), "
        "(4, 'Empty', NULL, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y');");
  if (!postgres()) write("UPDATE " + p + "CAT_PROFILE SET AUTH_ADD = 'YES' WHERE CAT_PROFILE_ID = 3;");
  write("INSERT INTO " + p + "CAT_OPERATOR (OPERATOR_ID, CAT_PROFILE_ID) VALUES ('low', 3), ('empty', 4);");
  for (std::string op : {"low", "empty", "O'Brien", "nobody"}) {
    reader->RetrieveOperatorPermissions(op);
    EXPECT_FALSE(reader->OperatorBibUpdate() || reader->OperatorAuthAdd() || reader->OperatorItemAdd()) << op;
  }
  EXPECT_EQ(reader->OperatorId(), "nobody");

  // Locations in the statement's row order.
  write("INSERT INTO " + p + "CAT_SECURITY_LOCS (CAT_PROFILE_ID, LOCATION_ID) VALUES (5, 10), (5, 12), (5, 7);");
  write("INSERT INTO " + p + "CAT_OPERATOR (OPERATOR_ID, CAT_PROFILE_ID) VALUES ('loc', 5);");
  write("INSERT INTO " + p + "CAT_POLICY_LOCS (LOCATION_ID, CATALOGING_LOCATION) VALUES (10, 'Y'), (12, 'N'), (7, 'Y');");
  reader->setOperatorId("loc");
  const std::string all = reader->RetrieveOperatorCatLocations();
  std::istringstream in(all);
  std::set<std::string> ids{std::istream_iterator<std::string>(in), {}};
  EXPECT_EQ(ids, (std::set<std::string>{"10", "12", "7"}));
  // Joined in the order the statement delivers its rows.
  std::int16_t set = 0;
  reader->ExecuteSQL("SELECT DISTINCT T2.LOCATION_ID FROM " + p + "CAT_SECURITY_LOCS T2, " + p +
                         "CAT_OPERATOR T1 WHERE T1.OPERATOR_ID = 'loc' AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID",
                     set);
  std::string direct;
  while (reader->GetNextRow(set)) direct += (direct.empty() ? "" : " ") + reader->CurrentRow(1);
  EXPECT_EQ(all, direct);
  const std::string happening = reader->RetrieveOperatorCatHappeningLocations("loc");
  EXPECT_TRUE(happening == "10 7" || happening == "7 10") << happening;
  EXPECT_EQ(reader->RetrieveOperatorCatLocations("nobody"), "");
  EXPECT_EQ(reader->RetrieveOperatorCatLocations("O'Brien"), "");

  EXPECT_EQ(reader->BaseCurrencyDecimals(), 2);
  EXPECT_EQ(reader->BaseCurrencyCode(), "UTD");
  EXPECT_EQ(reader->BaseCurrencyDecimalDelimiter(), ".");
  write("DELETE FROM " + p + "BASE_CURRENCY;");
  auto empty = makeReader();
  EXPECT_EQ(empty->BaseCurrencyDecimals(), 0);
  const auto executed = empty->Layer().StatementsExecuted();
  EXPECT_EQ(empty->BaseCurrencyName(), "");
  EXPECT_EQ(empty->Layer().StatementsExecuted(), executed);
}

TEST_P(ReaderRetrieval, FailuresRestoreTheCallersSetAndReachTheCaller) {
  auto l = loader();
  l.Store(stored(holdingsRecord("95", "96")));
  l.Store(stored(bibRecord("96")));
  const std::string p = db->prefix();
  // A BIB_MASTER whose rows raise when read.
  const std::string failing = postgres() ? "CAST(1 / (LENGTH(SUPPRESS_IN_OPAC) - LENGTH(SUPPRESS_IN_OPAC)) AS VARCHAR)"
                                         : "json(SUPPRESS_IN_OPAC || 'x')";
  write("ALTER TABLE " + p + "BIB_MASTER RENAME TO BIB_MASTER_T;");
  write("CREATE VIEW " + p + "BIB_MASTER AS SELECT BIB_ID, LIBRARY_ID, " + failing +
        " AS SUPPRESS_IN_OPAC FROM " + p + "BIB_MASTER_T;");
  if (postgres()) write(grant(p + "BIB_MASTER"));
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->ExecuteSQL("SELECT 'mine', 2", set);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_NE(raised([&] { reader->RetrieveBibRecord("96"); }).number(), 0);
  EXPECT_EQ(reader->ResultSet(), set);
  EXPECT_EQ(reader->CurrentRow(1), "mine");

  write("DROP TABLE " + p + "CAT_PROFILE;");
  EXPECT_NE(raised([&] { reader->RetrieveOperatorPermissions("cat1"); }).number(), 0);
  EXPECT_EQ(reader->ResultSet(), set);
  EXPECT_FALSE(reader->Layer().IsRetrieval());
  EXPECT_EQ(reader->CurrentRow(1), "mine");
  EXPECT_EQ(reader->Layer().StackTop(), 0);
}

TEST_P(ReaderRetrieval, KindNotPrefixChoosesKeyAndBlock) {
  if (postgres()) GTEST_SKIP() << "the prefix of an attached database is SQLite's";
  auto l = loader();
  const std::string record = bibRecord("97", false, std::string(2500, 'y'));
  l.Store(stored(record));
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->ExecuteSQL("ATTACH DATABASE '" + db->folder() + "/sample.db' AS MFHDLIB", set);
  reader->setTableNamePrefix("MFHDLIB.");
  reader->RetrieveBibRecord("97");
  EXPECT_EQ(reader->BibRecord(), record);
  EXPECT_EQ(reader->BibOwningLibraryNumber(), "1");
}

TEST_P(ReaderRetrieval, RepeatedRetrievalsPrepareEachStatementOnce) {
  auto l = loader();
  for (int i = 1; i <= 4; ++i) {
    l.Store(stored(bibRecord(std::to_string(i))));
    l.Store(stored(holdingsRecord(std::to_string(100 + i), std::to_string(i))));
  }
  l.InsertRow("AUTH_DATA", {{"AUTH_ID", 1}, {"SEQNUM", 1}, {"RECORD_SEGMENT", Binary{"auth"}}});
  auto reader = makeReader();
  auto round = [&](int i) {
    reader->RetrieveBibRecord(std::to_string(i % 4 + 1));
    reader->RetrieveHoldRecord(std::to_string(100 + i % 4 + 1));
    reader->RetrieveAuthRecord("1");
    reader->HoldLocationName();
    reader->BibOwningLibraryName();
  };
  round(0);
  round(1);
  const auto prepared = reader->Layer().StatementsPrepared();
  for (int i = 0; i < 200; ++i) round(i);
  EXPECT_EQ(reader->Layer().StatementsPrepared(), prepared);
  EXPECT_FALSE(reader->HoldRecord().empty());
}

}  // namespace
