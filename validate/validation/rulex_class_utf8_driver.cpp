// The validation driver: intake, the passes in their fixed order, the field walk and the
// driver's own checks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/utli_misc_non_utf8.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/events.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/message_order.h"
#include "validate/validation/tag_number.h"

namespace {

constexpr std::string_view kBibFormats = "BDFMPSU";

using rulex::contains;

}  // namespace

// Looks up slot n of gblaInternalError and reports it under the negated number, so internal
// messages carry negative numbers; n must index an existing slot, since it is used as an array
// index as it stands.
void RulexClassUtf8::ReportInternalError(std::int16_t n, const std::string& tag, std::int16_t offset,
                                         std::int16_t length, const std::string& text) {
  const InternalMessageSlot& slot = gblaInternalError[static_cast<std::size_t>(n)];
  ReportOneError(static_cast<std::int16_t>(-n), slot.SeverityCode1, slot.SeverityCode2, tag, offset, length, text,
                 slot.OperatorCorrection);
}

// Same as ReportInternalError but from gblaInternalChange, reported as a change with no operator
// correction.
void RulexClassUtf8::ReportInternalChange(std::int16_t n, const std::string& tag, std::int16_t offset,
                                          std::int16_t length, const std::string& text) {
  const InternalMessageSlot& slot = gblaInternalChange[static_cast<std::size_t>(n)];
  ReportOneChange(static_cast<std::int16_t>(-n), slot.SeverityCode1, slot.SeverityCode2, tag, offset, length, text);
}

// An empty argument keeps whatever record the record object already holds, and validation raises
// only if that is empty too; when it returns, the result is 0.
std::int16_t RulexClassUtf8::ValidateMarcRecord(const std::string& sMarcRecord) {
  m_oMarcRecord.setMakeNoChange(MakeNoChange_);
  if (!sMarcRecord.empty()) setMarcRecordIn(sMarcRecord);
  if (m_oMarcRecord.MarcRecordIn().empty())
    platform::raise(platform::comErrorNumber(5), rulex::kSource, "No MarcRecordIn supplied");

  // Per-record counters and queues are reset here, so messages, queued 005 problems and
  // subfield-order reports from the previous record do not carry over.
  m_iErrorMessageLast = 0;
  m_iChangeMessageLast = 0;
  i041FieldsLast = 0;
  m_sQueued005Problems.clear();
  m_sSubfieldOrderReported.clear();
  m_b005Replaced = false;

  // Configuration is loaded lazily, once, on the first record that needs it.
  if (!m_bConfigurationLoaded) LoadConfigurationIfNeeded();

  // These three settings are copied before all-obsolete mode overrides them, so the restore step
  // below can put them back.
  const bool includeDate = IncludeDateOfCreationInObsoleteMessages_;
  const std::string obsoleteFrom = m_sObsoleteFrom;
  const bool allObsolete = ReportObsolete_ && ReportAllObsolete_;
  // In all-obsolete mode the 008 date positions, the obsolete cutoff and the include-date flag are
  // overridden with fixed values for the length of the passes only.
  if (allObsolete) {
    m_sSaved008Date = m_oMarcRecord.Get008Value(0, 6);
    // An 008 shorter than its date is left as it is: writing the stand-in would lengthen it, and
    // putting back the shorter date would not undo that.
    m_b008DateStandIn = m_sSaved008Date.size() == 6;
    if (m_b008DateStandIn) m_oMarcRecord.Change008Value(0, "601231");
    m_bAllObsoleteInForce = true;
    IncludeDateOfCreationInObsoleteMessages_ = false;
    m_sObsoleteFrom = "2060";
  } else {
    m_sSaved008Date.clear();
    m_b008DateStandIn = false;
    m_bAllObsoleteInForce = false;
  }
  // Runs on both the normal and the exception path, so an exception from the passes never leaves
  // the overridden 008 date or settings in the record or the object.
  auto restore = [&] {
    if (allObsolete) {
      if (m_b008DateStandIn) m_oMarcRecord.Change008Value(0, m_sSaved008Date);
      m_b008DateStandIn = false;
      m_sObsoleteFrom = obsoleteFrom;
    }
    IncludeDateOfCreationInObsoleteMessages_ = includeDate;
  };
  try {
    RunValidationPasses();
  } catch (...) {
    restore();
    throw;
  }
  restore();

  // Translation is reported after the passes as change -1, and the record is marked modified.
  if (m_oMarcRecord.MarcRecordTranslated()) {
    const InternalMessageSlot& slot = gblaInternalChange[1];
    ReportOneChange(-1, slot.SeverityCode1, slot.SeverityCode1, "   ", 0, 0, "Character set translated");
    m_bRecordModified = true;
  }

  // Kinds other than "A" and "H" use the bibliographic list; a last index below zero means that
  // list is empty and the check is skipped.
  const std::string& kind = m_sRecordKind;
  const std::int16_t last = kind == "A"   ? iAuthCharactersNotWantedLast
                            : kind == "H" ? iHoldCharactersNotWantedLast
                                          : iBibCharactersNotWantedLast;
  if (last >= 0) {
    // Only a modification made by CheckCharactersNotWanted itself can trigger the 005 step here,
    // and m_b005Replaced keeps a second 005 from being written if the passes already wrote one.
    const bool before = m_bRecordModified;
    CheckCharactersNotWanted(kind);
    // A correction made here still gets its new 005.
    if (m_bRecordModified && !before && !m_b005Replaced && !MakeNoChange_ && Replace005IfRecordModified_)
      Replace005();
  }
  return 0;
}

