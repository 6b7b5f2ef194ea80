// The whole-heading engine: walks the searched fields, matches the old heading at their
// beginning subfield by subfield, and hands matched fields to the rewriting.
#include <string>
#include <string_view>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_engine_helpers.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_tables.h"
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

// The cataloguing form from leader/18 and the first 040's $e.
void judgeCataloguingForm(EngineRun& run) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::string form = record.GetLeaderValue(18, 1);
  run.AacrOrRda = false;
  if (form == "a") {
    s.IsbdPunctuation = true;
    run.AacrOrRda = true;
  } else if (form == "i" || form == "p") {
    s.IsbdPunctuation = true;
  } else if (form == "z" && record.FldFindFirst("040", "")) {
    const std::string text = record.FldText();
    for (std::size_t p = text.find(sub('e')); p != std::string::npos; p = text.find(sub('e'), p + 2)) {
      const std::size_t end = text.find(kDelimiter, p + 2);
      if (text.substr(p + 2, end == std::string::npos ? std::string::npos : end - p - 2) == "rda") {
        s.IsbdPunctuation = true;
        run.AacrOrRda = true;
        break;
      }
    }
  }
}

// The 245 title with subfields other than $a, $n and $p removed (their texts joined).
std::string titleProper(const std::string& text) {
  std::string out = text;
  for (std::size_t p = out.rfind(kDelimiter); p != std::string::npos; p = p == 0 ? std::string::npos : out.rfind(kDelimiter, p - 1)) {
    const std::string code = at(out, p + 1);
    if (code == "a" || code == "n" || code == "p") continue;
    const std::size_t end = out.find(kDelimiter, p + 1);
    out.erase(p, end == std::string::npos ? std::string::npos : end - p);
  }
  return out;
}

// Name/title mode: the record's title joins the rest; false when the record has none.
bool appendRecordTitle(EngineRun& run, MatchedField& f) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  CorrectionRequestState& s = CorrectionReceiver2::State();
  f.NameTitleMode = true;
  if (!record.FldFindFirst("240", "")) {
    if (!record.FldFindFirst("245", "")) {
      record.setFldPointer(f.FieldPosition);
      return false;
    }
    f.TitleFromTitleStatement = true;
  }
  std::string tag, indicators, title;
  record.FldLoadInfo(tag, indicators, title);
  std::size_t start = title.find(sub('a'));
  if (start == std::string::npos) start = title.find(sub('k'));
  if (start != std::string::npos && start > 0) title.erase(0, start);
  record.setFldPointer(f.FieldPosition);
  title = platform::Trim(CorrectionText::from(title, 2));
  if (tag == "245") {
    title = titleProper(title);
    run.RecordTitle = title;
  }
  title = record.RemoveNonfilingCharacters("B", tag, indicators, title);
  f.RestText += s.FindT + title;
  f.FoundText = f.RestText;
  return true;
}

// A 6XX brought to the new subject system; false when its source does not fit.
bool changeSubjectSource(MatchedField& f) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (s.OldThesaurusIndicator != "7") {
    f.RestText += s.NewSubjectSource;
    return true;
  }
  const std::size_t two = f.RestText.find(sub('2'));
  if (two == std::string::npos || f.RestText.substr(two) != s.OldSubjectSource) return false;
  if (!s.NewSubjectSource.empty()) f.RestText = f.RestText.substr(0, two) + s.NewSubjectSource;
  else if (s.NewThesaurusIndicator != "7" && s.NewThesaurusIndicator != "X") f.RestText.resize(two);
  return true;
}

// The tag the field will carry: the pass's new tag, its "X" positions (and positions it lacks)
// kept from the field's own tag.
std::string newFieldTag(const MatchedField& f) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (tagTail(s.PassOldTag) == "50" && f.FoundTag == "655" && s.TreatFormGenreAsTopical && tagTail(s.PassNewTag) == "50")
    return "655";
  std::string tag = f.FoundTag;
  tag.resize(3, ' ');
  for (std::size_t i = 0; i < 3 && i < s.PassNewTag.size(); ++i)
    if (s.PassNewTag[i] != 'X') tag[i] = s.PassNewTag[i];
  if (s.InMainEntryPass) tag = "130";
  return tag;
}

// The first position where the texts differ (from 1), over the shorter length; 0 when none.
std::size_t firstDifference(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i + 1;
  return 0;
}

// Step 6.5: whether the accumulated form now equals the old key (wildcards filled by texts of
// pieces that begin with a delimiter and a code).
bool compareWithOldKey(MatchedField& f, bool pieceHasCode) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  for (;;) {
    const std::size_t q = firstDifference(f.AccumulatedKey, f.WorkingOldKey);
    const bool wildcard = q > 0 && f.WorkingOldKey[q - 1] == '*' && pieceHasCode;
    if (f.AccumulatedKey.size() != f.WorkingOldKey.size() || (q > 0 && wildcard)) {
      if (!wildcard) return false;
      f.WorkingOldKey.replace(q - 1, 1, f.CurrentText);
      continue;
    }
    if (f.AccumulatedKey == f.WorkingOldKey) return true;
    if (s.OverlookSubfieldVXDifferences)
      for (const std::string& variant : s.VxVariants)
        if (f.AccumulatedKey == variant) return true;
    return false;
  }
}

