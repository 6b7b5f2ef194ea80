// Subjects against the 043 (error 22) and the place keys and area-code look-up behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ini.h"
#include "marc/iso_record_builder.h"
#include "platform/profile.h"
#include "rulex_test_support.h"

using A = RulexClassUtf8TestAccess;
using marc_test::isoRecord;

namespace {

const std::string kSubjectBook = "00000nam a2200000 i 4500";
const std::string D = "\x1F";

const char* const kGacs =
    "[GACsByCountry]\n"
    "UNITED_STATES=n-us---\n"
    "NEW_YORK_STATE=n-us-ny\n"
    "ILLINOIS=n-us-il\n"
    "TEXAS=n-us-tx\n"
    "MEXICO=n-mx---\n"
    "EUROPE=e------\n"
    "AUSTRALIA=u-at---\n"
    "OHIO_RIVER=n-us-oh\n"
    "SPRINGFIELD=n-us-ma\n"
    "[GACsForSecondZ]\n"
    "NEW_SOUTH_WALES/AUSTRALIA=u-at-ne\n"
    "GUANGDONG_SHENG/CHINA=a-cc-kn\n"
    "[GACsConditional]\n"
    "GEORGIA=|an-us-ga|ye-ge---\n";

class PlaceKeyTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    gacs(kGacs);
    r_.setConfigurationFilePath(folder_.string());
  }
  void gacs(const std::string& text) {
    writeFile("gacs.cfg", text);
    platform::profile::clearCache();
  }
  // The look-up's result and the key it remembered it under.
  std::pair<std::string, std::string> lookUp(const std::string& name, const std::string& secondKey = "") {
    std::string place = name, result, key = secondKey;
    A::lookUp(r_, place, result, key);
    return {result, place};
  }
  using P = std::pair<std::string, std::string>;
  RulexClassUtf8 r_;
};

TEST_F(PlaceKeyTest, LookUpRemembersEveryAnswerForTheObjectsLife) {
  EXPECT_EQ(lookUp("NEW YORK STATE"), P("n-us-ny", "NEW_YORK_STATE"));
  EXPECT_EQ(lookUp("ATLANTIS"), P("NONE", "ATLANTIS"));
  gacs("[GACsByCountry]\nNEW_YORK_STATE=changed\nATLANTIS=x-xx---\n");
  EXPECT_EQ(lookUp("NEW YORK STATE"), P("n-us-ny", "NEW_YORK_STATE"));
  EXPECT_EQ(lookUp("ATLANTIS"), P("NONE", "ATLANTIS"));
  // A new object reads the file again.
  RulexClassUtf8 fresh;
  fresh.setConfigurationFilePath(folder_.string());
  std::string place = "ATLANTIS", result, key;
  A::lookUp(fresh, place, result, key);
  EXPECT_EQ(result, "x-xx---");
}

TEST_F(PlaceKeyTest, RegionsFallBackToTheirCountryButNotToAContinent) {
  EXPECT_EQ(lookUp("UNITED STATES WESTERN"), P("n-us---", "UNITED_STATES"));
  EXPECT_EQ(lookUp("EUROPE CENTRAL"), P("NONE", "EUROPE"));
  EXPECT_EQ(lookUp("EUROPE"), P("NONE", "EUROPE"));  // the region's answer stands for the continent
  EXPECT_EQ(lookUp("ATLANTIS NORTHERN"), P("NONE", "ATLANTIS"));
}

TEST_F(PlaceKeyTest, SecondSubdivisionKeyComesFirstButNotBeforeACachedPlace) {
  EXPECT_EQ(lookUp("NEW SOUTH WALES", "NEW_SOUTH_WALES/AUSTRALIA"), P("u-at-ne", "NEW_SOUTH_WALES/AUSTRALIA"));
  EXPECT_EQ(lookUp("AUSTRALIA"), P("u-at---", "AUSTRALIA"));
  EXPECT_EQ(lookUp("AUSTRALIA", "NEW_SOUTH_WALES/AUSTRALIA"), P("u-at---", "AUSTRALIA"));
  // [GACsConditional] answers under the second-subdivision key.
  EXPECT_EQ(lookUp("GEORGIA", "ATLANTA/GEORGIA"), P("|an-us-ga|ye-ge---", "ATLANTA/GEORGIA"));
}

