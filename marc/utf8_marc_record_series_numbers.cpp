// Filing forms of series numbers: the public member, its modes, the tables, the special
// characters, the character scan and the pieces of the full form.
#include <algorithm>

#include "marc/series_caption_words.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "marc/utf8_marc_record_series_internal.h"

using marc_record_internal::kDelimiter;
using marc_record_internal::kEscape;
using namespace series_internal;
namespace words = series_caption_words;

namespace {

// UTF-8 continuation octets have their top two bits set to 10, so any octet from 0x80 to 0xBF
// matches.
bool isContinuationOctet(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// An empty tail never matches, so an empty table entry can never count as a match.
bool endsWithTail(std::string_view text, std::string_view tail) {
  return !tail.empty() && text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// One row of the ordinal-suffix table: suffixes cut at once, tested, and tested unless guarded.
struct OrdinalRow {
  // Each list starts and ends with a blank, so inList matches whole suffixes only; for example, TH
  // matches but T does not.
  std::string_view cut;
  std::string_view test;
  std::string_view guarded;
};

// The row is chosen by the last digit of the leading number. For 21ST the digit is '1', and ST is
// in that row's cut list. For 22ST the row for '2' has no ST in any list, so the suffix stays.
const OrdinalRow& ordinalRow(char lastDigit) {
  static const OrdinalRow one{" ST TH ", " RE ERE ", " A O E "};
  static const OrdinalRow two{" ND TH ", " ME EME D ", " A D E O "};
  static const OrdinalRow three{" RD TH ", " ME EME D ", " A E O "};
  static const OrdinalRow other{" TH ", " ME EME ", " A O E "};
  switch (lastDigit) {
    case '1': return one;
    case '2': return two;
    case '3': return three;
    default: return other;
  }
}

}  // namespace

// ---- Public member -------------------------------------------------------------------------------

std::string Utf8MarcRecordClass::NormalizeSeriesNumberForSorting(std::int16_t NormalizationMode,
                                                                 std::string sOriginalHeading, std::string sHeading,
                                                                 std::string sSeriesSubfieldV) {
  // sOriginalHeading and sHeading are used only by mode 4. Any mode outside 1 to 4 gives an empty
  // string.
  switch (NormalizationMode) {
    case 1: return NormString(sSeriesSubfieldV, true);
    case 2: return PadNumbersForSorting(sSeriesSubfieldV);
    case 3: return SeriesNumberWithoutCaption(sSeriesSubfieldV);
    case 4: return BuildSeriesNumberSortingForm(sOriginalHeading, sHeading, sSeriesSubfieldV);
    default: return {};
  }
}

// ---- Tables --------------------------------------------------------------------------------------

void Utf8MarcRecordClass::InitializeSeriesNumberTables() {
  // The tables are built at most once per object, because the flag is set only after every table
  // is filled. Every member that reads the tables calls this first.
  if (seriesNumberTablesBuilt_) return;
  numberingPunctuation_ = "[](){}<>=:\"!#$%&'*+-.:;?@\\^_`|~";
  // Single-byte marks above 127 are added by code. In UTF-8 records they are never tested, because
  // the punctuation test in mode 4 rejects octets of 0x80 and above.
  for (int code : {167, 168, 169, 171, 174, 176, 183, 184, 185, 192, 194, 196, 197, 198})
    numberingPunctuation_ += static_cast<char>(code);

  captionWordList_ = " V ";
  for (std::string_view list : words::kCaptionWordLists) captionWordList_.append(list);
  captionWordList_.append(words::kCaptionLetters);

  // This string replaces every numero sign and numero abbreviation, so the number after it becomes
  // its own blank-bounded token.
  numberingSeparator_ = " " + MarcDelimiter() + " ";

  const std::string superscripts[10] = {MarcSuperscript0(), MarcSuperscript1(), MarcSuperscript2(),
                                        MarcSuperscript3(), MarcSuperscript4(), MarcSuperscript5(),
                                        MarcSuperscript6(), MarcSuperscript7(), MarcSuperscript8(),
                                        MarcSuperscript9()};
  const std::string subscripts[10] = {MarcSubscript0(), MarcSubscript1(), MarcSubscript2(), MarcSubscript3(),
                                      MarcSubscript4(), MarcSubscript5(), MarcSubscript6(), MarcSubscript7(),
                                      MarcSubscript8(), MarcSubscript9()};
  // The strings are cleared before they are refilled. Only non-empty forms go into the list that
  // ScanNumberingCharacters tests against the text's end.
  superscriptDigitString_.clear();
  subscriptDigitString_.clear();
  superscriptSubscriptDigitForms_.clear();
  for (const std::string& s : superscripts) {
    superscriptDigitString_ += s;
    if (!s.empty()) superscriptSubscriptDigitForms_.push_back(s);
  }
  for (const std::string& s : subscripts) {
    subscriptDigitString_ += s;
    if (!s.empty()) superscriptSubscriptDigitForms_.push_back(s);
  }
  seriesNumberTablesBuilt_ = true;
}

// ---- Modes 2 and 3 -------------------------------------------------------------------------------

bool Utf8MarcRecordClass::TextHasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), isDigitChar);
}

