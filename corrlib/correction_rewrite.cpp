// Rewriting a matched heading field: deletion, the replacement heading, series statements,
// writing in place or as an added field, the log, extensions and the uniform title.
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
using CorrectionText::tagTail;

using CorrectionText::kDelimiter;
using CorrectionText::sub;

// The code after the last delimiter, or 0.
char lastCode(const std::string& text) {
  const std::size_t p = text.rfind(kDelimiter);
  return p != std::string::npos && p + 1 < text.size() ? text[p + 1] : '\0';
}

// A further, finer $z of the field goes into the replacement heading after its last $z.
void carryFurtherZ(EngineRun& run, MatchedField& f) {
  std::string pending;
  const std::size_t p = f.RestText.find(kDelimiter);
  if (p != std::string::npos) {
    pending = f.RestText.substr(0, p);
    f.RestCode = at(f.RestText, p + 1);
    f.RestText = CorrectionText::from(f.RestText, p + 2);
  } else {
    pending = f.RestText;
    f.RestText.clear();
    f.RestCode = " ";
  }
  // A stop after a number or a lower-case word goes; abbreviations ("N.Y.") keep it; a text
  // of one or two characters keeps its stop.
  if (pending.size() >= 3 && pending.back() == '.') {
    const char c = pending[pending.size() - 3];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) pending.pop_back();
  }
  const std::size_t z = run.ReplacementHeading.rfind(sub('z'));
  const std::size_t after = run.ReplacementHeading.find(kDelimiter, z + 2);
  run.ReplacementHeading.insert(after == std::string::npos ? run.ReplacementHeading.size() : after, sub('z') + pending);
}

// A 4XX as a traced series statement: subfields other than $6, $a, $v, $x joined with blanks.
std::string tracedStatementText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kDelimiter && i + 1 < text.size() && std::string_view("6avx").find(text[i + 1]) == std::string_view::npos) {
      out += ' ';
      ++i;
      continue;
    }
    out += text[i];
  }
  return CorrectionReceiver2::RecordObject().RemoveRepeatedCharacters(out, " ");
}

// Removes a single $z (its text too); true when it was the last subfield.
bool removeSingleZ(std::string& text) {
  const std::size_t z = text.find(sub('z'));
  if (z == std::string::npos || text.find(sub('z'), z + 2) != std::string::npos) return false;
  const std::size_t end = text.find(kDelimiter, z + 2);
  text.erase(z, end == std::string::npos ? std::string::npos : end - z);
  return end == std::string::npos;
}

struct Kept {
  std::string RestCode, FieldTag, RestText, RecordTitle, SkippedSubfields;
};

// Adds the extension fields; false when a finishing declined one (the rest is skipped).
bool addExtensions(FendrixClassUtf8& object, EngineRun& run, MatchedField& f, const Kept& kept) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  for (MultipleExtension& rule : s.Extensions) {
    f.FieldTag = at(kept.FieldTag, 0) + CorrectionText::mid(rule.Tag, 1, 2);
    if (CorrectionText::startsWith(f.FieldTag, "1")) f.FieldTag[0] = '7';
    for (PatternToken& saved : s.SavedSubfields) saved.Used = false;
    run.ReplacementHeading = rule.Text;
    std::string match;
    HeadingMatchForm("B", f.FieldTag, match, rule.Indicators, run.ReplacementHeading);
    for (std::size_t i = 0; i < 2 && i < match.size(); ++i)
      if (match[i] != 'X') CorrectionText::setAt(f.FieldIndicators, i, match[i]);
    object.AppendCarriedSubfields(run.ReplacementHeading, rule.Pattern);
    f.RestText = kept.RestText;
    run.RecordTitle = kept.RecordTitle;
    f.RestCode = kept.RestCode;
    f.SkippedSubfields = kept.SkippedSubfields;
    if (FinishMatchedField(run, f) != 0) return false;
    if (!FieldAlreadyPresent(f.FieldTag, f.FieldIndicators, f.FinishedText)) {
      CorrectionReceiver2::NoteRecordEdited();
      record.FldInsertAfter(f.FieldTag, f.FieldIndicators, f.FinishedText);
      CorrectionReceiver2::AppendLogEntry(f.FieldTag, f.FieldIndicators, f.FinishedText, "...", "...",
                                          "<new field added>");
      run.NothingChanged = 0;
    }
  }
  record.setFldPointer(f.FieldPosition);
  return true;
}

