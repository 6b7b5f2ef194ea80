// TolbinerClass7: operator permissions, the operator's cataloguing locations and the base
// currency.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

constexpr std::int32_t kErrNoOperator = platform::comErrorNumber(1062);  // 0x80040426

// The permission flag (index into the reader's twelve) of each profile column 1 to 12: the
// bibliographic, holdings and item columns come first, the authority ones last.
constexpr std::size_t flagOfColumn(std::int16_t column) {
  return column <= 9 ? static_cast<std::size_t>(column + 2) : static_cast<std::size_t>(column - 10);
}

}  // namespace

void TolbinerClass7::ChooseOperator(const std::string& sOperatorId) {
  if (!sOperatorId.empty()) {
    operatorId_ = sOperatorId;
  } else if (operatorId_.empty()) {
    raise(kErrNoOperator, "No OperatorID supplied");
  }
}

void TolbinerClass7::RetrieveOperatorPermissions(const std::string& sOperatorId) {
  ChooseOperator(sOperatorId);
  CheckConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  operatorRights_.fill(false);
  RetrievalScope scope(layer());
  const std::string& p = tableNamePrefix_;
  RunOwnStatement("SELECT T2.BIB_ADD, T2.BIB_UPDATE, T2.BIB_DELETE, T2.HOLD_ADD, T2.HOLD_UPDATE, T2.HOLD_DELETE, "
                  "T2.ITEM_ADD, T2.ITEM_UPDATE, T2.ITEM_DELETE, T2.AUTH_ADD, T2.AUTH_UPDATE, T2.AUTH_DELETE, "
                  "T2.CAT_PROFILE_NAME FROM " +
                      p + "CAT_OPERATOR T1, " + p +
                      "CAT_PROFILE T2 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID",
                  {operatorId_});
  // Columns 10 to 13 lie beyond the eight single columns of a row; CurrentRow cuts them out.
  while (FetchOwnRow()) {
    for (std::int16_t column = 1; column <= 12; ++column)
      if (OwnColumn(column) == "Y") operatorRights_[flagOfColumn(column)] = true;
  }
}

std::string TolbinerClass7::OperatorLocationList(const std::string& sql) {
  CheckConnection();
  if (!characterSetTested_) TestDatabaseForUnicode();
  RetrievalScope scope(layer());
  RunOwnStatement(sql, {operatorId_});
  std::string list;
  while (FetchOwnRow()) {
    if (!list.empty()) list += ' ';
    list += OwnColumn(1);
  }
  return list;
}

std::string TolbinerClass7::RetrieveOperatorCatLocations(const std::string& sOperatorId) {
  ChooseOperator(sOperatorId);
  const std::string& p = tableNamePrefix_;
  return OperatorLocationList("SELECT DISTINCT T2.LOCATION_ID FROM " + p + "CAT_SECURITY_LOCS T2, " + p +
                              "CAT_OPERATOR T1 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID");
}

std::string TolbinerClass7::RetrieveOperatorCatHappeningLocations(const std::string& sOperatorId) {
  ChooseOperator(sOperatorId);
  const std::string& p = tableNamePrefix_;
  return OperatorLocationList("SELECT DISTINCT T2.LOCATION_ID FROM " + p + "CAT_OPERATOR T1, " + p +
                              "CAT_SECURITY_LOCS T2, " + p +
                              "CAT_POLICY_LOCS T3 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID "
                              "AND T3.LOCATION_ID = T2.LOCATION_ID AND T3.CATALOGING_LOCATION = 'Y'");
}

// ---- Base currency

void TolbinerClass7::LoadBaseCurrency() {
  if (baseCurrencyLoaded_) return;
  if (!characterSetTested_) TestDatabaseForUnicode();
  CheckConnection();
  RetrievalScope scope(layer());
  MyCheckVoyagerConnection();
  RunOwnStatement("SELECT BASE_COUNTRY_NAME, BASE_CURRENCY_CODE, BASE_CURRENCY_NAME, BASE_DECIMALS, "
                  "DECIMAL_DELIMITER FROM " +
                      tableNamePrefix_ + "BASE_CURRENCY",
                  {});
  FetchOwnRow();
  baseCurrencyCountry_ = OwnColumn(1);
  baseCurrencyCode_ = OwnColumn(2);
  baseCurrencyName_ = OwnColumn(3);
  baseCurrencyDecimals_ = platform::CLng(platform::Val(OwnColumn(4)));
  baseCurrencyDecimalDelimiter_ = OwnColumn(5);
  baseCurrencyLoaded_ = true;
}

std::string TolbinerClass7::BaseCurrencyCountry() {
  LoadBaseCurrency();
  return baseCurrencyCountry_;
}
std::string TolbinerClass7::BaseCurrencyCode() {
  LoadBaseCurrency();
  return baseCurrencyCode_;
}
std::string TolbinerClass7::BaseCurrencyName() {
  LoadBaseCurrency();
  return baseCurrencyName_;
}
std::int32_t TolbinerClass7::BaseCurrencyDecimals() {
  LoadBaseCurrency();
  return baseCurrencyDecimals_;
}
std::string TolbinerClass7::BaseCurrencyDecimalDelimiter() {
  LoadBaseCurrency();
  return baseCurrencyDecimalDelimiter_;
}
