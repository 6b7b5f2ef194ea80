// Requests in sequence on one thread: each does what its own properties say, whatever ran
// before it. The oracle is the same request on a fresh object on a fresh thread.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "correction_scenario_support.h"
#include "marc/readable_text.h"

namespace {

using namespace scenario_support;

// One request kind, with every code it depends on, and a record it changes (or refuses).
struct Kind {
  const char* name;
  Request request;
  std::string seriesCode = "n";
  std::string subjectCode = "a";
  std::string characterSet = "U";
  std::vector<marc_test::IsoField> fields;
  std::string leader = marc_test::kBookLeader;
  std::string descCatCode = "c";
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"topical replace",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines."}}},
      {"name replace",
       {0, "100", "1 ", "$aSmith, J.", "100", "1 ", "$aSmith, John,$d1900-1985"},
       "n", "a", "U",
       {{"100", "1 $aSmith, J."}, {"245", "10$aPets."}, {"651", " 0$aZaire."}}},
      {"series replace",
       {0, "130", " 0", "$aAnnals of Rome", "130", " 0", "$aAnnals of ancient Rome"},
       "c", "a", "U",
       {{"245", "10$aPets."}, {"490", "1 $aAnnals of Rome ;$vv. 3"}, {"830", " 0$aAnnals of Rome ;$vv. 3."}}},
      {"subdivision replace",
       {0, "150", " 0", "$xPsychology", "150", " 0", "$xBehavior"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$6880-01$aCanines$xPsychology."}, {"880", " 0$6650-01$aVern.$xPsych."}}},
      {"subdivision made a new field",
       {3, "150", " 0", "$xPsychology", "150", " 0", "$xBehavior"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$6880-01$aCanines$xPsychology."}, {"880", " 0$6650-01$aVern.$xPsych."}}},
      {"new field from a heading",
       {3, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines$xBehavior."}}},
      {"remove",
       {1, "150", " 0", "$aCanines", "", "", ""},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines."}, {"650", " 0$aCats."}}},
      {"remove a subdivision",
       {1, "150", " 0", "$xPsychology", "", "", ""},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines$xPsychology."}}},
      {"delete",
       {2, "150", " 0", "$aCanines", "", "", ""},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines."}, {"650", " 0$aCats."}}},
      {"MARC-8 replace",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aCaf\xE2" "e dogs"},
       "n", "a", "M",
       {{"245", "10$aPets."}, {"650", " 0$aCanines."}},
       marc_test::kBookLeader8Bit},
      {"subject thesaurus",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aDogs"},
       "n", "s", "U",
       {{"245", "10$aPets."}, {"650", " 7$aCanines.$2sears"}, {"650", " 0$aCanines."}}},
      {"geographic interposition",
       {0, "150", " 0", "$aCanines$xBehavior", "150", " 0", "$aDogs$xBehavior"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines$zRussia$xBehavior."}},
       marc_test::kBookLeader, "n"},
      {"another geographic interposition",
       {0, "150", " 0", "$aCats$xBehavior", "150", " 0", "$aFelines$xBehavior"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCats$zPeru$xBehavior."}},
       marc_test::kBookLeader, "n"},
      {"UTF-8 replace outside ASCII",
       {0, "150", " 0", "$aCanines", "150", " 0", "$aCaf\xC3\xA9s dogs of Qu\xC3\xA9" "bec"},
       "n", "a", "U",
       {{"245", "10$aPets."}, {"650", " 0$aCanines."}}},
  };
  return all;
}

// Sets every property the kind depends on; with reset, Reset first.
void setKind(FendrixClassUtf8& o, const Kind& k, bool reset) {
  if (reset) o.Reset();
  o.setActionType(static_cast<std::int16_t>(k.request.action));
  o.setAuthorityDescCatCode(k.descCatCode);
  o.setAuthoritySeriesCode(k.seriesCode);
  o.setAuthoritySubjectSystemCode(k.subjectCode);
  o.setCharacterSet(k.characterSet);
  o.setNewTag(k.request.newTag);
  o.setNewIndicators(k.request.newIndicators);
  o.setNewField(d(k.request.newField));
  o.setOldTag(k.request.oldTag);
  o.setOldIndicators(k.request.oldIndicators);
  o.setOldField(d(k.request.oldField));
}

struct Outcome {
  int result = 0;
  std::string record;
  std::vector<std::string> log;
  bool operator==(const Outcome&) const = default;
};

Outcome run(FendrixClassUtf8& o, const Kind& k) {
  Outcome out;
  out.record = marc_test::isoRecord(k.leader, k.fields);
  out.result = o.ChangeThisRecord(out.record);
  out.log = logOf(o);
  return out;
}

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "result " << o.result << " record " << ::testing::PrintToString(o.record) << " log "
      << ::testing::PrintToString(o.log);
}

Outcome fresh(const Kind& k) {
  Outcome out;
  std::thread([&] {
    FendrixClassUtf8 object;
    setKind(object, k, true);
    out = run(object, k);
  }).join();
  return out;
}

// The kind with the codes, the set and the new heading that the object reads now.
Kind asReadBack(const FendrixClassUtf8& o, Kind k) {
  k.seriesCode = o.AuthoritySeriesCode();
  k.subjectCode = o.AuthoritySubjectSystemCode();
  k.descCatCode = o.AuthorityDescCatCode();
  k.characterSet = o.CharacterSet();
  if (!o.NewField().empty()) k.request.newField = o.NewField();
  return k;
}

// A record handed back is in one set: leader/09 "a" and well-formed UTF-8 throughout, or
// leader/09 blank and no character in UTF-8 form (the kinds' 8-bit texts hold none by chance).
void expectOneEncoding(const std::string& record, const std::string& set) {
  ASSERT_GT(record.size(), 9u);
  if (set == "U") {
    EXPECT_EQ(record[9], 'a');
    EXPECT_TRUE(IsWellFormedUtf8(record)) << ::testing::PrintToString(record);
    return;
  }
  EXPECT_EQ(record[9], ' ');
  for (std::size_t i = 0; i < record.size(); ++i)
    EXPECT_LE(WellFormedUtf8Length(std::string_view(record).substr(i)), 1u)
        << "a UTF-8 character at " << i << " of " << ::testing::PrintToString(record);
}

// How the second request follows the first on the thread: after Reset, without it, set on a new
// object, or set and then another object made (which re-initialises the codes and the set).
enum class Between { Reset, NoReset, NewObject, ObjectMadeAfterTheRequest };

TEST_F(FendrixTest, EachRequestOfASequenceDoesWhatAFreshObjectDoes) {
  std::vector<Outcome> oracle;
  for (const Kind& k : kinds()) oracle.push_back(fresh(k));
  for (const Between between :
       {Between::Reset, Between::NoReset, Between::NewObject, Between::ObjectMadeAfterTheRequest}) {
    for (std::size_t first = 0; first < kinds().size(); ++first) {
      for (std::size_t second = 0; second < kinds().size(); ++second) {
        onFreshThread([&] {
          const Kind& a = kinds()[first];
          const Kind& b = kinds()[second];
          SCOPED_TRACE(std::string(a.name) + " then " + b.name + " (" +
                       (between == Between::Reset       ? "Reset"
                        : between == Between::NoReset   ? "no Reset"
                        : between == Between::NewObject ? "new object"
                                                        : "object made after the request") +
                       ")");
          FendrixClassUtf8 object;
          setKind(object, a, true);
          run(object, a);
          if (between == Between::NewObject) {
            FendrixClassUtf8 other;
            setKind(other, b, true);
            EXPECT_EQ(run(other, b), oracle[second]);
          } else if (between == Between::ObjectMadeAfterTheRequest) {
            // The call does what the properties read (the texts taken into the set they read):
            // a fresh object given them does the same, and the record is in that one set.
            setKind(object, b, true);
            { FendrixClassUtf8 other; }
            const Outcome after = run(object, b);
            const Kind read = asReadBack(object, b);
            EXPECT_EQ(after, fresh(read));
            if (after.result == 0 || after.result == 2) expectOneEncoding(after.record, read.characterSet);
          } else {
            setKind(object, b, between == Between::Reset);
            EXPECT_EQ(run(object, b), oracle[second]);
            // And the first again after it.
            setKind(object, a, between == Between::Reset);
            EXPECT_EQ(run(object, a), oracle[first]);
          }
        });
      }
    }
  }
}

// What the fresh objects do with the kinds above (the oracle's own answers).
TEST_F(FendrixTest, RequestKindsOfTheSequenceOnAFreshObject) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"topical replace", 0},   {"name replace", 0}, {"series replace", 0}, {"subdivision replace", 2},
      {"subdivision made a new field", 20}, {"new field from a heading", 0}, {"remove", 0},
      {"remove a subdivision", 0}, {"delete", 0}, {"MARC-8 replace", 0}, {"subject thesaurus", 0},
      {"geographic interposition", 0}, {"another geographic interposition", 0}, {"UTF-8 replace outside ASCII", 0}};
  ASSERT_EQ(expected.size(), kinds().size());
  for (std::size_t i = 0; i < kinds().size(); ++i) {
    SCOPED_TRACE(kinds()[i].name);
    EXPECT_EQ(kinds()[i].name, expected[i].first);
    EXPECT_EQ(fresh(kinds()[i]).result, expected[i].second);
  }
}

// An object made after the request re-initialises its codes and set; the call then does what
// they read, and setting them again after the object restores the request.
TEST_F(FendrixTest, AnObjectMadeAfterTheRequestResetsItsCodesAndTheCallUsesWhatTheyRead) {
  struct Case {
    std::size_t kind;
    std::function<std::string(const FendrixClassUtf8&)> read;
    std::string readAfterObject;
    int resultAfterObject;
    std::vector<std::string> fieldsAfterObject;
    std::function<void(FendrixClassUtf8&)> setAgain;
    int resultSetAgain;
    std::vector<std::string> fieldsSetAgain;
  };
  const std::vector<Case> cases = {
      {2, [](const auto& o) { return o.AuthoritySeriesCode(); }, "n", 1, {},
       [](auto& o) { o.setAuthoritySeriesCode("c"); }, 0,
       {"245|10|$aPets.", "490|1 |$aAnnals of Rome ;$vv. 3", "830| 0|$aAnnals of ancient Rome ;$vv. 3."}},
      {0, [](const auto& o) { return o.CharacterSet(); }, "V", 0, {"245|10|$aPets.", "650| 0|$aDogs."},
       [](auto& o) { o.setCharacterSet("U"); }, 0, {"245|10|$aPets.", "650| 0|$aDogs."}},
      {10, [](const auto& o) { return o.AuthoritySubjectSystemCode(); }, "a", 0,
       {"245|10|$aPets.", "650| 0|$aDogs.", "650| 7|$aCanines.$2sears"},
       [](auto& o) { o.setAuthoritySubjectSystemCode("s"); }, 0,
       {"245|10|$aPets.", "650| 0|$aCanines.", "650| 7|$aDogs.$2sears"}},
      // A UTF-8 heading goes into the 8-bit record in the 8-bit set (the acute before its
      // letter), and back into UTF-8 when the set is "U" again (decomposed, as written there).
      {13, [](const auto& o) { return o.CharacterSet(); }, "V", 0,
       {"245|10|$aPets.", "650| 0|$aCaf\xE2" "es dogs of Qu\xE2" "ebec."},
       [](auto& o) { o.setCharacterSet("U"); }, 0,
       {"245|10|$aPets.", "650| 0|$aCafe\xCC\x81s dogs of Que\xCC\x81" "bec."}},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      const Kind& k = kinds()[c.kind];
      SCOPED_TRACE(k.name);
      FendrixClassUtf8 object;
      setKind(object, k, true);
      { FendrixClassUtf8 other; }
      EXPECT_EQ(c.read(object), c.readAfterObject);
      const Outcome after = run(object, k);
      EXPECT_EQ(after.result, c.resultAfterObject);
      if (!c.fieldsAfterObject.empty()) {
        EXPECT_EQ(fieldsOfRecord(), c.fieldsAfterObject);
      }
      // A record is written in the one set the property reads: leader/09 blank in "V", "a" in "U".
      if (after.result == 0) expectOneEncoding(after.record, object.CharacterSet());
      c.setAgain(object);
      const Outcome again = run(object, k);
      EXPECT_EQ(again.result, c.resultSetAgain);
      EXPECT_EQ(fieldsOfRecord(), c.fieldsSetAgain);
      expectOneEncoding(again.record, object.CharacterSet());
    });
  }
}

// The faults the sequences showed, as a cataloguer meets them.
TEST_F(FendrixTest, ARemoveAfterAReplaceWritesNoEarlierHeading) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setKind(object, kinds()[0], true);
    run(object, kinds()[0]);
    for (const bool reset : {true, false}) {
      setKind(object, kinds()[6], reset);
      EXPECT_EQ(run(object, kinds()[6]).result, 0);
      EXPECT_EQ(fieldsOfRecord(), (std::vector<std::string>{"245|10|$aPets.", "650| 0|$aCats."}));
    }
  });
}

}  // namespace
