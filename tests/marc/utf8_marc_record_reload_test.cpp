// A UTF-8 record loaded into an 8-bit output set has its fields decomposed and translated: the
// new subfield texts stored where they stand must leave the object exactly as the replace of
// every changed field does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "iso_record_builder.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "record_test_support.h"
#include "xlat_test_support.h"

namespace {

using marc_test::IsoField;
using marc_test::isoRecord;

// What a load leaves: every member, the fields as the cursor walks them and the written record.
std::string reloadState(Utf8MarcRecordClass& r) {
  std::string out = Utf8MarcRecordClassTestAccess::RawState(r) + r.CharacterSetIn() + r.CharacterSetOut() + "\n";
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    out += r.FldTag() + r.FldInd() + r.FldText() + "\n";
    for (bool sfd = r.SfdMoveFirst(); sfd; sfd = r.SfdMoveNext()) out += "|" + r.SfdCode() + r.SfdText() + "|" + r.SfdNorm();
    out += "\n";
  }
  return out + r.MarcRecordOut();
}

// Loads each record into both objects under the same settings and compares.
class ReloadPair {
 public:
  ReloadPair() { Utf8MarcRecordClassTestAccess::SetReplaceTextsInPlace(replaced_, false); }
  void settings(const std::string& out, int order, bool keepNumeric) {
    for (Utf8MarcRecordClass* r : {&inPlace_, &replaced_}) {
      r->setCharacterSetIn("M");
      r->setCharacterSetOut(out);
      r->setIgnoreSfdOrder(order == 0);
      r->setTestSubfieldOrder(order == 1);
      r->setTestFieldOrder(order != 2);
      r->setPreserveLeadingNumericSubfields(keepNumeric);
    }
  }
  ::testing::AssertionResult load(const std::string& record) {
    for (Utf8MarcRecordClass* r : {&inPlace_, &replaced_}) r->setMarcRecordIn(record);
    const std::string a = reloadState(inPlace_);
    const std::string b = reloadState(replaced_);
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "record:\n" << record << "\nin place:\n" << a << "\nreplaced:\n" << b;
  }

 private:
  Utf8MarcRecordClass inPlace_;
  Utf8MarcRecordClass replaced_;
};

TEST(ReloadIntoMarc8, TextsStoredInPlaceAsTheReplaceStoresThem) {
  std::mt19937 rng(8282);
  const char* tags[] = {"001", "005", "008", "010", "020", "041", "066", "100", "245", "245",
                        "246", "250", "260", "300", "490", "500", "505", "600", "650", "650",
                        "654", "700", "710", "830", "880", "999", "CAT", "lkr"};
  const char* codes = "aaabbcdhklnptvxyz02356\xC3 ";
  const char* pieces[] = {"Text", " ", "a", "e", ".", ",", "\xC3\xA9", "e\xCC\x81", "\xCC\x81", "\xE2\x84\x93",
                          "\xCA\xBE", "\xCA\xBC", "\xD0\x96", "\xCE\xB1", "\xE4\xB8\x80", "\xD7\x90", "\xD8\xA7",
                          "\xC2\xA0", "\xE2\x80\x8D", "\xEF\xBF\xBD", "\xE2", "\xE1", "\xA9", "&#x00E9;", "\x1B(B",
                          "\xC3\x85ngstr\xC3\xB6m", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "-", "1990"};
  const char* indicators[] = {"10", " 0", " 7", " 4", "14", "  ", "x7", "2"};
  const char* outputs[] = {"M", "M", "M", "O", "V"};
  ReloadPair pair;
  for (int round = 0; round < 900; ++round) {
    std::vector<IsoField> fields;
    for (std::size_t n = 1 + rng() % 25; n > 0; --n) {
      const std::string tag = tags[rng() % std::size(tags)];
      std::string data = tag < "010" ? "" : indicators[rng() % std::size(indicators)];
      // Mostly fields whose subfields split as they stand; some with blanks, empty or odd codes.
      const bool plain = tag >= "010" && rng() % 4 != 0;
      if (tag == "880" || (tag >= "100" && rng() % 10 == 0))
        data += "$6" + std::string(tag == "880" ? "245" : "880") + "-0" + std::to_string(1 + rng() % 3);
      for (std::size_t k = 1 + rng() % 4; k > 0; --k) {
        if (tag >= "010" || rng() % 4 == 0)
          data += "$" + std::string(1, plain ? "aabcdvxyz0"[rng() % 10] : codes[rng() % std::strlen(codes)]);
        for (std::size_t m = (plain ? 1 : 0) + rng() % 4; m > 0; --m) {
          const std::string piece = pieces[rng() % std::size(pieces)];
          if (plain && piece == " ") continue;
          data += piece;
        }
        if (!plain && rng() % 5 == 0) data += " ";
      }
      fields.push_back({tag, data});
    }
    if (round % 3 != 0)
      std::stable_sort(fields.begin(), fields.end(), [](const IsoField& a, const IsoField& b) { return a.tag < b.tag; });
    pair.settings(outputs[round % std::size(outputs)], round % 3, round % 4 == 0);
    ASSERT_TRUE(pair.load(isoRecord(marc_test::kBookLeader, fields))) << "round " << round;
  }
}

