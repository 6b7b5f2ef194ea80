// The geographic-interposition engine: the old heading found in a subject field although
// geographic subdivisions stand between its parts; the subdivisions are put back where the
// request names, and a wildcard place is carried across a change of form.
#include <string>
#include <string_view>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_engine_helpers.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/runtime.h"

namespace CorrectionEngine {
namespace {

using CorrectionText::at;
using CorrectionText::holds;

using CorrectionText::kDelimiter;
using CorrectionText::sub;
std::string sub(const std::string& code) { return std::string(1, kDelimiter) + code; }

using CorrectionText::comparisonForm;

void dropFinalStop(std::string& text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// Takes the first subfield off the rest: its text (trimmed), and the code and text after it.
std::string takeSubfield(std::string& restText, std::string& restCode) {
  const std::size_t p = restText.find(kDelimiter);
  std::string text;
  if (p == std::string::npos) {
    text = platform::Trim(restText);
    restText.clear();
    restCode = " ";
  } else {
    text = platform::Trim(std::string_view(restText).substr(0, p));
    restCode = p + 1 < restText.size() ? restText.substr(p + 1, 1) : std::string(" ");
    restText = platform::Trim(CorrectionText::from(restText, p + 2));
  }
  return text;
}

// The text of the rest's first subfield (up to the next delimiter), trimmed.
std::string firstText(const std::string& restText) {
  return platform::Trim(std::string_view(restText).substr(0, restText.find(kDelimiter)));
}

// Removes every subfield with the code; with `first` only the first, handed back.
std::string removeSubfields(std::string& text, char code, bool first) {
  std::string removed;
  for (std::size_t p = text.find(sub(code)); p != std::string::npos; p = text.find(sub(code), p)) {
    const std::size_t end = text.find(kDelimiter, p + 1);
    removed = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
    text.erase(p, removed.size());
    if (first) break;
  }
  return removed;
}

bool endsWithAbbreviation(const std::string& text) {
  if (text.size() < 4) return false;
  std::string last = text.substr(text.size() - 4);
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return CorrectionText::holds("*ETC.*ARR.", last);
}

// The rest of the field after the new text; a final full stop goes unless it ends "etc." or
// "arr.".
void appendRest(std::string& text, const std::string& restCode, const std::string& restText) {
  if (restCode == " " || restText.empty()) return;
  if (!text.empty() && text.back() == '.' && !endsWithAbbreviation(text)) text.pop_back();
  text += sub(restCode) + restText;
}

bool endsInLetterOrDigit(const std::string& text) {
  if (text.empty()) return false;
  const char c = text.back();
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One candidate field's working values.
struct Candidate {
  std::int16_t Position = -1;
  std::string Tag, Indicators, Text, LoadedKey, LoggedText, NewTag, WorkingIndicators;
  std::string GeographicPart, WildcardPlace, CurrentCode, CurrentPiece, RestCode, RestText, Skipped;
  int NonfilingCount = 0;
};

// Step 3: a subject-system change of the field's source; false when the field is passed over.
bool changeSource(Candidate& c) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (!s.SubjectSystemChange) return true;
  if (s.OldThesaurusIndicator != "7") {
    c.Text += s.NewSubjectSource;
    return true;
  }
  const std::size_t two = c.Text.find(sub('2'));
  if (two == std::string::npos || c.Text.substr(two) != s.OldSubjectSource) return false;
  if (!s.NewSubjectSource.empty()) {
    c.Text = c.Text.substr(0, two) + s.NewSubjectSource;
  } else {
    const std::string second = at(s.NewIndicatorsAdjusted, 1);
    if (second != "7" && second != "X") c.Text.resize(two);
  }
  return true;
}

// Step 7: the old heading matched with geographic subdivisions between its parts.
bool matchOldHeading(Candidate& c, std::string text) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::string working = s.OldFieldKey;
  std::size_t length = working.size();
  std::string accumulated;
  int n = 0;
  c.CurrentCode = "a";
  for (bool first = true;; first = false) {
    c.RestText = text;
    const std::string raw = takeSubfield(c.RestText, c.RestCode);
    ++n;
    if (c.CurrentCode == "z") {
      c.GeographicPart += sub('z') + raw;
      if (!c.RestText.empty() && c.RestCode == "x") {
        const std::string x = firstText(c.RestText);
        if (CorrectionReceiver2::IsFirstOrderSubdivision(comparisonForm(x))) {
          c.GeographicPart += sub('x') + x;
          takeSubfield(c.RestText, c.RestCode);
          dropFinalStop(c.GeographicPart);
        }
      }
    } else {
      std::string compared = raw;
      if (first && c.NonfilingCount > 0) compared = record.SafeMid(raw, c.NonfilingCount + 1);
      const std::string norm = comparisonForm(compared);
      const std::string& code = c.CurrentCode;
      if (code == "w") {
        c.CurrentPiece.clear();
      } else if (code == "v" || code == "x" || code == "y") {
        c.CurrentPiece = sub(code) + norm;
      } else if (code == "t" || code == "k") {
        c.CurrentPiece = holds(accumulated, sub('t')) ? " " + norm : sub('t') + norm;
      } else {
        c.CurrentPiece = norm;
        accumulated += " ";
      }
      if (n == s.WildcardSubfield && holds(working, "*")) {
        c.WildcardPlace = raw;
        working.replace(working.find('*'), 1, norm);
        length = working.size();
      }
      accumulated = platform::Trim(accumulated + c.CurrentPiece);
      if (!working.empty() && working[0] == kDelimiter) {
        working.erase(0, 2);
        length = working.size();
      }
      if (accumulated.size() == length) {
        if (accumulated == working) return true;
        if (s.OverlookSubfieldVXDifferences)
          for (const std::string& variant : s.VxVariants)
            if (accumulated == variant) return true;
      }
    }
    if (c.RestText.empty()) return false;
    c.CurrentCode = c.RestCode;
    text = c.RestText;
  }
}

// Step 8: a longer heading (a name with dates, a meeting with number) is not matched.
bool longerHeading(const Candidate& c) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  const std::string& r = c.RestCode;
  if (s.PersonalNameHeading) return r == "b" || r == "c" || r == "d" || r == "q";
  return at(c.NewTag, 1) == "1" && (r == "n" || r == "d" || r == "c") &&
         (holds(s.NewHeading, sub('c')) || holds(s.NewHeading, sub('d')) || holds(s.NewHeading, sub('n')));
}

// Step 12: the new text with the geographic subdivisions where the request puts them.
std::string newText(Candidate& c) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (c.GeographicPart.empty()) {
    if (!(s.NewIsGeographicAfter && c.RestCode == "z")) return s.NewHeading;
    std::string text = s.GeographicAfterText;
    do {
      text += sub('z') + takeSubfield(c.RestText, c.RestCode);
      if (c.RestCode == "x" && CorrectionReceiver2::IsFirstOrderSubdivision(comparisonForm(firstText(c.RestText)))) {
        text += sub('x') + takeSubfield(c.RestText, c.RestCode);
        dropFinalStop(text);
      }
    } while (c.RestCode == "z" && !c.RestText.empty());
    dropFinalStop(text);
    return text + s.NewAfterGeographic;
  }
  if (s.NewIsGeographicAfter) return s.GeographicAfterText + c.GeographicPart + s.NewAfterGeographic;
  return s.NewHeading + c.GeographicPart;
}

