// The set a request text is read in: the one named when it was given, or each call's own when
// none was named; a text outlasting its request is taken into a call's set only where the call
// writes it, and once per set.
#include <functional>
#include <string>
#include <vector>

#include "correction_scenario_support.h"
#include "corrlib/correction_text.h"

namespace {

using CorrectionReceiver2::State;
using namespace scenario_support;

using Step = std::function<void(FendrixClassUtf8&)>;

Step named(const char* set) {
  return [set](FendrixClassUtf8& o) { o.setCharacterSet(set); };
}
const Step secondObject = [](FendrixClassUtf8&) { FendrixClassUtf8 other; };
const Step reset = [](FendrixClassUtf8& o) { o.Reset(); };

const std::string kCafeUtf8 = "Caf\xC3\xA9s";    // é as UTF-8
const std::string kCafeAnsel = "Caf\xE2" "es";   // é as MARC-8 and the 8-bit sets write it
const std::string kCafeLatin1 = "Caf\xE9s";      // é as one octet: no text of UTF-8
const std::string kCafeDecomposed = "Cafe\xCC\x81s";  // é as a UTF-8 record object holds it
const std::string kEmoji = "\xF0\x9F\x98\x80";   // no character of MARC-8 or the 8-bit sets

// The topical request of these tests; its NewField is given by the steps.
void topicalRequest(FendrixClassUtf8& o) {
  o.setActionType(0);
  o.setNewTag("150");
  o.setNewIndicators(" 0");
  o.setOldTag("150");
  o.setOldIndicators(" 0");
  o.setOldField(d("$aCanines"));
}

std::string recordIn(const std::string& set, const std::vector<marc_test::IsoField>& fields) {
  return marc_test::isoRecord(set == "U" ? marc_test::kBookLeader : marc_test::kBookLeader8Bit, fields);
}

// Orders of CharacterSet, the text, Reset, another object and the call: a text given while the
// caller has named no set on the thread (a new object's "V" is no naming) reads as the call's
// set; one given after a set was named keeps that set and is taken into the call's.
TEST_F(FendrixTest, ATextIsReadInTheSetNamedWhenItWasGivenOrElseInTheCallsSet) {
  struct Case {
    const char* name;
    std::vector<Step> steps;  // then topicalRequest and the call, in the set the object reads then
    int result;
    std::string written;  // the 650's $a after a result 0
  };
  const auto newField = [](const std::string& text) {
    return [text](FendrixClassUtf8& o) { o.setNewField(d("$a" + text)); };
  };
  const std::vector<Case> cases = {
      {"no set named: the text reads as the call's UTF-8", {newField(kCafeUtf8), named("U")}, 0, kCafeDecomposed},
      {"no set named, the call in the 8-bit set", {newField(kCafeAnsel)}, 0, kCafeAnsel},
      {"no set named: an 8-bit text is no UTF-8 of the call", {newField(kCafeLatin1), named("U")}, 23, ""},
      {"named, then given, the call in another set", {named("U"), newField(kCafeUtf8), named("M")}, 0, kCafeAnsel},
      {"named, given, another object: the call in its 8-bit set",
       {named("U"), newField(kCafeUtf8), secondObject}, 0, kCafeAnsel},
      {"named, another object, then given: no set named",
       {named("U"), secondObject, newField(kCafeUtf8), named("U")}, 0, kCafeDecomposed},
      {"named, Reset, given: Reset keeps the named set",
       {named("U"), reset, newField(kCafeUtf8), named("M")}, 0, kCafeAnsel},
      {"named in another set than the call's", {named("M"), newField(kCafeAnsel), named("U")}, 0, kCafeDecomposed},
      {"named, given, named again: the text keeps its set", {named("U"), newField(kCafeUtf8), named("U")}, 0,
       kCafeDecomposed},
      {"named, given, a character the call's set lacks", {named("U"), newField("Dogs " + kEmoji), named("M")}, 23,
       ""},
      {"no set named: an emoji in a UTF-8 call", {newField("Dogs " + kEmoji), named("U")}, 0, "Dogs " + kEmoji},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      for (const Step& step : c.steps) step(object);
      topicalRequest(object);
      const std::string original = recordIn(object.CharacterSet(), {{"245", "10$aPets."}, {"650", " 0$aCanines."}});
      std::string record = original;
      EXPECT_EQ(object.ChangeThisRecord(record), c.result);
      if (c.result != 0) {
        EXPECT_EQ(record, original);
        return;
      }
      EXPECT_EQ(fieldsOfRecord().back(), "650| 0|$a" + c.written + ".");
    });
  }
}

