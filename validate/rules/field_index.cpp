#include "marc/utf8_marc_record_class.h"
#include "validate/rules/live_fields.h"
#include "validate/rules/rule_store.h"

bool rules::RecordFieldIndex::Take(const Utf8MarcRecordClass& record) {
  ready_ = false;
  const std::vector<Utf8MarcRecordClass::FldEntry>& fields = record.FieldEntries();
  // Room for every field: a walk that visits more does not end.
  if (live_.size() < fields.size()) live_.resize(fields.size());
  std::size_t count = 0;
  LiveFieldWalk walk(record);
  for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
    if (count == fields.size()) return false;
    live_[count++] = {p, static_cast<std::int16_t>(validation::tagNumber(fields[static_cast<std::size_t>(p)].Tag))};
  }
  count_ = count;
  lastVisited_ = walk.LastVisited();
  ready_ = true;
  return true;
}
