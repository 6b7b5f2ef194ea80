#pragma once
// CorrectionRequestState: everything a correction request holds, one block per thread, shared
// by every FendrixClassUtf8 object of that thread (module CorrectionReceiver2).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/dictionary.h"
#include "platform/error.h"

// A list with a 16-bit count and an allocation that grows in fixed steps; emptying keeps the
// allocation. Entries count from 0 here (the system numbers them from 1).
template <typename T, std::int16_t Step>
class StepList {
 public:
  std::int16_t Count() const { return count_; }
  std::int16_t Capacity() const { return static_cast<std::int16_t>(items_.size()); }
  // Raises 6 (overflow) past 32,767 entries.
  T& Append() {
    if (count_ == INT16_MAX) platform::raiseOverflow();
    if (count_ == Capacity()) reserveTo(static_cast<std::int32_t>(items_.size()) + Step);
    T& slot = items_[static_cast<std::size_t>(count_++)];
    slot = T{};
    return slot;
  }
  void Clear() { count_ = 0; }
  // Sets the allocation (never below the count).
  void reserveTo(std::int32_t capacity) {
    if (capacity > INT16_MAX) capacity = INT16_MAX;
    if (capacity >= count_) items_.resize(static_cast<std::size_t>(capacity));
  }
  T& operator[](std::int16_t i) { return items_[static_cast<std::size_t>(i)]; }
  const T& operator[](std::int16_t i) const { return items_[static_cast<std::size_t>(i)]; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + count_; }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + count_; }

 private:
  std::vector<T> items_;
  std::int16_t count_ = 0;
};

// One token of a parsed pattern: a match pattern, a carry-over pattern or a captured subfield.
struct PatternToken {
  std::string Text;
  std::string TextKey;
  std::string Code;
  bool HasText = false;
  bool Used = false;
  std::int16_t Count = 0;
  bool OrMore = false;
  bool Capture = false;
  bool HasWildcard = false;
  bool MatchStart = false;
  bool MatchEnd = false;
  bool MatchInside = false;
  bool Excluded = false;
  std::int16_t KeyLength = 0;
  std::string Group;
};
using PatternTokenList = StepList<PatternToken, 10>;

// One subfield of a matched field's rest as the pattern matcher sees it.
struct PatternSubfield {
  std::string Code;
  std::string Text;
  std::string Norm;  // comparison form of Text
};

// One change-log entry; tags and indicators are fixed-width (padded or cut).
struct CorrectionLogEntry {
  std::string OldTag;
  std::string OldIndicators;
  std::string NewTag;
  std::string NewIndicators;
  std::string OldField;
  std::string NewField;
};

struct VolumeCaptionEquivalent {
  std::string OldText;
  std::string NewText;
  std::string Set;  // the CharacterSet the pair was given under
};

struct CaptionPattern {
  std::string Pattern;
  std::string Key;
};
using CaptionPatternList = StepList<CaptionPattern, 5>;

// A $v or $x code of the old heading's comparison form: its 1-based position and its weight.
struct VxPosition {
  std::int16_t Position = 0;
  std::int32_t Weight = 0;
};

// The pass each engine run was given, in order (cleared by each ChangeThisRecord): the
// driver's pass plan as it ran.
struct EngineCall {
  std::string Engine;  // "WholeHeading", "GeographicInterposition", "SubdivisionOnly"
  std::string PassOldTag, PassOldIndicators, PassNewTag, PassNewIndicators, PassSearchTags;
  bool InMainEntryPass = false;
  std::string OldPart, NewPart;
  bool MayFollow = false;
};

struct MultipleExtension {
  std::string Field;  // as given
  std::string Tag;
  std::string Indicators;
  std::string Text;
  std::string LastCode;
  PatternTokenList Pattern;
  std::string Set;  // the CharacterSet the field was given under
};