// Passes that change the record (041 codes, 034 from 255) run before the tests, so the tests see
// the changed fields; messages are sorted once every pass has reported.
void RulexClassUtf8::RunValidationPasses() {
  if (m_sMarcRecordIn.empty()) platform::raise(platform::comErrorNumber(1), rulex::kSource, "No MARC record supplied");
  ClearTagsSeen();
  m_sCurrentLanguageKey.clear();
  m_s041Languages.clear();
  m_sPlaceNames.clear();

  if (!PccModelIn_.empty()) CheckPccModel();
  if (!MakeNoChange_ && InsertCodesInto041_) MyValidateMarcRecordInsertCodesInto041();
  if (!MakeNoChange_ && Create034From255_) Build034From255();

  std::string listing;
  // The listing buffer is emptied before each record-wide test, so each report holds only that
  // test's lines.
  if (TestForBlankSubfieldCodes_ && m_oMarcRecord.TestRecordForBlankSubfieldCodes(listing)) ReportRecordListing(55, listing);
  listing.clear();
  if (TestForSubfieldsThatNormalizeToNothing_ && m_oMarcRecord.TestRecordForEmptySubfields(listing))
    ReportRecordListing(37, listing);
  listing.clear();
  if (TestLeadingSubfieldCode_ && m_oMarcRecord.TestRecordForLeadingSubfield(listing)) ReportRecordListing(56, listing);

  // Forced rules, ISBN and OCLC number adjustment, and linkage checks all run before the field
  // walk in TestAllFields.
  ApplyForceRules(MakeNoChange_);
  AdjustIsbns();
  AdjustOclcNumbers();
  if (m_sRecordKind == "B") {
    if (TestSeriesDuplication_) CheckSeriesDuplication();
    if (Series4XXBecomes8XX_) ConvertSeries4XXTo8XX();
    if (ConvertLcshMapSubdivisions_) MyConvertLcshMapSubdivisions();
  }
  CheckSubfield6Linkage();
  TestLinkingFieldLinks();
  if (m_sRecordKind == "B" && TestBibliographicPunctuation_)
    CheckBibliographicPunctuation(!MakeNoChange_ && AdjustBibliographicPunctuation_);
  if (m_sRecordKind == "A") {
    if (TestAuthorityPunctuation_) CheckAuthorityPunctuation();
    if (TestAuthority670WithNoBForParens_) CheckAuthority670SubfieldB();
  }
  TestAllFields();
  CheckDiacritics();
  if (TestSubjectsAgainst043_ && TestVariableFields_) CheckSubjectsAgainst043();

  // A translated record counts as changed, so its 005 is renewed too.
  const bool changed = m_bRecordModified || m_oMarcRecord.MarcRecordTranslated();
  // A new 005 makes the queued 005 problems moot, so they are dropped; otherwise each
  // tab-separated piece becomes its own error 43, e.g. a queue "a\tb" yields two errors with texts
  // "a" and "b". The loop ends only because SplitAtSeparator consumes the queue.
  if (!MakeNoChange_ && changed && Replace005IfRecordModified_) {
    m_sQueued005Problems.clear();
    Replace005();
  } else {
    std::string queue = m_sQueued005Problems;
    m_sQueued005Problems.clear();
    while (!queue.empty()) {
      std::string piece;
      UtliMiscNonUtf8::SplitAtSeparator(queue, piece, "\t");
      ReportInternalError(43, "005", 0, 0, piece);
    }
  }

  // Field order, test rules and 041 repeatability run after the 005 step, so that step does not
  // see their changes.
  CheckFieldOrder(MakeNoChange_);
  EvaluateTestRules();
  Validate041Repeatability();

  validation::sortMessages(m_aChangeMessage, m_iChangeMessageLast);
  validation::sortMessages(m_aErrorMessage, m_iErrorMessageLast);
}

