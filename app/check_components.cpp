// The program's record-check components over the verification and validation classes.

#include "app/check_components.h"

#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"
#include "verify/verification_class_utf8.h"

namespace {

// The set an object's record objects hold their text in: its output set, else theirs by default.
std::string heldIn(const std::string& characterSetOut) { return characterSetOut.empty() ? "V" : characterSetOut; }

class VerificationAdapter : public RunVerification {
 public:
  explicit VerificationAdapter(VerificationClassUtf8& object) : object_(object) {}
  void setCommunicationLabel(platform::Control* label) override { object_.setCommunicationLabel(label); }
  void setMarcRecordIn(const std::string& record) override { object_.setMarcRecordIn(InOwnSet(record)); }
  void VerifyMarcRecord() override { object_.VerifyMarcRecord(); }
  std::int16_t HeadingCount() override { return object_.HeadingCount(); }
  void setHeadingIndex(std::int16_t index) override { object_.setHeadingIndex(index); }
  bool HeadingProbablyOK() override { return object_.HeadingProbablyOK(); }
  std::string HeadingAuthorityResults() override { return object_.HeadingAuthorityResults(); }
  std::string HeadingAuthorityCodes() override { return object_.HeadingAuthorityCodes(); }
  std::string HeadingBibliographicResults() override { return object_.HeadingBibliographicResults(); }
  std::string HeadingBibliographicCodes() override { return object_.HeadingBibliographicCodes(); }
  std::string HeadingTag() override { return object_.HeadingTag(); }
  std::string HeadingNormalized() override { return object_.HeadingNormalized(); }
  std::string TextCharacterSet() override { return heldIn(object_.CharacterSetOut()); }
  void TakeRunCharacterSet(const std::string& set) override {
    // The verification's record objects also read the database's records, so their input set
    // stays; a record of another set is translated into it on the way in.
    const std::string own = object_.CharacterSetIn().empty() ? "V" : object_.CharacterSetIn();
    translated_ = !set.empty() && set != own;
    if (!translated_) return;
    if (!converter_) converter_ = std::make_unique<Utf8MarcRecordClass>();
    converter_->setCharacterSetIn(set);
    converter_->setCharacterSetOut(own);
  }

 private:
  // The record in the set the verification reads; as it came when it does not load.
  std::string InOwnSet(const std::string& record) {
    if (!translated_ || record.empty()) return record;
    converter_->setMarcRecordIn(record);
    return converter_->IsMarcErrorText().empty() ? converter_->MarcRecordOut() : record;
  }

  VerificationClassUtf8& object_;
  std::unique_ptr<Utf8MarcRecordClass> converter_;
  bool translated_ = false;
};

class ValidationAdapter : public RunValidation {
 public:
  explicit ValidationAdapter(RulexClassUtf8& object) : object_(object) {}
  void LoadSettings() override { object_.LoadConfigurationIfNeeded(); }
  void setMarcRecordIn(const std::string& record) override {
    // The validation's intake takes an empty string without complaint; the run's hand-over
    // rejects it as a malformed record.
    if (record.empty())
      platform::raise(platform::kInvalidPropertyValue, "Rulex", "Invalid value for MarcRecordIn property: no record");
    object_.setMarcRecordIn(record);
  }
  void ValidateMarcRecord(std::string& record) override { object_.ValidateMarcRecord(record); }
  bool MarcRecordModified() override { return object_.MarcRecordModified(); }
  std::string MarcRecordOut() override { return object_.MarcRecordOut(); }
  std::int16_t ErrorMessageCount() override { return object_.ErrorMessageCount(); }
  void setErrorMessage(std::int16_t index) override { object_.setErrorMessage(index); }
  std::string ErrorMessageText() override { return object_.ErrorMessageText(); }
  std::string TextCharacterSet() override { return heldIn(object_.CharacterSetOut()); }
  void TakeRunCharacterSet(const std::string& set) override {
    // A set named by the validation's own settings stays; one an earlier run handed over does not.
    const std::string current = object_.CharacterSetIn();
    if (handed_.empty() ? !current.empty() : current != handed_) return;
    if (set.empty()) {
      if (!handed_.empty()) {
        object_.setCharacterSetIn("V");  // the record objects' own default again
        object_.setCharacterSetIn("");
      }
      handed_.clear();
      return;
    }
    object_.setCharacterSetIn(set);
    handed_ = object_.CharacterSetIn();
  }

 private:
  RulexClassUtf8& object_;
  std::string handed_;  // the set this run's program handed over, while the object keeps it
};

class ProgramComponents : public CheckComponents {
 public:
  void Configure(const CorvexNeutral::SharedSettings& settings, const RunConnection& c) override {
    if (!matchel_) {
      matchel_ = std::make_unique<VerificationClassUtf8>();
      verification_ = std::make_unique<VerificationAdapter>(*matchel_);
    }
    if (!rulex_) {
      rulex_ = std::make_unique<RulexClassUtf8>();
      validation_ = std::make_unique<ValidationAdapter>(*rulex_);
    }
    CorvexNeutral::ConfigureValidatorAndVerifier(*rulex_, *matchel_, settings, c.dataSourceName, c.userId,
                                                 c.password, c.tableNamePrefix, c.databaseHandle,
                                                 c.environmentHandle);
  }
  RunVerification& Verification() override { return *verification_; }
  RunValidation& Validation() override { return *validation_; }

 private:
  std::unique_ptr<VerificationClassUtf8> matchel_;
  std::unique_ptr<RulexClassUtf8> rulex_;
  std::unique_ptr<VerificationAdapter> verification_;
  std::unique_ptr<ValidationAdapter> validation_;
};

}  // namespace

std::unique_ptr<CheckComponents> MakeCheckComponents() { return std::make_unique<ProgramComponents>(); }
