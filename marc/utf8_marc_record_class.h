#pragma once
// Utf8MarcRecordClass: one MARC 21 record held as a linked list of fields, each with a linked
// list of subfields, with a field cursor and a subfield cursor, kept in the order of the
// field- and subfield-order rules of the record's format group.
//
// The implementation is split by concern into marc/utf8_marc_record_<concern>.cpp; each block
// of members below names its file. Constants shared by those files are in
// marc/utf8_marc_record_internal.h.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "charset/utf8_char_class.h"

class Utf8MarcRecordClass {
 public:
  // The correction library builds a few members in an older form; everything else is shared.
  enum class Variant { Standard, CorrectionLibrary };

  // Format groups of the order rules.
  enum FormatGroup : int { kGroupAuthority = 0, kGroupBibliographic = 1, kGroupHoldings = 2, kGroupOther = 3 };

  // Where a subfield's comparison forms come from: they are computed on first use (SfdNorm,
  // SfdNormNaco, the finds, the sorting forms) from the text and the state in force when the
  // subfield was stored, so each answer is what a computation at storage gave.
  struct NormSource {
    std::uint8_t Path = 0;  // 0 computed; 1 control field text; 2 first subfield; 3 added subfield
    bool Utf8 = false;      // IsUtf8 at storage
    char Set = 'V';         // the output set at storage (NUL: none)
    char Scheme = 'V';      // the character object's normalization scheme at storage
    char Format = 'B';      // the first subfield's nonfiling format ("A" authority, "B")
    bool HasRaw = false;    // an added subfield's untrimmed text, waiting in Norm, differs from Text
  };

  struct SfdEntry {
    std::string Code;
    std::string Text;
    mutable std::string Norm;      // read through SfdNorm and the finds
    mutable std::string NormNaco;  // read through SfdNormNaco
    mutable NormSource NormFrom;
    std::int16_t NextSfd = -1;
    std::int16_t PrevSfd = -1;
    std::int16_t OrderValue1 = 0;
    std::int16_t OrderValue2 = 0;
    std::string OrderPattern;
    bool Deleted = false;
    bool Boolean1 = false;
    bool Boolean2 = false;
    // Back to a new entry's values; the strings keep their room.
    void clear() {
      Code.clear();
      Text.clear();
      Norm.clear();
      NormNaco.clear();
      NormFrom = NormSource{};
      NextSfd = PrevSfd = -1;
      OrderValue1 = OrderValue2 = 0;
      OrderPattern.clear();
      Deleted = Boolean1 = Boolean2 = false;
    }
  };

  struct FldEntry {
    std::string Tag;
    std::string Indicators;
    bool IsControl = false;
    std::string OrderKey;
    std::string OrderKey6;
    bool Changed = false;
    bool Deleted = false;
    bool Boolean1 = false;
    bool Boolean2 = false;
    std::string DirectoryEntry;
    std::int16_t NextFld = -1;
    std::int16_t PrevFld = -1;
    std::int16_t FirstSfd = -1;
    std::int16_t LastSfd = -1;
    std::int16_t SfdAllocated = 0;
    std::int16_t SfdHigh = -1;
    std::vector<SfdEntry> Subfields;
  };

  struct FldOrderRule {
    std::string BeginTag;
    std::string EndTag;
    std::int16_t SortMethod = 0;
  };

  // Kinds of a subfield-order group.
  enum SfdGroupKind : std::int16_t { kInOrder = 0, kAnyOrderHash = 1, kLeadFirst = 2, kAnyOrderCaret = 3, kAnyOrderAt = 4 };

  struct SfdOrderGroup {
    std::int16_t Kind = kInOrder;
    std::string Codes;
  };

  struct SfdOrderPattern {
    std::string Tag;
    std::vector<SfdOrderGroup> Groups;
    std::string RepeatedCodes;
  };

  explicit Utf8MarcRecordClass(Variant variant = Variant::Standard);
  ~Utf8MarcRecordClass();
  Utf8MarcRecordClass(const Utf8MarcRecordClass&) = delete;
  Utf8MarcRecordClass& operator=(const Utf8MarcRecordClass&) = delete;

  Variant BuildVariant() const { return variant_; }
  bool IsCorrectionLibraryVariant() const { return variant_ == Variant::CorrectionLibrary; }

  // ---- Record string and loaded form (utf8_marc_record_model.cpp) ---------------------------
  bool IsMarc(const std::string& record);
  const std::string& IsMarcErrorText() const { return isMarcErrorText_; }
  const std::string& Directory() const { return directory_; }
  std::string FldDirectory() const;
  std::int16_t Fld008Length() const { return fld008Length_; }
  bool IsAuthority() const { return isAuthority_; }
  const std::string& MarcRecordFormat() const { return marcRecordFormat_; }
  const std::string& MarcRecordIn() const { return marcRecordIn_; }
  bool IsNewRecord() const { return isNewRecord_; }
  const std::string& CharacterEncodingScheme() const { return characterEncodingScheme_; }
  std::int16_t FldCount() const { return static_cast<std::int16_t>(fields_.size()); }
  // Diagnostic walk of the entries; produces no output and changes nothing.
  void DumpArray(const std::string& tags, bool includeSubfields) const;
  // Read-only view of the entries, in array order (index = order of addition).
  const std::vector<FldEntry>& FieldEntries() const { return fields_; }
  // Whether the entry's text, as FldText gives it, is text (nothing built).
  bool FieldTextEquals(std::int16_t index, std::string_view text) const;
  std::int16_t FldFirst() const { return fldFirst_; }
  std::int16_t FldLast() const { return fldLast_; }
  std::int16_t Fld008Index() const { return fld008Index_; }

  // ---- Defaults of the constructor (utf8_marc_record_model.cpp, _tables.cpp) ---------------
  const std::string& NationalAuthorityInstitutions() const { return nationalAuthorityInstitutions_; }
  // Stored in normalized form (capitals, punctuation to blanks, single blanks).
  void setNationalAuthorityInstitutions(const std::string& v) { nationalAuthorityInstitutions_ = NormString(v, true); }
  bool AustralianSubdivisionPractice() const { return australianSubdivisionPractice_; }
  void setAustralianSubdivisionPractice(bool v) { australianSubdivisionPractice_ = v; }
  const std::string& DefaultLeader() const { return defaultLeader_; }
  // The format's default 008 text with the date (today's as yymmdd when d is not 6 long).
  std::string Default008(const std::string& format, const std::string& date) const;

  // ---- Character sets ---------------------------------------------------------------------------
  // Input and output sets, whole-record retranslation, detection (utf8_marc_record_charsets.cpp).
  std::string CharacterSetIn() const;
  void setCharacterSetIn(const std::string& value);
  std::string CharacterSetOut() const { return characterSetOut_; }
  // Retranslates a present record; raises 380 for an unknown code, leaving everything as it was.
  void setCharacterSetOut(const std::string& value);
  bool IsUtf8() const { return isUtf8_; }
  bool IsUtf8Lc() const { return isUtf8Lc_; }
  bool MarcRecordTranslated() const { return marcRecordTranslated_; }
  // Detected set letter ("U", "O", "Y", "V", "X", "M"), then any illegal octets; an empty
  // argument examines the stored record.
  std::string CharacterizeCharacterSet(const std::string& sMarcRecord) const;
  // Eight-bit tables (utf8_marc_record_translation_tables.cpp): 0 M2O, 1 M2V, 2 O2M, 3 O2V,
  // 4 V2M, 5 V2O; other codes do nothing.
  void SetUpTranslation(std::int16_t translation);
  void Translate880FieldTranslateThePiece(std::string& sPiece, bool& bChanged) const;
  // OCLC screen font (utf8_marc_record_screen_font.cpp).
  std::string Marc2OclcScreenFont(const std::string& sField);
  std::string OclcScreenFont2Marc(const std::string& sField);
  // Windows-1252 text in the record's encoding (utf8_marc_record_windows1252.cpp).
  std::string MsoftAscii2Marc(const std::string& text) const;
  // Precomposed characters into base and marks (utf8_marc_record_decompose.cpp).
  std::string DecomposeUnicodeCharactersInString(const std::string& sField, bool& bChanged);
  // Whether a UTF-8 load leaves precomposed characters as they are (the per-user preference,
  // read on first use).
  bool DecompositionBypassed();
  // Source of the per-user preferences the record reads (application, section, name); null
  // means the platform's per-user store.
  using PreferenceReader = std::string (*)(std::string_view, std::string_view, std::string_view);
  void setPreferenceReader(PreferenceReader reader) { preferenceReader_ = reader; }
  // When set, a UTF-8 load and write keep U+02BE as it is instead of turning it into U+02BC
  // (off in a new object).
  bool KeepRightHalfRing() const { return keepRightHalfRing_; }
  void setKeepRightHalfRing(bool v) { keepRightHalfRing_ = v; }
  // Special characters in the record's encoding (utf8_marc_record_special_chars.cpp).
#include "marc/utf8_marc_record_special_chars.inc"
  // The record's character object.
  Utf8CharClass& CharObject() { return charObject_; }

  // ---- Normalization (comparison forms) -----------------------------------------------------
  std::string NormString(const std::string& text, bool trim);
  std::string NormalizeWholeField(const std::string& scheme, const std::string& format, const std::string& tag,
                                  const std::string& indicators, const std::string& text,
                                  std::string& subfieldsOfInterest);
  std::string ListSubfieldsForNormalization(const std::string& format, const std::string& tag) const;
  // NACO form of a raw heading: the $a form with its first comma, then the other subfields
  // except $w and the numeric ones; whatever precedes the last $a is dropped.
  std::string GenerateNacoFormFromRaw(const std::string& tag, const std::string& field);
  // Removes every zone between the nonsort marks; true when one was found.
  bool RemoveNonfilingZone(std::string& text);
  // The text without its nonfiling part (marked zones, else the indicator's count of $a).
  // The first form works on a copy of the indicators; the second also hands back the
  // indicators with the nonfiling indicator set to "0" where it applied.
  std::string RemoveNonfilingCharacters(const std::string& format, const std::string& tag,
                                        const std::string& indicators, const std::string& text);
  std::string RemoveNonfilingCharacters(const std::string& format, const std::string& tag,
                                        const std::string& indicators, const std::string& text,
                                        std::string& changedIndicators);
  const std::string& NormalizationScheme() const { return normalizationScheme_; }
  // Raises 380 for a value other than "P" or "V" and keeps the scheme in force.
  void setNormalizationScheme(const std::string& value);
  // Search key of a call number: LC/NLM ("0", "2", "L", "N"), Dewey ("1", "D"), SuDoc ("3",
  // "S"); any other type gives the upper-cased, blank-collapsed, trimmed text.
  std::string NormalizeCallNumber(const std::string& callNumber, const std::string& callNumberType);

  // ---- String helpers used by the model -----------------------------------------------------
  std::string RemoveRepeatedCharacters(const std::string& text, const std::string& what) const;
  std::string RemoveDelimiters(const std::string& text, const std::string& replacement) const;

