// Filing forms of series numbers: modes, the full form, captions, repeated series titles,
// character sets and running time on random numberings.
#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "tests/marc/series_numbers_test_support.h"

using SeriesAccess = Utf8MarcRecordSeriesTestAccess;

namespace {

// Time bounds catch runaway growth; sanitizer builds run several times slower.
#ifdef __SANITIZE_ADDRESS__
constexpr double kSlowdown = 4.0;
#else
// Ordinary builds keep the bounds of the two timing tests as written: 10 and 5 seconds of
// processor time, multiplied by this factor.
constexpr double kSlowdown = 1.0;
#endif

// Processor time of this process: a bound on it holds on a machine busy with other work.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One call of the normalizer: the mode passed, the numbering text and the filing form expected,
// with the title and heading arguments left empty.
struct ModeCase {
  std::int16_t mode;
  std::string numbering;
  std::string expected;
};

// Mode 4 gives the full filing form. With an empty title and heading, no leading title words can
// be dropped from the numbering.
std::string form4(Utf8MarcRecordClass& r, const std::string& numbering) {
  return r.NormalizeSeriesNumberForSorting(4, "", "", numbering);
}

}  // namespace

// The expectations trace each mode. Mode 1 upper-cases and drops punctuation but keeps captions
// and unpadded numbers. Mode 2 pads numbers to eight digits, and a nine-digit number stays as it
// is once its leading zeros go. Mode 3 drops captions before numbers but keeps "HEFT" and "ONE".
// Modes 0, 5 and -1 give an empty string.
TEST(SeriesNumberModes, ModesOneToThreeAndUnknownModes) {
  const std::vector<ModeCase> cases = {
      {1, "v. 12, no. 3", "V 12 NO 3"},
      {2, "v. 12", "V 00000012"},
      {2, "no. 0", "NO 00000000"},
      {2, "no. 007a", "NO 00000007 A"},
      {2, "123456789", "123456789"},
      {2, "000123456789", "123456789"},
      {3, "v. 12", "00000012"},
      {3, "Bd. 3, Heft 2", "00000003 HEFT 00000002"},
      {3, "Chapter one", "ONE"},
      {0, "v. 12", ""},
      {5, "v. 12", ""},
      {-1, "v. 12", ""},
  };
  // One object serves every case, so the expectations also require that no call leaves state that
  // changes the next.
  Utf8MarcRecordClass r;
  for (const ModeCase& c : cases)
    EXPECT_EQ(r.NormalizeSeriesNumberForSorting(c.mode, "", "", c.numbering), c.expected)
        << "mode " << c.mode << ": " << c.numbering;
}

