// TolbinerClass7: location and owning-library look-ups with their caches.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"

namespace {

using tolbiner_internal::kErrNoBibNumber;
// Raised when TranslateLocationID gets an empty number or TranslateLocationCode gets an empty
// code.
constexpr std::int32_t kErrNoLocation = platform::comErrorNumber(1027);    // 0x80040403
// At most this many locations are cached; StoreLocation decides which entry gives way.
constexpr std::size_t kLocationCacheSize = 25;

}  // namespace

// A location read from the database is always kept while there is room; a full cache gives up
// the first entry used at most once, else twice, else three times; entries used more often stay.
void TolbinerClass7::StoreLocation(LocationCacheEntry entry) {
  // Every new entry starts at one use, whether it replaces an old one or is appended.
  entry.useCount = 1;
  if (locationCache_.size() < kLocationCacheSize) {
    locationCache_.push_back(std::move(entry));
    return;
  }
  // Example: a full cache whose entries have all been used at least twice, with the fifth used
  // exactly twice. The pass with limit 1 finds nothing, and the pass with limit 2 replaces the
  // fifth. When every entry has been used four times or more, the new location is not cached.
  for (std::int32_t limit = 1; limit <= 3; ++limit) {
    for (LocationCacheEntry& cached : locationCache_) {
      if (cached.useCount <= limit) {
        cached = std::move(entry);
        return;
      }
    }
  }
}

void TolbinerClass7::TranslateLocationID(const std::string& sLocNumber, std::string& sLocCode,
                                         std::string& sLocationName, std::string& sLocationDisplay,
                                         std::string& sLocSpine, bool& bSuppressedInOpac) {
  // The outputs are cleared first, so the empty-number raise below leaves them empty rather than
  // holding values from an earlier call.
  sLocCode.clear();
  sLocationName.clear();
  sLocationDisplay.clear();
  sLocSpine.clear();
  bSuppressedInOpac = false;
  if (!characterSetTested_) TestDatabaseForUnicode();
  TestConnectionData();
  if (sLocNumber.empty()) raise(kErrNoLocation, "No location ID supplied");
  // A cache hit returns before the connection checks and the database, and counts one more use for
  // eviction.
  for (LocationCacheEntry& cached : locationCache_) {
    if (cached.locationId == sLocNumber) {
      sLocCode = cached.code;
      sLocationName = cached.name;
      sLocationDisplay = cached.displayName;
      sLocSpine = cached.spineLabel;
      bSuppressedInOpac = cached.suppressed;
      ++cached.useCount;
      return;
    }
  }
  RetrievalScope scope(layer());
  CheckConnection();
  MyCheckVoyagerConnection();
  LocationCacheEntry entry;
  entry.locationId = sLocNumber;
  std::int32_t id = 0;
  // A number that IdValue rejects is not queried. Its empty entry is still offered to the cache,
  // like one for an id with no row, so later calls with the same text can be answered from the
  // cache.
  if (tolbiner_internal::IdValue(sLocNumber, id)) {
    RunOwnStatement("SELECT LOCATION_CODE, LOCATION_DISPLAY_NAME, LOCATION_NAME, LOCATION_SPINE_LABEL, "
                    "SUPPRESS_IN_OPAC FROM " +
                        TableName("LOCATION") + " WHERE LOCATION_ID = ?",
                    {id});
    FetchOwnRow();
    entry.code = OwnColumn(1);
    // The SELECT lists the display name before the name, so columns 2 and 3 go to displayName and
    // name in that order, not in the order of the out-parameters.
    entry.displayName = OwnColumn(2);
    entry.name = OwnColumn(3);
    entry.spineLabel = OwnColumn(4);
    entry.suppressed = OwnColumn(5) == "Y";
  }
  sLocCode = entry.code;
  sLocationDisplay = entry.displayName;
  sLocationName = entry.name;
  sLocSpine = entry.spineLabel;
  bSuppressedInOpac = entry.suppressed;
  StoreLocation(std::move(entry));
}

