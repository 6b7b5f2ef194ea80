#pragma once
// The group's heading tables: the main table (keys in lower case, the last step of the group
// correction of the current heading) and Tables 1 to 4. Each points the run's record object at
// the current heading's field, looks the heading's normalized form up exactly, runs the row and
// answers its result: 1 applied, 2 left alone as the group wants it (Table 1 only), 0 not
// applied (no key, a failed condition, or the row's own answer).

#include <cstdint>
#include <string_view>
#include <vector>

#include "corrections/name_heading_tables.h"

namespace TamberMyCode {

std::int16_t ApplyMainHeadingTable(GroupRunContext& run);
std::int16_t ApplyHeadingTable1(GroupRunContext& run);
std::int16_t ApplyHeadingTable2(GroupRunContext& run);
std::int16_t ApplyHeadingTable3(GroupRunContext& run);
std::int16_t ApplyHeadingTable4(GroupRunContext& run);

}  // namespace TamberMyCode

namespace name_tables {

enum class HeadingTable : std::uint8_t { Main, One, Two, Three, Four };

const std::vector<Row>& HeadingRowsOf(HeadingTable table);
const Row* FindHeadingRow(HeadingTable table, std::string_view key);

// The main table's final-period rule: the current field's last subfield ends with "." unless it
// is empty or ends with "]", ")", "." or "-".
void CloseLastSubfield(Utf8MarcRecordClass& record);

}  // namespace name_tables
