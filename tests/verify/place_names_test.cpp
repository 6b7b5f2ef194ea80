// Place-name abbreviations and geographic feature words.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;

TEST_F(VerificationTest, PlacesTakeTheirQualifierForms) {
  V v;
  struct Case {
    std::string place;
    std::optional<std::string> form;
  } cases[] = {{"New York", "N.Y."},
               {"New York (State)", "N.Y."},
               {"Washington (State)", "Wash."},
               {"West Virginia", "W.Va."},
               {"Congo (Brazzaville)", "Congo"},
               {"Congo (Kinshasa)", "Congo"},
               {"Congo (Democratic Republic)", std::nullopt},
               {"Ohio", std::nullopt},
               {"Alaska", std::nullopt},
               {"District of Columbia", std::nullopt},
               {"Virgin Islands of the United States", "V.I."},
               {"Yukon Territory", "Yukon"},
               {"1st District", std::nullopt},
               {"texas", "Tex."},
               {" Texas", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(TA::PlaceAbbreviation(v, c.place), c.form) << c.place;
}

TEST_F(VerificationTest, QuebecTakesTheAcuteOfTheOutputSet) {
  V v;
  // The place as a loaded record holds it: the acute after its e in UTF-8, before it in MARC-8.
  v.setCharacterSetOut("U");
  EXPECT_EQ(TA::PlaceAbbreviation(v, "Que\xCC\x81" "bec (Province)"), "Que\xCC\x81" "bec");
  EXPECT_EQ(TA::PlaceAbbreviation(v, "Quebec (Province)"), "Que\xCC\x81" "bec");
  v.setCharacterSetOut("M");
  EXPECT_EQ(TA::PlaceAbbreviation(v, "Qu\xE2" "ebec (Province)"), "Qu\xE2" "ebec");
}

TEST_F(VerificationTest, FeatureWordsAreStrippedFromTheEnd) {
  V v;
  struct Case {
    std::string name;
    std::int16_t position;
    std::string stripped;
  } cases[] = {{"Mississippi River Delta", 19, "Mississippi River"},
               {"Africa, Central", 9, "Africa"},
               {"Chicago Metropolitan Area", 9, "Chicago"},
               {"Connecticut River Valley (Conn.)", 19, "Connecticut River (Conn.)"},
               {"Ohio", 0, ""},
               {"Region", 1, "Region"},
               {"Lake Region (Minn.)", 6, "Lake (Minn.)"},
               {"Central Europe", 0, ""},
               {"Ireland, Northern", 10, "Ireland"},
               {"Alpine Subregion", 11, "Alpine"}};
  for (const Case& c : cases) {
    std::string stripped = "previous";
    EXPECT_EQ(TA::StripGeographicFeatureWord(v, c.name, stripped), c.position) << c.name;
    EXPECT_EQ(stripped, c.stripped) << c.name;
  }
}

}  // namespace
