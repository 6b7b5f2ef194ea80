// Construction, Reset, Version and the request setters with their checks.
#include <string_view>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/error.h"
#include "platform/runtime.h"

#ifndef FENDRIX_VERSION_TEXT
#error "FENDRIX_VERSION_TEXT is set by corrlib/CMakeLists.txt"
#endif

namespace {

using CorrectionReceiver2::kErrorSource;

// Raises the platform's invalid-property error under the receiver's error source. Because it is
// noreturn, a caller only goes on past a check when the value passed it.
[[noreturn]] void invalidProperty(const std::string& text) { platform::raise(platform::kInvalidPropertyValue, kErrorSource, text); }

// Takes one character from position 1 of the text with the record's SafeMid. An empty text gives
// an empty code, which the subject-code setters test for.
std::string firstCharacter(const std::string& text) { return CorrectionReceiver2::RecordObject().SafeMid(text, 1, 1); }

// The $2 form of a "z" code: delimiter, "2" and the value from offset on, trailing blanks cut.
std::string sourceForm(const std::string& value, std::size_t offset) {
  // Worked example: value "zlcsh  " with offset 1 gives the delimiter, "2", "lcsh". An offset at
  // or past the end gives the delimiter and "2" alone. With a one-octet delimiter that is two
  // octets, which fails the setters' under-3 check.
  const std::string delimiter = CorrectionReceiver2::RecordObject().MarcDelimiter();
  return delimiter + "2" + platform::RTrim(offset < value.size() ? value.substr(offset) : std::string());
}

// The codes the subject-code setters accept as they stand. "z" is handled before this test and
// never reaches it.
constexpr std::string_view kSubjectCodes = "abcdknrsv*";

// A code of more than one octet never matches, so a multi-octet first character is rejected here.
bool isSubjectCode(const std::string& code) {
  return code.size() == 1 && kSubjectCodes.find(code[0]) != std::string_view::npos;
}

// "z" with a "/" right after it skipped; shared by the new and old code setters.
std::string sourceFormSkippingSlash(const std::string& value) {
  // "z/lcsh" skips two octets and "zlcsh" skips one; both give the delimiter, "2", "lcsh". The
  // slash test needs at least two octets, so "z" alone takes offset 1.
  return sourceForm(value, value.size() > 1 && value[1] == '/' ? 2 : 1);
}

}  // namespace

// Each setter call reads the record object and the state. setCharacterSet must run before
// CharacterSetNamed is reset below, because setCharacterSet sets it true.
FendrixClassUtf8::FendrixClassUtf8() {
  CorrectionRequestState& s = S();
  // The codes and the set a new object starts from go through their setters, so that what a
  // call derives from them (the subject sources, the sets the record is read and written in)
  // is what the properties read.
  setAuthorityDescCatCode("c");
  setAuthoritySeriesCode("n");
  setAuthoritySubjectSystemCode("a");
  // An empty new code is accepted and leaves no new subject source.
  setNewAuthoritySubjectSystemCode("");
  // "V" selects the V set for both reading and writing the record, and leaves Utf8Records false.
  setCharacterSet("V");
  s.CharacterSetNamed = false;  // the texts given from now on read as each call's set
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::string delimiter = record.MarcDelimiter();
  // Search strings made of the delimiter and a subfield code. setNewField uses FindT, and builds
  // delimiter plus "t" itself while FindT is still empty.
  s.FindB = delimiter + "b";
  s.FindE = delimiter + "e";
  s.FindK = delimiter + "k";
  s.FindT = delimiter + "t";
  s.FindV = delimiter + "v";
  s.FindX = delimiter + "x";
  s.FindY = delimiter + "y";
  s.FindZ = delimiter + "z";
  setVoyagerMajorVersion(2000);
  s.IndirectForms = std::make_unique<platform::Dictionary<std::string>>(platform::CompareMode::Binary);
  s.DirectForms = std::make_unique<platform::Dictionary<std::string>>(platform::CompareMode::Binary);
  s.IndirectAnswerSets.clear();
  s.DirectAnswerSets.clear();
  s.TextsInOtherSets.clear();
  CorrectionReceiver2::LoadFirstOrderSubdivisions();
  record.setPreserveLeadingNumericSubfields(true);
}

