// The record ChangeThisRecord hands back: untouched fields as they came in, headings found in
// either Unicode form, and nothing reported when the changed record cannot be written.
#include <string>
#include <vector>

#include "correction_scenario_support.h"

namespace {

// The octets of the record's first field with the tag (indicators and text, no terminator).
std::string fieldOctets(const std::string& record, const std::string& tag) {
  const std::size_t base = std::stoul(record.substr(12, 5));
  for (std::size_t at = 24; at + 12 < base; at += 12) {
    if (record.compare(at, 3, tag) != 0) continue;
    const std::size_t length = std::stoul(record.substr(at + 3, 4));
    const std::size_t start = std::stoul(record.substr(at + 7, 5));
    return record.substr(base + start, length - 1);
  }
  return "<none>";
}

TEST_F(FendrixTest, UntouchedFieldsComeBackOctetForOctet) {
  struct Case {
    const char* characterSet;
    const std::string& leader;
  };
  for (const Case& c : {Case{"M", marc_test::kBookLeader8Bit}, Case{"U", marc_test::kBookLeader}}) {
    onFreshThread([&] {
      SCOPED_TRACE(c.characterSet);
      FendrixClassUtf8 object;
      object.setCharacterSet(c.characterSet);
      setRequest(object, {0, "130", " 0", "$aOld series", "130", " 0", "$aNew series"});
      object.setAuthoritySeriesCode("c");
      const std::string original = marc_test::isoRecord(
          c.leader, {{"245", "10$aDogs."}, {"300", "  $a1 v. ;$c cm."}, {"440", " 0$aOther series ;$vv. 3$nPart 2."},
                     {"830", " 0$aOld series."}});
      std::string record = original;
      ASSERT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(fieldOctets(record, "300"), d("  $a1 v. ;$c cm."));
      EXPECT_EQ(fieldOctets(record, "440"), d(" 0$aOther series ;$vv. 3$nPart 2."));
      EXPECT_EQ(fieldOctets(record, "245"), d("10$aDogs."));
      EXPECT_EQ(fieldOctets(record, "830"), d(" 0$aNew series."));
      EXPECT_EQ(scenario_support::logOf(object),
                (std::vector<std::string>{"830| 0|$aOld series.|830| 0|$aNew series."}));
      // The record string is whole: it loads again with the same fields.
      Utf8MarcRecordClass again;
      EXPECT_TRUE(again.IsMarc(record)) << again.IsMarcErrorText();
    });
  }
}

// A field whose directory length runs over the fields after it (a damaged directory) comes back
// cut at its terminator: no field of the record handed back holds one, and the fields it ran
// over come back as they came.
TEST_F(FendrixTest, AFieldThatRunsOverLaterFieldsComesBackCutAtItsTerminator) {
  for (const char* set : {"U", "M"}) {
    onFreshThread([&] {
      SCOPED_TRACE(set);
      FendrixClassUtf8 object;
      object.setCharacterSet(set);
      setRequest(object, {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"});
      std::string record = marc_test::isoRecord(
          set == std::string("U") ? marc_test::kBookLeader : marc_test::kBookLeader8Bit,
          {{"001", "1"}, {"245", "10$aTitle."}, {"500", "  $aA note."}, {"650", " 0$aCats."}});
      // The 245's entry (the second) takes in the 500 as well.
      record.replace(24 + 12 + 3, 4, "0023");
      ASSERT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(fieldOctets(record, "245"), d("10$aTitle."));
      EXPECT_EQ(fieldOctets(record, "500"), d("  $aA note."));
      EXPECT_EQ(fieldOctets(record, "650"), d(" 0$aDogs."));
      const std::size_t base = std::stoul(record.substr(12, 5));
      for (std::size_t at = 24; at + 12 < base; at += 12) {
        const std::string data = record.substr(base + std::stoul(record.substr(at + 7, 5)), std::stoul(record.substr(at + 3, 4)));
        EXPECT_EQ(data.find_first_of("\x1E\x1D"), data.size() - 1) << record.substr(at, 3);
      }
    });
  }
}

// The tags of the record's directory, in order.
std::string tagsOf(const std::string& record) {
  const std::size_t base = std::stoul(record.substr(12, 5));
  std::string tags;
  for (std::size_t at = 24; at + 12 < base; at += 12) tags += record.substr(at, 3) + " ";
  return tags;
}

// Untouched and rewritten fields keep the order they came in, though the load puts them in
// tag order.
TEST_F(FendrixTest, UntouchedFieldsKeepTheirOrder) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    object.setCharacterSet("U");
    setRequest(object, {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"});
    std::string record = marc_test::isoRecord(marc_test::kBookLeader, {{"650", " 0$aCats."},
                                                                      {"245", "10$aDogs."},
                                                                      {"100", "1 $aDoe, John."},
                                                                      {"500", "  $a A note. "},
                                                                      {"020", "  $a0123456789"}});
    ASSERT_EQ(object.ChangeThisRecord(record), 0);
    EXPECT_EQ(tagsOf(record), "650 245 100 500 020 ");
    EXPECT_EQ(fieldOctets(record, "500"), d("  $a A note. "));
    EXPECT_EQ(fieldOctets(record, "650"), d(" 0$aDogs."));
    EXPECT_EQ(scenario_support::logOf(object), (std::vector<std::string>{"650| 0|$aCats.|650| 0|$aDogs."}));
  });
}

// Fields with tags of letters (a library system's own: CAT, SYS, LKR, lkr, Cat, and FMT and SYS
// as control fields) come back with every changed record, octet for octet, after the fields of
// digits in the order they came in.
TEST_F(FendrixTest, FieldsWithTagsOfLettersComeBackOctetForOctet) {
  struct Case {
    const char* name;
    const char* characterSet;
    const std::string& leader;
    Request request;
    std::vector<marc_test::IsoField> fields;
    std::string tags;  // of the record handed back; empty: not checked
  };
  const std::vector<marc_test::IsoField> cataloguedFour = {
      {"001", "ocm00012345"},
      {"100", "1 $aDoe, John."},
      {"245", "10$aDogs."},
      {"CAT", "  $aBATCH$b00$c20020105$lUSM01$h1458"},
      {"CAT", "  $c20040510$lUSM01$h0929"},
      {"CAT", "  $aSMITH$b30$c20060207$lUSM01$h1214"},
      {"CAT", "  $aJONES$b40$c20080301$lUSM01$h1638"}};
  // A lower-case field with a letter of the record's set: e acute in UTF-8, and in MARC-8.
  const auto localBeside = [](const std::string& resume) {
    return std::vector<marc_test::IsoField>{{"SYS", "  $a000123456"},    {"245", "10$aDogs."},
                                            {"CAT", "  $aBATCH$b00$lUSM01"}, {"650", " 0$aCats."},
                                            {"LKR", "  $aUP$b000012345"}, {"cat", "  $a" + resume + " local"},
                                            {"500", "  $a A note. "},     {"Cat", "  $aMixed " + resume},
                                            {"FMT", "BK"},                {"SYS", "000123456"}};
  };
  const Case cases[] = {
      {"a 100 replaced, four CAT fields", "U", marc_test::kBookLeader,
       {0, "100", "1 ", "$aDoe, John.", "100", "1 ", "$aDoe, Jane."}, cataloguedFour,
       "001 100 245 CAT CAT CAT CAT "},
      {"a 100 replaced in MARC-8, four CAT fields", "M", marc_test::kBookLeader8Bit,
       {0, "100", "1 ", "$aDoe, John.", "100", "1 ", "$aDoe, Jane."}, cataloguedFour,
       "001 100 245 CAT CAT CAT CAT "},
      {"a 650 beside SYS, CAT and LKR", "U", marc_test::kBookLeader,
       {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"}, localBeside("R\xC3\xA9sum\xC3\xA9"), ""},
      {"a 650 in MARC-8 beside SYS, CAT and LKR", "M", marc_test::kBookLeader8Bit,
       {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"}, localBeside("R\xE2" "esum\xE2" "e"), ""},
      {"a 650 beside an LKR linked to an 880", "U", marc_test::kBookLeader,
       {0, "150", " 0", "$aCats", "150", " 0", "$aDogs"},
       {{"245", "10$aDogs."}, {"650", " 0$aCats."}, {"LKR", "  $6880-01$aUP$b000012345"},
        {"880", "  $6LKR-01$aUP$b000012345"}},
       ""},
  };
  for (const Case& c : cases) {
    onFreshThread([&] {
      SCOPED_TRACE(c.name);
      FendrixClassUtf8 object;
      object.setCharacterSet(c.characterSet);
      setRequest(object, c.request);
      const std::string original = marc_test::isoRecord(c.leader, c.fields);
      std::string record = original;
      ASSERT_EQ(object.ChangeThisRecord(record), 0);
      EXPECT_EQ(scenario_support::logOf(object).size(), 1u);
      if (!c.tags.empty()) {
        EXPECT_EQ(tagsOf(record), c.tags);
      }
      // Each field of letters: its octets as in the record sent, in the order they came in.
      std::vector<std::string> sent, back;
      const auto ofLetters = [](const std::string& r, std::vector<std::string>& out) {
        const std::size_t b = std::stoul(r.substr(12, 5));
        for (std::size_t at = 24; at + 12 < b; at += 12) {
          if (r[at] >= '0' && r[at] <= '9') continue;
          out.push_back(r.substr(at, 3) + r.substr(b + std::stoul(r.substr(at + 7, 5)), std::stoul(r.substr(at + 3, 4))));
        }
      };
      ofLetters(original, sent);
      ofLetters(record, back);
      EXPECT_EQ(back, sent);
      Utf8MarcRecordClass again;
      EXPECT_TRUE(again.IsMarc(record)) << again.IsMarcErrorText();
    });
  }
}

// Fields that a request step changes besides the matched ones (a linked 880, the 245 of a
// record that loses its main entry) are in the log too.
TEST_F(FendrixTest, EveryChangedFieldIsInTheLog) {
  using scenario_support::Scenario;
  const auto utf8 = [](FendrixClassUtf8& o) { o.setCharacterSet("U"); };
  const std::vector<marc_test::IsoField> linked = {
      {"100", "1 $6880-01$aDoe, John."}, {"245", "10$aDogs."}, {"880", "1 $6100-01$aDoe, J."}};
  const std::vector<Scenario> scenarios = {
      {"the linked 880 follows the new tag",
       {0, "100", "1 ", "$aDoe, John.", "110", "2 ", "$aDoe Corp."},
       utf8,
       linked,
       2,
       {"110|2 |$6880-01$aDoe Corp.", "880|2 |$6110-01$aDoe, J.", "245|10|$aDogs."},
       {"100|1 |$aDoe, John.|110|2 |$aDoe Corp.", "880|1 |$6100-01$aDoe, J.|880|2 |$6110-01$aDoe, J."}},
      {"the main entry, its 880 and the title's indicator",
       {2, "100", "1 ", "$aDoe, John.", "", "", ""},
       utf8,
       linked,
       0,
       {"245|00|$aDogs."},
       {"100|1 |$aDoe, John.|...|..|  <entire field removed>", "245|10|$aDogs.|245|00|$aDogs.",
        "880|1 |$6100-01$aDoe, J.|...|..|<entire field removed>"}},
  };
  scenario_support::runScenarios(scenarios, &onFreshThread);
}

// A heading is found whether the record or the request holds it composed (NFC) or decomposed
// (NFD): each record answers both forms of the request alike, with the same change.
TEST_F(FendrixTest, HeadingsCompareInOneUnicodeForm) {
  const std::string nfd = "Pa\xCC\x84n\xCC\xA3ini";  // a + U+0304, n + U+0323
  const std::string nfc = "P\xC4\x81\xE1\xB9\x87ini";  // U+0101, U+1E47
  struct Answer {
    int result;
    std::string record;
    std::vector<std::string> log;
  };
  const auto answer = [&](const std::string& recordForm, const std::string& requestForm) {
    Answer a;
    onFreshThread([&] {
      FendrixClassUtf8 object;
      object.setCharacterSet("U");
      setRequest(object, {0, "100", "0 ", "$a" + requestForm + ".", "100", "0 ",
                          "$a" + requestForm + ",$dactive 4th century B.C."});
      a.record = marc_test::isoRecord(marc_test::kBookLeader,
                                      {{"100", "0 $a" + recordForm + "."}, {"245", "10$aGrammar."},
                                       {"700", "0 $a" + recordForm + "."}, {"700", "0 $a" + recordForm + ".$tSutras."}});
      a.result = object.ChangeThisRecord(a.record);
      a.log = scenario_support::logOf(object);
    });
    return a;
  };
  for (const std::string& recordForm : {nfd, nfc}) {
    SCOPED_TRACE(recordForm == nfd ? "decomposed record" : "composed record");
    const Answer decomposed = answer(recordForm, nfd);
    const Answer composed = answer(recordForm, nfc);
    EXPECT_EQ(decomposed.result, 0);
    EXPECT_EQ(decomposed.log.size(), 3u);
    EXPECT_EQ(composed.result, decomposed.result);
    EXPECT_EQ(composed.record, decomposed.record);
    EXPECT_EQ(composed.log, decomposed.log);
    // The new heading is written decomposed, as the record object holds the record's texts.
    EXPECT_EQ(fieldOctets(composed.record, "100"), d("0 $a" + nfd + ",$dactive 4th century B.C."));
  }
}

// A changed record past 99,999 octets is not written: the call fails, the string stays and the
// log reports no change.
TEST_F(FendrixTest, RecordTooLongToWriteReportsNoChange) {
  onFreshThread([] {
    FendrixClassUtf8 object;
    setRequest(object, {0, "650", " 0", "$aDogs", "650", " 0", "$aDogs$x" + std::string(3000, 'x')});
    std::vector<marc_test::IsoField> fields = {{"245", "10$aDogs."}, {"650", " 0$aDogs"}};
    for (int i = 0; i < 10; ++i) fields.push_back({"500", "  $a" + std::string(9700, 'n')});
    const std::string original = marc_test::isoRecord(marc_test::kBookLeader, fields);
    ASSERT_LT(original.size(), 99999u);
    std::string record = original;
    const RaisedError e = raisedBy([&] { object.ChangeThisRecord(record); });
    EXPECT_EQ(e.number, platform::comErrorNumber(1001));
    EXPECT_EQ(record, original);
    EXPECT_EQ(object.LogMessageCount(), 0);
  });
}

}  // namespace
