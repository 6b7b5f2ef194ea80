#pragma once
// The run's objects that the group heading corrections work on. The program fills one context
// per run; nothing here owns the objects it points at except the replacement log.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

// The verification object's current heading entry, as the group tables read it.
class CurrentHeading {
 public:
  virtual ~CurrentHeading() = default;
  // The index of the heading's field in the run's record object.
  virtual std::int16_t HeadingDirectoryPointer() const = 0;
  // Each subfield normalized, "--" before $v, $x, $y and $z, " ." before $t.
  virtual std::string HeadingNormalized() const = 0;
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
};