// An empty tag passes unchecked, so Reset can clear NewTag and OldTag through their setters.
void FendrixClassUtf8::checkTag(const std::string& value, const char* property) {
  if (value.empty()) return;
  // Length is counted in octets, so "65" and "6500" fail here, before any digit test.
  if (value.size() != 3) invalidProperty("Invalid value for " + std::string(property) + " property (" + value + "); length not 3");
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  for (char c : value) {
    // The digit is an out parameter that the check never reads. Only CharIsNumeric's result
    // decides, so "6X0" fails at the X.
    std::int16_t digit = -99;
    if (!record.CharIsNumeric(std::string(1, c), digit))
      invalidProperty("Invalid value for " + std::string(property) + " property (" + value + "); must be numeric");
  }
}

void FendrixClassUtf8::checkSubfieldText(const std::string& value, const char* property) {
  // The fault test depends on Utf8Records, so a text is judged in the set chosen by the last
  // setCharacterSet call. Changing the set later does not recheck stored texts.
  const std::string fault = CorrectionText::subfieldTextFault(value, S().Utf8Records);
  if (!fault.empty())
    invalidProperty("Invalid value for " + std::string(property) + " property (" + CorrectionText::shownValue(value) +
                    "); " + fault);
}

void FendrixClassUtf8::setNewField(const std::string& value) {
  // Trimming comes before the check, so outer blanks never cause a fault and are never stored.
  const std::string trimmed = platform::Trim(value);
  checkSubfieldText(trimmed, "NewField");
  CorrectionRequestState& s = S();
  s.NewField = trimmed;
  // The set the text was given in is kept beside it, as for the other subfield texts.
  s.NewFieldSet = CorrectionReceiver2::GivenSet();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::size_t t = s.NewField.find(s.FindT.empty() ? record.MarcDelimiter() + "t" : s.FindT);
  if (t != std::string::npos) {
    // The raw title is everything after the first delimiter-and-"t" pair, later subfields
    // included. With a two-octet search string, t + 2 is the first octet of the title text.
    s.NewFieldTitleRaw = s.NewField.substr(t + 2);
    // The key drops every delimiter from the raw title, then is normalized and trimmed. Without a
    // $t both title values are cleared, so a title from an earlier field does not survive.
    s.NewFieldTitleKey = platform::Trim(CorrectionText::normForm(record, record.RemoveDelimiters(s.NewFieldTitleRaw, "")));
  } else {
    s.NewFieldTitleRaw.clear();
    s.NewFieldTitleKey.clear();
  }
  // Any new field, even an identical one, forces the analysis again.
  s.AnalysisNeeded = true;
}

void FendrixClassUtf8::setNewIndicators(const std::string& value) {
  const std::string fault = CorrectionText::indicatorsFault(value);
  if (!fault.empty())
    invalidProperty("Invalid value for NewIndicators property (" + CorrectionText::shownValue(value) + "); " + fault);
  // Indicators are stored as given, without trimming, once the fault test passes.
  storeRaising(S().NewIndicators, value);
}

void FendrixClassUtf8::setNewGeographicSubdivision(const std::string& value) {
  checkSubfieldText(value, "NewGeographicSubdivision");
  storeRaising(S().NewGeographicSubdivision, value);
  S().NewGeographicSubdivisionSet = CorrectionReceiver2::GivenSet();
}

void FendrixClassUtf8::setGeographicSubdivisionsComeAfter(const std::string& value) {
  checkSubfieldText(value, "GeographicSubdivisionsComeAfter");
  storeRaising(S().GeographicSubdivisionsComeAfter, value);
  S().GeographicSubdivisionsComeAfterSet = CorrectionReceiver2::GivenSet();
}

void FendrixClassUtf8::setNewCaption(const std::string& value) {
  checkSubfieldText(value, "NewCaption");
  storeRaising(S().NewCaption, value);
  S().NewCaptionSet = CorrectionReceiver2::GivenSet();
}

void FendrixClassUtf8::setNewTag(const std::string& value) {
  checkTag(value, "NewTag");
  storeRaising(S().NewTag, value);
}

void FendrixClassUtf8::setOldTag(const std::string& value) {
  checkTag(value, "OldTag");
  storeRaising(S().OldTag, value);
}

// The old field is trimmed but gets no subfield check.
void FendrixClassUtf8::setOldField(const std::string& value) { storeRaising(S().OldField, platform::Trim(value)); }

void FendrixClassUtf8::setActionType(std::int16_t value) {
  // Only 0 to 3 are accepted; anything else raises before the state changes.
  if (value < 0 || value > 3) platform::raiseInvalidProperty(kErrorSource, "ActionType");
  // The analysis reads the action (a removal has no new heading; the kinds of heading it
  // accepts): a changed action is analysed again.
  CorrectionRequestState& s = S();
  // Setting the same action again leaves AnalysisNeeded as it was.
  if (s.ActionType != value) s.AnalysisNeeded = true;
  s.ActionType = value;
}

