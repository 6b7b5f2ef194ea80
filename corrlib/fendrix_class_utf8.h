#pragma once
// FendrixClassUtf8: the correction class of the library. It has no data of its own; every
// member works on the calling thread's CorrectionRequestState. Setters that reject a value
// raise 380 with source "Fendrix DLL".

#include <cstdint>
#include <string>

#include "corrlib/correction_request_state.h"

class FendrixClassUtf8 {
 public:
  // Construction re-initialises the request codes, the subfield finders and both answer
  // dictionaries of the thread's block, and reads the first-order subdivision list.
  FendrixClassUtf8();

  // ---- Request: headings, tags and indicators (fendrix_class_utf8_properties.cpp) ----
  std::string NewField() const { return S().NewField; }
  void setNewField(const std::string& value);
  std::string NewTag() const { return S().NewTag; }
  void setNewTag(const std::string& value);
  std::string NewIndicators() const { return S().NewIndicators; }
  void setNewIndicators(const std::string& value);
  std::string OldTag() const { return S().OldTag; }
  void setOldTag(const std::string& value);
  std::string OldIndicators() const { return S().OldIndicators; }
  void setOldIndicators(const std::string& value) { storeRaising(S().OldIndicators, value); }
  std::string OldField() const { return S().OldField; }
  void setOldField(const std::string& value);
  std::int16_t ActionType() const { return S().ActionType; }
  void setActionType(std::int16_t value);

  // ---- Request: codes (fendrix_class_utf8_properties.cpp) ----
  std::string CharacterSet() const { return S().CharacterSet; }
  void setCharacterSet(const std::string& value);
  std::string AuthorityDescCatCode() const { return S().AuthorityDescCatCode; }
  void setAuthorityDescCatCode(const std::string& value);
  std::string AuthoritySeriesCode() const { return S().AuthoritySeriesCode; }
  void setAuthoritySeriesCode(const std::string& value);
  std::string AuthoritySubjectSystemCode() const { return S().AuthoritySubjectSystemCode; }
  void setAuthoritySubjectSystemCode(const std::string& value);
  std::string OldAuthoritySubjectSystemCode() const { return S().AuthoritySubjectSystemCode; }
  void setOldAuthoritySubjectSystemCode(const std::string& value);
  std::string NewAuthoritySubjectSystemCode() const { return S().NewAuthoritySubjectSystemCode; }
  void setNewAuthoritySubjectSystemCode(const std::string& value);
  std::int16_t VoyagerMajorVersion() const { return 0; }
  void setVoyagerMajorVersion(std::int16_t) {}

  // ---- Request: geographic subdivisions and captions ----
  std::string OldGeographicSubdivision() const { return S().OldGeographicSubdivision; }
  void setOldGeographicSubdivision(const std::string& v) { storeRaising(S().OldGeographicSubdivision, v); }
  std::string NewGeographicSubdivision() const { return S().NewGeographicSubdivision; }
  void setNewGeographicSubdivision(const std::string& v);
  std::string GeographicSubdivisionsComeAfter() const { return S().GeographicSubdivisionsComeAfter; }
  void setGeographicSubdivisionsComeAfter(const std::string& v);
  std::string OldCaption() const { return S().OldCaption; }
  void setOldCaption(const std::string& v) { storeRaising(S().OldCaption, v); }
  std::string NewCaption() const { return S().NewCaption; }
  void setNewCaption(const std::string& v);

