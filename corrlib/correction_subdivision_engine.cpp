// The subdivision-only engine: a subdivision string replaced, removed or made the start of a
// new heading wherever it stands in a subject field, and a place that stands as the $g
// qualifier of a name or uniform title replaced with it.
#include <string>
#include <string_view>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_engine_helpers.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

using CorrectionText::at;
using CorrectionText::holds;

using CorrectionText::kDelimiter;
using CorrectionText::sub;

// Where the subfield that begins at `start` ends: the next delimiter after its delimiter and
// code, or npos.
std::size_t subfieldEnd(const std::string& text, std::size_t start) {
  // With fewer than two characters from `start` there is no code, so npos. Otherwise the search
  // starts past the delimiter and code: for "$aA$xB" at 0 it finds the delimiter at 3.
  return start + 2 <= text.size() ? text.find(kDelimiter, start + 2) : std::string::npos;
}

// Whether a match of `length` at p ends the key or is followed by a delimiter.
bool endsAtSubfield(const std::string& key, std::size_t p, std::size_t length) {
  // Ensures the match stops at a whole subfield: in "$aUnited States", a match "$aUnited" of
  // length 8 at 0 is followed by a blank, so false.
  return p + length == key.size() || key[p + length] == kDelimiter;
}

// The code of the subfield that follows a match at p of `length` ("" at the end).
std::string codeAfter(const std::string& key, std::size_t p, std::size_t length) {
  // Reads the character after the delimiter at p + length, which is that subfield's code when
  // endsAtSubfield held.
  return p + length < key.size() ? at(key, p + length + 1) : std::string();
}

// Upper-cases the last four characters and looks for them in the list, so a text ending "etc." or
// "arr." counts; a text shorter than four characters never does.
bool endsWithAbbreviation(const std::string& text) {
  if (text.size() < 4) return false;
  std::string last = text.substr(text.size() - 4);
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return holds("*ETC.*ARR.", last);
}

// Whether three $z stand in a row.
bool threeZInARow(const std::string& text) {
  // `run` counts subfield codes that are z one after another; any other code resets it. In
  // "$zA$zB$xC$zD" it reaches at most 2.
  int run = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != kDelimiter) continue;
    run = text[i + 1] == 'z' ? run + 1 : 0;
    if (run == 3) return true;
  }
  return false;
}

// Moves the $z subfields (each with a following first-order $x) out of the copied part.
std::string moveGeographicPart(std::string& copied) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::string moved, kept;
  // Walks the copied part one subfield at a time; pieces that stay keep their order in `kept`, and
  // places keep theirs in `moved`.
  for (std::size_t p = copied.find(kDelimiter); p != std::string::npos;) {
    std::size_t end = subfieldEnd(copied, p);
    const std::string piece = copied.substr(p, end == std::string::npos ? std::string::npos : end - p);
    if (at(copied, p + 1) == "z") {
      moved += piece;
      // Only an $x directly after a $z is examined. It moves with the place only when its
      // normalized, trimmed text is a first-order subdivision, and the walk then skips past it.
      if (end != std::string::npos && at(copied, end + 1) == "x") {
        const std::size_t after = subfieldEnd(copied, end);
        const std::string x = copied.substr(end, after == std::string::npos ? std::string::npos : after - end);
        if (CorrectionReceiver2::IsFirstOrderSubdivision(platform::Trim(CorrectionText::normForm(record, x.substr(2))))) {
          moved += x;
          end = after;
        }
      }
    } else {
      kept += piece;
    }
    p = end;
  }
  copied = kept;
  return moved;
}

// One field as this engine loads it. Key is tag, indicators and text as loaded, used to tell an
// unchanged rebuild. FullKey is the normalized comparison form that is searched.
struct LoadedField {
  std::int16_t Position = -1;
  std::string Tag, Indicators, Text, Key, FullKey;
};

}  // namespace

