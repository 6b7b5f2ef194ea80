// Filing forms of series numbers: captions (chapter captions, volume and caption letters,
// abbreviated captions and the caption words between the numbers of a piece).
#include <algorithm>
#include <vector>

#include "marc/series_caption_words.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "marc/utf8_marc_record_series_internal.h"
#include "platform/runtime.h"

using marc_record_internal::kDelimiter;
using marc_record_internal::kEscape;
using namespace series_internal;
namespace words = series_caption_words;

namespace {

// A blank that is a character of its own (not a subfield code or part of an escape), so that
// the normalized forms of the texts on either side of it join to the normalized whole.
bool isCleanBlank(std::string_view t, std::size_t at) {
  // A blank right after the delimiter or escape character belongs to the code or escape before it.
  // A blank at position 0 always counts as clean.
  return t[at] == ' ' && (at == 0 || (t[at - 1] != kDelimiter && t[at - 1] != kEscape));
}

bool inAnyAlphabeticalList(std::string_view word) {
  // True when the word is in any of the lists in kCaptionWordLists.
  return std::any_of(words::kCaptionWordLists.begin(), words::kCaptionWordLists.end(),
                     [&](std::string_view list) { return inList(list, word); });
}

// No text longer than this is in an alphabetical list.
std::size_t longestAlphabeticalListEntry() {
  std::size_t longest = 0;
  // The size of each whole list string is used, so this bounds entry length from above rather than
  // giving the exact longest entry.
  for (std::string_view list : words::kCaptionWordLists) longest = std::max(longest, list.size());
  return longest;
}

}  // namespace

// ---- Normalized words next to a position ---------------------------------------------------------

std::string Utf8MarcRecordClass::FirstNormalizedWord(std::string_view text, NormalizedWordMemo* memo) {
  // Returns the first blank-free run of the normalized text, cut to kLongestListedWord+1
  // characters when longer. It returns the empty string when the text normalizes to blanks only.
  const std::size_t n = text.size();
  std::size_t firstBlank = std::string_view::npos;  // first clean blank the walk reaches
  // The memo is written only when the word was found after at least one stretch that normalized to
  // blanks. It is keyed by the distance from the text's end of the clean blank that ended the
  // first such stretch.
  auto remember = [&](const std::string& word) {
    if (memo == nullptr || firstBlank == std::string_view::npos) return;
    memo->valid = true;
    memo->fromEnd = n - firstBlank;
    memo->word = word;
  };
  // Each blank-bounded stretch is normalized on its own, one unit at a time, and only until its
  // first word is complete (or longer than any listed word).
  std::string forms;
  std::size_t from = 0;
  while (from < n) {
    // A stretch starting at the remembered distance from the end covers the same trailing text as
    // the walk that filled the memo, as long as the caller changed nothing right of it. Its word
    // is then reused without normalizing.
    if (memo != nullptr && memo->valid && from > 0 && n - from == memo->fromEnd) {
      const std::string word = memo->word;
      remember(word);  // the nearer blank serves the next walk
      return word;
    }
    // Each stretch starts a fresh normalization walk, so walk state does not carry across clean
    // blanks.
    NormWalk walk = beginNormWalk();
    forms.clear();
    std::size_t begin = std::string::npos;  // the word's start in forms
    std::size_t scanned = 0;
    std::size_t i = from;
    // The first character of a stretch is taken even when it is a clean blank. The stretch then
    // runs up to the next clean blank.
    while (i < n && (i == from || !isCleanBlank(text, i))) {
      i = appendNormFormsUnit(walk, forms, text, i);
      // Only the forms added by this unit are scanned. A blank after the word's start ends the
      // word.
      for (; scanned < forms.size(); ++scanned) {
        if (begin == std::string::npos) {
          if (forms[scanned] != ' ') begin = scanned;
        } else if (forms[scanned] == ' ') {
          const std::string word = forms.substr(begin, scanned - begin);
          remember(word);
          return word;
        }
        // The cut word is returned once it spans kLongestListedWord+1 characters, from begin to
        // scanned inclusive, without normalizing the rest.
        if (begin != std::string::npos && scanned - begin >= kLongestListedWord) {
          const std::string word = forms.substr(begin, kLongestListedWord + 1);
          remember(word);
          return word;
        }
      }
    }
    if (begin != std::string::npos) {
      const std::string word = forms.substr(begin);
      remember(word);
      return word;
    }
    // A stretch with no word records its ending clean blank as the memo key, and the walk goes on
    // from there. Taking the larger of i and from+1 guarantees progress.
    if (firstBlank == std::string_view::npos && i < n) firstBlank = i;
    from = std::max(i, from + 1);
  }
  // When a blank was reached, a text with no word records the empty word in the memo.
  remember({});
  return {};
}

