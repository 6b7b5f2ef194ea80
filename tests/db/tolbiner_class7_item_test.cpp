// TolbinerClass7 items on the sample databases: numbers and barcodes, retrieval, prices,
// statuses, look-ups, link searches and the copy into an item object.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "reader_test_support.h"

namespace {

using namespace dbtest;
using sampledb::Column;
using sampledb::Dialect;

class ReaderItems : public ReaderTest {
 protected:
  void item(std::int32_t id, std::int32_t price, std::int32_t mfhd = 70) {
    auto l = loader();
    l.InsertRow("ITEM", {{"ITEM_ID", id}, {"PERM_LOCATION", 1}, {"TEMP_LOCATION", 2}, {"COPY_NUMBER", 3},
                         {"SPINE_LABEL", std::string("SP")}, {"ITEM_TYPE_ID", 4}, {"PIECES", 1}, {"PRICE", price},
                         {"MEDIA_TYPE_ID", 6}, {"CREATE_DATE", sampledb::Date{"2024-02-01 08:00:00"}},
                         {"CREATE_OPERATOR_ID", std::string("maker")}, {"MAGNETIC_MEDIA", std::string("Y")}});
    l.InsertRow("MFHD_ITEM", {{"MFHD_ID", mfhd}, {"ITEM_ID", id}, {"ITEM_ENUM", std::string("v.1")},
                              {"CHRON", std::string("1999")}, {"YEAR", std::string("1999")}});
    l.InsertRow("BIB_ITEM", {{"BIB_ID", 20}, {"ITEM_ID", id}});
    l.InsertRow("BIB_ITEM", {{"BIB_ID", 12}, {"ITEM_ID", id}});
  }
  void barcode(std::int32_t id, const std::string& code, std::int32_t status) {
    loader().InsertRow("ITEM_BARCODE", {{"ITEM_ID", id}, {"ITEM_BARCODE", code}, {"BARCODE_STATUS", status}});
  }
  void status(std::int32_t id, std::int32_t code) {
    loader().InsertRow("ITEM_STATUS", {{"ITEM_ID", id}, {"ITEM_STATUS", code}});
  }
};
INSTANTIATE_TEST_SUITE_P(Sample, ReaderItems, ::testing::Values(Dialect::SQLite, Dialect::PostgreSQL), dialectName);

// An item object with the properties it was made with.
class FakeItem : public NamedPropertySink {
 public:
  explicit FakeItem(std::vector<std::string> names) : names_(std::move(names)) {}
  void setProperty(std::string_view name, const Value& value) override {
    for (const auto& n : names_) {
      if (platform::equalsIgnoreAsciiCase(n, name)) {
        values[n] = value;
        return;
      }
    }
    throw std::runtime_error("no property");
  }
  std::map<std::string, Value> values;

