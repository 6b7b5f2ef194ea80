// A load that converts into UTF-8 stores most fields once, already converted; it must leave the
// object exactly as a load in the input set followed by the whole-record retranslation does.
#include <gtest/gtest.h>

#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "record_test_support.h"

namespace {

using marc_test::sampleRecords;
using marc_test::sf;

// Left-pads the decimal form of value with zeros to width characters, so digits(42, 5) gives
// "00042"; the directory and leader fields below are fixed-width numbers.
std::string digits(std::size_t value, int width) {
  std::string s = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// A record string from a leader and (tag, indicators + text) pairs, texts taken as they are.
std::string recordOf(std::string leader, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory;
  std::string data;
  for (const auto& [tag, text] : fields) {
    // Each directory entry is 12 characters: the 3-character tag, the field length as 4 digits
    // counting the 0x1E terminator appended next, and the field's start as 5 digits, an offset
    // into the data built so far.
    directory += tag + digits(text.size() + 1, 4) + digits(data.size(), 5);
    data += text + "\x1E";
  }
  // The base address counts the 24-character leader, the directory and its terminator; with two
  // fields the directory is 24 characters, so base is 24 + 24 + 1 = 49.
  const std::size_t base = 24 + directory.size() + 1;
  // Leader positions 12 to 16 take the base address; the rest of the given leader is kept as
  // passed.
  leader.replace(12, 5, digits(base, 5));
  std::string out = leader + directory + "\x1E" + data + "\x1D";
  // The record length goes into positions 0 to 4 only after the whole string, with its 0x1D
  // terminator, is built, so it counts every byte.
  out.replace(0, 5, digits(out.size(), 5));
  return out;
}

// Records whose fields take every branch: texts that convert or not, nonfiling indicators that
// fall, blanks and empty subfields, subfields out of order, keys that read converted texts,
// references, escapes across subfields, linked fields (occurrence numbers written as references)
// and codes beyond ASCII.
std::vector<std::string> craftedRecords() {
  // A 40-blank fixed field, used as the 008 text of both crafted records.
  const std::string f008(40, ' ');
  std::vector<std::string> out;
  out.push_back(recordOf(
      "00000nam  2200000 a 4500",
      {{"001", "ocm0001"},
       {"005", "20200101120000.0"},
       {"008", f008},
       {"066", "  " + sf("$c)2")},
       {"010", "  " + sf("$a  85\xE2" "e  ")},
       {"020", "  " + sf("$a0123456789")},
       {"100", "1 " + sf("$aM\xE2" "uller, J.$d1900-")},
       {"100", "1 " + sf("$d1900-$aSch\xE8" "on, K.")},
       {"245", "14" + sf("$aLe \xE2" "ecole :$bun \xE1" "etude /$cpar X.")},
       {"245", "04" + sf("$aThe cat")},
       {"246", "3 " + sf("$a Caf\xE2" "e $b")},
       {"250", "  " + sf("$a$b2e \xE2" "ed.")},
       {"260", "  " + sf("$aParis :$bSoci\xE2" "et\xE2" "e,$c1990.")},
       {"300", std::string("  ") + "plain text \xE2" "a"},
       {"500", "  " + sf("$aH\x1B" "b2$bO\x1Bs end")},
       {"500", "  " + sf("$aRef &#x00E9; and &#x1F;split")},
       {"500", "  " + sf("$aLead &#x20;blank")},
       {"500", "  " + sf("$atail\xE1\x1B" "b1\x1Bs")},
       {"246", "  " + sf("$aMark before a blank\xE1 $bx")},
       {"505", "0 " + sf("$aOne\x1F\xE1" "two")},
       {"650", " 0" + sf("$aCaf\xE2" "es$xHistory.$2lcsh")},
       {"650", " 7" + sf("$aTh\xE2" "e$2r\xE2" "vm")},
       {"650", " 0" + sf("$xAa$aBb\xE2" "e")},
       {"700", "1 " + sf("$6880-01$aKo\xE2" "e, A.")},
       {"880", "1 " + sf("$6700-01/(2/r$a\x1B(2\x61\x62\x1B(B")},
       {"880", "  " + sf("$6260-02/(2/r$a\x1B(2\x61\x1B(B$c1990.")},
       {"245", "10" + sf("$6245-03$aSelf linked \xE2" "e")},
       {"100", "1 " + sf("$6880-&#x30;4$aLinked by a reference \xE2" "e")},
       {"880", "1 " + sf("$6100-0&#x34;$aLinked back \xE2" "e")},
       {"830", " 4" + sf("$a\xE1" "The series")},
       {"999", "  " + sf("$9\xE2" "e$5DLC")},
       {"CAT", "  " + sf("$aCaf\xE2" "e$b30$lUSM01")},
       {"lkr", "  " + sf("$6880-05$aUP$b\xE2" "e")},
       {"880", "  " + sf("$6lkr-05$aUP$b\xE1" "e")},
       {"SYS", "  " + sf("$6SYS-06$a000123456")}}));
  // A second record with an authority leader ('z' at position 6), with 4XX and 5XX fields carrying
  // $w subfields at the start or the end.
  out.push_back(recordOf("00000nz   2200000n  4500",
                         {{"001", "n0001"},
                          {"008", f008},
                          {"100", "1 " + sf("$aCaf\xE2" "e, A.")},
                          {"400", "1 " + sf("$wnnaa$aCaf\xE2" "e, B.")},
                          {"400", "1 " + sf("$aKaf\xE2" "e, C.$wa")},
                          {"500", "1 " + sf("$aCaf\xE2" "e, D.$wb")},
                          {"130", " 4" + sf("$aThe \xE2" "ecole")},
                          {"670", "  " + sf("$aSource \xE2" "e$bp. 1")}}));
  return out;
}

// Everything a load leaves in the object: entries, slots, flags, forms and the written record.
std::string loadState(Utf8MarcRecordClass& r) {
  // Six flags as 0/1 digits, in a fixed order, then the list of fields whose subfields are out of
  // order, the two character sets and the first-field index; any difference between the two loads
  // shows up in this string.
  std::string out = "flags " + std::to_string(r.MarcRecordModified()) + std::to_string(r.FldsOutOfOrder()) +
                    std::to_string(r.SubfieldsOutOfOrder()) + std::to_string(r.MarcRecordTranslated()) +
                    std::to_string(r.FldOrderChanged()) + std::to_string(r.SfdOrderChanged()) + " [" +
                    r.FldsWithSfdsOutOfOrder() + "] " + r.CharacterSetIn() + r.CharacterSetOut() + " first " +
                    std::to_string(r.FldFirst()) + "\n";
  // Walks the raw entry vector by index, so deleted entries and their links are compared too, not
  // only what the cursor would visit.
  const auto& fields = r.FieldEntries();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    out += std::to_string(i) + " " + f.Tag + "|" + f.Indicators + "|" + f.OrderKey + "|" + f.OrderKey6 + "|" +
           f.DirectoryEntry + "|" + std::to_string(f.IsControl) + std::to_string(f.Changed) +
           std::to_string(f.Deleted) + " " + std::to_string(f.PrevFld) + "," + std::to_string(f.NextFld) + " " +
           std::to_string(f.FirstSfd) + "," + std::to_string(f.LastSfd) + "," + std::to_string(f.SfdHigh) + "\n";
    // SfdHigh is the highest slot index in use, hence the inclusive bound; a value of -1 prints no
    // subfields.
    for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
      const auto& s = f.Subfields[static_cast<std::size_t>(j)];
      const auto& n = s.NormFrom;
      out += "  " + s.Code + "|" + s.Text + "|" + std::to_string(s.PrevSfd) + "," + std::to_string(s.NextSfd) + "|" +
             std::to_string(s.OrderValue1) + "," + std::to_string(s.OrderValue2) + "," + s.OrderPattern + "|" +
             std::to_string(s.Deleted) + "|" + std::to_string(n.Path) + std::to_string(n.Utf8) + n.Set + n.Scheme +
             n.Format + std::to_string(n.HasRaw) + "\n";
    }
  }
  // A second pass through the cursor over live fields only, reading the derived normalized, NACO
  // and sorting forms that depend on the stored texts.
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    out += r.FldTag() + ":";
    // The loop starts only when the field has a first subfield and that subfield is not deleted.
    for (bool sfd = r.SfdMoveFirst() && !r.SfdDeleted(); sfd; sfd = r.SfdMoveNext())
      out += " " + r.SfdCode() + "|" + r.SfdNorm() + "|" + r.SfdNormNaco() + "|" + r.SfdSortingForm(true);
    out += "\n";
  }
  // The written record is appended last, so the output of the two objects must match byte for byte
  // as well.
  return out + r.MarcRecordOut();
}

