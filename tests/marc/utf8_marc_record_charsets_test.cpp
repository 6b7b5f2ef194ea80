// Input and output character sets, whole-record retranslation, detection and the load steps.
#include <gtest/gtest.h>

#include <string>

#include "charsets_test_support.h"
#include "platform/error.h"

namespace {

using namespace charsets_test;
using CharsetsAccess = Utf8MarcRecordCharsetsTestAccess;

// Wraps text as subfield a, the delimiter kDelim followed by the code letter.
std::string sfa(const std::string& text) { return kDelim + "a" + text; }

// ---- Properties ------------------------------------------------------------------------------

TEST(RecordCharacterSetProperties, InputSetTakesTheFirstCharacterExactly) {
  // Only the first character is stored, so "ULC" stores "U" and "Voyager" stores "V". Lower case,
  // empty input, a leading blank and unknown letters throw error 380 from "MarcClass" and keep the
  // earlier "O".
  const std::pair<const char*, const char*> accepted[] = {
      {"V", "V"}, {"O", "O"}, {"M", "M"}, {"U", "U"}, {"L", "L"}, {"ULC", "U"}, {"Voyager", "V"}};
  for (const auto& [value, stored] : accepted) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn(value);
    EXPECT_EQ(r.CharacterSetIn(), stored) << value;
  }
  for (const char* value : {"v", "", " V", "Y", "X"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn("O");
    try {
      r.setCharacterSetIn(value);
      ADD_FAILURE() << "accepted " << value;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 380);
      EXPECT_EQ(e.source(), "MarcClass");
      EXPECT_EQ(e.description(), "Invalid value for CharacterSetIn property");
    }
    EXPECT_EQ(r.CharacterSetIn(), "O") << value;
  }
}

TEST(RecordCharacterSetProperties, OutputSetTrimsUpperCasesAndSetsTheFlags) {
  struct Step {
    const char* value;
    const char* set;
    bool utf8;
    bool lc;
  };
  // One object through the sequence: the LC-pattern flag is set only by "ULC" exactly, cleared
  // by another "U" and left alone by the other sets.
  const Step steps[] = {
      {" v ", "V", false, false}, {"Y", "M", false, false}, {"y", "M", false, false},
      {"ULC", "U", true, true},   {"M", "M", false, true},  {"ulc", "U", true, false},
      {"ULC", "U", true, true},   {"U", "U", true, false},  {"L", "L", false, false},
      {"o", "O", false, false},
  };
  // Before any assignment the output set reads "V".
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.CharacterSetOut(), "V");
  for (const Step& s : steps) {
    r.setCharacterSetOut(s.value);
    EXPECT_EQ(r.CharacterSetOut(), s.set) << s.value;
    EXPECT_EQ(r.IsUtf8(), s.utf8) << s.value;
    EXPECT_EQ(r.IsUtf8Lc(), s.lc) << s.value;
  }
}

// The message ends with the value exactly as given, blanks included. After the throw the earlier
// "ULC" state (set "U", both flags true) is unchanged.
TEST(RecordCharacterSetProperties, RejectedOutputSetLeavesTheStateAlone) {
  const std::pair<const char*, const char*> rejected[] = {
      {"", "Invalid value for CharacterSetOut property: "},
      {"  ", "Invalid value for CharacterSetOut property:   "},
      {"Q x", "Invalid value for CharacterSetOut property: Q x"},
  };
  for (const auto& [value, message] : rejected) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut("ULC");
    try {
      r.setCharacterSetOut(value);
      ADD_FAILURE() << "accepted '" << value << "'";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 380);
      EXPECT_EQ(e.source(), "MarcClass");
      EXPECT_EQ(e.description(), message);
    }
    EXPECT_EQ(r.CharacterSetOut(), "U");
    EXPECT_TRUE(r.IsUtf8());
    EXPECT_TRUE(r.IsUtf8Lc());
  }
}

// ---- Retranslation ---------------------------------------------------------------------------

