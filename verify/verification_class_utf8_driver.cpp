// VerificationClassUtf8: the driver that verifies one record, its walk over the fields of
// interest with the motion-picture title entries, and the record-level duplicate flags.

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/events.h"
#include "verify/verification_class_utf8.h"

namespace {

// The error number raised when verification starts with an empty input record.
constexpr std::int32_t kErrNoMarcRecord = platform::comErrorNumber(1014);

}  // namespace

// Verification raises kErrNoMarcRecord on an empty marcRecordIn_, resets the heading table and
// sets up connections. It then visits each field of interest, sending it to the authority path
// when marcRecordFormat_ is "A" and to the bibliographic path otherwise. Once every field has been
// handled, it promotes alternative records.
void VerificationClassUtf8::VerifyMarcRecord() {
  if (marcRecordIn_.empty()) platform::raise(kErrNoMarcRecord, kSource, "No MARC record");
  if (debugOn_) StartDebugFileForRecord();
  ResetHeadingTable();
  // Room for an entry per subfield of the record, so that a long record's table is not moved
  // as it grows (a hint: the table still grows past it).
  const auto subfields = static_cast<std::size_t>(std::count(marcRecordIn_.begin(), marcRecordIn_.end(), '\x1F'));
  // The reservation is capped at kHeadingTableLastIndex + 1. For example, 30 subfield delimiters
  // reserve 31 slots, unless the cap is lower.
  headings_.reserve(std::min(subfields + 1, static_cast<std::size_t>(kHeadingTableLastIndex) + 1));
  SetUpConnections();

  // The marker is the delimiter, then "5", then nucCode_, or five hyphens when nucCode_ is empty.
  // Its SafeLen length is stored beside it.
  localSubfield5Marker_ = recordObject_.MarcDelimiter() + "5" + (nucCode_.empty() ? "-----" : nucCode_);
  localSubfield5MarkerLength_ = static_cast<std::int16_t>(recordObject_.SafeLen(localSubfield5Marker_));
  if (debugOn_) WriteDebugRecordDump();

  // The duplicate flags depend on the whole record, so they must be set before the field walk.
  // They are recomputed for every record.
  SetDuplicateFlags();
  PrepareMotionPictureChecks();

  // A value of -1 makes NextFieldOfInterest start at the top of the record. After that it holds
  // the last accepted field, so the walk resumes after that field even if verification moved the
  // field pointer.
  nextFieldPosition_ = -1;
  while (NextFieldOfInterest()) {
    platform::doEvents();
    if (marcRecordFormat_ == "A") {
      VerifyAuthorityField();
    } else {
      VerifyBibliographicField();
    }
  }
  // This runs only after every field has been verified, so each entry keeps an alternative record
  // only when no direct match was found.
  SettleAlternativeRecords();
  CommunicationLabelShow("");
}

// Each entry from 0 to headingLast_ is checked. An entry whose authority result is still "0" but
// which holds an alternative record takes that record and its number, and its result becomes "w".
void VerificationClassUtf8::SettleAlternativeRecords() {
  for (std::int16_t n = 0; n <= headingLast_; ++n) {
    HeadingEntry& entry = headings_[static_cast<std::size_t>(n)];
    if (entry.AuthorityResults == "0" && !entry.AlternativeRecord.empty()) {
      entry.AuthorityResults = "w";
      entry.AuthorityRecord = entry.AlternativeRecord;
      entry.AuthorityRecordNumber = entry.AlternativeRecordNumber;
    }
  }
}

// ---- Duplicate flags of a national authority record

bool VerificationClassUtf8::HeadingTypeIgnoresDuplicates() {
  Utf8MarcRecordClass& r = recordObject_;
  // Without the field found by FldFindFirst("1", ""), no heading type applies and duplicates are
  // not ignored.
  if (!r.FldFindFirst("1", "")) return false;
  // A $t makes the field a name-title heading whatever its tag, so this check comes before the tag
  // tests.
  if (r.SfdFindFirst("t", "")) return ignoreNameSubjectDuplicateNameTitle_;
  const std::string tag = r.FldTag();
  if (tag == "100") return ignoreNameSubjectDuplicatePersonal_;
  if (tag == "110" || tag == "111") return ignoreNameSubjectDuplicateCorporateConference_;
  if (tag == "130") return ignoreNameSubjectDuplicateUniformTitle_;
  if (tag == "151") return ignoreNameSubjectDuplicateGeographic_;
  return false;
}

