// VerificationClassUtf8: the statements and record fetches of the authority heading search.

#include "common/utli_misc_non_utf8.h"
#include "verify/verification_class_utf8.h"

// Runs sql on the connection's reader and copies every row into the returned list before any row
// is used, so a nested query on the same result set during a walk leaves these rows intact.
// HEADING_ID queries share resultSets_[0], and all other queries share resultSets_[1]. Column c is
// decoded from hex when bit c-1 of hexColumns is set, e.g. 1u << 5 decodes column 6.
std::shared_ptr<const AuthoritySearchRowList> VerificationClassUtf8::AuthoritySearchRows(
    ConnectionEntry& connection, const std::string& /*prefix*/, const std::string& sql,
    const std::vector<SqlInput>& inputs, std::uint32_t hexColumns) {
  TolbinerClass7& reader = *connection.Reader;
  std::int16_t& set = sql.rfind("SELECT HEADING_ID,", 0) == 0 ? resultSets_[0] : resultSets_[1];
  reader.ExecuteSQL(sql, set, inputs);
  auto rows = std::make_shared<AuthoritySearchRowList>();
  const std::int16_t columns = reader.ColumnCount(set);
  while (reader.GetNextRow(set)) {
    std::vector<std::string> row;
    for (std::int16_t c = 1; c <= columns; ++c) {
      std::string value = reader.CurrentRow(set, c);
      if (hexColumns & (1u << (c - 1))) value = UtliMiscNonUtf8::HexToString(value);
      row.push_back(std::move(value));
    }
    rows->push_back(std::move(row));
  }
  return rows;
}

std::string VerificationClassUtf8::AuthoritySearchRecord(ConnectionEntry& connection, const std::string& /*prefix*/,
                                                         const std::string& id, const std::string& type) {
  TolbinerClass7& reader = *connection.Reader;
  // An "A" type fetches an authority record; any other type fetches a bibliographic record.
  if (type == "A") {
    reader.RetrieveAuthRecord(id);
    return reader.AuthRecord();
  }
  reader.RetrieveBibRecord(id);
  return reader.BibRecord();
}

std::string VerificationClassUtf8::AuthoritySearchHeadingType(const std::string& prefix, ConnectionEntry& connection,
                                                              const HeadingEntry& entry) {
  const auto rows = AuthoritySearchRows(connection, prefix,
                                        "SELECT HEADING_TYPE FROM " + prefix + "HEADING_TYPE WHERE HEADING_CODE = ?",
                                        {entry.ShsCode}, 0);
  // Gives the first column of the first row, or "z" when there is no row or the first row is
  // empty.
  return rows->empty() || rows->front().empty() ? std::string("z") : rows->front().front();
}