TEST_F(PlaceKeyTest, SecondSubdivisionKeys) {
  const struct {
    std::string first, second, name, key;
  } cases[] = {
      {"AUSTRALIA", "Sydney (N.S.W.)", "NEW SOUTH WALES", "NEW_SOUTH_WALES/AUSTRALIA"},
      {"AUSTRALIA", "Perth (Somewhere)", "Perth (Somewhere)", "SOMEWHERE/AUSTRALIA"},
      {"AUSTRALIA", "Sydney", "Sydney", ""},
      {"CHINA", "Kwangtung Province", "KWANGTUNG PROVINCE CHINA", "GUANGDONG_SHENG/CHINA"},
      {"CHINA", "Kwangtung (Province)", "KWANGTUNG PROVINCE CHINA", "GUANGDONG_SHENG/CHINA"},
      {"CHINA", "Kiangsu Province", "KIANGSU PROVINCE CHINA", "JIANGSU_SHENG/CHINA"},
      {"CHINA", "Shensi Province", "SHENSI PROVINCE CHINA", "SHAANXI_SHENG/CHINA"},
      {"CHINA", "Hupeh Province", "HUPEH PROVINCE CHINA", "HUBEI_SHENG/CHINA"},
      {"CHINA", "Honan Province", "HONAN PROVINCE CHINA", "HENAN_SHENG/CHINA"},
      {"CHINA", "Peking", "PEKING CHINA", "BEIJING/CHINA"},
      {"CHINA", "Hong Kong", "HONG KONG CHINA", "HONG_KONG/CHINA"},
      {"CHINA", "Nanking", "CHINA", "NANKING/CHINA"},
      {"RUSSIA FEDERATION", "Siberia", "SIBERIA RUSSIA", "SIBERIA/RUSSIA_FEDERATION"},
      {"RUSSIA", "Tomsk (Oblast)", "RUSSIA", "OBLAST/RUSSIA_FEDERATION"},
      {"NETHERLANDS ANTILLES", "Saba", "SABA NETHERLANDS ANTILLES", "SABA/NETHERLANDS_ANTILLES"},
      {"UNITED STATES", "Ohio River", "UNITED STATES", "OHIO_RIVER/UNITED_STATES"},
  };
  for (const auto& c : cases) {
    std::string name, key;
    A::buildSecondKey(r_, c.first, c.second, name, key);
    EXPECT_EQ(name, c.name) << c.second;
    EXPECT_EQ(key, c.key) << c.second;
  }
}

TEST(PlaceNames, AbbreviationsExpandWhole) {
  EXPECT_EQ(A::expandPlace("NY"), "NEW YORK STATE");
  EXPECT_EQ(A::expandPlace("N Y"), "NEW YORK STATE");
  EXPECT_EQ(A::expandPlace("TEX"), "TEXAS");
  EXPECT_EQ(A::expandPlace("NY X"), "NY X");
  EXPECT_EQ(A::expandPlace("ny"), "ny");
}

TEST_F(PlaceKeyTest, NewCodesByKind) {
  const struct {
    std::string existing, codes, before, after;
  } cases[] = {
      {"", "n-us---", "", D + "an-us---"},
      {D + "an-us---", "n-us---", "", ""},
      {"", "|zn-us-ny|an-us---", "", D + "an-us---"},
      {"", "n-us---|zn-us-ny", "", D + "an-us---" + D + "zn-us-ny"},
      {"", "n-us--- |a n-mx--- ", "", D + "an-us---" + D + "an-mx---"},
      {"", D + "yn-us---|ye-fr---", D + "ye-fr---", D + "ye-fr---"},
      {"", "|ye-gx---|ye-fr---", "", D + "ye-gx---" + D + "ye-fr---"},
      {"", "n-us---", D + "an-us---", D + "an-us---"},
      // The text after "|" and its kind letter is trimmed, also for a single code; a list without
      // "|" is read as it stands.
      {"", "|an-us-ny ", "", D + "an-us-ny"},
      {"", D + "an-us-ny ", "", D + "an-us-ny "},
  };
  for (const auto& c : cases) {
    std::string suggested = c.before;
    A::addNew043Codes(r_, c.existing, c.codes, suggested);
    EXPECT_EQ(suggested, c.after) << c.codes;
  }
}