// Step 13: the wildcard place into the new text's "*" slot, converted between direct and
// indirect form; 0, or the stop code 24 to 27.
std::int16_t fillWildcardSlot(Candidate& c, std::string& text) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (c.WildcardPlace.empty()) return 0;
  for (std::size_t p = text.find(kDelimiter); p != std::string::npos; p = text.find(kDelimiter, p + 1)) {
    const std::size_t end = text.find(kDelimiter, p + 1);
    const std::size_t start = std::min(text.size(), p + 2);
    const std::string content = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (platform::Trim(content) != "*") continue;
    const std::string slot = at(text, p + 1);
    std::string place = c.WildcardPlace;
    if (slot == "a" && c.NewTag == "651" && c.RestCode == "z") {
      const std::string z = firstText(c.RestText);
      const std::string asked = place;
      if (!CorrectionReceiver2::FindDirectForm(place, z)) {
        if (place == CorrectionReceiver2::kNoAnswer) return 26;
        s.IndirectForm = asked + std::string(1, kDelimiter) + z;
        return 25;
      }
    } else if (slot == "z" && CorrectionText::tagTail(s.PassOldTag) == "51") {
      if (!CorrectionReceiver2::FindIndirectForm(place)) {
        if (place == CorrectionReceiver2::kNoAnswer) return 27;
        if (!place.empty()) {
          s.DirectForm = c.WildcardPlace;
          return 24;
        }
        place = c.WildcardPlace;  // answered empty: no indirect form, the place as it stands
      }
    }
    text.replace(start, content.size(), place);
    break;
  }
  return 0;
}