 private:
  std::vector<std::string> names_;
};

TEST_P(ReaderItems, NumberAndBarcodeRules) {
  auto reader = makeReader();
  reader->setItemRecordNumber(" 42 ");
  EXPECT_EQ(reader->ItemRecordNumber(), "42");
  for (std::string bad : {"42a", "", "  "}) {
    EXPECT_EQ(raised([&] { reader->setItemRecordNumber(bad); }).description(),
              "Invalid value for ItemRecordNumber property")
        << bad;
  }
  reader->setItemBarcode(" 0012 ");
  EXPECT_EQ(reader->ItemBarcode(), "0012");
  EXPECT_EQ(raised([&] { reader->setItemBarcode("A123"); }).description(), "Invalid value for ItemBarcode property");
  reader->setItemBarcodeIsNumeric(false);
  reader->setItemBarcode("A123 ");
  EXPECT_EQ(reader->ItemBarcode(), "A123 ");
  EXPECT_EQ(reader->ItemRecordNumber(), "");
}

TEST_P(ReaderItems, RetrievalLoadsTheItem) {
  item(5, 1995);
  barcode(5, "111", 2);
  barcode(5, "222", 1);
  item(6, 5);
  barcode(6, "333", 2);
  item(7, 25);
  write("UPDATE " + db->prefix() + "BASE_CURRENCY SET DECIMAL_DELIMITER = ',';");
  loader().InsertRow("ITEM_NOTE", {{"ITEM_ID", 5}, {"ITEM_NOTE", std::string("First note")}});
  loader().InsertRow("ITEM_STATUS_TYPE", {{"ITEM_STATUS_TYPE", 1}, {"ITEM_STATUS_DESC", std::string("Not Charged")}});
  loader().InsertRow("ITEM_STATUS_TYPE", {{"ITEM_STATUS_TYPE", 2}, {"ITEM_STATUS_DESC", std::string("Charged")}});
  status(6, 1);
  status(5, 2);
  status(5, 1);
  status(5, 9);  // no such type: left out
  auto reader = makeReader();
  std::int16_t set = 0;
  reader->ExecuteSQL("SELECT 'mine'", set);
  ASSERT_TRUE(reader->GetNextRow(set));

  reader->RetrieveItemRecord("6");
  EXPECT_EQ(reader->ItemPrice(), "0.05");
  EXPECT_EQ(reader->ItemBarcode(), "333");
  EXPECT_FALSE(reader->ItemBarcodeActive());
  EXPECT_EQ(reader->ItemStatus(), "Not Charged");
  reader->RetrieveItemRecord("5");
  EXPECT_EQ(reader->ItemBarcode(), "222");
  EXPECT_TRUE(reader->ItemBarcodeActive());
  EXPECT_EQ(reader->ItemPrice(), "19,95");
  EXPECT_EQ(reader->ItemStatus(), "Not Charged\nCharged");  // known first, then looked up
  EXPECT_EQ(reader->ItemHoldRecordNumber(), "70");
  EXPECT_EQ(reader->ItemEnum(), "v.1");
  EXPECT_EQ(reader->ItemBibRecordNumber(), "12");
  EXPECT_EQ(reader->ItemNote(), "First note");
  EXPECT_EQ(reader->ItemMagneticMedia(), "Y");
  EXPECT_EQ(reader->ItemSensitize(), "N");
  EXPECT_EQ(reader->ItemPermLocationCode(), "main");
  EXPECT_EQ(reader->ItemTempLocationName(), "Reference");
  EXPECT_EQ(reader->ItemDateLastModifiedVB().day, 1);
  reader->RetrieveItemRecord("7");
  EXPECT_EQ(reader->ItemPrice(), ",25");
  EXPECT_EQ(reader->ResultSet(), set);
  EXPECT_EQ(reader->CurrentRow(1), "mine");

  // By barcode, found and not found.
  reader->RetrieveItemRecordByBarcode("111");
  EXPECT_EQ(reader->ItemRecordNumber(), "5");
  EXPECT_FALSE(reader->ItemBarcodeActive());
  reader->RetrieveItemRecordByBarcode("999");
  EXPECT_EQ(reader->ItemRecordNumber(), "");
  EXPECT_EQ(reader->ItemBarcode(), "999");
  EXPECT_EQ(reader->ItemPrice(), "");

  auto fresh = makeReader();
  std::int16_t other = 0;
  fresh->ExecuteSQL("SELECT 1", other);
  EXPECT_EQ(raised([&] { fresh->RetrieveItemRecord(); }).number(), kBase + 0x3E9);
  EXPECT_EQ(fresh->ResultSet(), other);
  EXPECT_EQ(raised([&] { fresh->RetrieveItemRecordByBarcode(); }).description(), "No ItemBarcode supplied");
}

TEST_P(ReaderItems, FailingMagneticMediaStatementReadsN) {
  item(5, 0);
  write("ALTER TABLE " + db->prefix() + "ITEM DROP COLUMN MAGNETIC_MEDIA;");
  auto reader = makeReader();
  reader->RetrieveItemRecord("5");
  EXPECT_EQ(reader->ItemMagneticMedia(), "N");
  EXPECT_EQ(reader->ItemSensitize(), "N");
  EXPECT_EQ(reader->ItemEnum(), "v.1");
  EXPECT_EQ(reader->ItemPrice(), "0.00");
}

TEST_P(ReaderItems, LookUpsAndLinkSearches) {
  item(5, 100, 70);
  item(8, 100, 70);
  barcode(5, "111", 1);
  barcode(5, "112", 2);
  auto reader = makeReader();
  EXPECT_EQ(reader->RetrieveHoldNumberForItem("5"), "70");
  EXPECT_EQ(reader->RetrieveHoldNumberForItem(""), "");
  EXPECT_EQ(reader->RetrieveHoldNumberForItem("5'"), "");
  reader->setItemRecordNumber("5");
  const std::string bib = reader->RetrieveBibNumberForItem("");
  EXPECT_TRUE(bib == "12" || bib == "20") << bib;
  std::int16_t set = 0;
  reader->SearchItemNumbersForHold("70", set);
  std::vector<std::string> ids;
  while (reader->GetNextRow(set)) ids.push_back(reader->CurrentRow(1));
  EXPECT_EQ(ids, (std::vector<std::string>{"5", "8"}));
  reader->SearchBarcodesForItem("5", set);
  ids.clear();
  while (reader->GetNextRow(set)) ids.push_back(reader->CurrentRow(1));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"111", "112"}));
  reader->SearchItemBarcode("112", set);
  ASSERT_TRUE(reader->GetNextRow(set));
  EXPECT_EQ(reader->CurrentRow(1), "5");
  EXPECT_EQ(reader->CurrentRow(2), "2");
}

TEST_P(ReaderItems, CopyItemObjectStopsAtAMissingProperty) {
  item(5, 1995);
  auto reader = makeReader();
  reader->RetrieveItemRecord("5");
  FakeItem lacking({"ITEMID", "MagneticMedia"});
  const auto e = raised([&] { reader->CopyItemObject(lacking); });
  EXPECT_EQ(e.number(), kBase + 0x420);
  EXPECT_EQ(e.description(), "cItem object does not have the expected property: MfhdID");
  EXPECT_EQ(std::get<double>(lacking.values.at("ITEMID")), 5.0);
  EXPECT_EQ(lacking.values.count("MagneticMedia"), 0u);

  FakeItem full({"itemID", "HoldingID", "PermLocationID", "ItemTypeID", "TempLocationID", "TempTypeID",
                 "MediaTypeID", "CopyNumber", "PieceCount", "Price", "Enumeration", "Chron", "year", "Caption",
                 "FreeText", "SpineLabel", "AddItemToTop"});
  reader->CopyItemObject(full);  // lacking MagneticMedia and Sensitize raises nothing
  EXPECT_EQ(std::get<double>(full.values.at("HoldingID")), 70.0);
  EXPECT_EQ(std::get<std::string>(full.values.at("Price")), "19.95");
  EXPECT_EQ(std::get<bool>(full.values.at("AddItemToTop")), false);
}

}  // namespace