void VerificationClassUtf8::SetDuplicateFlags() {
  ignoreDuplicatesAsNameRecord_ = false;
  ignoreDuplicatesAsSubjectRecord_ = false;
  if (marcRecordFormat_ != "A") return;
  std::string identifier;
  recordObject_.NationalAuthorityRecord(identifier);
  // For an "010" identifier, the character right after the first delimiter plus "a" decides the
  // kind. For example, "...$an12" sets the name flag and "...$as12" sets the subject flag; any
  // other character leaves both flags false.
  if (identifier.rfind("010", 0) == 0) {
    const std::string pair = recordObject_.MarcDelimiter() + "a";
    const std::size_t at = identifier.find(pair);
    // The call returns with both flags false when there is no $a, or when the $a ends the
    // identifier. This keeps the index on the next line inside the string.
    if (at == std::string::npos || at + pair.size() >= identifier.size()) return;
    const char kind = identifier[at + pair.size()];
    if (kind == 'n') ignoreDuplicatesAsNameRecord_ = HeadingTypeIgnoresDuplicates();
    if (kind == 's') ignoreDuplicatesAsSubjectRecord_ = HeadingTypeIgnoresDuplicates();
  } else if (identifier.rfind("035", 0) == 0 && identifier.find("DNLM") != std::string::npos) {
    ignoreDuplicatesAsSubjectRecord_ = HeadingTypeIgnoresDuplicates();
  }
}

// ---- The walk over the fields of interest

bool VerificationClassUtf8::NextFieldOfInterest() {
  Utf8MarcRecordClass& r = recordObject_;
  if (nextFieldPosition_ < 0) {
    r.FldMoveTop();
  } else {
    r.setFldPointer(nextFieldPosition_);
  }
  for (;;) {
    // The walk ends, returning false, when FldMoveNext finds no further field.
    if (!r.FldMoveNext(true)) return false;
    const std::int16_t position = r.FldPointer();
    const std::string tag = r.FldTag();
    bool accept = false;
    // A tag counts as of interest when it occurs anywhere in the currentTagsOfInterest_ string.
    // Only such fields update the current field's position, tag, indicators and text.
    if (currentTagsOfInterest_.find(tag) != std::string::npos) {
      currentFieldPosition_ = position;
      r.FldGetInfo(currentFieldTag_, currentFieldIndicators_, currentFieldText_);
      // A 245 of interest is always accepted. When the 245 check is on, it can also add a title
      // entry.
      if (tag == "245") {
        if (motionPictureTitleCheck245_) CheckTitleAsMotionPicture(position);
        accept = true;
      } else if (tag == "490") {
        // A 490 is accepted unless its first indicator is "1".
        accept = r.FldInd1() != "1";
      } else {
        accept = true;
      }
    } else if (tag == "245" && motionPictureTitleCheck245_) {
      accept = CheckTitleAsMotionPicture(position);
    } else if (tag == "740" && motionPictureTitleCheck740_) {
      HeadingEntry work;
      if (VerifyAddedTitleAsMotionPicture(work)) {
        r.setFldPointer(position);
        AddTitleEntry(position, "740", 0, {}, {});
      }
    }
    // The checks above may move the field pointer. Restoring it lets the next FldMoveNext continue
    // from this field.
    r.setFldPointer(position);
    if (accept) {
      nextFieldPosition_ = position;
      return true;
    }
  }
}

// An entry is added, and true returned, only when the search answers 1 or more. The pointer is
// restored first because the search may move it.
bool VerificationClassUtf8::CheckTitleAsMotionPicture(std::int16_t position) {
  std::string record, number;
  const std::int16_t found = SearchTitleAsMotionPicture(record, number);
  recordObject_.setFldPointer(position);
  if (found < 1) return false;
  AddTitleEntry(position, "245", found, record, number);
  return true;
}

// A title entry of the current field: a 245 with the 245 check's answer (1, 2 or 3), or a 740.
void VerificationClassUtf8::AddTitleEntry(std::int16_t position, const std::string& tag, std::int16_t found,
                                          const std::string& authorityRecord,
                                          const std::string& authorityRecordNumber) {
  // The indicators, text and normalized form are read from the field at the pointer, before the
  // new entry is taken.
  Utf8MarcRecordClass& r = recordObject_;
  const std::string indicators = r.FldInd();
  const std::string text = r.FldText();
  const std::string normalized = r.FldNorm();
  HeadingEntry& entry = AddHeadingEntry();
  entry.DirectoryPointer = position;
  entry.Tag = tag;
  entry.TagAdjusted = tag;
  entry.Indicators = indicators;
  entry.FieldIndicators = indicators;
  entry.Raw = text;
  entry.SearchText = normalized;
  entry.SearchNormalized = normalized;
  entry.Complete = true;
  entry.RelatedProblem = 1;
  if (tag == "740") {
    entry.AuthorityResults = "0";
    entry.BibliographicResults = "0";
    return;
  }
  // An answer of 1 gives authority "0" and bibliographic "+". An answer of 2 gives "+" and " ". An
  // answer of 3 gives "+" for both.
  entry.AuthorityResults = found == 1 ? "0" : "+";
  entry.BibliographicResults = found == 2 ? " " : "+";
  entry.AuthorityRecord = authorityRecord;
  entry.AuthorityRecordNumber = authorityRecordNumber;
}
