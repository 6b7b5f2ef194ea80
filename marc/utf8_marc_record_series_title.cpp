// Filing forms of series numbers: leading words that repeat the series title are removed.
#include <algorithm>

#include "marc/series_caption_words.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_series_internal.h"

using namespace series_internal;
namespace words = series_caption_words;

namespace {

bool isRomanWord(std::string_view w) {
  return !w.empty() && w.find_first_not_of(words::kRomanLetters) == std::string_view::npos;
}

// The filing form split into its leading words (before the first word that begins with a
// digit) and its numeric rest.
struct FormParts {
  std::vector<std::string_view> leading;
  std::string_view rest;
};

FormParts splitForm(std::string_view form) {
  FormParts parts;
  std::size_t i = 0;
  while (i < form.size()) {
    while (i < form.size() && form[i] == ' ') ++i;
    if (i >= form.size()) break;
    if (isDigitChar(form[i])) {
      parts.rest = form.substr(i);
      break;
    }
    const std::size_t b = i;
    while (i < form.size() && form[i] != ' ') ++i;
    parts.leading.push_back(form.substr(b, i - b));
  }
  return parts;
}

}  // namespace

void Utf8MarcRecordClass::RemoveSeriesTitleFromNumbering(const std::string& sOriginalHeading,
                                                         const std::string& sHeading, std::string& form) {
  // First character of a word: a whole UTF-8 character in UTF-8 mode, else one byte.
  auto firstCharacter = [&](std::string_view w) -> std::string_view {
    if (w.empty()) return w;
    std::size_t n = 1;
    if (isUtf8_) n = std::min<std::size_t>(w.size(), static_cast<std::size_t>(charObject_.Utf8CharOctets(w.substr(0, 1))));
    return w.substr(0, n);
  };
  auto initials = [&](std::string_view text, std::string_view skip) {
    std::string out;
    for (std::string_view w : splitWords(text))
      if (skip.empty() || !inList(skip, w)) out.append(firstCharacter(w));
    return out;
  };
  auto beginsWithDigit = [&] { return !form.empty() && isDigitChar(form[0]); };
  auto dropFirstWord = [&] {
    const std::size_t blank = form.find(' ');
    form = blank == std::string::npos ? std::string() : std::string(trimBlanks(std::string_view(form).substr(blank)));
  };
  auto toNumericRest = [&] { form = std::string(splitForm(form).rest); };
  auto contains = [](std::string_view hay, std::string_view needle) {
    return !needle.empty() && hay.find(needle) != std::string_view::npos;
  };

  // 1. Forms that begin with a number or a series token stay.
  if (beginsWithDigit()) return;
  if (std::string_view("*NEW *SER *SUP *").find("*" + form.substr(0, 4) + "*") != std::string_view::npos) return;
  if (form.compare(0, 5, "HORS ") == 0) return;

  // 2. Roman first word.
  const std::size_t firstBlank = form.find(' ');
  const bool roman = firstBlank != std::string::npos && firstBlank > 0 &&
                     isRomanWord(std::string_view(form).substr(0, firstBlank));

  // 3. Initials of the heading.
  std::string Q = initials(sHeading, {});
  std::string S = initials(sHeading, words::kTitleStopWords);
  std::string Q2;
  std::string S2;
  if (sOriginalHeading.find('-') != std::string::npos) {
    const std::string recorded = NormString(sOriginalHeading, true);
    Q2 = initials(recorded, {});
    S2 = initials(recorded, words::kTitleStopWords);
  }
  {
    const std::string L = joinWords(splitForm(form).leading, 0, "");
    auto initialsMatch = [&] {
      return L.size() > 1 && L != "SER" && (contains(Q2, L) || contains(Q, L) || contains(S, L) || contains(S2, L));
    };
    if (initialsMatch()) {
      toNumericRest();
    } else if (const std::size_t paren = sOriginalHeading.find('('); paren != std::string::npos) {
      const std::string rearranged = NormString(
          RemoveDelimiters(sOriginalHeading.substr(paren) + " " + sOriginalHeading.substr(0, paren), ""), true);
      Q = initials(rearranged, {});
      S = initials(rearranged, words::kTitleStopWords);
      if (initialsMatch()) toNumericRest();
    }
  }

  // 4. Two or more leading words that contain the heading.
  if (!beginsWithDigit()) {
    const FormParts parts = splitForm(form);
    if (parts.leading.size() >= 2 && contains(joinWords(parts.leading, 0, " "), sHeading)) toNumericRest();
  }

  // 5. A first word with which the heading begins, or that follows a blank in it.
  if (!beginsWithDigit()) {
    const std::size_t blank = form.find(' ');
    if (blank != std::string::npos && blank + 1 >= 3) {
      const std::string w = form.substr(0, blank);
      if (w != "SER") {
        if (sHeading.compare(0, w.size(), w) == 0) dropFirstWord();
        else if (!roman && contains(sHeading, " " + w)) dropFirstWord();
      }
    }
  }

  // 6. A first word that begins the heading's first word and the initials of the others.
  if (!beginsWithDigit() && sHeading.find(' ') != std::string::npos) {
    const std::vector<std::string_view> hw = splitWords(sHeading);
    std::string K = hw.empty() ? std::string() : std::string(hw[0]);
    for (std::size_t k = 1; k < hw.size(); ++k) K.append(firstCharacter(hw[k]));
    const std::size_t blank = form.find(' ');
    if (blank != std::string::npos && blank + 1 >= 3 && K.compare(0, blank, form, 0, blank) == 0 && K.size() >= blank)
      dropFirstWord();
  }

  // 7. Initials without the articles.
  const std::string QA = initials(sHeading, words::kTitleArticles);
  if (!beginsWithDigit()) {
    const std::string L = joinWords(splitForm(form).leading, 0, "");
    const std::vector<std::string_view> hw = splitWords(sHeading);
    const bool hasArticle =
        std::any_of(hw.begin(), hw.end(), [](std::string_view w) { return inList(words::kTitleArticles, w); });
    if (L.size() > 1 && hasArticle && L != "SER" && contains(QA, L)) toNumericRest();
  }

  // 8-9. Word by word, unless the form began with a Roman number.
  if (roman || beginsWithDigit()) return;
  const std::string H = NormString(sOriginalHeading, true);
  const std::string before = form;
  const FormParts parts = splitForm(before);
  std::size_t k = 0;
  for (; k < parts.leading.size(); ++k) {
    const std::string_view w = parts.leading[k];
    if (isRomanWord(w)) return;
    if (w == "SER" || w == "NEW" || w == "HORS" || w.size() == 1) break;
    if (w.size() >= 2 && std::string_view(H).substr(0, w.size()) == w) continue;
    if (contains(S, w) || contains(QA, w)) continue;
    break;
  }
  std::string rebuilt = joinWords(parts.leading, k, " ");
  addToken(rebuilt, parts.rest);
  form = rebuilt;
}