void FendrixClassUtf8::setCharacterSet(const std::string& value) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  // The set is picked by the first character of the normalized, trimmed value. A blank or empty
  // value has no first character and raises below.
  const std::string first = firstCharacter(platform::Trim(record.NormString(value, true)));
  std::string code;
  // "R" and "V" both select "V"; O, M and U stand for themselves. Only U turns on Utf8Records.
  if (first == "O") code = "O";
  else if (first == "R" || first == "V") code = "V";
  else if (first == "M") code = "M";
  else if (first == "U") code = "U";
  else invalidProperty("Invalid value for CharacterSet property (" + value + ")");
  CorrectionRequestState& s = S();
  s.CharacterSet = code;
  s.CharacterSetNamed = true;
  s.Utf8Records = code == "U";
  s.AnalysisNeeded = true;
  // Reading and writing use the same code, so a record is written back in the set it was read in.
  record.setCharacterSetIn(code);
  record.setCharacterSetOut(code);
}

void FendrixClassUtf8::setAuthoritySeriesCode(const std::string& value) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::string code = firstCharacter(record.SafeLCase(platform::Trim(record.NormString(value, true))));
  // A value with no character left after trimming falls back to "n". Otherwise only its first
  // character, lowercased, is kept.
  storeRaising(S().AuthoritySeriesCode, code.empty() ? std::string("n") : code);
}

void FendrixClassUtf8::setAuthorityDescCatCode(const std::string& value) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const std::string code = firstCharacter(record.SafeLCase(platform::Trim(record.NormString(value, true))));
  // Same rule as the series code, with "c" as the fallback.
  storeRaising(S().AuthorityDescCatCode, code.empty() ? std::string("c") : code);
}

void FendrixClassUtf8::setAuthoritySubjectSystemCode(const std::string& value) {
  CorrectionRequestState& s = S();
  // The raw first character is used without trimming or case folding, so " a" and "A" are rejected
  // rather than read as "a".
  const std::string code = firstCharacter(value);
  s.AuthoritySubjectSystemCode = code;
  // Example: "zlcsh" stores code "z" and source delimiter, "2", "lcsh". This setter does not skip
  // a slash, so "z/lcsh" keeps the slash in the source.
  if (code == "z") {
    s.OldSubjectSource = sourceForm(value, 1);
    if (s.OldSubjectSource.size() < 3)
      invalidProperty("Invalid value (" + value + ") for AuthoritySubjectSystemCode property (bad length)");
  } else if (code == "|") {
    // A "|" is stored as "a".
    s.AuthoritySubjectSystemCode = "a";
  } else if (code.empty()) {
    invalidProperty("Invalid value (" + value + ") for AuthoritySubjectSystemCode property (no length)");
  } else if (!isSubjectCode(code)) {
    invalidProperty("Invalid value (" + value + ") for AuthoritySubjectSystemCode property");
  } else {
    s.OldSubjectSource.clear();
  }
  // Every accepted code forces the analysis again.
  s.AnalysisNeeded = true;
}

void FendrixClassUtf8::setNewAuthoritySubjectSystemCode(const std::string& value) {
  CorrectionRequestState& s = S();
  // Unlike the setter above, an empty code is accepted. Any code not on the list is stored as "a",
  // with "a" as its source, instead of raising.
  const std::string code = firstCharacter(value);
  s.NewAuthoritySubjectSystemCode = code;
  if (code == "z") {
    s.NewSubjectSource = sourceFormSkippingSlash(value);
    if (s.NewSubjectSource.size() < 3)
      invalidProperty("Invalid value (" + value + ") for NewAuthoritySubjectSystemCode property (bad length)");
  } else if (code.empty() || isSubjectCode(code)) {
    s.NewSubjectSource.clear();
  } else {
    s.NewAuthoritySubjectSystemCode = "a";
    s.NewSubjectSource = "a";
  }
  s.AnalysisNeeded = true;
}

void FendrixClassUtf8::setOldAuthoritySubjectSystemCode(const std::string& value) {
  CorrectionRequestState& s = S();
  // Writes the same fields as setAuthoritySubjectSystemCode but raises only for a "z" without a
  // source. An empty or unknown code becomes "a" with source "a", and "z/" is skipped as in the
  // new code's setter.
  const std::string code = firstCharacter(value);
  s.AuthoritySubjectSystemCode = code;
  if (code == "z") {
    s.OldSubjectSource = sourceFormSkippingSlash(value);
    if (s.OldSubjectSource.size() < 3)
      invalidProperty("Invalid value (" + value + ") for AuthoritySubjectSystemCode property (bad length)");
  } else if (!code.empty() && isSubjectCode(code)) {
    s.OldSubjectSource.clear();
  } else {
    s.AuthoritySubjectSystemCode = "a";
    s.OldSubjectSource = "a";
  }
  s.AnalysisNeeded = true;
}