// In the full form a caption followed by a number is dropped ("Heft 7" gives "00000007"), while a
// caption alone is abbreviated ("Heft" gives "HFT"). A series ordinal moves after its word ("3e
// serie" gives "SER 00000003"), and text of punctuation alone gives "". The separator counts too:
// "1/Suppl./2" keeps "SUPPL" but "1, Suppl., 2" gives "SUP".
TEST(SeriesNumberFullForm, NumberingsGiveTheirFilingForms) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"v. 12, no. 3", "00000012 00000003"},
      {"3e serie", "SER 00000003"},
      {"1re serie", "SER 00000001"},
      {"2d ser., v. 5", "SER 00000002 00000005"},
      {"Neue Folge", "NEW SER"},
      {"nuova serie", "NEW SER"},
      {"Serie nuova", "NEW SER"},
      {"NS", "NEW SER"},
      {"Heft", "HFT"},
      {"Jahrgang", "JHRG"},
      {"...", ""},
      {"[?] -- ;", ""},
      {"", ""},
      {"1990-1991", "00001990 00001991"},
      {"A-1", "A 00000001"},
      {"12-A", "00000012 A"},
      {"12A", "00000012 A"},
      {"1st", "00000001"},
      {"al-Juz 3", "JUZ 00000003"},
      {"x al-Juz 3", "X JUZ 00000003"},
      {"h. 7", "00000007"},
      {"n. 3", "00000003"},
      {"N.F. 3", "NEW SER 00000003"},
      {"N.F., Heft 7", "NEW SER 00000007"},
      {"Heft 7", "00000007"},
      {"Reihe, 3", "SER 00000003"},
      {"dai 3 shu, 4", "00000003 00000004"},
      {"dai 3 shu", "00000003 SHU"},
      {"Bd. v. 2", "00000002"},
      {"no. 007", "00000007"},
      {"v. 123456789", "123456789"},
      {"hors serie, no 5", "HORS SER 00000005"},
      {"N.o 5", "00000005"},
      {"n:r 5", "00000005"},
      {"Congress 3", "CONG 00000003"},
      {"1/Suppl./2", "00000001 SUPPL 00000002"},
      {"1, Suppl., 2", "00000001 SUP 00000002"},
      {"no. 5 neue Folge", "00000005 NEW SER"},
      {"2. Reihe, Bd. 3", "SER 00000002 00000003"},
  };
  Utf8MarcRecordClass r;
  for (const auto& [numbering, expected] : cases) EXPECT_EQ(form4(r, numbering), expected) << numbering;
}

// A leading chapter caption is cut with or without its period and in any case. "Chronik" begins
// with "Ch" but stays whole.
TEST(SeriesNumberCaptions, ChapterCaptionsAreRemoved) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(SeriesAccess::ChapterCaption(r, "Chapter one"), "one");
  EXPECT_EQ(SeriesAccess::ChapterCaption(r, "CHAP. three"), "three");
  EXPECT_EQ(SeriesAccess::ChapterCaption(r, "CH.V"), "V");
  EXPECT_EQ(SeriesAccess::ChapterCaption(r, "kapitel 2"), "2");
  EXPECT_EQ(SeriesAccess::ChapterCaption(r, "Chronik"), "Chronik");
}

// A lone "v" becomes the separator only when a number follows it, as in "v.12" or "Bd. v. 2". At
// the start of the text the expected form holds the separator without its first character, and
// after "Bd. " it holds the whole separator. The cases "12 v", "V. IV", "vol. v. 2" and "v. index"
// stay unchanged.
TEST(SeriesNumberCaptions, VolumeLetterBecomesTheSeparator) {
  Utf8MarcRecordClass r;
  const std::string sep = SeriesAccess::Separator(r);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"v.12", sep.substr(1) + ".12"},
      {"v 12", sep.substr(1) + " 12"},
      {"2 V 3", "2 V 3"},
      {"12 v", "12 v"},
      {"V. IV", "V. IV"},
      {"vol. v. 2", "vol. v. 2"},
      {"Bd. v. 2", "Bd. " + sep + ". 2"},
      {"v. index", "v. index"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SeriesAccess::VolumeLetter(r, text), expected) << text;
}

// One-letter captions "h", "n" and "t" before a digit become the separator, as "v" does. The
// multi-letter "N.F.", the word "Heft" and a caption followed by a word all stay.
TEST(SeriesNumberCaptions, CaptionLettersBeforeNumbersBecomeTheSeparator) {
  Utf8MarcRecordClass r;
  const std::string sep = SeriesAccess::Separator(r);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"h. 7", sep.substr(1) + ". 7"},
      {"n. 3", sep.substr(1) + ". 3"},
      {"N.F. 3", "N.F. 3"},
      {"Heft 7", "Heft 7"},
      {"t. 2", sep.substr(1) + ". 2"},
      {"h. index", "h. index"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SeriesAccess::CaptionLetters(r, text), expected) << text;
}

