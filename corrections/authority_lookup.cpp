/*
 * Counts the distinct authority records, reached from the heading's search rows through their
 * authority links, that hold a field of the given tags whose normalized form equals the heading's
 * search form. The reader walks two nested result sets whose numbers the context keeps between
 * calls. Each candidate record is loaded into the shared record object, replacing whatever it held
 * before.
 */
#include "corrections/authority_lookup.h"

#include "db/tolbiner_class7.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"

namespace TamberMyCode {

std::int16_t FindAuthorityForHeading(GroupRunContext& run, std::string tagList, std::string heading) {
  TolbinerClass7& reader = *run.reader;
  Utf8MarcRecordClass& authority = *run.sharedRecord;
  const std::string searchForm = authority.NormString(authority.RemoveDelimiters(heading, ""), true);

  // Result-set numbers belong to one reader, so a call with a different reader starts both sets
  // again from 0.
  if (run.resultSetsReader != &reader) {
    run.headingResultSet = run.authorityLinkResultSet = 0;
    run.resultSetsReader = &reader;
  }
  reader.SearchHeading(searchForm, run.headingResultSet, false, false, "*", "*");
  // " 12 345 ": each examined number between blanks.
  std::string examined = " ";
  std::int16_t count = 0;
  while (reader.GetNextRow(run.headingResultSet)) {
    platform::doEvents();
    const std::string headingId = reader.CurrentRow(1);
    reader.SearchHeadingIDAuth(headingId, run.authorityLinkResultSet);
    while (reader.GetNextRow(run.authorityLinkResultSet)) {
      platform::doEvents();
      const std::string authorityId = reader.CurrentRow(1);
      // The blanks on both sides keep one identifier from matching inside another: " 12 345 "
      // holds " 12 " but not " 1 ". An authority reached through two heading rows is therefore
      // counted once.
      if (examined.find(" " + authorityId + " ") != std::string::npos) continue;
      examined += authorityId + " ";
      reader.RetrieveAuthRecord(authorityId);
      authority.setMarcRecordIn(reader.AuthRecord());
      authority.FldMoveTop();
      while (authority.FldFindNext(tagList, "")) {
        if (authority.FldNorm() == searchForm) {
          ++count;
          // One matching field is enough to count the record.
          break;
        }
      }
    }
  }
  return count;
}

}  // namespace TamberMyCode
