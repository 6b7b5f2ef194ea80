// VerificationClassUtf8: one field of a bibliographic record decomposed, its place forms
// reordered when a chronological subdivision follows the place, and the kept forms copied to
// the heading table with the publisher check of series headings.

#include <stdexcept>

#include "platform/ui.h"
#include "verify/compare_publisher_statements.h"
#include "verify/subject_place.h"
#include "verify/verification_class_utf8.h"

namespace {

// A result of "0" or of a single space counts as not found.
bool notFound(const HeadingEntry& entry) {
  return entry.AuthorityResults == "0" || entry.AuthorityResults == " ";
}

// "51" anywhere in the adjusted tag counts, e.g. "651" and "151", and also "510".
bool geographic(const HeadingEntry& entry) { return entry.TagAdjusted.str().find("51") != std::string::npos; }

}  // namespace

// Reads the current field of recordObject_ and takes the forms the NOBH call leaves in mainWork_
// from 0 to mainWorkLast_. A 650 with second indicator 0 can get a stop code from
// subject_place::Prepare; a second build into scratchWork_ is then made, and one of the two sets,
// or a merge of them, is kept. The kept forms go to the heading table through AddHeadingEntry, and
// the forms of a found series authority record get the publisher check.
void VerificationClassUtf8::VerifyBibliographicField() {
  Utf8MarcRecordClass& r = recordObject_;
  // The value -1 marks both work lists as empty before the builds.
  mainWorkLast_ = -1;
  scratchWorkLast_ = -1;
  r.FldGetInfo(currentFieldTag_, currentFieldIndicators_, currentFieldText_);
  if (debugOn_)
    WriteDebug("Process one bib field: " + currentFieldTag_ + ":" + currentFieldIndicators_ + ":" + currentFieldText_);

  subject_place::Preparation place;
  if (currentFieldTag_ == "650" && currentFieldIndicators_.size() > 1 && currentFieldIndicators_[1] == '0')
    place = subject_place::Prepare(r, currentFieldText_);
  // A stop code from Prepare is what turns the reorder on.
  const bool reorder = !place.StopCode.empty();

  std::int16_t resultIndex = 0;
  NOBH(mainWork_, mainWorkLast_, mainWorkBound_, place.StopCode, true, resultIndex, false);
  WriteDebug("Field normalized");

  // The heading through its place as a see-from reference of a subject authority record.
  if (!place.SearchKey.empty()) {
    const std::string placeForm = r.RemoveDelimiters(place.PlaceKey, "");
    // The place form is searched again only when no main form already has it as search text and
    // the first connection has it as a see-from. Only the last form of that build is added, and
    // scratchWorkLast_ is reset for the reorder build.
    bool searched = false;
    for (std::int16_t n = 0; n <= mainWorkLast_ && !searched; ++n)
      searched = mainWork_[static_cast<std::size_t>(n)].SearchText == placeForm;
    if (!searched && connectionCount_ >= 1 && PlaceFormIsSubjectSeeFrom(place.SearchKey, connections_[1])) {
      NOBH(scratchWork_, scratchWorkLast_, scratchWorkBound_, place.StopCode, false, resultIndex, true);
      if (scratchWorkLast_ >= 0) {
        const HeadingEntry copy = scratchWork_[static_cast<std::size_t>(scratchWorkLast_)];
        AddHeadingEntry() = copy;
        scratchWorkLast_ = -1;
      }
    }
  }

  if (reorder) {
    NOBH(scratchWork_, scratchWorkLast_, scratchWorkBound_, place.StopCode, false, resultIndex, false);
    std::int16_t start = resultIndex;
    // start steps back by one when main form 1 is geographic, e.g. resultIndex 2 gives start 1.
    if (mainWorkLast_ >= 1 && geographic(mainWork_[1]) && start > 0) --start;

    // mainHolds means every main form from resultIndex on was found or is geographic, and
    // placeSeen means that one of them is geographic.
    bool mainHolds = true, placeSeen = false;
    for (std::int16_t n = resultIndex; n <= mainWorkLast_; ++n) {
      const HeadingEntry& entry = mainWork_[static_cast<std::size_t>(n)];
      if (notFound(entry) && !geographic(entry)) {
        mainHolds = false;
        break;
      }
      if (geographic(entry)) placeSeen = true;
    }
    bool scratchHolds = true;
    std::int16_t n = start;
    // at() throws past the end of scratchWork_, and that case counts as the scratch forms not
    // holding.
    try {
      for (; n <= scratchWorkLast_; ++n) {
        const HeadingEntry& entry = scratchWork_.at(static_cast<std::size_t>(n));
        if (notFound(entry) && !geographic(entry)) {
          scratchHolds = false;
          break;
        }
      }
    } catch (const std::out_of_range&) {
      platform::MsgBox("9\n\nCtr: " + std::to_string(n) + "  Beg2: " + std::to_string(start) +
                       " SecondaryLast: " + std::to_string(scratchWorkLast_));
      scratchHolds = false;
    }

    // Merges when main holds with no place and scratch holds, or when neither holds. Splices when
    // only scratch holds. In the other cases the main forms are kept as they are.
    if (mainHolds ? (!placeSeen && scratchHolds) : !scratchHolds) {
      // Merge: the main forms, then the scratch forms no earlier form of the record repeats.
      for (std::int16_t m = 0; m <= mainWorkLast_; ++m) {
        const HeadingEntry copy = mainWork_[static_cast<std::size_t>(m)];
        AddHeadingEntry() = copy;
      }
      for (std::int16_t s = start; s <= scratchWorkLast_; ++s) {
        const HeadingEntry& entry = scratchWork_[static_cast<std::size_t>(s)];
        const std::string form = r.RemoveDelimiters(entry.SearchText, "");
        bool seen = false;
        // The held headings include the main forms just added, so a scratch form repeating any of
        // them by search text, use code and SHS is dropped.
        for (std::int16_t h = 0; h <= headingLast_ && !seen; ++h) {
          const HeadingEntry& held = headings_[static_cast<std::size_t>(h)];
          seen = held.SearchText == form && held.UseCode == entry.UseCode.str() && held.SHS == entry.SHS.str();
        }
        if (!seen) AddHeadingEntry() = entry;
      }
      return;
    }
    if (!mainHolds) {
      // Splice: the scratch forms from the start index replace the main forms.
      if (mainWorkBound_ < scratchWorkBound_) {
        mainWorkBound_ = scratchWorkBound_;
        mainWork_.resize(static_cast<std::size_t>(mainWorkBound_) + 1);
      }
      for (std::int16_t s = start; s <= scratchWorkLast_; ++s)
        mainWork_[static_cast<std::size_t>(s)] = scratchWork_[static_cast<std::size_t>(s)];
      mainWorkLast_ = scratchWorkLast_;
    }
  }

  // The kept forms, with the publishers of a found series authority record compared; a place
  // named in the heading (status 9) is no series and has no publisher.
  for (std::int16_t m = 0; m <= mainWorkLast_; ++m) {
    HeadingEntry& copy = AddHeadingEntry();
    copy = mainWork_[static_cast<std::size_t>(m)];
    const char family = copy.TagAdjusted.str()[0];
    // Only 4XX and 8XX forms other than 490 are checked, and only with a found authority record
    // and a complete heading.
    if (copy.TagAdjusted == "490" || (family != '4' && family != '8') || copy.AuthorityRecord.empty() ||
        !copy.Complete || copy.Status == "9")
      continue;
    secondWorkRecord_.setMarcRecordIn(copy.AuthorityRecord);
    // Publisher names come from the authority record's 643 fields; a match value below 1 against
    // the record's publishers appends "6" to the codes.
    const std::string names = ComparePublisherStatements1::GatherPublisherNames("643", secondWorkRecord_);
    FixedPoint4 score;
    if (DorvStuffCleanup490Publisher::PublisherStatementsMatch(recordObject_, names, recordPublisherNames_, "",
                                                               score) < 1)
      copy.AuthorityCodes += "6";
  }
}

