#pragma once
// Test access to the verification object's private state, records for intake tests and a
// fixture with a settings folder of its own ("MATCHEL.INI" and "TOLBIN.INI" are bare names).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_folder_test.h"
#include "marc/iso_record_builder.h"
#include "platform/error.h"
#include "platform/events.h"
#include "verify/verification_class_utf8.h"

struct VerificationClassUtf8TestAccess {
  using V = VerificationClassUtf8;
  static const std::string& CurrentTagsOfInterest(const V& v) { return v.currentTagsOfInterest_; }
  static bool RecordIsPcc(const V& v) { return v.recordIsPcc_; }
  static const std::string& AuthoritySubjectSystem(const V& v) { return v.authoritySubjectSystem_; }
  static const std::string& AuthoritySubjectConventions(const V& v) { return v.authoritySubjectConventions_; }
  static const std::string& AuthorityHeadingUse(const V& v) { return v.authorityHeadingUse_; }
  static const std::string& MainEntryTag(const V& v) { return v.mainEntryTag_; }
  static const std::string& MainEntryIndicators(const V& v) { return v.mainEntryIndicators_; }
  static const std::string& MainEntryText(const V& v) { return v.mainEntryText_; }
  static const std::string& RecordPublisherNames(const V& v) { return v.recordPublisherNames_; }
  static const std::string& SubfieldMarkers(const V& v) { return v.subfieldMarkers_; }
  static const std::string& QuoteCharacters(const V& v) { return v.quoteCharacters_; }
  static const std::string& StoredSubjectIndicators(const V& v) { return v.subjectIndicatorsOfInterest_; }
  static const std::string& FirstOrderDivisionNames(const V& v) { return v.firstOrderDivisionNames_; }
  static const std::vector<LcshNoHistoryEntry>& LcshNoHistory(const V& v) { return v.lcshNoHistory_; }
  static bool MotionPicture740Check(const V& v) { return v.motionPicture740Check_; }
  static bool ReturnMultipleProblemRecordsStored(const V& v) { return v.returnMultipleProblemRecords_; }
  static bool DebugOn(const V& v) { return v.debugOn_; }
  static std::string DebugFile(const V& v) { return v.DebugFile(); }
  static const std::string& DebugFileName(const V& v) { return v.debugFileName_; }
  static std::string NormalizeFieldKeepComma(V& v, const std::string& text) { return v.NormalizeFieldKeepComma(text); }
  static void SetUpConnections(V& v) { v.SetUpConnections(); }
  static void CommunicationLabelShow(V& v, const std::string& text) { v.CommunicationLabelShow(text); }
  static ConnectionEntry& Entry(V& v, std::size_t n) { return v.connections_.at(n); }
  static Utf8MarcRecordClass& RecordObject(V& v) { return v.recordObject_; }
  static Utf8MarcRecordClass& AuthorityWorkRecord(V& v) { return v.authorityWorkRecord_; }
  static Utf8MarcRecordClass& SecondWorkRecord(V& v) { return v.secondWorkRecord_; }
  static HeadingEntry& AddHeadingEntry(V& v) { return v.AddHeadingEntry(); }
  static void ResetHeadingTable(V& v) { v.ResetHeadingTable(); }
  static std::int16_t HeadingBound(const V& v) { return v.headingBound_; }
  static HeadingEntry& Heading(V& v, std::size_t n) { return v.headings_.at(n); }
  static void SetRecordFormat(V& v, const std::string& format) { v.marcRecordFormat_ = format; }
  static std::optional<std::string> PlaceAbbreviation(V& v, const std::string& place) {
    return v.PlaceAbbreviation(place);
  }
  static void SearchIndirectGeographic(V& v, const std::string& form, std::string& record, const std::string& code) {
    v.SearchIndirectGeographic(form, record, code);
  }
  static std::int16_t StripGeographicFeatureWord(const V& v, const std::string& name, std::string& stripped) {
    return v.StripGeographicFeatureWord(name, stripped);
  }
};
using TA = VerificationClassUtf8TestAccess;

// Runs the statement and returns the error it raised; fails the test when it raised none.
inline platform::Error errorOf(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const platform::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return platform::Error(0, "", "");
}

// A case with its own settings folder; writes "MATCHEL.INI" there on request.
class VerificationTest : public SettingsFolderTest {
 protected:
  void writeSettings(const std::string& content) const { writeFile("MATCHEL.INI", content); }
  std::string settingsText() const { return readFile("MATCHEL.INI"); }
};

// Counts the turns given to the window system while it lives.
class EventCounter {
 public:
  EventCounter() {
    previous_ = platform::setEventHook([this] { ++turns; });
  }
  ~EventCounter() { platform::setEventHook(previous_); }
  int turns = 0;

 private:
  std::function<void()> previous_;
};

inline const std::string kAuthorityLeader = "00000nz   2200000n  4500";
inline const std::string kHoldingsLeader = "00000nx   2200000   4500";