// Caches in memo.stretch the normalized forms of the stretch ending at to, which starts at the
// last clean blank before to or at 0. The cache is reused when it has the same text data pointer
// and covers to. Each unit's start, its offset in forms and the walk's greek and g0Ascii state are
// recorded so that a walk can resume at any unit. to must be at least 1, and the cached part of
// the text must not change between calls.
void Utf8MarcRecordClass::StretchFormsBefore(std::string_view text, std::size_t to, NormalizedWordMemo& memo) {
  StretchForms& c = memo.stretch;
  if (c.base == text.data() && c.from < to && to <= c.end) return;
  std::size_t from = to - 1;
  while (from > 0 && !isCleanBlank(text, from)) --from;
  c.base = text.data();
  c.from = from;
  c.end = to;
  c.forms.clear();
  c.units.clear();
  NormWalk walk = beginNormWalk();
  // Units are normalized against the text cut at to, so no unit reads past the stretch's end.
  const std::string_view stretch = text.substr(0, to);
  for (std::size_t i = from; i < to;) {
    c.units.push_back({i, c.forms.size(), walk.greek, walk.g0Ascii});
    i = appendNormFormsUnit(walk, c.forms, stretch, i);
  }
}

// Gives up to count last words of the normalized text in text order, walking stretches from the
// end. The memo's stretch cache spares repeated calls on the same text from normalizing again.
std::vector<std::string> Utf8MarcRecordClass::LastNormalizedWords(std::string_view text, std::size_t count,
                                                                  NormalizedWordMemo* memo) {
  NormalizedWordMemo local;
  NormalizedWordMemo& m = memo != nullptr ? *memo : local;
  std::vector<std::string> found;  // from the last word backwards
  std::size_t to = text.size();
  std::string tail;
  while (to > 0 && found.size() < count) {
    StretchFormsBefore(text, to, m);
    const StretchForms& c = m.stretch;
    // The forms of the units that end by `to`, then those of the rest cut at `to`.
    const auto unit = std::upper_bound(c.units.begin(), c.units.end(), to,
                                       [](std::size_t at, const StretchForms::Unit& u) { return at < u.start; }) - 1;
    // The walk resumes with the state recorded for that unit, so the unit cut at to normalizes as
    // it would in context.
    NormWalk walk = beginNormWalk();
    walk.greek = unit->greek;
    walk.g0Ascii = unit->g0Ascii;
    tail.clear();
    const std::string_view cut = text.substr(0, to);
    for (std::size_t i = unit->start; i < to;) i = appendNormFormsUnit(walk, tail, cut, i);
    const std::size_t head = unit->formsStart;
    // Positions below head come from the cached forms and the rest from tail, so cached forms of a
    // longer stretch are never read past to.
    const auto at = [&](std::size_t k) { return k < head ? c.forms[k] : tail[k - head]; };
    // Words from the end; one longer than any listed word ends the search.
    std::size_t k = head + tail.size();
    while (found.size() < count) {
      while (k > 0 && at(k - 1) == ' ') --k;
      if (k == 0) break;
      std::string word;
      while (k > 0 && at(k - 1) != ' ' && word.size() <= kLongestListedWord) word += at(--k);
      std::reverse(word.begin(), word.end());
      found.push_back(std::move(word));
      if (k > 0 && at(k - 1) != ' ') return {found.rbegin(), found.rend()};
    }
    // The next stretch ends where this one starts, so a stretch starting at 0 ends the loop.
    to = c.from;
  }
  // found holds the last word first, so it is read back reversed to give text order.
  return {found.rbegin(), found.rend()};
}

