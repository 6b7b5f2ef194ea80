#pragma once
// ConfigTags: the tag table of one record type (bibliographic, authority or holdings) with its
// fixed-field and variable-field definitions, obsolete values, required fields and field-order
// methods. Arrays are used from index 1 (ExtendedFieldOrder from 0); a count (…Last) and an
// upper bound (…Max) travel with each array, and the arrays hold entries 0 to Max.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TagRange {
  std::int16_t First = 0;
  std::int16_t Last = 0;
};

// One element (a run of character positions) of a fixed field.
struct FfdValue {
  std::int16_t Start = 0;  // position counted from 1; negative: no longer counts
  std::int16_t Length = 0;
  std::int16_t Kind = 0;
  std::int16_t ObsoleteFrom = 0;
  std::int16_t ObsoleteTo = 0;
  std::string Codes;  // "*" then each value followed by "*", "+" or "^"
  std::string Label;
};

// One definition of a fixed field for one selector.
struct FfdEntry {
  std::string Tag;         // 3 characters
  std::string Repeatable;  // 1 character
  std::string Selector;
  std::int16_t DataCount = 0;
  std::int16_t DataMax = 0;
  std::int16_t MinLength = 0;
  std::int16_t MaxLength = 0;
  std::string DefinedMask;
  std::vector<FfdValue> Data;
};

struct SfdOrderGroup {
  std::int16_t Kind = 0;
  std::string Codes;
};

struct ObsoleteSpan {
  std::string Year;  // 4 characters
  std::string Formats;
};

// One variable field.
struct VfdEntry {
  std::string Tag;            // 3 characters
  std::string Repeatable;     // 1 character
  std::string FieldObsolete;  // 1 character
  std::int16_t Ind1ObsoleteFrom = 0;
  std::int16_t Ind1ObsoleteTo = 0;
  std::string Ind1Values;
  std::int16_t Ind2ObsoleteFrom = 0;
  std::int16_t Ind2ObsoleteTo = 0;
  std::string Ind2Values;
  std::int16_t SfdObsoleteFrom = 0;
  std::int16_t SfdObsoleteTo = 0;
  std::string Subfields;  // triples: code, repeatability, mark
  std::vector<SfdOrderGroup> SfdOrder;
  std::vector<ObsoleteSpan> ObsoleteSpans;
  std::int16_t SfdOrderLast = 0;
  std::int16_t SfdOrderMax = 0;
  std::int16_t ObsoleteSpanLast = 0;
  std::string SfdOrderMarked;
  std::string MandatorySubfields;
  std::string Formats;
};

struct ObsoleteEntry {
  std::string Key;
  std::string Date;
  std::string Formats;
};

struct FieldOrderRange {
  std::string Begin;   // 3 characters
  std::string End;     // 3 characters
  std::string Method;  // 1 character
};

struct ConfigTags {
  std::string RecordType;  // "B", "A" or "H"
  std::int16_t FfdLast = 0;
  std::int16_t FfdMax = 0;
  std::int16_t VfdLast = 0;
  std::int16_t VfdMax = 0;
  std::int16_t ObsoleteLast = 0;
  std::int16_t ObsoleteMax = 0;
  std::int16_t ExtendedFieldOrderLast = -1;
  std::array<TagRange, 4> FfdPointer{};   // 000, 006, 007, 008
  std::array<TagRange, 10> VfdPointer{};  // one per hundred of tags
  std::string MandatoryFields;
  std::string FieldOrder;  // 10 characters, one method letter per hundred
  std::vector<FieldOrderRange> ExtendedFieldOrder;
  std::vector<FfdEntry> Ffd{1};
  std::vector<VfdEntry> Vfd{1};
  std::vector<ObsoleteEntry> Obsolete{1};
};

// One URL pattern exempt from testing.
struct UrlNotToTest {
  std::string RecordType;  // 1 character: "B", "A" or "H"
  std::int16_t MatchKind = 0;  // 0 equal, 1 begins with, 2 ends with, 3 contains
  std::int16_t PatternLength = 0;
  std::string Pattern;  // upper case, without the asterisks
};

// One diacritic (or one combination of diacritics) with the base characters it may stand on.
struct DiacriticEntry {
  std::string Diacritic;       // octets in the output character set
  std::string Name;
  std::string BaseCharacters;  // " " + tokens separated by blanks + " "
  bool PairFlag = false;
  bool FirstHalf = false;
  bool SecondHalf = false;
  // A single diacritic: the canonical combining class of its character (by its UCS code, in
  // either character set). A combination: its diacritics in canonical order (stable by class).
  std::int16_t CombiningClass = 0;
  std::string Canonical;
};
