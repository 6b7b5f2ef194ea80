#include "app/group_hooks.h"

namespace TamberMyCode {

namespace {

GroupHookHandler*& installed() {
  static GroupHookHandler* handler = nullptr;
  return handler;
}

}  // namespace

GroupHookHandler* setGroupHookHandler(GroupHookHandler* handler) {
  GroupHookHandler* previous = installed();
  installed() = handler;
  return previous;
}

void GroupSearchHeading(std::string& searchKind, std::string& heading, std::string& tag) {
  if (GroupHookHandler* h = installed()) h->SearchHeading(searchKind, heading, tag);
}

void GroupResultsAction(std::string& code, GroupValue& value) {
  if (GroupHookHandler* h = installed()) h->ResultsAction(code, value);
}

void GroupResultsNotice(GroupValue& value) {
  if (GroupHookHandler* h = installed()) h->ResultsNotice(value);
}

void GroupBeginRecordChange(std::string& recordType, std::int16_t& first, std::int16_t& second, bool& flag,
                            std::string& recordText, bool& changed) {
  if (GroupHookHandler* h = installed()) h->BeginRecordChange(recordType, first, second, flag, recordText, changed);
}

void GroupEditRecord(std::int16_t& first, std::int16_t& second, std::string& recordType, std::string& recordNumber,
                     std::string& recordText) {
  if (GroupHookHandler* h = installed()) h->EditRecord(first, second, recordType, recordNumber, recordText);
}

std::int16_t GroupWriteRecord(std::string& recordType, std::string& recordNumber, std::string& recordText,
                              std::int16_t& first, std::int16_t& second) {
  if (GroupHookHandler* h = installed()) return h->WriteRecord(recordType, recordNumber, recordText, first, second);
  return 0;
}

void GroupRecordWritten(std::string& text, std::string& recordType, std::string& recordNumber, bool& flag) {
  if (GroupHookHandler* h = installed()) h->RecordWritten(text, recordType, recordNumber, flag);
}

}  // namespace TamberMyCode