  // ---- Character-set-aware string helpers ------------------------------------------------------
  // UTF-8 records (IsUtf8) work on whole characters through CharObject; 8-bit records on bytes.
  // Positions count octets unless a name or argument says characters.
  std::int32_t SafeLen(const std::string& sString);
  std::int32_t LengthInCharacters(const std::string& sString) { return SafeLen(sString); }
  std::string SafeMid(const std::string& sSourceString, std::int32_t lStart, std::int32_t lLengthInCharacters = -1,
                      bool bStartIsGivenInUtf8CharactersNotOctets = false);
  std::string SafeRight(const std::string& sSourceString, std::int32_t lLengthInCharacters);
  // Splices by octets in every mode; remove 0 inserts, a start past the end appends.
  std::string SafeStuff(const std::string& sOriginalText, std::int32_t lStartingPositionInOctets,
                        std::int16_t iLengthToRemoveInOctets, const std::string& sReplacementText) const;
  std::int32_t Rat(const std::string& sSourceString, const std::string& sStringToFind) const;
  std::int32_t CLCL(const std::string& sString1, const std::string& sString2);
  std::string ReplaceCharacters(const std::string& sIn, const std::string& sCharacterToRemove,
                                const std::string& sReplacementCharacter, bool bReplaceMultipleSpacesWithSingle);
  std::string SafeUCase(const std::string& sSourceString);
  std::string SafeLCase(const std::string& sSourceString);
  std::string UCaseFirstWord(const std::string& sString, bool bUppercaseAtHyphens);
  std::string LCaseFirstWord(const std::string& sString);
  // iReturnValue: -99 is left alone; any other value receives the digit's value (0-9).
  bool CharIsNumeric(const std::string& sInChar, std::int16_t& iReturnValue);
  bool CharIsAlpha(const std::string& sInChar);
  bool CharIsUpper(const std::string& sInChar);
  bool CharIsLower(const std::string& sInChar);
  bool StringIsNumeric(const std::string& sInString, const std::string& sAdditionalAllowedCharacters);
  std::string CharCategory(const std::string& sChar);
  std::string LastNondiacriticCharacter(const std::string& sMarcString);

  // ---- Loading, writing and new records (utf8_marc_record_load.cpp) -----------------------
  // Loads a record string; never raises. A rejected string leaves an empty record and the
  // reason in IsMarcErrorText.
  void setMarcRecordIn(const std::string& record);
  // The record as it now stands. Raises (source "MarcClass") for a record over 99999 octets or
  // a field over 9999 octets, which the record string cannot express.
  std::string MarcRecordOut();
  // Starts a record without a string: default leader, a 005 and the format's default 008.
  void NewRecord(const std::string& recordType, const std::string& bibliographicLevel);
  const std::string& RecordData() const { return recordData_; }
  // Whether the last load read every field its directory leads to from a sound span (one that
  // begins after a field terminator, ends in one and holds no other, in data without a record
  // terminator), the spans one after another over the whole data: its directory then has no
  // fault to name, and every data octet is in a field.
  bool LoadedSpansSound() const { return loadedSpansSound_; }

  // ---- Subfield 6, truth words, final full stop, ISBN (utf8_marc_record_small_helpers.cpp) -
  void IdentifySubfield6Pieces(const std::string& sIncomingSubfield6Text, std::string& sReturnTag,
                               std::string& sReturnSequence, std::string& sReturnSuffix) const;
  bool IsTrue(const std::string& sInput);
  // 1: the final full stop belongs to the text (or there is none); 2: it is punctuation;
  // 3: the text alone cannot tell.
  std::int16_t IsTheFullStopAtTheEndProbablyIntegral(const std::string& sHeadingOrWordToTest);
  std::string ConvertISBN10To13(const std::string& s10CharacterISBN) const;

  // ---- Leader, 008, fixed fields, format codes, local codes (utf8_marc_record_fixed.cpp) ----
  const std::string& Leader() const { return leader_; }
  void setLeader(const std::string& value);
  std::string GetLeaderValue(std::int16_t position, std::int16_t length) const;
  void ChangeLeaderValue(std::int16_t position, const std::string& value);
  std::string Get008Value(std::int16_t position, std::int16_t length) const;
  void Change008Value(std::int16_t position, const std::string& value);
  std::string GetFixedField(std::int16_t position, std::int16_t length) const;
  void ChangeFixedField(std::int16_t position, std::int16_t length, const std::string& value);
  std::string SetFormatCode(const std::string& s) const;
  bool SerialBibliographicRecord(const std::string& s) const;
  const std::string& Nuc() const { return nuc_; }
  void setNuc(const std::string& value);
  const std::string& NucSearchText() const { return nucSearchText_; }

  // ---- Order rules and order files (utf8_marc_record_order.cpp, _order_tables.cpp) ---------
  void ClearFldOrder(const std::string& format);
  void SetFldOrder(const std::string& format, const std::string& beginTag, const std::string& endTag,
                   std::int16_t method);
  void ClearSfdOrder(const std::string& format);
  void SetSfdOrder(const std::string& format, const std::string& tag, const std::string& pattern);
  const std::string& FldOrderFolder() const { return fldOrderFolder_; }
  void setFldOrderFolder(const std::string& folder);
  std::string SummarizeFieldOrderInstructions(const std::string& format) const;
  const std::string& SortingIndicatorFor653Field() const { return sortingIndicatorFor653Field_; }
  void setSortingIndicatorFor653Field(const std::string& value);
  bool IgnoreSfdOrder() const { return ignoreSfdOrder_; }
  void setIgnoreSfdOrder(bool v) { ignoreSfdOrder_ = v; }
  // Whether the order rules of the format's group wait to be completed at its next load.
  bool OrderRulesPending(const std::string& format) const {
    return (orderRulesPending_ & (1u << GroupOfFormat(format))) != 0;
  }
  static FormatGroup GroupOfFormat(const std::string& format) {
    if (format.size() != 1) return kGroupOther;
    switch (format[0]) {
      case 'A': return kGroupAuthority;
      case 'B':
      case 'D':
      case 'F':
      case 'M':
      case 'P':
      case 'S':
      case 'U': return kGroupBibliographic;
      case 'H': return kGroupHoldings;
      default: return kGroupOther;
    }
  }
  static std::int16_t SortMethodFromKeyword(const std::string& keyword);
  const std::vector<FldOrderRule>& FldOrderRules(const std::string& format) const;
  std::vector<SfdOrderPattern> SfdOrderPatterns(const std::string& format) const;
  bool Paired880(const std::string& format) const;
  bool Paired880Lc(const std::string& format) const;
  const SfdOrderPattern& CurrentSfdOrderPattern() const;
  // Parses a pattern text into its groups (no table is touched).
  static SfdOrderPattern ParseSfdOrderPattern(const std::string& tag, const std::string& pattern);

  // ---- Order keys, placement switches and flags (utf8_marc_record_keys.cpp) ----------------
  bool TestFieldOrder() const { return testFieldOrder_; }
  void setTestFieldOrder(bool v) { testFieldOrder_ = v; }
  bool TestSubfieldOrder() const { return testSubfieldOrder_; }
  void setTestSubfieldOrder(bool v) { testSubfieldOrder_ = v; }
  bool MakeNoChange() const { return makeNoChange_; }
  void setMakeNoChange(bool v) { makeNoChange_ = v; }
  bool FldsOutOfOrder() const { return fldsOutOfOrder_; }
  bool SubfieldsOutOfOrder() const { return subfieldsOutOfOrder_; }
  const std::string& FldsWithSfdsOutOfOrder() const { return fldsWithSfdsOutOfOrder_; }
  bool MarcRecordModified() const { return marcRecordModified_; }
  bool FldOrderChanged() const { return fldOrderChanged_; }
  bool SfdOrderChanged() const { return sfdOrderChanged_; }
  bool FldWasFound() const { return fldWasFound_; }
  // The order key of a field as the adders compute it (also selects the subfield pattern).
  std::string FldOrderKey(const std::string& tag, const std::string& indicators, const std::string& text);

  // ---- Field cursor, moves and finds (utf8_marc_record_cursor.cpp) --------------------------
  std::int16_t FldPointer() const { return fldPointer_; }
  void setFldPointer(std::int16_t index);
  bool FldMoveFirst(bool skipDeleted);
  bool FldMoveNext(bool skipDeleted);
  bool FldMovePrev(bool skipDeleted);
  bool FldMoveLast(bool skipDeleted);
  bool FldMoveTop();
  bool FldMoveBottom();
  bool FldFindFirst(const std::string& tags, const std::string& text);
  bool FldFindNext(const std::string& tags, const std::string& text);
  bool FldFindLast(const std::string& tags, const std::string& text);
  bool FldFindPrev(const std::string& tags, const std::string& text);
  bool FldTestFirst(const std::string& tags);
  bool FldTestNext(const std::string& tags);
  bool FldTestPrev(const std::string& tags);
  bool FldTestLast(const std::string& tags);
  // Whether an entry of the blank-separated list fits the tag, position by position, an "X" on
  // either side fitting any octet; a tag of letters fits no entry of digits and X ("1XX", "6").
  bool TagCompare(const std::string& tags, const std::string& tag, std::int16_t tagLength = 3) const;
  std::string FldNextTag() const;
  std::string FldPrevTag() const;

  // ---- Values of the current field (utf8_marc_record_cursor.cpp) ----------------------------
  std::string FldTag() const;
  std::string FldInd() const;
  std::string FldInd1() const;
  std::string FldInd2() const;
  std::string FldText() const;
  bool FldIsControl() const;
  bool FldDeleted() const;
  bool FldChanged() const;
  bool FldBoolean1() const;
  bool FldBoolean2() const;
  void FldLoadInfo(std::string& tag, std::string& indicators, std::string& text) const;
  void FldGetInfo(std::string& tag, std::string& indicators, std::string& text) const;
  std::string FldNorm();
  std::string FldNormNACO();
  std::string FldTextNormalizable() const;
  void FldLoadInfoNormalizable(std::string& tag, std::string& indicators, std::string& text) const;

  // ---- Field editing (utf8_marc_record_fields.cpp) ------------------------------------------
  void FldAdd(const std::string& tag, const std::string& indicators, const std::string& text, bool forceToFirst = false);
  void FldAddGeneric(const std::string& tag, const std::string& indicators, const std::string& text,
                     std::int16_t tagLength = 3);
  void FldInsertAfter(const std::string& tag, const std::string& indicators, const std::string& text);
  void FldInsertBefore(const std::string& tag, const std::string& indicators, const std::string& text);
  void FldChange(const std::string& tag, const std::string& indicators, const std::string& text);
  void FldReset(const std::string& tag, const std::string& indicators, const std::string& text);
  void setFldTag(const std::string& tag);
  void setFldInd(const std::string& indicators);
  void setFldInd1(const std::string& indicator);
  void setFldInd2(const std::string& indicator);
  void setFldText(const std::string& text);
  void FldDelete();
  void FldUndelete() {}
  void FldShiftUp();
  void FldShiftDown();
  void setFldChanged(bool v);
  void FldChangedClearAll();
  void setFldBoolean1(bool v);
  void setFldBoolean2(bool v);
  bool PreserveLeadingNumericSubfields() const { return preserveLeadingNumericSubfields_; }
  void setPreserveLeadingNumericSubfields(bool v) { preserveLeadingNumericSubfields_ = v; }
  void DisplayWithStack() {}
  std::int32_t CountWithStack() const { return 0; }