// The texts that outlast a request (NewCaption, the caption pairs, the geographic answers) and
// the extension fields follow the same rule.
TEST_F(FendrixTest, EveryRememberedTextIsReadInTheSetNamedWhenItWasGiven) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int result;
    std::string written;  // the last field after a result 0
  };
  const auto caption = [](const std::string& text) {
    return [text](FendrixClassUtf8& o) {
      o.setOldCaption("v. 1");
      o.setNewCaption(text);
    };
  };
  const std::vector<Case> cases = {
      {"a caption given with no set named", {caption("Bd" + kCafeUtf8 + " 1"), named("U")}, 0,
       "830| 0|$aAnnals of Rome ;$vBd" + kCafeUtf8 + " 12."},
      {"a caption given under UTF-8, the call in MARC-8", {named("U"), caption("Bd" + kCafeUtf8 + " 1"), named("M")},
       0, "830| 0|$aAnnals of Rome ;$vBd" + kCafeAnsel + " 12."},
      {"a caption with a DEL, which both sets hold", {named("U"), caption("Bd.\x7F 1"), named("M")}, 0,
       "830| 0|$aAnnals of Rome ;$vBd.\x7F 12."},
      {"a caption the call's set cannot hold", {named("U"), caption("Bd." + kEmoji + " 1"), named("M")}, 23, ""},
      {"a caption given under UTF-8, another object", {named("U"), caption("Bd" + kCafeUtf8 + " 1"), secondObject},
       0, "830| 0|$aAnnals of Rome ;$vBd" + kCafeAnsel + " 12."},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      for (const Step& step : c.steps) step(object);
      const std::string set = object.CharacterSet();
      setRequest(object, {0, "130", " 0", "$aAnnals", "130", " 0", "$aAnnals of Rome"});
      object.setAuthoritySeriesCode("c");
      const std::string original = recordIn(set, {{"245", "10$aDogs."}, {"830", " 0$aAnnals ;$vv. 12."}});
      std::string record = original;
      EXPECT_EQ(object.ChangeThisRecord(record), c.result);
      if (c.result != 0) {
        EXPECT_EQ(record, original);
        EXPECT_EQ(object.LogMessageCount(), 0);
        return;
      }
      EXPECT_EQ(fieldsOfRecord().back(), c.written);
    });
  }
}

// The same for an extension field and a geographic answer, given on a new object before and after
// a set was named.
TEST_F(FendrixTest, AnExtensionFieldAndAnAnswerAreReadInTheSetNamedWhenGiven) {
  struct Case {
    const char* name;
    bool namedFirst;  // CharacterSet "U" set before the text, else only after it
    std::string written;
  };
  // Given as UTF-8 on a new object and written into a UTF-8 record; read as the 8-bit set, its
  // octets would be taken into UTF-8 as other characters.
  const std::vector<Case> cases = {
      {"given before any set was named", false, kCafeUtf8},
      {"given under UTF-8", true, kCafeUtf8},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(std::string("an extension field ") + c.name);
      FendrixClassUtf8 object;
      setRequest(object, {0, "100", "1 ", "$aDoe, John", "100", "1 ", "$aDoe, John Q."});
      if (c.namedFirst) object.setCharacterSet("U");
      object.AddMultipleExtension("700", "1 ", d("$a" + kCafeUtf8));
      object.setCharacterSet("U");
      std::string record = recordIn("U", {{"100", "1 $aDoe, John."}, {"245", "10$aDogs."}});
      EXPECT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(fieldsOfRecord().back(), "700|1 |$a" + c.written + ".");
    });
    onFreshThread([&] {
      SCOPED_TRACE(std::string("an answer ") + c.name);
      FendrixClassUtf8 object;
      if (c.namedFirst) object.setCharacterSet("U");
      setRequest(object, {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"});
      object.setAuthorityDescCatCode("n");
      object.setAuthoritySubjectSystemCode("a");
      const std::vector<marc_test::IsoField> fields = {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}};
      std::string record = recordIn(object.CharacterSet(), fields);
      EXPECT_EQ(object.ChangeThisRecord(record), 24);
      object.setIndirectForm(kCafeUtf8);
      object.setCharacterSet("U");
      record = recordIn("U", fields);
      EXPECT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(fieldsOfRecord().back(), "650| 0|$aArt$xExhibitions$z" + c.written + ".");
    });
  }
}

