#include "marc/directory_entry_faults.h"

#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

std::string DirectoryEntryFaults(const Utf8MarcRecordClass& record) {
  std::string faults;
  const std::string_view directory = record.Directory();
  const std::string_view data = record.RecordData();
  for (std::size_t at = 0; at < directory.size(); at += 12) {
    const std::string_view entry = directory.substr(at, 12);
    std::size_t length = 0;
    std::size_t start = 0;
    marc_record_internal::directoryEntryNumbers(entry, length, start);
    if (length < 2) continue;
    std::string_view fault;
    if (start >= data.size() || length > data.size() - start)
      fault = "runs past the end of the record data";
    else if (data[start + length - 1] != marc_record_internal::kEndOfField)
      fault = "does not end with end-of-field character";
    else
      continue;
    faults += faults.empty() ? "Field " : "; field ";
    faults += entry.substr(0, 3);
    faults += " (directory entry ";
    faults += entry;
    faults += ") ";
    faults += fault;
  }
  return faults;
}