// The record is begun field by field: the Voyager to MARC-8 pair translates such a record too.
TEST(RecordRetranslation, VoyagerRecordToMarc8AndBack) {
  const std::string title = sfa(bytes({0x90, 0xAF, 0xC2, 0xD3}));
  // Cyrillic under its own designation (G0 and G1 octets) stays as it is in both fields.
  const std::string cyrillic = kEsc + "(N" + "abc" + bytes({0xC0, 0xA0}) + kEsc + "s";
  const std::string note = sfa("x" + cyrillic + bytes({0x90}));
  const std::string linked = kDelim + "6245-01" + sfa(bytes({0x90}) + cyrillic + bytes({0x90}));
  Utf8MarcRecordClass r;
  buildRecord(r, {{"001", "", "ocm1"}, {"245", "10", title}, {"500", "  ", note}, {"880", "10", linked}});

  // Moving to "M" sets the translated flag. The control field 001 and the 880's $6 linkage come
  // through unchanged.
  r.setCharacterSetOut("M");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_EQ(fieldText(r, "245"),
            sfa(bytes({0xC0}) + kEsc + "ga" + kEsc + "s" + kEsc + "p2" + kEsc + "s" + kEsc + "b3" + kEsc + "s"));
  EXPECT_EQ(fieldText(r, "500"), sfa("x" + cyrillic + bytes({0xC0})));
  EXPECT_EQ(fieldText(r, "880"), kDelim + "6245-01" + sfa(bytes({0xC0}) + cyrillic + bytes({0xC0})));
  EXPECT_EQ(fieldText(r, "001"), "ocm1");

  // Going back to "V" restores every field exactly, so this round trip loses no octet.
  r.setCharacterSetOut("V");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_EQ(fieldText(r, "245"), title);
  EXPECT_EQ(fieldText(r, "500"), note);
  EXPECT_EQ(fieldText(r, "880"), linked);
}

TEST(RecordRetranslation, EightBitPairs) {
  struct Case {
    const char* from;
    const char* to;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"M", "O", bytes({0xC1, 0xC0}), bytes({0xBE, 0xC0})},  // script small l moves to BE
      {"O", "M", bytes({0xBE, 0xC1}), bytes({0xC1, 0xC1})},
      {"M", "V", bytes({0xC5, 0xC1}), bytes({0x95, 0xA0})},
      {"O", "V", bytes({0xBE, 0xC0, 0xC1}), bytes({0xA0, 0x90, 0xC1})},
      {"V", "O", bytes({0xA0, 0xAF}), bytes({0xBE}) + kEsc + "ga" + kEsc + "s"},
      {"V", "M", std::string("a\0b", 3), std::string("a\0b", 3)},  // no entry: copied
      {"M", "L", bytes({0xC1, 0xE2}) + "e", bytes({0xC1, 0xE2}) + "e"},
      {"V", "L", bytes({0x90}), bytes({0x90})},
      // A designation left open ends at the next subfield delimiter.
      {"M", "V", kEsc + "(NAB" + kDelim + "bx" + bytes({0xC0}), kEsc + "(NAB" + kDelim + "bx" + bytes({0x90})},
      {"V", "M", kEsc + "(NAB" + kDelim + "bx" + bytes({0x90}), kEsc + "(NAB" + kDelim + "bx" + bytes({0xC0})},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(c.from);
    buildRecord(r, {{"245", "10", sfa(c.in)}});
    r.setCharacterSetOut(c.to);
    EXPECT_EQ(fieldText(r, "245"), sfa(c.out)) << c.from << " to " << c.to;
    // The flag follows the outcome of the last change: it is true only when some text actually
    // changed, so a copied octet without a table entry leaves it false.
    EXPECT_EQ(r.MarcRecordTranslated(), c.in != c.out) << c.from << " to " << c.to;
  }
}