// Each CRLF-separated line of the listing becomes one error tagged with its first three
// characters, e.g. "245 x\r\n650 y" gives errors tagged "245" and "650". Slot n's first severity
// code is used for both severity arguments.
void RulexClassUtf8::ReportRecordListing(std::int16_t n, const std::string& listing) {
  std::string rest = listing;
  const std::int16_t severity = gblaInternalError[static_cast<std::size_t>(n)].SeverityCode1;
  while (!rest.empty()) {
    std::string piece;
    UtliMiscNonUtf8::SplitAtSeparator(rest, piece, "\r\n");
    ReportOneError(static_cast<std::int16_t>(-n), severity, severity, piece.substr(0, 3), 0, 0, piece, "");
  }
}

// Builds a stamp of four-digit year and two-digit month, day, hour, minute and second, then ".0".
// The modulus keeps each part to its width, so the stamp always fits the buffer.
void RulexClassUtf8::Replace005() {
  const platform::LocalTime t = platform::localTime(platform::now());
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d.0", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  std::string text;
  // The field pointer is saved and restored, so a caller walking the fields keeps its place after
  // the 005 is found or added.
  const std::int16_t saved = m_oMarcRecord.FldPointer();
  if (m_oMarcRecord.FldFindFirst("005", "")) {
    m_oMarcRecord.FldReset("005", "", stamp);
    text = "005 field changed";
  } else {
    m_oMarcRecord.FldAddGeneric("005", "", stamp);
    text = "005 field added";
  }
  m_oMarcRecord.setFldPointer(saved);
  m_bRecordModified = true;
  m_b005Replaced = true;
  ReportInternalChange(7, "005", 0, 0, text);
}

// Empties both forms of the tags-seen log and turns the numeric counters back on.
void RulexClassUtf8::ClearTagsSeen() {
  m_sTagsSeen.clear();
  m_aTagsSeenFixed.fill(0);
  m_aTagsSeenVariable.fill(0);
  m_bTagsSeenDigits = true;
  m_iTagsSeenLast = -1;
  m_bTagsSeenLastFixed = false;
}

// Keeps two forms of the log: the string of "*tag" (variable) and "*tag*" (fixed) tokens, and
// per-number counters. The counters are used only while every tag seen so far is three digits; the
// first tag that is not turns them off for the rest of the record, and lookups then search the
// string.
void RulexClassUtf8::AddTagSeen(const std::string& tag, bool fixed) {
  const int n = validation::tagNumber(tag);
  if (n >= 0) {
    // "*tag" or "*tag*" in one append.
    const char token[5] = {'*', tag[0], tag[1], tag[2], '*'};
    m_sTagsSeen.append(token, fixed ? 5 : 4);
  } else {
    m_sTagsSeen += '*';
    m_sTagsSeen += tag;
    if (fixed) m_sTagsSeen += '*';
  }
  if (!m_bTagsSeenDigits) return;
  if (n < 0) {
    m_bTagsSeenDigits = false;
    return;
  }
  // Counts stop at 2, because TagsSeenHold only needs to tell none, one and more than one apart.
  std::uint8_t& count = (fixed ? m_aTagsSeenFixed : m_aTagsSeenVariable)[static_cast<std::size_t>(n)];
  if (count < 2) ++count;
  m_iTagsSeenLast = n;
  m_bTagsSeenLastFixed = fixed;
}

