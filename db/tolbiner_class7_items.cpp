// TolbinerClass7: the current item, its retrievals and look-ups, the item link searches and the
// copy into a caller's item object.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace {

// Raised by the item retrievals and searches when neither the argument nor the current item gives
// a record number; kErrNoItemBarcode plays the same part for the barcode.
constexpr std::int32_t kErrNoItemNumber = platform::comErrorNumber(1001);   // 0x800403E9
constexpr std::int32_t kErrNoItemBarcode = platform::comErrorNumber(1002);  // 0x800403EA
using tolbiner_internal::kErrNoHoldNumber;
// Raised by CopyItemObject when the caller's object refuses one of its required properties.
constexpr std::int32_t kErrItemObject = platform::comErrorNumber(1056);     // 0x80040420

// An empty flag reads as "N", so ItemMagneticMedia and ItemSensitize never return an empty text;
// any other text, even one that is not "Y", passes through unchanged.
std::string orN(const std::string& flag) { return flag.empty() ? "N" : flag; }

using tolbiner_internal::dateOrZero;

using tolbiner_internal::idOf;

}  // namespace

// ---- Item number and barcode

std::string TolbinerClass7::ItemRecordNumber() const { return itemRecordNumber_; }

// A text that IsAllDigits rejects (empty, or holding any non-digit) raises an invalid-property
// error. ClearItem runs only after the check, and it also empties the barcode, so item values and
// barcode never outlive a change of number.
void TolbinerClass7::setItemRecordNumber(const std::string& v) {
  std::string trimmed = v;
  if (!IsAllDigits(trimmed)) platform::raiseInvalidProperty(kSource, "ItemRecordNumber");
  ClearItem();
  itemRecordNumber_ = trimmed;
}

std::string TolbinerClass7::ItemBarcode() const { return itemBarcode_; }

// An empty barcode is always rejected; a barcode with non-digits is rejected only while
// itemBarcodeIsNumeric_ is set. Storing a barcode goes through ClearItem, which also empties the
// record number.
void TolbinerClass7::setItemBarcode(const std::string& v) {
  std::string value = v;
  if (v.empty() || (itemBarcodeIsNumeric_ && !IsAllDigits(value)))
    platform::raiseInvalidProperty(kSource, "ItemBarcode");
  ClearItem();
  itemBarcode_ = value;
}

// Resets the loaded values and the active flag but keeps the number and barcode that pick the
// item, so a new load can reuse them.
void TolbinerClass7::ClearItemData() {
  item_ = {};
  itemBarcodeActive_ = false;
}

// Unlike ClearItemData, also forgets the number and barcode that pick the item.
void TolbinerClass7::ClearItem() {
  itemRecordNumber_.clear();
  itemBarcode_.clear();
  ClearItemData();
}

// ---- Retrievals

void TolbinerClass7::RetrieveItemRecord(const std::string& sItemRecordNumber) {
  if (!characterSetTested_) TestDatabaseForUnicode();
  RetrievalScope scope(layer());
  // Old values are dropped before any check, so a retrieval that raises leaves no values of the
  // previous item behind.
  ClearItemData();
  // A non-empty argument replaces the current number, through setItemRecordNumber's check and
  // clear; an empty argument reuses the number set before.
  if (!sItemRecordNumber.empty()) setItemRecordNumber(sItemRecordNumber);
  if (itemRecordNumber_.empty()) raise(kErrNoItemNumber, "No ItemRecordNumber supplied");
  CheckConnection();
  MyCheckVoyagerConnection();
  // idOf gives -1 for a number too long for 32 bits. No row carries -1, so such a number finds
  // nothing instead of failing the bind.
  const std::int32_t id = idOf(itemRecordNumber_);
  const std::string barcodes = "SELECT ITEM_BARCODE FROM " + TableName("ITEM_BARCODE") + " WHERE ITEM_ID = ?";
  // An active barcode (status 1) is preferred, and only then is itemBarcodeActive_ true. Otherwise
  // any barcode of the item is taken: an item with only an inactive barcode gets that barcode with
  // the flag false, and an item with no barcode keeps it empty.
  RunOwnStatement(barcodes + " AND BARCODE_STATUS = 1", {id});
  FetchOwnRow();
  itemBarcode_ = platform::Trim(OwnColumn(1));
  itemBarcodeActive_ = !itemBarcode_.empty();
  if (!itemBarcodeActive_) {
    RunOwnStatement(barcodes, {id});
    FetchOwnRow();
    itemBarcode_ = platform::Trim(OwnColumn(1));
  }
  // LoadItemData needs the RetrievalScope taken above to still be alive.
  LoadItemData();
}

