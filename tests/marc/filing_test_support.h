/*
 * Forwards each call to a private member of Utf8MarcRecordClass, with the record passed as the
 * first argument, so tests can drive the filing-form steps one by one. The struct keeps no state
 * of its own.
 */
#pragma once
// Reaches the private members behind the filing forms and the field conversions.
#include <cstdint>
#include <string>

#include "marc/utf8_marc_record_class.h"

struct Utf8MarcRecordFilingTestAccess {
  static bool IsThisAMonth(Utf8MarcRecordClass& r, const std::string& text, std::string& month) {
    return r.IsThisAMonth(text, month);
  }
  // The text and both flags are passed by reference, so a test can read back whatever
  // SfdSortingFormEra leaves in them.
  static void Era(Utf8MarcRecordClass& r, std::string& text, bool& bc, bool& ad) { r.SfdSortingFormEra(text, bc, ad); }
  static std::string Clean(Utf8MarcRecordClass& r, const std::string& text) { return r.SfdSortingFormClean(text); }
  static void TakeCaption(Utf8MarcRecordClass& r, std::string& text, std::string& caption, bool& slash) {
    r.TakeCaptionFromFront(text, caption, slash);
  }
  // The numbers and digits strings come back through references, and wide and endMark are handed
  // on unchanged.
  static void TakeNumbers(Utf8MarcRecordClass& r, std::string& text, std::string& numbers, bool wide, bool endMark,
                          std::string& digits) {
    r.TakeNumbersFromFront(text, numbers, wide, endMark, digits);
  }
};
