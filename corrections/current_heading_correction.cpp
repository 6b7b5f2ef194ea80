// The decision table of the group correction, its three library requests and the hand-over to
// the main heading table.
#include "corrections/current_heading_correction.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "corrections/authority_lookup.h"
#include "corrections/correction_object.h"
#include "corrections/heading_tables.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

using Fendrix = fendrix::FendrixClassUtf8Interface;

constexpr char kRequestDelimiter = '\x1F';
constexpr std::int16_t kNotCorrected = 0;
constexpr std::int16_t kChanged = 1;
constexpr std::int16_t kNeedsNothing = 2;

bool holdsCodeCharacter(std::string_view codes, char code) { return codes.find(code) != std::string_view::npos; }

char firstOf(const std::string& text) { return text.empty() ? '\0' : text.front(); }

// The heading's authority record, held in the shared record object for one library request in
// the character set that the run's record object holds its record in; on every exit the object
// is emptied and its character sets put back.
class HeldAuthorityRecord {
 public:
  explicit HeldAuthorityRecord(GroupRunContext& run)
      : authority_(*run.sharedRecord), savedIn_(authority_.CharacterSetIn()), savedOut_(authority_.CharacterSetOut()) {
    const std::string runSet = run.runRecord->CharacterSetOut();
    authority_.setMarcRecordIn("");
    authority_.setCharacterSetIn(runSet);
    authority_.setCharacterSetOut(runSet);
    authority_.setMarcRecordIn(run.heading->HeadingAuthorityRecord());
    has1xx_ = authority_.FldFindFirst("1", "");
    CorrectionCommon1::ResetCorrectionRequest(run, "U");
  }
  HeldAuthorityRecord(const HeldAuthorityRecord&) = delete;
  HeldAuthorityRecord& operator=(const HeldAuthorityRecord&) = delete;
  ~HeldAuthorityRecord() {
    try {
      authority_.setMarcRecordIn("");
      authority_.setCharacterSetIn(savedIn_);
      authority_.setCharacterSetOut(savedOut_);
    } catch (const platform::Error&) {
      // The sets were the object's own; nothing else can fail here.
    }
  }

  // The authority record's first 1XX field is current.
  bool Has1xx() const { return has1xx_; }
  Utf8MarcRecordClass& Record() { return authority_; }

 private:
  Utf8MarcRecordClass& authority_;
  std::string savedIn_;
  std::string savedOut_;
  bool has1xx_ = false;
};

// The values of one request, written in this order after Reset and ActionType 0.
struct RequestValues {
  std::string descCatCode;
  std::string seriesCode;
  std::string oldTag;
  std::string oldField;
  std::string newTag;
  std::string newIndicators;
  std::string newField;
};

// Sends the request and applies the library's answer: 0 loads the rewritten record back into the
// run's record object; any other answer leaves that object as it was.
bool SendRequest(GroupRunContext& run, const RequestValues& v) {
  using namespace correction_calls;
  Fendrix& library = TamberMyCode::CorrectionObject(run);
  Utf8MarcRecordClass& record = *run.runRecord;
  Reset(library);
  PutInteger(library, &Fendrix::put_ActionType, 0);
  PutText(library, &Fendrix::put_AuthorityDescCatCode, v.descCatCode);
  PutText(library, &Fendrix::put_AuthoritySeriesCode, v.seriesCode);
  PutText(library, &Fendrix::put_AuthoritySubjectSystemCode, "a");
  // The set the record handed over is in (not always MARC-8).
  PutText(library, &Fendrix::put_CharacterSet, record.CharacterSetOut());
  PutText(library, &Fendrix::put_OldTag, v.oldTag);
  PutText(library, &Fendrix::put_OldIndicators, "XX");
  PutText(library, &Fendrix::put_OldField, v.oldField);
  PutText(library, &Fendrix::put_OldGeographicSubdivision, "");
  PutText(library, &Fendrix::put_NewTag, v.newTag);
  PutText(library, &Fendrix::put_NewIndicators, v.newIndicators);
  PutText(library, &Fendrix::put_NewField, v.newField);
  PutText(library, &Fendrix::put_NewGeographicSubdivision, "");
  std::string text = record.MarcRecordOut();
  if (ChangeThisRecord(library, text) != 0) return false;
  record.setMarcRecordIn(text);
  return true;
}

