// VerificationClassUtf8: the statements of the authority search (prepared once per connection
// and table set, values bound), its read-only run caches, record retrieval per table set and the
// heading type of a subject-system code.

#include "common/utli_misc_non_utf8.h"
#include "platform/events.h"
#include "verify/verification_class_utf8.h"

void VerificationClassUtf8::setRunCachesOn(bool v) {
  runCachesOn_ = v;
  // Turning the caches off empties them. Turning them on keeps whatever is there.
  if (!v) runCaches_.clear();
}

HeadingRunCache& VerificationClassUtf8::RunCache(const ConnectionEntry& connection) {
  // There is one cache per connection reader, keyed by its pointer. The first call for a reader
  // creates an empty one.
  return runCaches_[connection.Reader.get()];
}

void VerificationClassUtf8::ForgetSearchReaders(const ConnectionEntry& connection) {
  const TolbinerClass7* reader = connection.Reader.get();
  if (!reader) return;
  // Drops the run cache and every prefix reader made over this connection's reader. An exception
  // from destroying a prefix reader is swallowed, so the remaining ones are still erased.
  runCaches_.erase(reader);
  for (auto it = prefixReaders_.begin(); it != prefixReaders_.end();) {
    if (it->first.first == reader) {
      try {
        it->second.reset();
      } catch (...) {
      }
      it = prefixReaders_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<const SearchRows> VerificationClassUtf8::QueryRows(ConnectionEntry& connection,
                                                                   const std::string& sql,
                                                                   const std::vector<SqlInput>& inputs,
                                                                   std::uint32_t hexColumns) {
  std::string key;
  if (runCachesOn_) {
    // With caches on, the key is built from the statement text and its bound values. A hit returns
    // the stored rows without running anything.
    key = HeadingRunCache::StatementKey(sql, inputs);
    if (auto rows = RunCache(connection).FindRows(key)) return rows;
  }
  TolbinerClass7& reader = *connection.Reader;
  const std::int16_t set = reader.ExecutePrepared(sql, inputs);
  const std::int16_t columns = reader.ColumnCount(set);
  auto rows = std::make_shared<SearchRows>();
  while (reader.GetNextRow(set)) {
    SearchRow row;
    row.reserve(static_cast<std::size_t>(columns));
    // Columns are numbered from 1. Bit c-1 of hexColumns decodes column c from hex, so 1u << 5
    // decodes column 6, and only the first 32 columns can be marked.
    for (std::int16_t c = 1; c <= columns; ++c) {
      std::string value = reader.CurrentRow(set, c);
      if (c <= 32 && (hexColumns & (1u << (c - 1))) != 0) value = UtliMiscNonUtf8::HexToString(value);
      row.push_back(std::move(value));
    }
    rows->push_back(std::move(row));
  }
  // The rows are stored only after all of them were read, and are shared read-only between
  // callers.
  if (runCachesOn_) RunCache(connection).StoreRows(key, rows);
  return rows;
}

TolbinerClass7& VerificationClassUtf8::ReaderForPrefix(ConnectionEntry& connection, const std::string& prefix) {
  TolbinerClass7& own = *connection.Reader;
  if (prefix.empty() || prefix == own.TableNamePrefix()) return own;
  // One extra reader per pair of connection reader and prefix is made on first use and kept until
  // ForgetSearchReaders.
  std::unique_ptr<TolbinerClass7>& reader = prefixReaders_[{&own, prefix}];
  if (!reader) {
    // A reader of its own on the connection's handles: switching the prefix of the connection's
    // reader would sign on again.
    reader = std::make_unique<TolbinerClass7>();
    reader->setDSN(own.DSN());
    reader->setuID(own.uID());
    reader->setPWD(own.PWD());
    reader->setTableNamePrefix(prefix);
    // The handles are shared only when the connection's reader already holds a database handle.
    // Otherwise the new reader has just the sign-on details.
    if (own.DatabaseHandle() != SQL_NULL_HANDLE) {
      reader->setEnvironmentHandle(own.EnvironmentHandle());
      reader->setDatabaseHandle(own.DatabaseHandle());
    }
  }
  return *reader;
}

std::string VerificationClassUtf8::RetrieveConnectionRecord(ConnectionEntry& connection, const std::string& prefix,
                                                            const std::string& recordId,
                                                            const std::string& recordType) {
  // Any type other than "A" is read as a bibliographic record.
  const std::string type = recordType == "A" ? "A" : "B";
  TolbinerClass7& reader = ReaderForPrefix(connection, prefix);
  if (runCachesOn_) {
    // The cache key includes the reader's own prefix, so one id in two table sets gives two
    // entries.
    if (const std::string* record = RunCache(connection).FindRecord(type, reader.TableNamePrefix(), recordId))
      return *record;
  }
  std::string record;
  if (type == "A") {
    reader.RetrieveAuthRecord(recordId);
    record = reader.AuthRecord();
  } else {
    reader.RetrieveBibRecord(recordId);
    record = reader.BibRecord();
  }
  if (runCachesOn_) RunCache(connection).StoreRecord(type, reader.TableNamePrefix(), recordId, record);
  return record;
}

std::int64_t VerificationClassUtf8::ConnectionStatementsExecuted(const ConnectionEntry& connection) const {
  if (!connection.Reader) return 0;
  // Counts the statements of the connection's reader and of each prefix reader made over it.
  std::int64_t count = connection.Reader->StatementsExecuted();
  for (const auto& [key, reader] : prefixReaders_)
    if (key.first == connection.Reader.get() && reader) count += reader->StatementsExecuted();
  return count;
}

std::string VerificationClassUtf8::HeadingTypeForShsCode(const std::string& prefix, ConnectionEntry& connection,
                                                         const HeadingEntry& entry) {
  // Scans linearly through the code and letter pairs found so far in this object. The table is
  // queried only on a miss.
  for (const auto& [code, letter] : headingTypeCache_)
    if (code == entry.ShsCode) return letter;
  const auto rows = QueryRows(connection, "SELECT HEADING_TYPE FROM " + prefix + "HEADING_TYPE WHERE HEADING_CODE = ?",
                              {SqlInput(entry.ShsCode)});
  // A code with no HEADING_TYPE row gets "z".
  const std::string letter = rows->empty() ? std::string("z") : rows->front().at(0);
  // The vector grows by five places at a time when it is full.
  if (headingTypeCache_.size() == headingTypeCache_.capacity()) headingTypeCache_.reserve(headingTypeCache_.size() + 5);
  headingTypeCache_.emplace_back(entry.ShsCode, letter);
  return letter;
}
