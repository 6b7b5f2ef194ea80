// Finishing a matched field: final tag, indicators and text, and the changes elsewhere in the
// record that the change of the field entails.
#include <string>
#include <string_view>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_engine_helpers.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "platform/runtime.h"

namespace CorrectionEngine {
namespace {

using CorrectionText::at;
using CorrectionText::holds;
using CorrectionText::tagTail;

using CorrectionText::kDelimiter;
using CorrectionText::sub;

using CorrectionText::comparisonForm;
// Each delimiter and its code turned into a blank, in comparison form.
std::string plainForm(const std::string& text) {
  return comparisonForm(CorrectionReceiver2::RecordObject().RemoveDelimiters(text, ""));
}

bool oneOf(const std::string& code, std::string_view codes) {
  return code.size() == 1 && codes.find(code[0]) != std::string_view::npos;
}

// Final ";", "=", "." and "," removed one at a time, trimming after each.
std::string withoutFinalMarks(std::string text) {
  text = platform::Trim(text);
  while (!text.empty() && std::string_view(";=.,").find(text.back()) != std::string_view::npos)
    text = platform::Trim(std::string_view(text).substr(0, text.size() - 1));
  return text;
}

// Cuts the text after the first code subfield off title: part keeps what precedes a further
// delimiter (which goes back to the end of title with all that follows it).
bool takeSubfield(std::string& title, char code, std::string& part) {
  const std::size_t p = title.find(sub(code));
  if (p == std::string::npos) return false;
  part = platform::Trim(std::string_view(title).substr(p + 2));
  title = title.substr(0, p);
  const std::size_t further = part.find(kDelimiter);
  if (further != std::string::npos) {
    title += part.substr(further);
    part = platform::Trim(std::string_view(part).substr(0, further));
  }
  return true;
}

// The 245 text with only $a, $n and $p, in plain comparison form.
std::string titleProperForm(const std::string& text) {
  std::string kept;
  for (std::size_t p = text.find(kDelimiter); p != std::string::npos;) {
    const std::size_t next = text.find(kDelimiter, p + 1);
    const std::string code = at(text, p + 1);
    if (code == "a" || code == "n" || code == "p")
      kept += text.substr(p, next == std::string::npos ? std::string::npos : next - p);
    p = next;
  }
  return plainForm(kept);
}

// The series-statement case: a traced 490 that the changed 8XX repeats becomes a 440.
bool convertTracedSeriesStatement(EngineRun& run, MatchedField& f) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  if (!record.FldMoveTop()) return false;
  while (record.FldMoveNext(true)) {
    if (record.FldTag() != "490" || at(record.FldInd(), 0) != "1") continue;
    std::string title = platform::Trim(CorrectionText::from(record.FldText(), 2));
    std::string number, issn;
    bool numberFits = true;  // the pairs applied to the number, which the 440 takes, fit the call's set
    if (takeSubfield(title, 'v', number)) {
      number = withoutFinalMarks(number);
      numberFits = CorrectionReceiver2::ApplyCaptionEquivalents(number);
    }
    if (number.empty()) {
      const std::size_t semicolon = title.find(';');
      const std::size_t cut = semicolon != std::string::npos ? semicolon : title.rfind(',');
      if (cut != std::string::npos && comparisonForm(title.substr(0, cut)) == s.NewFieldKey) {
        number = platform::Trim(std::string_view(title).substr(cut + 1));
        title = platform::Trim(std::string_view(title).substr(0, cut));
      }
    }
    if (takeSubfield(title, 'x', issn)) issn = withoutFinalMarks(issn);
    if (holds(title, std::string(1, kDelimiter)) || comparisonForm(title) != s.NewFieldKey) continue;
    std::string volume;
    if (const std::size_t v = f.FoundFullText.find(sub('v')); v != std::string::npos) {
      const std::size_t end = f.FoundFullText.find(kDelimiter, v + 2);
      volume = platform::Trim(std::string_view(f.FoundFullText).substr(v + 2, end == std::string::npos ? std::string::npos : end - v - 2));
      if (!volume.empty() && volume.back() == '.') volume = platform::Trim(std::string_view(volume).substr(0, volume.size() - 1));
      CorrectionReceiver2::ApplyCaptionEquivalents(volume);
    }
    if (volume != number) continue;
    if (!numberFits) s.UnfitTextWritten = true;
    std::string text = run.ReplacementHeading;
    if (run.AacrOrRda) {
      if (!issn.empty()) text += "," + sub('x') + issn;
      if (!number.empty()) text += " ;" + sub('v') + number;
    } else if (s.IsbdPunctuation.value_or(false)) {
      if (!number.empty()) text += " ;" + sub('v') + number;
      if (!issn.empty()) text += "," + sub('x') + issn;
    } else if (!number.empty()) {
      text += "," + sub('v') + number;
    }
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.FldChange("440", f.FieldIndicators, text);
    CorrectionReceiver2::AppendLogEntry("490", "", title, "440", "", "Field tag changed");
    CorrectionReceiver2::AppendLogEntry("830", "", title, "", "", "Duplicate 8XX field removed");
    run.NothingChanged = 0;
    record.setFldPointer(f.FieldPosition);
    DeleteFieldWithPartner();
    return true;
  }
  return false;
}

// Removes every subfield with the code (delimiter, code and text).
std::string withoutSubfields(std::string text, char code) {
  for (std::size_t p; (p = text.find(sub(code))) != std::string::npos;) {
    const std::size_t end = text.find(kDelimiter, p + 2);
    text.erase(p, end == std::string::npos ? std::string::npos : end - p);
  }
  return text;
}

std::string recodeAll(std::string text, char from, char to) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == kDelimiter && text[i + 1] == from) text[i + 1] = to;
  return text;
}

}  // namespace