// Answers whether the tag was already seen, in any form, then logs it as a variable token; the
// numeric path repeats AddTagSeen's variable branch without a second lookup.
bool RulexClassUtf8::TagSeenThenAdd(const std::string& tag) {
  const int n = m_bTagsSeenDigits ? validation::tagNumber(tag) : -1;
  if (n < 0) {
    const bool held = TagsSeenHold(tag, false);
    AddTagSeen(tag, false);
    return held;
  }
  const auto at = static_cast<std::size_t>(n);
  const bool held = m_aTagsSeenFixed[at] != 0 || m_aTagsSeenVariable[at] != 0;
  const char token[4] = {'*', tag[0], tag[1], tag[2]};
  m_sTagsSeen.append(token, 4);
  if (m_aTagsSeenVariable[at] < 2) ++m_aTagsSeenVariable[at];
  m_iTagsSeenLast = n;
  m_bTagsSeenLastFixed = false;
  return held;
}

// Answers as the string would: fixed asks for "*tag*", otherwise for "*tag" alone.
bool RulexClassUtf8::TagsSeenHold(const std::string& tag, bool fixed) const {
  const int n = m_bTagsSeenDigits ? validation::tagNumber(tag) : -1;
  if (n < 0) return contains(m_sTagsSeen, "*" + tag + (fixed ? "*" : ""));
  const auto at = static_cast<std::size_t>(n);
  if (m_aTagsSeenFixed[at] != 0) return true;
  const std::uint8_t variable = m_aTagsSeenVariable[at];
  if (!fixed) return variable != 0;
  // "*tag*" also spans a variable token and the "*" of the token after it.
  return variable >= 2 || (variable == 1 && (m_iTagsSeenLast != n || m_bTagsSeenLastFixed));
}

// The FieldWalk guard clears the walk flags on every exit, exceptions included. The leader is
// tested first as "000", and then each field goes to the fixed or the variable test according to
// its tag number.
void RulexClassUtf8::TestAllFields() {
  // The record's lists stay as they are during the walk, whichever way it ends.
  struct FieldWalk {
    RulexClassUtf8& r;
    explicit FieldWalk(RulexClassUtf8& owner) : r(owner) {
      r.m_bFieldWalkRunning = r.m_bArticleListSettled = r.m_bUrlTagsSettled = false;
    }
    ~FieldWalk() { r.m_bFieldWalkRunning = r.m_bArticleListSettled = r.m_bUrlTagsSettled = false; }
  } walk(*this);
  m_bFieldWalkRunning = true;
  const std::string format = m_sMarcRecordFormat;
  if (TestLeader_ && TestFixedFields_) DispatchFixedFieldTest("000", "", m_oMarcRecord.Leader(), format, 0);

  // The walk's tag, indicators and text are kept in members, reloaded for each field by
  // FldLoadInfo.
  std::string& tag = m_sWalkTag;
  std::string& indicators = m_sWalkIndicators;
  std::string& text = m_sWalkText;
  m_oMarcRecord.FldMoveTop();
  while (m_oMarcRecord.FldMoveNext(true)) {
    platform::doEvents();
    const std::int16_t index = m_oMarcRecord.FldPointer();
    m_oMarcRecord.FldLoadInfo(tag, indicators, text);
    const int number = validation::tagNumber(tag);
    // 001, 003, 005 and 008 may appear once: a repeat is reported as error 11 and not logged
    // again, but its own tests still run.
    if (number == 1 || number == 3 || number == 5 || number == 8) {
      if (TagsSeenHold(tag, true))
        ReportInternalError(11, tag, 0, 0, tag + " not repeatable");
      else
        AddTagSeen(tag, true);
      if (number == 5 && Test005_ && TestFixedFields_) ValidateMarc005Field(text);
      if (number == 8 && Test008_ && TestFixedFields_) DispatchFixedFieldTest(tag, indicators, text, format, index);
    } else if (number == 6 || number == 7) {
      // 006 and 007 may repeat, so each is logged once and tested with the first character of its
      // text as the format.
      if (!TagsSeenHold(tag, true)) AddTagSeen(tag, true);
      if ((number == 6 ? Test006_ : Test007_) && TestFixedFields_)
        DispatchFixedFieldTest(tag, indicators, text, text.substr(0, 1), index);
    } else if (number == 9) {
      if (TestFixedFields_) DispatchVariableFieldTest(tag, indicators, text, index);
    } else {
      if (number == 41) {
        // The list grows five slots at a time and is used from index 1, as the increment comes
        // before the store. With max 5 and last 5, a sixth 041 raises max to 10, sizes the list to
        // 11 and lands at index 6.
        if (i041FieldsLast >= i041FieldsMax) {
          i041FieldsMax = static_cast<std::int16_t>(i041FieldsMax + 5);
          a041Fields.resize(static_cast<std::size_t>(i041FieldsMax) + 1);
        }
        a041Fields[static_cast<std::size_t>(++i041FieldsLast)] = text;
      }
      // 041 goes to the variable-field test too, so its code rules are reached.
      if (TestVariableFields_) DispatchVariableFieldTest(tag, indicators, text, index);
    }
    // Restores the pointer, since the tests may move it.
    m_oMarcRecord.setFldPointer(index);
  }
  CheckRequiredFields();
}

