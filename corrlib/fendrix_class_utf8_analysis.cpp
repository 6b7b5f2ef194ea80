// The request analysis: derived fields, adjusted indicators, patterns, modes and checks.
#include <string>
#include <string_view>

#include "charset/unicode_property_tables.h"
#include "corrlib/correction_engine_helpers.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_tables.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/runtime.h"

namespace {

using CorrectionText::at;
using CorrectionText::holds;
using CorrectionText::tagTail;

using CorrectionText::kDelimiter;
// One-octet string of the subfield delimiter, used to build the $2 subject sources and to put the
// placeholders in front of pattern-only headings.
const std::string kDelimiterText(1, kDelimiter);
// First subfields put in front of a heading that is a pattern only.
constexpr std::string_view kOldPlaceholder = "aFr am mi sF ra mm is";
// Put with a delimiter in front of a new heading whose first subfield is the pattern mark, so that
// the heading part before the mark is not empty; kOldPlaceholder plays the same part for the old
// heading.
constexpr std::string_view kNewPlaceholder = "aFr am mi sf ra mm is";

using CorrectionText::sub;

using CorrectionText::comparisonForm;

// True when $v, $x, $y or $z occurs anywhere in the text, not only as the first subfield.
bool holdsAnySubdivision(const std::string& text) {
  return holds(text, sub('v')) || holds(text, sub('x')) || holds(text, sub('y')) || holds(text, sub('z'));
}

// Position 1 is the code after a leading delimiter, so callers use this only on text whose first
// octet is the delimiter; "$xHistory" gives "x" and so true.
bool firstCodeIsSubdivision(const std::string& text) {
  const std::string code = at(text, 1);
  return code == "v" || code == "x" || code == "y" || code == "z";
}

// A character next to a "*" that asks for a word boundary: the key gets a space on that side.
bool isBoundary(char c) { return c == '_' || c == '#' || c == ' '; }

// The wildcard rules of a text condition whose text begins or ends with "*".
void applyWildcard(PatternToken& t) {
  // Trace: "*war*" sets MatchInside; "war*" sets MatchStart; "*war" and a lone "*" set MatchEnd.
  // KeyLength is set for MatchStart and MatchEnd only, after any boundary space is added. So for
  // "*war_" the key gains a trailing space and KeyLength counts it.
  const std::string& text = t.Text;
  // An empty text leaves every wildcard flag as the caller set it.
  if (text.empty()) return;
  if (text.front() == '*') {
    if (text.size() > 1 && isBoundary(text[1])) t.TextKey.insert(0, " ");
    if (text.size() > 1 && text.back() == '*') {
      if (isBoundary(text[text.size() - 2])) t.TextKey += " ";
      t.MatchInside = true;
    } else {
      if (isBoundary(text.back())) t.TextKey += " ";
      t.MatchEnd = true;
      t.KeyLength = static_cast<std::int16_t>(t.TextKey.size());
    }
    t.HasWildcard = true;
  } else if (text.back() == '*') {
    if (text.size() > 1 && isBoundary(text[text.size() - 2])) {
      t.TextKey += " ";
      t.HasWildcard = true;
    }
    t.MatchStart = true;
    t.KeyLength = static_cast<std::int16_t>(t.TextKey.size());
  }
}

// A token that forbids subfields of the given codes: Count -1 with no text, so it never carries a
// text condition.
void excluded(PatternToken& t, std::string code) {
  t.Code = std::move(code);
  t.Excluded = true;
  t.Count = -1;
  t.OrMore = false;
  t.HasText = false;
  t.Text.clear();
  t.TextKey.clear();
}

// One spec piece of the old heading's match pattern; group carries the previous spec's letter.
void parseMatchSpec(const std::string& piece, PatternToken& t, std::string& group) {
  // Only the last of several leading capitals is kept: "ABx1" gives group "B". A spec without a
  // capital inherits the previous spec's group, and the first such spec gets "*".
  std::size_t i = 0;
  std::string letter;
  while (i < piece.size() && piece[i] >= 'A' && piece[i] <= 'Z') letter = std::string(1, piece[i++]);
  if (!letter.empty()) group = letter;
  else if (group.empty()) group = "*";
  std::string rest = piece.substr(i);
  // A spec of capitals only, or an empty one, means any code, zero or more times.
  if (rest.empty()) rest = "*0+";
  // The second octet chooses the kind: "=" a text condition on the first octet's code, "-", "!" or
  // "_" an exclusion of that code, anything else a count.
  const char second = rest.size() > 1 ? rest[1] : '\0';
  if (second == '=') {
    t.Code = rest.substr(0, 1);
    // For "x=History*" the code is "x" and the trimmed text "History*", which applyWildcard then
    // turns into a start match.
    t.Text = platform::Trim(std::string_view(rest).substr(2));
    t.TextKey = comparisonForm(t.Text);
    t.HasText = true;
    t.Capture = true;
    t.Count = -1;
    t.OrMore = false;
    applyWildcard(t);
  } else if (second == '-' || second == '!' || second == '_') {
    excluded(t, rest.substr(0, 1));
  } else {
    // A spec that starts with a digit counts any code: "1" becomes "*1".
    if (rest[0] == '0' || rest[0] == '1' || rest[0] == '2') rest.insert(0, "*");
    std::size_t j = 0;
    std::string codes;
    while (j < rest.size() && (rest[j] == '*' || (rest[j] >= 'a' && rest[j] <= 'z'))) codes += rest[j++];
    t.Code = codes;
    const char quantifier = j < rest.size() ? rest[j] : '\0';
    const bool plus = j + 1 < rest.size() && rest[j + 1] == '+';
    t.HasText = false;
    if (quantifier == '0' && plus) {
      t.Count = 0;
      t.OrMore = true;
    } else if (quantifier == '0') {
      // A code followed by "0" without "+" forbids the subfields of its codes.
      excluded(t, codes);
    } else if (quantifier == '1' || quantifier == '2') {
      t.Count = static_cast<std::int16_t>(quantifier - '0');
      t.OrMore = plus;
    } else {
      t.Count = 0;
      t.OrMore = true;
    }
  }
  // Every branch, exclusions included, ends with the group set.
  t.Group = group;
}

// Appends the tokens of a match pattern (the text after the delimiter and "*").
void parseMatchPattern(const std::string& pattern, PatternTokenList& tokens) {
  // The first piece and every piece after a "*" code are specs. Any other piece is literal text
  // for the code that came before it: "x2$aParis" gives a spec "x2" and then a text token "a" =
  // "Paris".
  std::string group;
  std::size_t start = 0;
  char code = '*';
  while (true) {
    const std::size_t next = pattern.find(kDelimiter, start);
    const std::string piece = pattern.substr(start, next == std::string::npos ? std::string::npos : next - start);
    // Each piece appends exactly one token, even an empty one.
    PatternToken& t = tokens.Append();
    if (code == '*') {
      parseMatchSpec(piece, t, group);
    } else {
      t.Code = std::string(1, code);
      t.Text = piece;
      t.TextKey = comparisonForm(piece);
      t.HasText = true;
      t.Count = -1;
      t.OrMore = false;
      t.Group = "*";
    }
    if (next == std::string::npos) break;
    // A delimiter as the last octet gives code " " and an empty final piece, so the list ends with
    // a text token of code " ".
    code = next + 1 < pattern.size() ? pattern[next + 1] : ' ';
    // Skips the delimiter and its code octet, so a piece never holds its own code.
    start = std::min(pattern.size(), next + 2);
  }
}

// Removes the first $w subfield (up to the next delimiter or the end).
void removeFirstW(std::string& field) {
  // Erases from the $w delimiter up to the next delimiter, so the subfields on either side join.
  const std::size_t w = field.find(sub('w'));
  if (w == std::string::npos) return;
  const std::size_t end = field.find(kDelimiter, w + 1);
  field.erase(w, end == std::string::npos ? std::string::npos : end - w);
}

// The subject form of a name/title heading: subfields after the last $t other than $n and $p
// dropped (never the first subfield).
std::string subjectForm(const std::string& field) {
  // Walks the delimiters from the end back to the last $t, or to position 0 when there is none.
  // Each subfield other than $n or $p is erased up to where the one after it starts.
  // "$aSmith$tWorks$nNo. 1$lEnglish" becomes "$aSmith$tWorks$nNo. 1"; the $t itself is never
  // erased.
  std::string form = field;
  const std::size_t lastTitle = form.rfind(sub('t'));
  std::size_t end = form.size();
  std::size_t p = form.rfind(kDelimiter);
  while (p != std::string::npos && p > 0 && (lastTitle == std::string::npos || p > lastTitle)) {
    const std::string code = at(form, p + 1);
    if (code != "n" && code != "p") form.erase(p, end - p);
    end = p;
    p = form.rfind(kDelimiter, p - 1);
  }
  return form;
}

// The fields the analysis and the engines derive from the request, as Reset leaves them (the
// subject sources and the new heading's title, which their setters derive, stay).
void ClearDerivedRequestState(CorrectionRequestState& s) {
  // The flags, texts, lengths and lists below are reset, while OldSubjectSource, NewSubjectSource,
  // NewFieldTitleRaw and NewFieldTitleKey keep their values.
  for (bool* flag : {&s.SeriesHeading, &s.PersonalNameHeading, &s.SubjectFieldsOnly, &s.GeographicInterposition,
                     &s.SubdivisionOnly, &s.NewBeginsWithSubdivision, &s.NewIsGeographicAfter, &s.GeographicBothZ,
                     &s.GeographicChange, &s.Tag10To11, &s.Tag11To10, &s.SubjectSystemChange, &s.SameKeys,
                     &s.NewFieldSubjectFormDiffers, &s.Pass651})
    *flag = false;
  for (std::string* text : {&s.OldThesaurusIndicator, &s.NewThesaurusIndicator, &s.OldGenreSource, &s.OldHeadingMain,
                            &s.OldHeadingTitle, &s.OldHeadingMainKey, &s.OldHeadingTitleKey, &s.OldFieldKey,
                            &s.NewHeading, &s.NewFieldKey, &s.OldIndicatorsAdjusted, &s.NewIndicatorsAdjusted,
                            &s.GeographicAfterKey, &s.OldGeographicKey, &s.NewAfterGeographic, &s.GeographicAfterText,
                            &s.NewFieldSubjectForm, &s.PassOldTag, &s.PassNewTag, &s.PassOldIndicators,
                            &s.PassNewIndicators, &s.PassSearchTags})
    text->clear();
  // PassGenreSource is given a fixed non-empty value rather than being cleared.
  s.PassGenreSource = "#$#$#$#";
  s.OldFieldKeyLength = s.NewFieldKeyLength = s.WildcardSubfield = 0;
  s.OldPattern.Clear();
  s.NewPattern.Clear();
  s.VxPositions.Clear();
  s.VxVariants.Clear();
  s.SavedSubfields.Clear();
  s.IsbdPunctuation = false;
}

}  // namespace

