#pragma once
// The place of a subject heading (650, second indicator 0) that the bibliographic field
// analysis prepares: the keys of the heading through its last $z and the subdivision that
// follows that place.

#include <string>

class Utf8MarcRecordClass;

namespace subject_place {

struct Preparation {
  std::string StopCode;   // "y", "x" or ""
  std::string PlaceKey;   // normalized text before the last $z, delimiter, "z", normalized place
  std::string SearchKey;  // the heading through the place, normalized, codes as blanks; "" without a $z
};

// The preparation of a field text that begins with a delimiter; normalization by the record object.
Preparation Prepare(Utf8MarcRecordClass& record, const std::string& fieldText);

}  // namespace subject_place