// Captions with no number map to fixed abbreviations whatever their word order ("Folge neue" gives
// "NEW SER"). A leading chapter word is dropped first, so "chapter Heft" gives "HFT".
TEST(SeriesNumberCaptions, CaptionsWithoutNumbersAreAbbreviated) {
  Utf8MarcRecordClass r;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"HFT", "HFT"},         {"Heft", "HFT"},         {"Jahrgang", "JHRG"},  {"chapter Heft", "HFT"},
      {"NS", "NEW SER"},      {"Neue Folge", "NEW SER"}, {"Serie nuova", "NEW SER"}, {"Supplement", "SUP"},
      {"Volumes", "V"},       {"Index", "INDEX"},       {"Folge neue", "NEW SER"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SeriesAccess::Abbreviate(r, text), expected) << text;
}

// The flag marks the piece as the last one. "3E SERIE" keeps its E only when last, "1RE SERIE"
// loses RE either way, and "1RE PARTIE" and "12A" keep their letters.
TEST(SeriesNumberCaptions, OrdinalSuffixesAreCutByTheirContext) {
  Utf8MarcRecordClass r;
  const std::vector<std::tuple<std::string, bool, std::string>> cases = {
      {"1ST", false, "1"},        {"12A", false, "12A"},       {"2D SER", false, "2 SER"},
      {"3E SERIE", true, "3E SERIE"}, {"3E SERIE", false, "3 SERIE"}, {"1RE SERIE", true, "1 SERIE"},
      {"1RE PARTIE", false, "1RE PARTIE"}, {"5ME CONG", false, "5 CONG"}, {"4TH", true, "4"},
  };
  for (const auto& [piece, last, expected] : cases)
    EXPECT_EQ(SeriesAccess::Ordinals(r, piece, last), expected) << piece << (last ? " (last)" : "");
}

// The fields are the title as written, its heading form, the filing form built so far and the form
// left once leading title words go.
TEST(SeriesNumberTitle, LeadingTitleWordsAreRemoved) {
  struct Case {
    std::string original;
    std::string heading;
    std::string form;
    std::string expected;
  };
  // Leading words go when they repeat the heading, its initials ("JACS", "GSB" with the qualifier
  // in parentheses), a word of at least four letters that begins a title word ("MIXT", "REV"), or
  // a whole title word ("MIX" of "Mix Acta"). "MIX" against "Acta Mixta" and "MI" stay. Series
  // abbreviations such as "SER", "SUP", "NEW SER" and "INDEX" stay even when they match the title,
  // and a title word after the number also stays.
  const std::vector<Case> cases = {
      {"Journal of the American Chemical Society", "JOURNAL OF THE AMERICAN CHEMICAL SOCIETY", "JACS 00000012",
       "00000012"},
      {"Bulletin (Geological Survey)", "BULLETIN GEOLOGICAL SURVEY", "GSB 00000005", "00000005"},
      {"Bulletin", "BULLETIN", "BULLETIN 00000005", "00000005"},
      {"Bulletin", "BULLETIN", "00000005 BULLETIN", "00000005 BULLETIN"},
      {"Bulletin", "BULLETIN", "NEW SER 00000005", "NEW SER 00000005"},
      {"Bulletin", "BULLETIN", "SER 00000005", "SER 00000005"},
      {"Supplement", "SUPPLEMENT", "SUP 00000005", "SUP 00000005"},
      {"Hors serie", "HORS SERIE", "HORS SER 00000005", "HORS SER 00000005"},
      {"Studies in history", "STUDIES IN HISTORY", "IV 00000002", "IV 00000002"},
      {"Acta historica", "ACTA HISTORICA", "HISTORICA 00000005", "00000005"},
      {"Acta Mixta", "ACTA MIXTA", "MIXT 00000005", "00000005"},
      {"Acta Mixta", "ACTA MIXTA", "MIX 00000005", "MIX 00000005"},
      {"Mix Acta", "MIX ACTA", "MIX 00000005", "00000005"},
      {"Acta Mixta", "ACTA MIXTA", "MI 00000005", "MI 00000005"},
      {"Acta Mixta", "ACTA MIXTA", "ACTA MIXTA 00000005", "00000005"},
      {"The Review", "THE REVIEW", "REV 00000003", "00000003"},
      {"Acta historica", "ACTA HISTORICA", "ACTA NEW SER 00000003", "NEW SER 00000003"},
      {"Acta historica", "ACTA HISTORICA", "ACTA INDEX 00000003", "INDEX 00000003"},
  };
  Utf8MarcRecordClass r;
  for (const Case& c : cases)
    EXPECT_EQ(SeriesAccess::RemoveTitle(r, c.original, c.heading, c.form), c.expected) << c.heading << " / " << c.form;
}

