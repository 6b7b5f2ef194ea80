#include "marc/directory_entry_faults.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "marc/field_spans.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

std::string DirectoryEntryFaults(const Utf8MarcRecordClass& record) {
  std::string faults;
  if (record.LoadedSpansSound()) return faults;
  const std::string_view directory = record.Directory();
  const std::string_view data = record.RecordData();
  FieldSpanReader spans;
  spans.reset(directory, data);
  spans.keepHeldOctets(true);
  std::string joined;
  bool recordTerminatorNamed = false;
  for (std::size_t at = 0; at < directory.size(); at += 12) {
    const std::string_view entry = directory.substr(at, 12);
    std::size_t length = 0;
    std::size_t start = 0;
    marc_record_internal::directoryEntryNumbers(entry, length, start);
    if (length < 2 && !spans.readsShortEntry(at / 12, start)) continue;
    unsigned damage = 0;
    const std::string_view text = spans.read(at / 12, start, length, spanFieldOf(entry.substr(0, 3)), joined, damage);
    std::string fault;
    // A span off its field is named as such: the field is read whole.
    const std::size_t off = field_span_damage::octetsOffIn(damage);
    if ((damage & field_span_damage::kBeginsWithTerminator) != 0 && off <= 1)
      fault = "begins with the end-of-field character of the field before it";
    else if ((damage & field_span_damage::kBeginsWithTerminator) != 0)
      fault = "begins " + std::to_string(off) + " octets before its field, on the end of the field before it";
    else if ((damage & field_span_damage::kBeginsInsideTheField) != 0 && off <= 1)
      fault = "begins one octet into its field";
    else if ((damage & field_span_damage::kBeginsInsideTheField) != 0)
      fault = "begins " + std::to_string(off) + " octets into its field";
    else if (length < 2) {
      fault = "has length " + std::to_string(length) + ", which does not match its field of " +
              std::to_string(text.size() + 1) + " octets";
      // Read straight from the data: its terminator's place follows the text.
      const bool inData = std::less_equal<const char*>()(data.data(), text.data()) &&
                          std::less_equal<const char*>()(text.data(), data.data() + data.size());
      const std::size_t place = inData ? static_cast<std::size_t>(text.data() - data.data()) + text.size() : data.size();
      if (place < data.size() && data[place] != marc_record_internal::kEndOfField &&
          data[place] != marc_record_internal::kEndOfRecord)
        fault += " and does not end with end-of-field character";
    } else if (start >= data.size() || length > data.size() - start)
      fault = "runs past the end of the record data";
    else if (data[start + length - 1] != marc_record_internal::kEndOfField)
      fault = "does not end with end-of-field character";
    // What lies inside the field: each phrase joined to the one before with "and".
    std::string inside;
    const auto add = [&inside](std::string_view phrase) {
      if (!inside.empty()) inside += " and ";
      inside += phrase;
    };
    if ((damage & field_span_damage::kTerminatorWithin) != 0) add("holds end-of-field character within the field");
    if ((damage & field_span_damage::kRecordTerminatorWithin) != 0) {
      add("holds end-of-record character within the field");
      recordTerminatorNamed = true;
    }
    if ((damage & field_span_damage::kLeftToAnother) != 0) add("runs into another field's octets, which that field keeps");
    if ((damage & field_span_damage::kTextLeftOut) != 0)
      add("ends at end-of-field character within the field, the subfield text after it left out");
    if (fault.empty() && inside.empty()) continue;
    faults += faults.empty() ? "Field " : "; field ";
    faults += entry.substr(0, 3);
    faults += " (directory entry ";
    faults += entry;
    faults += ") ";
    faults += fault;
    if (!fault.empty() && !inside.empty()) faults += " and ";
    faults += inside;
  }
  // Octets that no field holds, where nothing else is named.
  std::size_t first = 0;
  if (const std::size_t unheld = spans.octetsInNoField(first); unheld != 0 && faults.empty())
    faults = "Record data holds " + std::to_string(unheld) + (unheld == 1 ? " octet" : " octets") +
             " in no field, the first at data octet " + std::to_string(first);
  // A record terminator that no field's text reached (between fields, or past the last one).
  if (spans.holdsRecordTerminator() && !recordTerminatorNamed) {
    const auto at = static_cast<const char*>(std::memchr(data.data(), marc_record_internal::kEndOfRecord, data.size()));
    faults += faults.empty() ? "Record" : "; record";
    faults += " data holds end-of-record character at data octet " + std::to_string(at - data.data()) +
              ", in no field";
  }
  return faults;
}