  // ---- Request: switches ----
  bool SubjectsOnly() const { return S().SubjectsOnly; }
  void setSubjectsOnly(bool v) { storeRaising(S().SubjectsOnly, v); }
  bool NonSubjectsOnly() const { return S().NonSubjectsOnly; }
  void setNonSubjectsOnly(bool v) { storeRaising(S().NonSubjectsOnly, v); }
  bool RomanizationChange() const { return S().RomanizationChange; }
  void setRomanizationChange(bool v) { storeRaising(S().RomanizationChange, v); }
  bool ChangeOnlyWholeGeographicSubdivision() const { return S().ChangeOnlyWholeGeographicSubdivision; }
  void setChangeOnlyWholeGeographicSubdivision(bool v) { storeRaising(S().ChangeOnlyWholeGeographicSubdivision, v); }
  bool GeographicSubdivisionCanFollow() const { return S().GeographicSubdivisionCanFollow; }
  void setGeographicSubdivisionCanFollow(bool v) { storeRaising(S().GeographicSubdivisionCanFollow, v); }
  bool MoveTerminalNOrPToV() const { return S().MoveTerminalNOrPToV; }
  void setMoveTerminalNOrPToV(bool v) { storeRaising(S().MoveTerminalNOrPToV, v); }
  bool TreatFormGenreAsTopical() const { return S().TreatFormGenreAsTopical; }
  void setTreatFormGenreAsTopical(bool v) { storeRaising(S().TreatFormGenreAsTopical, v); }
  bool CreateAddedEntryForDroppedMainEntry() const { return S().CreateAddedEntryForDroppedMainEntry; }
  void setCreateAddedEntryForDroppedMainEntry(bool v) { storeRaising(S().CreateAddedEntryForDroppedMainEntry, v); }
  bool PreserveVXCodingDuringChange() const { return S().PreserveVXCodingDuringChange; }
  void setPreserveVXCodingDuringChange(bool v) { storeRaising(S().PreserveVXCodingDuringChange, v); }
  // Switches the analysis does not read: no new analysis.
  bool OverlookSubfieldVXDifferences() const { return S().OverlookSubfieldVXDifferences; }
  void setOverlookSubfieldVXDifferences(bool v) { S().OverlookSubfieldVXDifferences = v; }
  bool ChangeOnlyIfNotWholeGeographicSubdivision() const { return S().ChangeOnlyIfNotWholeGeographicSubdivision; }
  void setChangeOnlyIfNotWholeGeographicSubdivision(bool v) { S().ChangeOnlyIfNotWholeGeographicSubdivision = v; }
  bool RemoveSingleSfdZKeepDoubleZ() const { return S().RemoveSingleSfdZKeepDoubleZ; }
  void setRemoveSingleSfdZKeepDoubleZ(bool v) { S().RemoveSingleSfdZKeepDoubleZ = v; }
  bool ChangeOnly651s() const { return S().ChangeOnly651s; }
  void setChangeOnly651s(bool v) { S().ChangeOnly651s = v; }
  // Only Reset writes the field; the setter does nothing.
  bool SubdivisionsCanFloat() const { return S().SubdivisionsCanFloat; }
  void setSubdivisionsCanFloat(bool) {}

  // ---- Folders ----
  std::string ValidationConfigurationFilePath() const { return S().ValidationConfigurationFilePath; }
  void setValidationConfigurationFilePath(const std::string& value);
  std::string FldOrderFolder() const { return S().FldOrderFolder; }
  void setFldOrderFolder(const std::string& value);

  // ---- Geographic-form answers (fendrix_class_utf8_answers.cpp) ----
  std::string IndirectForm() const { return S().IndirectForm; }
  void setIndirectForm(const std::string& answer);
  std::string DirectForm() const { return S().DirectForm; }
  void setDirectForm(const std::string& answer);

  // ---- Change log (fendrix_class_utf8_log.cpp) ----
  std::int16_t LogMessageCount() const { return S().Log.Count(); }
  std::int16_t LogMessageNumber() const { return S().LogMessageNumber; }
  void setLogMessageNumber(std::int16_t value);
  std::string LogMessageOldField() const;
  std::string LogMessageNewField() const;
  std::string LogMessageOldTag() const;
  std::string LogMessageNewTag() const;
  std::string LogMessageOldIndicators() const;
  std::string LogMessageNewIndicators() const;

  // ---- Volume captions and extensions (fendrix_class_utf8_lists.cpp) ----
  void AddVolumeCaptionEquivalent(const std::string& sEquivalent);
  void ClearVolumeCaptionEquivalents();
  void AddMultipleExtension(const std::string& sTag, const std::string& sIndicators, const std::string& sField);

  // ---- Request life cycle ----
  void Reset();
  std::string Version() const;

  // ---- Correction (fendrix_class_utf8_driver.cpp) ----
  std::int16_t ChangeThisRecord(std::string& sMarcRecord);
  // Comparison form of a heading; bAllSubfields null means omitted (false).
  std::string StandardFieldNormalization(std::string& sxIn, bool* bAllSubfields);

  // ---- Request analysis, search tags and comparison forms ----
  // (fendrix_class_utf8_analysis.cpp, fendrix_class_utf8_normalization.cpp)
  // On failure writes 20, 21 or 22 into iResult and leaves AnalysisNeeded set.
  void AnalyseRequest(std::int16_t& iResult);
  std::string BuildSearchTags(const std::string& sOldTag, bool bBibliographic) const;
  void BuildVxVariants(const std::string& sForm);
  bool VxOnlyDifference(const std::string& sTag, const std::string& sForm) const;

