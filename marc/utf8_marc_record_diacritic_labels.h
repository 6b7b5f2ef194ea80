#pragma once
// The diacritic labels: each label with the character it stands for, in the order the rows are
// tested. Labelling and unlabelling share this one table.
#include <span>
#include <string>

#include "marc/utf8_marc_record_class.h"

namespace marc_record_internal {

struct DiacriticLabelRow {
  const char* label;
  const char* plain;                                  // the character itself, for rows without a getter
  std::string (Utf8MarcRecordClass::*getter)() const;  // the character in the record's encoding
};

std::span<const DiacriticLabelRow> DiacriticLabelRows();

}  // namespace marc_record_internal