// A text left from an earlier request that a call does not write never changes its result,
// whatever set it was given under: after Reset, after another object and as it stands.
TEST_F(FendrixTest, ATextTheCallDoesNotWriteLeavesItsResultAlone) {
  struct Left {
    const char* name;
    Step give;  // under UTF-8
  };
  const std::vector<Left> left = {
      {"a caption pair", [](FendrixClassUtf8& o) { o.AddVolumeCaptionEquivalent("v.=Bd." + kEmoji); }},
      {"a caption", [](FendrixClassUtf8& o) { o.setNewCaption("Bd." + kEmoji + " 1"); }},
      {"a caption with a DEL", [](FendrixClassUtf8& o) { o.setNewCaption("Bd.\x7F 1"); }},
      {"a geographic answer",
       [](FendrixClassUtf8& o) {
         setRequest(o, {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"});
         o.setAuthorityDescCatCode("n");
         o.setAuthoritySubjectSystemCode("a");
         std::string record = recordIn("U", {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}});
         EXPECT_EQ(o.ChangeThisRecord(record), 24);
         o.setIndirectForm("Europe " + kEmoji);
       }},
  };
  const std::vector<std::pair<const char*, Step>> between = {
      {"nothing", [](FendrixClassUtf8&) {}}, {"Reset", reset}, {"another object", secondObject}};
  for (const Left& l : left) {
    for (const auto& [name, step] : between) {
      onFreshThread([&, &name = name, &step = step] {
        SCOPED_TRACE(std::string(l.name) + ", then " + name);
        FendrixClassUtf8 object;
        object.setCharacterSet("U");
        l.give(object);
        step(object);
        object.setCharacterSet("M");
        setRequest(object, {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"});
        std::string record = recordIn("M", {{"245", "10$aPets."}, {"650", " 0$aCanines."}});
        EXPECT_EQ(object.ChangeThisRecord(record), 0);
        EXPECT_EQ(fieldsOfRecord().back(), "650| 0|$aDogs.");
      });
    }
  }
}

// Where the call writes such a text, it is taken into the call's set or refuses the call with 23.
TEST_F(FendrixTest, ATextTheCallWritesIsTakenIntoItsSetOrRefusesTheCall) {
  const std::vector<marc_test::IsoField> fields = {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}};
  const auto answered = [&](FendrixClassUtf8& o, const std::string& answer) {
    o.setCharacterSet("U");
    setRequest(o, {0, "151", " 0", "$a*$xExhibitions", "150", " 0", "$aArt$xExhibitions$z*"});
    o.setAuthorityDescCatCode("n");
    o.setAuthoritySubjectSystemCode("a");
    std::string record = recordIn("U", fields);
    EXPECT_EQ(o.ChangeThisRecord(record), 24);
    o.setIndirectForm(answer);
    o.setCharacterSet("M");
  };
  onFreshThread([&] {
    FendrixClassUtf8 object;
    answered(object, "Europe " + kEmoji);
    const std::string original = recordIn("M", fields);
    std::string record = original;
    EXPECT_EQ(object.ChangeThisRecord(record), 23);
    EXPECT_EQ(record, original);
    EXPECT_EQ(object.LogMessageCount(), 0);
  });
  // Caption pairs: one whose old text is not in the caption is not written.
  onFreshThread([&] {
    FendrixClassUtf8 object;
    object.setCharacterSet("U");
    object.AddVolumeCaptionEquivalent("v.=Bd." + kEmoji);
    object.AddVolumeCaptionEquivalent("no.=Nr" + kCafeUtf8);
    object.setCharacterSet("M");
    std::string text = "no. 3";
    EXPECT_TRUE(CorrectionReceiver2::ApplyCaptionEquivalents(text));
    EXPECT_EQ(text, "Nr" + kCafeAnsel + " 3");
    text = "v. 3";
    EXPECT_FALSE(CorrectionReceiver2::ApplyCaptionEquivalents(text));
  });
  // A pair is written where a traced 490 becomes a 440 that takes its number; where the numbers
  // differ it is only compared.
  struct SeriesCase {
    const char* name;
    std::string pair, number490;
    int result;
    std::vector<std::string> written;
  };
  const std::vector<SeriesCase> series = {
      {"a pair the 440 takes", "v.=Bd" + kCafeUtf8, "v. 3", 0,
       {"245|10|$aDogs.", "440| 0|$aNew series ;$vBd" + kCafeAnsel + " 3"}},
      {"a pair the 440 takes, with no form in MARC-8", "v.=Bd." + kEmoji, "v. 3", 23, {}},
      {"a pair compared only", "v.=Bd." + kEmoji, "v. 4", 0,
       {"245|10|$aDogs.", "490|1 |$aNew series ;$vv. 4", "830| 0|$aNew series ;$vv. 3."}},
  };
  for (const SeriesCase& c : series) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      object.setCharacterSet("U");
      object.AddVolumeCaptionEquivalent(c.pair);
      object.setCharacterSet("M");
      setRequest(object, {0, "130", " 0", "$aOld series", "130", " 0", "$aNew series"});
      object.setAuthoritySeriesCode("c");
      const std::string original =
          marc_test::isoRecord("00000nam  2200000 a 4500", {{"245", "10$aDogs."},
                                                            {"490", "1 $aNew series ;$v" + c.number490},
                                                            {"830", " 0$aOld series ;$vv. 3."}});
      std::string record = original;
      EXPECT_EQ(object.ChangeThisRecord(record), c.result);
      if (c.result == 23) {
        EXPECT_EQ(record, original);
        EXPECT_EQ(object.LogMessageCount(), 0);
      } else {
        EXPECT_EQ(fieldsOfRecord(), c.written);
      }
    });
  }
  // An answer used by many calls in another set is taken into it once.
  onFreshThread([&] {
    FendrixClassUtf8 object;
    answered(object, "\xC3\x89" "cole");
    const std::size_t before = State().TextTranslations;
    for (int i = 0; i < 5; ++i) {
      std::string record = recordIn("M", fields);
      EXPECT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(fieldsOfRecord().back(), "650| 0|$aArt$xExhibitions$z\xE2" "Ecole.");
    }
    EXPECT_EQ(State().TextTranslations, before + 1);
  });
}

