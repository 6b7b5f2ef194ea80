#pragma once
// The record handed back by ChangeThisRecord: fields that the request left as they were loaded
// go back octet for octet as they came in (the load's subfield order and trimming undone);
// fields the request rewrote, and added fields, as the record object writes them.

#include <string>

class Utf8MarcRecordClass;

namespace CorrectionKeptFields {

// Notes the loaded record: each field entry's written form and where its octets stand in the
// record string the object loaded.
void NoteLoadedRecord(const Utf8MarcRecordClass& record);
// The record string: MarcRecordOut, with every field whose written form is still the one noted
// at load given its octets as they came in and its place among the other such fields. Only
// when the record is written in the set it was read in. Raises as MarcRecordOut does. Adds a
// log entry for each loaded field that changed or went and that no entry of the engines names.
std::string RecordOut(Utf8MarcRecordClass& record);

}  // namespace CorrectionKeptFields