// The 1-based position of the last delimiter of the raw heading; 0 when it has none.
std::size_t LastDelimiterPosition(const std::string& raw) {
  const std::size_t at = raw.rfind(kRequestDelimiter);
  return at == std::string::npos ? 0 : at + 1;
}

std::string ReferenceTagOf(const std::string& tag) { return "4" + tag.substr(std::min<std::size_t>(1, tag.size()), 2); }

// Subdivision request without a 1XX: the field's last $x of a known form subdivision becomes $v.
std::int16_t RecodeLastTopicalSubdivision(GroupRunContext& run) {
  Utf8MarcRecordClass& record = *run.runRecord;
  record.setFldPointer(run.heading->HeadingDirectoryPointer());
  if (!record.SfdFindLast("x", "")) return kNeedsNothing;
  const std::string text = platform::Trim(record.SfdNorm());
  if (text != "EARLY WORKS TO 1800" && text != "POETRY" && text != "TABLES") return kNeedsNothing;
  record.setSfdCode("v");
  return kChanged;
}

// The main table, on the heading's field only while the field at the verified position still
// carries the heading after a request reloaded the record (a reload renumbers the fields after
// the library added or deleted some).
std::int16_t HandOverToMainTable(GroupRunContext& run, bool reloaded) {
  if (reloaded) {
    Utf8MarcRecordClass& record = *run.runRecord;
    record.setFldPointer(run.heading->HeadingDirectoryPointer());
    const bool carriesHeading = record.FldPointer() >= 0 && record.FldPointer() < record.FldCount() &&
                                !record.FldDeleted() && record.FldTag() == run.heading->HeadingTag() &&
                                record.FldText().find(run.heading->HeadingRaw()) != std::string::npos;
    if (!carriesHeading) return kNotCorrected;
  }
  return TamberMyCode::ApplyMainHeadingTable(run);
}

// A request built from the 1XX of the held authority record for the subdivision and
// last-subfield requests: "n" codes, new indicators "XX".
RequestValues SubdivisionValues(Utf8MarcRecordClass& authority, std::string oldField) {
  RequestValues v;
  v.descCatCode = "n";
  v.seriesCode = "n";
  v.oldTag = ReferenceTagOf(authority.FldTag());
  v.oldField = std::move(oldField);
  v.newTag = authority.FldTag();
  v.newIndicators = "XX";
  v.newField = authority.FldText();
  return v;
}

}  // namespace

namespace group_requests {

std::int16_t SubdivisionRequest(GroupRunContext& run, bool& reloaded) {
  HeldAuthorityRecord held(run);
  if (!held.Has1xx()) return RecodeLastTopicalSubdivision(run);
  const std::string raw = run.heading->HeadingRaw();
  const std::size_t p = LastDelimiterPosition(raw);
  if (p == 0) return kNotCorrected;
  Utf8MarcRecordClass& authority = held.Record();
  const std::string oldField = std::string(1, kRequestDelimiter) + raw.substr(p, 1) + authority.FldNorm();
  if (!SendRequest(run, SubdivisionValues(authority, oldField))) return kNotCorrected;
  reloaded = true;
  return kChanged;
}

std::int16_t LastSubfieldRequest(GroupRunContext& run, bool& reloaded) {
  HeldAuthorityRecord held(run);
  const std::string raw = run.heading->HeadingRaw();
  const std::size_t p = LastDelimiterPosition(raw);
  if (!held.Has1xx() || p == 0) return kNotCorrected;
  if (SendRequest(run, SubdivisionValues(held.Record(), raw.substr(p - 1)))) reloaded = true;
  return kNotCorrected;
}

std::int16_t HeadingRequest(GroupRunContext& run, bool& reloaded) {
  HeldAuthorityRecord held(run);
  if (!held.Has1xx()) return kNotCorrected;
  Utf8MarcRecordClass& authority = held.Record();
  const std::string raw = run.heading->HeadingRaw();
  const std::string heading = authority.FldText();
  // A bare geographic heading is not put in place of a heading with subdivisions.
  const bool oneSubfield = heading.find(kRequestDelimiter, 1) == std::string::npos;
  if (authority.FldTag() == "151" && oneSubfield && raw.find(kRequestDelimiter, 2) != std::string::npos)
    return kNotCorrected;
  RequestValues v;
  v.descCatCode = authority.Get008Value(10, 1);
  v.seriesCode = authority.Get008Value(12, 1);
  v.oldTag = ReferenceTagOf(run.heading->HeadingTag());
  v.oldField = raw;
  v.newTag = authority.FldTag();
  v.newIndicators = authority.FldInd();
  v.newField = heading;
  if (!heading.empty() && heading.back() == '.' && authority.IsTheFullStopAtTheEndProbablyIntegral(heading) == 2)
    v.newField.pop_back();
  if (SendRequest(run, v)) reloaded = true;
  return kNotCorrected;
}

}  // namespace group_requests