  // ---- Subfield cursor, finds and values (utf8_marc_record_subfields.cpp) -------------------
  std::int16_t SfdPointer() const { return sfdPointer_; }
  void setSfdPointer(std::int16_t index);
  bool SfdWasFound() const { return sfdWasFound_; }
  bool SfdMoveFirst();
  bool SfdMoveLast();
  bool SfdMoveNext();
  bool SfdMovePrev();
  bool SfdMoveTop();
  bool SfdMoveBottom();
  bool SfdFindFirst(const std::string& codes, const std::string& text);
  bool SfdFindNext(const std::string& codes, const std::string& text);
  bool SfdFindLast(const std::string& codes, const std::string& text);
  bool Sfdfindprev(const std::string& codes, const std::string& text);
  bool SfdTestFirst(const std::string& codes);
  bool SfdTestNext(const std::string& codes);
  bool SfdTestPrev(const std::string& codes);
  std::string SfdCode() const;
  std::string SfdText() const;
  std::string SfdNorm() const;
  std::string SfdNormNaco() const;
  // The first octet of SfdNorm, -1 when it is empty; the form itself is left to be computed on use.
  int SfdNormFirstOctet() const;
  bool SfdDeleted() const;
  bool SfdBoolean1() const;
  void setSfdBoolean1(bool v);
  bool Sfdboolean2() const;
  void setSfdboolean2(bool v);
  std::string SfdDelim(const std::string& code) const;
  std::string SfdMake(std::string& code, std::string& text) const;
  std::int16_t SfdMax() const;

  // ---- Subfield editing (utf8_marc_record_subfield_edit.cpp) --------------------------------
  void SfdAdd(const std::string& code, const std::string& text);
  void setSfdCode(const std::string& code);
  void setSfdText(const std::string& text);
  void SfdChange(const std::string& code, const std::string& text);
  void SfdDelete();
  // Marks the current subfield deleted, as SfdDelete does but without marking the field changed
  // or the 245 $h rule: no edit of the record object takes a deletion back.
  void SfdUndelete();
  void SfdShiftLeft();
  void SfdShiftRight();
  void SfdInsertBefore(const std::string& code, const std::string& text);
  void SfdInsertAfter(const std::string& code, const std::string& text);

  // ---- Readable renderings, labels and record rules --------------------------------------------
  // (utf8_marc_record_windows_text.cpp, _diacritic_labels.cpp, _record_tests.cpp,
  // _series_policies.cpp, _national_authority.cpp, _places.cpp, _standard_numbers.cpp,
  // _numbering_patterns.cpp)
  // Readable Windows-1252 (flavours 1, 9) or Latin-1 UTF-8 text of a field or subfield text.
  std::string Marc2MsoftAscii(std::string sIn, const std::int32_t& sFlavor);
  std::string TranslateDiacriticsIntoLabels(const std::string& sText);
  // Findings are lines beginning with the tag, joined by CR LF; true when there is any.
  bool TestRecordForEmptySubfields(std::string& sReturnMessages);
  bool TestRecordForLeadingSubfield(std::string& sReturnMessages) const;
  bool TestRecordForBlankSubfieldCodes(std::string& sReturnMessages) const;
  // Tag lists of the empty-subfield test; "*" (stored empty) means every data field.
  std::string FieldsToTestForEmptySubfieldsAuth() const;
  void setFieldsToTestForEmptySubfieldsAuth(const std::string& value);
  std::string FieldsToTestForEmptySubfieldsBib() const;
  void setFieldsToTestForEmptySubfieldsBib(const std::string& value);
  std::string FieldsToTestForEmptySubfieldsHold() const;
  void setFieldsToTestForEmptySubfieldsHold(const std::string& value);
  // Series practices of a series authority record (642, 644, 645, 646) by source.
  std::string SeriesNumberingPatternDlc(std::int32_t& lReturnFieldPointer);
  std::string SeriesAnalysisPolicyDlc(std::int32_t& lReturnFieldPointer);
  std::string SeriesTracingPolicyDlc(std::int32_t& lReturnFieldPointer);
  std::string SeriesClassificationPolicyDlc(std::int32_t& lReturnFieldPointer);
  std::string SeriesNumberingPatternDpcc(std::int32_t& lReturnFieldPointer);
  std::string SeriesAnalysisPolicyDpcc(std::int32_t& lReturnFieldPointer);
  std::string SeriesTracingPolicyDpcc(std::int32_t& lReturnFieldPointer);
  std::string SeriesClassificationPolicyDpcc(std::int32_t& lReturnFieldPointer);
  std::string SeriesNumberingPatternLocal(std::int32_t& lReturnFieldPointer);
  std::string SeriesAnalysisPolicyLocal(std::int32_t& lReturnFieldPointer);
  std::string SeriesTracingPolicyLocal(std::int32_t& lReturnFieldPointer);
  std::string SeriesClassificationPolicyLocal(std::int32_t& lReturnFieldPointer);
  bool NationalAuthorityRecord(std::string& sReturnedAuthorityStandardNumber);
  // Place names: indirect subdivision form of a geographic heading.
  std::string IndirectSubdivisionForm(const std::string& sHeading);
  bool IndirectSubdivisionFormIsJurisdiction(const std::string& sIn) const;
  void ExpandPlaceAbbreviation(std::string& sZ2, const std::string& sOldField, std::string& sField);
  // Standard numbers and the holdings call-number test.
  std::string NormalizeStandardNumber(const std::string& sStandardNumberTag, const std::string& sStandardNumberText);
  bool CheckISXN(const std::string& sIsbnOrIssn) const;
  std::string ConvertISBN13To10(const std::string& s13CharacterISBN) const;
  bool TestForCallNumber(const std::string& sIndicators, const std::string& sField, const std::string& sTnp);
  // Shapes of series numbering: every number one "0".
  std::string ReduceSeriesNumberingToPattern1(const std::string& sSeriesNumbering);
  std::string ReduceSeriesNumberingToPattern2(const std::string& sSeriesNumbering);

  // ---- MARC-8 <-> UTF-8 translation of fields and texts -----------------------------------------
  // (utf8_marc_record_marc8_to_utf8.cpp, utf8_marc_record_utf8_to_marc8.cpp). The flags are set,
  // never cleared (TranslateMarc2Utf8Text clears bChanged for an empty text).
  // One field into UTF-8: escapes, combining marks after their base, references; may lower the
  // nonfiling indicator.
  void TranslateMarc2Utf8OneField(const std::string& sMarcRecordFormat, const std::string& sTag,
                                  std::string& sIndicators, std::string& sField, bool& bChanged, bool& bError);
  // One piece in the given G0 and G1 designations.
  void TranslateMarc2Utf8Text(std::string& sMarc8CharacterSetCode0, std::string& sMarc8CharacterSetCode1,
                              const std::string& sTag, std::string& sText, bool& bChanged, bool& bError);
  // Normalizes the designation of the escape at 1-based iEscape of sWork; sWork keeps the text
  // after the escape sequence.
  void TranslateMarc2Utf8OneFieldFindBreakAdjustCode(std::string& sNextCharacterSet, std::int16_t iEscape,
                                                     std::string& sWork) const;
  // Right-to-left marks (and the embedded date of a field linked to 260) of an 880 UTF-8 field.
  std::string TranslateMarc2Utf8OneFieldLcPattern(const std::string& sTag, const std::string& sOut) const;
  void TranslateMarc2Utf8OneField_Save(const std::string&, const std::string&, std::string&, std::string&, bool&,
                                       bool&) {}
  void TranslateMarc2Utf8OneFieldFindBreak_Save(std::string&, std::string&, std::string&, std::string&) {}
  // One field into MARC-8 (the output set's variant); sText is always rewritten. The set codes
  // of an 880 field are added to sMarc8CharacterSetCodes (" c " each, once).
  void TranslateUtf82MarcOneField(std::string& sMarc8CharacterSetCodes, const std::string& sTag, std::string& sText,
                                  bool& bChanged, bool& bError);
  // Escape final of a short set code ("6" gives "(N"); another code comes back as it is.
  static std::string TranslateUtf82MarcShortCodeToLong(const std::string& sShortCharacterSetCode);
  bool Utf8TextContainsOnlyMarc8Characters(const std::string& sIn);
  // Pairs of hexadecimal digits decoded, one character a pair ("0" put in front of an odd text).
  std::string Hex2CharString(const std::string& sIn) const;
  void TranslateUtf8Text2Marc(const std::string&, const std::string&) {}

  // ---- XML renderings and character entity references (marc/xml/) ---------------------------
  // One document in form 0 MARCXML, 1 and 3 MODS (MADS for an authority record), 2 Dublin Core
  // in RDF, 4 OAI Dublin Core, 5 MODS for an image collection; "" for another form or format.
  // The record, its character sets and both cursors are as before on every exit, octet for
  // octet; "" when no record is loaded, and form 0 gives "" for a record that MARCXML cannot
  // hold (a leader, indicator or subfield code outside its patterns)
  // (utf8_marc_record_xml_out.cpp).
  std::string XMLRecordOut(const std::int32_t& form);
  // The fields the last call's document left out because MARCXML holds no such field (a tag of
  // mixed case, a control field of letters), in list order: "field TAG left out: why" each.
  const std::vector<std::string>& XmlFieldsLeftOut() const { return xmlFieldsLeftOut_; }
  // Element helpers (utf8_marc_record_xml_helpers.cpp). AddQuotes escapes its text.
  std::string AddQuotes(const std::string& text) const;
  std::string XmlTags(const std::string& specification, const std::string& text) const;
  std::string XmlConditionText(const std::string& text) const;
  // Character references back into UTF-8 characters; only in UTF-8 output mode
  // (utf8_marc_record_xml_entities.cpp).
  std::string XmlUnconditionText(std::string sText, bool bTranslateUnknownAmpsersandNotations);
  static std::int32_t LesserNonZero(std::int32_t lNumeral1, std::int32_t lNumeral2);
  // MODS name assemblers: append a "name" of the current field after sPrefix; nothing for a
  // field without $a (utf8_marc_record_xml_mods_titles.cpp).
  void XmlModsAssembleNamePersonal(std::string& sOut, const std::string& sRole, const std::string& sType,
                                   const std::string& sPrefix, std::string& sAuthority);
  void XmlModsAssembleNameCorporate(std::string& sOut, const std::string& sRole, const std::string& sType,
                                    const std::string& sPrefix, std::string& sAuthority);
  void XmlModsAssembleNameConference(std::string& sOut, const std::string& sRole, const std::string& sType,
                                     const std::string& sPrefix, std::string& sAuthority);
  void XmlModsAssembleNameGeneric(std::string& sOut, const std::string& sNameParts, const std::string& sType,
                                  const std::string& sRole, const std::string& sPrefix, std::string& sAuthority);
  // Genre terms of the coded values, one line each after sPrefix; returns sOut
  // (utf8_marc_record_xml_mods_genre.cpp).
  std::string XmlRecordOutGenreSection(std::string& sOut, const std::string& sPrefix);
  // Base URL of the "Handle" identifiers of MODS: resolver, handle prefix and path prefix. Until
  // set, the setting HandleBaseUrl of section [XmlExport] in CorvexBasic.INI (empty default).
  std::string HandleBaseUrl();
  void setHandleBaseUrl(const std::string& v) {
    handleBaseUrl_ = v;
    handleBaseUrlSet_ = true;
  }