// Picks the config table from the record format; single letters in kBibFormats count as
// bibliographic. The ValidateXAsY lists send a tag to another table, but only for 000 and 008 does
// the format letter follow, so an 006 keeps its own letter.
void RulexClassUtf8::DispatchFixedFieldTest(const std::string& tag, const std::string& indicators,
                                            const std::string& text, const std::string& format,
                                            std::int16_t fieldIndex) {
  const bool leaderOr008 = tag == "000" || tag == "008";
  const ConfigTags* table = nullptr;
  std::string letter = format;
  const std::string& f = m_sMarcRecordFormat;
  auto other = [&](const ConfigTags& t, const char* l) {
    table = &t;
    if (leaderOr008) letter = l;
  };
  if (f.size() == 1 && contains(kBibFormats, f)) {
    if (contains(ValidateBibAsHoldings_, tag)) other(gblsConfigHTags, "H");
    else table = &gblsConfigBTags;
  } else if (f == "A") {
    if (contains(ValidateAuthAsHoldings_, tag)) other(gblsConfigHTags, "H");
    else table = &gblsConfigATags;
  } else {
    if (contains(ValidateHoldingsAsBib_, tag)) other(gblsConfigBTags, "B");
    else table = &gblsConfigHTags;
  }
  // The test works on a copy, which goes back to the leader or to the field at fieldIndex only if
  // the test reports a change.
  std::string work = text;
  bool changed = false;
  ValidateMarcFixedField(tag, work, *table, letter, changed);
  if (!changed) return;
  if (tag == "000") {
    m_oMarcRecord.setLeader(work);
  } else {
    m_oMarcRecord.setFldPointer(fieldIndex);
    m_oMarcRecord.FldReset(tag, indicators, work);
  }
  m_bRecordModified = true;
}

