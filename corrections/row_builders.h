/*
 * Builds each kind of Step with a constexpr function that fills only the fields that step needs,
 * leaving the rest at their defaults, so each table row reads as a list of calls. The rows reach
 * these functions through using namespace build, and RunRow interprets the op, code, text, skip, n
 * and failGivesArgument values they set. Branch builders take a skip count that RunRow adds to its
 * step index when the test fails, and skip() does the same without a test. Designated initializers
 * must name Step's members in their declaration order, so a new builder has to keep that order.
 */
#pragma once
// Step builders, so that the rows of the tables read as their steps.

#include "corrections/name_heading_tables.h"

namespace name_tables::build {

constexpr Step requireFirst(char c) { return {.op = Op::RequireFirst, .code = c}; }
constexpr Step requireNext(char c) { return {.op = Op::RequireNext, .code = c}; }
// With elseArgument, a missing word ends the row with the caller's result instead of 0.
constexpr Step requireWord(std::string_view w, bool elseArgument = false) {
  return {.op = Op::RequireWordInSubfield, .text = w, .failGivesArgument = elseArgument};
}
// n 2 starts the search at byte 1 of the normalized subfield text.
constexpr Step requireWordFromSecond(std::string_view w) { return {.op = Op::RequireWordInSubfield, .text = w, .n = 2}; }
constexpr Step requireStoredWord(std::string_view w) { return {.op = Op::RequireWordInStoredText, .text = w}; }
constexpr Step requireFieldWord(std::string_view w) { return {.op = Op::RequireWordInField, .text = w}; }
constexpr Step requireEqual(std::string_view t) { return {.op = Op::RequireSubfieldEqual, .text = t}; }
constexpr Step requireTag(std::string_view t, bool elseArgument) {
  return {.op = Op::RequireTag, .text = t, .failGivesArgument = elseArgument};
}
constexpr Step requireTagOtherThan(std::string_view t) { return {.op = Op::RequireTagOtherThan, .text = t}; }
// skip is how many following steps RunRow passes over when the test fails; a passing test goes on
// to the next step.
constexpr Step ifWordInSubfield(std::string_view w, std::int16_t skip) {
  return {.op = Op::IfWordInSubfield, .text = w, .skip = skip};
}
constexpr Step ifNoSubfield(char c, std::int16_t skip) { return {.op = Op::IfNoSubfield, .code = c, .skip = skip}; }
constexpr Step ifKeptTextEmpty(std::int16_t skip) { return {.op = Op::IfKeptTextEmpty, .skip = skip}; }
constexpr Step ifRemembered(std::int16_t skip) { return {.op = Op::IfRememberedWord, .skip = skip}; }
constexpr Step ifFirstLetter(std::string_view l, std::int16_t skip) {
  return {.op = Op::IfFirstLetter, .text = l, .skip = skip};
}
// Passes over the next n steps unconditionally, closing the taken arm of a branch.
constexpr Step skip(std::int16_t n) { return {.op = Op::Skip, .skip = n}; }
constexpr Step endWithZero() { return {.op = Op::EndWithZero}; }
constexpr Step findFirst(char c) { return {.op = Op::FindFirst, .code = c}; }
constexpr Step findNext(char c) { return {.op = Op::FindNext, .code = c}; }
constexpr Step scanFor(std::string_view w) { return {.op = Op::ScanForWord, .text = w}; }
constexpr Step setText(std::string_view t) { return {.op = Op::SetText, .text = t}; }
constexpr Step keepText() { return {.op = Op::KeepText}; }
constexpr Step rememberFieldWord(std::string_view w) { return {.op = Op::RememberWordInField, .text = w}; }
constexpr Step setField(std::string_view t) { return {.op = Op::SetField, .text = t}; }
constexpr Step addSubfield(char c, std::string_view t) { return {.op = Op::AddSubfield, .code = c, .text = t}; }
constexpr Step insertAfter(char c, std::string_view t) { return {.op = Op::InsertAfter, .code = c, .text = t}; }
// text is the {kept} marker, so the inserted subfield is the kept text followed by then, for
// example the kept $z text plus a period.
constexpr Step insertKeptAfter(char c, std::string_view then) {
  return {.op = Op::InsertAfter, .code = c, .text = "{kept}", .text2 = then};
}
constexpr Step setCode(char c) { return {.op = Op::SetCode, .code = c}; }
constexpr Step deleteSubfield() { return {.op = Op::DeleteSubfield}; }
constexpr Step setTag(std::string_view t) { return {.op = Op::SetTag, .text = t}; }
constexpr Step setIndicators(std::string_view t) { return {.op = Op::SetIndicators, .text = t}; }
constexpr Step deleteField() { return {.op = Op::DeleteField}; }
// tags selects the fields to scan; word is the normalized text that marks a field for deletion.
constexpr Step deleteOtherFields(std::string_view tags, std::string_view word) {
  return {.op = Op::DeleteOtherFields, .text = tags, .text2 = word};
}
// tagAndIndicators has five characters, the tag and then two indicators, as in 650 0; the field
// with $a a is added only when no field of that tag contains word.
constexpr Step addCompanionField(std::string_view tagAndIndicators, std::string_view word, std::string_view a) {
  return {.op = Op::AddCompanionField, .text = tagAndIndicators, .text2 = word, .text3 = a};
}
constexpr Step dropSecondHistory() { return {.op = Op::DropSecondHistory}; }
// Ends the row with n instead of the caller's result.
constexpr Step endWith(std::int16_t n) { return {.op = Op::EndWith, .n = n}; }
constexpr Step ifFieldWord(std::string_view w, std::int16_t skip) { return {.op = Op::IfWordInField, .text = w, .skip = skip}; }
constexpr Step ifFieldEquals(std::string_view t, std::int16_t skip) { return {.op = Op::IfFieldEquals, .text = t, .skip = skip}; }
constexpr Step ifSubfieldEquals(std::string_view t, std::int16_t skip) {
  return {.op = Op::IfSubfieldEquals, .text = t, .skip = skip};
}
constexpr Step ifSubfieldBegins(std::string_view t, std::int16_t skip) {
  return {.op = Op::IfSubfieldBegins, .text = t, .skip = skip};
}
constexpr Step ifTag(std::string_view t, std::int16_t skip) { return {.op = Op::IfTag, .text = t, .skip = skip}; }
constexpr Step moveNext() { return {.op = Op::MoveNext}; }
constexpr Step closePeriod() { return {.op = Op::ClosePeriod}; }
constexpr Step periodIfLast() { return {.op = Op::PeriodIfLast}; }
constexpr Step moveAfterPlace(char c) { return {.op = Op::MoveAfterPlace, .code = c}; }
constexpr Step placeAfterMainHeading() { return {.op = Op::PlaceAfterMainHeading}; }
constexpr Step placesAfterTopical() { return {.op = Op::PlacesAfterTopical}; }
constexpr Step placesAfterForm() { return {.op = Op::PlacesAfterForm}; }
// The flag is stored in n as 1 or 0; with 1, a row that dropped no place answers 0.
constexpr Step dropPlaces(bool answerWhetherDropped = false) {
  return {.op = Op::DropPlaces, .n = static_cast<std::int16_t>(answerWhetherDropped ? 1 : 0)};
}
constexpr Step dropPlacesAndClose() { return {.op = Op::DropPlacesAndClose}; }
constexpr Step geographicHeading(char c, std::string_view t) { return {.op = Op::GeographicHeading, .code = c, .text = t}; }
constexpr Step placeTest(std::string_view place) { return {.op = Op::PlaceTest, .text = place}; }
// Mode: 0 equals, 1 begins, 2 contains; an empty new code deletes the subfield.
constexpr Step recodeFirst(char c, std::string_view t, std::int16_t mode, std::string_view newCode, bool firstOnly = false) {
  return {.op = Op::RecodeFirstWhere, .code = c, .text = t, .text2 = newCode, .n = mode, .firstOnly = firstOnly};
}
// All seven values are carried for steps::PlaceRow, and the row answers 0 when that step fails.
constexpr Step placeRow(std::string_view test, std::string_view heading, std::string_view larger, std::string_view form,
                        bool retag, bool equals = false, bool rebuild = false) {
  return {.op = Op::PlaceRow, .text = test, .text2 = heading, .text3 = larger, .text4 = form, .equals = equals,
          .retag = retag, .rebuild = rebuild};
}
constexpr Step duplicateFieldAfter(std::string_view tagAndIndicators, std::string_view first) {
  return {.op = Op::DuplicateFieldAfter, .text = tagAndIndicators, .text2 = first};
}
constexpr Step insertBefore(char c, std::string_view t) { return {.op = Op::InsertBefore, .code = c, .text = t}; }

// The same, but the row goes on when no subfield fits.
constexpr Step recodeFirstIfAny(char c, std::string_view t, std::string_view newCode) {
  return {.op = Op::RecodeFirstWhere, .code = c, .text = t, .text2 = newCode, .failGivesArgument = true, .firstOnly = true};
}
// text2 is left empty, so under the mode rule the subfield found is deleted instead of recoded.
constexpr Step deleteFirstIfAny(char c, std::string_view t) {
  return {.op = Op::RecodeFirstWhere, .code = c, .text = t, .failGivesArgument = true};
}
// Deletes every subfield of code c in the current field.
constexpr Step deleteEvery(char c) { return {.op = Op::DeleteEvery, .code = c}; }

}  // namespace name_tables::build