void TolbinerClass7::RetrieveItemRecordByBarcode(const std::string& sItemBarcode) {
  if (!characterSetTested_) TestDatabaseForUnicode();
  TestConnectionData();
  if (!sItemBarcode.empty()) setItemBarcode(sItemBarcode);
  if (itemBarcode_.empty()) raise(kErrNoItemBarcode, "No ItemBarcode supplied");
  CheckConnection();
  MyCheckVoyagerConnection();
  // The scope is taken only after the argument and connection checks, so a check that raises does
  // so outside it.
  RetrievalScope scope(layer());
  RunOwnStatement("SELECT ITEM_ID, BARCODE_STATUS FROM " + TableName("ITEM_BARCODE") + " WHERE ITEM_BARCODE = ?",
                  {itemBarcode_});
  FetchOwnRow();
  // The number is stored directly and not through setItemRecordNumber, which would clear the
  // barcode just searched for. When several rows carry the barcode, only the first fetched is
  // used.
  itemRecordNumber_ = platform::Trim(OwnColumn(1));
  if (!itemRecordNumber_.empty()) {
    // BARCODE_STATUS is compared as the text "1", the same status that RetrieveItemRecord treats
    // as active.
    itemBarcodeActive_ = OwnColumn(2) == "1";
    LoadItemData();
  } else {
    // When no row matches, the item values are emptied but the barcode stays, so ItemRecordNumber
    // reads empty while ItemBarcode still shows what was searched.
    ClearItemData();
  }
}

