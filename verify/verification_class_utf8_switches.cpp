// VerificationClassUtf8: series policies, tag lists, subject indicators, codes and the
// no-history list.

#include "platform/error.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

[[noreturn]] void raiseMatchel(const std::string& description) {
  platform::raise(platform::kInvalidPropertyValue, VerificationClassUtf8::kSource, description);
}

}  // namespace

// ---- Series policies

void VerificationClassUtf8::setFollowNationalSeries(std::size_t which, std::int16_t v) {
  followNationalSeries_[which] = v < 0 || v > 1 ? 1 : v;
}
void VerificationClassUtf8::setFollowNationalSeriesNumbering(std::int16_t v) { setFollowNationalSeries(0, v); }
void VerificationClassUtf8::setFollowNationalSeriesAnalysis(std::int16_t v) { setFollowNationalSeries(1, v); }
void VerificationClassUtf8::setFollowNationalSeriesTracing(std::int16_t v) { setFollowNationalSeries(2, v); }
void VerificationClassUtf8::setFollowNationalSeriesClassification(std::int16_t v) { setFollowNationalSeries(3, v); }

// ---- Tag lists

void VerificationClassUtf8::setTagList(std::string& member, const std::string& v, std::string_view property) {
  const std::string name(property);
  if (platform::Trim(v).empty()) raiseMatchel("Invalid value for " + name + " property (may not be empty)");
  if (verification_lists::CheckTagList(v) == "Error")
    raiseMatchel("Invalid value for " + name + " property (improper format)");
  member = v;
}

void VerificationClassUtf8::setBibliographicTagsOfInterest(const std::string& v) {
  setTagList(bibliographicTagsOfInterest_, v, "BibliographicTagsOfInterest");
}

void VerificationClassUtf8::setAuthorityTagsOfInterest(const std::string& v) {
  setTagList(authorityTagsOfInterest_, v, "AuthorityTagsOfInterest");
}

// ---- Subject-indicator lists

std::string VerificationClassUtf8::SubjectIndicatorsOfInterest() const {
  return verification_lists::ExternalSubjectIndicators(subjectIndicatorsOfInterest_,
                                                       recordObject_.MarcDelimiter());
}

void VerificationClassUtf8::setSubjectIndicatorsOfInterest(const std::string& v) {
  subjectIndicatorsOfInterest_ =
      verification_lists::StoredSubjectIndicators(v, "SubjectIndicatorsOfInterest", recordObject_.MarcDelimiter());
}

std::string VerificationClassUtf8::DefaultForNameSubjects() const {
  return verification_lists::ExternalSubjectIndicators(defaultForNameSubjects_, recordObject_.MarcDelimiter());
}

void VerificationClassUtf8::setDefaultForNameSubjects(const std::string& v) {
  defaultForNameSubjects_ =
      verification_lists::StoredSubjectIndicators(v, "DefaultForNameSubjects", recordObject_.MarcDelimiter());
}

// ---- Codes

void VerificationClassUtf8::setEquivalentFor6xxInd4(const std::string& v) {
  const std::string trimmed = platform::Trim(v);
  equivalentFor6xxInd4_ = trimmed.empty() ? "a" : trimmed.substr(0, 1);
}

void VerificationClassUtf8::setCharacterSetIn(const std::string& v) {
  const std::string trimmed = platform::Trim(v);
  if (trimmed.empty()) {
    characterSetIn_.clear();
    return;
  }
  std::string code = platform::asciiUpper(trimmed.substr(0, 1));
  if (code == "R") code = "V";
  if (code != "V" && code != "O" && code != "U" && code != "M")
    platform::raiseInvalidProperty(kReaderSource, "CharacterSetIn");
  ForEachRecordObject([&code](Utf8MarcRecordClass& r) { r.setCharacterSetIn(code); });
  characterSetIn_ = code;
}

void VerificationClassUtf8::setCharacterSetOut(const std::string& v) {
  const std::string code = platform::asciiUpper(platform::Trim(v).substr(0, 1));
  if (code != "V" && code != "O" && code != "U" && code != "M")
    platform::raiseInvalidProperty(kReaderSource, "CharacterSetOut");
  ForEachRecordObject([&v](Utf8MarcRecordClass& r) { r.setCharacterSetOut(v); });
  characterSetOut_ = code;
}

void VerificationClassUtf8::setNucCode(const std::string& v) {
  if (v.empty()) platform::raiseInvalidProperty(kSource, "NucCode");
  nucCode_ = v;
  ForEachRecordObject([&v](Utf8MarcRecordClass& r) { r.setNuc(v); });
  motionPicture740Check_ = v.compare(0, 2, "QZ") == 0;
}

void VerificationClassUtf8::setFldOrderFolder(const std::string& v) {
  fldOrderFolder_ = v;
  if (!v.empty()) ForEachRecordObject([&v](Utf8MarcRecordClass& r) { r.setFldOrderFolder(v); });
}

// ---- No-history list

void VerificationClassUtf8::LcshNoHistoryClear() { lcshNoHistory_.clear(); }

void VerificationClassUtf8::LcshNoHistoryAdd(const std::string& text) {
  LcshNoHistoryEntry entry;
  std::string value = text;
  if (!value.empty() && (value.back() == '*' || value.back() == '%')) {
    entry.Prefix = true;
    value.pop_back();
  }
  entry.Text = recordObject_.NormString(value, true);
  lcshNoHistory_.push_back(std::move(entry));
}
