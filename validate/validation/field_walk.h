#pragma once
// A walk over the live fields of a record that puts the cursor only on the fields a step wants.

#include <cstdint>

#include "marc/utf8_marc_record_class.h"

namespace validation {

// Does what `r.FldMoveTop(); while (r.FldMoveNext(true)) if (wanted(entry)) visit();` does,
// where entry is the field under the cursor: the cursor is put on a field, as FldMoveNext puts
// it, only when wanted (which must not touch the record) accepts the field's entry, and ends
// where the whole walk leaves it. A visit that leaves the cursor elsewhere than on its field
// sends the rest of the walk through the cursor.
template <typename Wanted, typename Visit>
void walkWantedFields(Utf8MarcRecordClass& r, Wanted&& wanted, Visit&& visit) {
  const auto& fields = r.FieldEntries();
  r.FldMoveTop();
  std::int16_t last = -1;     // the last live field passed
  std::int16_t placed = -1;   // the last field the cursor was put on
  for (std::int16_t i = r.FldFirst(); i >= 0 && i < r.FldCount(); i = fields[static_cast<std::size_t>(i)].NextFld) {
    if (fields[static_cast<std::size_t>(i)].Deleted) continue;
    if (wanted(fields[static_cast<std::size_t>(i)])) {
      if (last >= 0) r.setFldPointer(last);
      r.FldMoveNext(true);
      visit();
      placed = i;
      if (r.FldPointer() != i) {
        while (r.FldMoveNext(true))
          if (wanted(fields[static_cast<std::size_t>(r.FldPointer())])) visit();
        return;
      }
    }
    last = i;
  }
  if (last >= 0 && placed != last) r.setFldPointer(last);
  r.FldMoveNext(true);
}

}  // namespace validation
