// The actions the name tables share: the authority heading replacement and the removal of a
// second History subdivision.
#include <string_view>

#include "corrections/name_heading_tables.h"
#include "db/tolbiner_class7.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

namespace {

bool holdsCode(std::string_view codes, const std::string& code) {
  return code.size() == 1 && codes.find(code[0]) != std::string_view::npos;
}

}  // namespace

namespace name_tables {

bool LoadAuthorityHeading(GroupRunContext& run, const std::string& authorityRecordNumber) {
  Utf8MarcRecordClass& record = *run.runRecord;
  if (!record.SfdTestFirst("a")) return false;
  run.reader->RetrieveAuthRecord(authorityRecordNumber);
  const std::string& text = run.reader->AuthRecord();
  if (text.empty()) return false;
  Utf8MarcRecordClass& authority = *run.secondRecord;
  authority.setMarcRecordIn(text);
  if (!authority.FldFindFirst("1", "")) return false;
  return authority.SfdMoveFirst() && authority.SfdPointer() >= 0;
}

void ApplyAuthorityHeading(GroupRunContext& run) {
  Utf8MarcRecordClass& record = *run.runRecord;
  Utf8MarcRecordClass& authority = *run.secondRecord;
  if (!run.replacementLog.IsOpen()) run.replacementLog.Create(run.outputPath(".HaveAuthority.txt"));
  run.replacementLog.WriteLine(record.FldNorm());

  // The name's own parts after the first $a go; the subject subdivisions and a title stay.
  record.SfdFindFirst("a", "");
  while (record.SfdMoveNext())
    if (holdsCode("bcdq", record.SfdCode())) record.SfdDelete();

  const std::string authorityTag = authority.FldTag();
  record.setFldTag("6" + authorityTag.substr(1, 2));
  record.setFldInd(authority.FldInd1() + "0");

  record.SfdFindFirst("a", "");
  authority.SfdMoveFirst();
  record.setSfdText(authority.SfdText());
  while (authority.SfdMoveNext()) record.SfdInsertAfter(authority.SfdCode(), authority.SfdText());

  // A copied heading followed by a kept subfield loses an ordinary final full stop.
  const std::string last = record.SfdText();
  if (!last.empty() && last.back() == '.' && record.SfdMoveNext()) {
    record.SfdMovePrev();
    if (record.IsTheFullStopAtTheEndProbablyIntegral(last) == 2) record.setSfdText(last.substr(0, last.size() - 1));
  }
  run.replacementLog.WriteLine(record.FldNorm());
  run.replacementLog.WriteLine("");
}

}  // namespace name_tables

namespace TamberMyCode {

bool ReplaceWithAuthorityHeading(GroupRunContext& run, const std::string& authorityRecordNumber) {
  if (!name_tables::LoadAuthorityHeading(run, authorityRecordNumber)) return false;
  name_tables::ApplyAuthorityHeading(run);
  return true;
}

std::int16_t DropSecondHistorySubdivision(GroupRunContext& run, std::int16_t result) {
  Utf8MarcRecordClass& record = *run.runRecord;
  if (!record.SfdFindFirst("x", "") || !record.SfdFindNext("x", "")) return 0;
  if (platform::Trim(record.SfdNorm()) != "HISTORY") return 0;
  record.SfdDelete();
  return result;
}

}  // namespace TamberMyCode