// A record with no fields reports no translation. Giving the current set again with blanks and
// lower case keeps the flag from the earlier move. A move that changes no octet clears it.
TEST(RecordRetranslation, SameSetOrNoRecordTranslatesNothing) {
  Utf8MarcRecordClass empty;
  empty.setCharacterSetOut("M");
  EXPECT_FALSE(empty.MarcRecordTranslated());

  Utf8MarcRecordClass r;
  buildRecord(r, {{"245", "10", sfa(bytes({0x90}))}});
  r.setCharacterSetOut("M");
  ASSERT_TRUE(r.MarcRecordTranslated());
  r.setCharacterSetOut(" m ");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_EQ(fieldText(r, "245"), sfa(bytes({0xC0})));
  r.setCharacterSetOut("O");  // nothing to move between MARC-8 and OCLC here
  EXPECT_FALSE(r.MarcRecordTranslated());
}

TEST(RecordRetranslation, TextsParkedUnderWindows1252KeepTheirSet) {
  // A Voyager record moved to "L" is not converted, and is not read as Windows-1252 later.
  Utf8MarcRecordClass r;
  buildRecord(r, {{"245", "10", sfa(bytes({0x90}))}});
  r.setCharacterSetOut("L");
  EXPECT_EQ(fieldText(r, "245"), sfa(bytes({0x90})));
  // The octet parked under "L" is still read as Voyager, so it becomes C0 just as in a direct "V"
  // to "M" move.
  r.setCharacterSetOut("M");
  EXPECT_EQ(fieldText(r, "245"), sfa(bytes({0xC0})));
}

// Into MARC-8, é becomes E2 before "e", the 066 field is kept and leader 09 stays blank. Into
// UTF-8 the letter decomposes to "e" plus U+0301, 001 is converted but 008 is not, 066 is emptied,
// and leader 09 becomes "a".
TEST(RecordRetranslation, Windows1252RecordIntoMarc8AndUtf8) {
  const std::string cafe = sfa("Caf\xE9");
  {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut("L");
    buildRecord(r, {{"066", "  ", sfa("(N")}, {"245", "10", cafe}});
    r.setCharacterSetOut("M");
    EXPECT_EQ(fieldText(r, "245"), sfa("Caf\xE2" "e"));
    EXPECT_EQ(fieldText(r, "066"), sfa("(N"));
    EXPECT_EQ(r.GetLeaderValue(9, 1), " ");
    EXPECT_TRUE(r.MarcRecordTranslated());
  }
  {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut("L");
    buildRecord(r, {{"001", "", "n\xE9"}, {"008", "", "x\xE9"}, {"066", "  ", sfa("(N")}, {"245", "10", cafe}});
    r.setCharacterSetOut("U");
    EXPECT_EQ(fieldText(r, "245"), sfa("Cafe\xCC\x81"));
    EXPECT_EQ(fieldText(r, "001"), "ne\xCC\x81");
    EXPECT_EQ(fieldText(r, "008").substr(0, 2), "x\xE9");
    EXPECT_EQ(fieldText(r, "066"), "");
    EXPECT_EQ(r.GetLeaderValue(9, 1), "a");
    EXPECT_TRUE(r.IsUtf8());
  }
}

// ---- Detection and the load steps --------------------------------------------------------------

TEST(RecordCharacterSetDetection, ArgumentOrStoredRecord) {
  // With an empty argument the stored record is examined, and with none stored the answer is "M".
  // A leader 09 of "a" gives "U". Otherwise the octets decide: 0x90 gives "V", and BE followed by
  // ESC gives "O".
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.CharacterizeCharacterSet(""), "M");
  EXPECT_EQ(r.CharacterizeCharacterSet(recordString(bytes({0x90}))), "V");
  EXPECT_EQ(r.CharacterizeCharacterSet(recordString(bytes({0x90}), 'a')), "U");
  CharsetsAccess::SetStoredRecord(r, recordString(bytes({0xBE, 0x1B})), " ");
  EXPECT_EQ(r.CharacterizeCharacterSet(""), "O");
  CharsetsAccess::SetStoredRecord(r, recordString(bytes({0xBE})), "a");
  EXPECT_EQ(r.CharacterizeCharacterSet(""), "U");
}