// Taking a text from one set into another: what both sets hold stays, a designation of no set
// has no form anywhere, the escapes in force go on after a DEL.
TEST_F(FendrixTest, ATextTakenIntoAnotherSet) {
  struct Case {
    const char* from;
    const char* to;
    std::string text;
    bool taken;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"U", "M", "Bd.\x7F 1", true, "Bd.\x7F 1"},
      {"U", "M", "Caf\xC3\xA9\x7F" "Caf\xC3\xA9", true, "Caf\xE2" "e\x7F" "Caf\xE2" "e"},
      {"M", "U", "Caf\xE2" "e\x7F", true, "Cafe\xCC\x81\x7F"},
      {"M", "U", "\x1b(NSob\x7F" "aki\x1b(B", true, "\xD1\x81\xD0\x9E\xD0\x91\x7F\xD0\x90\xD0\x9A\xD0\x98"},
      {"M", "U", "Dogs and cats\x1b(B", true, "Dogs and cats"},
      {"M", "U", "Dogs and\x1b(Z", false, "Dogs and\x1b(Z"},
      {"M", "U", "$aDogs\x1b(Z$bcats", false, "$aDogs\x1b(Z$bcats"},
      {"V", "U", "Dogs and\x1b)Z", false, "Dogs and\x1b)Z"},
      {"M", "U", "Dogs\x1b(Z and", false, "Dogs\x1b(Z and"},
      {"U", "V", "Dogs " + kEmoji, false, "Dogs " + kEmoji},
      {"U", "M", "\xC2\x98The \xC2\x9C" "Dogs", true, "\x88The \x89" "Dogs"},
      {"M", "U", "\x88The \x89" "Dogs", true, "\xC2\x98The \xC2\x9C" "Dogs"},
      {"V", "O", "\x88The \x89" "Dogs\x7F", true, "\x88The \x89" "Dogs\x7F"},
  };
  onFreshThread([&] {
    FendrixClassUtf8 object;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.text));
      std::string text = d(c.text);
      EXPECT_EQ(CorrectionText::translatedText(text, c.from, c.to), c.taken);
      EXPECT_EQ(text, d(c.result));
    }
  });
}

}  // namespace
