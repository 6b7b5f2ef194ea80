// The order of a loaded record's fields follows from the record string alone: a written record
// loads again with its fields in the same order, and a second write equals the first. Each case
// is the smallest record that showed one way the order came from something else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "record_test_support.h"

namespace {

using marc_test::IsoField;
using marc_test::isoRecord;

const std::string kAuthorityLeader = "00000nz  a2200000n  4500";

// The live fields in list order, one line each.
std::string reloadOrderFields(Utf8MarcRecordClass& r) {
  std::string out;
  // A field without text is not written.
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true))
    if (!r.FldText().empty()) out += r.FldTag() + r.FldInd() + r.FldText() + "\n";
  return out;
}

// Every live field whose text holds a terminator, or whose keys are not those of its text as the
// record holds it, one line each.
std::string fieldsKeyedOtherwiseOrCut(Utf8MarcRecordClass& r) {
  std::string out;
  const auto& entries = r.FieldEntries();
  for (std::int16_t i = r.FldFirst(); i >= 0; i = entries[static_cast<std::size_t>(i)].NextFld) {
    const Utf8MarcRecordClass::FldEntry& f = entries[static_cast<std::size_t>(i)];
    if (f.Deleted) continue;
    r.setFldPointer(i);
    const std::string text = r.FldText();
    if (r.FldOrderKey(f.Tag, f.Indicators, text) != f.OrderKey + f.OrderKey6 ||
        text.find_first_of("\x1E\x1D") != std::string::npos)
      out += f.Tag + text + "\n";
  }
  return out;
}

struct ReloadOrderCase {
  const char* name;
  std::string record;
  const char* set;           // input set declared; output the same, but "U" after "M" (translated),
                             // or "in>out"
  std::string firstFields;   // the fields of the first load, one line each ($ for the delimiter)
};

std::string withDelimiters(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// A record string whose directory entry of the field `index` gives the length `length`.
std::string withFieldLength(std::string record, std::size_t index, std::size_t length) {
  const std::string digits = std::to_string(10000 + length).substr(1);
  record.replace(24 + 12 * index + 3, 4, digits);
  return record;
}

}  // namespace

TEST(ReloadOrder, AWrittenRecordLoadsInTheOrderOfTheFirstLoad) {
  const std::string book = marc_test::kBookLeader;
  const std::string book8 = marc_test::kBookLeader8Bit;
  const ReloadOrderCase cases[] = {
      // The 880's key read the empty $t that the load does not keep (a 700 with $t sorts apart).
      {"a key that read an empty last subfield",
       isoRecord(book, {{"001", "1"}, {"700", "1 $aA."}, {"700", "1 $aB.$tWork."}, {"880", "1 $6700-01$aX$t"}}), "U",
       "0011\n7001 $aA.\n8801 $6700-01$aX\n7001 $aB.$tWork.\n"},
      // The 650 _7 key reads $2: the source is kept without its blanks.
      {"a key that read the blanks around a subfield",
       isoRecord(book, {{"001", "1"}, {"650", " 7$aA$2 mesh "}, {"650", " 7$aB$2lcsh"}}), "U",
       "0011\n650 7$aB$2lcsh\n650 7$aA$2mesh\n"},
      // The 400's key reads the heading before $w; the order rules put $w first.
      {"a key that read subfields the order rules move",
       isoRecord(kAuthorityLeader, {{"001", "1"}, {"100", "1 $aSmith"}, {"400", "1 $aSmith$wa$xZ"}, {"400", "1 $wa$aSmith$xM"}}),
       "U", "0011\n1001 $aSmith\n4001 $wa$aSmith$xM\n4001 $wa$aSmith$xZ\n"},
      // The first subfield is kept without text only while it stays first.
      {"an empty first subfield that an order rule moves",
       isoRecord(book, {{"001", "1"}, {"245", "10$aT"}, {"260", "  $a$6880-02$aArmash"}, {"880", "  $6260-02$aX"}}), "U",
       "0011\n24510$aT\n260  $6880-02$aArmash\n880  $6260-02$aX\n"},
      // The 245's length runs over the 500: the field ends at its terminator.
      {"a directory length over later fields",
       withFieldLength(isoRecord(book, {{"001", "1"}, {"245", "10$aTitle"}, {"500", "  $aNote"}}), 1, 19), "U",
       "0011\n24510$aTitle\n500  $aNote\n"},
      // Record terminators within the data: each is left out of its field, the text after it kept.
      {"fields holding record terminators",
       isoRecord(book, {{"001", "1"}, {"245", "10$aA\x1D" "x"}, {"500", "  $aB\x1D" "y"}}), "U",
       "0011\n24510$aAx\n500  $aBy\n"},
      // The translation of the loaded text makes the 650's key that of the next one, whose link is
      // lower: it stands after it, as a load of the translated text puts it.
      {"a key that the load's translation changes",
       isoRecord(book8, {{"001", "1"}, {"650", " 7$6880-05$aF$2\x1B(Bx"}, {"650", " 7$6880-01$aX$2x"}}), "M",
       "0011\n650 7$6880-01$aX$2x\n650 7$6880-05$aF$2x\n"},
      // A UTF-8 text that the translation into an 8-bit set leaves as it is, but whose escape keys
      // otherwise there: it stands where a load of the written record puts it.
      {"a key that reads an escape otherwise in the output set",
       isoRecord(kAuthorityLeader, {{"001", "1"}, {"500", "  $a0\x1B(S9"}, {"500", "  $a0A"}}), "U>V",
       "0011\n500  $a0A\n500  $a0\x1B(S9\n"},
  };
  for (const ReloadOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass first;
    Utf8MarcRecordClass second;
    const std::string set = c.set;
    const std::string in = set.substr(0, 1);
    const std::string out = set.size() > 2 ? set.substr(2) : in == "M" ? "U" : in;
    for (Utf8MarcRecordClass* r : {&first, &second}) {
      r->setCharacterSetIn(in);
      r->setCharacterSetOut(out);
    }
    first.setMarcRecordIn(c.record);
    ASSERT_EQ(first.IsMarcErrorText(), "");
    EXPECT_EQ(reloadOrderFields(first), withDelimiters(c.firstFields));
    EXPECT_EQ(fieldsKeyedOtherwiseOrCut(first), "");
    const std::string written = first.MarcRecordOut();
    second.setMarcRecordIn(written);
    EXPECT_EQ(reloadOrderFields(second), reloadOrderFields(first));
    EXPECT_EQ(second.MarcRecordOut(), written);
  }
}

// The inputs the record_roundtrip fuzz target found (its seeds) hold the same property.
TEST(ReloadOrder, FuzzSeedsLoadInTheOrderOfTheFirstLoad) {
  const std::filesystem::path seeds = std::filesystem::path(CORVEX_FIXTURES_DIR) / "../../fuzz/seeds/record_roundtrip";
  std::size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Utf8MarcRecordClass first;
    Utf8MarcRecordClass second;
    first.setMarcRecordIn(text.str());
    const std::string written = first.MarcRecordOut();
    EXPECT_EQ(fieldsKeyedOtherwiseOrCut(first), "");
    second.setMarcRecordIn(written);
    EXPECT_EQ(reloadOrderFields(second), reloadOrderFields(first));
    EXPECT_EQ(second.MarcRecordOut(), written);
    ++read;
  }
  EXPECT_GE(read, 1u);
}
