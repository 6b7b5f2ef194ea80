// Records whose directory is one octet off a field, or whose field holds a terminator: every
// field's text is loaded, written in every set and to MARCXML, and the damage is named.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "iso_record_builder.h"
#include "marc/directory_entry_faults.h"
#include "marc/utf8_marc_record_class.h"
#include "record_test_support.h"

using marc_test::IsoField;

namespace {

const std::vector<IsoField> kFourFields = {
    {"001", "r1"}, {"245", "10$aTitle."}, {"260", "  $aPlace :$bPub,$c2002."}, {"650", " 0$aFantasy."}};
const std::vector<IsoField> kStrayInA500 = {
    {"001", "ft1"}, {"245", "10$aTitle."}, {"500", "  $aPart one\x1E$aPart two."}, {"520", "  $aSummary."}};
const std::vector<IsoField> kStrayIn008 = {
    {"001", "ft3"}, {"008", "201215s2020    xxu  \x1E        000 0 eng d"}, {"245", "10$aTitle."}};
// After the terminator a link to the control field's own tag, behind one to another tag.
const std::vector<IsoField> kStrayBeforeALink = {
    {"001", "ft4"}, {"005", "$6abc\x1E$6005-01"}, {"245", "10$aTitle."}};
// The 001 ends before a link: what follows its terminator is subfield text.
const std::vector<IsoField> kIdBeforeALink = {{"001", "rec1\x1E$6245-01"}, {"245", "10$aTitle."}};
// Each field's indicators differ from the blanks of the field before.
const std::vector<IsoField> kFiveFields = {{"001", "r1"},
                                           {"100", "1 $aAuthor, Alma."},
                                           {"245", "10$aTitle."},
                                           {"260", "  $aPlace :$bPub,$c2002."},
                                           {"650", " 0$aFantasy."}};
// A record terminator inside a field.
const std::vector<IsoField> kRecordEndInAMiddleField = {
    {"001", "rt1"}, {"245", "10$aTitle."}, {"500", "  $aPart one\x1D$aPart two."}, {"520", "  $aSummary."}};
const std::vector<IsoField> kRecordEndInTheLastField = {
    {"001", "rt2"}, {"245", "10$aTitle."}, {"500", "  $aPart one\x1D$aPart two."}};

constexpr const char* kLongEntry = "does not end with end-of-field character";
constexpr const char* kAfterTerminator = "begins with the end-of-field character of the field before it";
constexpr const char* kIntoItsField = "begins one octet into its field";
constexpr const char* kPastTheData = "runs past the end of the record data";
constexpr const char* kWithin = "holds end-of-field character within the field";
constexpr const char* kTwoInto = "begins 2 octets into its field";
constexpr const char* kTwoBefore = "begins 2 octets before its field, on the end of the field before it";
constexpr const char* kThreeBefore = "begins 3 octets before its field, on the end of the field before it";
constexpr const char* kRecordEndWithin = "holds end-of-record character within the field";
constexpr const char* kLeftOut = "ends at end-of-field character within the field, the subfield text after it left out";
constexpr const char* kLeftToAnother = "runs into another field's octets, which that field keeps";

struct DamagedCase {
  std::string name;
  std::string record;
  std::vector<IsoField> fields;                        // as loaded ($ for the delimiter)
  std::vector<std::pair<std::size_t, std::string>> faults;  // entry index (kRecordFault: the record's) and phrase
};

constexpr std::size_t kRecordFault = static_cast<std::size_t>(-1);

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// The 245's entry runs over the 500 behind it: the 245 ends at its own terminator.
std::string entryOverTheNextField() {
  std::string s = marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"001", "ft2"}, {"245", "10$aTitle."}, {"500", "  $aNote."}});
  s.replace(36 + 3, 4, "0021");  // 11 octets of the 245 and 10 of the 500
  return s;
}

