#pragma once
// The group heading tables' own steps on the current field of a record object. A step that
// answers false found no anchor for its move and changed nothing; the row then answers 0.

#include <cstdint>
#include <string>
#include <string_view>

#include "corrections/name_heading_tables.h"

class Utf8MarcRecordClass;

namespace name_tables::steps {

// Runs an edit that stores the field again (a text, code, tag or indicator change drops the
// subfields marked deleted) and keeps the same subfield current.
template <typename Edit>
void KeepingCurrent(Utf8MarcRecordClass& r, Edit edit);
int LiveOrdinal(Utf8MarcRecordClass& r);
void MoveToLiveOrdinal(Utf8MarcRecordClass& r, int ordinal);

// The period rules.
std::string ClosedWithPeriod(std::string text);
void ClosePeriod(Utf8MarcRecordClass& r);
void PeriodIfLast(Utf8MarcRecordClass& r);
void DropFinalPeriod(Utf8MarcRecordClass& r);

bool MoveAfterPlace(Utf8MarcRecordClass& r, char code);
bool PlaceAfterMainHeading(Utf8MarcRecordClass& r);
bool PlacesAfterTopical(Utf8MarcRecordClass& r);
bool PlacesAfterForm(Utf8MarcRecordClass& r);
// Answers how many $z were deleted.
int DropPlaces(Utf8MarcRecordClass& r);
void DropPlacesAndClose(Utf8MarcRecordClass& r);
bool GeographicHeading(Utf8MarcRecordClass& r, char code, std::string_view text);
bool PlaceTest(Utf8MarcRecordClass& r, std::string_view place);
bool RecodeFirstWhere(Utf8MarcRecordClass& r, const Step& s);
bool PlaceRow(Utf8MarcRecordClass& r, const Step& s);
void DuplicateFieldAfter(Utf8MarcRecordClass& r, const Step& s);

template <typename Edit>
void KeepingCurrent(Utf8MarcRecordClass& r, Edit edit) {
  const int ordinal = LiveOrdinal(r);
  edit();
  MoveToLiveOrdinal(r, ordinal);
}

}  // namespace name_tables::steps