void TolbinerClass7::TranslateLocationCode(const std::string& sLocationCode, std::string& sLocationNumber,
                                           std::string& sLocationName, std::string& sLocationDisplay,
                                           std::string& sLocationSpine, bool& bSuppressedInOpac) {
  if (!characterSetTested_) TestDatabaseForUnicode();
  CheckConnection();
  TestConnectionData();
  // Unlike TranslateLocationID, the outputs are not cleared before this raise.
  if (sLocationCode.empty()) raise(kErrNoLocation, "No location code supplied");
  // Entries stored by either translate method are found here, because both fill the code and the
  // id.
  for (LocationCacheEntry& cached : locationCache_) {
    if (cached.code == sLocationCode) {
      sLocationNumber = cached.locationId;
      sLocationDisplay = cached.displayName;
      sLocationName = cached.name;
      sLocationSpine = cached.spineLabel;
      bSuppressedInOpac = cached.suppressed;
      ++cached.useCount;
      return;
    }
  }
  RetrievalScope scope(layer());
  MyCheckVoyagerConnection();
  RunOwnStatement("SELECT LOCATION_ID, LOCATION_DISPLAY_NAME, LOCATION_NAME, LOCATION_SPINE_LABEL, SUPPRESS_IN_OPAC "
                  "FROM " +
                      TableName("LOCATION") + " WHERE LOCATION_CODE = ?",
                  {sLocationCode});
  FetchOwnRow();
  LocationCacheEntry entry;
  // The code is stored as given and not as read. A code with no LOCATION row is cached with an
  // empty id.
  entry.code = sLocationCode;
  entry.locationId = OwnColumn(1);
  entry.displayName = OwnColumn(2);
  entry.name = OwnColumn(3);
  entry.spineLabel = OwnColumn(4);
  entry.suppressed = OwnColumn(5) == "Y";
  sLocationNumber = entry.locationId;
  sLocationDisplay = entry.displayName;
  sLocationName = entry.name;
  sLocationSpine = entry.spineLabel;
  bSuppressedInOpac = entry.suppressed;
  StoreLocation(std::move(entry));
}

// ---- Holdings location getters

void TolbinerClass7::EnsureHoldLocation(const std::string& testedField) {
  // A translation runs only when the tested field is empty, and it fills all four holdings
  // location texts at once. An empty holdLocationId_ makes TranslateLocationID raise the
  // no-location error.
  if (!testedField.empty()) return;
  bool suppressed = false;
  TranslateLocationID(holdLocationId_, holdLocationCode_, holdLocationName_, holdLocationDisplay_,
                      holdLocationSpine_, suppressed);
}

std::string TolbinerClass7::HoldLocationID() {
  // The id is only read back; testing the name means that asking for the id also fills the
  // location texts when they are not yet known.
  EnsureHoldLocation(holdLocationName_);
  return holdLocationId_;
}
std::string TolbinerClass7::HoldLocationCode() {
  EnsureHoldLocation(holdLocationCode_);
  return holdLocationCode_;
}
std::string TolbinerClass7::HoldLocationName() {
  EnsureHoldLocation(holdLocationName_);
  return holdLocationName_;
}
std::string TolbinerClass7::HoldLocationDisplay() {
  EnsureHoldLocation(holdLocationDisplay_);
  return holdLocationDisplay_;
}
std::string TolbinerClass7::HoldLocationSpine() {
  EnsureHoldLocation(holdLocationSpine_);
  return holdLocationSpine_;
}

// ---- Owning library

// The library's names from the cache, else from LIBRARY (then cached). The caller holds a
// RetrievalScope.
TolbinerClass7::LibraryCacheEntry TolbinerClass7::LookUpLibrary(const std::string& libraryId) {
  // libraryCache_ has no size limit and is searched linearly; every miss appends one entry.
  for (const LibraryCacheEntry& cached : libraryCache_)
    if (cached.libraryId == libraryId) return cached;
  LibraryCacheEntry entry;
  entry.libraryId = libraryId;
  std::int32_t id = 0;
  // A library id that is not a 32-bit number is cached with empty names and no query.
  if (tolbiner_internal::IdValue(libraryId, id)) {
    RunOwnStatement("SELECT LIBRARY_NAME, LIBRARY_DISPLAY_NAME, NUC_CODE FROM " + TableName("LIBRARY") +
                        " WHERE LIBRARY_ID = ?",
                    {id});
    FetchOwnRow();
    entry.name = OwnColumn(1);
    entry.displayName = OwnColumn(2);
    entry.nucCode = OwnColumn(3);
  }
  libraryCache_.push_back(entry);
  return entry;
}

void TolbinerClass7::LibraryNameStep(const std::string& libraryId) {
  const LibraryCacheEntry library = LookUpLibrary(libraryId);
  bibOwningLibraryName_ = library.name;
  bibOwningLibraryDisplayName_ = library.displayName;
  bibOwningLibraryNucCode_ = library.nucCode;
}

