// The dispatcher and the four name tables with their closing rules.
#include "corrections/name_heading_tables.h"
#include "marc/utf8_marc_record_class.h"

namespace {

using name_tables::Table;

// No key matched: a Bible heading is dealt with as it is; a 600 provenance heading (and, in the
// H-N and O-S tables, an ownership one, those two only with a $x) is deleted.
std::int16_t closingRule(GroupRunContext& run, Table table, std::int16_t result) {
  Utf8MarcRecordClass& r = *run.runRecord;
  if (r.SfdNorm().compare(0, 6, "BIBLE ") == 0) return result;
  const std::string field = r.FldNorm();
  const bool provenance = field.find(" PROVENANCE") != std::string::npos;
  const bool mayNeedSubdivision = table == Table::HN || table == Table::OS;
  if (mayNeedSubdivision) {
    const bool ownership = field.find("OWNERSHIP") != std::string::npos;
    if ((ownership || provenance) && r.FldTag() == "600" && r.SfdTestFirst("x")) {
      r.FldDelete();
      return result;
    }
    return 0;
  }
  if (provenance && r.FldTag() == "600") {
    r.FldDelete();
    return result;
  }
  return 0;
}

std::int16_t applyTable(GroupRunContext& run, Table table, const std::string& headingText, std::int16_t result) {
  if (const name_tables::Row* row = name_tables::FindRow(table, headingText))
    return name_tables::RunRow(run, *row, result);
  return closingRule(run, table, result);
}

}  // namespace

namespace TamberMyCode {

std::int16_t CorrectNameHeading(GroupRunContext& run, const std::string& headingText, std::int16_t result) {
  return applyTable(run, name_tables::TableFor(headingText), headingText, result);
}

std::int16_t ApplyNameTableAG(GroupRunContext& run, const std::string& headingText, std::int16_t result) {
  return applyTable(run, Table::AG, headingText, result);
}

std::int16_t ApplyNameTableHN(GroupRunContext& run, const std::string& headingText, std::int16_t result) {
  return applyTable(run, Table::HN, headingText, result);
}

std::int16_t ApplyNameTableOS(GroupRunContext& run, const std::string& headingText, std::int16_t result) {
  return applyTable(run, Table::OS, headingText, result);
}

std::int16_t ApplyNameTableOther(GroupRunContext& run, const std::string& headingText, std::int16_t result) {
  return applyTable(run, Table::Other, headingText, result);
}

}  // namespace TamberMyCode
