// Shapes of series numbering: every number becomes one "0" (and, in the second form, a capital
// that stands apart from lower-case letters one "A"), so that numberings compare by shape.
#include <string_view>
#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Reduces a series numbering to a shape string. Digits become "0", and numbers joined by a
// separator fold together. In the second form, an upper-case letter with no lower-case neighbour
// becomes "A". ReduceSeriesNumberingToPattern1 works on normalized text through digitsToZero and
// joinNumbers. ReduceSeriesNumberingToPattern2 shapes the raw text byte by byte for non-UTF-8
// records and character by character, using Unicode categories, for UTF-8 ones, then runs
// joinNumbers once per separator. Both first strip a leading new-series mark and a trailing "etc".
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

// Every "0<sep>0" reduced to "0", repeated until none is left, in one pass.
std::string joinNumbers(const std::string& text, std::string_view sep) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The size check guarantees a character before the separator. Example with sep " " on "0 0 0":
    // out grows to "0", then "0 ", then the second '0' removes the space and is skipped; the same
    // happens again, so the result is "0".
    if (c == '0' && out.size() > sep.size() && endsWith(out, sep) && out[out.size() - sep.size() - 1] == '0') {
      out.resize(out.size() - sep.size());
      continue;
    }
    out += c;
  }
  return out;
}

std::string digitsToZero(std::string text) {
  for (char& c : text)
    if (isDigit(c)) c = '0';
  return text;
}

}  // namespace

std::string Utf8MarcRecordClass::ReduceSeriesNumberingToPattern1(const std::string& sSeriesNumbering) {
  std::string t;
  // For UTF-8 records the normalization scheme is switched to "V" for this one NormString call and
  // the previous scheme is restored afterwards, so later calls are unaffected.
  if (isUtf8_) {
    const std::string scheme = NormalizationScheme();
    setNormalizationScheme("V");
    t = platform::Trim(NormString(sSeriesNumbering, true));
    setNormalizationScheme(scheme);
  } else {
    t = platform::Trim(NormString(sSeriesNumbering, true));
  }
  // Only the first matching mark is removed, and each mark ends in a space, so it matches only as
  // whole words at the start.
  for (std::string_view mark : {"N F ", "NEW SER ", "NOUV SER "}) {
    if (startsWith(t, mark)) {
      t = platform::Trim(t.substr(mark.size()));
      break;
    }
  }
  if (endsWith(t, " ETC")) t = platform::Trim(t.substr(0, t.size() - 4));
  // Digits become "0" before joining so that joinNumbers sees the numbers. For example, "12 13"
  // becomes "00 00" and then "000" once the space between zeros is dropped.
  return RemoveRepeatedCharacters(joinNumbers(digitsToZero(t), " "), "0");
}

std::string Utf8MarcRecordClass::ReduceSeriesNumberingToPattern2(const std::string& sSeriesNumbering) {
  std::string t = sSeriesNumbering;
  // The test is made on the upper-cased text, but only four bytes are cut, so "ETC." goes and Trim
  // removes the space before it. A comma left in front, as in "1, etc.", is removed too.
  if (endsWith(SafeUCase(t), " ETC.")) {
    t = platform::Trim(t.substr(0, t.size() - 4));
    if (endsWith(t, ",")) t = platform::Trim(t.substr(0, t.size() - 1));
  }
  struct FrontMark {
    std::string_view text;
    std::size_t length;
  };
  // Each mark carries its byte length. Matching is done on the upper-cased copy, but the cut is
  // made in t, so the rest keeps its original case.
  static constexpr FrontMark kFrontMarks[] = {{"N.F.", 4},      {"N. F.", 5},     {"NEW SER.", 8}, {"NEW SER ", 8},
                                              {"NOUV.SER.", 9}, {"NOUV SER ", 9}, {"NOUV. SER.", 10}};
  const std::string capitals = SafeUCase(t);
  for (const FrontMark& mark : kFrontMarks) {
    if (startsWith(capitals, mark.text)) {
      t = platform::Trim(t.substr(mark.length));
      break;
    }
  }

  std::string shaped;
  shaped.reserve(t.size());
  if (!isUtf8_) {
    const std::size_t n = t.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char c = t[i];
      if (c >= 'A' && c <= 'Z') {
        bool apart;
        // A lone capital always stands apart. At the first byte only the next character's category
        // counts; later bytes look at both ASCII neighbours. Example: "T. 12" becomes "A. 00",
        // while the "B" of "Bd. 3" stays because a lower-case "d" follows.
        if (n == 1) {
          apart = true;
        } else if (i == 0) {
          apart = CharCategory(t.substr(1, 1)) != "Ll";
        } else {
          apart = !isLowerAscii(t[i - 1]) && !(i + 1 < n && isLowerAscii(t[i + 1]));
        }
        shaped += apart ? 'A' : c;
      } else {
        shaped += isDigit(c) ? '0' : c;
      }
    }
  } else {
    // Characters with their categories, then one pass with both neighbours known.
    struct Piece {
      std::string octets;
      std::string category;
    };
    std::vector<Piece> pieces;
    // Each character's byte length comes from its first byte, and its category is read after
    // charObject_ is set to that character.
    for (std::size_t at = 0; at < t.size();) {
      const std::size_t n = static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(t).substr(at, 1)));
      charObject_.setUtf8Char(std::string_view(t).substr(at, n));
      pieces.push_back({t.substr(at, n), charObject_.Utf8CharCategory()});
      at += n;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string& cat = pieces[i].category;
      // Upper-case and title-case letters are kept when either neighbour is a lower-case letter;
      // otherwise they become "A". Decimal, letter and other numbers all become "0".
      if (cat == "Lu" || cat == "Lt") {
        const bool lowerNext = (i > 0 && pieces[i - 1].category == "Ll") ||
                               (i + 1 < pieces.size() && pieces[i + 1].category == "Ll");
        shaped += lowerNext ? pieces[i].octets : "A";
      } else if (cat == "Nd" || cat == "Nl" || cat == "No") {
        shaped += '0';
      } else {
        shaped += pieces[i].octets;
      }
    }
  }

  // Each separator joins zeros across it, in this order. Example: "0, 0" is left as it is by the
  // passes for " " and ",", and is joined to "0" only by the ", " pass.
  for (std::string_view sep : {" ", "-", ",", ", ", "."}) shaped = joinNumbers(shaped, sep);
  shaped = RemoveRepeatedCharacters(RemoveRepeatedCharacters(shaped, "0"), "A");
  // A period after a final shaped capital or number is dropped. For example, "A. 0." ends as "A.
  // 0".
  if (endsWith(shaped, "A.")) shaped = platform::Trim(shaped.substr(0, shaped.size() - 1));
  if (endsWith(shaped, "0.")) shaped = platform::Trim(shaped.substr(0, shaped.size() - 1));
  return shaped;
}