namespace TamberMyCode {

std::int16_t CorrectCurrentHeading(GroupRunContext& run) {
  const CurrentHeading& h = *run.heading;
  const char a = firstOf(h.HeadingAuthorityResults());
  const char b = firstOf(h.HeadingBibliographicResults());
  const std::string authorityCodes = h.HeadingAuthorityCodes();
  const std::string bibliographicCodes = h.HeadingBibliographicCodes();
  bool reloaded = false;
  auto mainTable = [&] { return HandOverToMainTable(run, reloaded); };
  auto fewerThanTwoAuthorities = [&](const std::string& tags) {
    return FindAuthorityForHeading(run, tags, h.HeadingNormalized()) < 2;
  };

  switch (a) {
    case '0':
    case '+': {
      if (b != '0' && b != '+') return mainTable();
      if (holdsCodeCharacter(bibliographicCodes, 'e')) {
        const std::int16_t result = group_requests::SubdivisionRequest(run, reloaded);
        return result != kNotCorrected ? result : mainTable();
      }
      if (holdsCodeCharacter(authorityCodes, '@') || holdsCodeCharacter(bibliographicCodes, '@')) {
        const std::int16_t result = ApplyHeadingTable1(run);
        return result != kNotCorrected ? result : mainTable();
      }
      if (holdsCodeCharacter(bibliographicCodes, '!')) {
        const std::int16_t result = ApplyHeadingTable4(run);
        if (result != kNotCorrected) return result;
        group_requests::LastSubfieldRequest(run, reloaded);
        return mainTable();
      }
      const std::string normalized = h.HeadingNormalized();
      if (normalized.find("--") != std::string::npos || normalized.find('.') != std::string::npos) return kNeedsNothing;
      if (b == '+') return kNeedsNothing;
      return mainTable();
    }
    case '?': {
      const std::int16_t result = ApplyHeadingTable2(run);
      if (result != kNotCorrected) return result;
      if (fewerThanTwoAuthorities("4")) group_requests::HeadingRequest(run, reloaded);
      return mainTable();
    }
    case 'S':
      return kNeedsNothing;
    case '!': {
      const std::int16_t table4 = ApplyHeadingTable4(run);
      if (table4 == kNotCorrected && fewerThanTwoAuthorities(h.HeadingTag())) group_requests::HeadingRequest(run, reloaded);
      return mainTable();
    }
    case '$':
      if (fewerThanTwoAuthorities(h.HeadingTag())) group_requests::HeadingRequest(run, reloaded);
      return mainTable();
    case '\'': {
      const std::int16_t result = ApplyHeadingTable3(run);
      return result != kNotCorrected ? result : mainTable();
    }
    default:
      if (holdsCodeCharacter(authorityCodes, '@')) {
        const std::int16_t result = ApplyHeadingTable1(run);
        return result != kNotCorrected ? result : mainTable();
      }
      return mainTable();
  }
}

}  // namespace TamberMyCode