// Indicators and text are the caller's copies: the test works on them in place.
void RulexClassUtf8::DispatchVariableFieldTest(const std::string& tag, std::string& indicators, std::string& text,
                                               std::int16_t fieldIndex) {
  // Most fields hold no octet either test looks for.
  const bool balance = (!m_sOpeningMarks.empty() || TestForUnmatchedNonfiling_) && BalanceMarksMayMatter(text);
  // Balanced marks are checked either in one combined walk or by separate calls, one per kind of
  // mark.
  if (balance && m_bBalanceWalkTogether) {
    CheckBalancedMarksTogether(tag, text, !m_sOpeningMarks.empty(), TestForUnmatchedNonfiling_);
  } else if (balance && !m_sOpeningMarks.empty()) {
    CheckBalancedMarks(tag, text, m_sOpeningMarks, m_sClosingMarks);
  }
  if (balance && !m_bBalanceWalkTogether && TestForUnmatchedNonfiling_) {
    // The record's MarcNonSortBegin and MarcNonSortEnd, made once.
    static const std::string utf8Begin = Utf8CharClass::Utf8NonSortBegin(), utf8End = Utf8CharClass::Utf8NonSortEnd();
    static const std::string marcBegin = Utf8CharClass::MarcNonSortBegin(), marcEnd = Utf8CharClass::MarcNonSortEnd();
    const bool utf8 = m_oMarcRecord.IsUtf8();
    CheckBalancedMarks(tag, text, utf8 ? utf8Begin : marcBegin, utf8 ? utf8End : marcEnd);
  }
  // The letter defaults to the record format and changes only when a tag is redirected to another
  // table; a kind other than "B" or "A", empty included, is handled as holdings.
  static const std::string holdingsLetter = "H", bibLetter = "B";
  const ConfigTags* table = nullptr;
  const std::string* letter = &m_sMarcRecordFormat;
  const std::string& kind = m_sRecordKind;
  const char k = kind.size() == 1 ? kind[0] : '\0';
  if (k == 'B') {
    table = contains(ValidateBibAsHoldings_, tag) ? (letter = &holdingsLetter, &gblsConfigHTags) : &gblsConfigBTags;
  } else if (k == 'A') {
    table = contains(ValidateAuthAsHoldings_, tag) ? (letter = &holdingsLetter, &gblsConfigHTags) : &gblsConfigATags;
  } else {
    table = contains(ValidateHoldingsAsBib_, tag) ? (letter = &bibLetter, &gblsConfigBTags) : &gblsConfigHTags;
  }
  bool changed = false;
  // The test edits indicators and text in place, and they are written back to the field only when
  // it reports a change.
  ValidateMarcVariableField(tag, indicators, text, *table, *letter, changed);
  if (!changed) return;
  m_oMarcRecord.setFldPointer(fieldIndex);
  m_oMarcRecord.FldReset(tag, indicators, text);
  m_bRecordModified = true;
}

// Sets bit n in word n>>6 for each tag present, e.g. 245 goes to word 3, bit 53. A wanted value of
// -1 never matches, so firstWanted stays -1. More steps than entries can only mean a loop, so the
// walk gives up and returns false.
bool RulexClassUtf8::FieldTagsByWalk(std::array<std::uint64_t, 16>& present, int wanted, std::int16_t& firstWanted) {
  // The fields in list order, deleted ones left out, as FldFindFirst walks them. A tag that is
  // not three digits, or a list that runs in a circle, leaves the search to FldFindFirst.
  firstWanted = -1;
  const std::vector<Utf8MarcRecordClass::FldEntry>& fields = m_oMarcRecord.FieldEntries();
  const auto count = static_cast<std::int16_t>(fields.size());
  std::int16_t steps = 0;
  for (std::int16_t i = m_oMarcRecord.FldFirst(); i >= 0 && i < count;) {
    if (steps++ == count) return false;
    const Utf8MarcRecordClass::FldEntry& f = fields[static_cast<std::size_t>(i)];
    if (!f.Deleted) {
      const int n = validation::tagNumber(f.Tag);
      if (n < 0) return false;
      present[static_cast<std::size_t>(n) >> 6] |= std::uint64_t{1} << (n & 63);
      if (n == wanted && firstWanted < 0) firstWanted = i;
    }
    i = f.NextFld;
  }
  return true;
}

