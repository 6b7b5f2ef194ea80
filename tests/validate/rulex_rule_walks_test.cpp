/*
 * Checks the rule passes' fast paths against the slower paths they replace, using seeded random
 * records and texts so every run sees the same cases. The per-character search forms, the searches
 * inside them and the searches by subfields are each compared with the normalized whole-text form.
 * Kind 41 is run with the subfield look on and off and must give the same answer and leave the
 * cursor in the same place. The in-place last-subfield check, the blank-pair commas, the tag list
 * positions, the capitals, the plain tag lists and the wrapper helpers each get the same
 * treatment. Field walks that skip deleted entries are matched against the record cursor's own
 * walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "special_kinds_support.h"
#include "validate/rules/live_fields.h"
#include "validate/special/special_test_helpers.h"
#include "validate/validation/validation_helpers.h"

// The rule passes' read-only field walks and the per-character forms against the cursor walks and
// the whole-text forms they stand in for, over seeded random records and texts.

namespace {

using WalksAccess = RulexClassUtf8TestAccess;

// A random text of pieces that matter to the forms: ASCII, delimiters with codes, whole and
// broken UTF-8 sequences, octets of the 8-bit sets, blanks and wrapper characters.
std::string randomText(std::mt19937& random, std::size_t maxPieces) {
  // Built once. Every entry is picked with equal weight, so whole sequences, broken sequences and
  // lone high octets turn up about as often as plain letters.
  static const std::vector<std::string> pieces = {
      "a",  "B",  "t",  "d",   " ",   "  ", "_",  "{",        "}",        "[",   "]",   "-",
      ".",  "0",  "9",  "\x1F" "a", "\x1F" "b", "\x1F",       "\x1B",     "\x01", "\x7F", "\xC3\xA9",
      "\xCC\x81", "\xE2\x80\x99", "\xF0\x9F\x98\x80", "\xC3", "\xE2\x80", "\x80", "\xA9", "\xFF", "\xE0", "\xB1",
      "\xC4\xB1", "\xC5\xBF", "\xEF\xAC\x81",
  };
  // Both ranges are inclusive, so a text can be empty: for example, with maxPieces 12 a count of 0
  // gives "".
  std::uniform_int_distribution<std::size_t> count(0, maxPieces), pick(0, pieces.size() - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
  return text;
}

// A field entry of random subfields: ASCII runs between random pieces, some subfields deleted,
// some with a code not of one octet, some past the subfield bound, delimiters within texts.
Utf8MarcRecordClass::FldEntry randomFieldEntry(std::mt19937& random) {
  // The alphabet for the plain runs between random pieces, so the pieces land inside long
  // stretches of ASCII.
  static const std::string plain = "abcdefTBDtbd XYZ0189.,;:()'-_{}[]/&!?|\x7F";
  // Up to 5 subfields per field, so a field may have none. Each subfield has up to 3 parts, and
  // each part has a plain run of up to 40 octets.
  std::uniform_int_distribution<std::size_t> runLength(0, 40), pick(0, plain.size() - 1), parts(0, 3), count(0, 5);
  std::uniform_int_distribution<int> percent(0, 99);
  Utf8MarcRecordClass::FldEntry field;
  // About one field in twenty gets tag 008; the rest get 500.
  field.Tag = percent(random) < 5 ? "008" : "500";
  for (std::size_t k = count(random); k > 0; --k) {
    Utf8MarcRecordClass::SfdEntry s;
    // About 3 in 100 codes are empty. The rest take one of the four octets of that string, chosen
    // by percent modulo 4.
    s.Code = percent(random) < 3 ? "" : std::string(1, "abT\x80"[percent(random) % 4]);
    for (std::size_t m = parts(random); m > 0; --m) {
      // A part sometimes opens with '[' or a blank, so the wrapper checks meet opening characters
      // at the start of a subfield and in the middle of one.
      if (percent(random) < 20) s.Text += percent(random) < 50 ? '[' : ' ';
      for (std::size_t r = runLength(random); r > 0; --r) s.Text += plain[pick(random)];
      if (percent(random) < 60) {
        std::string piece = randomText(random, 3);
        // Mostly no delimiter within a subfield's text.
        if (percent(random) < 95) std::erase(piece, '\x1F');
        s.Text += piece;
      }
    }
    // About one subfield in ten is marked deleted but stays in the chain, so the walks have to
    // skip it themselves.
    s.Deleted = percent(random) < 10;
    field.Subfields.push_back(std::move(s));
  }
  // Links the subfields in vector order. The last one's NextSfd is -1, and the first one's PrevSfd
  // comes out as 0 - 1 = -1.
  for (std::size_t k = 0; k < field.Subfields.size(); ++k) {
    field.Subfields[k].NextSfd = k + 1 < field.Subfields.size() ? static_cast<std::int16_t>(k + 1) : std::int16_t{-1};
    field.Subfields[k].PrevSfd = static_cast<std::int16_t>(static_cast<int>(k) - 1);
  }
  // An empty field has no first subfield; -1 marks the missing link, as it does in the chain.
  field.FirstSfd = field.Subfields.empty() ? std::int16_t{-1} : std::int16_t{0};
  // SfdHigh is normally the last index. About 3 times in 100 it is one lower, which leaves the
  // last subfield past the bound. With no subfields it is -1 or -2.
  field.SfdHigh = static_cast<std::int16_t>(static_cast<int>(field.Subfields.size()) - (percent(random) < 3 ? 2 : 1));
  return field;
}

// The fixture supplies load, record, test and r_, the handle that the test-access calls take.
class RuleWalksTest : public SpecialKindsTest {
 protected:
  // Calls each(byCharacter) under every output set and normalization scheme the forms know.
  template <typename Each>
  void forEachFormMode(Each each) {
    // A leader together with an output set to apply after loading; an empty set leaves the loaded
    // one in place.
    struct Mode {
      std::string leader, set;
    };
    // The modes are a UTF-8 leader, an 8-bit leader switched to output set "L", and an 8-bit
    // leader left as loaded.
    for (const Mode& mode : {Mode{marc_test::kBookLeader, ""}, Mode{marc_test::kBookLeader8Bit, "L"},
                             Mode{marc_test::kBookLeader8Bit, ""}}) {
      load({{"001", "x"}, {"245", "10$aTitle"}}, mode.leader);
      if (!mode.set.empty()) record().setCharacterSetOut(mode.set);
      // The expected answer to whether the per-character path is taken: the record is held in
      // UTF-8 or is written out in set "L".
      const bool byCharacter = record().IsUtf8() || record().CharacterSetOut() == "L";
      // Two schemes for each mode give six calls of each in all.
      for (const char* scheme : {"V", "P"}) {
        record().setNormalizationScheme(scheme);
        each(byCharacter);
        // A failed ASSERT inside each only returns from the lambda, so this check stops the
        // remaining modes and schemes from running on after it.
        if (HasFatalFailure()) return;
      }
    }
  }
};

// The per-character form must be taken exactly when byCharacter is true, and it must then equal
// the reference form.
TEST_F(RuleWalksTest, SearchFormsByCharacterAreTheWholeTextForms) {
  // A fixed seed keeps the texts the same on every run, so a failure can be reproduced.
  std::mt19937 random(82);
  int compared = 0;
  forEachFormMode([&](bool byCharacter) {
    for (int n = 0; n < 1500; ++n) {
      const std::string text = randomText(random, 12);
      std::string form;
      // The return value says whether the per-character path produced the form.
      ASSERT_EQ(WalksAccess::searchFormByCharacter(r_, text, form), byCharacter);
      if (!byCharacter) continue;
      // The reference form replaces the delimiters with blanks and then runs NormString over the
      // whole text.
      ASSERT_EQ(form, record().NormString(record().RemoveDelimiters(text, " "), true)) << "text: " << text;
      ++compared;
    }
  });
  // 6000 is four of the six mode and scheme calls at 1500 texts each.
  EXPECT_GE(compared, 6000);
}

// searchFormHolds answers -1 when it declines, 0 when the search is absent and 1 when it is
// present. This test checks all three answers against find on the reference form.
TEST_F(RuleWalksTest, SearchesInFormsAnswerAsTheWholeTextForms) {
  std::mt19937 random(41);
  const std::vector<std::string> fixed = {"T", "TBD", "E", "A", "L", "AE", "0", "9", "B D", " ", "", "\xC3\xA9"};
  int found = 0, missed = 0;
  forEachFormMode([&](bool byCharacter) {
    for (int n = 0; n < 1500; ++n) {
      const std::string text = randomText(random, 14);
      const std::string form = record().NormString(record().RemoveDelimiters(text, " "), true);
      std::vector<std::string> searches = fixed;
      // at can equal form.size(), which makes substr return "" and sends that search to the -1
      // branch.
      std::uniform_int_distribution<std::size_t> at(0, form.size()), length(1, 4);
      const std::size_t from = at(random);
      searches.push_back(form.substr(from, length(random)));  // mostly found
      for (const std::string& search : searches) {
        const std::int16_t holds = WalksAccess::searchFormHolds(r_, text, search);
        // The declining cases are the whole-text modes, an empty search and any search that
        // contains a blank.
        if (!byCharacter || search.empty() || search.find(' ') != std::string::npos) {
          ASSERT_EQ(holds, -1) << "text: " << text << " search: " << search;
          continue;
        }
        const bool inForm = form.find(search) != std::string::npos;
        ASSERT_EQ(holds, inForm ? 1 : 0) << "text: " << text << " search: " << search;
        // Bumps whichever counter matches the answer, so both outcomes are known to have been
        // exercised.
        ++(inForm ? found : missed);
      }
    }
  });
  EXPECT_GE(found, 3000);
  EXPECT_GE(missed, 10000);
}

TEST_F(RuleWalksTest, SearchesInLongPlainRunsAnswerAsTheWholeTextForms) {
  // Long runs of ASCII between the random pieces, so the word-at-a-time pass meets runs of every
  // length and stops at every kind of octet.
  std::mt19937 random(4141);
  // The same plain alphabet as the field runs, minus '|'.
  const std::string plain = "abcdefTBDtbd XYZ0189.,;:()'-_{}[]/&!?\x7F";
  std::uniform_int_distribution<std::size_t> runLength(0, 40), pick(0, plain.size() - 1), parts(1, 5);
  int found = 0, missed = 0;
  forEachFormMode([&](bool byCharacter) {
    // The whole-text modes always decline and would add no comparisons, so they are skipped.
    if (!byCharacter) return;
    for (int n = 0; n < 800; ++n) {
      std::string text;
      for (std::size_t k = parts(random); k > 0; --k) {
        for (std::size_t r = runLength(random); r > 0; --r) text += plain[pick(random)];
        // Each run ends on up to two random pieces, so the pass stops on delimiters, broken
        // sequences and high octets after runs of every length.
        text += randomText(random, 2);
      }
      const std::string form = record().NormString(record().RemoveDelimiters(text, " "), true);
      std::uniform_int_distribution<std::size_t> at(0, form.size()), length(1, 6);
      for (const std::string& search : {std::string("TBD"), std::string("A"), form.substr(at(random), length(random))}) {
        // These searches would answer -1, as the test above checks, so they are left out.
        if (search.empty() || search.find(' ') != std::string::npos) continue;
        const bool inForm = form.find(search) != std::string::npos;
        ASSERT_EQ(WalksAccess::searchFormHolds(r_, text, search), inForm ? 1 : 0)
            << "text: " << text << " search: " << search;
        ++(inForm ? found : missed);
      }
    }
  });
  EXPECT_GE(found, 2000);
  EXPECT_GE(missed, 1000);
}

TEST_F(RuleWalksTest, SearchesBySubfieldsAnswerAsTheFieldText) {
  std::mt19937 random(4142);
  int answered = 0, found = 0, foundBeyondAscii = 0;
  forEachFormMode([&](bool byCharacter) {
    if (!byCharacter) return;
    for (int n = 0; n < 600; ++n) {
      const Utf8MarcRecordClass::FldEntry field = randomFieldEntry(random);
      std::string text;
      // Builds the text of the whole field, against which the subfield walk is compared.
      rules::FieldTextInto(field, text);
      const std::string form = record().NormString(record().RemoveDelimiters(text, " "), true);
      std::uniform_int_distribution<std::size_t> at(0, form.size()), length(1, 6);
      for (const std::string& search : {std::string("TBD"), std::string("A"), std::string("B D"), std::string("|"),
                                        form.substr(at(random), length(random))}) {
        const std::int16_t bySubfields = WalksAccess::searchFormHoldsInField(r_, field, search);
        // A negative answer means the subfield walk declined this field. The text search is then
        // the only one used and nothing is compared.
        if (bySubfields < 0) continue;
        ASSERT_EQ(bySubfields, WalksAccess::searchFormHolds(r_, text, search)) << "text: " << text << " search: " << search;
        ++answered;
        found += bySubfields;
        // Counts answers from fields that hold any octet with the high bit set, so multi-octet
        // characters are known to be covered.
        const bool beyondAscii = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
        foundBeyondAscii += bySubfields == 1 && beyondAscii ? 1 : 0;
      }
    }
  });
  EXPECT_GE(answered, 4000);
  EXPECT_GE(found, 1000);
  EXPECT_GE(foundBeyondAscii, 500);
}

TEST_F(RuleWalksTest, SearchesBySubfieldsReadKeptTwoOctetFormsAsTheFieldText) {
  // The forms of two-octet characters are kept once met: the second look reads them kept.
  load({{"001", "x"}, {"500", "  $aCaf\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC4\xB1\xC5\xBF$b\xC3\x9F\xC3\xA6 TBD"}});
  record().setCharacterSetOut("U");
  ASSERT_TRUE(record().IsUtf8());
  ASSERT_TRUE(record().FldFindFirst("500", ""));
  // The entry under the cursor left by FldFindFirst.
  const Utf8MarcRecordClass::FldEntry& field = record().FieldEntries()[static_cast<std::size_t>(record().FldPointer())];
  std::string text;
  rules::FieldTextInto(field, text);
  const std::string form = record().NormString(record().RemoveDelimiters(text, " "), true);
  int found = 0;
  // Two looks over the same field: the second one finds the two-octet forms already kept from the
  // first.
  for (int look = 0; look < 2; ++look)
    for (const std::string search : {"CAFE", "ETE", "E", "FE", "TE", "I", "S", "SS", "AE", "TBD", "CAFEE", "Q"}) {
      const bool inForm = form.find(search) != std::string::npos;
      const std::int16_t holds = WalksAccess::searchFormHoldsInField(r_, field, search);
      ASSERT_EQ(holds, inForm ? 1 : 0) << search << " in " << form;
      found += inForm ? 1 : 0;
    }
  // 12 searches in each of two looks give 24 answers, and at least 18 of them must be found.
  EXPECT_GE(found, 18);
}

TEST_F(RuleWalksTest, Kind41BySubfieldsAnswersAndLeavesTheCursorAsByText) {
  // Kind 41 over random records with the look by subfields and without it: the same answers,
  // the cursor left on the same field.
  std::mt19937 random(4143);
  const std::vector<std::string> tags = {"245", "500", "504", "520", "650", "700"};
  std::uniform_int_distribution<std::size_t> pickTag(0, tags.size() - 1), fieldCount(0, 7);
  const std::vector<std::string> specs = {"5XX,{TBD}", "500-599,{tbd}", "6XX,{e}", "5XX,{a}", "500,{ab}", "XXX,{t}"};
  int matched = 0;
  for (int n = 0; n < 300; ++n) {
    // The first field pads the record past its 50-octet minimum, which holds even when fieldCount
    // draws zero.
    std::vector<marc_test::IsoField> fields = {{"001", "x0000000001"}};  // 50 octets at least
    for (std::size_t k = fieldCount(random); k > 0; --k) {
      std::string text = "  $a" + randomText(random, 4);
      // Removes any delimiters from the random part, so each field keeps only its $a and $b
      // subfields.
      std::erase(text, '\x1F');
      // Every added field ends in a $b that holds "tbd", so the 5XX specs often match.
      fields.push_back({tags[pickTag(random)], text + "$btbd " + randomText(random, 3)});
    }
    // Held in UTF-8, in the Windows set, and as loaded.
    load(fields, n % 3 == 1 ? marc_test::kBookLeader8Bit : marc_test::kBookLeader);
    // n % 3 gives 0 for UTF-8 output "U", 1 for the 8-bit leader written as "L", and 2 for the
    // UTF-8 leader as loaded.
    if (n % 3 != 2) record().setCharacterSetOut(n % 3 == 0 ? "U" : "L");
    for (const std::string& spec : specs) {
      // Indexed by the bool: [1] holds the subfield look and [0] the text look.
      std::int16_t results[2];
      std::int16_t pointers[2];
      for (const bool bySubfields : {true, false}) {
        WalksAccess::setSearchBySubfields(r_, bySubfields);
        // Resets the subfield look each time, so both runs see the same record and the same spec.
        results[bySubfields] = test(41, spec);
        pointers[bySubfields] = record().FldPointer();
      }
      ASSERT_EQ(results[1], results[0]) << spec;
      ASSERT_EQ(pointers[1], pointers[0]) << spec;
      // A result of 3 counts as a match, and at least 300 are required.
      matched += results[1] == 3 ? 1 : 0;
    }
  }
  EXPECT_GE(matched, 300);
}

TEST_F(RuleWalksTest, LastSubfieldsInPlaceAreThoseOfTheFieldText) {
  std::mt19937 random(1313);
  int answered = 0, wrapped = 0;
  for (int n = 0; n < 3000; ++n) {
    const Utf8MarcRecordClass::FldEntry field = randomFieldEntry(random);
    std::string text;
    rules::FieldTextInto(field, text);
    for (const char code : {'a', 'b', 'T'}) {
      std::string_view last;
      // A negative answer declines; 1 means the last subfield with that code was found in place
      // and set into last.
      const int inPlace = rules::LastSubfieldTextOf(field, code, last);
      if (inPlace < 0) continue;
      const bool fromText = special_tests::LastSubfieldIsWrapped(text, code, '[', ']');
      // The two answers agree exactly when the in-place text is wrapped and the text-based check
      // also says it is wrapped.
      ASSERT_EQ(inPlace == 1 && special_tests::SubfieldTextIsWrapped(last, '[', ']'), fromText) << "text: " << text;
      ++answered;
      wrapped += fromText ? 1 : 0;
    }
  }
  EXPECT_GE(answered, 6000);
  EXPECT_GE(wrapped, 1000);
}

TEST_F(RuleWalksTest, CommasForBlankPairsAreTheReplacement) {
  load({{"001", "x"}, {"245", "10$aTitle"}}, marc_test::kBookLeader);
  std::mt19937 random(51);
  const std::string alphabet = "  a1,(";
  std::uniform_int_distribution<std::size_t> length(0, 14), pick(0, alphabet.size() - 1);
  int replaced = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t k = length(random); k > 0; --k) text += alphabet[pick(random)];
    std::string fast = text;
    // A false answer is allowed only when the text contains three blanks in a row, and the text
    // must then be left unchanged.
    if (!validation::commasForBlankPairs(fast)) {
      ASSERT_NE(text.find("   "), std::string::npos);
      ASSERT_EQ(fast, text);
      continue;
    }
    // Otherwise the quick rewrite must equal the general replacement of each blank pair with a
    // comma and a blank.
    ASSERT_EQ(fast, record().ReplaceCharacters(text, "  ", ", ", false)) << "text: " << text;
    replaced += fast != text;
  }
  EXPECT_GE(replaced, 3000);
}

// Find must agree with std::string::find on the last list given to Use, including npos and the
// answer for an empty tag.
TEST(TagListPositions, FindAsTheListFinds) {
  std::mt19937 random(61);
  const std::string alphabet = "0125X* a";
  std::uniform_int_distribution<std::size_t> listLength(0, 16), tagLength(0, 4), pick(0, alphabet.size() - 1),
      coin(0, 9);
  TagListPositions positions;
  std::string list;
  int found = 0;
  for (int n = 0; n < 20000; ++n) {
    // The list changes on about one draw in ten. Three in ten of those changes reuse one of the
    // kept lists, which exercises Use on a list seen before.
    if (coin(random) == 0) {  // another list now and then, an earlier one again at times
      static const std::vector<std::string> kept = {"", "*245*100*", "020 022 024"};
      list.clear();
      if (coin(random) < 3) {
        list = kept[coin(random) % kept.size()];
      } else {
        for (std::size_t k = listLength(random); k > 0; --k) list += alphabet[pick(random)];
      }
    }
    positions.Use(list);
    std::string tag;
    // The modulo keeps tags to the first four alphabet octets, so they are often found in the
    // list.
    for (std::size_t k = tagLength(random); k > 0; --k) tag += alphabet[pick(random) % 4];
    ASSERT_EQ(positions.Find(tag), list.find(tag)) << "list: " << list << " tag: " << tag;
    found += list.find(tag) != std::string::npos;
  }
  EXPECT_GE(found, 2000);
}

TEST_F(RuleWalksTest, CapitalsByCharacterAreSafeUCase) {
  std::mt19937 random(7);
  for (const std::string& leader : {marc_test::kBookLeader, marc_test::kBookLeader8Bit}) {
    load({{"001", "x0000000001"}}, leader);
    for (int n = 0; n < 2000; ++n) {
      const std::string text = randomText(random, 10);
      // The capitals must equal SafeUCase for every random text, under both leaders.
      ASSERT_EQ(WalksAccess::capitalsByCharacter(r_, text), record().SafeUCase(text)) << "text: " << text;
    }
    // The count kinds take a tag of digits and capitals as its own capitals, the ISBN check a
    // number of the octets listed.
    const std::string plain = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_TRUE(rules::PlainTagList(plain));
    const std::string own(rules::kOwnCapitals);
    EXPECT_TRUE(rules::OwnCapitals(own));
    // The own-capitals list must be unchanged by SafeUCase.
    EXPECT_EQ(record().SafeUCase(own), own);
    EXPECT_FALSE(rules::OwnCapitals("0-19-x"));
  }
  // A plain entry fits a tag as TagCompare fits it.
  const std::string tagAlphabet = "05X9a ";
  std::uniform_int_distribution<std::size_t> length(0, 4), pick(0, tagAlphabet.size() - 1);
  for (int n = 0; n < 5000; ++n) {
    std::string entry, tag;
    for (std::size_t k = length(random); k > 0; --k) entry += tagAlphabet[pick(random)];
    for (std::size_t k = length(random); k > 0; --k) tag += tagAlphabet[pick(random)];
    // Only entries accepted as plain are compared; others go the general way.
    if (!rules::PlainTagList(entry)) continue;
    ASSERT_EQ(rules::PlainTagFits(entry, tag), record().TagCompare(entry, tag)) << entry << " / " << tag;
  }
  // A lower-case letter, a blank and the empty list each make a list not plain.
  EXPECT_FALSE(rules::PlainTagList("5x0"));
  EXPECT_FALSE(rules::PlainTagList("50 "));
  EXPECT_FALSE(rules::PlainTagList(""));
}

TEST_F(RuleWalksTest, WrapperTestsAnswerWhetherTheUnwrappingChanges) {
  std::mt19937 random(13);
  // Delimiters, letters, wrappers and blanks, so short texts often open and close a wrapper.
  const std::string alphabet = "\x1F" "ab [](). ";
  std::uniform_int_distribution<std::size_t> length(0, 12), pick(0, alphabet.size() - 1);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t k = length(random); k > 0; --k) text += alphabet[pick(random)];
    // The pair with a blank opening checks that the opening character need not be a bracket.
    for (const auto& [opening, closing] : {std::pair{'[', ']'}, std::pair{'(', ')'}, std::pair{' ', ']'}}) {
      // For each check, a text counts as wrapped exactly when unwrapping it changes it.
      ASSERT_EQ(special_tests::LastSubfieldIsWrapped(text, 'a', opening, closing),
                special_tests::UnwrapLastSubfield(text, 'a', opening, closing) != text)
          << "text: " << text;
      ASSERT_EQ(special_tests::FieldTextIsWrapped(text, opening, closing),
                special_tests::UnwrapFieldText(text, opening, closing) != text)
          << "text: " << text;
    }
  }
}

TEST_F(RuleWalksTest, LiveFieldWalksVisitWhatTheCursorVisits) {
  std::mt19937 random(21);
  const std::vector<std::string> tags = {"001", "008", "020", "100", "245", "300", "500", "504", "650", "880"};
  std::uniform_int_distribution<std::size_t> pickTag(0, tags.size() - 1), fieldCount(0, 9), coin(0, 3);
  for (int n = 0; n < 300; ++n) {
    std::vector<marc_test::IsoField> fields;
    for (std::size_t k = fieldCount(random); k > 0; --k) {
      const std::string& tag = tags[pickTag(random)];
      // Tags below "010", compared as strings, get control texts. The others get indicators and
      // two subfields.
      fields.push_back({tag, tag < "010" ? "ctl" + std::to_string(k) : "10$aText " + std::to_string(k) + "$bmore"});
    }
    // Adds a note when the record would fall short of 50 octets.
    if (marc_test::isoRecord(marc_test::kBookLeader, fields).size() < 50)
      fields.push_back({"500", "10$aA note of some length"});  // 50 octets at least
    load(fields);
    Utf8MarcRecordClass& rec = record();
    // Some fields deleted, one added, one subfield deleted.
    for (bool more = rec.FldMoveTop() && rec.FldMoveNext(true); more; more = rec.FldMoveNext(true))
      if (coin(random) == 0) rec.FldDelete();
    // Adds a field about one time in four, so the walk meets an entry that came after the loaded
    // ones.
    if (coin(random) == 0) rec.FldAdd("246", "1 ", "\x1F" "aAdded");
    // Deleting a subfield checks that the walk's field text leaves it out just as FldText does.
    if (rec.FldFindFirst("245", "") && rec.SfdFindFirst("b", "")) rec.SfdDelete();

    std::vector<std::int16_t> byCursor;
    std::vector<std::string> textsByCursor;
    for (bool more = rec.FldMoveTop() && rec.FldMoveNext(true); more; more = rec.FldMoveNext(true)) {
      byCursor.push_back(rec.FldPointer());
      textsByCursor.push_back(rec.FldText());
    }
    std::vector<std::int16_t> byWalk;
    std::vector<std::string> textsByWalk;
    rules::LiveFieldWalk walk(rec);
    for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
      byWalk.push_back(p);
      // Starts from leftover content, so the equality below also shows that FieldTextInto replaces
      // the text instead of appending to it.
      std::string text = "left over";
      rules::FieldTextInto(walk.Field(p), text);
      textsByWalk.push_back(text);
    }
    ASSERT_EQ(byWalk, byCursor);
    ASSERT_EQ(textsByWalk, textsByCursor);

    // The cursor left as the walk leaves it: run off the end, or stopped on a field.
    rules::PlaceCursorAfterWalk(rec, walk.LastVisited(), -1);
    EXPECT_EQ(rec.FldPointer(), -1);
    EXPECT_FALSE(rec.FldMoveNext(true));
    if (byCursor.size() >= 2) {
      // Placing the cursor on the first visited field must let FldMoveNext go on to the second, in
      // walk order.
      rules::PlaceCursorAfterWalk(rec, walk.LastVisited(), byCursor[0]);
      EXPECT_EQ(rec.FldPointer(), byCursor[0]);
      ASSERT_TRUE(rec.FldMoveNext(true));
      EXPECT_EQ(rec.FldPointer(), byCursor[1]);
    }
  }
}

}  // namespace