 private:
  friend struct Utf8MarcRecordXmlTestAccess;
  // One call of XMLRecordOut: the document and the image-collection switch.
  struct XmlOut {
    std::string Text;
    bool ImageCollection = false;
    bool Refused = false;  // the form cannot hold the record: no document
  };
  static constexpr std::string_view kXmlLevel2 = "\r\n\t\t";
  static constexpr std::string_view kXmlLevel3 = "\r\n\t\t\t";
  static constexpr std::string_view kXmlThreeTabs = "\t\t\t";
  std::string XmlElementFromSubfields(std::string sElement, std::int16_t iNonfilingCount, const std::string& sTake,
                                      const std::string& sStop, const std::string& sSeparator, bool bTrim,
                                      bool bDropDisplayLabel);
  void XmlDeclaration(XmlOut& out) const;
  // The record state a rendering may change (a whole-record translation, the subfield texts
  // that MODS cuts at a tab), taken before it and put back after it.
  struct RecordSnapshot;
  void takeRecordSnapshot(RecordSnapshot& s) const;
  void restoreRecordSnapshot(RecordSnapshot& s);
  void XmlRecordOutMarcXml(XmlOut& out);
  // The other forms (utf8_marc_record_xml_mods.cpp, _mads.cpp, _dublin_core.cpp).
  void XmlRecordOutMods(XmlOut& out);
  void XmlRecordOutMads(XmlOut& out);
  void XmlRecordOutDublinCore(XmlOut& out, bool oai);
  // MODS sections in their order (utf8_marc_record_xml_mods_*.cpp).
  void XmlModsTitles(XmlOut& out);
  void XmlModsNames(XmlOut& out);
  void XmlModsTypeOfResource(XmlOut& out);
  void XmlModsGenres655(XmlOut& out);
  void XmlModsOriginInfo(XmlOut& out);
  void XmlModsLanguages(XmlOut& out);
  void XmlModsPhysicalDescription(XmlOut& out);
  void XmlModsAbstractsContentsAudience(XmlOut& out);
  void XmlModsNotesAndSubjects(XmlOut& out);
  void XmlModsCodedSubjectsAndClassification(XmlOut& out);
  void XmlModsRelatedItems(XmlOut& out);
  void XmlModsIdentifiersLocationRecordInfo(XmlOut& out);
  // The "recordInfo" element after the level-2 prefix, shared by MODS and MADS (whose children
  // are MODS elements, named with prefix); the image collection adds the cataloguing language
  // "eng" when the 040 has no $b.
  std::string XmlRecordInfo(bool imageCollection, const std::string& prefix);
  // Subject of the current field (heading and subdivisions, no enclosing element) for MADS; ""
  // for a tag it does not handle (utf8_marc_record_xml_mods_subjects.cpp).
  std::string XmlModsAssembleSubject(const std::string& sAuthority);
  std::string handleBaseUrl_;
  bool handleBaseUrlSet_ = false;
  std::vector<std::string> xmlFieldsLeftOut_;

 public:
  // ---- Field-text helpers (utf8_marc_record_field_text.cpp) -------------------------------------
  // Positions count octets from 1; an empty text to search for or step over finds nothing.
  std::string AddSpacesAroundDelimiters(const std::string& sInputMarcString) const;
  std::string RemoveSpacesAroundDelimiters(const std::string& sText) const;
  std::string RemoveSpaces(const std::string& sText) const;
  // Exactly iFinishedLengthInOctets octets: padded on the left or cut on the left.
  std::string LeftPad(const std::string& sIn, std::int16_t iFinishedLengthInOctets,
                      const std::string& sPaddingCharacter) const;
  // Position where the found subfield's text begins (pass it back to find the next), 0 if none.
  std::int32_t ExtractSubfield(const std::string& sOriginalField, const std::string& sSubfieldCodeWithoutDelimiter,
                               std::string& sReturnedSubfieldText, std::int32_t lStartingPosition) const;
  std::string RemoveLeadingCharacter(const std::string& sOriginalString, const std::string& sCharacterToRemove) const;
  std::string RemoveTrailingCharacter(const std::string& sOriginalString, const std::string& sCharacterToRemove) const;
  std::int32_t RatExtended(const std::string& sSourceString, const std::string& sStringToFind,
                           int ComparisonType = 0) const;

  // ---- Filing forms of series numbers ------------------------------------------------------------
  // (utf8_marc_record_series_numbers.cpp, _series_captions.cpp, _series_title.cpp). Modes 1 to 4
  // of growing depth; any other mode gives "". Tables are built once, in the output encoding of
  // the first call of mode 3 or 4.
  std::string NormalizeSeriesNumberForSorting(std::int16_t NormalizationMode, std::string sOriginalHeading,
                                              std::string sHeading, std::string sSeriesSubfieldV);

 private:
  // ---- Filing forms of series numbers: internals ----
  friend struct Utf8MarcRecordSeriesTestAccess;
  // What a walk of FirstNormalizedWord found from a blank on, counted from the end of the text;
  // valid while the text from there on stays as it was.
  // Also the comparison forms of the last blank-bounded stretch that LastNormalizedWords
  // normalized, unit by unit, valid while the text before its end stays as it was.
  struct StretchForms {
    struct Unit {
      std::size_t start;       // in the text
      std::size_t formsStart;  // in forms
      bool greek;
      bool g0Ascii;
    };
    const char* base = nullptr;
    std::size_t from = 0;
    std::size_t end = 0;
    std::string forms;
    std::vector<Unit> units;
  };
  struct NormalizedWordMemo {
    bool valid = false;
    std::size_t fromEnd = 0;
    std::string word;
    StretchForms stretch;
  };
  // No listed word is longer; a longer word is handed back cut to one octet more.
  static constexpr std::size_t kLongestListedWord = 64;
  std::string BuildSeriesNumberSortingForm(const std::string& sOriginalHeading, const std::string& sHeading,
                                           const std::string& sSeriesSubfieldV);
  std::string PadNumbersForSorting(const std::string& text);
  std::string SeriesNumberWithoutCaption(const std::string& text);
  void InitializeSeriesNumberTables();
  std::string ReplaceNumberingSpecialCharacter(const std::string& text, const std::string& special);
  std::string ReplaceNumberingSpecialCharacterSingle(const std::string& text, const std::string& special);
  // The character scan of mode 4 (case, brackets, hyphens, digits after superscripts).
  std::string ScanNumberingCharacters(const std::string& text);
  void AppendPieceSortingForm(std::string& result, const std::string& piece, const std::string& separatorAfter,
                              const std::string& separatorBefore, bool lastPiece);
  static void AppendNumberSortingForm(std::string& result, std::string& number);
  std::string RemoveOrdinalSuffixes(const std::string& piece, bool lastPiece) const;
  static bool OrdinalContextIsSeriesWord(std::string_view written, std::string_view rest);
  static bool TextHasDigit(std::string_view text);
  static bool RestHasDigit(std::string_view text);
  std::string RemoveChapterCaption(const std::string& text) const;
  std::string SeparateVolumeLetter(const std::string& text, bool bothPasses);
  bool WordAfterVolumeLetterIsRoman(const std::string& text);
  std::string SeparateCaptionLetters(const std::string& letters, const std::string& text, bool upperCaseFirst);
  bool CaptionLetterIsInPhrase(std::int32_t position, const std::string& text, std::string_view listA,
                               std::string_view listB, NormalizedWordMemo* memo = nullptr);
  std::string AbbreviateSeriesCaptions(const std::string& text, bool keepWords);
  void AppendCaptionSortingForm(std::string& result, std::string& caption, bool slash, bool emitted, bool wholeCaption,
                                bool& pendingSeries, bool& counterState);
  void RemoveSeriesTitleFromNumbering(const std::string& sOriginalHeading, const std::string& sHeading,
                                      std::string& form);
  // First and last word of the normalized form of a text, normalizing only the blank-bounded
  // stretches needed.
  std::string FirstNormalizedWord(std::string_view text, NormalizedWordMemo* memo = nullptr);
  std::string LastNormalizedWord(std::string_view text, NormalizedWordMemo* memo = nullptr);
  std::vector<std::string> LastNormalizedWords(std::string_view text, std::size_t count,
                                               NormalizedWordMemo* memo = nullptr);
  void StretchFormsBefore(std::string_view text, std::size_t to, NormalizedWordMemo& memo);
  bool seriesNumberTablesBuilt_ = false;
  std::string numberingPunctuation_;
  std::string captionWordList_;
  std::string numberingSeparator_;
  std::string superscriptDigitString_;
  std::string subscriptDigitString_;
  std::vector<std::string> superscriptSubscriptDigitForms_;
  bool captionAbbreviationTableBuilt_ = false;
  std::string captionAbbreviationTable_;

 public:
  // ---- Field conversions, filing forms of fields and subfields, dates, chronological ---------
  // subdivisions, Roman numerals (utf8_marc_record_field_conversions.cpp, _filing_forms.cpp,
  // _dates.cpp, _roman.cpp). Filing forms compare as plain byte strings; none raises an error.
  // 533 $7 data (with or without delimiter and code) as 539 subfields a-g; "" when none is made.
  std::string Convert533Sfd7To539(const std::string& s533Subfield7) const;
  // 539 subfield text as the 15 characters of 533 $7.
  std::string Convert539To533Sfd7(const std::string& sWhole539Field) const;
  // Adds a bracketed $h to the current field, moving the anchor's trailing punctuation onto it.
  void FldInsertSubfieldH(const std::string& sSubfieldHText);
  // UTF-8 records only, and not in the correction library's build: strips the text whose
  // normalized form is sTextToRemove from the front of sTextFromWhichToRemove.
  bool RemoveTextFromFront(const std::string& sTextToRemove, std::string& sTextFromWhichToRemove,
                           bool bRemoveAdditionalNulls);
  std::string FldSortingForm(bool bIncludeRedundantSubfieldC);
  std::string SfdSortingForm(bool bSubfieldComesFromPersonalNameHeading);
  std::string SfdSortingFormD(const std::string& sSfdText);
  std::string SfdSortingFormDExtension(const std::string& sMonthAndDay);
  std::string SfdSortingFormY(const std::string& sSfdText);
  // Raises 6 (overflow) for a sum beyond 32 bits.
  std::int32_t RomanNumberValue(const std::string& sNormalizedPutativeRomanNumeral) const;
  bool IsThisARomanNumeral(const std::string& sPotentialRomanNumeral) const;
  std::string FindDateInString(const std::string& sText) const;

  // ---- Display encodings (marc/display/utf8_marc_record_display_*.cpp) -----------------------
  // They read only the mode and the output set (and, for RTF of 8-bit text, the current field's
  // tag and indicators); the combining-mark queue is empty before and after each call.
  // Hexadecimal notation: the delimiter as "|", octets outside plain text as "\&H" and two digits.
  std::string Marc2HexDisplay(const std::string& sField);
  std::string HexDisplay2Marc(const std::string& sField) const;
  // RTF body text (the delimiter as U+2021, non-ASCII as "\u" escapes), optionally a document.
  // Raises 6 when twice the font size does not fit 16 bits (wrapper only).
  std::string TranslateMarc2RTF(const std::string& sIn, bool bIncludeRtfWrapper, std::int16_t iFontSizeForRtfInPoints);
  std::string TranslateRTF2Marc(const std::string& sIn);
  // Subject-proposal notation ("$" codes, "{(}label{)}") and plain text of a field text.
  std::string Marc2SacoProposal(const std::string& sIn);
  std::string Marc2PlainText(const std::string& sIn);
  // "<-label->" back to the characters TranslateDiacriticsIntoLabels labelled.
  std::string TranslateLabelsIntoDiacritics(const std::string& sText);

