// Untraced series statements, initial articles and series numbering in titles.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/utli_misc_non_utf8.h"
#include "corrlib/correction_ini.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/paths.h"
#include "platform/runtime.h"

namespace {

using CorrectionText::kDelimiter;
// Each article has a blank before it and "_" after it. loadInitialArticles turns the blanks into
// tabs, so TestInitialArticle can search for a tab, the candidate and "_". This keeps "LE" from
// matching "LES".
constexpr std::string_view kBuiltInArticles = " A_ AN_ THE_ L_ IL_ LE_ LA_ LES_ LOS_ DER_ DIE_ DAS_";

// One character of a raw title with its comparison form.
struct TitleChar {
  // The character's octets as they stand in the title.
  std::string Raw;
  // The comparison form from Utf8CharNorm. It is empty for a character that does not count in a
  // key, and a form starting with a blank is treated as a blank.
  std::string Norm;
  // Set only for a character with no form whose category starts with "P".
  bool Punctuation = false;
};

// The title cut into characters: UTF-8 characters in UTF-8 records, otherwise one MARC-8
// octet each.
std::vector<TitleChar> titleCharacters(const std::string& title) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  // The character object is made once and kept in the shared state, so later calls reuse it.
  if (!s.CharObject) s.CharObject = std::make_unique<Utf8CharClass>();
  Utf8CharClass& c = *s.CharObject;
  std::vector<TitleChar> out;
  const std::string_view text(title);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    if (s.Utf8Records) {
      c.setUtf8Char(text.substr(i));
      // The octet count is at least 1 and never runs past the end, so a bad or cut UTF-8 sequence
      // still moves the walk on.
      n = static_cast<std::size_t>(std::max<std::int16_t>(1, c.Utf8CharOctets(text.substr(i))));
      n = std::min(n, text.size() - i);
    } else {
      // Non-UTF-8 records are cut one octet at a time.
      c.setMarc8Char(text.substr(i, 1));
    }
    // Utf8CharNorm reads the character set most recently, so it must follow the set call for this
    // position.
    TitleChar t{std::string(text.substr(i, n)), c.Utf8CharNorm(), false};
    if (t.Norm.empty()) t.Punctuation = CorrectionText::startsWith(c.Utf8CharCategory(), "P");
    out.push_back(std::move(t));
    i += n;
  }
  return out;
}

// An empty form is never a blank.
bool isBlankForm(const std::string& norm) { return !norm.empty() && norm[0] == ' '; }

// Adds a character's form to a running comparison form; as in the trimmed comparison forms,
// runs of blanks count once and a blank at the outer end does not count.
void addForm(std::string& form, const std::string& norm, bool atFront) {
  // Example: with form "THE", a blank form gives "THE " and a second blank adds nothing. A blank
  // on an empty form is dropped. With atFront the same holds at the front, for walks from the end.
  if (isBlankForm(norm)) {
    if (form.empty() || (atFront ? form.front() == ' ' : form.back() == ' ')) return;
    if (atFront) form.insert(0, " ");
    else form += ' ';
    return;
  }
  if (atFront) form.insert(0, norm);
  else form += norm;
}

// The list of articles: [InitialArticles] of the codes file, or the built-in list.
void loadInitialArticles(CorrectionRequestState& s) {
  if (!s.ValidationConfigurationFilePath.empty()) {
    const std::string file = platform::joinPath(s.ValidationConfigurationFilePath, "codes.cfg");
    // The section's lines come joined by tabs. The leading tab added below lets the first entry
    // match too, and each entry must end in "_" to match.
    const std::string lines = Ini::ReadSectionList(file, "InitialArticles", "\t");
    if (!lines.empty()) {
      s.InitialArticles = "\t" + lines;
      return;
    }
  }
  // No path, or an empty or unreadable section, falls back to the built-in list.
  s.InitialArticles = std::string(kBuiltInArticles);
  for (char& c : s.InitialArticles)
    if (c == ' ') c = '\t';
}