// The caller holds a RetrievalScope. After the ITEM statement a failing step is passed over.
void TolbinerClass7::LoadItemData() {
  TestConnectionData();
  if (!characterSetTested_) TestDatabaseForUnicode();
  platform::doEvents();
  const std::int32_t id = idOf(itemRecordNumber_);
  // The ITEM row is read outside step, so a failure here reaches the caller. The thirteen columns
  // are copied in SELECT order into the pointer list below, so the column list and the pointer
  // list must change together.
  RunOwnStatement("SELECT PERM_LOCATION, TEMP_LOCATION, COPY_NUMBER, SPINE_LABEL, ITEM_TYPE_ID, TEMP_ITEM_TYPE_ID, "
                  "PIECES, PRICE, MEDIA_TYPE_ID, CREATE_DATE, MODIFY_DATE, CREATE_OPERATOR_ID, MODIFY_OPERATOR_ID FROM " +
                      TableName("ITEM") + " WHERE ITEM_ID = ?",
                  {id});
  FetchOwnRow();
  std::string* columns[] = {&item_.permLocation, &item_.tempLocation, &item_.copyNumber,     &item_.spineLabel,
                            &item_.typeId,       &item_.tempTypeId,   &item_.pieces,         &item_.price,
                            &item_.mediaType,    &item_.createDate,   &item_.updateDate,     &item_.createOperator,
                            &item_.updateOperator};
  // Columns are numbered from 1, so column k fills columns[k - 1].
  for (std::int16_t k = 1; k <= 13; ++k) *columns[k - 1] = OwnColumn(k);

  // PRICE is stored without a decimal point; the last baseCurrencyDecimals_ digits become the
  // fraction. With 2 decimals and delimiter ".", "12345" becomes "123.45", and "5" is padded to
  // "0005" and becomes "0.05".
  if (!item_.price.empty()) {
    LoadBaseCurrency();
    // A negative decimal count is treated as 0, which leaves the price text unchanged.
    const auto d = static_cast<std::size_t>(std::max<std::int32_t>(baseCurrencyDecimals_, 0));
    const std::string price = item_.price;
    if (d > 0) {
      if (price.size() < d) {
        const std::string padded = "000" + price;
        item_.price = "0." + padded.substr(padded.size() - std::min(d, padded.size()));
      } else {
        item_.price = price.substr(0, price.size() - d) + baseCurrencyDecimalDelimiter_ + price.substr(price.size() - d);
      }
    }
  }

  // Runs one optional read. Any platform::Error other than a timeout or a stop is swallowed, so a
  // database without an optional table or column still loads the rest, and the part that failed
  // keeps whatever item_ already held. Timeouts and stops still abort the whole load.
  auto step = [](auto&& body) {
    try {
      body();
    } catch (const platform::Error& e) {
      if (tolbiner_internal::IsCancelledCall(e)) throw;
    }
  };
  // These two columns are read in their own statement under step, so a database without them does
  // not fail the main ITEM read above.
  step([&] {
    RunOwnStatement("SELECT MAGNETIC_MEDIA, SENSITIZE FROM " + TableName("ITEM") + " WHERE ITEM_ID = ?", {id});
    FetchOwnRow();
    item_.magneticMedia = OwnColumn(1);
    item_.sensitize = OwnColumn(2);
  });
  platform::doEvents();
  // Only the first MFHD_ITEM row is used, even for an item that appears in several rows.
  step([&] {
    RunOwnStatement("SELECT MFHD_ID, ITEM_ENUM, CHRON, YEAR, CAPTION, FREETEXT FROM " + TableName("MFHD_ITEM") +
                        " WHERE ITEM_ID = ?",
                    {id});
    FetchOwnRow();
    item_.holdRecordNumber = OwnColumn(1);
    item_.enumeration = OwnColumn(2);
    item_.chron = OwnColumn(3);
    item_.year = OwnColumn(4);
    item_.caption = OwnColumn(5);
    item_.freeText = OwnColumn(6);
  });
  // Codes whose description is already cached are appended, one per line, while fetching. Unknown
  // codes are collected and looked up only after the loop, so no new statement runs on the own
  // cursor while ITEM_STATUS rows are still being read. Because of this the order can differ from
  // the rows: codes 1 (cached), 5 (new) and 2 (cached) give description 1, then 2, then 5.
  step([&] {
    std::vector<std::string> pending;
    RunOwnStatement("SELECT ITEM_STATUS FROM " + TableName("ITEM_STATUS") + " WHERE ITEM_ID = ?", {id});
    while (FetchOwnRow()) {
      const std::string code = OwnColumn(1);
      const auto known = statusDescriptions_.find(code);
      if (known != statusDescriptions_.end()) {
        if (!item_.status.empty()) item_.status += '\n';
        item_.status += known->second;
      } else {
        pending.push_back(code);
      }
    }
    for (const std::string& code : pending) {
      std::int32_t type = 0;
      // A code that is not a 32-bit number cannot be bound and is skipped without a description.
      if (!tolbiner_internal::IdValue(code, type)) continue;
      RunOwnStatement("SELECT ITEM_STATUS_DESC FROM " + TableName("ITEM_STATUS_TYPE") + " WHERE ITEM_STATUS_TYPE = ?",
                      {type});
      FetchOwnRow();
      const std::string description = OwnColumn(1);
      // An empty description is neither shown nor cached, so the same code is looked up again on
      // the next load.
      if (description.empty()) continue;
      if (!item_.status.empty()) item_.status += '\n';
      item_.status += description;
      // emplace never overwrites, so the first description cached for a code stays for the life of
      // the object.
      statusDescriptions_.emplace(code, description);
    }
  });
  step([&] {
    // ORDER BY makes the lowest BIB_ID the one reported for an item linked to several
    // bibliographic records.
    RunOwnStatement("SELECT BIB_ID FROM " + TableName("BIB_ITEM") + " WHERE ITEM_ID = ? ORDER BY BIB_ID", {id});
    FetchOwnRow();
    item_.bibRecordNumber = OwnColumn(1);
  });
  step([&] {
    RunOwnStatement("SELECT ITEM_NOTE FROM " + tableNamePrefix_ + "ITEM_NOTE WHERE ITEM_ID = ?", {id});
    FetchOwnRow();
    item_.note = OwnColumn(1);
  });
}

