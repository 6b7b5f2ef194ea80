/*
 * Opens the private series-number filing members of Utf8MarcRecordClass to tests through static
 * forwarders that hold no state. Each forwarder fixes any flags or letter sets the member needs.
 */
#pragma once
// Access to the private members of the series-number filing forms, for their tests.
#include <string>

#include "marc/utf8_marc_record_class.h"

// Reaches the private members of the series-number filing forms.
struct Utf8MarcRecordSeriesTestAccess {
  // Runs InitializeSeriesNumberTables before reading numberingSeparator_, so the test sees the
  // separator as it stands after that call.
  static std::string Separator(Utf8MarcRecordClass& r) {
    r.InitializeSeriesNumberTables();
    return r.numberingSeparator_;
  }
  static std::string ChapterCaption(Utf8MarcRecordClass& r, const std::string& t) { return r.RemoveChapterCaption(t); }
  static std::string VolumeLetter(Utf8MarcRecordClass& r, const std::string& t) { return r.SeparateVolumeLetter(t, true); }
  static std::string CaptionLetters(Utf8MarcRecordClass& r, const std::string& t) {
    // The letter set "dfhjnprst" and the true flag are fixed here for every caller.
    return r.SeparateCaptionLetters("dfhjnprst", t, true);
  }
  static std::string Abbreviate(Utf8MarcRecordClass& r, const std::string& t) {
    return r.AbbreviateSeriesCaptions(t, false);
  }
  // The form is taken by value and returned after the call, so the test reads what
  // RemoveSeriesTitleFromNumbering left in it.
  static std::string RemoveTitle(Utf8MarcRecordClass& r, const std::string& original, const std::string& heading,
                                 std::string form) {
    r.RemoveSeriesTitleFromNumbering(original, heading, form);
    return form;
  }
  static std::string Ordinals(Utf8MarcRecordClass& r, const std::string& piece, bool last) {
    return r.RemoveOrdinalSuffixes(piece, last);
  }
};