class Subjects043Test : public PlaceKeyTest {
 protected:
  // The message and correction of error 22 for a book with the fields; empty when none.
  std::pair<std::string, std::string> check(const std::vector<marc_test::IsoField>& fields,
                                            bool ignore043 = false, const std::string& correction = "043,%%") {
    RulexClassUtf8 r;
    r.setConfigurationFilePath(folder_.string());
    r.setSubjectIndicatorsOfInterest("0//7lcsh");
    r.setIgnoreExisting043Field(ignore043);
    A::errorSlotToSet(r, 22).OperatorCorrection = correction;
    std::vector<marc_test::IsoField> all{{"001", "1"}};
    all.insert(all.end(), fields.begin(), fields.end());
    r.setMarcRecordIn(isoRecord(kSubjectBook, all));
    A::checkSubjects(r);
    if (r.ErrorMessageCount() == 0) return {};
    EXPECT_EQ(r.ErrorMessageCount(), 1);
    const ValidationMessage& m = A::errorEntry(r, 1);
    EXPECT_EQ(m.RuleNumber, -22);
    EXPECT_EQ(m.Tag, "043");
    return {m.Text, m.OperatorCorrection};
  }
};

TEST_F(Subjects043Test, SuggestsTheCodesThatThe043Lacks) {
  using F = std::vector<marc_test::IsoField>;
  const std::string add = "Add to 043 field? ";
  const struct {
    F fields;
    bool ignore043;
    P expected;
  } cases[] = {
      {{{"043", "  $an-us---"}, {"651", " 0$aNew York (State)"}}, false, {add + D + "an-us-ny", "043,|an-us-ny"}},
      {{{"043", "  $an-us---"}, {"651", " 0$aUnited States."}}, false, {}},
      {{{"651", " 0$aNew York (State)"}}, false, {add + D + "an-us-ny", "043,__,|an-us-ny"}},
      {{{"043", "  $an-us---"}, {"651", " 0$aUnited States"}}, true, {add + D + "an-us---", "043,__,|an-us---"}},
      {{{"043", "  $an-us---$an-mx---$ae------"}, {"651", " 0$aNew York (State)"}}, false, {}},
      {{{"650", " 7$aRoads$zNew York (State)$2lcsh"}}, false, {}},
      {{{"650", " 2$aRoads$zNew York (State)"}}, false, {add + D + "an-us-ny", "043,__,|an-us-ny"}},
      {{{"650", " 1$aRoads$zNew York (State)"}}, false, {}},
      {{{"651", " 0$aTexas"}, {"651", " 0$aTexas."}}, false, {add + D + "an-us-tx", "043,__,|an-us-tx"}},
      {{{"650", " 0$aRoads$zNew York, N.Y."}}, false, {add + D + "an-us-ny", "043,__,|an-us-ny"}},
      {{{"650", " 0$aRoads$zNew York"}}, false, {add + D + "an-us-ny", "043,__,|an-us-ny"}},
      {{{"650", " 0$aParks$zChicago (Ill.)"}}, false, {add + D + "an-us-il", "043,__,|an-us-il"}},
      {{{"650", " 0$aParks$zLincoln (Ill. : Tex.)"}}, false, {add + D + "an-us-il", "043,__,|an-us-il"}},
      {{{"650", " 0$aParks$zLincoln (Atlantis : Tex.)"}}, false, {add + D + "an-us-tx", "043,__,|an-us-tx"}},
      {{{"650", " 0$aTrade$zBorder (Mexico and Tex.)"}},
       false,
       {add + D + "an-mx---" + D + "an-us-tx", "043,__,|an-mx---|an-us-tx"}},
      {{{"651", " 0$aOhio River Valley"}}, false, {add + D + "an-us-oh", "043,__,|an-us-oh"}},
      {{{"650", " 0$aFloods$zOhio River Valley$xHistory"}}, false, {}},
      {{{"650", " 0$aFloods$zOhio River Valley"}}, false, {}},
      {{{"650", " 0$aGardens$zAustralia$zSydney (N.S.W.)"}}, false, {add + D + "au-at-ne", "043,__,|au-at-ne"}},
      {{{"650", " 0$aGardens$zChina$zKwangtung Province"}}, false, {add + D + "aa-cc-kn", "043,__,|aa-cc-kn"}},
      {{{"651", " 0$aSpringfield$zIllinois"}},
       false,
       {add + D + "an-us-ma" + D + "an-us-il", "043,__,|an-us-ma|an-us-il"}},
      {{{"651", " 0$aSpringfield$z(Tex.)"}}, false, {add + D + "an-us-ma" + D + "an-us-tx", "043,__,|an-us-ma|an-us-tx"}},
      {{{"610", "10$aIllinois.$bSenate"}}, false, {add + D + "an-us-il", "043,__,|an-us-il"}},
      {{{"610", "20$aSenate (Ill.)"}}, false, {}},
      {{{"610", "20$aSenate$zIllinois"}}, false, {add + D + "an-us-il", "043,__,|an-us-il"}},
      {{{"245", "10$aNo subjects"}}, false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.fields, c.ignore043), c.expected) << c.fields.back().data;
}