// Runs the numbered steps in order. An early return with 20, 21 or 22 leaves the fields of later
// steps as the clearing left them. On success iResult is not written.
void FendrixClassUtf8::AnalyseRequest(std::int16_t& iResult) {
  CorrectionRequestState& s = S();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  // The record's fill character counts, like "n", as a code that is not set.
  const std::string fill = record.MarcFill();
  const bool removal = s.ActionType == 1 || s.ActionType == 2;

  // Every analysis derives the request's state from its own properties: nothing an earlier
  // request or record derived carries over.
  ClearDerivedRequestState(s);

  // 1-3: modes, and no new heading for a removal.
  s.SubjectFieldsOnly = s.SubjectsOnly;
  // Any other series code sets SeriesHeading, an empty code included.
  if (s.AuthoritySeriesCode != "n" && s.AuthoritySeriesCode != fill) s.SeriesHeading = true;
  // A removal clears the new heading before the key is derived, so NewFieldKey stays empty and
  // SameKeys can never be set for it.
  if (removal) {
    s.NewTag.clear();
    s.NewIndicatorsAdjusted.clear();
    s.NewField.clear();
    s.NewFieldTitleRaw.clear();
    s.NewFieldTitleKey.clear();
  }

  // The heading texts of a request on UTF-8 records whose load decomposes characters: in their
  // full canonical decomposition, the form in which they are compared and written.
  if (record.IsUtf8() && !record.DecompositionBypassed()) {
    // Records whether NewField itself changed, since only then must its raw title be taken again
    // from the decomposed text.
    bool newFieldChanged = false;
    for (std::string* text : {&s.NewField, &s.OldField, &s.OldGeographicSubdivision, &s.NewGeographicSubdivision,
                              &s.GeographicSubdivisionsComeAfter}) {
      // ASCII text has no canonical decomposition, so it is skipped.
      if (CorrectionText::isAscii(*text)) continue;
      std::string decomposed;
      unicode_tables::appendCanonicalDecomposition(*text, decomposed);
      if (decomposed == *text) continue;
      newFieldChanged = newFieldChanged || text == &s.NewField;
      *text = std::move(decomposed);
    }
    if (newFieldChanged) {
      // The title starts two octets after the marker found, which is FindT or, when FindT is
      // empty, $t.
      const std::size_t t = s.NewField.find(s.FindT.empty() ? sub('t') : s.FindT);
      if (t != std::string::npos) s.NewFieldTitleRaw = s.NewField.substr(t + 2);
    }
  }
  // The title's key in the set the records are read in now (the set may have changed since
  // NewField was set).
  if (!s.NewFieldTitleRaw.empty())
    s.NewFieldTitleKey =
        platform::Trim(CorrectionText::normForm(record, record.RemoveDelimiters(s.NewFieldTitleRaw, "")));

  // 4-5: thesauri.
  const std::string oldCode = at(s.AuthoritySubjectSystemCode, 0);
  const CorrectionReceiver2::RequestThesaurus oldThesaurus = CorrectionReceiver2::RequestThesaurusOf(oldCode);
  s.OldThesaurusIndicator = std::string(oldThesaurus.Indicator);
  // When the thesaurus has no source, OldSubjectSource keeps its earlier value, since it is not
  // cleared.
  if (!oldThesaurus.Source.empty()) s.OldSubjectSource = kDelimiterText + "2" + std::string(oldThesaurus.Source);
  if (tagTail(s.OldTag) == "55" && !oldThesaurus.GenreSource.empty()) s.OldGenreSource = std::string(oldThesaurus.GenreSource);
  // With no new subject system code the old indicator is copied, and NewSubjectSource is left as
  // it was.
  if (s.NewAuthoritySubjectSystemCode.empty()) {
    s.NewThesaurusIndicator = s.OldThesaurusIndicator;
  } else {
    const CorrectionReceiver2::RequestThesaurus newThesaurus =
        CorrectionReceiver2::RequestThesaurusOf(at(s.NewAuthoritySubjectSystemCode, 0));
    s.NewThesaurusIndicator = std::string(newThesaurus.Indicator);
    if (!newThesaurus.Source.empty()) s.NewSubjectSource = kDelimiterText + "2" + std::string(newThesaurus.Source);
    // When the old indicator is "X" or "7", or the new one is "7", a differing $2 source makes
    // this a subject system change and limits the work to subject fields.
    if (s.OldThesaurusIndicator == "X" || s.OldThesaurusIndicator == "7" || s.NewThesaurusIndicator == "7") {
      if (s.NewSubjectSource != s.OldSubjectSource) s.SubjectSystemChange = s.SubjectFieldsOnly = true;
    } else if (!s.NewSubjectSource.empty() && s.NewSubjectSource != s.OldThesaurusIndicator &&
               s.OldSubjectSource != "n") {
      s.SubjectFieldsOnly = true;
    }
  }

  // 6: captions.
  CorrectionReceiver2::ParseCaption(s.OldCaptionPatterns, s.OldCaption);
  // The old and new caption patterns are filled from their own captions.
  CorrectionReceiver2::ParseCaption(s.NewCaptionPatterns, s.NewCaption);

  // 7-8: the new heading.
  if (!removal) CorrectionEngine::HeadingMatchForm("A", s.NewTag, s.NewIndicatorsAdjusted, s.NewIndicators, s.NewField);
  if (!s.NewField.empty()) {
    // Text without a leading delimiter becomes an $a subfield, e.g. "Paris" becomes "$aParis", and
    // so cannot begin with a subdivision.
    if (s.NewField[0] != kDelimiter) {
      s.NewField = sub('a') + s.NewField;
      s.NewBeginsWithSubdivision = false;
    } else {
      s.NewBeginsWithSubdivision = firstCodeIsSubdivision(s.NewField);
    }
    s.NewHeading = s.NewField;
    const std::string patternMark = sub('*');
    std::size_t p = s.NewField.find(patternMark);
    // With the mark first, the placeholder goes in front and p is found again after it, so
    // NewHeading is the placeholder heading.
    if (p == 0) {
      s.NewField = kDelimiterText + std::string(kNewPlaceholder) + s.NewField;
      p = s.NewField.find(patternMark);
    }
    const bool hasPattern = p != std::string::npos;
    if (hasPattern) {
      s.NewHeading = s.NewField.substr(0, p);
      CorrectionReceiver2::ParseCarryOverPattern(s.NewField.substr(p), s.NewPattern);
    }
    // The key covers only the heading before the pattern. A copy is passed because the normaliser
    // takes its input by non-const reference.
    std::string keySource = hasPattern ? s.NewHeading : s.NewField;
    s.NewFieldKey = StandardFieldNormalization(keySource, nullptr);
    s.NewFieldKeyLength = static_cast<std::int16_t>(s.NewFieldKey.size());
  } else {
    s.NewFieldKey.clear();
  }

  // 9-10: the old heading. Every analysis starts from an empty match pattern.
  if (tagTail(s.OldTag) == "00") s.PersonalNameHeading = true;
  // The old heading goes through the same matching-form step as the new one.
  CorrectionEngine::HeadingMatchForm("A", s.OldTag, s.OldIndicatorsAdjusted, s.OldIndicators, s.OldField);
  s.OldPattern.Clear();
  if (!s.OldField.empty()) {
    if (s.OldField[0] != kDelimiter) {
      s.OldField = sub('a') + s.OldField;
      s.SubdivisionOnly = false;
    } else if (at(s.OldField, 1) == "*") {
      s.OldField = kDelimiterText + std::string(kOldPlaceholder) + s.OldField;
      s.SubdivisionOnly = false;
    } else {
      s.SubdivisionOnly = firstCodeIsSubdivision(s.OldField);
    }
    // The first $w is removed and everything from the first $5 on is cut, before the key and
    // pattern are taken.
    removeFirstW(s.OldField);
    if (const std::size_t five = s.OldField.find(sub('5')); five != std::string::npos) s.OldField.resize(five);
    const std::size_t p = s.OldField.find(sub('*'));
    std::string keySource = p != std::string::npos ? s.OldField.substr(0, p) : s.OldField;
    s.OldFieldKey = StandardFieldNormalization(keySource, nullptr);
    // The pattern starts after the two octets of "$*".
    if (p != std::string::npos) parseMatchPattern(s.OldField.substr(p + 2), s.OldPattern);
    s.OldFieldKeyLength = static_cast<std::int16_t>(s.OldFieldKey.size());
    // LastWildcardSubfield is read after the normalisation of the old key above.
    s.WildcardSubfield = s.LastWildcardSubfield;
    // Splits at the first $t: the main part before it and, without delimiter and code, the title
    // after it.
    const std::size_t t = s.OldField.find(sub('t'));
    if (t != std::string::npos) {
      s.OldHeadingMain = s.OldField.substr(0, t);
      s.OldHeadingTitle = s.OldField.substr(t + 2);
      s.OldHeadingTitleKey = comparisonForm(s.OldHeadingTitle);
    } else {
      s.OldHeadingMain = s.OldField;
      s.OldHeadingTitle.clear();
      s.OldHeadingTitleKey.clear();
    }
    s.OldHeadingMainKey = comparisonForm(s.OldHeadingMain);
  } else {
    s.OldFieldKey.clear();
    s.OldHeadingMain.clear();
    s.OldHeadingTitle.clear();
    s.OldHeadingMainKey.clear();
    s.OldHeadingTitleKey.clear();
    s.OldFieldKeyLength = 0;
  }

  // 11-12.
  if (!s.NewFieldKey.empty() && s.NewFieldKey == s.OldFieldKey) s.SameKeys = true;
  // Tags are compared only by their last two digits, so 110 to 111 and 610 to 611 both count.
  if (tagTail(s.OldTag) == "10" && tagTail(s.NewTag) == "11") s.Tag10To11 = true;
  if (tagTail(s.OldTag) == "11" && tagTail(s.NewTag) == "10") s.Tag11To10 = true;

  // 13: subject mode and geographic interposition.
  s.GeographicInterposition = false;
  if (s.AuthorityDescCatCode != "n") {
    // Subject fields only when the old tag ends in 50 or either heading holds any subdivision;
    // e.g. old tag "150" sets it.
    if (!(tagTail(s.OldTag) != "50" && !holdsAnySubdivision(s.OldField) && !holdsAnySubdivision(s.NewField)))
      s.SubjectFieldsOnly = true;
  } else if (!(s.AuthoritySubjectSystemCode == "n" || s.AuthoritySubjectSystemCode == fill ||
               s.AuthoritySubjectSystemCode.empty())) {
    // A subject system code other than "n", fill or empty limits the work to subject fields.
    s.SubjectFieldsOnly = true;
    // Interposition needs $v or $x, no $z, and no match pattern in the old heading.
    if (!holds(s.OldField, sub('z')) && (holds(s.OldField, sub('v')) || holds(s.OldField, sub('x'))) &&
        s.OldPattern.Count() == 0) {
      s.GeographicInterposition = true;
      s.GeographicAfterText =
          s.GeographicSubdivisionsComeAfter.empty() ? s.NewField : s.GeographicSubdivisionsComeAfter;
      std::string after = s.GeographicAfterText;
      s.GeographicAfterKey = StandardFieldNormalization(after, nullptr);
      // When the keys differ, the new heading must be the after-text followed by more subfields.
      // After-text "$aParis" and new "$aParis$zFrance" give NewAfterGeographic "$zFrance";
      // anything else returns 21.
      if (s.NewFieldKey != s.GeographicAfterKey) {
        if (!CorrectionText::startsWith(s.NewField, s.GeographicAfterText)) {
          iResult = 21;
          return;
        }
        s.NewAfterGeographic = s.NewField.substr(s.GeographicAfterText.size());
        if (s.NewAfterGeographic.empty() || s.NewAfterGeographic[0] != kDelimiter) {
          iResult = 21;
          return;
        }
        s.NewIsGeographicAfter = true;
      }
    }
  }

  // 14: kinds of heading.
  if (!s.SubdivisionOnly) {
    // A whole-heading change may not turn into a heading that begins with a subdivision.
    if (s.NewBeginsWithSubdivision) {
      iResult = 20;
      return;
    }
  } else if ((s.ActionType == 0 && !s.NewBeginsWithSubdivision) || (s.ActionType == 3 && s.NewBeginsWithSubdivision)) {
    // A subdivision-only old heading needs a new one that begins with a subdivision for ActionType
    // 0, and one that does not for ActionType 3.
    iResult = 20;
    return;
  }

  // 15: geographic subdivisions.
  if (!s.OldGeographicSubdivision.empty()) {
    // Together with the next check, this keeps the old and new geographic subdivisions both set or
    // both empty.
    if (s.NewGeographicSubdivision.empty()) s.OldGeographicSubdivision.clear();
    else if (holds(s.OldGeographicSubdivision, sub('z')) && holds(s.NewGeographicSubdivision, sub('z')))
      s.GeographicBothZ = true;
  }
  if (s.OldGeographicSubdivision.empty()) s.NewGeographicSubdivision.clear();
  if (!s.NewGeographicSubdivision.empty()) {
    // A geographic subdivision change is allowed only for tags ending in 51.
    if (tagTail(s.OldTag) != "51") {
      iResult = 22;
      return;
    }
    s.GeographicChange = true;
  }
  std::string oldGeographic = s.OldGeographicSubdivision;
  s.OldGeographicKey = oldGeographic.empty() ? std::string() : StandardFieldNormalization(oldGeographic, nullptr);

  // 16-18.
  if (s.OverlookSubfieldVXDifferences) BuildVxVariants(s.OldFieldKey);
  // A differing subject form is built only for a new heading whose tag ends in 00 and whose title
  // holds more subfields. Otherwise NewFieldSubjectForm is the new heading or stays cleared.
  if (s.NewFieldTitleRaw.empty()) {
    s.NewFieldSubjectForm.clear();
    s.NewFieldSubjectFormDiffers = false;
  } else if (tagTail(s.NewTag) != "00") {
    s.NewFieldSubjectFormDiffers = false;
  } else {
    s.NewFieldSubjectForm = s.NewField;
    if (!holds(s.NewFieldTitleRaw, kDelimiterText)) {
      s.NewFieldSubjectFormDiffers = false;
    } else {
      std::string form = subjectForm(s.NewField);
      if (form != s.NewField) {
        // Only the shortened form loses a trailing period.
        if (!form.empty() && form.back() == '.') form.pop_back();
        s.NewFieldSubjectForm = form;
        s.NewFieldSubjectFormDiffers = true;
      } else {
        s.NewFieldSubjectFormDiffers = false;
      }
    }
  }
  // The switch stays on only when the old heading has a $t and the new one does not. The setter
  // sets AnalysisNeeded, so this must come before the next line.
  if (s.CreateAddedEntryForDroppedMainEntry && (holds(s.NewField, sub('t')) || !holds(s.OldField, sub('t'))))
    setCreateAddedEntryForDroppedMainEntry(false);
  // Reached only when every check has passed.
  s.AnalysisNeeded = false;
}