TEST(ConvertingLoad, StoresWhatTheLoadAndRetranslationStore) {
  // A pair of character-set codes, passed as they are to setCharacterSetIn and setCharacterSetOut.
  struct Path {
    const char* in;
    const char* out;
  };
  std::vector<std::string> records = sampleRecords("ansel-test-records.marc8.mrc");
  // The crafted records follow the sample file's records, so both sets run through every path and
  // setting.
  for (const std::string& r : craftedRecords()) records.push_back(r);
  int compared = 0;
  for (const Path& p : {Path{"M", "U"}, Path{"M", "ULC"}, Path{"V", "U"}, Path{"O", "U"}, Path{"U", "U"}}) {
    // orderTest: 0 order rules ignored, 1 tested and applied, 2 only tested; then the
    // leading numeric subfields kept on a change.
    for (int orderTest = 0; orderTest < 3; ++orderTest) {
      for (const bool keepNumeric : {false, true}) {
        // One object each for the whole sequence, as a batch run uses it.
        Utf8MarcRecordClass once;
        Utf8MarcRecordClass twice;
        // With conversion at load turned off, this object loads in the input set and then
        // retranslates the whole record; the comparison checks the converting load against it.
        Utf8MarcRecordClassTestAccess::SetConvertAtLoad(twice, false);
        // Both objects get identical order settings, so the only difference left between them is
        // the conversion at load.
        for (Utf8MarcRecordClass* r : {&once, &twice}) {
          r->setIgnoreSfdOrder(orderTest == 0);
          r->setTestSubfieldOrder(orderTest == 1);
          r->setTestFieldOrder(orderTest == 1);
          r->setPreserveLeadingNumericSubfields(keepNumeric);
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
          for (Utf8MarcRecordClass* r : {&once, &twice}) {
            // The same two objects take every record in turn, so state that one load leaves behind
            // for the next would also show up as a difference.
            r->setCharacterSetIn(p.in);
            r->setCharacterSetOut(p.out);
            r->setMarcRecordIn(records[i]);
          }
          const std::string context = std::string(p.in) + ">" + p.out + " order " + std::to_string(orderTest) +
                                      " keep " + std::to_string(keepNumeric) + " record " + std::to_string(i);
          ASSERT_EQ(loadState(once), loadState(twice)) << context;
          ++compared;
        }
      }
    }
  }
  // 5 paths times 3 order modes times 2 keep settings times 10 records is 300; the 10 holds only
  // when the sample file yields 8 records besides the 2 crafted ones.
  EXPECT_EQ(compared, 5 * 3 * 2 * 10);
}

}  // namespace
