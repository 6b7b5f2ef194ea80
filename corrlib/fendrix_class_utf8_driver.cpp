// The correction driver: request checks, loading, the passes and the result code.
#include <functional>
#include <string>
#include <vector>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_kept_fields.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"

namespace {

using CorrectionText::at;
using CorrectionText::from;
using CorrectionText::mid;
using CorrectionText::setAt;

// The formats a call works on; format A is let through separately with the engines off, and any
// other format ends the call with 12.
bool isBibliographicFormat(const std::string& f) {
  return f == "B" || f == "D" || f == "F" || f == "M" || f == "P" || f == "S" || f == "U";
}

// The source word of PassGenreSource for a second old indicator; empty keeps the old value.
std::string genreSourceOf(const std::string& indicator, const std::string& oldSubjectSource) {
  // Indicator 4 and any value not listed give the empty result. For 7 the source comes from
  // OldSubjectSource via from(…, 2), so it can also be empty.
  if (indicator == "0") return "lcsh";
  if (indicator == "1") return "lcshac";
  if (indicator == "2") return "mesh";
  if (indicator == "3") return "nal";
  if (indicator == "5") return "cash";
  if (indicator == "6") return "rvm";
  if (indicator == "7") return from(oldSubjectSource, 2);
  return {};
}

// Whether every request text that goes into records can be read in the set the records are
// read in now (a text is checked against the set of its setter's time, and one given under
// another set has been taken into this one).
bool requestTextsFitCharacterSet(const CorrectionRequestState& s, bool newHeading) {
  // A text fits when subfieldTextFault finds nothing wrong with it under the records' UTF-8
  // setting.
  const auto fits = [&](const std::string& text) {
    return CorrectionText::subfieldTextFault(text, s.Utf8Records).empty();
  };
  if (newHeading && !fits(s.NewField)) return false;
  if (!fits(s.NewGeographicSubdivision) || !fits(s.GeographicSubdivisionsComeAfter)) return false;
  for (const MultipleExtension& rule : s.Extensions)
    if (!fits(rule.Field)) return false;
  // NewCaption, the caption pairs and the answers are checked where a call writes them.
  return true;
}

}  // namespace