void FendrixClassUtf8::setValidationConfigurationFilePath(const std::string& value) {
  CorrectionRequestState& s = S();
  s.ValidationConfigurationFilePath = value;
  // Clearing the article list makes TestInitialArticle reload it, from codes.cfg under the new
  // path, on its next call.
  s.InitialArticles.clear();
}

void FendrixClassUtf8::setFldOrderFolder(const std::string& value) {
  S().FldOrderFolder = value;
  // An empty folder is stored but leaves the record's own folder as it was.
  if (!value.empty()) CorrectionReceiver2::RecordObject().setFldOrderFolder(value);
}

// The setters run first so that their derived state (subject sources, title key, the set of each
// text) is rebuilt. The character set and the two configuration paths are not reset.
void FendrixClassUtf8::Reset() {
  setChangeOnlyWholeGeographicSubdivision(false);
  setCreateAddedEntryForDroppedMainEntry(false);
  setGeographicSubdivisionCanFollow(false);
  setMoveTerminalNOrPToV(false);
  setNonSubjectsOnly(false);
  setOverlookSubfieldVXDifferences(false);
  setPreserveVXCodingDuringChange(false);
  setRomanizationChange(false);
  CorrectionRequestState& s = S();
  s.SubdivisionsCanFloat = false;
  s.SubjectsOnly = false;
  s.TreatFormGenreAsTopical = false;
  s.OldGenreSource.clear();
  setAuthorityDescCatCode("c");
  setAuthoritySeriesCode("n");
  // This also clears OldSubjectSource; the code itself is cleared again below.
  setAuthoritySubjectSystemCode("a");
  setGeographicSubdivisionsComeAfter("");
  setNewField("");
  setNewIndicators("");
  setNewGeographicSubdivision("");
  setNewTag("");
  setOldIndicators("");
  setOldGeographicSubdivision("");
  setOldField("");
  setOldTag("");
  s.EnginesEnabled = s.SubjectSystemChange = s.Tag10To11 = s.Tag11To10 = false;
  s.GeographicBothZ = s.GeographicChange = s.Pass651 = s.NewIsGeographicAfter = false;
  s.NewBeginsWithSubdivision = s.SameKeys = s.SubdivisionOnly = s.PersonalNameHeading = false;
  s.SeriesHeading = s.GeographicInterposition = s.SubjectFieldsOnly = false;
  s.IsbdPunctuation = false;
  s.AnalysisNeeded = true;
  s.OldPattern.Clear();
  s.NewPattern.Clear();
  s.Extensions.Clear();
  s.OldCaptionPatterns.Clear();
  s.NewCaptionPatterns.Clear();
  s.VxPositions.Clear();
  s.VxVariants.Clear();
  s.Log.Clear();
  // Counters and the wildcard subfield go back to zero.
  s.OldFieldKeyLength = s.NewFieldKeyLength = s.WildcardSubfield = 0;
  s.LogMessageNumber = 0;
  s.ActionType = 0;
  // After Reset both subject-system codes are empty; the "a" stored by
  // setAuthoritySubjectSystemCode above does not survive.
  s.NewAuthoritySubjectSystemCode.clear();
  s.AuthoritySubjectSystemCode.clear();
  // These derived keys and pass values have no setter, so they are cleared directly.
  // NewFieldTitleKey was already cleared by setNewField("").
  for (std::string* field :
       {&s.OldHeadingMain, &s.OldHeadingTitle, &s.OldHeadingMainKey, &s.OldHeadingTitleKey, &s.OldThesaurusIndicator,
        &s.NewThesaurusIndicator, &s.OldSubjectSource, &s.NewSubjectSource, &s.PassNewIndicators,
        &s.PassOldIndicators, &s.PassOldTag, &s.PassNewTag, &s.PassSearchTags, &s.GeographicAfterKey,
        &s.OldGeographicKey, &s.OldFieldKey, &s.NewFieldKey, &s.NewFieldTitleKey, &s.NewAfterGeographic})
    field->clear();
  s.PassGenreSource = "#$#$#$#";
}

// The text comes from FENDRIX_VERSION_TEXT at build time; the #error above stops any build that
// leaves it undefined.
std::string FendrixClassUtf8::Version() const { return FENDRIX_VERSION_TEXT; }
