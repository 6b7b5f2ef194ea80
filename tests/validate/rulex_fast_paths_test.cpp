// Answers kept beside the validation's plain forms agree with them: the tags met in a record
// and the positions of tags in an initial-article list; the field tests' finds, coded-place
// index, URL tag table and kept language answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rulex_test_support.h"
#include "validate/validation/tag_number.h"
#include "validate/validation/validation_helpers.h"

using A = RulexClassUtf8TestAccess;

namespace {

// Tags as records hold them and as hostile ones may: short, with "*", not digits.
const std::vector<std::string> kSeenTags = {"001", "008", "006", "009", "041", "245", "100", "24",
                                            "2*5", "*45", "45*", "ABC", "",    "5",   "0010"};

std::string seededTag(std::mt19937& random) {
  if (random() % 3 == 0) return std::to_string(100 + random() % 5);
  return kSeenTags[random() % kSeenTags.size()];
}

// Every tag of up to three octets from the digits and their neighbours ("/", ":"), and octets
// above 0x7F: a number exactly for three digits.
TEST(RulexFastPaths, TagNumbersOfThreeDigitsOnly) {
  const std::string octets = "0123456789/:\xD0 ";
  for (std::size_t length = 0; length <= 4; ++length) {
    std::vector<std::size_t> at(length, 0);
    for (;;) {
      std::string tag;
      for (std::size_t k : at) tag += octets[k];
      const bool digits = tag.size() == 3 && tag.find_first_not_of("0123456789") == std::string::npos;
      EXPECT_EQ(validation::tagNumber(tag), digits ? std::stoi(tag) : -1) << "[" << tag << "]";
      std::size_t k = 0;
      while (k < length && ++at[k] == octets.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
}

TEST(RulexFastPaths, TagsSeenAnswerAsTheirList) {
  RulexClassUtf8 r;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    A::clearTagsSeen(r);
    // Mostly plain three-digit tags, now and then one that sends the answers to the list.
    const bool hostile = seed % 4 == 0;
    for (int step = 0; step < 20; ++step) {
      std::string tag = seededTag(random);
      if (!hostile && validation::tagNumber(tag) < 0) tag = "650";
      const bool fixed = random() % 3 == 0;
      if (!fixed && random() % 2 == 0) {
        // The variable-field step asks and adds in one.
        const bool plain = A::tagsSeen(r).find("*" + tag) != std::string::npos;
        const std::string before = A::tagsSeen(r);
        ASSERT_EQ(A::tagSeenThenAdd(r, tag), plain) << "seed " << seed << " list " << before << " tag " << tag;
        ASSERT_EQ(A::tagsSeen(r), before + "*" + tag);
      } else {
        A::addTagSeen(r, tag, fixed);
      }
      for (int q = 0; q < 6; ++q) {
        const std::string asked = seededTag(random);
        for (const bool fixed : {false, true}) {
          const bool plain = A::tagsSeen(r).find("*" + asked + (fixed ? "*" : "")) != std::string::npos;
          ASSERT_EQ(A::tagsSeenHold(r, asked, fixed), plain)
              << "seed " << seed << " list " << A::tagsSeen(r) << " tag " << asked << " fixed " << fixed;
        }
      }
    }
  }
}

TEST(RulexFastPaths, ArticleListPositionsAreTheFirstFinds) {
  RulexClassUtf8 r;
  const std::vector<std::string> pieces = {"245/a/2", "130/a/1", "24", "5/a", ",", " ", "730/a/2", "1", "2450", "x/"};
  const std::vector<std::string> asked = {"245", "130", "730", "450", "024", "302", "24", "", "a/2", "999"};
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    std::string list;
    const int n = static_cast<int>(random() % 10);
    for (int i = 0; i < n; ++i) list += pieces[random() % pieces.size()];
    for (const std::string& tag : asked)
      ASSERT_EQ(A::articleListPosition(r, list, tag), list.find(tag)) << "list " << list << " tag " << tag;
  }
}

}  // namespace

std::string seededText(std::mt19937& random, std::string_view octets, std::size_t most) {
  std::string text(random() % (most + 1), ' ');
  for (char& c : text) c = octets[random() % octets.size()];
  return text;
}

TEST(RulexFastPaths, OctetFindsAsTheStringFinds) {
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    std::mt19937 random(seed);
    const std::string text = seededText(random, "ab|\x1F-", 24);
    const char c = "ab|\x1F-"[random() % 5];
    const std::size_t from = random() % 30;
    ASSERT_EQ(validation::findOctet(text, c, from), text.find(c, from)) << "text " << text << " from " << from;
  }
}