// Looks up searchKey with result set 2 and follows each heading's authority records with set 3.
// Returns true at the first 450 whose $a, $v, $x, $y and $z values, normalized and joined by
// spaces, equal searchKey and which has a $z.
bool VerificationClassUtf8::PlaceFormIsSubjectSeeFrom(const std::string& searchKey, ConnectionEntry& connection) {
  connection.Locked = true;
  TolbinerClass7& reader = *connection.Reader;
  Utf8MarcRecordClass& record = authorityWorkRecord_;
  const std::string delimiter = record.MarcDelimiter();
  reader.SearchHeading(searchKey, resultSets_[2], false, false, "S", "a");
  while (reader.GetNextRow(resultSets_[2])) {
    reader.SearchHeadingIDAuth(reader.CurrentRow(resultSets_[2], 1), resultSets_[3]);
    while (reader.GetNextRow(resultSets_[3])) {
      reader.RetrieveAuthRecord(reader.CurrentRow(resultSets_[3], 1));
      record.setMarcRecordIn(reader.AuthRecord());
      record.FldMoveTop();
      while (record.FldFindNext("450", "")) {
        std::string comparison, raw;
        for (bool more = record.SfdMoveFirst(); more; more = record.SfdMoveNext()) {
          const std::string code = record.SfdCode();
          if (code.size() != 1 || std::string_view("avxyz").find(code) == std::string_view::npos) continue;
          comparison += " " + record.SfdNorm();
          raw += delimiter + code + record.SfdText();
        }
        // Trims the spaces the join put in, e.g. " x y" becomes "x y"; a field with none of those
        // subfields compares as empty.
        const std::size_t first = comparison.find_first_not_of(' ');
        if (first == std::string::npos)
          comparison.clear();
        else
          comparison = comparison.substr(first, comparison.find_last_not_of(' ') - first + 1);
        if (comparison == searchKey && raw.find(delimiter + "z") != std::string::npos) return true;
      }
    }
  }
  return false;
}