// The sample records held in UTF-8, and the MARC-8 samples as a load into UTF-8 writes them.
TEST(ReloadIntoMarc8, SampleRecordsStoreAsTheReplaceStoresThem) {
  std::vector<std::string> records = marc_test::sampleRecords("ansel-test-records.utf8.mrc");
  Utf8MarcRecordClass converter;
  for (const std::string& r : marc_test::sampleRecords("ansel-test-records.marc8.mrc")) {
    converter.setCharacterSetIn("M");
    converter.setCharacterSetOut("U");
    converter.setMarcRecordIn(r);
    records.push_back(converter.MarcRecordOut());
  }
  ASSERT_GT(records.size(), 10u);
  ReloadPair pair;
  for (const char* out : {"M", "O", "V"}) {
    for (int order = 0; order < 3; ++order) {
      pair.settings(out, order, order == 1);
      for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(pair.load(records[i])) << out << " order " << order << " record " << i;
    }
  }
}

// A load leaves nothing of the records loaded before it: the run replaces a validated record it
// never read by the next record's load, so a load after the UTF-8 reload of a record leaves what
// a load right after the record itself leaves.
TEST(ReloadIntoMarc8, ALoadLeavesNoTraceOfTheReloadBefore) {
  std::vector<std::string> records;
  for (const char* file : {"ansel-test-records.marc8.mrc", "ansel-test-records.utf8.mrc", "two-novels.mrc"})
    for (std::string& r : marc_test::sampleRecords(file)) records.push_back(std::move(r));
  ASSERT_GT(records.size(), 10u);
  Utf8MarcRecordClass converter;
  converter.setCharacterSetIn("M");
  converter.setCharacterSetOut("U");
  for (const char* out : {"M", "U"}) {
    for (int order = 0; order < 3; ++order) {
      Utf8MarcRecordClass reloaded;
      Utf8MarcRecordClass direct;
      for (Utf8MarcRecordClass* r : {&reloaded, &direct}) {
        r->setCharacterSetIn("M");
        r->setCharacterSetOut(out);
        r->setIgnoreSfdOrder(order == 0);
        r->setTestSubfieldOrder(order == 1);
        r->setTestFieldOrder(order != 2);
      }
      for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        converter.setMarcRecordIn(records[i]);
        reloaded.setMarcRecordIn(records[i]);
        reloaded.setMarcRecordIn(converter.MarcRecordOut());
        reloaded.setMarcRecordIn(records[i + 1]);
        direct.setMarcRecordIn(records[i]);
        direct.setMarcRecordIn(records[i + 1]);
        // The subfield-order pattern last selected is a memo of the format and tag: the next
        // selection settles it alike.
        for (Utf8MarcRecordClass* r : {&reloaded, &direct})
          Utf8MarcRecordClassTestAccess::SelectedPatternTag(*r, "245");
        ASSERT_EQ(reloadState(reloaded), reloadState(direct)) << out << " order " << order << " record " << i + 1;
      }
    }
  }
}

