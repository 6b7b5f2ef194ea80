#pragma once
// Scenarios of whole correction calls: a request, a record, the result code, the fields of the
// record object and the log.

#include <functional>
#include <string>
#include <vector>

#include "correction_request_support.h"

namespace scenario_support {

// The record object's fields as "tag|indicators|text" ("$" for the delimiter), in order.
inline std::vector<std::string> fieldsOfRecord() {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::vector<std::string> out;
  if (!record.FldMoveTop()) return out;
  while (record.FldMoveNext(true)) {
    std::string tag, indicators, text;
    record.FldLoadInfo(tag, indicators, text);
    for (char& c : text)
      if (c == '\x1f') c = '$';
    out.push_back(tag + "|" + indicators + "|" + text);
  }
  return out;
}

inline std::vector<std::string> logOf(FendrixClassUtf8& o) {
  std::vector<std::string> out;
  for (std::int16_t i = 1; i <= o.LogMessageCount(); ++i) {
    o.setLogMessageNumber(i);
    std::string entry = o.LogMessageOldTag() + "|" + o.LogMessageOldIndicators() + "|" + o.LogMessageOldField() + "|" +
                        o.LogMessageNewTag() + "|" + o.LogMessageNewIndicators() + "|" + o.LogMessageNewField();
    for (char& c : entry)
      if (c == '\x1f') c = '$';
    out.push_back(entry);
  }
  return out;
}

struct Scenario {
  const char* name;
  Request request;
  std::function<void(FendrixClassUtf8&)> extra;
  std::vector<marc_test::IsoField> fields;
  int result;
  std::vector<std::string> expectedFields;  // empty: not checked
  std::vector<std::string> expectedLog;     // empty: not checked
  std::string leader = marc_test::kBookLeader;
};

inline void runScenarios(const std::vector<Scenario>& scenarios, void (*onThread)(const std::function<void()>&)) {
  for (const Scenario& c : scenarios) {
    onThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      setRequest(object, c.request);
      if (c.extra) c.extra(object);
      const std::string original = marc_test::isoRecord(c.leader, c.fields);
      std::string record = original;
      EXPECT_EQ(object.ChangeThisRecord(record), c.result);
      if (c.result == 1) {
        EXPECT_EQ(record, original);
      }
      if (c.result == 0 || c.result == 2) {
        EXPECT_NE(record, original);
      }
      if (!c.expectedFields.empty()) {
        EXPECT_EQ(fieldsOfRecord(), c.expectedFields);
      }
      if (!c.expectedLog.empty()) {
        EXPECT_EQ(logOf(object), c.expectedLog);
      }
    });
  }
}

inline const auto none = [](FendrixClassUtf8&) {};

}  // namespace scenario_support