// Takes one subfield off the front of sBibField for each subfield of sLeft, the comparison form
// before the match, so `copied` holds the field up to the match. It then drops iSubdivisions more
// subfields, the matched ones, and leaves the rest in sBibField.
void FendrixClassUtf8::PrivateFendrixSubdivisionOnlyCopyFieldThusFar(std::string& sReplacementHeading,
                                                                     std::string& sBibField, std::string& sLeft,
                                                                     std::int16_t iSubdivisions) {
  std::string copied;
  // Removes the first subfield with its text up to the next delimiter; with no further delimiter
  // it takes everything and empties sBibField.
  const auto takeOne = [&sBibField]() {
    const std::size_t end = subfieldEnd(sBibField, 0);
    std::string piece = sBibField.substr(0, end);
    sBibField = end == std::string::npos ? std::string() : sBibField.substr(end);
    return piece;
  };
  for (;;) {
    copied += takeOne();
    // Steps sLeft past its delimiter and code to its next delimiter. For sLeft "$aA$xB" the first
    // pass leaves "$xB" and the second finds none, so two subfields are copied. At least one
    // subfield is always taken.
    sLeft = CorrectionText::from(sLeft, 2);
    const std::size_t next = sLeft.find(kDelimiter);
    if (next == std::string::npos) break;
    sLeft.erase(0, next);
  }
  // iSubdivisions is the old key's delimiter count, the number of matched subfields. The loop
  // stops early if the field runs out.
  for (std::int16_t i = 0; i < iSubdivisions && !sBibField.empty(); ++i) takeOne();
  sReplacementHeading = copied;
}

void FendrixClassUtf8::PrivateFendrixSubdivisionOnlyEndgame(std::string& sReplacementHeading, std::string& sField,
                                                            std::int16_t& iReturnCode, const std::string& sBibField,
                                                            const std::string& sOriginal, const std::string& sTag,
                                                            const std::string& sIndicators, const std::string& sOldTag,
                                                            const std::string& sOldIndicators,
                                                            const std::string& sSavedField) {
  CorrectionRequestState& s = S();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  // A closing stop of the built heading goes before the rest is joined on, unless it ends an
  // abbreviation.
  sField = sReplacementHeading;
  if (!sBibField.empty()) {
    if (!sField.empty() && sField.back() == '.' && !endsWithAbbreviation(sField)) sField.pop_back();
    sField += sBibField;
  }
  // Each $w goes with its text. The search restarts at w because the erase pulls the next subfield
  // there.
  for (std::size_t w = sField.find(sub('w')); w != std::string::npos; w = sField.find(sub('w'), w)) {
    const std::size_t end = sField.find(kDelimiter, w + 1);
    sField.erase(w, end == std::string::npos ? std::string::npos : end - w);
  }
  sField = platform::Trim(sField);
  // The closing stop goes before the control subfields that end the field ($0, $2, $4...).
  const std::size_t controls = CorrectionEngine::TrailingControlStart(sField);
  std::string tail;
  if (controls != std::string::npos) {
    tail = sField.substr(controls);
    sField = platform::Trim(std::string_view(sField).substr(0, controls));
  }
  // A stop is added only after a letter or digit, so an end such as ")" or "." stays. For example
  // "$zFrance" becomes "$zFrance.", and then the control subfields follow.
  if (!sField.empty()) {
    const char c = sField.back();
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) sField += ".";
  }
  sField += tail;
  // Only under GeographicBothZ. The raise aborts the run and shows the field with "$" for each
  // delimiter.
  if (s.GeographicBothZ && threeZInARow(sField)) {
    std::string shown = sField;
    for (char& c : shown)
      if (c == kDelimiter) c = '$';
    platform::raise(platform::kInvalidPropertyValue, CorrectionReceiver2::kErrorSource,
                    "Three consecutive geographic subdivisions in field " + sTag + ": " + shown);
  }
  sReplacementHeading = sField;
  // sOriginal is the field as loaded, so a rebuild equal to it is neither written nor logged, and
  // iReturnCode keeps its value.
  if (sTag + sIndicators + sField == sOriginal) return;
  // Any write sets the caller's result to 0; RunSubdivisionOnlyEngine starts it at 1.
  iReturnCode = 0;
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.FldChange(sTag, sIndicators, sField);
  // The 880 partner is not rewritten here.
  if (holds(sSavedField, sub('6'))) s.LinkedFieldMissing = true;
  CorrectionReceiver2::AppendLogEntry(sOldTag, sOldIndicators, sSavedField, sTag, sIndicators, sField);
}