bool Utf8MarcRecordClass::RestHasDigit(std::string_view text) { return TextHasDigit(text); }

// Each run of digits loses its leading zeros and is placed after a blank. If it has seven or fewer
// significant digits, it is zero-padded to eight, and a blank follows it when more text comes
// after. Before NormString, "V12A" becomes "V 00000012 A". "000" becomes "00000000". A run of
// eight or more significant digits is kept whole, with no blank after it.
std::string Utf8MarcRecordClass::PadNumbersForSorting(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigitChar(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isDigitChar(text[end])) ++end;
    std::size_t first = i;
    while (first < end && text[first] == '0') ++first;
    const std::size_t digits = end - first;
    out += ' ';
    // When digits is 7, one zero is added, so every padded number is exactly eight digits long.
    if (digits <= 7) {
      out.append(8 - digits, '0').append(text, first, digits);
      if (end < text.size()) out += ' ';
    } else {
      out.append(text, first, digits);
    }
    i = end;
  }
  return NormString(out, true);
}

// When the text holds a digit, it is padded and then every word before the first word that begins
// with a digit is dropped. If no later blank is found, the walk stops and the remaining words are
// kept. Text without a digit has its chapter caption removed and is padded, with nothing dropped.
std::string Utf8MarcRecordClass::SeriesNumberWithoutCaption(const std::string& text) {
  InitializeSeriesNumberTables();
  const bool hadDigit = TextHasDigit(text);
  const std::string padded = PadNumbersForSorting(hadDigit ? text : RemoveChapterCaption(text));
  if (!hadDigit) return padded;
  std::size_t from = 0;
  while (from < padded.size() && !isDigitChar(padded[from])) {
    const std::size_t blank = padded.find(' ', from);
    if (blank == std::string::npos) break;
    from = blank + 1;
  }
  return padded.substr(from);
}

// ---- Special characters and numero signs -------------------------------------------------------