std::vector<DamagedCase> damagedCases() {
  const auto off = [](std::size_t which, int delta) {
    return marc_test::isoRecordWithLengthOff(marc_test::kBookLeader8Bit, kFourFields, which, delta);
  };
  const auto entryOff = [](std::size_t which, int delta, int shift) {
    return marc_test::isoRecordWithEntryOff(marc_test::kBookLeader8Bit, kFiveFields, which, delta, shift);
  };
  std::vector<DamagedCase> cases = {
      // One octet more in the field than its entry gives: the later entries start on its terminator.
      {"long_first", off(0, -1), kFourFields, {{0, kLongEntry}, {1, kAfterTerminator}, {2, kAfterTerminator}, {3, kAfterTerminator}}},
      {"long_middle", off(1, -1), kFourFields, {{1, kLongEntry}, {2, kAfterTerminator}, {3, kAfterTerminator}}},
      {"long_last", off(3, -1), kFourFields, {{3, kLongEntry}}},
      // One octet less: the later entries start one octet into their fields.
      {"short_first", off(0, 1), kFourFields, {{0, kLongEntry}, {1, kIntoItsField}, {2, kIntoItsField}, {3, kIntoItsField}}},
      {"short_middle", off(1, 1), kFourFields, {{1, kLongEntry}, {2, kIntoItsField}, {3, kIntoItsField}}},
      {"short_last", off(3, 1), kFourFields, {{3, kPastTheData}}},
      // A terminator inside a field, no other span behind it: the text after it is kept.
      {"terminator_in_a_data_field", marc_test::isoRecord(marc_test::kBookLeader8Bit, kStrayInA500),
       {{"001", "ft1"}, {"245", "10$aTitle."}, {"500", "  $aPart one$aPart two."}, {"520", "  $aSummary."}},
       {{2, kWithin}}},
      // In a control field it reads as a blank: the later positions stay where they were.
      {"terminator_in_a_control_field", marc_test::isoRecord(marc_test::kBookLeader8Bit, kStrayIn008),
       {{"001", "ft3"}, {"008", "201215s2020    xxu           000 0 eng d"}, {"245", "10$aTitle."}},
       {{1, kWithin}}},
      // A control field takes in no subfield text: it ends at the terminator, the rest left out.
      {"terminator_in_a_control_field_before_a_link", marc_test::isoRecord(marc_test::kBookLeader8Bit, kStrayBeforeALink),
       {{"001", "ft4"}, {"005", "abc"}, {"245", "10$aTitle."}},
       {{1, kLeftOut}}},
      {"terminator_in_the_001_before_a_link", marc_test::isoRecord(marc_test::kBookLeader8Bit, kIdBeforeALink),
       {{"001", "rec1"}, {"245", "10$aTitle."}}, {{0, kLeftOut}}},
      // An entry two octets over its field, the later ones starting two octets late: the field
      // ends at its terminator and takes in none of the next field's octets, which the later
      // fields are read from.
      {"short_by_two_first", entryOff(0, 2, 2), kFiveFields,
       {{0, kLongEntry}, {1, kTwoInto}, {2, kTwoInto}, {3, kTwoInto}, {4, kTwoInto}}},
      {"short_by_two_middle", entryOff(1, 2, 2), kFiveFields, {{1, kLongEntry}, {2, kTwoInto}, {3, kTwoInto}, {4, kTwoInto}}},
      // Two octets over, the later ones one octet late: the octet after the terminator is the
      // next field's only.
      {"short_by_two_later_one_late_first", entryOff(0, 2, 1), kFiveFields,
       {{0, kLongEntry}, {1, kIntoItsField}, {2, kIntoItsField}, {3, kIntoItsField}, {4, kIntoItsField}}},
      {"short_by_two_later_one_late_middle", entryOff(1, 2, 1), kFiveFields,
       {{1, kLongEntry}, {2, kIntoItsField}, {3, kIntoItsField}, {4, kIntoItsField}}},
      // Two and three octets more in the field than its entry gives: the field keeps its last
      // octets, the later entries start on them and are read from the octet after its terminator.
      {"long_by_two_middle", entryOff(1, -2, -2), kFiveFields, {{1, kLongEntry}, {2, kTwoBefore}, {3, kTwoBefore}, {4, kTwoBefore}}},
      {"long_by_three_middle", entryOff(2, -3, -3), kFiveFields, {{2, kLongEntry}, {3, kThreeBefore}, {4, kThreeBefore}}},
      // A record terminator inside a field: left out, the text after it kept.
      {"record_terminator_in_a_middle_field", marc_test::isoRecord(marc_test::kBookLeader8Bit, kRecordEndInAMiddleField),
       {{"001", "rt1"}, {"245", "10$aTitle."}, {"500", "  $aPart one$aPart two."}, {"520", "  $aSummary."}},
       {{2, kRecordEndWithin}}},
      {"record_terminator_in_the_last_field", marc_test::isoRecord(marc_test::kBookLeader8Bit, kRecordEndInTheLastField),
       {{"001", "rt2"}, {"245", "10$aTitle."}, {"500", "  $aPart one$aPart two."}}, {{2, kRecordEndWithin}}},
      // The text after the terminator is the next field's: the field ends there, nothing lost.
      {"terminator_with_a_span_behind_it", entryOverTheNextField(),
       {{"001", "ft2"}, {"245", "10$aTitle."}, {"500", "  $aNote."}}, {}},
  };
  return cases;
}

