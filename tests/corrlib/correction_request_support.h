#pragma once
// Requests and records for the driver and analysis tests: "$" stands for the delimiter.

#include <string>
#include <vector>

#include "fendrix_test_support.h"
#include "marc/iso_record_builder.h"

inline std::string d(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1f';
  return text;
}

struct Request {
  int action = 0;
  std::string oldTag, oldIndicators, oldField, newTag, newIndicators, newField;
};

// Reset, then the request in the client's calling order.
inline void setRequest(FendrixClassUtf8& o, const Request& r) {
  o.Reset();
  o.setActionType(static_cast<std::int16_t>(r.action));
  o.setNewTag(r.newTag);
  o.setNewIndicators(r.newIndicators);
  o.setNewField(d(r.newField));
  o.setOldTag(r.oldTag);
  o.setOldIndicators(r.oldIndicators);
  o.setOldField(d(r.oldField));
}

inline std::string bookRecord(const std::vector<marc_test::IsoField>& fields = {{"245", "10$aDogs."},
                                                                              {"650", " 0$aDogs$xHistory."}}) {
  return marc_test::isoRecord(marc_test::kBookLeader, fields);
}
// A record that carries none of the test requests' old headings.
inline std::string unmatchedRecord() {
  return marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aBirds."}, {"650", " 0$aBirds$xHistory."}});
}
inline std::string authorityRecord() {
  return marc_test::isoRecord("00000nz  a2200000n  4500", {{"100", "1 $aDoe, John"}, {"400", "1 $aDoe, J."}});
}
inline std::string holdingsRecord() {
  return marc_test::isoRecord("00000nu  a2200000un 4500", {{"852", "0 $aXY"}, {"866", " 0$av. 1"}});
}