// With the title given, the full form drops the repeated title after the numbering is normalized,
// so "JACS v. 12" gives "00000012".
TEST(SeriesNumberTitle, FullFormDropsTheRepeatedTitle) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.NormalizeSeriesNumberForSorting(4, "Journal of the American Chemical Society",
                                              "JOURNAL OF THE AMERICAN CHEMICAL SOCIETY", "JACS v. 12"),
            "00000012");
  EXPECT_EQ(r.NormalizeSeriesNumberForSorting(4, "Bulletin", "BULLETIN", "Bulletin no. 5"), "00000005");
}

// The same numbering in record objects held in MARC-8, the Voyager set and UTF-8.
TEST(SeriesNumberCharacterSets, SameNumberingGivesTheSameFormInEverySet) {
  using Maker = std::string (*)(Utf8MarcRecordClass&);
  // The numbering is built from the object itself, because the special characters come from that
  // object's output set.
  struct Case {
    std::string name;
    Maker numbering;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"ascii", [](Utf8MarcRecordClass&) { return std::string("v. 12, no. 3"); }, "00000012 00000003"},
      {"ascii ser", [](Utf8MarcRecordClass&) { return std::string("3e serie"); }, "SER 00000003"},
      {"N degree", [](Utf8MarcRecordClass& r) { return "N" + r.MarcDegree() + "5"; }, "00000005"},
      {"n. sup0", [](Utf8MarcRecordClass& r) { return "n." + r.MarcSuperscript0() + "5"; }, "00000005"},
      {"N: soft", [](Utf8MarcRecordClass& r) { return "N:" + r.MarcMiagkiiZnak() + " 7"; }, "00000007"},
      {"n ring", [](Utf8MarcRecordClass& r) { return "n" + r.MarcAngstrom() + "8"; }, "00000008"},
      {"in-8 sup0", [](Utf8MarcRecordClass& r) { return "t. 2, in-8" + r.MarcSuperscript0(); },
       "00000002 IN 00000008"},
      {"12 sup0", [](Utf8MarcRecordClass& r) { return "12" + r.MarcSuperscript0(); }, "00000120"},
      {"sup0 first", [](Utf8MarcRecordClass& r) { return r.MarcSuperscript0() + "5"; }, "00000005"},
      {"soft in word", [](Utf8MarcRecordClass& r) { return "T" + r.MarcMiagkiiZnak() + "om 3"; }, "00000003"},
      {"ring in word", [](Utf8MarcRecordClass& r) { return "Ha" + r.MarcAngstrom() + "ft 3"; }, "00000003"},
      {"sup4 then digit", [](Utf8MarcRecordClass& r) { return "12" + r.MarcSuperscript4() + "5"; },
       "00000124 00000005"},
  };
  // Each set gets a fresh object, and its numbering is built only after setCharacterSetOut.
  // Degree, superscript zero, soft sign and ring after "N" read as part of the caption, while a
  // superscript zero after "12" reads as the digit 0 and gives "00000120".
  for (const char* set : {"M", "V", "U"}) {
    for (const Case& c : cases) {
      Utf8MarcRecordClass r;
      r.setCharacterSetOut(set);
      EXPECT_EQ(form4(r, c.numbering(r)), c.expected) << c.name << " in " << set;
    }
  }
}