  // ---- Field and record display (marc/display/utf8_marc_record_display_*.cpp) ---------------
  // Text of the current field limited to subfield codes ("" include: digits and lower-case
  // letters); a control field gives its data. Moves no cursor.
  std::string FldTextWithOnlyCertainSubfields(const std::string& sSubfieldsToInclude,
                                              const std::string& sSubfieldsToExclude) const;
  // The current field in output style 0-14 (others ""); styles 4, 13 and 14 leave no current
  // subfield. The wrapper and size matter for styles 10-14 only.
  std::string FldTextFormatted(std::int32_t iOutput, bool bIncludeRtfWrapper, std::int16_t iRtfFontSizeInPoints,
                               const std::string& sSubfieldsToInclude, const std::string& sSubfieldsToExclude);
  // The current subfield in output style 0-9 (others ""); "" in the subfield top state.
  std::string SfdTextFormatted(const std::int32_t& iOutput);
  // The record as display text: a head (leader line for output 3, else the labelled fixed-field
  // block of style iFixedFieldFormat 0-2), then one line per field. The field cursor is kept.
  // In RTF mode (outputs 10, 11, 13, 14 with the wrapper) a size beyond 327 points raises 6.
  std::string TextFormatted(std::int32_t iOutput, std::int32_t iFixedFieldFormat, const std::string& sTagList,
                            const bool& bIncludeRtfWrapper, std::int16_t iRtfFontSizeInPoints);
  // One line broken to the printer's width (platform/printer.h), continuation lines indented.
  std::string BreakLongLinesForPrinter(const std::string& sIn);
  // The raw display: TextFormatted in output 3.
  std::string TextRaw();

 private:
  // ---- Display encodings: internals ----
  // UTF-8 text in the single-byte Voyager set, characters of other scripts left out.
  std::string Utf8TextInVoyagerBytes(std::string_view text);
  // Reading 0 Voyager, 1 ANSEL, as the mode and output set choose.
  int DisplayByteReading() const;
  // Field display steps: the proposal notation of the whole field (style 4) and the normalized
  // subfield forms (styles 13, 14); both walk the subfield cursor past the last subfield.
  std::string FldTextProposal();
  std::string FldTextNormalizedForms(bool naco, const std::string& sSubfieldsToInclude,
                                     const std::string& sSubfieldsToExclude);
  // The labelled fixed-field block of label style 0, 1 or 2 ("" for another style).
  std::string FixedFieldBlock(std::int32_t style, const std::string& leader, const std::string& format,
                              std::string_view prepared008, std::string_view lineEnd, bool rtf) const;
  friend struct Utf8MarcRecordDisplayTestAccess;

 public:

 private:
  // ---- Field conversions, filing forms, dates, Roman numerals: internals ----
  friend struct Utf8MarcRecordFilingTestAccess;
  void TakeCaptionFromFront(std::string& sText, std::string& sCaption, bool& bSlashBeforeDigit);
  void TakeNumbersFromFront(std::string& sText, std::string& sNumbers, bool bWideColumns, bool bEndMark,
                            std::string& sDigits);
  void SfdSortingFormEra(std::string& sText, bool& bBc, bool& bAd) const;
  std::string SfdSortingFormClean(const std::string& sText) const;
  bool IsThisAMonth(const std::string& sText, std::string& sMonthNumber);
  // 0 no decision, 1 sText is the form, 2 sText is a range "start-end"; lLastBlank is 1-based.
  std::int16_t SfdSortingFormYPhrase(std::string& sText, std::int32_t lLastBlank, bool& bBc, bool& bAd);
  bool YearFollowsTo(const std::string& sText, std::int32_t lPosition) const;
  static std::string RomanThousands(std::int32_t v);
  static std::string RomanHundreds(std::int32_t v);
  static std::string RomanHundredsAdditive(std::int32_t v);
  static std::string RomanTens(std::int32_t v);
  static std::string RomanTensAdditive(std::int32_t v);
  static std::string RomanUnits(std::int32_t v);
  static std::string RomanUnitsAdditive(std::int32_t v);

 private:
  friend struct Utf8MarcRecordClassTestAccess;

  struct GroupRules {
    std::vector<FldOrderRule> rules;
    std::vector<std::shared_ptr<const SfdOrderPattern>> patterns;
    std::unordered_map<std::string, std::size_t> patternIndex;
  };

  // Tables (utf8_marc_record_tables.cpp).
  void BuildTables();
  // Order rules (utf8_marc_record_order.cpp).
  GroupRules& groupRules(const std::string& format) { return groups_[GroupOfFormat(format)]; }
  const GroupRules& groupRules(const std::string& format) const { return groups_[GroupOfFormat(format)]; }
  int pairedFlagSlot(const std::string& format) const;
  void SelectSfdOrderPattern(const std::string& tag);
  void EndFldOrderWithGeneric(const std::string& format);
  void CompleteSfdOrderPatterns(const std::string& format);
  void SetDefaultFldOrderA();
  void SetDefaultFldOrderB();
  void SetDefaultFldOrderH();
  void SetDefaultFldOrderOther();
  void SetDefaultSfdOrderA();
  void SetDefaultSfdOrderB();
  void SetDefaultSfdOrderH();
  void SetDefaultSfdOrderOther();
  void SetDefaultOrders();
  void SetDefaultFldOrderFor(const std::string& format);
  void SetDefaultSfdOrderFor(const std::string& format);
  void LoadFldOrderFile(const std::string& format, const std::string& path);
  void LoadSfdOrderFile(const std::string& format, const std::string& path);
  std::string FormatFldOrderRules(const std::vector<FldOrderRule>& rules) const;
  // The order-rule step of a load: completes or installs the rules of the format's group.
  void MakeOrderRulesReady(const std::string& format);
  // The field-order half of it, as a new record uses it.
  void MakeFieldOrderReady(const std::string& format);

  // Loading and writing (utf8_marc_record_load.cpp). convertTo names the output set of a
  // converting load (utf8_marc_record_load_conversion.cpp), null for a load in the input set.
  void ParseDirectory(const std::string* convertTo);
  // The output-set state of a converting load: the input set's, saved, and UTF-8's; scratch texts.
  struct LoadConversion {
    bool active = false;
    std::string inputSet;
    bool inputUtf8 = false;
    bool inputUtf8Lc = false;
    bool utf8Lc = false;
    std::string text;
    std::string converted;
    std::string codes;
    std::string convertedCodes;
    std::string linkedTag;  // the tag a linked field is stored under
  };
  // Stores a data field converted when that stores what the load and the retranslation store,
  // or as it is when the retranslation would change nothing; false leaves the field to FldAdd.
  bool AddFieldConverting(LoadConversion& c, const std::string& tag, std::string_view indicators,
                          std::string_view body);
  void UseLoadOutputSet(const LoadConversion& c, bool converted);
  void markConvertedAtLoad();
  // Fields the load stored converted (by index), skipped by the retranslation that ends the load.
  std::vector<bool> convertedAtLoad_;
  bool translatedAtLoad_ = false;
  bool convertAtLoad_ = true;  // off: every field is retranslated after the load (tests compare)
  // TranslateMarc2Utf8OneField reading the text in place: false when the text reads as itself
  // and no result is built; otherwise the translated text is in xlatResult_. checkPlain false:
  // the caller found that it does not (a text that does would be built as itself).
  bool marc2Utf8FieldResult(const std::string& format, const std::string& tag, std::string& indicators,
                            std::string_view text, bool& changed, bool& error, bool checkPlain = true);
  // The load's field strings, kept so their room serves every load.
  std::string loadTag_;
  std::string loadIndicators_;
  std::string loadText_;
  std::string loadJoined_;  // a field's text with a terminator inside it left out
  std::string WriteRecordString(bool checkLimits);
  // The written length of each field and the record being written, kept so their room serves
  // every write (grown, never emptied: the record is copied out of it).
  std::vector<std::size_t> writeLengths_;
  std::string writeRoom_;
  // The state a write leaves (leader 20-23, the cursor), without building the string.
  void TakeRecordAsWritten();
  void TakeLeaderAsWritten();

  // Keys (utf8_marc_record_keys.cpp).
  void fieldOrderRule(const std::string& tag, std::int16_t& position, std::int16_t& method);
  // Whether the order key of a field with this tag and indicators may read its text: a rule that
  // reads subfields, or the linkage part of a linked ($6) field.
  bool orderKeyReadsText(const std::string& tag, const std::string& indicators, bool linked);
  std::string FldOrderKeyForRule(std::int16_t position, std::int16_t method, const std::string& tag,
                                 const std::string& indicators, const std::string& text);
  std::int16_t SfdOrderTest(std::int16_t subject);
  void CheckRecordModified();
  static void splitKey(const std::string& key, std::string& k, std::string& s);

  // Cursor helpers.
  bool hasField() const { return fldPointer_ >= 0 && fldPointer_ < FldCount(); }
  FldEntry& cur() { return fields_[static_cast<std::size_t>(fldPointer_)]; }
  const FldEntry& cur() const { return fields_[static_cast<std::size_t>(fldPointer_)]; }
  bool hasSubfield() const;
  SfdEntry& curSfd() { return cur().Subfields[static_cast<std::size_t>(sfdPointer_)]; }
  const SfdEntry& curSfd() const { return cur().Subfields[static_cast<std::size_t>(sfdPointer_)]; }
  std::int16_t NextFieldIndex() const;
  void PrevFieldIndex(std::int16_t& index) const;
  std::int16_t NextSubfieldIndex() const;
  std::int16_t PrevSubfieldIndex() const;
  void clearArmed();
  bool fieldMatchesFind(bool applyText);
  bool fieldTest(bool (Utf8MarcRecordClass::*find)(const std::string&, const std::string&), const std::string& tags);
  std::string fieldText(const FldEntry& f) const;
  // Appends the text fieldText gives; false (and nothing appended) when it is empty.
  bool appendFieldText(std::string& out, const FldEntry& f) const;
  std::string collapseTags(const std::string& tags) const;

  // Field editing helpers.
  void ReplaceCurrentField(const std::string& tag, const std::string& indicators, const std::string& text);
  void unlinkField(std::int16_t i);
  void linkBefore(std::int16_t i, std::int16_t p);
  void linkAfter(std::int16_t i, std::int16_t p);
  // FldAdd with the order key of the field when it is known (null: computed). textInPlace: text
  // is the caller's own, no part of the record, and is split where it is when it needs no change.
  void fieldAdd(const std::string& tag, const std::string& indicators, const std::string& text, bool forceToFirst,
                const std::string* key, bool textInPlace = false);
  // Places an added field by its keys: at the end of the list, then by the walk its keys choose.
  void placeAddedField(std::int16_t added, bool forceToFirst, bool paired);
  // The keys of the field's text as stored, where they may differ from those of the text keyed
  // (the split trims, drops or moves subfields): true when the field took other keys.
  bool rekeyFromStoredText(std::int16_t field, const std::string& indicators, std::string_view keyed);
  // Takes the field out of the list and places it again by its keys.
  void placeAgain(std::int16_t field, bool forceToFirst, bool paired);
  // Appends an empty entry with subfield storage from the pool; returns its index.
  std::int16_t appendEntry();
  bool fieldInsert(bool after, const std::string& tag, const std::string& indicators, const std::string& text);
  void noteOrderKey(const std::string& k);
  void noteLoadPlacement(std::int16_t added);
  // Places a linked field of a load (key k, link part s) as the placement walk would, by lookup;
  // false where the lookup cannot tell.
  bool placeLinkedByLookup(std::int16_t added, const std::string& k, const std::string& s);
  // Empties the field list (entries, ends, 008 index, cursor) as a load or a new record does.
  void ClearFieldList();