std::int16_t FinishMatchedField(EngineRun& run, MatchedField& f) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::string delimiter(1, kDelimiter);
  f.TitleMatchesTitleStatement = false;

  // 2. Tag form.
  if (!CorrectionText::startsWith(f.FieldTag, "6") && tagTail(f.FieldTag) == "51") {
    bool other = false;
    for (std::size_t i = 0; i + 1 < f.FoundText.size(); ++i)
      if (f.FoundText[i] == kDelimiter && std::string_view("avxyz").find(f.FoundText[i + 1]) == std::string_view::npos)
        other = true;
    if (other) {
      f.FieldTag = at(f.FieldTag, 0) + "10";
      f.FieldIndicators = "1" + at(f.FieldIndicators, 1);
    }
  } else if (CorrectionText::startsWith(f.FieldTag, "6") && s.NewFieldSubjectFormDiffers) {
    run.ReplacementHeading = s.NewFieldSubjectForm;
  }

  // 3. Skip tests.
  if (s.PersonalNameHeading) {
    if (oneOf(f.RestCode, "bcdq")) return 1;
  } else if (at(f.FieldTag, 1) == "1" && oneOf(f.RestCode, "ndc") &&
             (holds(run.ReplacementHeading, sub('c')) || holds(run.ReplacementHeading, sub('d')) ||
              holds(run.ReplacementHeading, sub('n')))) {
    return 2;
  }

  // 4. Whole-field deletion.
  if (s.ActionType == 2) {
    record.setFldPointer(f.FieldPosition);
    DeleteFieldWithPartner();
    CorrectionReceiver2::AppendLogEntry(f.FoundTag, f.FoundIndicators, f.FoundText, "...", "...",
                                        "<entire field removed>");
    if (CorrectionText::startsWith(f.FoundTag, "1") && record.FldFindFirst("245", "")) {
      const std::string indicators = "0" + at(record.FldInd(), 1);
      CorrectionReceiver2::SetLinked880Indicators(indicators);
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.setFldInd(indicators);
    }
    record.setFldPointer(f.FieldPosition);
    return 3;
  }

  // 5-7. Indicators.
  if (f.FieldTag == "830" || f.FieldTag == "840") {
    if (CorrectionText::mid(s.PassSearchTags, 0, 3) != "830" || at(f.FieldIndicators, 1) == " ") f.FieldIndicators = " 0";
  } else if (CorrectionText::startsWith(f.FieldTag, "8")) {
    CorrectionText::setAt(f.FieldIndicators, 1, ' ');
  }
  if (f.FieldTag == "130" && f.FieldIndicators != "00" && f.FieldIndicators != "0 ")
    f.FieldIndicators = at(s.NewIndicatorsAdjusted, 0) + " ";
  if (f.FieldTag == "655" && holds(f.FoundText, sub('2'))) {
    f.FieldIndicators = " 7";
  } else {
    for (std::size_t i = 0; i < 2 && i < s.PassNewIndicators.size(); ++i)
      if (s.PassNewIndicators[i] != 'X') CorrectionText::setAt(f.FieldIndicators, i, s.PassNewIndicators[i]);
  }

  // 8. Added entry for a dropped main entry.
  if (s.CreateAddedEntryForDroppedMainEntry && s.InMainEntryPass) {
    const std::int16_t field = record.FldPointer(), subfield = record.SfdPointer();
    CorrectionReceiver2::NoteRecordEdited();
    record.FldAdd("7" + tagTail(s.OldTag), at(s.OldIndicatorsAdjusted, 0) + " ", s.MainEntryText);
    record.setFldPointer(field);
    record.setSfdPointer(subfield);
  }

  // 9. A traced series statement that the changed 8XX repeats.
  if (!f.SeriesStatementMade && CorrectionText::startsWith(f.FoundTag, "8") && convertTracedSeriesStatement(run, f))
    return 3;

  // 10-11.
  record.setFldPointer(f.FieldPosition);
  f.FinishedText = run.ReplacementHeading;
  if (CorrectionText::startsWith(f.FieldTag, "8") && !f.RestText.empty()) {
    if (f.RestCode == "x") {
      const std::size_t p = f.RestText.find(kDelimiter);
      if (p != std::string::npos) {
        f.RestCode = at(f.RestText, p + 1);
        f.RestText = platform::Trim(CorrectionText::from(f.RestText, p + 2));
        if (!f.FinishedText.empty() && f.FinishedText.back() == ',') f.FinishedText.pop_back();
      } else {
        f.RestText.clear();
      }
    } else if (const std::size_t p = f.RestText.find(sub('x')); p != std::string::npos) {
      const std::size_t end = f.RestText.find(kDelimiter, p + 2);
      f.RestText.erase(p, end == std::string::npos ? std::string::npos : end - p);
    }
  }

  // 12. Title equal to the title statement.
  if (f.NameTitleMode && !f.TitleFromTitleStatement && holds(f.FinishedText, sub('t'))) {
    const std::string t = plainForm(f.FinishedText.substr(f.FinishedText.find(sub('t')) + 2));
    if (record.FldFindFirst("245", "")) {
      std::string statement = record.FldText();
      if (const std::size_t b = statement.find(sub('b')); b != std::string::npos) statement.resize(b);
      if (const std::size_t c = statement.find(sub('c')); c != std::string::npos) statement.resize(c);
      if (plainForm(statement) == t) f.TitleMatchesTitleStatement = true;
    }
    record.setFldPointer(f.FieldPosition);
  }

  // 13-15. Rest with punctuation, subordinate units, no $w. Control subfields that end the new
  // heading (a $0 or $1 the request gives) follow the rest, so that no punctuation joins them.
  std::string headingControls;
  if (const std::size_t p = TrailingControlStart(f.FinishedText); p != std::string::npos && p > 0) {
    headingControls = f.FinishedText.substr(p);
    f.FinishedText.resize(p);
  }
  if (f.NameTitleMode && f.TitleFromTitleStatement) {
    std::string none;
    f.FinishedText = CorrectionReceiver2::AppendRestWithPunctuation(f.FieldTag, f.FinishedText, none, "", true,
                                                                    f.SeriesFieldFlag);
  } else {
    f.FinishedText = CorrectionReceiver2::AppendRestWithPunctuation(f.FieldTag, f.FinishedText, f.RestText, f.RestCode,
                                                                    f.NameTitleMode, f.SeriesFieldFlag);
  }
  f.FinishedText += headingControls;
  if (s.Tag10To11) f.FinishedText = recodeAll(f.FinishedText, 'b', 'e');
  else if (s.Tag11To10) f.FinishedText = recodeAll(f.FinishedText, 'e', 'b');
  f.FinishedText = withoutSubfields(f.FinishedText, 'w');

  // 16. Name/title split.
  if (f.NameTitleMode) {
    const std::size_t t = f.FinishedText.find(sub('t'));
    if (t != std::string::npos) {
      f.SplitTitle = platform::Trim(CorrectionText::from(f.FinishedText, t + 2));
      f.FinishedText.resize(t);
      if (!f.SplitTitle.empty() && f.SplitTitle.back() == '.') {
        const std::string last = platform::asciiUpper(
            f.SplitTitle.size() > 4 ? f.SplitTitle.substr(f.SplitTitle.size() - 4) : f.SplitTitle);
        if (std::string_view("ARR. ETC.").find(last) == std::string_view::npos) f.SplitTitle.pop_back();
      }
      const std::string newTitle = sub('a') + f.SplitTitle;
      if (f.TitleFromTitleStatement) {
        if (f.RestCode != " " && !f.RestCode.empty() && plainForm(run.RecordTitle) == s.NewFieldTitleKey) return 0;
        CorrectionReceiver2::NoteRecordEdited();
        record.FldAdd("240", "10", newTitle);
        record.setFldPointer(f.FieldPosition);
        return 0;
      }
      std::string statement, title;
      bool same = false;
      if (record.FldFindFirst("245", "")) same = titleProperForm(record.FldText()) == titleProperForm(s.NewFieldTitleRaw.empty() ? std::string() : sub('a') + s.NewFieldTitleRaw);
      record.setFldPointer(f.FieldPosition);
      if (same) {
        if (record.FldFindFirst("240", "")) DeleteFieldWithPartner();
      } else if (record.FldFindFirst("240", "")) {
        CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
        record.FldChange("240", "10", newTitle);
      } else {
        CorrectionReceiver2::NoteRecordEdited();
        record.FldAdd("240", "10", newTitle);
      }
      record.setFldPointer(f.FieldPosition);
      return 0;
    }
    if (tagTail(f.FieldTag) != "30") return 4;
    if (!f.TitleFromTitleStatement) {
      bool any = false;
      while (record.FldFindFirst("240", "")) {
        DeleteFieldWithPartner();
        any = true;
      }
      record.setFldPointer(f.FieldPosition);
      if (!any) return 4;
    }
  }

  // 17-19. Terminal punctuation, 630 and X11 coding.
  const std::string first = at(f.FieldTag, 0);
  // A 1XX that control subfields end keeps the full stop an unextended heading gets.
  const std::size_t controls = TrailingControlStart(f.FinishedText);
  if (first == "6" || first == "7" || first == "8" || (first == "1" && controls != std::string::npos && controls > 0))
    f.FinishedText = EnsureTerminalPeriod(f.FinishedText);
  if (f.FieldTag == "630" && at(f.FieldIndicators, 0) == " ") f.FieldIndicators[0] = '0';
  if (tagTail(f.FieldTag) == "11") {
    const std::size_t b = f.FinishedText.find(sub('b'));
    if (b != std::string::npos) f.FinishedText[b + 1] = 'n';
  }
  return 0;
}

}  // namespace CorrectionEngine