struct CorrectionRequestState {
  // ---- Request fields ----
  std::string OldTag, NewTag, OldIndicators, NewIndicators, OldField, NewField;
  std::string OldGeographicSubdivision, NewGeographicSubdivision, GeographicSubdivisionsComeAfter;
  std::string CharacterSet;
  std::string AuthorityDescCatCode, AuthoritySeriesCode, AuthoritySubjectSystemCode, NewAuthoritySubjectSystemCode;
  std::int16_t ActionType = 0;
  bool SubjectsOnly = false, NonSubjectsOnly = false, RomanizationChange = false;
  bool ChangeOnlyWholeGeographicSubdivision = false, GeographicSubdivisionCanFollow = false;
  bool OverlookSubfieldVXDifferences = false, MoveTerminalNOrPToV = false, TreatFormGenreAsTopical = false;
  bool CreateAddedEntryForDroppedMainEntry = false, PreserveVXCodingDuringChange = false;
  bool SubdivisionsCanFloat = false;
  bool ChangeOnly651s = false, ChangeOnlyIfNotWholeGeographicSubdivision = false, RemoveSingleSfdZKeepDoubleZ = false;
  std::string OldCaption, NewCaption;
  std::string ValidationConfigurationFilePath, FldOrderFolder;
  std::string IndirectForm, DirectForm;
  std::int16_t LogMessageNumber = 0;
  // Whether the caller has set CharacterSet on the thread since an object's construction set it
  // to "V": a text given before that is in no set of its own and reads as each call's set.
  bool CharacterSetNamed = false;
  // The CharacterSet each request text that goes into records was given under ("" while none
  // was named, see CharacterSetNamed); a call whose set differs takes the text into its own set
  // first (CorrectionText::translatedText). Answers: by their key in IndirectForms and
  // DirectForms (dropped with the dictionaries).
  std::string NewFieldSet, NewGeographicSubdivisionSet, GeographicSubdivisionsComeAfterSet, NewCaptionSet;
  std::unordered_map<std::string, std::string> IndirectAnswerSets, DirectAnswerSets;
  // Texts the calls wrote in another set than their own, as each set reads them: keyed by the
  // given set, the call's set and the text; no value when a character has no form there or the
  // form would break the call's records.
  // Dropped with the answers.
  std::unordered_map<std::string, std::optional<std::string>> TextsInOtherSets;
  // Texts taken from one set into another (translations made, not found in TextsInOtherSets).
  std::size_t TextTranslations = 0;
  // The call met a text it writes that has no form in its set: it returns 23 and writes nothing.
  bool UnfitTextWritten = false;

  // ---- Derived fields of the request analysis ----
  std::string OldSubjectSource, NewSubjectSource;
  std::string OldThesaurusIndicator, NewThesaurusIndicator;
  std::string OldGenreSource;
  std::string OldHeadingMain, OldHeadingTitle, OldHeadingMainKey, OldHeadingTitleKey;
  std::string OldFieldKey;
  std::int16_t OldFieldKeyLength = 0;
  std::string NewHeading;
  std::string NewFieldKey;
  std::int16_t NewFieldKeyLength = 0;
  std::string NewFieldTitleRaw, NewFieldTitleKey;
  std::string OldIndicatorsAdjusted, NewIndicatorsAdjusted;
  std::string GeographicAfterKey, OldGeographicKey, NewAfterGeographic;
  // What the geographic subdivisions come after: GeographicSubdivisionsComeAfter, or the new
  // heading when that is empty (the property keeps what the caller set).
  std::string GeographicAfterText;
  std::string NewFieldSubjectForm;
  bool NewFieldSubjectFormDiffers = false;
  std::int16_t WildcardSubfield = 0;
  std::int16_t LastWildcardSubfield = 0;
  bool SeriesHeading = false, PersonalNameHeading = false, SubjectFieldsOnly = false;
  bool GeographicInterposition = false, SubdivisionOnly = false, NewBeginsWithSubdivision = false;
  bool NewIsGeographicAfter = false, GeographicBothZ = false, GeographicChange = false;
  bool Tag10To11 = false, Tag11To10 = false, SubjectSystemChange = false, SameKeys = false;
  PatternTokenList OldPattern, NewPattern;
  CaptionPatternList OldCaptionPatterns, NewCaptionPatterns;
  StepList<VxPosition, 5> VxPositions;
  StepList<std::string, 5> VxVariants;

