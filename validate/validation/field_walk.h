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
  auto entry = [&](std::int16_t i) -> const Utf8MarcRecordClass::FldEntry& { return fields[static_cast<std::size_t>(i)]; };
  r.FldMoveTop();
  if (!r.FldMoveNext(true)) return;
  std::int16_t i = r.FldPointer();  // the live field in hand
  std::int16_t at = i;              // the field under the cursor
  std::int16_t previous = -1;       // the live field before i
  for (;;) {
    if (wanted(entry(i))) {
      if (at != i) {
        r.setFldPointer(previous);
        r.FldMoveNext(true);
        at = i;
      }
      visit();
      if (r.FldPointer() != i) {
        while (r.FldMoveNext(true))
          if (wanted(entry(r.FldPointer()))) visit();
        return;
      }
    }
    previous = i;
    do {
      i = entry(i).NextFld;
    } while (i >= 0 && i < r.FldCount() && entry(i).Deleted);
    if (i < 0 || i >= r.FldCount()) break;
  }
  if (at != previous) r.setFldPointer(previous);
  r.FldMoveNext(true);
}

}  // namespace validation
