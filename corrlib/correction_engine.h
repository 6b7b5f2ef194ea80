#pragma once
// The whole-heading engine's working values and the steps that share them: the rewriting of a
// matched field, its finishing, and the operations on linked 880 fields.

#include <cstdint>
#include <string>

class FendrixClassUtf8;

namespace CorrectionEngine {

// Working values of one run of the whole-heading engine.
struct EngineRun {
  std::string TagList;
  bool AacrOrRda = false;
  std::int16_t NothingChanged = 1;
  std::string ReplacementHeading;
  std::string RecordTitle;  // kept from field to field
};

// Working values of one matched field.
struct MatchedField {
  std::int16_t FieldPosition = -1;
  std::string FoundTag, FoundIndicators, FoundFullText;
  std::string FieldIndicators;
  std::string RestText;
  std::string FoundKey;
  std::string FoundText;
  int NonfilingCount = 0;
  std::string SeriesArticle;
  bool NameTitleMode = false;
  bool TitleFromTitleStatement = false;
  bool SeriesFieldFlag = false;
  std::string FieldTag;
  std::string CurrentCode, CurrentText, RestCode;
  std::string AccumulatedKey, WorkingOldKey, SkippedSubfields;
  // The $4 subfields (relator codes) that stood inside the matched heading: the rewritten
  // field ends with them.
  std::string PassedRelators;
  // Rewriting and finishing.
  bool SeriesStatementMade = false;
  std::string FinishedText, SplitTitle;
  bool TitleMatchesTitleStatement = false;
};

// Result of FinishMatchedField: 0 finished, 1 personal name continues, 2 qualifiers conflict,
// 3 field deleted, 4 name/title without a title to place.
std::int16_t FinishMatchedField(EngineRun& run, MatchedField& field);

// Rewrites (or deletes) a matched field and adds the extension fields.
void RewriteMatchedField(FendrixClassUtf8& object, EngineRun& run, MatchedField& field);

// The whole-heading engine: 0 when it changed the record, 1 otherwise.
std::int16_t RunWholeHeadingEngine(FendrixClassUtf8& object);

// The geographic-interposition engine: 0 when every field was examined, 24 to 27 when a
// wildcard place needs a geographic-form answer.
std::int16_t RunGeographicInterpositionEngine(FendrixClassUtf8& object);

// The subdivision-only engine: 0 when it changed a field, 1 otherwise. Raises 380 for three
// consecutive $z under GeographicBothZ.
std::int16_t RunSubdivisionOnlyEngine(FendrixClassUtf8& object, const std::string& oldKey,
                                      const std::string& replacement, bool mayFollow);

// Deletes the current field's 880 partner (renumbering the higher occurrences) when it has a
// $6, and then the field; sets LinkedFieldMissing when the partner is missing.
void DeleteFieldWithPartner();

}  // namespace CorrectionEngine

namespace CorrectionReceiver2 {

// Linked 880 fields of the current field (correction_receiver2_linked880.cpp); each keeps the
// record's field and subfield cursors.
bool DeleteLinked880();
void SetLinked880Indicators(const std::string& indicators);
// Answers whether the partner was found.
bool SetLinked880Tag(const std::string& tag);
// Carries a change of listed subfields into the partner, pairing the k-th listed subfield of
// the field with the k-th of the partner; otherwise sets LinkedFieldMissing.
void CarryChangeToLinked880(std::string& oldText);

}  // namespace CorrectionReceiver2
