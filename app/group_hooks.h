#pragma once
// The group hooks of module TamberMyCode: fixed places where a cataloguing group's own code acts
// on what the results windows and the batch correction request do. Every argument is passed by
// reference; the callers go on with the values as a hook leaves them. As delivered the hooks do
// nothing and GroupWriteRecord answers 0; a group plugs its code in as a GroupHookHandler.

#include <cstdint>
#include <string>
#include <variant>

class frmDorvResults;

namespace TamberMyCode {

// The value of GroupResultsAction and GroupResultsNotice, whose kind depends on the call point:
// a text, a line index or a results window.
using GroupValue = std::variant<std::string, std::int16_t, frmDorvResults*>;

void GroupSearchHeading(std::string& searchKind, std::string& heading, std::string& tag);
void GroupResultsAction(std::string& code, GroupValue& value);
void GroupResultsNotice(GroupValue& value);
void GroupBeginRecordChange(std::string& recordType, std::int16_t& first, std::int16_t& second, bool& flag,
                            std::string& recordText, bool& changed);
void GroupEditRecord(std::int16_t& first, std::int16_t& second, std::string& recordType, std::string& recordNumber,
                     std::string& recordText);
// 0: the record was written back.
std::int16_t GroupWriteRecord(std::string& recordType, std::string& recordNumber, std::string& recordText,
                              std::int16_t& first, std::int16_t& second);
void GroupRecordWritten(std::string& text, std::string& recordType, std::string& recordNumber, bool& flag);

// A group's own code behind the hooks; each member defaults to the delivered behaviour.
class GroupHookHandler {
 public:
  virtual ~GroupHookHandler() = default;
  virtual void SearchHeading(std::string&, std::string&, std::string&) {}
  virtual void ResultsAction(std::string&, GroupValue&) {}
  virtual void ResultsNotice(GroupValue&) {}
  virtual void BeginRecordChange(std::string&, std::int16_t&, std::int16_t&, bool&, std::string&, bool&) {}
  virtual void EditRecord(std::int16_t&, std::int16_t&, std::string&, std::string&, std::string&) {}
  virtual std::int16_t WriteRecord(std::string&, std::string&, std::string&, std::int16_t&, std::int16_t&) { return 0; }
  virtual void RecordWritten(std::string&, std::string&, std::string&, bool&) {}
};

// Installs a handler (null: none, the delivered empty hooks); returns the previous one.
GroupHookHandler* setGroupHookHandler(GroupHookHandler* handler);

}  // namespace TamberMyCode
