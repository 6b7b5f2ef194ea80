#pragma once
// The run's objects that the group heading corrections work on. The program fills one context
// per run; nothing here owns the objects it points at except the replacement log.

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "corrlib/fendrix_interface.h"

class TolbinerClass7;
class Utf8MarcRecordClass;

// The log of authority heading replacements: created at the first replacement, replacing a file
// of that name, then kept open; lines end with CR LF.
class ReplacementLog {
 public:
  bool IsOpen() const { return out_ != nullptr; }
  // Creates the file (raises 75 "Path/File access error" when it cannot be created).
  void Create(const std::string& path);
  void WriteLine(std::string_view text);
  void Close();
  const std::string& Path() const { return path_; }

 private:
  std::unique_ptr<std::ofstream> out_;
  std::string path_;
};

// The verification object's current heading entry, as the group corrections read it.
class CurrentHeading {
 public:
  virtual ~CurrentHeading() = default;
  // The index of the heading's field in the run's record object.
  virtual std::int16_t HeadingDirectoryPointer() const = 0;
  // Each subfield normalized, "--" before $v, $x, $y and $z, " ." before $t.
  virtual std::string HeadingNormalized() const = 0;
  // The result codes (their first characters count) and the further code characters.
  virtual std::string HeadingAuthorityResults() const = 0;
  virtual std::string HeadingBibliographicResults() const = 0;
  virtual std::string HeadingAuthorityCodes() const = 0;
  virtual std::string HeadingBibliographicCodes() const = 0;
  // The heading as taken from the field (delimiters and codes), and the field's tag.
  virtual std::string HeadingRaw() const = 0;
  virtual std::string HeadingTag() const = 0;
  // The authority record found for the heading, a record string in the run's character set.
  virtual std::string HeadingAuthorityRecord() const = 0;
};

// The program's own correction-request record (module CorrectionCommon1): 25 texts and 19 small
// integers that only CorrectionCommon1::ResetCorrectionRequest writes; nothing reads them, the
// requests hand their values to the correction object directly.
struct CorrectionRequestRecord {
  static constexpr std::size_t kTexts = 25;
  static constexpr std::size_t kIntegers = 19;
  // The texts that the reset does not leave empty.
  enum TextIndex : std::size_t {
    kDescCatCode = 0,        // "c"
    kSeriesCode = 1,         // "n"
    kSubjectSystemCode = 2,  // "a"
    kActionLetter = 3,       // the reset's argument
    kSwitchText = 4,         // "N"
    kRecordKind = 5,         // "B"
  };
  std::array<std::string, kTexts> texts{};
  std::array<std::int16_t, kIntegers> integers{};
};

struct GroupRunContext {
  // The heading the group corrections work on.
  const CurrentHeading* heading = nullptr;
  // The program's reader, connected by the run.
  TolbinerClass7* reader = nullptr;
  // The run's stamp ("yyyymmdd.hhmmss") and the path of one of the run's output files from its
  // ending (".HaveAuthority.txt"): the reports folder, "Corvex.", the stamp and the ending.
  std::string runStamp;
  std::function<std::string(std::string_view ending)> outputPath;
  // The run's record object (the record under verification), the second record object (authority
  // records for replacements: the run's set in and out, scheme "V") and the shared record object
  // (the database's set).
  Utf8MarcRecordClass* runRecord = nullptr;
  Utf8MarcRecordClass* secondRecord = nullptr;
  Utf8MarcRecordClass* sharedRecord = nullptr;

  ReplacementLog replacementLog;
  // The authority look-up's two result sets (0: the reader opens one on first use and keeps its
  // number here): the heading rows and the authority links of one heading; and the reader they
  // belong to (another reader starts again from 0).
  std::int16_t headingResultSet = 0;
  std::int16_t authorityLinkResultSet = 0;
  const TolbinerClass7* resultSetsReader = nullptr;

  // The program's one correction object: made on first use (TamberMyCode::CorrectionObject) and
  // kept to the end of the program, shared by the group correction and the batch request.
  platform::com::Ptr<fendrix::FendrixClassUtf8Interface> correctionObject;
  CorrectionRequestRecord correctionRequest;
};