std::string Utf8MarcRecordClass::LastNormalizedWord(std::string_view text, NormalizedWordMemo* memo) {
  const std::vector<std::string> w = LastNormalizedWords(text, 1, memo);
  // The result is empty when the text normalizes to blanks only.
  return w.empty() ? std::string() : w.back();
}

// ---- Chapter captions ----------------------------------------------------------------------------

std::string Utf8MarcRecordClass::RemoveChapterCaption(const std::string& text) const {
  // Prefixes are matched ignoring ASCII case, in this order, with no blank needed after them, and
  // only the first match is cut. "Chapter 12" gives "12" and "KAP.3" gives "3". A text with no
  // prefix comes back untrimmed.
  for (std::string_view prefix : {"CH.", "KAP.", "CHAPTER", "CHAP.", "CHAPITRE", "KAPITEL"}) {
    if (text.size() >= prefix.size() &&
        platform::equalsIgnoreAsciiCase(std::string_view(text).substr(0, prefix.size()), prefix))
      return std::string(trimBlanks(std::string_view(text).substr(prefix.size())));
  }
  return text;
}

// ---- The volume letter ---------------------------------------------------------------------------

// The first word of the normalized text that is not "V" is Roman (or there is none). The text is
// normalized one blank-bounded stretch at a time, only as far as that word.
bool Utf8MarcRecordClass::WordAfterVolumeLetterIsRoman(const std::string& text) {
  const std::string_view all = text;
  const std::size_t n = all.size();
  for (std::size_t from = 0; from < n;) {
    // to starts at from+1, so the clean blank that ended the previous stretch opens this one
    // instead of ending it.
    std::size_t to = from + 1;
    while (to < n && !isCleanBlank(all, to)) ++to;
    const std::string norm = NormString(std::string(all.substr(from, to - from)), true);
    for (std::string_view w : splitWords(norm)) {
      if (w == "V") continue;
      return w.find_first_not_of(words::kRomanLetters) == std::string_view::npos;
    }
    from = to;
  }
  // When no word other than V is met, the text counts as Roman.
  return true;
}