// Length of an article as a nonfiling count: characters in UTF-8 records, octets otherwise.
std::string articleLength(const std::string& article) {
  // This becomes a 440's second indicator, so an article of ten or more characters gives three
  // indicator octets, and the caller then leaves the statement unconverted.
  return std::to_string(CorrectionReceiver2::RecordObject().SafeLen(article));
}

std::string subfieldText(const std::string& text, const char* code) {
  std::string out;
  CorrectionReceiver2::RecordObject().ExtractSubfield(text, code, out, 1);
  return out;
}

}  // namespace

bool FendrixClassUtf8::TestInitialArticle(const std::string& sKey, const std::string& sTitle, std::string& sArticle,
                                          std::int32_t iCount) {
  CorrectionRequestState& s = S();
  // The list loads once, and again after setValidationConfigurationFilePath clears it.
  if (s.InitialArticles.empty()) loadInitialArticles(s);
  // The candidate is the key's first iCount octets, trimmed. Example: key "THE CHRONICLES" with
  // old key "CHRONICLES" gets 14 − 10 = 4, so "THE " trims to "THE", which must be listed as tab,
  // "THE", "_".
  const std::string candidate =
      platform::Trim(iCount > 0 ? CorrectionText::mid(sKey, 0, static_cast<std::size_t>(iCount)) : std::string());
  // An empty candidate, or one longer than nine octets, is never an article.
  if (candidate.empty() || candidate.size() > 9) return false;
  if (!CorrectionText::holds(s.InitialArticles, "\t" + candidate + "_")) return false;
  // prefix is the running form of the title's opening characters. sArticle has their raw octets
  // appended and is never cleared here, so callers clear it first.
  std::string prefix;
  bool punctuation = false;
  for (const TitleChar& c : titleCharacters(sTitle)) {
    if (isBlankForm(c.Norm)) {
      sArticle += c.Raw;
      addForm(prefix, c.Norm, false);
      // Example: for "The chronicles", "The" gives a three-character form and the blank makes it
      // four. That is at least the candidate's three, so sArticle ends as "The " and the test
      // holds.
      if (prefix.size() >= candidate.size()) return true;
    } else if (!c.Norm.empty()) {
      // A counted character after punctuation ends the article there, as with an article joined to
      // the next word by an apostrophe.
      if (punctuation) return true;
      sArticle += c.Raw;
      addForm(prefix, c.Norm, false);
      // A form longer than the candidate means the title's first word runs past the article, as
      // "Theory" runs past "THE", so the test fails.
      if (prefix.size() > candidate.size()) return false;
    } else {
      sArticle += c.Raw;
      // Uncounted characters go into sArticle. A non-punctuation one that follows punctuation also
      // ends the article.
      if (c.Punctuation) punctuation = true;
      else if (punctuation) return true;
    }
  }
  // A title that runs out first still passes.
  return true;
}

