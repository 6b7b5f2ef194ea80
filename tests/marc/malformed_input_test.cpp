// Malformed and unusual input: records that must load, convert and write back without losing
// or changing data, and texts whose odd octets must not swallow their neighbours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "iso_record_builder.h"
#include "marc/utf8_marc_file_class.h"
#include "marc/utf8_marc_record_class.h"
#include "record_test_support.h"

using marc_test::isoRecord;
using marc_test::IsoField;

namespace {

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A record of a 001 and a 245 whose total length is exactly `total`, with the given leader.
std::string recordOfLength(const std::string& leader, std::size_t total) {
  const std::string shortest = isoRecord(leader, {{"001", "1"}, {"245", "10$a"}});
  return isoRecord(leader, {{"001", "1"}, {"245", "10$a" + std::string(total - shortest.size(), 'x')}});
}

TEST(MalformedInput, LeadersThatLoadAsTheyStand) {
  // A "45" inside the record length is no entry map: the records load unrepaired.
  struct Case {
    const char* leader;
    std::size_t total;
  };
  for (const Case& c : {Case{"00000nam  2200000 a     ", 145}, Case{"00000nam  2200000 a t500", 1445}}) {
    const std::string s = recordOfLength(c.leader, c.total);
    ASSERT_EQ(s.substr(0, 5), std::to_string(100000 + c.total).substr(1));
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(s);
    EXPECT_EQ(r.IsMarcErrorText(), "") << c.leader;
    EXPECT_EQ(r.FldCount(), 2) << c.leader;
    EXPECT_EQ(r.Leader().substr(17), std::string(c.leader).substr(17)) << c.leader;
    // Written with the entry map, the record loads again as written.
    const std::string out = r.MarcRecordOut();
    EXPECT_EQ(out.substr(20, 4), "4500");
    Utf8MarcRecordClass again;
    again.setMarcRecordIn(out);
    EXPECT_EQ(again.IsMarcErrorText(), "");
    EXPECT_EQ(again.MarcRecordOut(), out);
  }
}

TEST(MalformedInput, RejectedLeaderKeepsItsOwnReason) {
  Utf8MarcRecordClass r;
  r.setMarcRecordIn("x2345" + std::string(60, ' ') + "\x1E\x1D");
  EXPECT_EQ(r.IsMarcErrorText(), "First 5 characters not all numeric");
  EXPECT_EQ(r.FldCount(), 0);
}

TEST(MalformedInput, SubfieldCodeBeyondAsciiBecomesNineInUtf8) {
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("M");
  r.setCharacterSetOut("U");
  r.setMarcRecordIn(isoRecord(marc_test::kBookLeader8Bit, {{"001", "1"}, {"500", "  $aNote$\xE5yz"}}));
  const std::string out = r.MarcRecordOut();
  EXPECT_TRUE(validUtf8(out));
  EXPECT_NE(out.find("\x1F" "aNote\x1F" "9yz\x1E"), std::string::npos);
}

TEST(MalformedInput, DelimiterBeforeAStrayContinuationOctetStays) {
  Utf8MarcRecordClass r;
  r.setCharacterSetIn("U");
  r.setCharacterSetOut("M");
  r.setMarcRecordIn(isoRecord(marc_test::kBookLeader, {{"001", "1"}, {"500", "  $ax$\xB9yz"}}));
  const std::string out = r.MarcRecordOut();
  EXPECT_NE(out.find("\x1F" "ax\x1F\xB9yz\x1E"), std::string::npos);
  EXPECT_EQ(out.find("&#x"), std::string::npos);
}

TEST(MalformedInput, EqualKeysKeepTheirOrderOverLoads) {
  const std::string s = isoRecord(marc_test::kBookLeader, {{"001", "1"},
                                                           {"245", "10$aTitle"},
                                                           {"880", "00$6740-00$aFirst"},
                                                           {"880", "00$6740-00$aSecond"}});
  Utf8MarcRecordClass r;
  std::string previous = s;
  for (int load = 0; load < 2; ++load) {
    r.setMarcRecordIn(previous);
    EXPECT_FALSE(r.MarcRecordModified()) << load;
    const std::string out = r.MarcRecordOut();
    EXPECT_LT(out.find("First"), out.find("Second")) << load;
    if (load > 0) {
      EXPECT_EQ(out, previous);
    }
    previous = out;
  }
}

TEST(MalformedInput, RecordsThatOnceChangedOnEveryLoadAreStable) {
  struct Case {
    const char* name;
    std::vector<marc_test::IsoField> fields;
    std::vector<std::string> inOrder;  // texts that stand in this order after every load
  } cases[] = {
      {"control field beginning with delimiter-code pairs",
       {{"001", "1"}, {"007", "$a$b$cabc"}, {"245", "10$aTitle"}},
       {"\x1E" "abc\x1E"}},
      {"three unlinked 880s",
       {{"001", "1"}, {"245", "10$aTitle"}, {"880", "00$aFirst"}, {"880", "00$aSecond"}, {"880", "00$aThird"}},
       {"First", "Second", "Third"}},
      {"four unlinked 880s among linked ones",
       {{"001", "1"}, {"245", "10$6880-01$aTitle"}, {"880", "00$aA1"}, {"880", "10$6245-01$aLinked"},
        {"880", "00$aA2"}, {"880", "00$aA3"}, {"880", "00$aA4"}},
       {"A1", "A2", "A3", "A4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(isoRecord(marc_test::kBookLeader, c.fields));
    const std::string first = r.MarcRecordOut();
    r.setMarcRecordIn(first);
    const std::string second = r.MarcRecordOut();
    EXPECT_EQ(second, first);
    std::size_t at = 0;
    for (const std::string& text : c.inOrder) {
      const std::size_t found = second.find(text, at);
      ASSERT_NE(found, std::string::npos) << text << " in " << second;
      at = found + text.size();
    }
  }
}

TEST(MalformedInput, FieldHoldingATerminatorIsCutThereAndStableOverCycles) {
  const std::string s =
      isoRecord(marc_test::kBookLeader, {{"001", "1"}, {"245", "10$aTitle\x1E"}, {"500", "  $aNote\x1E\x1E"}});
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(s);
  const std::string first = r.MarcRecordOut();
  r.setMarcRecordIn(first);
  const std::string second = r.MarcRecordOut();
  r.setMarcRecordIn(second);
  EXPECT_EQ(second, first);
  EXPECT_EQ(r.MarcRecordOut(), first);
  // No written field holds a terminator.
  EXPECT_NE(first.find("\x1F" "aTitle\x1E  \x1F"), std::string::npos);
  EXPECT_NE(first.find("\x1F" "aNote\x1E\x1D"), std::string::npos);
}

TEST(MalformedInput, NormStringTakesALoneLeadOctetAlone) {
  Utf8MarcRecordClass r;
  r.setCharacterSetOut("U");
  for (const std::string& text : {std::string("a\xC3" "bc"), std::string("a\xE2\x82" "bc"), std::string("abc\xF0")}) {
    const std::string n = r.NormString(text, true);
    EXPECT_EQ(n.substr(0, 1), "A") << n;
    EXPECT_NE(n.find("BC"), std::string::npos) << n;
  }
}

TEST(MalformedInput, AlternatingTagsLoadInKeyOrder) {
  std::vector<IsoField> fields;
  for (int i = 0; i < 400; ++i) fields.push_back({i % 2 ? "999" : "010", "  $a" + std::to_string(i)});
  fields.push_back({"245", "10$aTitle"});
  Utf8MarcRecordClass r;
  r.setMarcRecordIn(isoRecord(marc_test::kBookLeader, fields));
  const std::string tags = marc_test::liveTags(r);
  EXPECT_EQ(tags, [] {
    std::string t;
    for (int i = 0; i < 200; ++i) t += "010 ";
    t += "245";
    for (int i = 0; i < 200; ++i) t += " 999";
    return t;
  }());
  // Fields of one tag keep the directory's order.
  const std::string out = r.MarcRecordOut();
  EXPECT_LT(out.find("\x1F" "a0\x1E"), out.find("\x1F" "a2\x1E"));
  EXPECT_LT(out.find("\x1F" "a397\x1E"), out.find("\x1F" "a399\x1E"));
}

TEST(MalformedInput, ShortRecordsComeBackRightSized) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("corvex-short-" + std::to_string(::getpid()) + ".mrc"))
                               .string();
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 50; ++i) out << "99999abcd\x1D";
    out << std::string(100000, 'x');
  }
  Utf8MarcFileClass reader;
  reader.OpenFile(path);
  std::string record;
  int count = 0;
  while (reader.ReadNextRecord(record)) {
    EXPECT_EQ(record, "00010abcd\x1D");
    EXPECT_LT(record.capacity(), 1000u);
    ++count;
  }
  EXPECT_EQ(count, 50);
  EXPECT_FALSE(reader.ReadFailed());
  std::filesystem::remove(path);
}

}  // namespace