// Step 19: the extension fields of a rewritten field.
void addExtensions(Candidate& c, bool changed, const std::string& keptCode, const std::string& keptText) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::string indicators = c.WorkingIndicators;
  for (const MultipleExtension& rule : s.Extensions) {
    EngineRun run;
    MatchedField f;
    f.FieldPosition = c.Position;
    f.FieldTag = at(c.NewTag, 0) + CorrectionText::mid(rule.Tag, 1, 2);
    std::string match, heading = rule.Text;
    HeadingMatchForm("B", f.FieldTag, match, rule.Indicators, heading);
    for (std::size_t i = 0; i < 2 && i < match.size(); ++i)
      if (match[i] != 'X') CorrectionText::setAt(indicators, i, match[i]);
    f.FieldIndicators = indicators;
    f.FoundText = c.LoggedText;
    f.RestCode = keptCode;
    f.RestText = keptText;
    f.FoundTag = c.Tag;
    f.FoundIndicators = c.Indicators;
    f.FoundFullText = c.Text;
    run.ReplacementHeading = rule.Text;
    run.NothingChanged = changed ? 1 : 0;
    record.setFldPointer(c.Position);
    if (FinishMatchedField(run, f) != 0) break;
    record.setFldPointer(c.Position);
    if (!FieldAlreadyPresent(f.FieldTag, f.FieldIndicators, f.FinishedText)) {
      CorrectionReceiver2::NoteRecordEdited();
      record.FldInsertAfter(f.FieldTag, f.FieldIndicators, f.FinishedText);
      CorrectionReceiver2::AppendLogEntry(f.FieldTag, f.FieldIndicators, f.FinishedText, "...", "...",
                                          "<new field added>");
    }
    indicators = f.FieldIndicators;
  }
  record.setFldPointer(c.Position);
}

}  // namespace

