#pragma once
// The two components of the record checks as the run uses them: the verification object and the
// validation object, made on first use and kept to the end of the program. Tests put scripted
// components in their place.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/corvex_neutral.h"

namespace platform {
class Control;
}

// What the record checks use of the verification object.
class RunVerification {
 public:
  virtual ~RunVerification() = default;
  virtual void setCommunicationLabel(platform::Control* label) = 0;
  virtual void setMarcRecordIn(const std::string& record) = 0;
  virtual void VerifyMarcRecord() = 0;
  virtual std::int16_t HeadingCount() = 0;
  virtual void setHeadingIndex(std::int16_t index) = 0;
  virtual bool HeadingProbablyOK() = 0;
  virtual std::string HeadingAuthorityResults() = 0;
  virtual std::string HeadingAuthorityCodes() = 0;
  virtual std::string HeadingBibliographicResults() = 0;
  virtual std::string HeadingBibliographicCodes() = 0;
  virtual std::string HeadingTag() = 0;
  virtual std::string HeadingNormalized() = 0;
  // The character set of the heading texts ("V" unless the object holds its records in another).
  virtual std::string TextCharacterSet() = 0;
  // The set of the records the run hands over ("" for a database source): the object reads them
  // in it.
  virtual void TakeRunCharacterSet(const std::string&) {}
};

// What the record checks use of the validation object.
class RunValidation {
 public:
  virtual ~RunValidation() = default;
  // Loads the object's settings files (tag tables, rules) now; raises what the load raises.
  virtual void LoadSettings() {}
  // Raises for a record string that fails the structure test, the empty string included.
  virtual void setMarcRecordIn(const std::string& record) = 0;
  virtual void ValidateMarcRecord(std::string& record) = 0;
  virtual bool MarcRecordModified() = 0;
  virtual std::string MarcRecordOut() = 0;
  virtual std::int16_t ErrorMessageCount() = 0;
  virtual void setErrorMessage(std::int16_t index) = 0;
  virtual std::string ErrorMessageText() = 0;
  // The character set of the record text that messages quote ("V" unless the object holds its
  // record in another).
  virtual std::string TextCharacterSet() = 0;
  // The set of the records the run hands over ("" for a database source): the incoming set,
  // unless the object's own settings name one.
  virtual void TakeRunCharacterSet(const std::string&) {}
};

// The connection a run's components share.
struct RunConnection {
  std::string dataSourceName;
  std::string userId;
  std::string password;
  std::string tableNamePrefix;
  SQLHANDLE databaseHandle = SQL_NULL_HANDLE;
  SQLHANDLE environmentHandle = SQL_NULL_HANDLE;
};

class CheckComponents {
 public:
  virtual ~CheckComponents() = default;
  // Makes both objects where they do not exist yet, then configures them.
  virtual void Configure(const CorvexNeutral::SharedSettings& settings, const RunConnection& connection) = 0;
  virtual RunVerification& Verification() = 0;
  virtual RunValidation& Validation() = 0;
};

// The program's own components: VerificationClassUtf8 and RulexClassUtf8.
std::unique_ptr<CheckComponents> MakeCheckComponents();
