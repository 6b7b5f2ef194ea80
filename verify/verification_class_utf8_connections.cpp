// VerificationClassUtf8: the connection registry, its resources, lent handles and the set-up
// of the readers at the start of a verification.

#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

// The only ConnectionResourceType values accepted. The trimmed input must equal one of them
// exactly.
constexpr std::string_view kResourceTypes[] = {"0", "1*", "1a", "1c", "2", "3", "*"};

// Every invalid property value goes through here with platform::kInvalidPropertyValue and the
// given source, so callers see one error number.
[[noreturn]] void raise380(std::string_view source, const std::string& description) {
  platform::raise(platform::kInvalidPropertyValue, source, description);
}

[[noreturn]] void raiseNoResource() {
  raise380(VerificationClassUtf8::kSource,
           "Invalid value for ConnectionResourceType property (ConnectionResourceIndex not set)");
}

}  // namespace

// ---- Entries

ConnectionEntry& VerificationClassUtf8::CurrentEntry() {
  // connections_ is indexed from 1, so slot 0 stays unused. An empty vector raises a subscript
  // error before any indexing.
  if (connections_.empty()) platform::raiseSubscriptOutOfRange(kSource);
  return connections_[static_cast<std::size_t>(connectionIndex_)];
}

const ConnectionEntry& VerificationClassUtf8::CurrentEntry() const {
  if (connections_.empty()) platform::raiseSubscriptOutOfRange(kSource);
  return connections_[static_cast<std::size_t>(connectionIndex_)];
}

ConnectionResource& VerificationClassUtf8::CurrentResource() {
  ConnectionEntry& c = CurrentEntry();
  // ResourceIndex is stored 1-based, with 0 meaning no resource is selected. Any value outside
  // 1..ResourceCount raises the "not set" error.
  if (c.ResourceIndex < 1 || c.ResourceIndex > c.ResourceCount) raiseNoResource();
  return c.Resources[static_cast<std::size_t>(c.ResourceIndex - 1)];
}

const ConnectionResource& VerificationClassUtf8::CurrentResource() const {
  const ConnectionEntry& c = CurrentEntry();
  if (c.ResourceIndex < 1 || c.ResourceIndex > c.ResourceCount) raiseNoResource();
  return c.Resources[static_cast<std::size_t>(c.ResourceIndex - 1)];
}

// The vector is kept at count plus one slots. The first add gives count 1, size 2 and current
// index 1. The new entry gets its own reader and becomes current.
void VerificationClassUtf8::ConnectionAdd() {
  ++connectionCount_;
  connections_.resize(static_cast<std::size_t>(connectionCount_) + 1);
  ConnectionEntry& c = connections_.back();
  c = ConnectionEntry();
  c.Reader = std::make_unique<TolbinerClass7>();
  connectionIndex_ = connectionCount_;
}

// Removes the current entry. Its search readers are forgotten first, and a reader that was set up
// is disconnected with any error swallowed. Later entries then shift down one slot and the freed
// top slot is reset. Deleting index 2 of 3 moves slot 3 to slot 2, leaves count 2, and makes 2
// current.
void VerificationClassUtf8::ConnectionDelete() {
  if (connectionCount_ < 1) return;
  ConnectionEntry& c = CurrentEntry();
  ForgetSearchReaders(c);
  if (c.SetUp && c.Reader) {
    try {
      c.Reader->Disconnect();
    } catch (...) {
    }
  }
  for (std::size_t n = static_cast<std::size_t>(connectionIndex_); n < static_cast<std::size_t>(connectionCount_); ++n)
    connections_[n] = std::move(connections_[n + 1]);
  connections_[static_cast<std::size_t>(connectionCount_)] = ConnectionEntry();
  --connectionCount_;
  connectionIndex_ = connectionCount_;
}

void VerificationClassUtf8::setConnectionIndex(std::int16_t v) {
  // The public ConnectionIndex is 1-based, like the slots.
  if (v < 1 || v > connectionCount_) raise380(kSource, "Invalid property for ConnectionIndex property");
  connectionIndex_ = v;
}

// ---- Resource pairs

void VerificationClassUtf8::ConnectionResourceAdd() {
  ConnectionEntry& c = CurrentEntry();
  // A locked entry ignores resource additions without raising. The new resource becomes the
  // selected one.
  if (c.Locked) return;
  c.Resources.emplace_back();
  c.ResourceCount = static_cast<std::int16_t>(c.Resources.size());
  c.ResourceIndex = c.ResourceCount;
}