namespace CorrectionEngine {

std::int16_t RunSubdivisionOnlyEngine(FendrixClassUtf8& object, const std::string& oldKey,
                                      const std::string& replacement, bool mayFollow) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::int16_t count = 0;
  // The number of subfields the old key spans. It is passed as iSubdivisions to drop that many
  // matched subfields.
  for (char c : oldKey) count = static_cast<std::int16_t>(count + (c == kDelimiter));
  // Qualifier mode needs a single-$z old key and a replacement without a second subfield. For
  // example, old "$zFrance" and replacement "$zGaul" give "$gFrance" and "$gGaul".
  const bool qualifierMode = CorrectionText::startsWith(oldKey, sub('z')) &&
                             oldKey.find(kDelimiter, 1) == std::string::npos &&
                             replacement.find(kDelimiter, 2) == std::string::npos;
  const std::string oldQualifier = sub('g') + CorrectionText::from(oldKey, 2);
  const std::string newQualifier = sub('g') + CorrectionText::from(replacement, 2);
  std::int16_t result = 1;
  bool all = true;

  // Records the position before reading and normalizes a copy, so f.Text stays as loaded.
  const auto load = [&](LoadedField& f) {
    f.Position = record.FldPointer();
    record.FldLoadInfo(f.Tag, f.Indicators, f.Text);
    f.Key = f.Tag + f.Indicators + f.Text;
    std::string text = f.Text;
    f.FullKey = object.StandardFieldNormalization(text, &all);
  };

