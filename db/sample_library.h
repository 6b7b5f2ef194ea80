#pragma once
// The sample library: the reference rows, the sample records stored as the library system
// stores them, 020, 022 and 035 index rows and history rows, loaded into an empty sample
// schema. The main job's sample run and the run tests use it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sample_database.h"

namespace sampledb {

// Record numbers of the sample library.
inline constexpr std::int32_t kFirstAnselId = 96000001;  // the eight ANSEL test records, in file order
inline constexpr std::int32_t kNovelId = 11939876;       // owned by the main library (1)
inline constexpr std::int32_t kBranchNovelId = 12883376;  // owned by the branch library (2)
inline constexpr std::int32_t kHoldingsHere = 5001;      // location 1, where the operator catalogues
inline constexpr std::int32_t kHoldingsElsewhere = 5002;  // location 2, outside the operator's locations
inline constexpr std::int32_t kHoldingsOfNovel = 5003;

// An ISO 2709 record from its leader and its fields (tag, data without the field terminator);
// the leader's length and base address are filled in.
std::string MakeRecord(std::string_view leader, const std::vector<std::pair<std::string, std::string>>& fields);
// The fields of an ISO 2709 record, in directory order.
std::vector<std::pair<std::string, std::string>> RecordFields(std::string_view record);

// Loads the sample library into the freshly made schema of the layer's database: the rows of
// <sqlFolder>/sample_rows.sql, a branch library, the records of <samplesFolder>
// (UTF-8 ANSEL records and the two novels, each novel with an 035), three holdings records,
// BIB_INDEX 020A, 022A and 035A rows and history rows over several dates and operators. With
// headings, also the records of <samplesFolder>/authority-file.txt, and the heading, reference,
// subdivision and index rows of every record (HeadingRowWriter, UTF-8).
void LoadSampleLibrary(TolbinerDllClass6& writer, Dialect dialect, const std::string& prefix,
                       const std::string& sqlFolder, const std::string& samplesFolder, bool withHeadings = false);

}  // namespace sampledb