TEST_F(Subjects043Test, OtherCorrectionsAreHandedOnAndOtherRecordsNotTested) {
  const std::vector<marc_test::IsoField> texas{{"651", " 0$aTexas"}, {"245", "10$aT"}};
  EXPECT_EQ(check(texas, false, "043,%%x").second, "043,%%x");
  EXPECT_EQ(check(texas, false, "%%").second, "043,__,|an-us-tx");
  RulexClassUtf8 auth;
  auth.setConfigurationFilePath(folder_.string());
  auth.setSubjectIndicatorsOfInterest("0");
  auth.setMarcRecordIn(isoRecord("00000nz  a2200000n  4500", {{"001", "1"}, {"651", " 0$aTexas"}}));
  A::checkSubjects(auth);
  EXPECT_EQ(auth.ErrorMessageCount(), 0);
}

TEST(SampleGacs, EveryPlaceCodeIsAGeographicAreaCode) {
  const std::string file = std::string(CORVEX_DATA_DIR) + "/validation/gacs.cfg";
  int codes = 0;
  for (const char* section : {"GACsForSecondZ", "GACsConditional", "GACsByCountry"}) {
    const std::string keys = Ini::ListIniKeys(file, section, "\n");
    EXPECT_FALSE(keys.empty()) << section;
    for (std::size_t from = 0; from < keys.size();) {
      const std::size_t end = std::min(keys.find('\n', from), keys.size());
      const std::string key = keys.substr(from, end - from);
      from = end + 1;
      if (key.empty()) continue;
      const std::string list = Ini::ReadIniKey(file, section, key, "", 50);
      // Codes follow "|" and a kind letter; a list without "|" is one code.
      std::vector<std::string> found;
      if (list.find('|') == std::string::npos) found.push_back(list);
      for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', bar + 1))
        found.push_back(list.substr(bar + 2, list.find('|', bar + 1) - bar - 2));
      for (std::string code : found) {
        for (char& c : code)
          if (c == '-') c = 'H';
        EXPECT_NE(Ini::ReadIniKey(file, "GACs", code, "NONE", 80), "NONE") << section << " " << key << " " << code;
        ++codes;
      }
    }
  }
  EXPECT_GT(codes, 20);
}

}  // namespace