// Returns a code that says how the call went: 13 to 18 for a missing request field, 23 for a text
// with no form in the set, 10 for a record that cannot be loaded, 12 for a foreign format and 19
// for no search tags. Other codes above 9 come from the analysis or a pass. Otherwise it returns 0
// when the record was rewritten, 2 when it was rewritten with a linked field missing, and 1 when
// nothing changed.
std::int16_t FendrixClassUtf8::ChangeThisRecord(std::string& sMarcRecord) {
  CorrectionRequestState& s = S();
  // 1.
  s.EnginesEnabled = true;
  // Per-call state is reset before any check, so an early return leaves no log or engine calls
  // from an earlier record.
  s.Pass651 = false;
  s.Log.Clear();
  s.LogMessageNumber = 0;
  s.LinkedFieldMissing = false;
  s.UnfitTextWritten = false;
  s.EngineCalls.clear();
  CorrectionReceiver2::NoteRecordEdited();

  // 2. The request.
  const bool newHeadingNeeded = s.ActionType == 0 || s.ActionType == 3;
  // The checks run in this order, so the first missing field decides the code. For example, a
  // request with no NewTag and no OldTag returns 16 when a new heading is needed.
  if (newHeadingNeeded && s.NewTag.empty()) return 16;
  if (newHeadingNeeded && s.NewIndicators.empty()) return 17;
  if (newHeadingNeeded && s.NewField.empty()) return 18;
  if (s.OldTag.empty()) return 13;
  if (s.OldIndicators.empty()) return 14;
  if (s.OldField.empty()) return 15;
  // The texts are translated into the call's set before they are checked. A translation that fails
  // and a text that does not fit both give 23.
  if (!takeRequestTextsIntoCallSet(newHeadingNeeded) || !requestTextsFitCharacterSet(s, newHeadingNeeded)) return 23;

  // 3. The record; a string the record model rejects counts as one that cannot be loaded.
  if (sMarcRecord.empty()) return 10;
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  try {
    CorrectionReceiver2::NoteRecordEdited();
    record.setMarcRecordIn(sMarcRecord);
  } catch (const platform::Error&) {
    return 10;
  }
  // A record whose load reports error text is treated like one that threw.
  if (!record.IsMarcErrorText().empty()) return 10;
  // Noted here so that RecordOut can rebuild this record at the end.
  CorrectionKeptFields::NoteLoadedRecord(record);

  // 4-5.
  s.MainEntryText = record.FldFindFirst("1", "") ? record.FldText() : std::string();
  // With format A the passes still run and each pass result stays 0, so unless a log entry appears
  // the call ends with 1.
  const std::string format = record.MarcRecordFormat();
  if (format == "A") s.EnginesEnabled = false;
  else if (!isBibliographicFormat(format)) return 12;

  // 6.
  if (s.AnalysisNeeded) {
    std::int16_t analysis = 0;
    // The translations above may have set AnalysisNeeded, so the analysis sees the translated
    // texts. Codes up to 9 do not stop the call.
    AnalyseRequest(analysis);
    if (analysis > 9) return analysis;
  }

  // 7. Working copies.
  bool series = s.SeriesHeading;
  bool mainEntry = s.CreateAddedEntryForDroppedMainEntry;
  bool subdivisionMode = s.SubdivisionOnly;
  std::string oldPart, newPart;
  if (subdivisionMode) {
    oldPart = s.OldFieldKey;
    newPart = s.NewField;
  }
  bool geographic = s.GeographicChange;
  bool mayFollow = s.GeographicSubdivisionCanFollow;
  bool mainEntryPass = false;

  // 8-12. The first pass.
  s.PassOldTag = s.OldTag;
  s.PassOldIndicators = s.OldIndicatorsAdjusted;
  s.PassNewTag = s.NewTag;
  s.PassNewIndicators = s.NewIndicatorsAdjusted;
  // In subject modes the first digit of both tags becomes 6 and the second indicators become the
  // thesaurus indicators. For example, new tag 130 gives 630 with its first indicator forced to 0,
  // and a new tag with 5 in second place gets a blank first indicator.
  if (s.SubjectFieldsOnly || s.SubjectSystemChange) {
    s.PassNewTag = "6" + from(s.PassNewTag, 1);
    s.PassOldTag = "6" + from(s.PassOldTag, 1);
    s.PassNewIndicators = at(s.PassNewIndicators, 0) + s.NewThesaurusIndicator;
    s.PassOldIndicators = at(s.PassOldIndicators, 0) + s.OldThesaurusIndicator;
    if (at(s.PassNewTag, 1) == "3") setAt(s.PassNewIndicators, 0, '0');
    else if (at(s.PassNewTag, 1) == "5") setAt(s.PassNewIndicators, 0, ' ');
  }
  if (s.TreatFormGenreAsTopical) {
    const std::string source = genreSourceOf(at(s.PassOldIndicators, 1), s.OldSubjectSource);
    // Indicator 7 sets the source even when the source comes out empty.
    if (!source.empty() || at(s.PassOldIndicators, 1) == "7") s.PassGenreSource = source;
  }
  // An old tag of the form x5y becomes 6 plus its last two characters; for example, 151 gives 651.
  if (at(s.PassOldTag, 1) == "5") s.PassOldTag = "6" + mid(s.PassOldTag, 1, 2);
  // Series headings are searched as 8xx. For example, new tag 130 gives 830 with indicators " 0",
  // and 100 gives 800 with its first indicator and a blank.
  if (series) {
    s.PassNewTag = "8" + mid(s.PassNewTag, 1, 2);
    s.PassOldTag = "8" + mid(s.PassOldTag, 1, 2);
    s.PassNewIndicators = s.PassNewTag == "830" ? " 0" : at(s.PassNewIndicators, 0) + " ";
  } else if (mid(s.PassNewTag, 1, 2) == "51") {
    if (!(s.SubjectFieldsOnly || s.ChangeOnly651s)) s.Pass651 = true;
    s.PassNewTag = "651";
    if (s.NewThesaurusIndicator.empty()) s.PassNewIndicators = at(s.PassNewIndicators, 0) + "X";
  } else if (!(s.SubjectFieldsOnly || s.SubjectSystemChange)) {
    s.PassNewTag = "X" + mid(s.PassNewTag, 1, 2);
    s.PassOldTag = "X" + mid(s.PassOldTag, 1, 2);
    s.PassOldIndicators = at(s.PassOldIndicators, 0) + "X";
    const std::string kind = at(s.PassOldTag, 1);
    if (kind != "0" && kind != "1" && kind != "2") s.PassOldIndicators = "X" + at(s.PassOldIndicators, 1);
  }

  // 13. The passes; their results are all kept and combined.
  std::vector<std::int16_t> results;
  std::int16_t passResult = 0;
  // One pass per iteration. After each pass, the next pass is chosen in this order: series, main
  // entry, 651, geographic. Each working flag is cleared once it is used, so the loop ends.
  for (bool firstPass = true;; firstPass = false) {
    s.PassSearchTags = BuildSearchTags(s.PassOldTag, s.EnginesEnabled);
    // A new x51 heading with an old x1y tag searches only 651.
    if (from(s.PassNewTag, 1) == "51" && at(s.PassOldTag, 1) == "1") s.PassSearchTags = "651";
    // The check runs on every pass, so a later pass with no search tags also ends the call with
    // 19.
    if (s.PassSearchTags.empty()) return 19;
    // This tests the request flag, not the working copy. Every pass after the first in a series
    // request searches 4xx, with 430 and 440 merged into 440.
    if (s.SeriesHeading) {
      if (firstPass) {
        setAt(s.PassSearchTags, 0, '8');
      } else {
        setAt(s.PassSearchTags, 0, '4');
        const std::string head = mid(s.PassSearchTags, 0, 3);
        if (head == "440" || head == "430") s.PassSearchTags = "440";
      }
    }
    // With the engines off, passResult keeps its earlier value.
    if (s.EnginesEnabled) {
      if (subdivisionMode) {
        passResult = SubdivisionOnlyEngine(oldPart, newPart, mayFollow);
      } else if (s.GeographicInterposition) {
        passResult = GeographicInterpositionEngine();
      } else {
        s.InMainEntryPass = mainEntryPass;
        passResult = WholeHeadingEngine();
        s.InMainEntryPass = false;
        // A result of 1 from the whole-heading run turns into 0 when the geographic subdivision
        // run returns 0.
        if (!s.OldGeographicSubdivision.empty()) {
          const std::int16_t geographicResult =
              SubdivisionOnlyEngine(s.OldGeographicKey, s.NewGeographicSubdivision, false);
          if (passResult == 1 && geographicResult == 0) passResult = 0;
        }
      }
    }
    mainEntryPass = false;
    results.push_back(passResult);
    // A failing code or an unfit text ends the passes at once.
    if (passResult > 9 || s.UnfitTextWritten) break;

    // Subject-only modes and 651-only mode run a single pass.
    if (s.SubjectFieldsOnly || s.ChangeOnly651s) break;
    if (series) {
      // For example, OldTag 130 gives 430, which is then searched as 440.
      s.PassOldTag = "4" + mid(s.OldTag, 1, 2);
      if (s.PassOldTag == "430") s.PassOldTag = "440";
      s.PassOldIndicators = "XX";
      series = false;
    } else if (mainEntry) {
      s.PassOldTag = "1" + mid(s.OldTag, 1, 2);
      s.PassOldIndicators = "XX";
      mainEntryPass = true;
      mainEntry = false;
    } else if (s.Pass651) {
      s.Pass651 = false;
      s.PassOldTag = "X10";
      s.PassOldIndicators = "1X";
      s.PassNewTag = "X1X";
      s.PassNewIndicators = "1X";
    } else if (geographic) {
      s.PassOldIndicators = "X" + s.OldThesaurusIndicator;
      s.PassNewIndicators = "X" + s.NewThesaurusIndicator;
      oldPart = s.OldGeographicKey;
      newPart = s.NewGeographicSubdivision;
      mayFollow = false;
      subdivisionMode = true;
      geographic = false;
    } else {
      break;
    }
  }

  // A text the call would write has no form in its set: nothing of the call is applied.
  if (s.UnfitTextWritten) {
    s.Log.Clear();
    s.LinkedFieldMissing = false;
    return 23;
  }
  if (passResult > 9) return passResult;

  // 14. Combine.
  std::int16_t result = 1;
  for (std::int16_t r : results) {
    if (r == 0) {
      result = 0;
    } else if (r != 1) {
      result = results.back();
      break;
    }
  }

  // 15. Finish.
  if (result != 0) return result;
  // A result of 0 with an empty log means nothing was changed.
  if (s.Log.Count() == 0) return 1;
  // A record that cannot be written is left as it was, and so is the log: nothing was applied.
  std::string rebuilt;
  try {
    // A throw leaves sMarcRecord untouched and passes the error on to the caller once the log is
    // cleared.
    rebuilt = CorrectionKeptFields::RecordOut(record);
  } catch (...) {
    s.Log.Clear();
    s.LinkedFieldMissing = false;
    throw;
  }
  sMarcRecord = rebuilt;
  return s.LinkedFieldMissing ? 2 : 0;
}