  // ---- Per-pass and working fields of the driver and the engines ----
  std::string PassOldTag, PassNewTag, PassOldIndicators, PassNewIndicators;
  std::string PassSearchTags;
  std::string PassGenreSource;
  bool InMainEntryPass = false;
  bool EnginesEnabled = false;
  bool Pass651 = false;
  std::string MainEntryText;
  bool LinkedFieldMissing = false;
  // Empty until the record's cataloguing form is first judged.
  std::optional<bool> IsbdPunctuation;
  PatternTokenList SavedSubfields;
  bool Utf8Records = false;
  bool AnalysisNeeded = false;
  std::vector<EngineCall> EngineCalls;
  // Comparison keys of the record's fields by entry, each with the tag and text it was taken
  // of, for the duplicate search after a change. The library notes each entry it edits
  // (NoteFieldEdited); only those, and entries added since, are keyed again. KeysUnknown: every
  // entry is keyed again (set by each ChangeThisRecord).
  struct NotedComparisonKey {
    bool Titled = false;  // listed in TitleFields
    std::string Tag, Text, Key;
  };
  std::vector<NotedComparisonKey> ComparisonKeys;
  // Entries by tag and key as noted ("tag" RS "key"; an entry may stay under an older key).
  std::unordered_map<std::string, std::vector<std::int16_t>> EntriesByKey;
  // Entries that were noted with a tag that a find of 130 or 240 stops at.
  std::vector<std::int16_t> TitleFields;
  std::vector<std::int16_t> EditedFields;
  std::size_t NotedFieldCount = 0;
  bool KeysUnknown = true;
  bool KeysKeepSource = false;
  // The loaded record and, by entry, each field as loaded (empty tag: not written) and where
  // its octets stand in the record (Length 0: not kept); LoadedFieldsKept: the record is
  // written in the set it was read in.
  struct LoadedField {
    std::size_t Start = 0, Length = 0;
    std::string Tag, Indicators, Text;  // as the record object writes them
    // A data field without subfields (indicators only, or nothing), which the record object
    // does not write: kept with its loaded octets (Start, Length) while it stays so.
    bool Empty = false;
  };
  std::vector<LoadedField> LoadedFields;
  std::string LoadedRecord;
  bool LoadedFieldsKept = false;

  // ---- Lists, objects and constants ----
  StepList<CorrectionLogEntry, 5> Log;
  StepList<std::string, 10> FirstOrderSubdivisions;
  std::unique_ptr<platform::Dictionary<std::string>> IndirectForms, DirectForms;
  StepList<VolumeCaptionEquivalent, 5> CaptionEquivalents;
  StepList<MultipleExtension, 5> Extensions;
  std::string InitialArticles;
  std::unique_ptr<Utf8MarcRecordClass> RecordObject;
  // A record object that holds no record, for taking request texts from one set into another.
  std::unique_ptr<Utf8MarcRecordClass> TranslationObject;
  std::unique_ptr<Utf8CharClass> CharObject;
  std::string FindB, FindE, FindK, FindT, FindV, FindX, FindY, FindZ;
};

namespace CorrectionReceiver2 {

// The calling thread's block, created (zeroed) on first use.
CorrectionRequestState& State();
// The thread's record object (correction-library variant), created on first use.
Utf8MarcRecordClass& RecordObject();
// The thread's record object for translating texts between sets, created on first use.
Utf8MarcRecordClass& TranslationObject();
// The set a request text given now is noted under: CharacterSet once the caller has named one
// (CharacterSetNamed), else "" (the text reads as each call's set).
std::string GivenSet();
// A request text given under the set `from` as the call writes it: taken into the call's set
// (each text once per set, TextsInOtherSets) and fit to go into its records. False, and the text
// as it was, when a character has no form in that set or the text would break its records.
bool TextForCall(std::string& text, const std::string& from);
// Notes that the library edited the record object's entry (its tag, indicators or text), or
// the record as a whole, since the duplicate search last keyed the fields.
void NoteFieldEdited(std::int16_t entry);
void NoteRecordEdited();

}  // namespace CorrectionReceiver2