  // With no fields the result is 1.
  if (!record.FldMoveTop()) return result;
  while (record.FldMoveNext(true)) {
    const std::int16_t position = record.FldPointer();
    // A. The subfield step. `qualifierStep` is false where the step sends the walk on.
    bool qualifierStep = true;
    // The subfield step runs only on 6XX fields that fit the request's thesaurus.
    if (CorrectionText::startsWith(record.FldTag(), "6")) {
      LoadedField f;
      load(f);
      if (!FieldFitsRequestThesaurus(f.Tag, f.Indicators, f.Text)) continue;
      std::size_t p = f.FullKey.find(oldKey);
      bool counts = false;
      if (p != std::string::npos) {
        const std::string next = codeAfter(f.FullKey, p, oldKey.size());
        // A $z old key not followed by another $z skips the field entirely, step B included. So
        // only a place with a further $z after it is changed.
        if (s.ChangeOnlyIfNotWholeGeographicSubdivision && at(oldKey, 1) == "z" && next != "z") continue;
        // The match must end at a subfield. Under ChangeOnlyWholeGeographicSubdivision no $z may
        // follow it or stand anywhere before it.
        counts = endsAtSubfield(f.FullKey, p, oldKey.size());
        if (counts && s.ChangeOnlyWholeGeographicSubdivision)
          counts = next != "z" && !holds(std::string_view(f.FullKey).substr(0, p), sub('z'));
      } else if (s.OverlookSubfieldVXDifferences) {
        for (const std::string& variant : s.VxVariants) {
          const std::size_t q = f.FullKey.find(variant);
          if (q != std::string::npos && endsAtSubfield(f.FullKey, q, variant.size())) {
            p = q;
            counts = true;
            break;
          }
        }
      }
      // `left` is the comparison form before the match; its subfield count decides how much is
      // copied.
      std::string copied, rest = f.Text, left = counts ? f.FullKey.substr(0, p) : std::string();
      if (counts) object.PrivateFendrixSubdivisionOnlyCopyFieldThusFar(copied, rest, left, count);
      const std::size_t lastSubfield = copied.rfind(kDelimiter);
      // Under GeographicBothZ a match right after a $z is left alone.
      if (counts && s.GeographicBothZ && lastSubfield != std::string::npos && at(copied, lastSubfield + 1) == "z")
        counts = false;
      if (counts) {
        const std::string copiedAsFound = copied;
        std::string geographic;
        // When the replacement holds no $z but the place may follow, the $z parts leave the copied
        // part to stand after the new text.
        if (!holds(replacement, sub('z')) && mayFollow) geographic = moveGeographicPart(copied);
        std::string tag = f.Tag, text;
        record.setFldPointer(position);
        // Case 1 drops the matched subfields. Case 2 deletes the field with its partner. Case 3
        // starts the field with the new heading, recoding the copied part's first code to z (651)
        // or x (650), and takes tag positions 1 and 2 from PassNewTag unless X. Any other type
        // puts the replacement where the match stood.
        switch (s.ActionType) {
          case 1:
            text = copied + geographic;
            break;
          case 2:
            DeleteFieldWithPartner();
            CorrectionReceiver2::AppendLogEntry(f.Tag, f.Indicators, f.Text, "...", "...", "<entire field removed>");
            result = 0;
            qualifierStep = false;
            break;
          case 3:
            if (!copied.empty() && (tag == "651" || tag == "650")) copied[1] = tag == "651" ? 'z' : 'x';
            for (std::size_t i = 1; i < 3 && i < s.PassNewTag.size(); ++i)
              if (s.PassNewTag[i] != 'X') tag[i] = s.PassNewTag[i];
            // A place moved out of the copied part follows it again.
            text = s.NewHeading + copied + geographic;
            break;
          default:
            text = copied + replacement + geographic;
            break;
        }
        // A deleted field skips the rest, step B included.
        if (!qualifierStep) continue;
        std::string scratch;
        object.PrivateFendrixSubdivisionOnlyEndgame(text, scratch, result, rest, f.Key, tag, f.Indicators, f.Tag,
                                                    f.Indicators, f.Text);
        // For ActionType 0, each extension adds a field after this one. It is built from the
        // copied part as found, before places moved, plus the extension's text and the rest,
        // unless an equal field is present.
        if (s.ActionType == 0) {
          for (const MultipleExtension& rule : s.Extensions) {
            const std::string added = copiedAsFound + rule.Text + rest;
            if (FieldAlreadyPresent(f.Tag, f.Indicators, added)) continue;
            record.setFldPointer(position);
            CorrectionReceiver2::NoteRecordEdited();
            record.FldInsertAfter(f.Tag, f.Indicators, added);
            CorrectionReceiver2::AppendLogEntry(f.Tag, f.Indicators, added, "...", "...", "<new field added>");
            result = 0;
          }
        }
        // Inserts move the pointer, so it is set back before step B.
        record.setFldPointer(position);
      }
    }

    // B. The qualifier step.
    record.setFldPointer(position);
    // The tag must occur within the list text, so only those six tags pass.
    if (!qualifierStep || !qualifierMode || !holds("110 240 410 610 710 810", record.FldTag())) continue;
    LoadedField f;
    load(f);
    const std::size_t p = f.FullKey.find(oldQualifier);
    // The old $g must end at a subfield, so "$gFrance" does not match "$gFrance (Region)".
    if (p == std::string::npos || !endsAtSubfield(f.FullKey, p, oldQualifier.size())) continue;
    std::string copied, rest = f.Text, left = f.FullKey.substr(0, p);
    object.PrivateFendrixSubdivisionOnlyCopyFieldThusFar(copied, rest, left, count);
    // A comma follows the new qualifier when subfields remain after it; the rest is joined on in
    // the endgame.
    std::string text = copied + newQualifier + (rest.empty() ? "" : ",");
    std::string scratch;
    record.setFldPointer(position);
    object.PrivateFendrixSubdivisionOnlyEndgame(text, scratch, result, rest, f.Key, f.Tag, f.Indicators, f.Tag,
                                                f.Indicators, f.Text);
    record.setFldPointer(position);
  }
  // 0 once any field was changed, deleted or added; otherwise 1.
  return result;
}

}  // namespace CorrectionEngine