bool FendrixClassUtf8::TestSeriesNumbering(const std::string& sKey, const std::string& sTitle, std::string& sNumbering,
                                           std::int32_t iStart) {
  // iStart is 1-based in the key and must follow a blank. Example: key "THE SERIES 5" with old key
  // "SERIES" at 4 makes the caller pass 4 + 1 + 6 + 1 = 12. Index 10 is a blank, and rest is "5".
  if (iStart < 2 || static_cast<std::size_t>(iStart) > sKey.size() + 1 ||
      sKey[static_cast<std::size_t>(iStart) - 2] != ' ')
    return false;
  const std::string rest = platform::Trim(CorrectionText::from(sKey, static_cast<std::size_t>(iStart) - 1));
  const std::vector<TitleChar> chars = titleCharacters(sTitle);
  std::string numbering, suffix;
  bool punctuation = false;
  // Tracks each character's 1-based start octet while walking from the end; the walk stops at
  // octets before iStart.
  std::size_t position = sTitle.size() + 1;  // 1-based octet position of the character
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    position -= it->Raw.size();
    if (position < static_cast<std::size_t>(iStart)) break;
    // Example: for "The series 5", "5" gives suffix "5" and the blank makes " 5". That reaches
    // rest's one octet, so numbering trims to "5".
    if (isBlankForm(it->Norm)) {
      numbering.insert(0, it->Raw);
      addForm(suffix, it->Norm, true);
      if (suffix.size() >= rest.size()) break;
    } else if (!it->Norm.empty()) {
      if (punctuation) break;
      numbering.insert(0, it->Raw);
      addForm(suffix, it->Norm, true);
      // A suffix longer than rest means the title's last word does not match the key's numbering.
      if (suffix.size() > rest.size()) return false;
    } else {
      numbering.insert(0, it->Raw);
      if (it->Punctuation) punctuation = true;
      else if (punctuation) break;
    }
  }
  numbering = platform::Trim(numbering);
  if (numbering.empty()) return false;

  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  // A word counts as a numbering caption when it ends in "." or its normalized form is "NO".
  const auto wordCounts = [&record](const std::string& word) {
    return (!word.empty() && word.back() == '.') || platform::Trim(record.NormString(word, true)) == "NO";
  };
  bool accepted = false;
  const std::size_t blank = numbering.find(' ');
  // With two or more words, a caption as the first or last word is enough, as in "v. 3".
  if (blank != std::string::npos && (wordCounts(numbering.substr(0, blank)) ||
                                     wordCounts(numbering.substr(numbering.rfind(' ') + 1)))) {
    accepted = true;
  } else {
    // One word, or several that the word tests leave open: the digit rule.
    accepted = true;
    // Words of rest that hold a digit are passed over. At the first word without one, numbering
    // must be printable ASCII with no lowercase letter, "^", "`" or "~". If every word holds a
    // digit, the numbering is accepted.
    std::string words = rest;
    while (!words.empty()) {
      std::string word;
      UtliMiscNonUtf8::SplitAtSeparator(words, word, " ");
      bool numeric = false;
      for (const TitleChar& c : titleCharacters(word)) {
        std::int16_t value = -99;
        if (record.CharIsNumeric(c.Raw, value)) {
          numeric = true;
          break;
        }
      }
      if (numeric) continue;
      for (unsigned char c : numbering)
        if (c < 0x20 || c > 0x7e || (c >= 'a' && c <= 'z') || c == '^' || c == '`' || c == '~') accepted = false;
      break;
    }
  }
  if (!accepted) return false;
  // sNumbering is written only on success.
  sNumbering = numbering;
  return true;
}