// ---- Look-ups

std::string TolbinerClass7::RetrieveHoldNumberForItem(const std::string& sItemRecordNumber) {
  // Works only from the argument and leaves the current item untouched. A text that IdValue
  // rejects (empty, non-digits, or too large) returns an empty text without a query.
  CheckConnection();
  TestConnectionData();
  MyCheckVoyagerConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  std::int32_t id = 0;
  if (!tolbiner_internal::IdValue(sItemRecordNumber, id)) return {};
  RetrievalScope scope(layer());
  platform::doEvents();
  RunOwnStatement("SELECT MFHD_ID FROM " + TableName("MFHD_ITEM") + " WHERE ITEM_ID = ?", {id});
  FetchOwnRow();
  // Returns the first MFHD_ID fetched, empty when the item has no holdings row.
  return OwnColumn(1);
}

// Unlike RetrieveHoldNumberForItem, a non-empty argument becomes the current item number, which
// clears the current item. An empty argument falls back to the current number and raises when
// there is none.
std::string TolbinerClass7::RetrieveBibNumberForItem(const std::string& sItemRecordNumber) {
  CheckConnection();
  TestConnectionData();
  if (!sItemRecordNumber.empty()) {
    setItemRecordNumber(sItemRecordNumber);
  } else if (itemRecordNumber_.empty()) {
    raise(kErrNoItemNumber, "No ItemRecordNumber supplied");
  }
  MyCheckVoyagerConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  RetrievalScope scope(layer());
  platform::doEvents();
  // There is no ORDER BY here, so for an item with several bibliographic records the number
  // returned is whichever row the database gives first, not necessarily the lowest one that
  // LoadItemData reports.
  RunOwnStatement("SELECT BIB_ID FROM " + TableName("BIB_ITEM") + " WHERE ITEM_ID = ?", {idOf(itemRecordNumber_)});
  FetchOwnRow();
  return OwnColumn(1);
}

// ---- Link searches

void TolbinerClass7::SearchItemNumbersForHold(const std::string& sHoldingsRecordNumber, std::int16_t& iResultSet) {
  setIsRetrieval(false);
  // A value of 0 or more selects that result set before the search; a negative value keeps the
  // layer's current set.
  if (iResultSet >= 0) setResultSet(iResultSet);
  TestConnectionData();
  // Passing the current holdings number again skips setHoldRecordNumber, so the current holdings
  // record is kept as it is.
  if (!sHoldingsRecordNumber.empty() && sHoldingsRecordNumber != holdRecordNumber_) {
    setHoldRecordNumber(sHoldingsRecordNumber);
  } else if (sHoldingsRecordNumber.empty() && holdRecordNumber_.empty()) {
    raise(kErrNoHoldNumber, "No holdings record number supplied");
  }
  SearchLinks("SELECT ITEM_ID FROM " + TableName("MFHD_ITEM") + " WHERE MFHD_ID = ? ORDER BY ITEM_ID",
              idOf(holdRecordNumber_), iResultSet);
}

void TolbinerClass7::SearchItemBarcode(const std::string& sItemBarcode, std::int16_t& iResultSet) {
  setIsRetrieval(false);
  TestConnectionData();
  if (!sItemBarcode.empty()) setItemBarcode(sItemBarcode);
  if (iResultSet >= 0) setResultSet(iResultSet);
  if (itemBarcode_.empty()) raise(kErrNoItemBarcode, "No ItemBarcode supplied");
  CheckConnection();
  MyCheckVoyagerConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  // Same reset of the search type that SearchLinks makes when a numbered set is current.
  if (layer().ResultSet() > 0) layer().setResultSetSearchType(0);
  RunSearch("SELECT ITEM_ID, BARCODE_STATUS FROM " + TableName("ITEM_BARCODE") + " WHERE ITEM_BARCODE = ?",
            {itemBarcode_}, 0, iResultSet);
}