  // Subfield editing helpers.
  void SplitFieldIntoSubfields(std::int16_t field, std::string_view text);
  // SfdAdd over views (the split adds the subfields of a text where it lies).
  void subfieldAdd(std::string_view code, std::string_view text);
  void FindSfdOrderGroup(std::string_view code, bool afterT, std::int16_t& position, std::int16_t& kind,
                         std::string& codes) const;
  // Group of each one-octet subfield code under a pattern (-1: none): the first group holding
  // it, and under the $t rule the first group holding it and "t", else the last holding it.
  struct SfdCodeGroups {
    std::shared_ptr<const SfdOrderPattern> pattern;
    std::array<std::int16_t, 256> first{};
    std::array<std::int16_t, 256> withT{};
  };
  const SfdCodeGroups& sfdCodeGroups(const std::shared_ptr<const SfdOrderPattern>& pattern) const;
  std::int16_t takeSubfieldSlot(FldEntry& f);
  void subfieldInsert(bool after, std::string_view code, std::string_view text);
  void placeInsertedSubfield(bool after);
  void noteSfdOrderTag(const std::string& tag);
  void shiftSubfield(bool left);
  std::string nacoFormOfA(const std::string& text);
  bool authorityDollar5Note(std::string_view code) const;

  // Comparison forms of a stored subfield, computed on first use (utf8_marc_record_normalization.cpp).
  // The field is the subfield's own: its tag and indicators are those of the storage, since a
  // change of either stores the subfields again.
  const std::string& sfdNormOf(const FldEntry& f, const SfdEntry& s) const;
  const std::string& sfdNormNacoOf(const FldEntry& f, const SfdEntry& s) const;
  void computeNormForms(const FldEntry& f, const SfdEntry& s);
  // The first octet of the subfield's comparison form (-1: empty), leaving the forms to be computed on use.
  int sfdNormFirstOctetOf(const FldEntry& f, const SfdEntry& s);
  // Puts the state of a subfield's storage in force and restores the object's on leaving.
  struct NormSourceScope;
  // Notes the state the forms of a subfield of the current field stored now depend on;
  // computes them at once when eagerNormForms_ is set (tests compare both ways).
  void noteNormSource(SfdEntry& s, std::uint8_t path);
  bool eagerNormForms_ = false;

  // Normalization internals (utf8_marc_record_normalization.cpp).
  // Cuts out, in place, every element of text that does not occur in set.
  void KeepOnlyCharactersInSet(std::string& text, const std::string& set) const;
  // Appends the comparison forms of text's characters to out (no blank handling).
  void appendNormForms(std::string& out, std::string_view text);
  // The same one unit (a character, an escape sequence, a delimiter with its code) at a time:
  // appends the forms of the unit at i and returns the position after it.
  struct NormWalk {
    const std::array<std::string, 128>* ascii = nullptr;      // UTF-8 and Windows-1252 texts
    bool windows1252 = false;
    const std::array<std::string, 256>* byteForms = nullptr;  // the 8-bit sets
    bool greek = false;                                       // inside a Greek-symbol run
    bool g0Ascii = true;  // 8-bit sets: G0 holds ASCII (or EACC), where a character reference is text
  };
  NormWalk beginNormWalk();
  std::size_t appendNormFormsUnit(NormWalk& w, std::string& out, std::string_view text, std::size_t i);
  // The form of a character reference in 8-bit text (see the definition).
  static void appendReferenceForm(const std::array<std::string, 256>& byteForms, std::string& out, char32_t cp);
  // Comparison forms of the ASCII characters under each scheme, taken once from CharObject.
  std::array<std::array<std::string, 128>, 2> asciiNormForms_;
  std::array<bool, 2> asciiNormFormsReady_{};
  // The same forms as single octets (-1: none), usable when no form has more than one octet.
  std::array<std::array<std::int16_t, 128>, 2> asciiNormOctets_{};
  std::array<bool, 2> asciiNormOctetsUsable_{};
  // Comparison forms of the other UTF-8 characters met, by scheme, octet count and octets.
  std::unordered_map<std::uint64_t, std::string> utf8NormForms_;

  // Character-set conversion (utf8_marc_record_charsets.cpp and the files named above).
  friend struct Utf8MarcRecordCharsetsTestAccess;
  using TranslationTable = std::array<std::string_view, 256>;  // empty: octet not translated
  struct FieldTextChange {
    std::int16_t Field;
    std::string Text;
  };
  std::string SpecialCharacter(Utf8CharClass::NamedChar c) const;
  void RetranslateRecord();
  void TranslateRecordMarc2Oclc();
  void TranslateRecordMarc2Voyager();
  void TranslateRecordOclc2Marc();
  void TranslateRecordOclc2Voyager();
  void TranslateRecordVoyager2Marc();
  void TranslateRecordVoyager2Oclc();
  void TranslateRecordThroughTable();
  void TranslateRecordMsoftAscii2Marc();
  void TranslateRecordMsoftAscii2Utf8();
  // MARC-8 family <-> UTF-8 of whole records (utf8_marc_record_marc8_to_utf8.cpp,
  // utf8_marc_record_utf8_to_marc8.cpp).
  void TranslateRecordMarc2Utf8();
  void TranslateRecordUtf82Marc();
  // Whether a field whose text the translation leaves as it is keys otherwise under the set now
  // in force (an escape or a reference reads otherwise in an 8-bit set than in UTF-8).
  // mayHoldEscape false: the texts of the field's live subfields are known to hold no escape.
  bool keyedOtherwiseInThisSet(std::int16_t field, bool mayHoldEscape = true);
  void TranslateTextThroughTable(std::string& sText, bool& bChanged) const;
  void Translate880FieldText(std::string& sText, bool& bChanged) const;
  // Undeleted fields present now, in list order; and the replace of collected field texts.
  std::vector<std::int16_t> LiveFieldsInOrder() const;
  void ApplyFieldTextChanges(const std::vector<FieldTextChange>& changes);
  void DeleteFieldsTagged(const std::string& tag);
  // Steps of the load: at its start, after the format test (returns the caller's output set to
  // restore), after the field list is built (decomposition, then the caller's output set).
  void CharacterSetsAtLoadStart();
  std::string CharacterSetsAfterFormatTest(const std::string& record);
  void CharacterSetsAfterParse(const std::string& callerOutputSet);
  void DecomposeUnicodeCharactersInRecord();
  std::string ReadRegistryValueText(std::uint32_t hRootKey, const std::string& sSubKey,
                                    const std::string& sValueName) const;
  // Whole-record walks of a load into another set (the decomposition, UTF-8 into MARC-8) store
  // new subfield texts in the slots they stand in, where the replace of the field by its new text
  // would store the same codes in the same slots; the load's cursor moves put the cursor back.
  // Off: every changed field is replaced (tests compare).
  struct SubfieldTextsChange {
    std::int16_t Field;
    std::int32_t FirstText;  // the field's texts in slotTexts_ from here on; -1: Text is the field's
    std::string Text;
  };
  bool replaceTextsInPlace_ = true;
  bool textsInPlaceAtLoad_ = false;             // set while the load's character-set steps run
  std::vector<std::string> slotTexts_;          // new subfield texts, kept for their room
  std::size_t slotTextsUsed_ = 0;
  std::string slotChunk_;                       // delimiter, code and text of one subfield
  bool subfieldsReplaceableInPlace(const FldEntry& f) const;
  std::string& nextSlotText();
  // Whether the split of a field text stores text as it stands in a subfield.
  static bool slotTextStandsAsSplit(std::string_view text);
  std::string joinedSlotTexts(const FldEntry& f, std::int32_t firstText) const;
  // Stores the field's new texts as ReplaceCurrentField of the joined text would, when that keeps
  // the field's key; false (nothing changed) otherwise.
  bool replaceSubfieldTextsInPlace(std::int16_t field, std::int32_t firstText);
  // The changes in order: texts in place, else the whole field replaced (translated: the
  // retranslation's replace, else the decomposition's).
  void applySubfieldTextsChanges(std::vector<SubfieldTextsChange>& changes, bool translated);
  // While a load's character-set steps store changed texts: a field whose key, link part or
  // stored tag changes is added again, as a load of the changed text adds it.
  bool replacingConvertedTexts_ = false;
  // Set when such a field was added again: the load then adds every field again.
  bool linkChangedAtLoad_ = false;
  // Adds the live fields again in list order as a load adds a written record's fields, so that
  // a field's place does not rest on keys and fields the translation changed or deleted.
  void addFieldsAgainAsLoaded();
  void decomposeUtf8Into(std::string_view text, std::string& out, bool& changed);  // appends to out
  std::string decomposeReplacement_;
  // The replacement a load uses for a character the table lists: for a record held in UTF-8 only
  // its canonical decomposition (every character kept); for an 8-bit set only when the set lacks
  // the character: the decomposition the set holds, else the table's replacement under the
  // vendor sets ("O", "V") and none under MARC-8 (the writing gives a reference); never the
  // subfield delimiter. Empty: the character stays.
  std::string_view decomposeReplacementFor(std::string_view character, std::string_view replacement);
  std::string decomposeForSet_;   // the output set the load decomposes for; empty: the current one
  // For U+0000-U+01FF under decomposeLatinSet_, what the set holds, looked up once per code point:
  // 0 not yet, 1 the character, 2 its decomposition (the table's replacement), 3 neither.
  std::array<std::uint8_t, 0x200> decomposeLatinKinds_{};
  std::string decomposeLatinSet_;
  std::string decomposeCanonical_;
  std::string decomposeSetCode_;
  std::string decomposeMarc8_;
  bool decomposeSkipsUnlisted_ = true;  // characters the table cannot list are not looked up
  std::string slotFieldCodes_;  // set codes a subfield notes for its field (none outside an 880)

