#pragma once
// The group's personal-name heading tables and the two actions they share: the corrections of
// subject headings in records of early printed books that the group correction table hands on
// when its own entries do not match. Each works on the heading's field, current in the run's
// record object, and answers the integer it was given (dealt with) or 0 (left to the caller).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corrections/group_run_context.h"

namespace TamberMyCode {

// Chooses the table by the heading's first character (by code: "A"-"G", "H"-"N", "O"-"S",
// everything else) and returns its result.
std::int16_t CorrectNameHeading(GroupRunContext& run, const std::string& headingText, std::int16_t result);
std::int16_t ApplyNameTableAG(GroupRunContext& run, const std::string& headingText, std::int16_t result);
std::int16_t ApplyNameTableHN(GroupRunContext& run, const std::string& headingText, std::int16_t result);
std::int16_t ApplyNameTableOS(GroupRunContext& run, const std::string& headingText, std::int16_t result);
std::int16_t ApplyNameTableOther(GroupRunContext& run, const std::string& headingText, std::int16_t result);

// Puts the 1XX heading of the numbered authority record in place of the name part of the
// current field and logs the field before and after. The authority record is retrieved and
// checked first: when it is missing or has no 1XX field, or the heading field has no $a, the
// field is left as it was and the answer is false.
bool ReplaceWithAuthorityHeading(GroupRunContext& run, const std::string& authorityRecordNumber);
// Deletes the field's second $x when its normalized text is HISTORY: answers result, else 0.
std::int16_t DropSecondHistorySubdivision(GroupRunContext& run, std::int16_t result);

}  // namespace TamberMyCode

// ---- The rows of the tables ---------------------------------------------------------------------
namespace name_tables {

// The step vocabulary. Guards (Require*) end the row when their test fails, with 0 or with the
// argument (Step::failGivesArgument). If* steps skip `skip` following steps when their test
// fails; Skip skips unconditionally.
enum class Op : std::uint8_t {
  // Guards
  RequireFirst,              // code
  RequireNext,               // code
  RequireWordInSubfield,     // text; from = first character position searched (1 or 2)
  RequireWordInStoredText,   // text, case-sensitive in the stored text
  RequireWordInField,        // text
  RequireSubfieldEqual,      // text
  RequireTag,                // text
  RequireTagOtherThan,       // text
  // Branches
  IfWordInSubfield,          // text, skip
  IfWordInField,             // text, skip
  IfNoSubfield,              // code, skip
  IfKeptTextEmpty,           // skip
  IfRememberedWord,          // skip: the word remembered by RememberWordInField was found
  IfFirstLetter,             // text (one letter), skip
  IfFieldEquals,             // text, skip: the field's normalized form equals the text
  IfSubfieldEquals,          // text, skip: the current subfield's normalized text equals the text
  IfSubfieldBegins,          // text, skip
  IfTag,                     // text, skip
  IfRecordContains,          // text, skip: the whole record string holds the text
  Skip,                      // skip
  EndWithZero,
  EndWith,                   // n: the row ends with that result
  // Edits and moves
  FindFirst,                 // code
  FindNext,                  // code
  ScanForWord,               // text
  MoveNext,
  SetText,                   // text
  CutText,                   // n: from the n-th character, trimmed
  ReplaceFragment,           // text (fragment), text2 (replacement)
  KeepText,
  RememberWordInField,       // text
  SetField,                  // text
  AddSubfield,               // code, text
  InsertAfter,               // code, text ("{kept}" for the kept text)
  InsertBefore,              // code, text
  SetCode,                   // code
  DeleteSubfield,
  DeleteEvery,               // code
  DeleteEveryFurther,        // code
  DropLeadingArticle,        // text (article), n (first character kept), article test and trim flags
  SetTag,                    // text
  SetIndicators,             // text
  DeleteField,
  DeleteOtherFields,         // text (tag list), text2 (word)
  AddCompanionField,         // text (tag and indicators, "650 0"), text2 (word), text3 ($a text)
  ReplaceByAuthority,        // text: record number (retrieved and checked before the row's first step)
  DropSecondHistory,
  // The group heading tables' steps; a kind that finds no anchor for its move answers 0 before it
  // changes anything.
  ClosePeriod,               // the current subfield ends with "." unless it ends with ")", "." or "-"
  PeriodIfLast,              // the current subfield, when it is the field's last, ends with "."
  DropFinalPeriod,           // the current subfield loses one final "."
  MoveAfterPlace,            // code: the first such subfield moves after the place anchor
  PlaceAfterMainHeading,     // the first $z moves after the first $a
  PlacesAfterTopical,        // every $z moves after the first $x
  PlacesAfterForm,           // every $z moves after the first $v (or the subfield after it)
  DropPlaces,                // every $z deleted; n = 1: the row answers 1 only when one was
  DropPlacesAndClose,        // every $z deleted and the last remaining subfield closed
  GeographicHeading,         // code, text: the first $z becomes the 651 heading, the subfield follows
  PlaceTest,                 // text: a place heading becomes 651 " 0", or 610 "10" with $b or $t
  RecodeFirstWhere,          // code (0: any subfield), text, n (0 equals, 1 begins, 2 contains),
                             // text2 (new code, or empty to delete); firstOnly; 0 when none fits
  PlaceRow,                  // text (test), text2 (qualified heading), text3 (larger place),
                             // text4 (subdivision form); equals, retag, rebuild
  DuplicateFieldAfter,       // text (tag and indicators), text2 (first subfield's text)
};

struct Step {
  Op op;
  char code = 0;
  std::string_view text{};
  std::string_view text2{};
  std::string_view text3{};
  std::int16_t n = 0;      // a count or a character position
  std::int16_t skip = 0;   // steps skipped by a failed If* test or by Skip
  bool failGivesArgument = false;
  bool testStoredText = false;  // DropLeadingArticle: test the stored text, not the normalized one
  bool trim = false;            // DropLeadingArticle: trim the rest of blanks
  std::string_view text4{};
  bool equals = false;          // PlaceRow: the test text must equal the first subfield
  bool retag = false;           // PlaceRow: the place heading becomes 651 " 0"
  bool rebuild = false;         // PlaceRow: the field is rebuilt from the qualified heading
  bool firstOnly = false;       // RecodeFirstWhere: only the first subfield of the code is looked at
};

struct Row {
  std::vector<std::string_view> keys;
  std::vector<Step> steps;
};

enum class Table : std::uint8_t { AG, HN, OS, Other };

// The rows of a table (built once), the row a key selects in it (null: none), and the table a
// heading goes to.
const std::vector<Row>& RowsOf(Table table);
const Row* FindRow(Table table, std::string_view key);
Table TableFor(std::string_view headingText);
// Whether a key begins with a character of the table's range.
bool InRange(Table table, std::string_view key);

// Runs a row's steps on the run's record object.
std::int16_t RunRow(GroupRunContext& run, const Row& row, std::int16_t result);

// The two halves of the authority heading replacement: the retrieval and check (the authority
// record has a 1XX field, now current in the second record object, and the heading field has a
// $a), and the replacement itself with its log lines.
bool LoadAuthorityHeading(GroupRunContext& run, const std::string& authorityRecordNumber);
void ApplyAuthorityHeading(GroupRunContext& run);

// A row text with its special characters in the record's encoding: "{acute}e" is "e" with a
// combining acute (after the letter in UTF-8, before it in the 8-bit sets); likewise {cedilla},
// {macron}; "{idotless}" is a dotless i.
std::string TextForRecord(const Utf8MarcRecordClass& record, std::string_view text);

}  // namespace name_tables