void TolbinerClass7::SearchBarcodesForItem(const std::string& sItemId, std::int16_t& iResultSet) {
  setIsRetrieval(false);
  if (!sItemId.empty()) {
    setItemRecordNumber(sItemId);
  } else if (itemRecordNumber_.empty()) {
    raise(kErrNoItemNumber, "No item record number supplied");
  }
  TestConnectionData();
  if (iResultSet >= 0) setResultSet(iResultSet);
  // Each result row holds a barcode, its status and its status date. The table name is built from
  // tableNamePrefix_ directly and not through TableName.
  SearchLinks("SELECT ITEM_BARCODE, BARCODE_STATUS, BARCODE_STATUS_DATE FROM " + tableNamePrefix_ +
                  "ITEM_BARCODE WHERE ITEM_ID = ?",
              idOf(itemRecordNumber_), iResultSet);
}

// ---- Item values

std::string TolbinerClass7::ItemCopyNumber() const { return item_.copyNumber; }
std::string TolbinerClass7::ItemSpineLabel() const { return item_.spineLabel; }
std::string TolbinerClass7::ItemEnum() const { return item_.enumeration; }
std::string TolbinerClass7::ItemChron() const { return item_.chron; }
std::string TolbinerClass7::ItemYear() const { return item_.year; }
std::string TolbinerClass7::ItemCaption() const { return item_.caption; }
std::string TolbinerClass7::ItemPermLocationNumber() const { return item_.permLocation; }
std::string TolbinerClass7::ItemTempLocationNumber() const { return item_.tempLocation; }
std::string TolbinerClass7::ItemHoldRecordNumber() const { return item_.holdRecordNumber; }
std::string TolbinerClass7::ItemStatus() const { return item_.status; }
std::string TolbinerClass7::ItemCreateDate() const { return item_.createDate; }
std::string TolbinerClass7::ItemUpdateDate() const { return item_.updateDate; }
std::string TolbinerClass7::ItemTypeID() const { return item_.typeId; }
std::string TolbinerClass7::ItemTempTypeID() const { return item_.tempTypeId; }
std::string TolbinerClass7::ItemPieces() const { return item_.pieces; }
std::string TolbinerClass7::ItemPrice() const { return item_.price; }
std::string TolbinerClass7::ItemMediaType() const { return item_.mediaType; }
std::string TolbinerClass7::ItemFreeText() const { return item_.freeText; }
bool TolbinerClass7::ItemBarcodeActive() const { return itemBarcodeActive_; }
std::string TolbinerClass7::ItemBibRecordNumber() const { return item_.bibRecordNumber; }
std::string TolbinerClass7::ItemCreateOperatorID() const { return item_.createOperator; }
std::string TolbinerClass7::ItemUpdateOperatorID() const { return item_.updateOperator; }
std::string TolbinerClass7::ItemNote() const { return item_.note; }
std::string TolbinerClass7::ItemMagneticMedia() const { return orN(item_.magneticMedia); }
void TolbinerClass7::setItemMagneticMedia(const std::string& v) { item_.magneticMedia = v; }
std::string TolbinerClass7::ItemSensitize() const { return orN(item_.sensitize); }
void TolbinerClass7::setItemSensitize(const std::string& v) { item_.sensitize = v; }

// dateOrZero turns an empty or unreadable date text into the zero date, so these getters do not
// raise for a bad date.
ReaderDate TolbinerClass7::ItemCreateDateVB() const { return dateOrZero(item_.createDate); }
ReaderDate TolbinerClass7::ItemUpdateDateVB() const { return dateOrZero(item_.updateDate); }
// Uses the update date when there is one, else the creation date; with both empty the result is
// the zero date.
ReaderDate TolbinerClass7::ItemDateLastModifiedVB() const {
  return dateOrZero(item_.updateDate.empty() ? item_.createDate : item_.updateDate);
}

