// Records whose directory is one octet off a field, or whose field holds a terminator: every
// field's text is loaded, written in every set and to MARCXML, and the damage is named.
#include <gtest/gtest.h>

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

constexpr const char* kLongEntry = "does not end with end-of-field character";
constexpr const char* kAfterTerminator = "begins with the end-of-field character of the field before it";
constexpr const char* kIntoItsField = "begins one octet into its field";
constexpr const char* kPastTheData = "runs past the end of the record data";
constexpr const char* kWithin = "holds end-of-field character within the field";

struct DamagedCase {
  std::string name;
  std::string record;
  std::vector<IsoField> fields;                        // as loaded ($ for the delimiter)
  std::vector<std::pair<std::size_t, std::string>> faults;  // entry index and phrase
};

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
      // Its text as stored begins after the first link and holds one to its own tag: an 880, as
      // the written record loads it.
      {"terminator_in_a_control_field_before_a_link", marc_test::isoRecord(marc_test::kBookLeader8Bit, kStrayBeforeALink),
       {{"001", "ft4"}, {"245", "10$aTitle."}, {"880", "  $6abc$6005-01"}},
       {{1, kWithin}}},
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

class DamagedDirectoryLoad : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedDirectoryLoad, EveryFieldIsReadWrittenAndTheDamageNamed) {
  const DamagedCase& c = GetParam();
  std::string faults;
  for (const auto& [entry, phrase] : c.faults)
    faults += (faults.empty() ? "Field " : "; field ") + c.record.substr(24 + 12 * entry, 3) + " (directory entry " +
              c.record.substr(24 + 12 * entry, 12) + ") " + phrase;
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
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDirectoryLoad, ::testing::ValuesIn(damagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

}  // namespace