void VerificationClassUtf8::ConnectionResourceDelete() {
  ConnectionEntry& c = CurrentEntry();
  // After a deletion the first remaining resource is selected, or none when the list is empty.
  if (c.Locked || c.ResourceCount < 1 || c.ResourceIndex < 1) return;
  c.Resources.erase(c.Resources.begin() + (c.ResourceIndex - 1));
  c.ResourceCount = static_cast<std::int16_t>(c.Resources.size());
  c.ResourceIndex = c.ResourceCount > 0 ? 1 : 0;
}

std::int16_t VerificationClassUtf8::ConnectionResourceIndex() const {
  // The public index is 0-based while the stored one is 1-based, so with nothing selected this
  // returns -1.
  return static_cast<std::int16_t>(CurrentEntry().ResourceIndex - 1);
}

void VerificationClassUtf8::setConnectionResourceIndex(std::int16_t v) {
  ConnectionEntry& c = CurrentEntry();
  if (v < 0 || v >= c.ResourceCount) raise380(kSource, "Invalid value for ConnectionResourceIndex property");
  c.ResourceIndex = static_cast<std::int16_t>(v + 1);
}

std::int16_t VerificationClassUtf8::ConnectionResourceCount() const {
  const ConnectionEntry& c = CurrentEntry();
  // A count of zero raises instead of returning 0.
  if (c.ResourceCount == 0)
    raise380(kSource, "Invalid value for ConnectionResourceCount property (ConnectionResourceIndex not set)");
  return c.ResourceCount;
}

const std::string& VerificationClassUtf8::ConnectionResourceTableNamePrefix() const {
  return CurrentResource().TableNamePrefix;
}

void VerificationClassUtf8::setConnectionResourceTableNamePrefix(const std::string& v) {
  // On a locked entry the setter is silently ignored. Otherwise a resource must be selected and
  // the prefix must pass IsOwnerPrefix.
  if (CurrentEntry().Locked) return;
  ConnectionResource& resource = CurrentResource();
  if (!verification_lists::IsOwnerPrefix(v))
    raise380(kSource, "Invalid value for ConnectionResourceTableNamePrefix property");
  resource.TableNamePrefix = v;
}

const std::string& VerificationClassUtf8::ConnectionResourceType() const { return CurrentResource().Type; }

void VerificationClassUtf8::setConnectionResourceType(const std::string& v) {
  if (CurrentEntry().Locked) return;
  ConnectionResource& resource = CurrentResource();
  // The value is checked and stored trimmed, so " 1a " is kept as "1a".
  const std::string type = platform::Trim(v);
  if (type.empty()) raise380(kSource, "Invalid value for ConnectionResourceType property (may not be null)");
  bool known = false;
  for (std::string_view t : kResourceTypes) known = known || t == type;
  if (!known) raise380(kSource, "Invalid value (" + type + ") for ConnectionResourceType property");
  resource.Type = type;
}

// ---- Values of the current entry

const std::string& VerificationClassUtf8::ConnectionDSN() const { return CurrentEntry().DSN; }

void VerificationClassUtf8::setConnectionDSN(const std::string& v) {
  ConnectionEntry& c = CurrentEntry();
  if (c.Locked) return;
  // A blank DSN is rejected with the reader's source. An accepted DSN is stored untrimmed.
  if (platform::Trim(v).empty()) platform::raiseInvalidProperty(kReaderSource, "ConnectionDSN");
  c.DSN = v;
}

const std::string& VerificationClassUtf8::ConnectionUID() const { return CurrentEntry().UID; }

void VerificationClassUtf8::setConnectionUID(const std::string& v) {
  ConnectionEntry& c = CurrentEntry();
  if (!c.Locked) c.UID = v;
}

const std::string& VerificationClassUtf8::ConnectionPWD() const { return CurrentEntry().PWD; }

void VerificationClassUtf8::setConnectionPWD(const std::string& v) {
  ConnectionEntry& c = CurrentEntry();
  if (!c.Locked) c.PWD = v;
}

const std::string& VerificationClassUtf8::ConnectionName() const { return CurrentEntry().Name; }

void VerificationClassUtf8::setConnectionName(const std::string& v) {
  ConnectionEntry& c = CurrentEntry();
  if (!c.Locked) c.Name = v;
}

const std::string& VerificationClassUtf8::ConnectionType() const { return CurrentEntry().Type; }

void VerificationClassUtf8::setConnectionType(const std::string& v) {
  ConnectionEntry& c = CurrentEntry();
  if (c.Locked) return;
  // Only a value beginning with V or v is accepted.
  if (v.empty() || (v[0] != 'V' && v[0] != 'v')) platform::raiseInvalidProperty(kReaderSource, "ConnectionType");
  c.Type = v;
}

