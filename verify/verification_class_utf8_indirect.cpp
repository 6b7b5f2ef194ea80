// VerificationClassUtf8: the indirect geographic look-up through the 781 index entries.

#include "verify/verification_class_utf8.h"

void VerificationClassUtf8::SearchIndirectGeographic(const std::string& normalizedForm, std::string& authorityRecord,
                                                     const std::string& subjectSystemCode) {
  CommunicationLabelShow(normalizedForm);
  authorityRecord.clear();
  SearchConnectionsInOrder(
      [&](ConnectionEntry& connection, std::int16_t&) {
        SearchIndirectGeographicOneConnection(normalizedForm, connection, authorityRecord, subjectSystemCode);
      },
      [&](const ConnectionEntry&) { return !authorityRecord.empty(); });
}

void VerificationClassUtf8::SearchIndirectGeographicOneConnection(const std::string& normalizedForm,
                                                                  ConnectionEntry& connection,
                                                                  std::string& authorityRecord,
                                                                  const std::string& subjectSystemCode) {
  connection.Locked = true;
  TolbinerClass7& reader = *connection.Reader;
  // One text per prefix, the form bound: the layer runs it again on the set's prepared statement.
  const std::string sql = "SELECT AUTH_ID FROM " + reader.TableNamePrefix() +
                          "AUTH_INDEX WHERE NORMAL_HEADING = ? AND INDEX_CODE = '7810' ORDER BY AUTH_ID";
  reader.ExecuteSQL(sql, resultSets_[0], {SqlInput(normalizedForm)});
  // Rows in AUTH_ID order until one of the wanted subject system.
  while (reader.GetNextRow(resultSets_[0])) {
    reader.RetrieveAuthRecord(reader.CurrentRow(resultSets_[0], 1));
    secondWorkRecord_.setMarcRecordIn(reader.AuthRecord());
    if (secondWorkRecord_.Get008Value(11, 1) == subjectSystemCode) {
      authorityRecord = reader.AuthRecord();
      return;
    }
  }
}
