#include "marc/directory_entry_faults.h"

#include <string_view>

#include "marc/field_spans.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

std::string DirectoryEntryFaults(const Utf8MarcRecordClass& record) {
  std::string faults;
  const std::string_view directory = record.Directory();
  const std::string_view data = record.RecordData();
  FieldSpanReader spans;
  spans.reset(directory, data);
  std::string joined;
  for (std::size_t at = 0; at < directory.size(); at += 12) {
    const std::string_view entry = directory.substr(at, 12);
    std::size_t length = 0;
    std::size_t start = 0;
    marc_record_internal::directoryEntryNumbers(entry, length, start);
    if (length < 2) continue;
    unsigned damage = 0;
    spans.read(start, length, hasFixedPositions(entry.substr(0, 3)), joined, damage);
    std::string_view fault;
    // A span one octet off its field is named as such: the field is read whole.
    if ((damage & field_span_damage::kBeginsWithTerminator) != 0)
      fault = "begins with the end-of-field character of the field before it";
    else if ((damage & field_span_damage::kBeginsInsideTheField) != 0)
      fault = "begins one octet into its field";
    else if (start >= data.size() || length > data.size() - start)
      fault = "runs past the end of the record data";
    else if (data[start + length - 1] != marc_record_internal::kEndOfField)
      fault = "does not end with end-of-field character";
    std::string_view within;
    if ((damage & field_span_damage::kTerminatorWithin) != 0) within = "holds end-of-field character within the field";
    if (fault.empty() && within.empty()) continue;
    faults += faults.empty() ? "Field " : "; field ";
    faults += entry.substr(0, 3);
    faults += " (directory entry ";
    faults += entry;
    faults += ") ";
    faults += fault;
    if (!fault.empty() && !within.empty()) faults += " and ";
    faults += within;
  }
  return faults;
}