const std::string& VerificationClassUtf8::ConnectionTableNamePrefix() const {
  if (connectionCount_ < 1)
    raise380(kSource, "Invalid value for ConnectionTableNamePrefix property (ConnectionResourceIndex not set)");
  return CurrentEntry().TableNamePrefix;
}

void VerificationClassUtf8::setConnectionTableNamePrefix(const std::string& v) {
  if (connectionCount_ < 1)
    raise380(kSource, "Invalid value for ConnectionTableNamePrefix property (ConnectionResourceIndex not set)");
  ConnectionEntry& c = CurrentEntry();
  if (c.Locked) return;
  if (!verification_lists::IsOwnerPrefix(v)) platform::raiseInvalidProperty(kSource, "ConnectionTableNamePrefix");
  c.TableNamePrefix = v;
  // Unlike DSN, UID and PWD, which reach the reader only in SetUpConnections, the prefix is passed
  // to the reader at once.
  c.Reader->setTableNamePrefix(v);
}

const std::string& VerificationClassUtf8::ConnectionCharacterSet() const { return CurrentEntry().CharacterSet; }

void VerificationClassUtf8::setConnectionCharacterSet(const std::string& v) {
  ConnectionEntry& c = CurrentEntry();
  if (c.Locked) return;
  const std::string trimmed = platform::Trim(v);
  // Blank input stores a single blank. Otherwise only the first letter is kept, uppercased, with R
  // mapped to V, so "utf-8" becomes "U".
  if (trimmed.empty()) {
    c.CharacterSet = " ";
    return;
  }
  std::string code = platform::asciiUpper(trimmed.substr(0, 1));
  if (code == "R") code = "V";
  if (code != "V" && code != "O" && code != "M" && code != "U")
    platform::raiseInvalidProperty(kReaderSource, "ConnectionCharacterSet");
  c.CharacterSet = code;
}

bool VerificationClassUtf8::ConnectionNoAuthorityInMainFile() const { return CurrentEntry().NoAuthorityInMainFile; }

// This flag is set even on a locked entry.
void VerificationClassUtf8::setConnectionNoAuthorityInMainFile(bool v) { CurrentEntry().NoAuthorityInMainFile = v; }

SQLHANDLE VerificationClassUtf8::EnvironmentHandle() const { return CurrentEntry().EnvironmentHandle; }

// Lending a handle sets HandlesLent. SetUpConnections passes on only handles that are not null.
void VerificationClassUtf8::setEnvironmentHandle(SQLHANDLE h) {
  ConnectionEntry& c = CurrentEntry();
  if (c.Locked) return;
  c.EnvironmentHandle = h;
  c.HandlesLent = true;
}

SQLHANDLE VerificationClassUtf8::DatabaseHandle() const {
  // Raises when there is no entry. The handle set through setDatabaseHandle is not returned: this
  // getter always gives SQL_NULL_HANDLE.
  CurrentEntry();
  return SQL_NULL_HANDLE;
}

void VerificationClassUtf8::setDatabaseHandle(SQLHANDLE h) {
  ConnectionEntry& c = CurrentEntry();
  if (c.Locked) return;
  c.DatabaseHandle = h;
  c.HandlesLent = true;
}

std::int16_t VerificationClassUtf8::ConnectionMajorVersion() {
  ConnectionEntry& c = CurrentEntry();
  // Error 91 is raised when the entry has no reader.
  if (!c.Reader) platform::raise(91, kSource, "Object variable or With block variable not set");
  return c.Reader->VgerMajorVersion();
}

// ---- Set-up at the start of a verification

void VerificationClassUtf8::SetUpConnections() {
  // Locked entries are skipped. Each other entry's reader receives its DSN, UID, PWD and lent
  // handles only on the first call, guarded by SetUp, while a "Connecting to" label is shown and
  // then cleared.
  for (std::int16_t n = 1; n <= connectionCount_; ++n) {
    ConnectionEntry& c = connections_[static_cast<std::size_t>(n)];
    if (c.Locked) continue;
    CommunicationLabelShow("Connecting to " + c.Name);
    platform::doEvents();
    if (!c.SetUp) {
      c.Reader->setDSN(c.DSN);
      c.Reader->setuID(c.UID);
      c.Reader->setPWD(c.PWD);
      if (c.DatabaseHandle != SQL_NULL_HANDLE) c.Reader->setDatabaseHandle(c.DatabaseHandle);
      if (c.EnvironmentHandle != SQL_NULL_HANDLE) c.Reader->setEnvironmentHandle(c.EnvironmentHandle);
      c.SetUp = true;
    }
    CommunicationLabelShow("");
  }
}