TEST(RulexFastPaths, CodedPlaceTagsAnswerAsTheSet) {
  RulexClassUtf8 r;
  const std::vector<std::string> keys = {"B043/a", "B041/b", "A043/a", "H852/x", "B24/a", "B0435/a", "X043/a",
                                         "BB043/a", "B043a",  "B650/2", "A650/2", "B043/",  ""};
  const std::vector<std::string> kinds = {"A", "B", "H", "X", "", "BB"};
  const std::vector<std::string> tags = {"043", "041", "852", "650", "24", "0435", "245", "04a", ""};
  const std::string codes = "abx2/ ";
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    std::string list;
    for (int i = static_cast<int>(random() % 6); i > 0; --i) list += keys[random() % keys.size()] + ",";
    A::buildCodedPlaces(r, list);
    for (const std::string& kind : kinds) {
      for (const std::string& tag : tags) {
        bool any = false;
        for (const char c : codes) any = any || A::codedPlaceHeld(r, kind + tag + "/" + c);
        // A tag without places is never looked up; one with places always is.
        if (any) {
          ASSERT_TRUE(A::codedPlacesMayHold(r, kind, tag)) << list << " " << kind << tag;
        }
        if (kind.size() == 1 && validation::tagNumber(tag) >= 0 && kind != "X") {
          ASSERT_EQ(A::codedPlacesMayHold(r, kind, tag), any) << list << " " << kind << tag;
        }
      }
    }
  }
}

TEST(RulexFastPaths, LanguageAnswersAsTheCodes) {
  RulexClassUtf8 r;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // The codes text changes now and then, as a reloaded table does.
    const std::string codes = seededText(random, "engfrgerx ", 12 + seed % 3);
    for (int q = 0; q < 20; ++q) {
      const std::string value = seededText(random, "engfrx ", 3);
      ASSERT_EQ(A::languageCodesHold(r, codes, value), codes.find(value) != std::string::npos)
          << "codes " << codes << " value " << value;
    }
  }
}

// One-octet text finds as the string finds, over random texts.
TEST(RulexFastPaths, TextFindsAsTheStringFinds) {
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);
    const std::string text = seededText(random, "ab()\x1F \xC2\x98", 30);
    const std::string what = seededText(random, "ab()\x1F \xC2\x98", 2);
    ASSERT_EQ(validation::holdsText(text, what), text.find(what) != std::string::npos)
        << ::testing::PrintToString(what);
    ASSERT_EQ(validation::findText(text, what), text.find(what)) << ::testing::PrintToString(what);
  }
}

// A tag the URL table leaves out has no "tag/code" key in the list, for any code.
TEST(RulexFastPaths, UrlTagsAnswerAsTheList) {
  RulexClassUtf8 r;
  const std::vector<std::string> pieces = {"856/u", "856/3", "555/u", "24/u", "0856/u", "8a6/u", "856/", ",", " ",
                                           "/u",    "538/u", "85",    "6/u",  "520/a"};
  const std::vector<std::string> tags = {"856", "555", "538", "520", "024", "240", "085", "560", "100", "999"};
  int listed = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    std::string list;
    for (int i = static_cast<int>(random() % 6); i > 0; --i) list += pieces[random() % pieces.size()];
    for (const std::string& tag : tags) {
      bool any = false;
      for (const char c : std::string("u3a/ ,")) any = any || list.find(tag + "/" + c) != std::string::npos;
      const bool kept = A::urlTagMayBeListed(r, list, validation::tagNumber(tag));
      if (any) {
        ASSERT_TRUE(kept) << list << " " << tag;
      }
      listed += kept;
    }
  }
  EXPECT_GT(listed, 300);
}

// Finds in long fixed-field code lists, kept by value, answer as the list's find while the
// lists change in place now and then, as a reloaded table's do.
TEST(RulexFastPaths, FixedFieldCodeFindsAsTheListFinds) {
  RulexClassUtf8 r;
  std::vector<std::string> lists(3);
  std::mt19937 random(8285);
  for (int step = 0; step < 6000; ++step) {
    std::string& codes = lists[random() % lists.size()];
    if (step % 500 == 0 || codes.empty()) {
      codes = "*";
      for (int k = static_cast<int>(20 + random() % 40); k > 0; --k)
        codes += seededText(random, "abcx", 3) + std::string(1, "*+^"[random() % 3]);
    } else if (step % 50 == 25) {
      codes[random() % codes.size()] = "abcx"[random() % 4];  // same length, other text
    }
    const std::string value = seededText(random, "abcx*", 4);
    ASSERT_EQ(A::fixedFieldCodesFind(r, codes, value), codes.find(value)) << codes << " " << value;
  }
}