// The owning library's number of the current bibliographic record, read when not yet known.
std::string TolbinerClass7::KnownOwningLibraryNumber() {
  // Once known, the number is returned without a query until something clears
  // bibOwningLibraryNumber_.
  if (!bibOwningLibraryNumber_.empty()) return bibOwningLibraryNumber_;
  if (bibRecordNumber_.empty()) raise(kErrNoBibNumber, "No BibliographicRecordNumber supplied");
  PrepareRetrieval();
  RetrievalScope scope(layer());
  std::int32_t id = 0;
  // A bibliographic number that IdValue rejects returns empty and leaves nothing stored, so the
  // next call tries again.
  if (!tolbiner_internal::IdValue(bibRecordNumber_, id)) return {};
  RunOwnStatement("SELECT LIBRARY_ID FROM " + TableName("BIB_MASTER") + " WHERE BIB_ID = ?", {id});
  FetchOwnRow();
  bibOwningLibraryNumber_ = OwnColumn(1);
  // The names are filled in the same scope, so the getters that call EnsureLibraryNames find them
  // set at once.
  if (!bibOwningLibraryNumber_.empty()) LibraryNameStep(bibOwningLibraryNumber_);
  return bibOwningLibraryNumber_;
}

// Fills the library's names when the field asked for is empty.
void TolbinerClass7::EnsureLibraryNames(const std::string& testedField) {
  if (!testedField.empty()) return;
  const std::string number = KnownOwningLibraryNumber();
  // testedField refers to the member being asked for, so KnownOwningLibraryNumber may already have
  // filled it through LibraryNameStep. Checking it again avoids a second look-up. The look-up
  // below runs only when the number was already known but the names were not, as after
  // LoadBibMetadata.
  if (number.empty() || !testedField.empty()) return;
  PrepareRetrieval();
  RetrievalScope scope(layer());
  LibraryNameStep(number);
}

std::string TolbinerClass7::BibOwningLibraryNumber() { return KnownOwningLibraryNumber(); }

std::string TolbinerClass7::BibOwningLibraryName() {
  EnsureLibraryNames(bibOwningLibraryName_);
  return bibOwningLibraryName_;
}

std::string TolbinerClass7::BibOwningLibraryDisplayName() {
  EnsureLibraryNames(bibOwningLibraryDisplayName_);
  return bibOwningLibraryDisplayName_;
}

std::string TolbinerClass7::BibOwningLibraryNucCode() {
  EnsureLibraryNames(bibOwningLibraryNucCode_);
  return bibOwningLibraryNucCode_;
}

void TolbinerClass7::RetrieveOwningLibraryForBib(const std::string& sBibliographicRecordNumber,
                                                 std::string& sOwningLibraryID, std::string& sOwningLibraryName,
                                                 std::string& sOwningLibraryDisplayName,
                                                 std::string& sOwningLibraryNucCode) {
  // Works only from the argument and never changes the current bibliographic record. The outputs
  // are cleared only after the argument and connection checks, so a raise from those checks leaves
  // them as the caller passed them.
  if (sBibliographicRecordNumber.empty()) raise(kErrNoBibNumber, "No BibliographicRecordNumber supplied");
  TestConnectionData();
  CheckConnection();
  sOwningLibraryID.clear();
  sOwningLibraryName.clear();
  sOwningLibraryDisplayName.clear();
  sOwningLibraryNucCode.clear();
  if (!characterSetTested_) TestDatabaseForUnicode();
  RetrievalScope scope(layer());
  MyCheckVoyagerConnection();
  std::int32_t id = 0;
  // A number that is not a 32-bit number returns with all four outputs empty.
  if (!tolbiner_internal::IdValue(sBibliographicRecordNumber, id)) return;
  RunOwnStatement("SELECT LIBRARY_ID FROM " + TableName("BIB_MASTER") + " WHERE BIB_ID = ?", {id});
  FetchOwnRow();
  sOwningLibraryID = OwnColumn(1);
  if (sOwningLibraryID.empty()) return;
  const LibraryCacheEntry library = LookUpLibrary(sOwningLibraryID);
  sOwningLibraryName = library.name;
  sOwningLibraryDisplayName = library.displayName;
  sOwningLibraryNucCode = library.nucCode;
}