  // MARC-8 <-> UTF-8 translation internals (utf8_marc_record_marc8_to_utf8.cpp,
  // utf8_marc_record_utf8_to_marc8.cpp).
  friend struct Utf8MarcRecordXlatTestAccess;
  struct QueuedMark {
    std::string Mark;
    std::int16_t Class = 0;
    std::int32_t Arrival = 0;
    char Set = '1';     // short set code of a MARC-8 mark
    char32_t Ucs = 0;   // its code point, when not an ANSEL mark
  };
  std::vector<QueuedMark> combiningMarkQueue_;  // CombiningMarkQueue; flushing keeps the capacity
  // Classes of the marks met so far in the MARC-8 and the UTF-8 class tables (-2: not listed).
  std::array<std::unordered_map<std::string, std::int16_t>, 2> markClasses_;
  // The same for the UTF-8 table by utf8MarkSlot, as class + 3 (0: not looked up yet).
  std::array<std::int16_t, 4224> utf8MarkClasses_{};
  // One octet's character in the default sets (designation "s"), as the built-in tables give it,
  // for an input set other than "V" (first 256) and for "V": looked up once per octet.
  struct DefaultSetCharacter {
    char Utf8[4] = {};
    std::uint8_t Length = 0;
    bool Known = false;
    bool Changed = false;
    bool Error = false;
  };
  std::array<DefaultSetCharacter, 512> defaultSetCharacters_{};
  std::string xlatScratch_;                      // one piece or subfield of the field in hand
  std::string xlatDecomposed_;                   // the held parts of a character the set lacks
  std::string xlatResult_;  // the converted text of a field, kept for its room
  void QueueCombiningCharacter(const std::string& mark, const std::string& classTable);
  std::string FlushCombiningCharacters();
  // Appends the marks in the order they arrived (a walk from the start of the text); the queue
  // is emptied.
  void FlushCombiningCharactersInto(std::string& out);
  // The same for a walk from the end of the text: the marks in text order, the newest first.
  void FlushCombiningCharactersBackwardInto(std::string& out);
  void TranslateHexReferences(std::string& text) const;
  void TranslateMarc2Utf8SpecialCharacters(std::string& sText, bool& bChanged) const;
  void MoveMarc8CombiningMarksAfterBase(std::string& sText, bool& bChanged) const;
  // Cuts the next piece of work from position on (position moves past it and its escape);
  // nextEscape caches the position of the next escape character at or after position.
  void TranslateMarc2Utf8OneFieldFindBreak(std::string_view work, std::size_t& position, std::string_view& piece,
                                           const std::string& g0, std::string& nextG0, std::string& nextG1,
                                           std::size_t& nextEscape) const;
  // Appends the UTF-8 form of one piece to out.
  void appendMarc2Utf8Piece(std::string_view piece, const std::string& g0, const std::string& g1, bool is880,
                            std::string& out, bool& bChanged, bool& bError, std::string* trailingMarks = nullptr);
  void TranslateUtf82MarcSubfield(const std::string& tag, std::string_view chunk, std::string& out, bool& bChanged,
                                  bool& bError, std::string& recordCodes, std::string& fieldCodes);
  std::string MergeEscapesAroundPunctuation(std::string_view chunk) const;
  static void ClassifyAsciiRun(std::string_view text, bool& punctuation, bool& digitsAndSigns, bool& other);
  // forScript: the $6 form, where extended Cyrillic and Arabic name their basic script.
  std::string ShortCodesToDesignations(const std::string& codes, const std::string& separator,
                                       bool forScript = false) const;
  // UTF-8 -> MARC-8 fast paths (utf8_marc_record_utf8_to_marc8.cpp): plain ASCII fields,
  // subfields and runs copied as they are, characters looked up once; off, every character takes
  // the general path (tests compare). The field test serves the decomposition too.
  bool fieldTextOctetsWithin(const FldEntry& f, unsigned char low, unsigned char high) const;
  bool xlatPlainAsciiFastPaths_ = true;
  // MARC-8 -> UTF-8 fast paths (utf8_marc_record_marc8_to_utf8.cpp): what the piece loop does with
  // one octet read in the default sets, looked up once per octet and input set as
  // defaultSetCharacters_; a field without escapes read as one piece; a field that reads as itself
  // taken by the converting load as it stands. Off, the general paths (tests compare).
  struct DefaultSetOctet {
    char Utf8[4] = {};
    std::uint8_t Length = 0;
    std::uint8_t Kind = 0;  // DefaultSetOctetKind
    bool Changed = false;
    std::int16_t Class = 0;  // of a mark queued
  };
  std::array<DefaultSetOctet, 512> defaultSetOctets_{};
  const DefaultSetOctet& defaultSetOctet(bool voyager, unsigned char b, const std::string& inSet);
  // Whether a character in UTF-8 is a mark the piece loop queues for its base.
  bool isQueuedMark(const std::string& utf8) const;
  // The class of a mark in a class table, -2 when the table does not list it.
  std::int16_t combiningClassOf(const std::string& mark, const std::string& classTable);
  // Classes of one-octet marks in the MARC-8 table by octet, as class + 3 (0: not looked up yet).
  std::array<std::int16_t, 256> marc8MarkClasses_{};
  // Whether TranslateMarc2Utf8OneField leaves the field and its indicators as they are and
  // reports no change.
  bool marc2Utf8KeepsField(const std::string& format, const std::string& tag, const std::string& indicators,
                           std::string_view text) const;
  bool marc8FastPaths_ = true;
  // UTF-8 -> MARC-8 of the two-octet characters (U+0080 to U+07FF) under the output set
  // utf82MarcCharactersSet_, looked up once per code point; with the plain-ASCII fast paths only.
  struct Utf82MarcCharacter {
    std::uint8_t Kind = 0;  // 0 not looked up, 1 one octet Octet of set Code, 2 the general path
    char Code = 0;
    char Octet = 0;
  };
  std::array<Utf82MarcCharacter, 0x800> utf82MarcCharacters_{};
  std::string utf82MarcCharactersSet_;

  Variant variant_;
  Utf8CharClass charObject_;

  // Record state.
  std::string marcRecordIn_;
  std::string leader_;
  std::string directory_;
  std::string recordData_;
  bool loadedSpansSound_ = false;
  std::string marcRecordFormat_ = "B";
  bool isAuthority_ = false;
  std::string characterEncodingScheme_ = " ";
  std::string isMarcErrorText_;
  std::int16_t fld008Length_ = 0;
  std::string fldsWithSfdsOutOfOrder_;
  std::vector<FldEntry> fields_;
  // Subfield storage of cleared fields, handed to new fields so slots and texts keep their room.
  std::vector<std::vector<SfdEntry>> sfdPool_;
  std::int16_t fldFirst_ = -1;
  std::int16_t fldLast_ = -1;
  std::int16_t fld008Index_ = -1;
  std::int16_t fldPointer_ = -1;
  std::int16_t sfdPointer_ = -1;
  bool fldWasFound_ = false;
  bool sfdWasFound_ = false;
  bool fldTopArmed_ = false;
  bool fldBottomArmed_ = false;
  bool sfdTopArmed_ = false;
  bool sfdBottomArmed_ = false;
  bool marcRecordModified_ = false;
  bool fldsOutOfOrder_ = false;
  bool subfieldsOutOfOrder_ = false;
  bool fldOrderChanged_ = false;
  bool sfdOrderChanged_ = false;
  bool marcRecordTranslated_ = false;
  bool isNewRecord_ = false;
  // One bit per format group (1 << FormatGroup) whose order rules wait to be completed: each
  // group is completed at the first load of a record of its own.
  unsigned orderRulesPending_ = 0;
  static constexpr unsigned kEveryGroupPending = (1u << kGroupAuthority) | (1u << kGroupBibliographic) |
                                                 (1u << kGroupHoldings) | (1u << kGroupOther);
  bool isUtf8_ = false;
  bool isUtf8Lc_ = false;
  std::string characterSetInDeclared_ = "V";
  std::string characterSetInLoaded_;
  std::string characterSetOut_ = "V";
  std::string characterSetOut8Bit_ = "V";
  std::string fldFindTags_;
  std::string fldFindText_;
  std::string sfdFindCodes_;
  bool splittingField_ = false;
  bool shiftInProgress_ = false;
  // Not below any order key given to a field of the list; lets an add in key order skip the
  // placement walk. Empty for an empty list.
  std::string keyUpperBound_;
  // While a load adds the directory's fields: the first field of each order key, kept while the
  // list stays in key order (placement by lookup instead of a walk).
  bool loadingFields_ = false;
  bool loadIndexValid_ = false;
  // Key and first field of that key, in key order.
  std::vector<std::pair<std::string, std::int16_t>> firstFieldOfKey_;
  // The linked fields of the load by whole order key (key and link part): the first field of
  // each and how many. Kept while each key's links stand in the list in order and each is looked
  // up fast; from the first add that breaks this, linked fields are placed by the walk.
  struct LinkedKeyFields {
    std::int16_t first = -1;
    std::int32_t count = 0;
  };
  bool linkedIndexValid_ = false;
  bool placeLinksByLookup_ = true;  // off: the walk places every linked field (tests compare)
  // Whether a load's walk, placing a field of key k and link part s after the field linked under
  // a prefix of s, passes over field q that follows it.
  bool passedInLoad(std::int16_t q, const std::string& k, const std::string& s) const;
  std::map<std::string, LinkedKeyFields, std::less<>> firstFieldOfLink_;
  std::string linkLookupKey_;

  // Character-set conversion state.
  const TranslationTable* translationTable_ = nullptr;
  std::string translationTableName_;
  std::int32_t translationTableSetUps_ = 0;
  std::string textsUnderL_ = "L";  // the set the texts are in while the output set is "L"
  bool decomposePreferenceRead_ = false;
  bool decompositionBypassed_ = false;
  PreferenceReader preferenceReader_ = nullptr;
  bool keepRightHalfRing_ = false;

  // Properties.
  std::string sortingIndicatorFor653Field_ = "9";
  std::string nationalAuthorityInstitutions_ = "DLC DNLM";
  bool australianSubdivisionPractice_ = false;
  std::string normalizationScheme_ = "V";
  std::string nuc_;
  std::string nucSearchText_;
  bool testFieldOrder_ = true;
  bool testSubfieldOrder_ = true;
  bool makeNoChange_ = false;
  bool ignoreSfdOrder_ = false;
  bool preserveLeadingNumericSubfields_ = false;
  // Tag lists of the empty-subfield test (utf8_marc_record_record_tests.cpp).
  std::string fieldsToTestForEmptySubfieldsAuth_;
  std::string fieldsToTestForEmptySubfieldsBib_;
  std::string fieldsToTestForEmptySubfieldsHold_;

  // Order rules: per group, and the Paired880 flag pairs (authority, bibliographic, shared).
  std::array<GroupRules, 4> groups_;
  std::array<bool, 3> paired880_{};
  std::array<bool, 3> paired880Lc_{};
  std::string fldOrderFolder_;
  std::shared_ptr<const SfdOrderPattern> currentSfdOrderPattern_;
  // Code-to-group table of each pattern used under the patterns version noted (each holds its
  // pattern, which stays unchanged), and the table used last.
  mutable std::unordered_map<const SfdOrderPattern*, SfdCodeGroups> sfdCodeGroups_;
  mutable std::uint32_t sfdCodeGroupsVersion_ = 0;
  mutable const SfdCodeGroups* lastSfdCodeGroups_ = nullptr;
  // What the current pattern was selected for; any change of the patterns counts up the version.
  std::uint32_t sfdPatternsVersion_ = 0;
  std::uint32_t selectedPatternVersion_ = 0;
  int selectedPatternGroup_ = -1;
  std::string selectedPatternTag_;
  // Pattern of each three-digit tag in the group and pattern version noted: index + 1, 0 not
  // looked up yet, 0xFFFF none of its own.
  std::array<std::uint16_t, 1000> patternOfTag_{};
  int patternOfTagGroup_ = -1;
  std::uint32_t patternOfTagVersion_ = 0;
  // Rule position and sort method of each three-digit tag for the group and rule version
  // noted, as 0x80000000 | position << 16 | method (0: not looked up yet).
  std::uint32_t fldRulesVersion_ = 0;
  std::array<std::uint32_t, 1000> ruleOfTag_{};
  int ruleOfTagGroup_ = -1;
  std::uint32_t ruleOfTagVersion_ = 0;
  // A field move owes the selection of its tag's pattern (three-octet tag packed, the octet of a
  // one-octet format at the move, else -1); it is made when the pattern is read or the patterns
  // change.
  bool sfdPatternOwed_ = false;
  std::uint32_t sfdPatternOwedTag_ = 0;
  int sfdPatternOwedFormat_ = -1;
  void oweSfdOrderPattern(const std::string& tag);
  void settleSfdOrderPattern();
  void selectSfdOrderPatternIn(int group, const std::string& tag);