// A leader 09 of "a" makes the effective set "U" whatever was declared. A blank leader with a
// declared "U" falls back to detection from the data (ESC to "O", C0 or plain ASCII to "M", BE or
// 90 to "V"), while a declared "L" or "M" is kept. Both sets take the effective value, and the
// caller's "V" is returned for later restoration.
TEST(RecordLoadCharacterSets, EffectiveInputSetOfALoad) {
  struct Case {
    const char* declared;
    char leader09;
    std::string data;
    const char* effective;
  };
  const Case cases[] = {
      {"V", 'a', bytes({0x90}), "U"},         {"L", 'a', "x", "U"},
      {"U", ' ', bytes({0x1B, 0xC0}), "O"},  {"U", ' ', bytes({0xC0}), "M"},
      {"U", ' ', bytes({0xBE}), "V"},        {"U", ' ', "abc", "M"},
      {"U", ' ', bytes({0x90}), "V"},        {"L", ' ', bytes({0x90}), "L"},
      {"M", ' ', bytes({0x90}), "M"},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    r.setCharacterSetIn(c.declared);
    CharsetsAccess::LoadStart(r);
    const std::string caller = CharsetsAccess::AfterFormatTest(r, recordString(c.data, c.leader09));
    EXPECT_EQ(caller, "V");
    EXPECT_EQ(r.CharacterSetIn(), c.effective) << c.declared << " " << c.leader09;
    EXPECT_EQ(r.CharacterSetOut(), c.effective);
    EXPECT_EQ(r.CharacterEncodingScheme(), std::string(1, c.leader09));
  }
}

// A load resets the translated flag left by the earlier move, and the encoding scheme takes the
// blank leader 09.
TEST(RecordLoadCharacterSets, LoadClearsTheTranslatedFlag) {
  Utf8MarcRecordClass r;
  buildRecord(r, {{"245", "10", sfa(bytes({0x90}))}});
  r.setCharacterSetOut("M");
  ASSERT_TRUE(r.MarcRecordTranslated());
  CharsetsAccess::LoadStart(r);
  const std::string caller = CharsetsAccess::AfterFormatTest(r, recordString("x"));
  CharsetsAccess::AfterParse(r, caller);
  EXPECT_FALSE(r.MarcRecordTranslated());
  EXPECT_EQ(r.CharacterEncodingScheme(), " ");
}

// The call order LoadStart, AfterFormatTest, parse, then AfterParse carries the caller's set
// through the load. The input set keeps its effective "U" even after a later
// setCharacterSetIn("M").
TEST(RecordLoadCharacterSets, CallerOutputSetComesBackAfterTheLoad) {
  // Declared "V" with a UTF-8 leader: parsed as "U", handed out in "V" afterwards.
  Utf8MarcRecordClass r;
  r.setPreferenceReader(&noPreference);
  CharsetsAccess::LoadStart(r);
  const std::string caller = CharsetsAccess::AfterFormatTest(r, recordString("x", 'a'));
  buildRecord(r, {{"245", "10", sfa("x")}});
  CharsetsAccess::AfterParse(r, caller);
  EXPECT_EQ(r.CharacterSetOut(), "V");
  EXPECT_FALSE(r.IsUtf8());
  EXPECT_EQ(r.CharacterSetIn(), "U");
  r.setCharacterSetIn("M");
  EXPECT_EQ(r.CharacterSetIn(), "U");

  // "ULC" is remembered only while the output set is "U".
  Utf8MarcRecordClass lc;
  lc.setCharacterSetOut("ULC");
  CharsetsAccess::LoadStart(lc);
  EXPECT_EQ(CharsetsAccess::AfterFormatTest(lc, recordString("x")), "ULC");
  // After "ULC" is replaced by "M" the load returns "M", not "ULC".
  Utf8MarcRecordClass after;
  after.setCharacterSetOut("ULC");
  after.setCharacterSetOut("M");
  CharsetsAccess::LoadStart(after);
  EXPECT_EQ(CharsetsAccess::AfterFormatTest(after, recordString("x")), "M");
}

}  // namespace