// The filing forms are not checked here; only the processor time of all three sets together is
// bounded.
TEST(SeriesNumberTiming, RandomNumberingsFinishQuickly) {
  const std::vector<std::string> parts = {
      "v.", "V.", "no.", "N.o", "n:r", "Heft", "Bd.", "t.", "h.", "N.F.", "serie", "neue", "Folge", "hors",
      "dai", "shu", "1re", "3e", "2d", "al-", "-", "--", "(", ")", "[", "]", ",", ";", "/", "\\", ".", ":",
      " ", "  ", "12", "0", "007", "1990-1991", "A-1", "x", "IV", "in-8", "\x1F" "a", "&", "=", "#"};
  // The fixed seed gives the same numberings on every run, so a slow case can be reproduced.
  std::mt19937 rng(12345);
  const double start = cpuSeconds();
  for (const char* set : {"M", "V", "U"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(set);
    // The last two specials are UTF-8 lead octets whose continuation octets are missing.
    const std::vector<std::string> specials = {r.MarcSuperscript0(), r.MarcMiagkiiZnak(), r.MarcAngstrom(),
                                               r.MarcDegree(), r.MarcSuperscript4(), r.MarcSubscript2(),
                                               std::string("\xC3"), std::string("\xE2\x81")};
    for (int round = 0; round < 400; ++round) {
      std::string text;
      // Each numbering has 0 to 59 pieces, about one in five of them special.
      const int pieces = static_cast<int>(rng() % 60);
      for (int k = 0; k < pieces; ++k) {
        if (rng() % 5 == 0) text += specials[rng() % specials.size()];
        else text += parts[rng() % parts.size()];
      }
      // The text serves as both title and numbering, so title removal compares the text with
      // itself for every mode from 1 to 4.
      for (std::int16_t mode = 1; mode <= 4; ++mode) r.NormalizeSeriesNumberForSorting(mode, text, "HEADING", text);
    }
    // One long numbering of many pieces and hyphens.
    std::string longText;
    // 2000 pieces, rich in hyphens and captions, make one numbering far longer than the random
    // ones.
    for (int k = 0; k < 2000; ++k) longText += parts[rng() % parts.size()];
    r.NormalizeSeriesNumberForSorting(4, "Heading", "HEADING", longText);
  }
  const double seconds = cpuSeconds() - start;
  // The bound is 10 seconds times kSlowdown for 1200 random numberings in four modes and three
  // long ones.
  EXPECT_LT(seconds, 10.0 * kSlowdown);
}

// Long runs of caption letters, hyphens and separators stay near linear in the text's length.
TEST(SeriesNumberTiming, LongRepetitiveNumberingsFinishQuickly) {
  // Joins n copies of s, so each text below runs to roughly 10000 octets.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
  };
  // Each text repeats one pattern that a caption, hyphen or comma scan could rescan on every step.
  const std::vector<std::string> texts = {
      repeat("n. ", 3300) + "5", repeat("s. ", 3300) + "5", repeat("h, ", 3300) + "5", repeat("V. ", 3300) + "5",
      repeat("1-", 5000),        repeat("a-1 ", 2500),       repeat("1,", 5000),        repeat(" al-", 2500) + "5",
      repeat("N.F. ", 2000) + "5"};
  const double start = cpuSeconds();
  for (const char* set : {"M", "V", "U"}) {
    Utf8MarcRecordClass r;
    r.setCharacterSetOut(set);
    // Nine texts in three sets make 27 calls of mode 4, all under one 5-second bound.
    for (const std::string& text : texts) r.NormalizeSeriesNumberForSorting(4, "Heading (Body)", "HEADING", text);
  }
  const double seconds = cpuSeconds() - start;
  EXPECT_LT(seconds, 5.0 * kSlowdown);
}