namespace {

struct LoadedField {
  std::string tag, indicators, text;
  bool operator==(const LoadedField&) const = default;
};

std::vector<LoadedField> loadedFields(Utf8MarcRecordClass& r) {
  std::vector<LoadedField> out;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true))
    if (!r.FldDeleted()) out.push_back({r.FldTag(), r.FldInd(), r.FldText()});
  return out;
}

// A linked field is tagged and placed by the link the record's own subfields carry, so that the
// record it writes loads again with the same fields in the same order.
TEST(MalformedInput, LinkedFieldsKeepTagAndPlaceOverAReload) {
  struct Case {
    const char* name;
    std::string leader;
    std::vector<IsoField> fields;
    std::string tagOf;  // the tag the field with this text is stored under
    std::string tag;
  } cases[] = {
      // A delimiter right after a delimiter is a subfield's code: the $6 after it is no link.
      {"a link read past an empty-coded subfield",
       marc_test::kBookLeader,
       {{"001", "1"},
        {"100", "1 $aSharma, Ram.$$6880-06"},
        {"100", "1 $$6880-07$aVerma, Shyam.$6100-01"},
        {"245", "10$aHindi sahitya."},
        {"880", "1 $6100-01$a\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE"}},
       "Verma",
       "880"},
      // A Devanagari letter that lost its lead octet right after the occurrence number: the
      // translation to MARC-8 reads the number's last digit into a character reference, so the
      // field's link changes (and with it where the 880 linked to 245 stands).
      {"a link that its translation changes",
       marc_test::kBookLeader,
       {{"001", "1"},
        {"100", "1 $aSharma, Ram."},
        {"245", "10$6880-06\xA4\xB6$aHindi sahitya."},
        {"245", "10$6880-07$aOther title."},
        {"880", "10$6245$a\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80"}},
       "",
       ""},
      // Fields of one order key whose links the translation changes alike ("\xBB" becomes a
      // character reference), with an 880 linked under them: each stands where a load of the
      // translated record places it, not where the fields that still held the old links let it.
      {"links that the translation changes alike",
       "00000n7m a2200000 a 4500",
       {{"001", "1"},
        {"010", "  $6017-01821\xBB" "00$aFirst."},
        {"011", "  $6017-01821\xBB" "00$aSecond."},
        {"880", "  $6017-01821\xBB" "00$aThird."}},
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.setMarcRecordIn(isoRecord(c.leader, c.fields));
    const std::vector<LoadedField> first = loadedFields(r);
    const std::string out = r.MarcRecordOut();
    Utf8MarcRecordClass again;
    again.setMarcRecordIn(out);
    EXPECT_EQ(loadedFields(again), first);
    if (c.tagOf.empty()) continue;
    const auto it = std::find_if(first.begin(), first.end(),
                                 [&](const LoadedField& f) { return f.text.find(c.tagOf) != std::string::npos; });
    ASSERT_NE(it, first.end());
    EXPECT_EQ(it->tag, c.tag);
  }
}

}  // namespace