// The location texts of an item's location (0 code, 1 name, 2 display name, 3 spine label).
std::string TolbinerClass7::ItemLocationValue(const std::string& locationNumber, int which) {
  // which must be 0 to 3, since it indexes the array directly. Each call runs a full
  // TranslateLocationID, which the location cache usually answers; an empty location number raises
  // the no-location error.
  std::string code, name, display, spine;
  bool suppressed = false;
  TranslateLocationID(locationNumber, code, name, display, spine, suppressed);
  const std::string* values[] = {&code, &name, &display, &spine};
  return *values[which];
}

std::string TolbinerClass7::ItemPermLocationCode() { return ItemLocationValue(item_.permLocation, 0); }
std::string TolbinerClass7::ItemPermLocationName() { return ItemLocationValue(item_.permLocation, 1); }
std::string TolbinerClass7::ItemPermLocationDisplay() { return ItemLocationValue(item_.permLocation, 2); }
std::string TolbinerClass7::ItemPermLocationSpine() { return ItemLocationValue(item_.permLocation, 3); }
std::string TolbinerClass7::ItemTempLocationCode() { return ItemLocationValue(item_.tempLocation, 0); }
std::string TolbinerClass7::ItemTempLocationName() { return ItemLocationValue(item_.tempLocation, 1); }
std::string TolbinerClass7::ItemTempLocationDisplay() { return ItemLocationValue(item_.tempLocation, 2); }
std::string TolbinerClass7::ItemTempLocationSpine() { return ItemLocationValue(item_.tempLocation, 3); }

// ---- Copy into a caller's item object

void TolbinerClass7::CopyItemObject(NamedPropertySink& oItem) {
  using Value = NamedPropertySink::Value;
  // Id, count and copy fields are passed as numbers through platform::Val; the other fields are
  // passed as text.
  auto number = [](const std::string& text) { return Value(platform::Val(text)); };
  // property is the name set on the caller's object, and noted is the name shown in the error when
  // that property is refused.
  const struct {
    const char* property;
    Value value;
    const char* noted;
  } assignments[] = {
      {"itemID", number(itemRecordNumber_), "ItemID"},
      {"HoldingID", number(item_.holdRecordNumber), "MfhdID"},
      {"PermLocationID", number(item_.permLocation), "PermLocationID"},
      {"ItemTypeID", number(item_.typeId), "ItemTypeID"},
      {"TempLocationID", number(item_.tempLocation), "TempLocationID"},
      {"TempTypeID", number(item_.tempTypeId), "TempTypeID"},
      {"MediaTypeID", number(item_.mediaType), "MediaTypeID"},
      {"CopyNumber", number(item_.copyNumber), "Copy"},
      {"PieceCount", number(item_.pieces), "PieceCount"},
      {"Price", Value(item_.price), "Price"},
      {"Enumeration", Value(item_.enumeration), "Enum"},
      {"Chron", Value(item_.chron), "Chron"},
      {"year", Value(item_.year), "ItemYear"},
      {"Caption", Value(item_.caption), "Caption"},
      {"FreeText", Value(item_.freeText), "FreeText"},
      {"SpineLabel", Value(item_.spineLabel), "SpineLabel"},
      {"AddItemToTop", Value(itemSequenceNewItemsAtTop_), "SequenceNewItemsAtTop"},
  };
  // The first property the object refuses raises kErrItemObject, whatever exception it threw;
  // properties set before it stay set on the object.
  for (const auto& a : assignments) {
    try {
      oItem.setProperty(a.property, a.value);
    } catch (...) {
      raise(kErrItemObject, std::string("cItem object does not have the expected property: ") + a.noted);
    }
  }
  // These two properties are optional: an object that refuses them is passed over silently. They
  // go through orN, so an empty flag is sent as "N".
  for (const auto& [property, value] : {std::pair<const char*, std::string>{"MagneticMedia", ItemMagneticMedia()},
                                        std::pair<const char*, std::string>{"Sensitize", ItemSensitize()}}) {
    try {
      oItem.setProperty(property, Value(value));
    } catch (...) {
    }
  }
}