  // Fast paths of the load and the readable text; off: the general path (tests compare).
  bool windowsTextAsciiRuns_ = true;
  bool decomposeEveryField_ = false;
  bool sfdOrderTestByTable_ = true;
  // No octet above 0x7F in the codes and texts of the field's subfield slots.
  static bool fieldSlotsAscii(const FldEntry& f);

  // Record tests: the empty-subfield test takes a subfield whose octets show a non-blank form
  // as not empty without walking it; off: every subfield walked (tests compare).
  bool emptySubfieldsByOctets_ = true;
  // Whether the subfield's comparison form surely holds a non-blank (false: not known).
  bool sfdNormSurelyNotEmpty(const FldEntry& f, const SfdEntry& s) const;
  // Finds test the entries' tags against the find's tag list compiled once (off: the general path).
  bool fldFindByCompiledTags_ = true;
  struct CompiledTag {
    std::uint32_t Mask = 0;
    std::uint32_t Value = 0;
    bool DigitBlock = false;  // names tags by digits and X: a tag of letters does not fit
  };
  std::string fldFindTagsCompiledFrom_;
  bool fldFindTagsCompiled_ = false;
  std::vector<CompiledTag> fldFindTagsCompiledList_;
  std::string collapseTagsResult_;
  void compileFindTags();
  bool findTagMatches(const std::string& tag) const;
  const std::string& collapsedTags(const std::string& tags);
  bool findForwardFrom(std::int16_t index);
  // ---- Cursor accessors' own steps (utf8_marc_record_cursor.cpp) ----
  void takeFindTags(const std::string& tags);
  // Per-record index of the list for finds of one three-digit tag: built at a find when the
  // list's edit count (counted up by every add, link, unlink, clear, tag change and delete of
  // utf8_marc_record_fields.cpp) has moved; off, or a list it cannot read: the walk (tests compare).
  bool fldFindByTagIndex_ = true;
  std::uint32_t fldListEdits_ = 0;
  std::uint32_t tagIndexEdits_ = 0;
  bool tagIndexBuilt_ = false;
  bool tagIndexUsable_ = false;
  // Heads and tails per tag (valid where the stamp is the index's), and per place in list order:
  // its field, how many deleted fields stand before it, and the next live one of the same tag.
  std::uint32_t tagIndexStamp_ = 0;
  std::array<std::uint32_t, 1000> tagIndexHeadStamp_{};
  std::array<std::int16_t, 1000> tagIndexHead_{};
  std::array<std::int16_t, 1000> tagIndexTail_{};
  std::int16_t tagIndexSize_ = 0;  // fields in the list
  std::vector<std::int16_t> tagIndexRank_;
  std::vector<std::int16_t> tagIndexOrder_;
  std::vector<std::int16_t> tagIndexDeletedBefore_;
  std::vector<std::int16_t> tagIndexNextSame_;
  void buildTagIndex();
  // findForwardFrom of one tag by the index; false: the index cannot answer (nothing changed).
  bool findForwardByIndex(std::int16_t index, std::uint32_t packed, bool& found);
  // Bulk load (utf8_marc_record_load_bulk.cpp): a field that the load appends in key order,
  // unlinked (a data field with well-formed subfields, a control field without delimiters), is
  // stored directly; false (nothing changed) leaves it to fieldAdd. key: the field's order key
  // when known. Off: fieldAdd stores every field (tests compare).
  bool bulkAddDataField(const std::string& tag, std::string_view indicators, std::string_view text,
                        const std::string* key);
  bool bulkAddControlField(const std::string& tag, const std::string& text);
  // Steps: the key of an unlinked text; the entry appended and linked at the end of the list
  // (-1, nothing changed: its key is below the last one or has a link part); the first subfield
  // of a field without one, stored as SfdAdd stores it (utf8_marc_record_subfield_edit.cpp).
  const std::string& bulkOrderKey(const std::string& tag, const std::string& indicators, std::string_view text);
  std::int16_t bulkAppendField(const std::string& tag, bool control, const std::string& key);
  void storeFirstSubfield(FldEntry& f, std::string_view code, std::string_view text);
  bool bulkLoad_ = true;
  // The subfields of the field in hand (code, then text from, length), reused across fields.
  struct BulkSubfield {
    char code;
    std::uint32_t from;
    std::uint32_t length;
  };
  std::vector<BulkSubfield> bulkSubfields_;
  std::string bulkIndicators_;
  // The subfield-order pattern of the field in hand and its code table, taken once per field
  // (none: subfield order ignored); the key of the field in hand.
  struct BulkOrder {
    const SfdOrderPattern* pattern = nullptr;
    const SfdCodeGroups* table = nullptr;
  };
  void bulkSettleOrder(BulkOrder& order);
  void bulkOrderGroup(const BulkOrder& order, char code, bool tRule, SfdEntry& e) const;
  bool bulkSurelyInOrder(const BulkOrder& order, const FldEntry& f, std::int16_t prev, char c, bool afterT) const;
  std::string bulkKey_;
  // The text of the field in hand, copied for the keys that read it.
  std::string bulkText_;
  // Per three-digit tag, for the group and versions noted: the key of a rule that reads neither
  // text nor indicators (empty: not noted or read), and the code table of the tag's pattern
  // (bulkPatternNoted_: 0 not noted, 1 a table, 2 no pattern).
  std::vector<std::string> bulkKeyOfTag_;
  int bulkKeyGroup_ = -1;
  std::uint32_t bulkKeyVersion_ = 0;
  std::array<const SfdCodeGroups*, 1000> bulkPatternOfTag_{};
  std::array<std::uint8_t, 1000> bulkPatternNoted_{};
  int bulkPatternGroup_ = -1;
  std::uint32_t bulkPatternVersion_ = 0;
  bool bulkSettleByTable_ = true;
  // storeFirstSubfield, with the order group taken from the bulk load's code table where given.
  void storeFirstSubfieldIn(FldEntry& f, const BulkOrder* order, std::string_view code, std::string_view text);
  // The field the bulk load appended last and the count of entries with it, valid where its key
  // is the last key noted and the upper bound of the keys; off: noteOrderKey and
  // noteLoadPlacement for every field (tests compare).
  std::int16_t bulkNotedField_ = -1;
  std::size_t bulkNotedCount_ = 0;
  bool bulkNotedValid_ = false;
  bool bulkNotesByStamp_ = true;

  // The reload of UTF-8 into an 8-bit set. Decomposition reads the substitution table for the
  // characters of U+0080-U+01FF and U+2000-U+20FF instead of looking each up through the
  // character object, and copies unchanged runs at once; off: every one looked up (tests compare).
  bool decomposeByTable_ = true;
  void decomposeUtf8ByTableInto(std::string_view text, std::string& out, bool& changed);
  // A subfield of plain ASCII, known default-set characters and single marks after their bases
  // translated into MARC-8 in one forward pass; off: every one walked from its end (tests compare).
  bool xlatForwardSubfields_ = true;
  bool translateUtf82MarcForward(std::string_view chunk, std::string& out, bool& bChanged);
  std::string xlatForwardChar_;  // one character's MARC-8 octets and set code, kept for their room
  std::string xlatForwardSet_;
  // One character's MARC-8 octets and set code (two-octet ones looked up once when cached); the
  // looked-up characters emptied when the output set changed.
  char utf82MarcCharacter(std::string_view character, bool cached, std::string& marc8, std::string& setCode,
                          bool& changed, bool& error);
  void settleUtf82MarcCharacters();
  // The walk of one subfield from its end (TranslateUtf82MarcSubfield). With composing, true
  // (out, the codes and the queue left for the caller to put back) where a mark the set lacks
  // composes with its base into a letter the set holds: the subfield is to be walked again in
  // the form composeHeldLetters gives.
  bool translateUtf82MarcSubfieldWalk(bool is880, std::string_view chunk, std::string& out,
                                      bool& bChanged, bool& bError, std::string& recordCodes, std::string& fieldCodes,
                                      bool composing);
  // Whether the mark at `at` of the chunk (text from textStart) composes with its base so.
  bool markComposesAt(std::string_view chunk, std::size_t at, std::size_t textStart);
  // Appends the chunk with every base and its marks written through the letters the set holds
  // (Utf8CharClass::AppendUtf82MarcComposition).
  void composeHeldLetters(std::string_view chunk, std::size_t textStart, std::string& out);
  std::string xlatComposed_;  // a subfield in that form
  // MARC-8 -> UTF-8 of a field text without escapes read in the default sets, written straight
  // into out: plain ASCII, delimiters and codes, looked-up characters and single marks before a
  // plain ASCII base; false, out unspecified, for any other text (the piece loop reads it).
  bool marc2Utf8DefaultSetField(std::string_view text, std::string& out);
  std::string defaultSetFieldRoom_;  // grown, never emptied: the text is copied out of it

 public:
  // ---- Constant tables built by the constructor (utf8_marc_record_tables.cpp) --------------
  struct Tables {
    std::string AsciiLowerLetters;
    std::string AsciiUpperLetters;
    std::string SpecialUpperLetters;
    std::string SpecialLowerLetters;
    std::string CurrencySigns;
    std::string MathSigns;
    std::vector<std::string> Marc8MarksAbove;
    std::vector<std::string> Marc8MarksBelow;
    std::vector<std::string> Utf8MarksAbove;
    std::vector<std::string> Utf8MarksBelow;
    // Set at the utf8MarkSlot of every UTF-8 mark above or below.
    std::array<bool, 4224> Utf8MarkAtSlot{};
    std::vector<std::string> Marc8CombiningMarks;
    std::string CombiningClassTableMarc8;
    std::string CombiningClassTableUtf8;
    std::string SuperscriptDigits;
    std::string SubscriptDigits;
    std::string VoyagerGreekLetters;
    std::string VoyagerSpecialSources;   // Voyager 90 92 93 94 95 96 A0
    std::string VoyagerSpecialMarc8;     // their MARC-8 forms
    std::string VoyagerSpecialOclc;      // their OCLC-set forms
    std::string ScreenFontSources;
    std::string ScreenFontOctets;
    std::string ScreenFontLabels;
    std::string ScreenFontDelimiter;
    std::string NormalizationResults;
    std::string QuoteMark;
    std::string FilingYearLow;
    std::string FilingYearHigh;
    std::int32_t FilingYearHighNumber = 0;
    std::string LinkageMarker;
    std::string Utf8RightHalfRing;
    std::string Utf8Apostrophe;
  };
  const Tables& BuiltInTables() const { return tables_; }

 private:
  Tables tables_;
  std::string defaultLeader_;
  std::array<std::string, 11> default008Patterns_;  // indexed by kDefault008Formats
};