std::string withDollars(std::string text) {
  for (char& c : text)
    if (c == '\x1F') c = '$';
  return text;
}

std::vector<IsoField> fieldsAsLoaded(Utf8MarcRecordClass& r) {
  std::vector<IsoField> out;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true))
    out.push_back({r.FldTag(), r.FldInd() + withDollars(r.FldText())});
  return out;
}

std::string fieldsText(const std::vector<IsoField>& fields) {
  std::string out;
  for (const IsoField& f : fields) out += f.tag + "|" + f.data + "\n";
  return out;
}

// The MARCXML elements of a field as "$" text: control text, or the indicators and each subfield.
std::vector<std::string> xmlPieces(const IsoField& f) {
  if (f.tag.compare(0, 2, "00") == 0) return {"<marc:controlfield tag=\"" + f.tag + "\">" + f.data + "</marc:controlfield>"};
  std::vector<std::string> out = {"<marc:datafield tag=\"" + f.tag + "\" ind1=\"" + f.data.substr(0, 1) + "\" ind2=\"" +
                                  f.data.substr(1, 1) + "\">"};
  const std::string text = f.data.substr(2);
  for (std::size_t at = text.find('$'); at != std::string::npos;) {
    const std::size_t next = text.find('$', at + 1);
    out.push_back("<marc:subfield code=\"" + text.substr(at + 1, 1) + "\">" +
                  text.substr(at + 2, (next == std::string::npos ? text.size() : next) - at - 2) + "</marc:subfield>");
    at = next;
  }
  return out;
}

// Loads the case's record in every pairing of sets, in bulk and field by field: the fields and
// the faults are the case's; `more` looks at each load further (given the output set).
template <typename More>
void expectEveryLoad(const DamagedCase& c, More more) {
  std::string faults;
  for (const auto& [entry, phrase] : c.faults) {
    if (entry == kRecordFault)
      faults += (faults.empty() ? "Record " : "; record ") + phrase;
    else
      faults += (faults.empty() ? "Field " : "; field ") + c.record.substr(24 + 12 * entry, 3) + " (directory entry " +
                c.record.substr(24 + 12 * entry, 12) + ") " + phrase;
  }
  const char* const sets[] = {"M", "O", "V", "U"};
  for (const bool bulk : {true, false}) {
    for (const char* in : sets) {
      for (const char* out : sets) {
        SCOPED_TRACE(std::string(bulk ? "bulk " : "field by field ") + in + " to " + out);
        Utf8MarcRecordClass r;
        Utf8MarcRecordClassTestAccess::SetBulkLoad(r, bulk);
        r.setCharacterSetIn(in);
        r.setCharacterSetOut(out);
        r.setMarcRecordIn(c.record);
        ASSERT_EQ(r.IsMarcErrorText(), "");
        EXPECT_EQ(fieldsText(fieldsAsLoaded(r)), fieldsText(c.fields));
        EXPECT_EQ(DirectoryEntryFaults(r), faults);
        more(r, out);
      }
    }
  }
}