// The octet-run scans that look at eight octets at a time end where an octet-by-octet scan ends.
TEST(ReloadIntoMarc8, OctetRunScansEndWhereTheOctetWalkEnds) {
  namespace in = marc_record_internal;
  const auto plain = [](char c) { return static_cast<unsigned char>(c) >= 0x1D && static_cast<unsigned char>(c) <= 0x7E; };
  const char octets[] = {'a', ' ', '~', '\x1D', '\x1C', '\x7F', '\x80', '\xC3', '\xFF', '\x00', '\x1F', 'z'};
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t length = rng() % 40;
    // Mostly long plain runs, with an odd octet here and there.
    for (std::size_t i = 0; i < length; ++i) text += rng() % 6 == 0 ? octets[rng() % std::size(octets)] : 'a';
    const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
    std::size_t expected = from;
    while (expected < text.size() && plain(text[expected])) ++expected;
    ASSERT_EQ(in::skipPlainAscii(text, from), expected) << round;
    expected = from;
    while (expected < text.size() && static_cast<unsigned char>(text[expected]) < 0x80) ++expected;
    ASSERT_EQ(in::skipAscii(text, from), expected) << round;
    const std::size_t floor = from == 0 ? 0 : rng() % (from + 1);
    expected = from;
    while (expected > floor && plain(text[expected - 1])) --expected;
    ASSERT_EQ(in::plainAsciiRunStart(text, from, floor), expected) << round;
  }
}

// Decomposition that looks up only the characters its table may list gives the same texts and
// leaves the character object as the look-up of every character does.
TEST(ReloadIntoMarc8, DecompositionSkipsOnlyCharactersNoTableLists) {
  const char* pieces[] = {"a", " ", "\xC3\xA9", "\xC5\x82", "\xC7\xBF", "\xC8\x80", "\xCC\x81", "\xCA\xBC", "\xD0\x96",
                          "\xE2\x80\x93", "\xE2\x80\x90", "\xE2\x83\xBF", "\xE2\x84\x93", "\xE0\x80\x80",
                          "\xE0\x87\xBF", "\xE0\x88\x80", "\xE4\xB8\x80", "\xF0\x9F\x98\x80", "\xF5\x80\x80\x80",
                          "\xC0\x80", "\xC1\xBF", "\xE2", "\x81", "\xC3"};
  Utf8MarcRecordClass skipping;
  Utf8MarcRecordClass lookingUp;
  Utf8MarcRecordClassTestAccess::SetDecomposeSkipsUnlisted(lookingUp, false);
  std::mt19937 rng(1313);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (std::size_t n = rng() % 8; n > 0; --n) text += pieces[rng() % std::size(pieces)];
    bool changedA = false;
    bool changedB = false;
    ASSERT_EQ(skipping.DecomposeUnicodeCharactersInString(text, changedA),
              lookingUp.DecomposeUnicodeCharactersInString(text, changedB)) << round;
    ASSERT_EQ(changedA, changedB) << round;
    const Utf8CharClass& a = skipping.CharObject();
    const Utf8CharClass& b = lookingUp.CharObject();
    ASSERT_EQ(a.Utf8Char() + "|" + a.UcsChar() + "|" + std::to_string(a.Utf8CharAsc()),
              b.Utf8Char() + "|" + b.UcsChar() + "|" + std::to_string(b.Utf8CharAsc())) << round;
  }
}

// Decomposition that reads the substitution table gives the texts and the character object's
// state of the one that looks characters up.
TEST(ReloadIntoMarc8, DecompositionByTableAsByLookUp) {
  const char* pieces[] = {"a", " ", "Text", "\xC2\x80", "\xC2\xA0", "\xC2\xBF", "\xC3\xA9", "\xC3\x86", "\xC4\xB1",
                          "\xC5\x82", "\xC6\xA0", "\xC7\x9A", "\xC7\xBF", "\xC8\x80", "\xCC\x81", "\xCD\xA1",
                          "\xE2\x80\x80", "\xE2\x80\x93", "\xE2\x80\x9C", "\xE2\x82\xAC", "\xE2\x83\xBF",
                          "\xE2\x84\x93", "\xE0\x80\x80", "\xE0\x87\xBF", "\xE4\xB8\x80", "\xF0\x9F\x98\x80",
                          "\xC0\x80", "\xC1\xBF", "\xE2", "\xE2\x80", "\x81", "\xC3", "\xC7"};
  Utf8MarcRecordClass byTable;
  Utf8MarcRecordClass skipping;
  Utf8MarcRecordClass lookingUp;
  Utf8MarcRecordClassTestAccess::SetDecomposeByTable(skipping, false);
  Utf8MarcRecordClassTestAccess::SetDecomposeByTable(lookingUp, false);
  Utf8MarcRecordClassTestAccess::SetDecomposeSkipsUnlisted(lookingUp, false);
  const auto state = [](Utf8MarcRecordClass& r) {
    const Utf8CharClass& c = r.CharObject();
    return c.Utf8Char() + "|" + c.UcsChar() + "|" + std::to_string(c.Utf8CharAsc());
  };
  std::mt19937 rng(8203);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (std::size_t n = rng() % 9; n > 0; --n) text += pieces[rng() % std::size(pieces)];
    bool changed[3] = {false, false, false};
    const std::string a = byTable.DecomposeUnicodeCharactersInString(text, changed[0]);
    ASSERT_EQ(a, skipping.DecomposeUnicodeCharactersInString(text, changed[1])) << round;
    ASSERT_EQ(a, lookingUp.DecomposeUnicodeCharactersInString(text, changed[2])) << round;
    ASSERT_EQ(changed[0], changed[1]) << round;
    ASSERT_EQ(changed[0], changed[2]) << round;
    ASSERT_EQ(state(byTable), state(skipping)) << round;
    ASSERT_EQ(state(byTable), state(lookingUp)) << round;
  }
}