  // ---- Engine steps called through the interface ----
  std::int16_t PrivateFendrix_Special490Handling(std::int32_t& lPtr, std::string& sInField, std::int16_t& iReturnCode);
  void PrivateFendrixSubdivisionOnlyCopyFieldThusFar(std::string& sReplacementHeading, std::string& sBibField,
                                                     std::string& sLeft, std::int16_t iSubdivisions);
  void PrivateFendrixSubdivisionOnlyEndgame(std::string& sReplacementHeading, std::string& sField,
                                            std::int16_t& iReturnCode, const std::string& sBibField,
                                            const std::string& sOriginal, const std::string& sTag,
                                            const std::string& sIndicators, const std::string& sOldTag,
                                            const std::string& sOldIndicators, const std::string& sSavedField);
  std::int16_t PrivateFendrixHandleOldFloaters(std::string& sSfc, std::string& sNextSfc, std::string& sSubfield,
                                               std::string& sBibField, std::string& sSkippedSubfields,
                                               std::string& sFloatingSubfields);
  bool PFHOF_DoSubfieldCodesMatch(std::string& sSfc1, std::string& sSfc2);
  // Pattern matcher (fendrix_class_utf8_floaters.cpp). sSfc, sSubfield and sFloatingSubfields
  // belong to the member's signature only: the matcher neither reads nor writes them.
  // Whether a text condition accepts the subfield's comparison form.
  bool TokenTextMatches(const PatternToken& token, const PatternSubfield& subfield);
  // Whether a token accepts a subfield: any code, or one of its codes (and its exact text).
  bool TokenMatchesSubfield(const PatternToken& token, const PatternSubfield& subfield);

  // ---- Shared steps of the matchers (fendrix_class_utf8_engine_steps.cpp) ----
  // Takes the first subfield off the rest: its text (trimmed) and the code after it.
  void SplitNextSubfield(std::string& sRest, std::string& sText, std::string& sCode);
  // Appends the pattern's literal subfields and the matching saved subfields.
  void AppendCarriedSubfields(std::string& sField, PatternTokenList& tokens);

  // ---- Consistency after a change (fendrix_class_utf8_reconcile.cpp) ----
  // Redundant uniform titles, a duplicate of the changed field and an 830 that repeats an
  // untraced 490 (merged into a 440). Positions are field indexes; lNewPtr is the added field's,
  // or -1 for a change in place; lPtr -1 stands for the last field of the record.
  void ReconcileAfterChange(std::int32_t lPtr, std::int32_t lNewPtr, const std::string& sTag,
                            const std::string& sIndicators, const std::string& sText, const std::string& sArticle);
  // The key by which two fields count as duplicates; edits sText. bKeepSource keeps $2.
  void FieldComparisonKey(const std::string& sTag, std::string& sText, std::string& sKey, bool bKeepSource = false);
  // The 8XX deleted and the 490 made a 440 with its text, the article and the 490's ISSN.
  void MergeSeriesInto440(std::int32_t lSeriesPtr, std::int32_t lStatementPtr, const std::string& sArticle);

  // ---- Initial articles and series numbering in titles (fendrix_class_utf8_series.cpp) ----
  // Whether the first iCount octets of the title's comparison form are an initial article; the
  // raw article is appended to sArticle.
  bool TestInitialArticle(const std::string& sKey, const std::string& sTitle, std::string& sArticle,
                          std::int32_t iCount);
  // Whether the title from the 1-based key position iStart on is series numbering; the raw
  // numbering goes to sNumbering.
  bool TestSeriesNumbering(const std::string& sKey, const std::string& sTitle, std::string& sNumbering,
                           std::int32_t iStart);

 private:
  static CorrectionRequestState& S() { return CorrectionReceiver2::State(); }
  template <typename T, typename V>
  static void storeRaising(T& field, const V& value) {
    field = value;
    S().AnalysisNeeded = true;
  }
  // The engines; each records its pass in EngineCalls and runs (correction_*_engine.cpp).
  std::int16_t WholeHeadingEngine();
  std::int16_t GeographicInterpositionEngine();
  std::int16_t SubdivisionOnlyEngine(const std::string& sOldPart, const std::string& sNewPart, bool bMayFollow);
  // Tag setters' check: empty, or three digits.
  static void checkTag(const std::string& value, const char* property);
  // The checks of a text of subfields and of indicators that go into records.
  static void checkSubfieldText(const std::string& value, const char* property);
  // The request texts that go into records taken into the call's CharacterSet where they were
  // given under another (fendrix_class_utf8_driver.cpp): false, and nothing changed, when one
  // of them has a character that set cannot hold. newHeading: NewField goes into records.
  bool takeRequestTextsIntoCallSet(bool newHeading);
};