class DamagedDirectoryLoad : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedDirectoryLoad, EveryFieldIsReadWrittenAndTheDamageNamed) {
  const DamagedCase& c = GetParam();
  expectEveryLoad(c, [&c](Utf8MarcRecordClass& r, const char* out) {
    // Written and loaded again in the same set: the same fields, and a sound directory.
    Utf8MarcRecordClass again;
    again.setCharacterSetIn(out);
    again.setCharacterSetOut(out);
    again.setMarcRecordIn(r.MarcRecordOut());
    EXPECT_EQ(fieldsText(fieldsAsLoaded(again)), fieldsText(c.fields));
    EXPECT_EQ(DirectoryEntryFaults(again), "");

    const std::string xml = r.XMLRecordOut(0);
    for (const IsoField& f : c.fields)
      for (const std::string& piece : xmlPieces(f)) EXPECT_NE(xml.find(piece), std::string::npos) << piece;
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDirectoryLoad, ::testing::ValuesIn(damagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Short fields (one to three octets, or indicators only) beside a damaged entry, at the first
// field and at a middle one: no octet is read into two fields, and each field keeps its own.
const std::vector<IsoField> kIdBeforeAOneOctetSource = {
    {"001", "cn0042"}, {"003", "X"}, {"005", "20240101120000.0"}, {"245", "10$aTitle."}};
const std::vector<IsoField> kIdBeforeAThreeOctetSource = {
    {"001", "cn0042"}, {"003", "XYZ"}, {"005", "20240101120000.0"}, {"245", "10$aTitle."}};

std::vector<IsoField> after260(const IsoField& field) {
  return {{"001", "r1"}, {"245", "10$aTitle."}, {"260", "  $aPlace :$bPub,$c1994."}, field, {"650", " 0$aDogs."}};
}

// The fields as the load gives them: a data field shorter than its indicators has them filled
// with blanks.
std::vector<IsoField> asLoaded(std::vector<IsoField> fields) {
  for (IsoField& f : fields)
    if (f.tag.compare(0, 2, "00") != 0 && f.data.size() < 2) f.data.resize(2, ' ');
  return fields;
}

std::vector<DamagedCase> shortFieldCases() {
  const auto lengthOff = [](const std::vector<IsoField>& fields, std::size_t which, int delta) {
    return marc_test::isoRecordWithLengthOff(marc_test::kBookLeader8Bit, fields, which, delta);
  };
  const auto entryOff = [](const std::vector<IsoField>& fields, std::size_t which, int delta, int shift) {
    return marc_test::isoRecordWithEntryOff(marc_test::kBookLeader8Bit, fields, which, delta, shift);
  };
  // A 003 entry starting two octets before its field, one octet after the 001's, which is as
  // long as that entry; the 001's entry one octet over: the 001, at the data's first octet,
  // keeps its field, and the 003 is read from its own.
  const std::vector<IsoField> idBeforeTwoOctets = {{"001", "ab"}, {"003", "cd"}, {"005", "33"}, {"245", "10$aT."}};
  std::string sourceOverTheId = marc_test::isoRecord(marc_test::kBookLeader8Bit, idBeforeTwoOctets);
  sourceOverTheId.replace(24 + 3, 4, "0004");
  sourceOverTheId.replace(24 + 12 + 7, 5, "00001");
  // Two entries whose lengths are swapped, each the length of the other's field: each keeps its
  // own field, which it reads from its start.
  const std::vector<IsoField> swapped = {{"001", "id"}, {"003", "x"}, {"005", "yz"}, {"245", "10$aT."}};
  std::string swappedLengths = marc_test::isoRecord(marc_test::kBookLeader8Bit, swapped);
  swappedLengths.replace(24 + 12 + 3, 4, "0003");
  swappedLengths.replace(24 + 24 + 3, 4, "0002");
  // Three entries of one span over three fields: each takes one, in the order of the data.
  const std::vector<IsoField> oneSpan = {{"001", "id1"}, {"500", "  $ax"}, {"500", "  $ay"}};
  std::string threeOfOneSpan = marc_test::isoRecord(marc_test::kBookLeader8Bit, oneSpan);
  for (std::size_t e = 0; e < 3; ++e) threeOfOneSpan.replace(24 + 12 * e + 3, 9, "001600000");
  const std::vector<IsoField> oneLate = {{"001", "3"}, {"005", "323"}, {"245", "10$aTitle."}};
  std::string firstOneLate = marc_test::isoRecord(marc_test::kBookLeader8Bit, oneLate);
  firstOneLate.replace(24 + 7, 5, "00001");
  // The 245's entry lies on the sound 500 behind it, with another length: the 245 reads none of
  // the 500's octets.
  const std::vector<IsoField> onASoundField = {{"001", "r1"}, {"245", "10$aTitle."}, {"500", "  $aNote."}};
  std::string onSound = marc_test::isoRecord(marc_test::kBookLeader8Bit, onASoundField);
  onSound.replace(24 + 12 + 3, 9, "000900014");
  std::vector<DamagedCase> cases = {
      // A one-octet 001 whose entry starts one octet late, before a 005 of three octets.
      {"first_field_one_octet_late", firstOneLate, oneLate, {{0, kIntoItsField}}},
      {"a_later_entry_shifted_onto_the_001", sourceOverTheId, idBeforeTwoOctets, {{0, kLongEntry}, {1, kTwoBefore}}},
      {"three_entries_of_one_span", threeOfOneSpan, oneSpan, {}},
      {"two_entries_with_swapped_lengths", swappedLengths, swapped, {{1, kLongEntry}, {2, kLongEntry}}},
      // An 001 entry two or three octets over, before an 003 of one or three octets, the later
      // entries one or two octets late.
      {"id_two_over_a_one_octet_003", entryOff(kIdBeforeAOneOctetSource, 0, 2, 1), kIdBeforeAOneOctetSource,
       {{1, kIntoItsField}, {2, kIntoItsField}, {3, kIntoItsField}}},
      {"id_two_over_a_one_octet_003_later_two_late", entryOff(kIdBeforeAOneOctetSource, 0, 2, 2),
       kIdBeforeAOneOctetSource, {{1, kTwoInto}, {2, kTwoInto}, {3, kTwoInto}}},
      {"id_three_over_a_three_octet_003", entryOff(kIdBeforeAThreeOctetSource, 0, 3, 2), kIdBeforeAThreeOctetSource,
       {{0, kLongEntry}, {1, kTwoInto}, {2, kTwoInto}, {3, kTwoInto}}},
      // A 260 one or two octets over, or under, before a field of one or two octets without
      // indicators or of indicators only.
      {"one_octet_field_after_a_260_one_over", lengthOff(after260({"500", "x"}), 2, 1), asLoaded(after260({"500", "x"})),
       {{2, kLongEntry}, {3, kIntoItsField}, {4, kIntoItsField}}},
      {"two_octet_field_after_a_260_two_over", lengthOff(after260({"500", "xy"}), 2, 2), after260({"500", "xy"}),
       {{2, kLongEntry}, {3, kTwoInto}, {4, kTwoInto}}},
      {"indicators_only_after_a_260_two_over", lengthOff(after260({"590", "  "}), 2, 2), after260({"590", "  "}),
       {{2, kLongEntry}, {3, kTwoInto}, {4, kTwoInto}}},
      {"one_octet_field_after_a_260_two_under", lengthOff(after260({"500", "x"}), 2, -2), asLoaded(after260({"500", "x"})),
       {{2, kLongEntry}, {3, kTwoBefore}, {4, kTwoBefore}}},
      {"indicators_only_after_a_260_one_under", lengthOff(after260({"590", "  "}), 2, -1), after260({"590", "  "}),
       {{2, kLongEntry}, {3, kAfterTerminator}, {4, kAfterTerminator}}},
      {"entry_on_a_sound_field", onSound, {{"001", "r1"}, {"245", "  "}, {"500", "  $aNote."}},
       {{1, std::string(kLongEntry) + " and " + kLeftToAnother}}},
      // A record terminator in the control number is left out; in a field of positions it is a
      // blank.
      {"record_terminator_in_the_001", marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"001", "m0\x1D" "011"},
                                                                                       {"005", "2024\x1D" "0101120000.0"},
                                                                                       {"245", "10$aTitle."}}),
       {{"001", "m0011"}, {"005", "2024 0101120000.0"}, {"245", "10$aTitle."}},
       {{0, kRecordEndWithin}, {1, kRecordEndWithin}}},
  };
  // Short control fields whose first entry is one to three octets over, every later start
  // following: the 001 keeps its own start and field, which no later entry takes. An entry that
  // ends on the next field's terminator is not named: that field keeps its text.
  const std::vector<std::pair<std::string, std::vector<IsoField>>> shortControlFields = {
      {"001_1_003_321", {{"001", "1"}, {"003", "321"}, {"006", "a"}, {"245", "10$aTitle."}}},
      {"001_a_005_2b2", {{"001", "a"}, {"005", "2b2"}, {"007", "c"}, {"245", "10$aTitle."}}},
      {"001_1_005_333", {{"001", "1"}, {"005", "333"}, {"007", "4"}, {"245", "10$aTitle."}}},
      {"001_1b_003_1c23", {{"001", "1b"}, {"003", "1c23"}, {"006", "x"}, {"245", "10$aTitle."}}},
      {"001_a_250", {{"001", "a"}, {"003", "b"}, {"245", "10$aTitle."}, {"250", "1 $x500"}}},
  };
  for (const auto& [name, fields] : shortControlFields) {
    for (int over = 1; over <= 3; ++over) {
      const std::string into = over == 1 ? kIntoItsField : "begins " + std::to_string(over) + " octets into its field";
      DamagedCase c{"first_entry_over_by_" + std::to_string(over) + "_" + name, lengthOff(fields, 0, over), fields,
                    {{0, kLongEntry}, {1, into}, {2, into}, {3, into}}};
      if (static_cast<std::size_t>(over) == fields[1].data.size() + 1) c.faults.erase(c.faults.begin());
      cases.push_back(std::move(c));
    }
  }
  // A one- or two-character 001 whose entry's length reads 0 (two or three under), every later
  // start following, so that the next entry starts at the data's first octet too: the 001 keeps
  // that field and the next entry is read from its own. With the later starts in place, and
  // with a length of 1, the 001 is read as well.
  for (const std::string id : {"7", "12"}) {
    for (const IsoField& next : {IsoField{"003", "XYZ"}, IsoField{"005", "20200101000000.0"}, IsoField{"245", "10$aA title."}}) {
      std::vector<IsoField> fields = {{"001", id}, next};
      if (next.tag != "245") fields.push_back({"245", "10$aA title."});
      fields.push_back({"650", " 0$aDogs."});
      const int under = static_cast<int>(id.size()) + 1;
      const std::string zero = "has length 0, which does not match its field of " + std::to_string(under) + " octets";
      const std::string before = "begins " + std::to_string(under) + " octets before its field, on the end of the field before it";
      DamagedCase c{"first_entry_length_zero_001_" + id + "_" + next.tag, lengthOff(fields, 0, -under), fields, {{0, zero}}};
      for (std::size_t i = 1; i < fields.size(); ++i) c.faults.push_back({i, before});
      cases.push_back(std::move(c));
      if (next.tag != "003") continue;
      cases.push_back({"first_entry_length_zero_later_starts_in_place_001_" + id, entryOff(fields, 0, -under, 0), fields, {{0, zero}}});
      DamagedCase one{"first_entry_length_one_001_" + id, lengthOff(fields, 0, 1 - under), fields,
                      {{0, "has length 1, which does not match its field of " + std::to_string(under) + " octets"}}};
      const std::string lateBy = under == 2 ? std::string(kAfterTerminator) : kTwoBefore;
      for (std::size_t i = 1; i < fields.size(); ++i) one.faults.push_back({i, lateBy});
      cases.push_back(std::move(one));
    }
  }
  // A short first entry whose field's terminator is a blank, before a 003 whose entry is sound:
  // the 001 ends where the 003 begins (the blank in its terminator's place), and the 003 keeps
  // its text.
  for (const auto& [id, source] : {std::pair<std::string, std::string>{"ocm12345678", "OCoLC"}, {"7", "XYZ"}}) {
    const std::vector<IsoField> fields = {{"001", id}, {"003", source}, {"245", "10$aA title."}, {"650", " 0$aDogs."}};
    const int under = static_cast<int>(id.size()) + 1;
    for (const int length : {0, 1}) {
      std::string record = entryOff(fields, 0, length - under, 0);
      record[std::stoul(record.substr(12, 5)) + id.size()] = ' ';
      cases.push_back({"first_entry_length_" + std::to_string(length) + "_001_" + id + "_its_terminator_a_blank", record,
                       fields,
                       {{0, "has length " + std::to_string(length) + ", which does not match its field of " +
                                std::to_string(under) + " octets and does not end with end-of-field character"}}});
    }
  }
  // A short first entry whose later starts follow its length, so that a short 003's span ends on
  // the 001's terminator one octet into the data: that span leaves the 001 no text and bounds
  // nothing, and each field keeps its own.
  for (const auto& [id, source] : {std::pair<std::string, std::string>{"18", "X"}, {"123", "XY"}}) {
    const std::vector<IsoField> fields = {{"001", id}, {"003", source}, {"005", "20240101120000.0"}, {"245", "10$aTitle."}};
    const int under = static_cast<int>(id.size());
    const std::string before = "begins " + std::to_string(under) + " octets before its field, on the end of the field before it";
    cases.push_back({"first_entry_length_one_later_starts_following_001_" + id, lengthOff(fields, 0, -under), fields,
                     {{0, "has length 1, which does not match its field of " + std::to_string(under + 1) + " octets"},
                      {1, before},
                      {2, before},
                      {3, before}}});
  }
  // A directory of one 245 entry whose length is no number, and one octet more: that octet is no
  // entry and names no field. The 245's octets are in no field, which is named.
  const std::string directory = std::string("245x08900001") + "1\x1E";
  std::string fragment = "00000nam  2200000 i 4500" + directory + "10\x1F" "aA title.\x1E\x1D";
  fragment.replace(12, 5, std::to_string(100000 + 24 + directory.size()).substr(1));
  fragment.replace(0, 5, std::to_string(100000 + fragment.size()).substr(1));
  cases.push_back({"a_directory_fragment_after_an_entry_of_no_length", fragment, {},
                   {{kRecordFault, "data holds 12 octets in no field, the first at data octet 0"}}});
  // An entry of length 0 or 1 whose start is right, at a field that no other entry reads: a
  // middle 650, and a 001 whose field stands after the 003 and 005 (the directory lists it
  // first). The entry reads that field, and its length is named.
  const std::vector<IsoField> middle = {{"001", "ocm123"}, {"245", "10$aA title."}, {"650", " 0$aDogs."}, {"700", "1 $aName, A."}};
  const std::vector<IsoField> idLast = {{"003", "DLC"}, {"005", "19870312000000.0"}, {"001", "ocm555"}, {"245", "10$aT."}};
  std::string idAfter = marc_test::isoRecord(marc_test::kBookLeader8Bit, idLast);
  idAfter = idAfter.substr(0, 24) + idAfter.substr(48, 12) + idAfter.substr(24, 24) + idAfter.substr(60);
  for (const int length : {0, 1}) {
    const std::string named = "has length " + std::to_string(length) + ", which does not match its field of ";
    cases.push_back({"middle_entry_length_" + std::to_string(length) + "_650", entryOff(middle, 2, length - 10, 0), middle,
                     {{2, named + "10 octets"}}});
    std::string id = idAfter;
    id.replace(24 + 3, 4, "000" + std::to_string(length));
    cases.push_back({"entry_length_" + std::to_string(length) + "_001_after_the_003_and_005", id,
                     {idLast[2], idLast[0], idLast[1], idLast[3]}, {{0, named + "7 octets"}}});
  }
  // A zero-length entry that starts on another entry's field (the 001's) stays without a field,
  // and names nothing: the field terminator it was written with is in no field, as none need be.
  std::string onAnother = marc_test::isoRecord(marc_test::kBookLeader8Bit, {{"001", "rec1"}, {"245", "10$aT."}, {"599", ""}});
  onAnother.replace(24 + 24 + 3, 9, "000000000");
  cases.push_back({"zero_length_entry_on_another_field", onAnother, {{"001", "rec1"}, {"245", "10$aT."}}, {}});
  return cases;
}

class ShortFieldsBesideDamage : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(ShortFieldsBesideDamage, EachFieldKeepsItsOwnOctetsAndTheDamageIsNamed) {
  expectEveryLoad(GetParam(), [](Utf8MarcRecordClass&, const char*) {});
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortFieldsBesideDamage, ::testing::ValuesIn(shortFieldCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A 001 whose entry's length reads 0 or 1, every later start following, where the fields after it
// up to the 245 are as long as it is (one octet shorter with a length of 1): a later span ends on
// the 001's own terminator and reads sound, but the later starts follow the short length, so the
// length is what is damaged and the 001 is read whole.
TEST(ShortFirstEntry, LaterStartsThatFollowItsLengthLeaveTheIdWhole) {
  for (const auto& [length, id] : {std::pair<int, std::string>{0, "   75840215 /ACN/r86"}, {1, "   758402150 /ACN/r86"}}) {
    const std::vector<IsoField> fields = {
        {"001", id}, {"003", "DLC"}, {"005", "19870312000000.0"}, {"245", "10$aA title."}, {"650", " 0$aDogs."}};
    ASSERT_EQ(fields[1].data.size() + fields[2].data.size() + 2 + static_cast<std::size_t>(length), id.size() + 1);
    const std::string record =
        marc_test::isoRecordWithLengthOff(marc_test::kBookLeader8Bit, fields, 0, length - static_cast<int>(id.size() + 1));
    for (const bool bulk : {true, false}) {
      for (const char* set : {"M", "U"}) {
        SCOPED_TRACE(std::to_string(length) + (bulk ? " bulk " : " field by field ") + set);
        Utf8MarcRecordClass r;
        Utf8MarcRecordClassTestAccess::SetBulkLoad(r, bulk);
        r.setCharacterSetIn("M");
        r.setCharacterSetOut(set);
        r.setMarcRecordIn(record);
        ASSERT_TRUE(r.FldFindFirst("001", ""));
        EXPECT_EQ(r.FldText(), id);
        const std::string named = "Field 001 (directory entry 001000" + std::to_string(length) + "00000) has length " +
                                  std::to_string(length) + ", which does not match its field of " +
                                  std::to_string(id.size() + 1) + " octets;";
        EXPECT_EQ(DirectoryEntryFaults(r).substr(0, named.size()), named);
      }
    }
  }
}

}  // namespace

namespace {

// Thousands of entries of one long span over three fields: the 001 stays its own field, the two
// 500s take the others, the entries left over read nothing and are named, and the record writes.
TEST(ManyEntriesOfOneSpan, TheFirstFieldsAreReadAndTheRestNamed) {
  constexpr std::size_t kEntries = 3000;
  std::string directory = "001999900000";
  for (std::size_t e = 1; e < kEntries; ++e) directory += "500999900000";
  const std::string data = "id1\x1E  \x1F" "ax\x1E  \x1F" "ay\x1E";
  std::string record = marc_test::kBookLeader8Bit + directory + "\x1E" + data + "\x1D";
  record.replace(0, 5, std::to_string(record.size()));
  record.replace(12, 5, std::to_string(24 + directory.size() + 1));
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("M");
  r.setMarcRecordIn(record);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  const std::vector<IsoField> fields = fieldsAsLoaded(r);
  ASSERT_EQ(fields.size(), kEntries);
  EXPECT_EQ(fields.front().tag + "|" + fields.front().data, "001|id1");
  std::map<std::string, std::size_t> texts;
  for (std::size_t i = 1; i < fields.size(); ++i) ++texts[fields[i].tag + "|" + fields[i].data];
  EXPECT_EQ(texts, (std::map<std::string, std::size_t>{{"500|  ", kEntries - 3}, {"500|  $ax", 1}, {"500|  $ay", 1}}));
  const std::string faults = DirectoryEntryFaults(r);
  const std::string past = std::string(" (directory entry ") + "500999900000) " + kPastTheData;
  const std::string leftOver = "; field 500" + past + " and " + kLeftToAnother;
  EXPECT_EQ(faults.substr(0, 200), ("Field 001 (directory entry 001999900000) " + std::string(kPastTheData) + "; field 500" +
                                    past + "; field 500" + past + leftOver)
                                       .substr(0, 200));
  EXPECT_EQ(faults.size() - faults.find(leftOver), (kEntries - 3) * leftOver.size());
  std::string written;
  ASSERT_NO_THROW(written = r.MarcRecordOut());
  Utf8MarcRecordClass again;
  again.setCharacterSetIn("M");
  again.setCharacterSetOut("M");
  again.setMarcRecordIn(written);
  const std::vector<IsoField> reloaded = fieldsAsLoaded(again);
  ASSERT_FALSE(reloaded.empty());
  EXPECT_EQ(reloaded.front().data, "id1");
}

}  // namespace
