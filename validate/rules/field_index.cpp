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
    const std::string& tag = fields[static_cast<std::size_t>(p)].Tag;
    int number = -1;
    if (tag.size() == 3) {
      const unsigned d0 = static_cast<unsigned char>(tag[0]) - '0', d1 = static_cast<unsigned char>(tag[1]) - '0',
                     d2 = static_cast<unsigned char>(tag[2]) - '0';
      if (d0 <= 9 && d1 <= 9 && d2 <= 9) number = static_cast<int>(d0 * 100 + d1 * 10 + d2);
    }
    live_[count++] = {p, static_cast<std::int16_t>(number)};
  }
  count_ = count;
  lastVisited_ = walk.LastVisited();
  ready_ = true;
  return true;
}