// Replaces volume letters by numberingSeparator_, first in an upper-case pass (only when
// bothPasses) and then in a lower-case pass, each walking right to left. The result is trimmed of
// blanks.
std::string Utf8MarcRecordClass::SeparateVolumeLetter(const std::string& textIn, bool bothPasses) {
  InitializeSeriesNumberTables();
  std::string t = textIn;
  for (const char c : {'V', 'v'}) {
    if (c == 'V' && !bothPasses) continue;
    // A pass is skipped when its letter is absent, when the text has at most one character, or
    // when the text is just the letter and a full stop, as in "v.".
    if (t.find(c) == std::string::npos || t.size() <= 1 || (t.size() == 2 && t[1] == '.')) continue;
    // The text after a position changes only to its left during the pass; the Roman test of the
    // whole text is kept until a letter is replaced.
    NormalizedWordMemo memo;
    // roman caches WordAfterVolumeLetterIsRoman for the whole text: -1 means unknown, 0 no and 1
    // yes.
    int roman = -1;
    // Octets of the comparison form of t's first p octets other than blanks, counted over the
    // characters that end by p (what the form of that text holds at least). The text left of a
    // position the pass reaches is still the text the counts were taken of.
    std::vector<std::size_t> formFloor;
    const auto buildFormFloor = [&] {
      // Positions inside a unit get the count before that unit, and the unit's end gets the count
      // after it. A unit covering positions 3 and 4, after 5 counted octets, that adds 2 octets
      // gives 5 at positions 3 and 4 and 7 at position 5. min keeps next within the text.
      formFloor.assign(t.size() + 1, 0);
      NormWalk w = beginNormWalk();
      std::string unit;
      std::size_t count = 0;
      for (std::size_t p = 0; p < t.size();) {
        unit.clear();
        const std::size_t next = std::min(appendNormFormsUnit(w, unit, t, p), t.size());
        std::fill(formFloor.begin() + static_cast<std::ptrdiff_t>(p) + 1,
                  formFloor.begin() + static_cast<std::ptrdiff_t>(next), count);
        count += static_cast<std::size_t>(std::count_if(unit.begin(), unit.end(), [](char u) { return u != ' '; }));
        formFloor[next] = count;
        p = next;
      }
    };
    // Each replacement changes only text at and right of the letter, so positions still to be
    // examined keep their meaning. The size check covers a text that has become shorter.
    for (std::size_t i = t.size(); i >= 1; --i) {
      if (i > t.size() || t[i - 1] != c) continue;
      const std::size_t at = i - 1;  // 0-based
      auto charAt = [&](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
      // A letter that is not at the start is examined only when it is not the last character and
      // follows a character from ";.,({<[ " or, for v, a hyphen. An upper-case V with a digit and
      // such a character on its left, and a blank and a digit on its right, is left alone, as in
      // "3,V 4".
      if (i > 1) {
        if (i == t.size()) continue;
        const char before = t[at - 1];
        if (std::string_view(";.,({<[ ").find(before) != std::string_view::npos) {
          if (c == 'V' && i > 2 && isDigitChar(t[at - 2]) && charAt(at + 1) == ' ' && isDigitChar(charAt(at + 2)))
            continue;
        } else if (!(before == '-' && c == 'v')) {
          continue;
        }
      }
      const char f1 = charAt(at + 1);
      const char f2 = charAt(at + 2);
      const char f3 = charAt(at + 3);
      bool replace = false;
      // A v directly before a digit is replaced, as in "v12".
      if (c == 'v' && isDigitChar(f1)) {
        replace = true;
      } else if (f1 == ' ') {
        if (!isDigitChar(f2) && f2 != '.') {
          if (inList(captionWordList_, FirstNormalizedWord(std::string_view(t).substr(at + 2), &memo))) {
            t.replace(at, 1, numberingSeparator_);
            roman = -1;
          }
          continue;
        }
        replace = true;
      } else if (f1 == '.' && c == 'v') {
        // A form too long for any list is neither "V" nor a list entry.
        if (formFloor.empty()) buildFormFloor();
        // formFloor[at] bounds from below the length of the normalized text before v, so above the
        // longest list length the NormString call is skipped. v. is then kept only when the text
        // before it normalizes to V or to a listed word beginning with V.
        if (formFloor[at] <= longestAlphabeticalListEntry()) {
          const std::string before = NormString(t.substr(0, at), true);
          if (before == "V" || (!before.empty() && before[0] == 'V' && inAnyAlphabeticalList(before))) continue;
        }
        replace = true;
      } else if (f1 == '.' && c == 'V') {
        // V. is left when the text's first word other than V is Roman or when a full stop precedes
        // it. Otherwise it is replaced before an upper-case letter that is not itself followed by
        // a full stop. At the start it is replaced only before a caption word. Elsewhere it is
        // replaced unless the word before it is a caption word or it stands between "digit." and a
        // digit.
        if (roman < 0) roman = WordAfterVolumeLetterIsRoman(t) ? 1 : 0;
        if (roman == 1 || (i > 1 && t[at - 1] == '.')) continue;
        if (isUpperChar(f2) && f3 != '.') {
          replace = true;
        } else if (i == 1) {
          if (!inList(captionWordList_, FirstNormalizedWord(std::string_view(t).substr(at + 2), &memo))) continue;
          replace = true;
        } else {
          if (inList(captionWordList_, LastNormalizedWord(std::string_view(t).substr(0, at), &memo))) continue;
          const std::string_view before = trimBlanks(std::string_view(t).substr(0, at));
          const std::string_view after = trimBlanks(std::string_view(t).substr(at + 2));
          if (before.size() >= 2 && before.back() == '.' && isDigitChar(before[before.size() - 2]) &&
              !after.empty() && isDigitChar(after[0]))
            continue;
          replace = true;
        }
      } else {
        continue;
      }
      if (!replace) continue;
      // When no digit follows from the letter onwards, the pass ends, leaving this letter and
      // every letter to its left as they are.
      if (!TextHasDigit(std::string_view(t).substr(at))) break;
      t.replace(at, 1, numberingSeparator_);
      roman = -1;
      if (t.empty()) break;
    }
  }
  return std::string(trimBlanks(t));
}

// ---- Caption letters -----------------------------------------------------------------------------

bool Utf8MarcRecordClass::CaptionLetterIsInPhrase(std::int32_t position, const std::string& text,
                                                  std::string_view listA, std::string_view listB,
                                                  NormalizedWordMemo* memo) {
  // position is 1-based and clamped to at least 1, so pos is the index just after the letter. The
  // word after is read from two characters past the letter, skipping the character that follows
  // it, such as a full stop.
  const std::size_t pos = static_cast<std::size_t>(std::max<std::int32_t>(position, 1));
  const bool after =
      inList(listA, FirstNormalizedWord(
                        pos + 1 < text.size() ? std::string_view(text).substr(pos + 1) : std::string_view(), memo));
  // The words before are checked only when something precedes the letter and the trimmed text
  // before it does not end in a comma. The last word must be in listA and, when there are two, the
  // one before it must not be in listB.
  bool before = false;
  if (pos >= 2) {
    const std::string_view front = trimBlanks(std::string_view(text).substr(0, pos - 1));
    if (front.empty() || front.back() != ',') {
      const std::vector<std::string> last = LastNormalizedWords(front, 2, memo);
      if (!last.empty() && inList(listA, last.back())) before = !(last.size() == 2 && inList(listB, last.front()));
    }
  }
  // True when exactly one side matches, so a letter with listA words on both sides does not count
  // as being in a phrase.
  return after != before;
}

// Replaces the caption letters in letters that stand before numbers by numberingSeparator_, or
// replaces a letter and its full stop by " SER ". An upper-case pass comes first when
// upperCaseFirst, then a lower-case pass.
std::string Utf8MarcRecordClass::SeparateCaptionLetters(const std::string& letters, const std::string& textIn,
                                                        bool upperCaseFirst) {
  InitializeSeriesNumberTables();
  std::string t = textIn;
  for (const bool upperPass : {true, false}) {
    if (upperPass && !upperCaseFirst) continue;
    std::string passLetters = upperPass ? platform::asciiUpper(letters) : platform::asciiLower(letters);
    std::string checked;  // each letter is checked once per pass
    for (std::size_t i = 1; i <= t.size(); ++i) {
      const char c = t[i - 1];
      // Letters are taken in the order they first appear in t, each distinct letter once per pass.
      if (passLetters.find(c) == std::string::npos || checked.find(c) != std::string::npos) continue;
      checked += c;
      NormalizedWordMemo memo;  // the text after the examined letters changes only to their left
      if (t.size() <= 1) continue;
      const char C = upperChar(c);

      // Examines the letter at 1-based p: 0 leaves it, 1 replaces it, 2 replaces it with its full
      // stop by " SER ", 3 leaves it and ends the check.
      auto examine = [&](std::size_t p) -> int {
        const std::size_t at = p - 1;
        auto charAt = [&](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
        // Stopping applies only to the first character. Elsewhere a stop result becomes 0 and the
        // walk goes on.
        const int stop = p == 1 ? 3 : 0;
        // Phrases: N.F., hors série and the like.
        if ((C == 'F' || C == 'P' || C == 'S') &&
            CaptionLetterIsInPhrase(static_cast<std::int32_t>(p), t, words::kNewSeriesWords, words::kSeriesWords, &memo))
          return 0;
        if (C == 'S' &&
            CaptionLetterIsInPhrase(static_cast<std::int32_t>(p), t, words::kHorsSeriesWords, words::kSeriesWords, &memo))
          return 0;
        if (C == 'H' &&
            CaptionLetterIsInPhrase(static_cast<std::int32_t>(p), t, words::kSeriesWords, words::kHorsSeriesWords, &memo))
          return 0;
        if (C == 'N' &&
            CaptionLetterIsInPhrase(static_cast<std::int32_t>(p), t, words::kSeriesWords, words::kNewSeriesWords, &memo))
          return 0;
        // Except at the start, the letter must follow one of ".,: " or an opening bracket. After a
        // bracket it must be followed by one of ":,.])>", as in "(S)" or "[F.]".
        if (p > 1) {
          const char before = t[at - 1];
          if (std::string_view("[({<").find(before) != std::string_view::npos) {
            if (std::string_view(":,.])>").find(charAt(at + 1)) == std::string_view::npos || charAt(at + 1) == '\0')
              return 0;
          } else if (std::string_view(".,: ").find(before) == std::string_view::npos) {
            return 0;
          }
        }
        // At the start, the letter is replaced when the word after the letter and its next
        // character is a caption word or caption letter, and otherwise the check stops. Elsewhere
        // it is replaced unless the word before it is a caption word.
        auto ruleD = [&]() -> int {
          const std::string w =
              FirstNormalizedWord(at + 2 < t.size() ? std::string_view(t).substr(at + 2) : std::string_view(), &memo);
          if (p == 1) return inList(captionWordList_, w) || inList(words::kCaptionLetters, w) ? 1 : 3;
          return inList(captionWordList_, LastNormalizedWord(std::string_view(t).substr(0, at), &memo)) ? 0 : 1;
        };
        const char n = charAt(at + 1);
        // A blank after the letter: the upper pass leaves it and the lower pass replaces it.
        if (n == ' ') return upperPass ? 0 : 1;
        if (isLetterChar(n)) return stop;
        // After a colon or comma only the lower pass replaces: directly when a word starting with
        // a digit follows, otherwise as ruleD decides.
        if (n == ':' || n == ',') {
          if (upperPass) return 0;
          const std::string r = FirstNormalizedWord(std::string_view(t).substr(at + 2), &memo);
          if (!r.empty() && isDigitChar(r[0])) return 1;
          return ruleD();
        }
        if (n != '.') return stop;
        const std::string r = FirstNormalizedWord(std::string_view(t).substr(at + 2), &memo);
        const std::string_view b = trimBlanks(std::string_view(t).substr(0, at));
        // A full stop followed by a word starting with a digit leads to replacement, unless the
        // letter is past position 2 and the text before it ends in an upper-case letter with a
        // full stop. For example, "A.S.3" leaves S.
        if (!r.empty() && isDigitChar(r[0])) {
          if (p <= 2) return 1;
          if (b.size() <= 1 || b.back() != '.') return 1;
          return isUpperChar(b[b.size() - 2]) ? 0 : 1;
        }
        // With no digit after, the lower pass always replaces.
        if (!upperPass) return 1;
        const std::string_view r2 = trimBlanks(std::string_view(t).substr(at + 2));
        const bool seriesLetter = C == 'F' || C == 'P' || C == 'S';
        // In the upper pass, a letter before an upper-case letter is replaced unless that letter
        // has a full stop. F, P or S before "digit." or after "digit." becomes " SER " together
        // with its full stop. After another initial the letter is left, and otherwise ruleD
        // decides.
        if (!r2.empty() && isUpperChar(r2[0])) return r2.size() > 1 && r2[1] == '.' ? 0 : 1;
        if (seriesLetter && r2.size() >= 2 && isDigitChar(r2[0]) && r2[1] == '.') return 2;
        if (b.size() >= 2 && b.back() == '.') {
          if (isUpperChar(b[b.size() - 2])) return 0;
          if (seriesLetter && isDigitChar(b[b.size() - 2])) return 2;
        }
        return ruleD();
      };

      // In a two-character text not ending in a full stop, only the first character is examined,
      // and only when it is this letter.
      if (t.size() == 2 && t[1] != '.') {
        if (t[0] != c) continue;
        const int action = examine(1);
        if (action == 1) t.replace(0, 1, numberingSeparator_);
        if (action == 2) t.replace(0, 2, " SER ");
        continue;
      }
      bool digitSeen = false;
      // Walking right to left, a letter is examined only once a digit has been seen to its right.
      // The walk ends on a stop, at position 1, or when t becomes empty.
      for (std::size_t p = t.size(); p >= 1; --p) {
        if (p > t.size()) continue;
        const char ch = t[p - 1];
        if (isDigitChar(ch)) {
          digitSeen = true;
          continue;
        }
        if (ch != c || !digitSeen) continue;
        const int action = examine(p);
        if (action == 3) break;
        if (action == 0) continue;
        if (action == 1) t.replace(p - 1, 1, numberingSeparator_);
        if (action == 2) t.replace(p - 1, 2, " SER ");
        if (p == 1 || t.empty()) break;
      }
    }
  }
  return std::string(trimBlanks(t));
}

// ---- Captions without numbers --------------------------------------------------------------------

std::string Utf8MarcRecordClass::AbbreviateSeriesCaptions(const std::string& text, bool keepWords) {
  // With keepWords the normalized text is returned as it is. Otherwise new-series initialisms and
  // a new-series word paired with a series word become "NEW SER", the pair being either the word
  // and the one after it or the word and the previous output's last word. Chapter words are
  // dropped, and every other word takes its starredAbbreviation from the table.
  const std::string norm = NormString(text, true);
  if (keepWords) return norm;
  // The abbreviation table is built once from its parts and kept in the object.
  if (!captionAbbreviationTableBuilt_) {
    captionAbbreviationTable_.clear();
    for (std::string_view part : words::kCaptionAbbreviations) captionAbbreviationTable_.append(part);
    captionAbbreviationTableBuilt_ = true;
  }
  const std::vector<std::string_view> w = splitWords(norm);
  std::vector<std::string> out;
  for (std::size_t k = 0; k < w.size(); ++k) {
    const std::string_view word = w[k];
    if (inList(words::kNewSeriesInitialisms, word)) {
      out.emplace_back("NEW SER");
      continue;
    }
    const bool newSeries = inList(words::kNewSeriesWords, word);
    const bool series = !newSeries && inList(words::kSeriesWords, word);
    if (newSeries || series) {
      const std::string_view partner = newSeries ? words::kSeriesWords : words::kNewSeriesWords;
      if (k + 1 < w.size() && inList(partner, w[k + 1])) {
        ++k;
        out.emplace_back("NEW SER");
        continue;
      }
      // When the previous output ends in the partner word, only that last word is replaced, and
      // any words before it in the same token are kept.
      if (!out.empty() && inList(partner, lastWordOf(out.back()))) {
        std::string& last = out.back();
        const std::size_t blank = last.rfind(' ');
        last = (blank == std::string::npos ? std::string() : last.substr(0, blank + 1)) + "NEW SER";
        continue;
      }
    } else if (inList(words::kChapterWords, word)) {
      continue;
    }
    out.push_back(starredAbbreviation(captionAbbreviationTable_, word));
  }
  std::string result;
  for (const std::string& token : out) addToken(result, token);
  return RemoveRepeatedCharacters(result, " ");
}

// ---- Caption words between numbers ---------------------------------------------------------------

void Utf8MarcRecordClass::AppendCaptionSortingForm(std::string& result, std::string& caption, bool slash,
                                                   bool emitted, bool wholeCaption, bool& pendingSeries,
                                                   bool& counterState) {
  // The caption is consumed: it is cleared and pendingSeries is reset before anything is appended.
  const std::string s(trimBlanks(caption));
  caption.clear();
  pendingSeries = false;
  if (wholeCaption) {
    addToken(result, AbbreviateSeriesCaptions(s, slash));
    return;
  }
  // A lone series word of four or more characters that has not yet been emitted marks the number
  // in result. With no blank in result, "SER " goes first, so "12" gives "SER 12". When result's
  // last word starts with a digit, "SER " goes before that word, so "BD 12" gives "BD SER 12".
  // Otherwise "SER" is appended.
  if (!emitted && s.size() >= 4 && s.find(' ') == std::string::npos && inList(words::kSeriesWords, s)) {
    const std::size_t blank = result.rfind(' ');
    if (result.find(' ') == std::string::npos) {
      result = std::string(trimBlanks("SER " + result));
    } else if (blank + 1 < result.size() && isDigitChar(result[blank + 1])) {
      result.insert(blank + 1, "SER ");
    } else {
      addToken(result, "SER");
    }
    pendingSeries = false;
    return;
  }

  const std::string delimiter = MarcDelimiter();
  const std::vector<std::string_view> w = splitWords(s);
  auto lastResultWord = [&] { return lastWordOf(result); };
  auto dropLastResultWord = [&] {
    const std::size_t blank = result.rfind(' ');
    result.resize(blank == std::string::npos ? 0 : blank);
    while (!result.empty() && result.back() == ' ') result.pop_back();
  };
  for (std::size_t k = 0; k < w.size(); ++k) {
    const std::string_view word = w[k];
    const bool isLast = k + 1 == w.size();
    // Words equal to the MARC delimiter are skipped.
    if (word == delimiter) continue;
    std::string_view partner;
    std::string_view token;
    enum { kNone, kNewSeries, kHors, kSeries } kind = kNone;
    if (inList(words::kNewSeriesWords, word)) {
      kind = kNewSeries;
      partner = words::kSeriesWords;
      token = "NEW SER";
    } else if (inList(words::kHorsSeriesWords, word)) {
      kind = kHors;
      partner = words::kSeriesWords;
      token = "HORS SER";
    } else if (inList(words::kNewSeriesInitialisms, word)) {
      addToken(result, "NEW SER");
      break;
    } else if (inList(words::kSeriesWords, word)) {
      kind = kSeries;
      partner = words::kNewSeriesWords;
      token = "NEW SER";
      // A series word is kept as it is after a result word starting with GANZ or WHOL, or when
      // result ends in a non-digit and the next word does not start with a digit.
      if (!result.empty()) {
        const std::string_view last = lastResultWord();
        if (last.substr(0, 4) == "GANZ" || last.substr(0, 4) == "WHOL") {
          addToken(result, word);
          continue;
        }
        if (!isDigitChar(result.back()) && !isLast && !isDigitChar(w[k + 1][0])) {
          addToken(result, word);
          continue;
        }
      }
    } else if (inList(captionWordList_, word)) {
      // Caption words are dropped. An East Asian ordinal prefix as the last word sets
      // counterState, which outlives this call through the reference.
      if (isLast && inList(words::kEastAsianOrdinalPrefixes, word)) counterState = true;
      continue;
    } else {
      if (isLast && inList(words::kEastAsianOrdinalPrefixes, word)) {
        counterState = true;
        continue;
      }
      // A counterState set by a previous caption's last word drops the first ordinary word when
      // its normalized form is a counter word, and the state is cleared either way.
      if (counterState) {
        counterState = false;
        if (inList(words::kCounterWords, NormString(std::string(word), true))) continue;
      }
      // Book words are abbreviated only when slash is false. Other words are appended in
      // normalized form.
      if (!slash && inList(words::kBookWords, word)) addToken(result, starredAbbreviation(words::kBookWords, word));
      else addToken(result, NormString(std::string(word), true));
      continue;
    }

    // Pairing of new-series, hors-série and series words.
    if (!isLast) {
      // A paired word with its partner right after it becomes the token, and both words are
      // consumed. A new-series word followed by a series word gives "NEW SER".
      if (inList(partner, w[k + 1])) {
        ++k;
        addToken(result, token);
        continue;
      }
      // A lone series word drops a preceding H or HORS. A one-letter series word is appended,
      // while a longer one only sets pendingSeries. A hors word after H or HORS replaces that word
      // with "HORS SER".
      if (kind == kSeries) {
        const std::string_view last = lastResultWord();
        if (last == "H" || last == "HORS") dropLastResultWord();
        if (word.size() > 1) pendingSeries = true;
        else addToken(result, word);
      } else if (kind == kHors) {
        const std::string_view last = lastResultWord();
        if (last == "H" || last == "HORS") {
          dropLastResultWord();
          addToken(result, "HORS SER");
        } else {
          addToken(result, word);
        }
      } else {
        addToken(result, word);
      }
    } else if (word.size() == 1) {
      addToken(result, word);
    } else if (kind == kSeries) {
      pendingSeries = true;
    }
  }
}