// The forward translation of the common subfield gives what the walk from the end gives: texts,
// flags and set codes of single fields under each output set, and whole records reloaded.
TEST(ReloadIntoMarc8, ForwardSubfieldsAsTheWalkFromTheEnd) {
  const auto u = [](char32_t cp) { return marc_test::u8(cp); };
  const std::string pieces[] = {
      "$a", "$b", "$c", "$6", "$\xC3\xA9", "$", "Plain words", " ", ", ", "1990.", "e", "o", "n", "\x1D",
      u(0x301), u(0x308), u(0x327), u(0x323), u(0x361), u(0x300), u(0xE6), u(0x141), u(0xF8), u(0x111), u(0x2BB),
      u(0xA9), u(0xB0), u(0xE9), u(0x3B1), u(0x418), u(0x5D0), u(0x4E00), u(0x1F600), "\x1B", "\x1B(B", "\x01",
      "\x7F", "\x80", "\xC3", "\xCC\x81\x81", "&#x263a;", u(0x2113), u(0x2117), u(0x266D), u(0xFE20), u(0xFE21),
      u(0x313), "a\x80"};
  Utf8MarcRecordClass forward;
  Utf8MarcRecordClass walked;
  Utf8MarcRecordXlatTestAccess::SetForwardSubfields(walked, false);
  std::mt19937 rng(8204);
  const auto text = [&](std::size_t most) {
    std::string out;
    for (std::size_t n = 1 + rng() % most; n > 0; --n) {
      // Mostly words with marks after their letters, as converted records have them.
      const std::size_t k = rng() % 3 == 0 ? rng() % std::size(pieces) : 6 + rng() % 20;
      out += pieces[k];
    }
    for (char& c : out)
      if (c == '$') c = '\x1F';
    return out;
  };
  const char* tags[] = {"245", "500", "650", "880", "010"};
  for (const char* set : {"M", "O", "V", "M"}) {
    for (Utf8MarcRecordClass* r : {&forward, &walked}) r->setCharacterSetOut(set);
    for (int round = 0; round < 1500; ++round) {
      const std::string tag = tags[rng() % std::size(tags)];
      const std::string in = text(14);
      std::string a = in, b = in, codesA, codesB;
      bool changedA = false, errorA = false, changedB = false, errorB = false;
      forward.TranslateUtf82MarcOneField(codesA, tag, a, changedA, errorA);
      walked.TranslateUtf82MarcOneField(codesB, tag, b, changedB, errorB);
      ASSERT_EQ(a, b) << set << " " << tag << " " << in;
      ASSERT_EQ(changedA, changedB) << set << " " << in;
      ASSERT_EQ(errorA, errorB) << set << " " << in;
      ASSERT_EQ(codesA, codesB) << set << " " << in;
    }
  }
  const char* recordTags[] = {"001", "008", "020", "100", "245", "260", "500", "650", "700", "880"};
  for (int round = 0; round < 300; ++round) {
    std::vector<IsoField> fields;
    for (std::size_t n = 1 + rng() % 12; n > 0; --n) {
      const std::string tag = recordTags[rng() % std::size(recordTags)];
      fields.push_back({tag, tag < "010" ? std::string("x") : std::string("10$a") + text(8)});
    }
    const std::string record = isoRecord(marc_test::kBookLeader, fields);
    for (Utf8MarcRecordClass* r : {&forward, &walked}) {
      r->setCharacterSetIn("U");
      r->setCharacterSetOut(round % 3 == 0 ? "O" : "M");
      r->setMarcRecordIn(record);
    }
    ASSERT_EQ(reloadState(forward), reloadState(walked)) << "round " << round;
  }
}

}  // namespace