// Deletion for ActionType 2, and for ActionType 1, whose field would be left without its
// heading (the field goes whole, with its linked 880).
void deleteMatchedField(EngineRun& run, MatchedField& f, const char* logText) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  record.setFldPointer(f.FieldPosition);
  DeleteFieldWithPartner();
  CorrectionReceiver2::AppendLogEntry(f.FoundTag, f.FoundIndicators, f.FoundText, "...", "...", logText);
  if (CorrectionText::startsWith(f.FieldTag, "1") && record.FldFindNext("245", "") && at(record.FldInd(), 0) == "1") {
    const std::string indicators = "0" + at(record.FldInd(), 1);
    CorrectionReceiver2::SetLinked880Indicators(indicators);
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldInd(indicators);
  }
  record.setFldPointer(f.FieldPosition);
  run.NothingChanged = 0;
}

}  // namespace

void RewriteMatchedField(FendrixClassUtf8& object, EngineRun& run, MatchedField& f) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  record.setFldPointer(f.FieldPosition);
  if (s.ActionType == 2) {
    deleteMatchedField(run, f, "  <entire field removed>");
    return;
  }
  if (s.ActionType == 1) {
    deleteMatchedField(run, f, "<entire field removed>");
    return;
  }

  // 2.1-2.3: the replacement heading.
  run.ReplacementHeading = s.NewHeading;
  if (holds(f.FoundFullText, sub('6'))) s.LinkedFieldMissing = true;
  object.AppendCarriedSubfields(run.ReplacementHeading, s.NewPattern);
  if (f.RestCode == "z" && lastCode(f.AccumulatedKey) == 'z' && holds(run.ReplacementHeading, sub('z')) &&
      lastCode(run.ReplacementHeading) != 'z')
    carryFurtherZ(run, f);

  // 2.4-2.5: series statements and numbering.
  f.SeriesStatementMade = false;
  const bool moveNumbering = s.MoveTerminalNOrPToV;
  if (f.SeriesFieldFlag) {
    if (moveNumbering && (f.RestCode == "n" || f.RestCode == "p")) f.RestText = NumberingToVolume(f.RestCode, f.RestText);
    if ((moveNumbering && s.SameKeys) || s.RomanizationChange) {
      if (tagTail(f.FoundTag) == tagTail(f.FieldTag) || (tagTail(f.FoundTag) == "40" && tagTail(f.FieldTag) == "30"))
        f.FieldTag = f.FoundTag;
    } else {
      CorrectionReceiver2::SetLinked880Tag("490");  // the statement keeps the field's link
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.FldChange("490", "1 ", tracedStatementText(f.FoundFullText));
      f.SeriesStatementMade = true;
    }
  }
  if (moveNumbering && (f.RestCode == "n" || f.RestCode == "p")) f.RestText = NumberingToVolume(f.RestCode, f.RestText);
  // A new heading is not the entity that the old one's $0 and $1 identify (a new romanization
  // of it is).
  if (!s.SameKeys && !s.RomanizationChange) DropIdentifiers(f.RestCode, f.RestText);
  const Kept kept{f.RestCode, f.FieldTag, f.RestText, run.RecordTitle, f.SkippedSubfields};

  // 2.7-2.11: finishing.
  const std::int16_t finished = FinishMatchedField(run, f);
  f.FinishedText = CorrectionReceiver2::RestoreVXCoding(f.WorkingOldKey, f.FinishedText);
  if (finished != 0) {
    // A declined field does not stay a traced statement without its 8XX.
    if (f.SeriesStatementMade) {
      record.setFldPointer(f.FieldPosition);
      CorrectionReceiver2::SetLinked880Tag(f.FoundTag);
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.FldChange(f.FoundTag, f.FoundIndicators, f.FoundFullText);
    }
    return;
  }
  f.FinishedText += f.PassedRelators;
  if (s.RemoveSingleSfdZKeepDoubleZ && removeSingleZ(f.FinishedText) && !CorrectionText::startsWith(f.FieldTag, "4"))
    f.FinishedText = EnsureTerminalPeriod(f.FinishedText);

  if (s.SeriesHeading && (s.OldCaptionPatterns.Count() > 0 || s.NewCaptionPatterns.Count() > 0))
    CorrectionReceiver2::RenumberSeriesVolume(f.FieldTag, f.FinishedText);

  // 2.12-2.13: write and log.
  bool unchanged = false;
  std::string logText;
  // The log's count before the consistency pass: the change's entry goes before the pass's.
  std::int16_t reconciled = -1;
  if (f.SeriesStatementMade) {
    run.NothingChanged = 0;
    // The field stays as the traced statement; the 8XX follows it.
    CorrectionReceiver2::AppendLogEntry(f.FoundTag, f.FoundIndicators, f.FoundText, "490", "1 ",
                                        tracedStatementText(f.FoundFullText));
    if (f.FieldTag == "840") f.FieldTag = "830";
    CorrectionReceiver2::NoteRecordEdited();
    record.FldAdd(f.FieldTag, f.FieldIndicators, f.FinishedText);
    const std::int16_t added = record.FldPointer();
    reconciled = s.Log.Count();
    object.ReconcileAfterChange(f.FieldPosition, added, f.FieldTag, f.FieldIndicators, f.FinishedText, f.SeriesArticle);
    record.setFldPointer(f.FieldPosition);
    logText = f.FinishedText;
  } else if (f.FieldTag + f.FieldIndicators + f.FinishedText == f.FoundKey && !f.NameTitleMode) {
    unchanged = true;
  } else {
    run.NothingChanged = 0;
    const std::string storedTag = f.FieldTag == "430" ? "440" : f.FieldTag;
    CorrectionReceiver2::SetLinked880Tag(storedTag);
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldTag(storedTag);
    CorrectionReceiver2::SetLinked880Indicators(f.FieldIndicators);
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldInd(f.FieldIndicators);
    std::string uniformTitle;
    if (CorrectionText::startsWith(f.FieldTag, "1")) {
      if (const std::size_t t = f.FinishedText.find(sub('t')); t != std::string::npos) {
        uniformTitle = sub('a') + f.FinishedText.substr(t + 2);
        f.FinishedText.resize(t);
      }
    }
    std::string oldText = record.FldText();
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldText(f.FinishedText);
    if (holds(record.FldText(), sub('6'))) s.LinkedFieldMissing = true;
    if (CorrectionText::startsWith(f.FieldTag, "6") && at(record.FldInd(), 1) != "7" && record.SfdFindFirst("2", "")) {
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.SfdDelete();
      f.FinishedText = record.FldText();
    }
    CorrectionReceiver2::CarryChangeToLinked880(oldText);
    f.FieldPosition = record.FldPointer();
    if (!uniformTitle.empty() && record.FldFindFirst("245", "")) {
      if (record.FldFindFirst("240", "")) {
        CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
        record.setFldText(uniformTitle);
        if (holds(record.FldText(), sub('6'))) s.LinkedFieldMissing = true;
      } else {
        CorrectionReceiver2::NoteRecordEdited();
        record.FldAdd("240", "10", uniformTitle);
      }
    }
    record.setFldPointer(f.FieldPosition);
    reconciled = s.Log.Count();
    object.ReconcileAfterChange(f.FieldPosition, -1, f.FieldTag, f.FieldIndicators, f.FinishedText, f.SeriesArticle);
    record.setFldPointer(f.FieldPosition);
    logText = record.FldDeleted() ? "Field changed, then deleted because it's now a duplicate" : f.FinishedText;
    if (f.NameTitleMode && !f.SplitTitle.empty()) logText += s.FindT + f.SplitTitle;
  }
  if (!unchanged)
    CorrectionReceiver2::InsertLogEntry(reconciled < 0 ? s.Log.Count() : reconciled, f.FoundTag, f.FoundIndicators,
                                        f.FoundText, f.FieldTag, f.FieldIndicators, logText);

  // 2.14-2.15: extensions, and a 240 that repeats the title proper (with its 880).
  if (!addExtensions(object, run, f, kept)) return;
  if (f.TitleMatchesTitleStatement) {
    if (record.FldFindFirst("240", "")) DeleteFieldWithPartner();
    record.setFldPointer(f.FieldPosition);
  }
}

}  // namespace CorrectionEngine