// Formats other than "A" and "H" use the bibliographic table. Its mandatory list is split on
// blanks, with empty pieces from repeated blanks skipped.
void RulexClassUtf8::CheckRequiredFields() {
  const std::string& f = m_sMarcRecordFormat;
  const ConfigTags& table = f == "A" ? gblsConfigATags : f == "H" ? gblsConfigHTags : gblsConfigBTags;
  const std::string& list = table.MandatoryFields;
  if (list.empty()) return;
  // The three-digit tags of the record's fields in list order, deleted ones left out, gathered in
  // one walk: such a tag is found there as FldFindFirst finds it; any other goes to FldFindFirst.
  std::array<std::uint64_t, 16> present{};
  std::int16_t unused = -1;
  // The bitmap is used only when walking is enabled and the walk succeeded; otherwise each tag is
  // searched with FldFindFirst and the pointer is restored after each search.
  const bool byWalk = m_bTagsFoundByWalk && FieldTagsByWalk(present, -1, unused);
  const std::int16_t saved = m_oMarcRecord.FldPointer();
  std::size_t p = 0;
  while (p < list.size()) {
    const std::size_t blank = list.find(' ', p);
    const std::string tag = list.substr(p, blank == std::string::npos ? std::string::npos : blank - p);
    p = blank == std::string::npos ? list.size() : blank + 1;
    if (tag.empty()) continue;
    bool found = false;
    if (const int n = validation::tagNumber(tag); n >= 0 && byWalk) {
      found = (present[static_cast<std::size_t>(n) >> 6] >> (n & 63) & 1) != 0;
    } else {
      found = m_oMarcRecord.FldFindFirst(tag, "");
    }
    m_oMarcRecord.setFldPointer(saved);
    // Example: with list "001 245" and no 245 present, one error 13 reads "Required field 245 not
    // present in record".
    if (!found) ReportInternalError(13, tag, 0, 0, "Required field " + tag + " not present in record");
  }
}

// Directory order is reported only when field-order testing is off or no changes are allowed.
// Outside no-change mode, the record object's own modified flag is folded into m_bRecordModified.
void RulexClassUtf8::CheckFieldOrder(bool makeNoChange) {
  if ((m_bNoFieldOrderTest || makeNoChange) && m_oMarcRecord.FldsOutOfOrder())
    ReportInternalError(39, "   ", 0, 0, "Fields out of order in directory");
  if (!makeNoChange && m_oMarcRecord.MarcRecordModified()) m_bRecordModified = true;
}

// The first three arguments are ignored, and reports are made only in no-change mode. The "*tag*"
// markers are reset per record, and a tag such as "24" cannot match inside "*245*".
void RulexClassUtf8::ReportSubfieldOrder(const std::string&, const std::string&, bool&, bool makeNoChange) {
  if (!makeNoChange) return;
  // The record object lists the whole record: each listed tag is reported once per record.
  const std::string& listed = m_oMarcRecord.FldsWithSfdsOutOfOrder();
  std::size_t p = 0;
  while (p < listed.size()) {
    const std::size_t blank = listed.find(' ', p);
    const std::string tag = listed.substr(p, blank == std::string::npos ? std::string::npos : blank - p);
    p = blank == std::string::npos ? listed.size() : blank + 1;
    if (tag.empty() || contains(m_sSubfieldOrderReported, "*" + tag + "*")) continue;
    m_sSubfieldOrderReported += "*" + tag + "*";
    ReportInternalError(38, tag, 0, 0, "Subfields out of order in " + tag);
  }
}

// Holdings records and kinds longer than one letter get no initial-article test.
void RulexClassUtf8::DispatchInitialArticleTest(const std::string& tag, const std::string& indicators,
                                                const std::string& text) {
  const char kind = m_sRecordKind.size() == 1 ? m_sRecordKind[0] : '\0';
  if (kind == 'A')
    ValidateMarcVariableFieldCIA_Authority(tag, indicators, text);
  else if (kind == 'B')
    ValidateMarcVariableFieldCIA_Bib(tag, indicators, text);
}

// Compares as strings: with a cutoff of "2000", "1999" is reportable and "2005" is not. A shorter
// string that is a prefix sorts first, so "19" counts as older.
bool RulexClassUtf8::IsObsoleteReportable(const std::string& date) const {
  return ReportAllObsolete_ || date < m_sObsoleteFrom;
}