// Steps 5 and 6 for one field; true when it matched (ready for the floating step).
bool prepareAndMatch(FendrixClassUtf8& object, EngineRun& run, MatchedField& f) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  record.FldLoadInfo(f.FoundTag, f.FoundIndicators, f.FoundFullText);
  f.FieldIndicators = f.FoundIndicators;
  f.RestText = f.FoundFullText;
  f.TitleFromTitleStatement = f.NameTitleMode = false;
  if (const std::size_t a = f.RestText.find(sub('a')); a != std::string::npos && a > 0) f.RestText.erase(0, a);
  f.FoundKey = f.FoundTag + f.FoundIndicators + f.RestText;
  f.SeriesArticle.clear();
  const std::int16_t position = CorrectionReceiver2::NonfilingIndicatorPosition("B", f.FoundTag);
  f.NonfilingCount = 0;
  if (position >= 1) {
    const std::string digit = at(f.FieldIndicators, static_cast<std::size_t>(position - 1));
    f.NonfilingCount = digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9' ? digit[0] - '0' : 0;
    CorrectionText::setAt(f.FieldIndicators, static_cast<std::size_t>(position - 1), '0');
    if (f.FoundTag == "440")
      f.SeriesArticle = record.SafeMid(platform::Trim(CorrectionText::from(f.RestText, 2)), 1, f.NonfilingCount);
  }
  if (!FieldFitsRequestThesaurus(f.FoundTag, f.FieldIndicators, f.RestText)) return false;
  const std::string first = at(f.FoundTag, 0);
  f.FoundText = f.RestText;
  if (first == "1" && !s.OldHeadingTitle.empty()) {
    if (!appendRecordTitle(run, f)) return false;
  } else if (first == "6" && s.SubjectSystemChange) {
    if (!changeSubjectSource(f)) return false;
  }
  f.SeriesFieldFlag = s.SeriesHeading && first == "4";
  const std::size_t a = f.RestText.find(sub('a'));
  if (a == std::string::npos) return false;
  f.RestText = platform::Trim(CorrectionText::from(f.RestText, a + 2));
  f.CurrentCode = "a";
  f.FieldTag = newFieldTag(f);
  f.AccumulatedKey.clear();
  f.WorkingOldKey = s.OldFieldKey;
  f.SkippedSubfields.clear();
  f.PassedRelators.clear();

  for (;;) {
    std::string text;
    object.SplitNextSubfield(f.RestText, text, f.RestCode);
    if (f.NonfilingCount <= 0) {
      record.RemoveNonfilingZone(text);
    } else {
      text = record.RemoveNonfilingCharacters("B", "245", "1" + std::to_string(f.NonfilingCount), text);
      f.NonfilingCount = 0;
    }
    f.CurrentText = platform::Trim(text);
    if (f.CurrentText != "*") f.CurrentText = platform::Trim(CorrectionText::normForm(record, f.CurrentText));
    const char code = f.CurrentCode.empty() ? ' ' : f.CurrentCode[0];
    std::string piece;
    bool pieceHasCode = false;
    const auto titlePiece = [&] {
      if (!holds(f.AccumulatedKey, s.FindT)) {
        piece = s.FindT + f.CurrentText;
        pieceHasCode = true;
      } else {
        piece = " " + f.CurrentText;
      }
    };
    if (code == 'v' || code == 'x' || code == 'y' || code == 'z') {
      piece = sub(code) + f.CurrentText;
      pieceHasCode = true;
    } else if (code == 't') {
      titlePiece();
    } else if (code == 'k') {
      if (holds(f.RestText, s.FindT) || f.RestCode == "t" || CorrectionText::startsWith(f.FieldTag, "1")) piece = " " + f.CurrentText;
      else titlePiece();
    } else if (code == 'w' || (code >= '0' && code <= '9')) {
      piece.clear();
      if (code == '4') f.PassedRelators += sub('4') + platform::Trim(text);
    } else {
      if (!f.AccumulatedKey.empty()) f.AccumulatedKey += " ";
      piece = f.CurrentText;
    }
    f.AccumulatedKey = platform::Trim(f.AccumulatedKey + piece);
    if (compareWithOldKey(f, pieceHasCode) &&
        !(s.ChangeOnlyWholeGeographicSubdivision && f.CurrentCode == "z" && f.RestCode == "z"))
      return true;
    if (f.RestText.empty()) return false;
    f.CurrentCode = f.RestCode;
  }
}

}  // namespace

std::int16_t RunWholeHeadingEngine(FendrixClassUtf8& object) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  EngineRun run;
  run.TagList = s.InMainEntryPass ? "1" + CorrectionText::mid(s.PassSearchTags, 1, 2) : s.PassSearchTags;
  run.ReplacementHeading = s.NewHeading;
  s.SavedSubfields.Clear();
  judgeCataloguingForm(run);

  if (!record.FldMoveTop()) return run.NothingChanged;
  while (record.FldMoveNext(true)) {
    if (record.FldDeleted()) continue;
    MatchedField f;
    f.FieldPosition = record.FldPointer();
    const std::string tag = record.FldTag();
    if (run.TagList.find(tag) != std::string::npos) {
      if (prepareAndMatch(object, run, f)) {
        std::string floating;
        if (object.PrivateFendrixHandleOldFloaters(f.CurrentCode, f.RestCode, f.CurrentText, f.RestText,
                                                   f.SkippedSubfields, floating) != 1)
          RewriteMatchedField(object, run, f);
      }
    } else if (s.SeriesHeading && tag == "490" && at(record.FldInd(), 0) == "0") {
      std::int32_t position = f.FieldPosition;
      std::string text = record.FldText();
      std::int16_t result = run.NothingChanged;
      run.NothingChanged = object.PrivateFendrix_Special490Handling(position, text, result);
    }
    record.setFldPointer(f.FieldPosition);
  }
  return run.NothingChanged;
}

}  // namespace CorrectionEngine
