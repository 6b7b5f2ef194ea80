// The constant tables that the constructor builds once per object, the default leader and the
// default 008 patterns.
#include <cstdio>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/clock.h"

using namespace marc_record_internal;

namespace {

using Getter = std::string (*)();

// A combining mark: the getters of its MARC-8 and UTF-8 forms and its combining class as the
// record object orders marks (the double-tilde halves take 220 where Unicode gives 230).
struct Mark {
  Getter marc8;
  Getter utf8;
  // The class is a three-digit string, appended right after the mark's octets in the class tables.
  const char* combiningClass;
};

// The name is pasted into the names of the two Utf8CharClass getters.
#define CORVEX_MARK(name, cls) {&Utf8CharClass::Marc8##name, &Utf8CharClass::Utf8##name, cls}

// The 29 MARC-8 combining marks in code order, E0 to FB and FE.
const Mark kMarks[] = {
    CORVEX_MARK(QuestionPseudo, "230"), CORVEX_MARK(Grave, "230"),
    CORVEX_MARK(Acute, "230"),          CORVEX_MARK(Circumflex, "230"),
    CORVEX_MARK(Tilde, "230"),          CORVEX_MARK(Macron, "230"),
    CORVEX_MARK(Breve, "230"),          CORVEX_MARK(DotAbove, "230"),
    CORVEX_MARK(Umlaut, "230"),         CORVEX_MARK(Hacek, "230"),
    CORVEX_MARK(Angstrom, "230"),       CORVEX_MARK(LigatureLeft, "230"),
    CORVEX_MARK(LigatureRight, "230"),  CORVEX_MARK(CommaHighOffCenter, "232"),
    CORVEX_MARK(AcuteDouble, "230"),    CORVEX_MARK(Candrabindu, "230"),
    CORVEX_MARK(Cedilla, "202"),        CORVEX_MARK(HookRight, "202"),
    CORVEX_MARK(DotBelow, "220"),       CORVEX_MARK(DotBelowDouble, "220"),
    CORVEX_MARK(CircleBelow, "220"),    CORVEX_MARK(UnderscoreDouble, "220"),
    CORVEX_MARK(Underscore, "220"),     CORVEX_MARK(HookLeft, "220"),
    CORVEX_MARK(CedillaRight, "220"),   CORVEX_MARK(Upadhmaniya, "220"),
    CORVEX_MARK(TildeDoubleLeft, "220"), CORVEX_MARK(TildeDoubleRight, "220"),
    CORVEX_MARK(CommaHighCentered, "230"),
};

// The marks that stand above the base and those below it, in list order.
const Mark kAbove[] = {
    CORVEX_MARK(Acute, ""),          CORVEX_MARK(AcuteDouble, ""),       CORVEX_MARK(Angstrom, ""),
    CORVEX_MARK(Breve, ""),          CORVEX_MARK(Candrabindu, ""),       CORVEX_MARK(Circumflex, ""),
    CORVEX_MARK(CommaHighCentered, ""), CORVEX_MARK(CommaHighOffCenter, ""), CORVEX_MARK(DotAbove, ""),
    CORVEX_MARK(Grave, ""),          CORVEX_MARK(Hacek, ""),             CORVEX_MARK(LigatureLeft, ""),
    CORVEX_MARK(LigatureRight, ""),  CORVEX_MARK(Macron, ""),            CORVEX_MARK(QuestionPseudo, ""),
    CORVEX_MARK(Tilde, ""),          CORVEX_MARK(TildeDoubleLeft, ""),   CORVEX_MARK(TildeDoubleRight, ""),
    CORVEX_MARK(Umlaut, ""),
};
// The ten marks below the base. In MARC-8 they are followed by nothing; in UTF-8 they are followed
// by kExtraBelow.
const Mark kBelow[] = {
    CORVEX_MARK(Cedilla, ""),     CORVEX_MARK(CedillaRight, ""),   CORVEX_MARK(CircleBelow, ""),
    CORVEX_MARK(DotBelow, ""),    CORVEX_MARK(DotBelowDouble, ""), CORVEX_MARK(HookLeft, ""),
    CORVEX_MARK(HookRight, ""),   CORVEX_MARK(Underscore, ""),     CORVEX_MARK(UnderscoreDouble, ""),
    CORVEX_MARK(Upadhmaniya, ""),
};
#undef CORVEX_MARK

// Greek extensions that follow the UTF-8 lists: U+0342 to U+0344 above, U+0345 below.
constexpr const char* kExtraAbove[] = {"0342", "0343", "0344"};
constexpr const char* kExtraBelow = "0345";

// Builds a string from octet values, so high octets need no escapes.
std::string octets(std::initializer_list<unsigned char> list) {
  std::string s;
  for (unsigned char c : list) s += static_cast<char>(c);
  return s;
}

// Default 008 patterns from position 06 on: the format, the length and the non-blank
// positions as (position, text) pairs; "|" stands for the fill character.
struct Default008Run {
  int position;
  const char* text;
};
struct Default008Pattern {
  char format;
  int length;
  std::initializer_list<Default008Run> runs;
};

// Positions 00-05 are left blank here and are replaced by the date in Default008. Each run must
// end within the length: 'A' has {31, "ana"}, which ends at 34 of 40, and 'W' fills 6 to 13 of 14
// exactly.
const Default008Pattern kDefault008[] = {
    {'A', 40, {{6, "n"}, {7, "|"}, {9, "aaannaabn"}, {28, "|"}, {29, "n"}, {31, "ana"}, {39, "d"}}},
    {'B', 40, {{6, "n"}, {29, "000"}, {33, "0"}, {39, "d"}}},
    {'D', 40, {{6, "n"}, {26, "|"}, {30, "000"}, {34, "0"}, {39, "d"}}},
    {'F', 40, {{6, "n"}, {18, "|||"}, {33, "|"}, {39, "d"}}},
    {'H', 32, {{6, "0"}, {7, "u"}, {12, "8"}, {16, "1001uu"}, {25, "0000000"}}},
    {'M', 40, {{6, "n"}, {18, "|||"}, {39, "d"}}},
    {'P', 40, {{6, "n"}, {25, "|"}, {31, "0"}, {39, "d"}}},
    {'Q', 15, {{6, "uuuuuuu"}, {13, "nk"}}},
    {'S', 40, {{6, "n"}, {19, "|"}, {29, "0"}, {39, "d"}}},
    {'W', 14, {{6, "aaaaaaaa"}}},
    // Mixed materials take the 40-position bibliographic frame that a new 008 of the same
    // format gets from ChangeFixedField.
    {'U', 40, {{6, "n"}, {39, "d"}}},
};

}  // namespace