// Works in two phases: every text is translated first, and the results are written only after all
// of them succeed, so a failure leaves every text and set as it was.
bool FendrixClassUtf8::takeRequestTextsIntoCallSet(bool newHeading) {
  CorrectionRequestState& s = S();
  const std::string to = s.CharacterSet;
  // Every text's form in the call's set first; the texts are written only when each has one.
  std::vector<std::function<void()>> writes;
  const auto take = [&](const std::string& text, const std::string& from, std::function<void(const std::string&)> write) {
    // A text with no recorded set, or one already in the call's set, is left alone.
    if (from.empty() || from == to) return true;
    std::string translated = text;
    if (!CorrectionText::translatedText(translated, from, to) ||
        !CorrectionText::subfieldTextFault(translated, s.Utf8Records).empty())
      return false;
    // The write is deferred and keeps its own copy of the translated text.
    writes.push_back([write = std::move(write), translated = std::move(translated)] { write(translated); });
    return true;
  };
  // Builds a writer that stores the text and its set and marks the request for new analysis, which
  // ChangeThisRecord then runs.
  const auto raising = [&](std::string& field, std::string& set) {
    return [&s, &field, &set, to](const std::string& text) {
      field = text;
      set = to;
      s.AnalysisNeeded = true;
    };
  };
  if (newHeading && !take(s.NewField, s.NewFieldSet, [this, &s, to](const std::string& text) {
        setNewField(text);
        s.NewFieldSet = to;
      }))
    return false;
  if (!take(s.NewGeographicSubdivision, s.NewGeographicSubdivisionSet,
            raising(s.NewGeographicSubdivision, s.NewGeographicSubdivisionSet)) ||
      !take(s.GeographicSubdivisionsComeAfter, s.GeographicSubdivisionsComeAfterSet,
            raising(s.GeographicSubdivisionsComeAfter, s.GeographicSubdivisionsComeAfterSet)))
    return false;
  for (MultipleExtension& rule : s.Extensions)
    if (!take(rule.Field, rule.Set, [&rule, to](const std::string& text) {
          CorrectionReceiver2::SetExtensionField(rule, text);
          rule.Set = to;
        }))
      return false;
  // NewCaption, the caption pairs and the answers outlast the request they were given for: each
  // is taken into the call's set where the call writes it (CorrectionReceiver2::TextForCall).
  for (const auto& write : writes) write();
  return true;
}