std::int16_t RunGeographicInterpositionEngine(FendrixClassUtf8& object) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  if (!record.FldMoveTop()) return 0;
  while (record.FldMoveNext(true)) {
    Candidate c;
    c.Position = record.FldPointer();
    const std::string tag = record.FldTag();
    if (!CorrectionText::startsWith(tag, "6") || !holds(s.PassSearchTags, tag)) continue;
    record.FldLoadInfo(c.Tag, c.Indicators, c.Text);
    if (!FieldFitsRequestThesaurus(c.Tag, c.Indicators, c.Text)) continue;
    c.LoadedKey = c.Tag + c.Indicators + c.Text;
    const std::string loadedText = c.Text;
    if (!changeSource(c)) continue;
    c.WorkingIndicators = c.Indicators;
    if (c.Tag == "630") {
      const std::string first = at(c.Indicators, 0);
      c.NonfilingCount = first.size() == 1 && first[0] >= '0' && first[0] <= '9' ? first[0] - '0' : 0;
      CorrectionText::setAt(c.WorkingIndicators, 0, '0');
    }
    c.LoggedText = c.Text;
    const std::size_t a = c.Text.find(sub('a'));
    if (a == std::string::npos) continue;

    // The new tag: the pass's characters where it has them, the field's own elsewhere. A
    // removal (ActionType 1) has no new heading: the field keeps its tag and indicators.
    c.NewTag = c.Tag;
    for (std::size_t i = 1; i < 3 && s.ActionType != 1; ++i)
      if (i < s.PassNewTag.size() && s.PassNewTag[i] != 'X') c.NewTag[i] = s.PassNewTag[i];

    if (!matchOldHeading(c, platform::Trim(CorrectionText::from(c.Text, a + 2)))) continue;
    if (longerHeading(c)) continue;
    std::string floating;
    if (object.PrivateFendrixHandleOldFloaters(c.CurrentCode, c.RestCode, c.CurrentPiece, c.RestText, c.Skipped,
                                               floating) == 1)
      continue;
    // The old heading's identifiers do not follow a changed heading.
    if (s.ActionType != 2 && !s.SameKeys && !s.RomanizationChange) DropIdentifiers(c.RestCode, c.RestText);
    const std::string keptCode = c.RestCode, keptText = c.RestText;

    record.setFldPointer(c.Position);
    // A removal (ActionType 1) would leave the field without its heading: it goes whole too.
    if (s.ActionType == 2 || s.ActionType == 1) {
      DeleteFieldWithPartner();
      CorrectionReceiver2::AppendLogEntry(c.Tag, c.Indicators, c.LoggedText, "...", "...",
                                          s.ActionType == 2 ? "  <entire field removed>" : "<entire field removed>");
      record.setFldPointer(c.Position);
      continue;
    }
    for (std::size_t i = 0; i < 2 && i < s.PassNewIndicators.size(); ++i)
      if (s.PassNewIndicators[i] != 'X') CorrectionText::setAt(c.WorkingIndicators, i, s.PassNewIndicators[i]);

    std::string text = newText(c);
    if (const std::int16_t stop = fillWildcardSlot(c, text); stop != 0) return stop;
    appendRest(text, c.RestCode, c.RestText);
    FillHeldSubfieldSlots(text, c.Skipped);
    removeSubfields(text, 'w', false);
    // The closing stop goes before the control subfields that end the field ($0, $2, $4...).
    std::string controls;
    if (const std::size_t p = TrailingControlStart(text); p != std::string::npos) {
      controls = text.substr(p);
      text.resize(p);
    }
    const std::string four = removeSubfields(text, '4', true);
    if (endsInLetterOrDigit(text)) text += ".";
    text += four + controls;
    if (c.NewTag == "630" && at(c.WorkingIndicators, 0) == " ") CorrectionText::setAt(c.WorkingIndicators, 0, '0');
    if (CorrectionText::tagTail(c.NewTag) == "11")
      if (const std::size_t b = text.find(sub('b')); b != std::string::npos) text[b + 1] = 'n';

    bool changed = true;
    if (!text.empty() && c.NewTag + c.WorkingIndicators + text != c.LoadedKey) {
      changed = false;
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.FldChange(c.NewTag, c.WorkingIndicators, text);
      // The 880 partner is not rewritten here.
      if (holds(loadedText, sub('6'))) s.LinkedFieldMissing = true;
      CorrectionReceiver2::AppendLogEntry(c.Tag, c.Indicators, c.LoggedText, c.NewTag, c.WorkingIndicators, text);
    }
    addExtensions(c, changed, keptCode, keptText);
  }
  return 0;
}

}  // namespace CorrectionEngine