// The Utf8 lists take the 19 above marks plus U+0342 to U+0344, and the 10 below marks plus
// U+0345. The class tables pair each of the 29 code-ordered marks with its class, then add the
// Greek extensions with 230 above and 220 below.
void Utf8MarcRecordClass::BuildTables() {
  Tables& t = tables_;
  t.AsciiLowerLetters = "abcdefghijklmnopqrstuvwxyz";
  t.AsciiUpperLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  t.SpecialUpperLetters = octets({0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xAC, 0xAD});
  t.SpecialLowerLetters = octets({0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xBC, 0xBD});
  t.CurrencySigns = "$" + octets({0xB9});
  t.MathSigns = "+-=" + octets({0xAB});
  t.SuperscriptDigits = octets({0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD});
  t.SubscriptDigits = octets({0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD});
  t.VoyagerGreekLetters = octets({0xAF, 0xBE, 0xBF});
  t.VoyagerSpecialSources = octets({0x90, 0x92, 0x93, 0x94, 0x95, 0x96, 0xA0});
  t.VoyagerSpecialMarc8 = octets({0xC0, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC1});
  t.VoyagerSpecialOclc = octets({0xC0, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xBE});
  t.ScreenFontSources = octets({0xAF, 0xBE, 0xBF, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
                                0xD0, 0xDA, 0xDB, 0xDC, 0xDD, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
                                0xC8, 0xC9, 0xC0, 0xCA, 0xCB, 0xCC, 0xCD, 0xA0, 0x1F, '|'});
  t.ScreenFontOctets = octets({0xC1, 0xC2, 0xC4, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
                               0x90, 0x9D, 0x9C, 0x9A, 0x9B, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
                               0x88, 0x89, 0x80, 0x8C, 0x8D, 0x8A, 0x8B, 0xBE, 0xDF, 0xFC});
  t.ScreenFontLabels = octets({0xAF}) + "[alpha] " + octets({0xBE}) + "[beta] " + octets({0xBF}) + "[gamma] " +
                       octets({0x92}) + "(p) " + octets({0x93}) + "(c) " + octets({0x94}) + "# " +
                       octets({0x95}) + "? " + octets({0x96}) + "! " + octets({0x90, 0x80}) + " ";
  t.ScreenFontDelimiter = octets({0xDF});
  t.NormalizationResults = t.SpecialUpperLetters +
                           octets({0xC1, 0xAF, 0xBE, 0xBF, 0xC0, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6}) + "{" +
                           octets({0xCA, 0xCB, 0xCC, 0xCD, 0xB9, 0xBA, 0xA9});
  t.QuoteMark = "\"";
  t.FilingYearLow = "0000";
  t.FilingYearHigh = "9999";
  t.FilingYearHighNumber = 9999;
  t.LinkageMarker = std::string(kLinkageMarker);
  t.Utf8RightHalfRing = octets({0xCA, 0xBE});
  t.Utf8Apostrophe = octets({0xCA, 0xBC});

  // The default leader and the default 008 patterns (positions 00-05 hold the date later).
  defaultLeader_ = "00000n    2200000n  4500";
  // Each pattern is stored as its format letter followed by its text, so 'Q' is stored as 16
  // characters.
  for (std::size_t i = 0; i < std::size(kDefault008); ++i) {
    const Default008Pattern& p = kDefault008[i];
    std::string text(static_cast<std::size_t>(p.length), ' ');
    for (const Default008Run& run : p.runs)
      text.replace(static_cast<std::size_t>(run.position), std::char_traits<char>::length(run.text), run.text);
    for (char& c : text)
      if (c == '|') c = Utf8CharClass::MarcFill()[0];
    default008Patterns_[i] = std::string(1, p.format) + text;
  }

  // Marks above and below, in MARC-8 and UTF-8, the code-ordered list and the class tables.
  for (const Mark& m : kAbove) {
    t.Marc8MarksAbove.push_back(m.marc8());
    t.Utf8MarksAbove.push_back(m.utf8());
  }
  for (const char* hex : kExtraAbove) t.Utf8MarksAbove.push_back(Utf8CharClass::UcsHex2Utf8(hex));
  for (const Mark& m : kBelow) {
    t.Marc8MarksBelow.push_back(m.marc8());
    t.Utf8MarksBelow.push_back(m.utf8());
  }
  t.Utf8MarksBelow.push_back(Utf8CharClass::UcsHex2Utf8(kExtraBelow));
  // Only marks that utf8MarkSlot places at a slot (0 or more) are flagged; any other mark is left
  // out.
  for (const auto* marks : {&t.Utf8MarksAbove, &t.Utf8MarksBelow})
    for (const std::string& m : *marks)
      if (const int slot = marc_record_internal::utf8MarkSlot(m); slot >= 0) t.Utf8MarkAtSlot[static_cast<std::size_t>(slot)] = true;
  for (const Mark& m : kMarks) {
    t.Marc8CombiningMarks.push_back(m.marc8());
    t.CombiningClassTableMarc8 += m.marc8() + m.combiningClass;
    t.CombiningClassTableUtf8 += m.utf8() + m.combiningClass;
  }
  for (const char* hex : kExtraAbove) t.CombiningClassTableUtf8 += Utf8CharClass::UcsHex2Utf8(hex) + "230";
  t.CombiningClassTableUtf8 += Utf8CharClass::UcsHex2Utf8(kExtraBelow) + "220";
}

// The date is used only when it has exactly six characters; otherwise today's is taken. Only the
// first character of the format is matched, and case counts. The result is the date followed by
// the pattern from position 06: for 'Q', that is 6 + 9 = 15 characters. An unknown or empty format
// gives an empty string.
std::string Utf8MarcRecordClass::Default008(const std::string& format, const std::string& date) const {
  const std::string d = date.size() == 6 ? date : todayYymmdd();
  if (format.empty()) return {};
  for (const std::string& pattern : default008Patterns_)
    if (!pattern.empty() && pattern[0] == format[0]) return d + pattern.substr(1 + 6);
  return {};
}