// Each engine wrapper records its pass settings in EngineCalls, which is cleared at the start of
// each ChangeThisRecord, and then runs the engine.
std::int16_t FendrixClassUtf8::WholeHeadingEngine() {
  CorrectionRequestState& s = S();
  s.EngineCalls.push_back({"WholeHeading", s.PassOldTag, s.PassOldIndicators, s.PassNewTag, s.PassNewIndicators,
                           s.PassSearchTags, s.InMainEntryPass, {}, {}, false});
  return CorrectionEngine::RunWholeHeadingEngine(*this);
}

std::int16_t FendrixClassUtf8::GeographicInterpositionEngine() {
  CorrectionRequestState& s = S();
  s.EngineCalls.push_back({"GeographicInterposition", s.PassOldTag, s.PassOldIndicators, s.PassNewTag,
                           s.PassNewIndicators, s.PassSearchTags, s.InMainEntryPass, {}, {}, false});
  return CorrectionEngine::RunGeographicInterpositionEngine(*this);
}

std::int16_t FendrixClassUtf8::SubdivisionOnlyEngine(const std::string& sOldPart, const std::string& sNewPart,
                                                     bool bMayFollow) {
  CorrectionRequestState& s = S();
  s.EngineCalls.push_back({"SubdivisionOnly", s.PassOldTag, s.PassOldIndicators, s.PassNewTag, s.PassNewIndicators,
                           s.PassSearchTags, s.InMainEntryPass, sOldPart, sNewPart, bMayFollow});
  return CorrectionEngine::RunSubdivisionOnlyEngine(*this, sOldPart, sNewPart, bMayFollow);
}