// Cuts the field into statements at each delimiter-and-"a". Each statement is matched first
// against the old heading's key, then the new heading's. It is either converted or gathered back
// into an untraced 490.
std::int16_t FendrixClassUtf8::PrivateFendrix_Special490Handling(std::int32_t& lPtr, std::string& sInField,
                                                                  std::int16_t& iReturnCode) {
  CorrectionRequestState& s = S();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::string delimiterA{kDelimiter, 'a'};
  // A field that does not begin with $a is returned untouched, with the code unchanged.
  if (!CorrectionText::startsWith(sInField, delimiterA)) return iReturnCode;
  const std::int16_t position = static_cast<std::int16_t>(lPtr);
  record.setFldPointer(position);
  const std::string foundIndicators = record.FldInd();
  const std::string tail = CorrectionText::tagTail(s.PassNewTag);
  const std::string tag8 = "8" + tail;
  // Example: PassNewTag "810" gives 810 and 410; "830" pairs with "440".
  const std::string tag4 = tag8 == "830" ? "440" : "4" + tail;
  const std::string passFirst = CorrectionText::at(s.PassNewIndicators, 0);

  // The leading delimiter and "a" are dropped, so the split below yields each statement's text
  // without its $a.
  std::string working = platform::Trim(CorrectionText::from(sInField, 2));
  bool reused = false, converted = false;
  std::string kept;

  // The current field takes the first change; every later field is added after it.
  const auto place = [&](const std::string& tag, const std::string& indicators, const std::string& text) {
    // The pointer returns to the original field before each change and after each add, so every
    // add starts from that field.
    record.setFldPointer(position);
    if (!reused) {
      reused = true;
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.FldChange(tag, indicators, text);
      // The first change is logged against the 490 as it was found.
      CorrectionReceiver2::AppendLogEntry("490", foundIndicators, sInField, tag, indicators, text);
    } else {
      CorrectionReceiver2::NoteRecordEdited();
      record.FldAdd(tag, indicators, text);
      CorrectionReceiver2::AppendLogEntry(tag, indicators, text, "...", "...", "<new field added>");
    }
    record.setFldPointer(position);
  };
  // Always adds a field; it never reuses the current one.
  const auto add = [&](const std::string& tag, const std::string& indicators, const std::string& text) {
    CorrectionReceiver2::NoteRecordEdited();
    record.FldAdd(tag, indicators, text);
    CorrectionReceiver2::AppendLogEntry(tag, indicators, text, "...", "...", "<new field added>");
    record.setFldPointer(position);
  };
  const auto prepared = [&](std::string rest, const char* code) {
    // The 8XX text is the new heading with rest appended under the code, punctuated by
    // AppendRestWithPunctuation.
    return CorrectionReceiver2::AppendRestWithPunctuation(tag8, s.NewField, rest, code, false, false);
  };
  // The 8XX holds the new heading, which has no initial article: an 830 files from its first
  // character.
  const auto indicators8 = [&]() { return tag8 == "830" ? std::string(" 0") : passFirst + " "; };

  while (!working.empty()) {
    std::string statement;
    // statement takes the text up to the next delimiter-and-"a", which is removed from working.
    UtliMiscNonUtf8::SplitAtSeparator(working, statement, delimiterA);
    statement = platform::Trim(statement);
    working = platform::Trim(working);
    const std::string segment = delimiterA + statement;
    // The title is the statement's text up to its first delimiter.
    std::string title = platform::Trim(statement.substr(0, statement.find(kDelimiter)));
    // Numbering without the "," or ";" that led on to the next subfield of the statement.
    std::string numbering = subfieldText(segment, "v");
    // Example: "12 ;" becomes "12".
    while (!numbering.empty() && (numbering.back() == ',' || numbering.back() == ';'))
      numbering = platform::Trim(std::string_view(numbering).substr(0, numbering.size() - 1));
    if (numbering.empty()) {
      // Without a $v, numbering may follow " ; " in the title. Example: "Studies in history ; 12"
      // gives title "Studies in history" and numbering "12".
      if (const std::size_t semicolon = title.find(" ; "); semicolon != std::string::npos) {
        numbering = platform::Trim(title.substr(semicolon + 3));
        title = platform::Trim(title.substr(0, semicolon));
      }
    }
    const std::string issn = subfieldText(segment, "x");
    const std::string key = platform::Trim(CorrectionText::normForm(record, title));
    std::string article;
    bool done = false;

    const std::size_t oldLength = s.OldFieldKey.size();
    const std::size_t newLength = s.NewFieldKey.size();
    // A statement with no key stays untraced.
    if (key.empty()) {
      // stays untraced
    } else if (key == s.OldFieldKey) {
      place("490", "1 ", segment);
      add(tag8, s.PassNewIndicators, numbering.empty() ? prepared("", "") : prepared(numbering, "v"));
      done = true;
    } else if (key.size() > s.OldFieldKey.size()) {
      const bool endsWithOld = key.size() >= oldLength && key.compare(key.size() - oldLength, oldLength, s.OldFieldKey) == 0;
      if (endsWithOld) {
        // The key ends with the old heading, and what comes before it must be an initial article.
        if (TestInitialArticle(key, title, article, static_cast<std::int32_t>(key.size() - oldLength))) {
          const std::string indicators = indicators8();
          // indicators8 gives a single octet when PassNewIndicators is empty, and the statement
          // then stays untraced.
          if (indicators.size() == 2) {
            place("490", "1 ", segment);
            add(tag8, indicators, prepared(numbering, "v"));
            done = true;
          }
        }
      } else if (numbering.empty() && !s.OldFieldKey.empty()) {
        const std::size_t p = key.find(s.OldFieldKey);
        std::string found;
        if (p != std::string::npos && TestInitialArticle(key, title, article, static_cast<std::int32_t>(p)) &&
            TestSeriesNumbering(key, title, found, static_cast<std::int32_t>(p + 1 + oldLength + 1)) &&
            !found.empty()) {
          const std::string indicators = indicators8();
          if (indicators.size() == 2) {
            place("490", "1 ", segment);
            add(tag8, indicators, prepared(found, "v"));
            done = true;
          }
        }
      }
    }

    if (!done && !key.empty()) {
      // The statement names the new series. It becomes the 4XX, holding the new heading, the ISSN
      // as $x and the statement's numbering as $v.
      if (key == s.NewFieldKey) {
        std::string text = s.NewField;
        if (!issn.empty()) {
          std::string rest = issn;
          text = CorrectionReceiver2::AppendRestWithPunctuation(tag8, s.NewField, rest, "x", false, false);
        }
        // The statement's numbering stays with the series.
        if (!numbering.empty()) {
          std::string rest = numbering;
          text = CorrectionReceiver2::AppendRestWithPunctuation(tag4, text, rest, "v", false, true);
        }
        if (!reused) place(tag4, " 0", text);
        else add(tag4, " 0", text);
        done = true;
      } else if (key.size() > s.NewFieldKey.size() && !s.NewFieldKey.empty()) {
        bool found = false;
        article.clear();  // a test of the old heading may have left one
        // The key ends with the new heading, and what comes before it must be an initial article.
        if (key.compare(key.size() - newLength, newLength, s.NewFieldKey) == 0) {
          found = TestInitialArticle(key, title, article, static_cast<std::int32_t>(key.size() - newLength));
        } else if (numbering.empty()) {
          const std::size_t p = key.find(s.NewFieldKey);
          std::string number;
          if (p != std::string::npos && TestInitialArticle(key, title, article, static_cast<std::int32_t>(p)) &&
              TestSeriesNumbering(key, title, number, static_cast<std::int32_t>(p + 1 + newLength + 1)) &&
              !number.empty()) {
            numbering = number;
            found = true;
          }
        }
        if (found) {
          std::string indicators, text;
          if (tag4 == "440") {
            // A 440 keeps the article, counted as its nonfiling characters, and takes the title's
            // case: "The " gives indicators " 4". Other 4XX tags take the new heading as it is and
            // drop the article.
            indicators = " " + articleLength(article);
            text = delimiterA + article +
                   CorrectionText::withCaseOf(CorrectionText::from(s.NewField, 2),
                                              CorrectionText::from(title, article.size()));
          } else {
            indicators = passFirst + "0";
            text = s.NewField;
          }
          // An empty PassNewIndicators, or an article of ten or more characters, gives indicators
          // that are not two octets, so the statement is not converted.
          if (indicators.size() == 2) {
            const auto append = [&](const std::string& value, const char* code) {
              if (value.empty()) return;
              std::string rest = value;
              text = CorrectionReceiver2::AppendRestWithPunctuation(tag4, text, rest, code, false, true);
            };
            // With ISBD punctuation, $x comes before $v; an unset flag counts as off.
            if (s.IsbdPunctuation.value_or(false)) {
              append(issn, "x");
              append(numbering, "v");
            } else {
              append(numbering, "v");
              append(issn, "x");
            }
            place(tag4, indicators, text);
            done = true;
          }
        }
      }
    }

    if (done) {
      // A return code of 10 or more is left as it is.
      if (iReturnCode < 10) iReturnCode = 0;
      converted = true;
    } else {
      // Unconverted statements keep their $a and are gathered in order.
      kept += segment;
    }
  }
  // Every conversion has called place, so the gathered statements go into a new 490 with first
  // indicator 0. With no conversion the field is left as it was.
  if (converted && !kept.empty()) place("490", "0 ", kept);
  // The cursor ends on the original field.
  record.setFldPointer(position);
  return iReturnCode;
}