std::string Utf8MarcRecordClass::ReplaceNumberingSpecialCharacter(const std::string& text,
                                                                  const std::string& special) {
  // The text comes back unchanged if the special string is empty or absent. Otherwise each
  // occurrence is handled by what precedes it. After N or n, the two together become the
  // separator. After "N." or "N:", all three become the separator. After another '.' or ':', it
  // becomes its normalized form. A superscript zero that is not at the start is removed after '8'
  // and kept after anything else. Every other occurrence is normalized.
  const std::size_t L = special.size();
  if (L == 0 || text.find(special) == std::string::npos) return text;
  InitializeSeriesNumberTables();
  const bool superscriptZero = special == MarcSuperscript0();
  const std::string normalized = NormString(special, true);

  // Occurrences never overlap and an edit never reaches an earlier one, so the edits are found
  // from the end and the result is assembled once.
  struct Edit {
    std::size_t at;
    std::size_t length;
    const std::string* replacement;
  };
  // A static empty string lets a deletion be stored as a pointer like the other replacements,
  // which must outlive the edits vector.
  static const std::string kNothing;
  std::vector<Edit> edits;
  std::size_t limit = text.size();  // occurrences end at or before this index
  // The loop test keeps limit minus L from wrapping below zero. The rfind start of limit minus L
  // admits only occurrences that end at or before limit.
  while (limit >= L) {
    const std::size_t at = text.rfind(special, limit - L);
    if (at == std::string::npos) break;
    const char before = at >= 1 ? text[at - 1] : '\0';
    if (at >= 1 && (before == 'N' || before == 'n')) {
      edits.push_back({at - 1, L + 1, &numberingSeparator_});
      // Moving the limit to the N means the next, earlier occurrence cannot reuse the N that this
      // edit already consumed.
      limit = at - 1;
    } else if (at >= 1 && (before == '.' || before == ':')) {
      if (at >= 2 && (text[at - 2] == 'N' || text[at - 2] == 'n')) {
        edits.push_back({at - 2, L + 2, &numberingSeparator_});
        limit = at - 2;
      } else {
        edits.push_back({at, L, &normalized});
        limit = at;
      }
    } else if (at >= 1 && superscriptZero) {
      if (before == '8') edits.push_back({at, L, &kNothing});
      // A superscript zero that is kept still moves the limit, so the same occurrence is not found
      // again.
      limit = at;
    } else {
      edits.push_back({at, L, &normalized});
      limit = at;
    }
  }
  std::string out;
  out.reserve(text.size() + 2 * edits.size());
  std::size_t from = 0;
  // The edits were collected from the end toward the start, so walking them in reverse applies
  // them in text order with one copy.
  for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
    out.append(text, from, e->at - from).append(*e->replacement);
    from = e->at + e->length;
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string Utf8MarcRecordClass::ReplaceNumberingSpecialCharacterSingle(const std::string& text,
                                                                        const std::string& special) {
  // Only the first octet of the special string is replaced. An empty special string gives an empty
  // probe, so the text is returned unchanged.
  return ReplaceNumberingSpecialCharacter(text, special.substr(0, 1));
}

// ---- The character scan --------------------------------------------------------------------------

std::string Utf8MarcRecordClass::ScanNumberingCharacters(const std::string& text) {
  // Positions run from the end down; an edit at a position changes only that position and what
  // follows, so the unvisited text is a prefix of the original and the visited part is kept
  // reversed, each step costing only its own output.
  const std::size_t o = text.size();
  // left is always the unvisited prefix, and rev is the output so far written backwards. Because
  // emit pushes each string reversed, forward() recovers the output in reading order.
  std::string left = text;
  std::string rev;
  rev.reserve(o + o / 2 + 4);
  // emit sets this to the last non-blank octet it pushes, which is the nearest non-blank output
  // character after the current position.
  char nextNonBlank = '\0';  // first non-blank character after the current position
  auto emit = [&](std::string_view s) {
    for (std::size_t k = s.size(); k-- > 0;) {
      rev.push_back(s[k]);
      if (s[k] != ' ') nextNonBlank = s[k];
    }
  };
  auto forward = [&] { return std::string(rev.rbegin(), rev.rend()); };
  // Octets of the character that ends s[0, end): a whole UTF-8 character, or a whole escape
  // sequence in the 8-bit sets.
  auto unitEndingAt = [&](std::string_view s, std::size_t end) -> std::size_t {
    // In UTF-8, the walk goes back over at most three continuation octets. The unit is accepted
    // only if the lead octet's own length equals the count found; a stray or truncated sequence is
    // taken one octet at a time.
    if (isUtf8_) {
      if (static_cast<unsigned char>(s[end - 1]) < 0x80) return 1;
      std::size_t k = end - 1;
      std::size_t count = 1;
      while (k > 0 && count < 4 && isContinuationOctet(s[k])) {
        --k;
        ++count;
      }
      if (static_cast<unsigned char>(s[k]) >= 0xC0 &&
          static_cast<std::size_t>(charObject_.Utf8CharOctets(s.substr(k, 1))) == count)
        return count;
      return 1;
    }
    // In 8-bit sets, a unit is an escape, then intermediates from 0x20 to 0x2F, then a final octet
    // from 0x30 to 0x7E, two to four octets in all. For example, escape, '(' and 'B' give a unit
    // of 3.
    const auto finalByte = static_cast<unsigned char>(s[end - 1]);
    if (finalByte < 0x30 || finalByte > 0x7E) return 1;
    for (std::size_t back = 2; back <= 4 && back <= end; ++back) {
      if (s[end - back] != kEscape) continue;
      bool intermediates = true;
      for (std::size_t k = end - back + 1; k < end - 1; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if (b < 0x20 || b > 0x2F) intermediates = false;
      }
      if (intermediates) return back;
    }
    return 1;
  };
  auto unitAtEnd = [&] { return unitEndingAt(left, left.size()); };
  // Whether the normalized, trimmed unvisited text ends with a digit: the last character whose
  // normalized form is not empty decides. The walk is remembered, so that the stretch of
  // characters without a form is crossed once however many hyphens stand in it.
  std::size_t memoEnd = 0;   // the walk covered [memoStop, memoEnd)
  std::size_t memoStop = 0;  // end of the deciding character (0: none)
  bool memoDigit = false;
  bool memoValid = false;
  auto normalizedEndsWithDigit = [&]() -> bool {
    const std::size_t e = left.size();
    // The result is still valid while the end lies between the deciding character and the end of
    // the earlier walk, because every character in that stretch normalized to nothing. A memoStop
    // of 0 means nothing was found, so the answer is false.
    if (memoValid && e <= memoEnd && e >= memoStop) return memoDigit;
    std::size_t end = e;
    bool digit = false;
    while (end > 0) {
      std::size_t unit = unitEndingAt(left, end);
      // A delimiter and its subfield code are stepped over together and never decide the result.
      if (unit == 1 && end >= 2 && left[end - 2] == kDelimiter) unit = 2;  // a subfield code goes with its delimiter
      const std::string norm = unit == 2 && left[end - 2] == kDelimiter
                                   ? std::string()
                                   : NormString(left.substr(end - unit, unit), true);
      if (!norm.empty()) {
        digit = isDigitChar(norm.back());
        break;
      }
      end -= unit;
    }
    memoValid = true;
    memoEnd = e;
    memoStop = end;
    memoDigit = digit;
    return digit;
  };
  auto endsWithScriptDigit = [&] {
    for (const std::string& form : superscriptSubscriptDigitForms_)
      if (endsWithTail(left, form)) return true;
    return false;
  };

  while (!left.empty()) {
    const std::size_t i = left.size();
    const std::size_t unit = unitAtEnd();
    // A multi-octet character is normalized as a whole and never enters the switch below.
    if (unit > 1) {
      const std::string character = left.substr(i - unit);
      left.resize(i - unit);
      emit(NormString(character, true));
      continue;
    }
    const char c = left.back();
    left.pop_back();
    switch (c) {
      case '[': case '(': case '<': case '{': case '=':
        // An opening bracket or '=' becomes "; " unless it is the first character of the text; at
        // the start it is dropped.
        if (i > 1) emit("; ");
        continue;
      case ']': case ')': case '>': case '}': case ':': case '.': case '#': case '+': case '&':
        emit(" ");
        continue;
      case '\\':
        emit("/");
        continue;
      case '/': case ',': case ';': case ' ': case kDelimiter:
        emit(std::string_view(&c, 1));
        continue;
      case '-':
        break;
      default:
        if (isUpperChar(c)) {
          emit(std::string_view(&c, 1));
        } else if (isLowerChar(c)) {
          const char u = upperChar(c);
          emit(std::string_view(&u, 1));
        } else if (isDigitChar(c)) {
          emit(std::string_view(&c, 1));
          // A digit that directly follows a superscript or subscript digit form is kept apart from
          // it by a blank.
          if (endsWithScriptDigit()) emit(" ");
        } else {
          emit(NormString(std::string(1, c), true));
        }
        continue;
    }

    // The hyphen rule.
    if (i == 1) continue;
    // When the text begins with "al-", those three octets are dropped and the trimmed output after
    // them is returned at once.
    if (i == 3 && left == "al") return std::string(trimBlanks(forward()));
    if (i >= 4) {
      // A hyphen that is the last character of the text is dropped.
      if (i == o) continue;
      // When the hyphen follows " al", the three octets " al" are replaced by one blank. Up to two
      // output characters go back into left so they are scanned again after that blank. left no
      // longer matches the walked text, so the memo and nextNonBlank are reset.
      if (left.compare(i - 4, 3, " al") == 0) {
        // The Arabic article becomes one blank; the positions after it are visited again.
        left.resize(i - 4);
        left.push_back(' ');
        for (int k = 0; k < 2 && !rev.empty(); ++k) {
          left.push_back(rev.back());
          rev.pop_back();
        }
        memoValid = false;
        nextNonBlank = '\0';
        for (std::size_t k = rev.size(); k-- > 0;)
          if (rev[k] != ' ') {
            nextNonBlank = rev[k];
            break;
          }
        continue;
      }
    }
    // p is the character before the hyphen, and n is the first output character after it, which
    // may be a blank.
    const char p = left.back();
    const char n = rev.empty() ? '\0' : rev.back();
    enum { kKeep, kBlank, kResolve } action = kResolve;
    // In "3-A" the hyphen is kept, because a digit is followed by an uppercase letter. In "A-B" it
    // is kept between two letters. In "A-;" it becomes a blank, because the letter is followed by
    // neither a letter nor a digit.
    if (isDigitChar(p)) {
      action = isUpperChar(n) ? kKeep : kResolve;
    } else if (isLetterChar(p)) {
      if (isDigitChar(n)) action = kResolve;
      else if (isLetterChar(n)) action = kKeep;
      else action = kBlank;
    }
    if (action == kKeep) {
      emit("-");
    } else if (action == kBlank) {
      emit(" ");
    } else if (i < o && isDigitChar(nextNonBlank) && normalizedEndsWithDigit()) {
      emit(" ");
    }
  }
  return forward();
}

// ---- Mode 4 --------------------------------------------------------------------------------------

std::string Utf8MarcRecordClass::BuildSeriesNumberSortingForm(const std::string& sOriginalHeading,
                                                              const std::string& sHeading,
                                                              const std::string& sSeriesSubfieldV) {
  InitializeSeriesNumberTables();
  const bool hasDigits = TextHasDigit(sSeriesSubfieldV);
  std::string t = sSeriesSubfieldV;

  // Only text without digits loses its leading punctuation and its chapter caption. Each mark is
  // removed together with the blanks that follow it.
  if (!hasDigits) {
    // Leading punctuation goes, each mark with the blanks after it.
    auto isPunctuation = [&](std::size_t at) {
      const char c = t[at];
      // In UTF-8 records, octets of 0x80 and above are never punctuation, so a multi-octet
      // character at the start stops the stripping.
      if (isUtf8_ && static_cast<unsigned char>(c) >= 0x80) return false;
      return numberingPunctuation_.find(c) != std::string::npos;
    };
    std::size_t from = 0;
    while (from < t.size() && isPunctuation(from)) {
      ++from;
      while (from < t.size() && t[from] == ' ') ++from;
    }
    if (from > 0) t = std::string(trimBlanks(std::string_view(t).substr(from)));
    t = RemoveChapterCaption(t);
  }

  for (const std::string& special : {MarcSuperscript0(), MarcMiagkiiZnak(), MarcAngstrom(), MarcDegree()})
    t = ReplaceNumberingSpecialCharacter(t, special);

  // Numero abbreviations, three characters by three.
  for (std::string_view numero : {"N.O", "N:O", "N:R", "N;O"}) {
    // The first and third characters are matched in either case, and the middle mark must match
    // exactly. After a replacement, scanning resumes three octets further on.
    for (std::size_t j = 0; j + 3 <= t.size();) {
      if (upperChar(t[j]) == numero[0] && t[j + 1] == numero[1] && upperChar(t[j + 2]) == numero[2]) {
        t.replace(j, 3, numberingSeparator_);
        j += 3;
      } else {
        ++j;
      }
    }
  }

  // Caption letters are split from the numbers only when digits are present.
  if (hasDigits) {
    t = SeparateVolumeLetter(t, true);
    t = SeparateCaptionLetters("dfhjnprst", t, true);
  }

  t = ScanNumberingCharacters(t);
  // Runs of repeated blanks are collapsed and the ends trimmed, so an all-punctuation value can
  // come out empty and give an empty result.
  t = std::string(trimBlanks(RemoveRepeatedCharacters(t, " ")));
  if (t.empty()) return {};
  if (!hasDigits) return AbbreviateSeriesCaptions(t, false);

  // Pieces at the first ",", ";" or "/"; a rest without digits joins its piece.
  std::string result;
  // A separator splits off a piece only when some digit comes after it. Once no digit lies past
  // the next separator, the rest is joined to the current piece with a blank, and that separator
  // is dropped.
  const std::size_t lastDigit = t.find_last_of("0123456789");
  std::string separatorBefore = " ";
  std::size_t from = 0;
  for (;;) {
    const std::size_t k = t.find_first_of(",;/", from);
    // In "V 1, PT 2; SUPPL", the comma splits off "V 1". At the ';' the last digit comes before
    // it, so the final piece is "PT 2 SUPPL".
    if (k != std::string::npos && lastDigit != std::string::npos && lastDigit > k) {
      const std::string piece = t.substr(from, k - from);
      const std::string separator(1, t[k]);
      AppendPieceSortingForm(result, piece, separator, separatorBefore, false);
      // Each piece learns both the separator that ended it and the separator that ended the
      // previous piece. A slash on either side sets the slash flag.
      separatorBefore = separator;
      from = k + 1;
      while (from < t.size() && t[from] == ' ') ++from;
      continue;
    }
    std::string piece;
    if (k == std::string::npos) {
      piece = t.substr(from);
    } else {
      piece = t.substr(from, k - from);
      piece += ' ';
      piece.append(trimBlanks(std::string_view(t).substr(k + 1)));
    }
    // The final piece is passed as the last piece, with a blank on each side.
    AppendPieceSortingForm(result, piece, " ", " ", true);
    break;
  }
  result = RemoveRepeatedCharacters(result, " ");
  // result is handed over together with both headings, as the last step before the form is
  // returned.
  RemoveSeriesTitleFromNumbering(sOriginalHeading, sHeading, result);
  return result;
}

// ---- Pieces --------------------------------------------------------------------------------------

void Utf8MarcRecordClass::AppendNumberSortingForm(std::string& result, std::string& number) {
  std::string token = number;
  // Numbers of seven digits or fewer are zero-padded to eight, so "12" becomes "00000012". The
  // caller's buffer is cleared so the next digit run starts empty.
  if (token.size() <= 7) token.insert(0, 8 - token.size(), '0');
  addToken(result, token);
  number.clear();
}

void Utf8MarcRecordClass::AppendPieceSortingForm(std::string& result, const std::string& pieceIn,
                                                 const std::string& separatorAfter,
                                                 const std::string& separatorBefore, bool lastPiece) {
  // entry keeps the result from before this piece. entryLength marks where this piece's output
  // begins.
  const std::string entry = result;
  const std::size_t entryLength = entry.size();
  // buffer holds either the current digit run or the current caption text, and inNumber says
  // which. A piece starts in number mode when its first character is a digit.
  bool inNumber = !pieceIn.empty() && isDigitChar(pieceIn[0]);
  const bool slash = separatorAfter == "/" || separatorBefore == "/";
  const std::string piece = RemoveOrdinalSuffixes(pieceIn, lastPiece);

  std::string buffer;
  bool emitted = false;
  bool captionSeen = false;
  bool needsSeries = false;
  bool counterState = false;
  bool pending = false;
  for (std::size_t k = 0; k < piece.size(); ++k) {
    const char ch = piece[k];
    if (inNumber) {
      if (ch == ' ') {
        AppendNumberSortingForm(result, buffer);
        emitted = true;
        // A blank ends a number, and the character after it decides the next mode. A blank at the
        // very end of the piece ends the loop.
        if (k + 1 >= piece.size()) break;
        inNumber = isDigitChar(piece[k + 1]);
      } else if (isDigitChar(ch)) {
        buffer += ch;
      } else {
        AppendNumberSortingForm(result, buffer);
        emitted = true;
        // A non-digit straight after digits closes the number and opens a caption. For example,
        // "12AB" gives 00000012 and then a buffer of "A-B".
        buffer.assign(1, ch).append("-");
        inNumber = false;
      }
    } else if (!isDigitChar(ch)) {
      buffer += ch;
    } else {
      emitted = true;
      // A caption ending in an uppercase letter gets a hyphen before its number, so "V3" hands the
      // caption "V-" on to AppendCaptionSortingForm.
      if (!buffer.empty() && isUpperChar(buffer.back())) buffer += '-';
      AppendCaptionSortingForm(result, buffer, slash, emitted, false, pending, counterState);
      // A pending flag raised by the first caption of the piece calls for a series caption.
      if (pending && !captionSeen) needsSeries = true;
      captionSeen = true;
      buffer.assign(1, ch);
      inNumber = true;
    }
  }
  if (!buffer.empty()) {
    if (inNumber) {
      AppendNumberSortingForm(result, buffer);
    } else {
      // The trailing caption is treated as whole in the last piece. It is also whole in a piece
      // between two slashes that has written nothing else.
      const bool whole = lastPiece || (separatorAfter == "/" && separatorBefore == "/" && !emitted);
      AppendCaptionSortingForm(result, buffer, slash, emitted, whole, pending, counterState);
      if (pending && !captionSeen) needsSeries = true;
    }
  }

  // A series caption that the piece's words left pending.
  if (needsSeries) {
    const std::string added = result.size() > entryLength ? result.substr(entryLength) : std::string();
    // SER is added only when this piece's own output does not already contain it. It goes in front
    // when the result was empty, is inserted through SafeStuff when the piece added text, and is
    // appended otherwise.
    if (added.find("SER") == std::string::npos) {
      if (entry.empty()) {
        result = std::string(trimBlanks("SER " + result));
      } else if (result.size() > entryLength) {
        result = SafeStuff(result, static_cast<std::int32_t>(entryLength + 2), 0, "SER ");
      } else {
        result += " SER";
      }
    }
  }

  // A series word after the number: 00000002 SERIE and 00000002 A SER become SER 00000002.
  std::string s(trimBlanks(entry.empty() ? std::string_view(result)
                                         : std::string_view(result).substr(std::min(entryLength, result.size()))));
  // lastBlank + 1 > 2 requires the last word to start at index 3 or later. The SER rewrite of s
  // reaches result only through the rebuild below.
  const std::size_t lastBlank = s.rfind(' ');
  if (lastBlank != std::string::npos && lastBlank + 1 > 2 &&
      inList(words::kSeriesWords, std::string_view(s).substr(lastBlank + 1)))
    s.replace(lastBlank + 1, std::string::npos, "SER");
  if (s.size() >= 4 && s.compare(s.size() - 4, 4, " SER") == 0) {
    const std::string_view t = trimBlanks(std::string_view(s).substr(0, s.size() - 4));
    const std::vector<std::string_view> w = splitWords(t);
    auto paddedNumber = [](std::string_view word) {
      // A padded number is taken to be one that starts with a digit and has '0' as its third
      // character. "00000002" qualifies and "12345678" does not.
      return word.size() >= 3 && isDigitChar(word[0]) && word[2] == '0';
    };
    std::string_view number;
    // Two shapes are moved: a lone padded number, or a padded number followed by A, D or E. In
    // both, result becomes entry, then SER, then the number.
    if (t.find(' ') == std::string_view::npos && paddedNumber(t)) {
      number = t;
    } else if (std::count(t.begin(), t.end(), ' ') == 1 && w.size() == 2 &&
               (w[1] == "A" || w[1] == "D" || w[1] == "E") && paddedNumber(w[0])) {
      number = w[0];
    }
    if (!number.empty()) {
      std::string rebuilt = entry;
      rebuilt.append(" SER ").append(number);
      result = std::string(trimBlanks(rebuilt));
    }
  }
}

// ---- Ordinal suffixes ----------------------------------------------------------------------------

bool Utf8MarcRecordClass::OrdinalContextIsSeriesWord(std::string_view written, std::string_view rest) {
  // Only words of two or more characters that appear in the series-word list or the
  // ordinal-context list count.
  auto fits = [](std::string_view w) {
    return w.size() >= 2 && (inList(words::kSeriesWords, w) || inList(words::kOrdinalContextWords, w));
  };
  // The last word written so far is checked, and so is the first word of what follows.
  return fits(lastWordOf(written)) || fits(firstWordOf(rest));
}

std::string Utf8MarcRecordClass::RemoveOrdinalSuffixes(const std::string& piece, bool lastPiece) const {
  const std::vector<std::string_view> w = splitWords(piece);
  // digitAfter[k]: some word after word k holds a digit.
  std::vector<bool> digitAfter(w.size() + 1, false);
  // Filling digitAfter from the end lets each word learn in one pass whether any later word holds
  // a digit.
  for (std::size_t k = w.size(); k-- > 0;) digitAfter[k] = digitAfter[k + 1] || TextHasDigit(w[k]);
  std::string out;
  out.reserve(piece.size());
  for (std::size_t k = 0; k < w.size(); ++k) {
    std::string_view word = w[k];
    // Only words that start with digits and then go on to something else are examined. A word made
    // only of digits, or only of non-digits, passes through unchanged.
    if (word.size() > 1 && isDigitChar(word[0]) && !std::all_of(word.begin() + 1, word.end(), isDigitChar)) {
      std::size_t lead = 0;
      while (lead < word.size() && isDigitChar(word[lead])) ++lead;
      const std::string_view suffix = trimBlanks(word.substr(lead));
      const OrdinalRow& row = ordinalRow(word[lead - 1]);
      // In the last piece, the guarded suffixes stay when other words follow and none of them
      // holds a digit.
      const bool guard = lastPiece && k + 1 < w.size() && !digitAfter[k + 1];
      auto context = [&] {
        // The rest of the piece begins with the next word: only its first word matters.
        return OrdinalContextIsSeriesWord(out, k + 1 < w.size() ? w[k + 1] : std::string_view());
      };
      bool cut = false;
      // Cut-list suffixes always go, so "2ND" becomes "2". Test-list suffixes go only in a series
      // or ordinal context. Guarded suffixes also need the guard to be off.
      if (inList(row.cut, suffix)) cut = true;
      else if (inList(row.test, suffix)) cut = context();
      else if (inList(row.guarded, suffix)) cut = !guard && context();
      if (cut) word = word.substr(0, lead);
    }
    // The words are rejoined with single blanks, so runs of blanks in the piece become one.
    if (!out.empty()) out += ' ';
    out.append(word);
  }
  return out;
}
