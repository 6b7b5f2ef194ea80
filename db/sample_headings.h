#pragma once
// Heading, reference, subdivision and index rows of the sample library database, derived from
// the records the loader stores. Every key is made as the searches make theirs: nonfiling
// characters removed, only the subfields that the heading's family admits, each delimiter and
// code a blank, then the record object's normalized form (trimmed) in the database's character
// set. The rule table (family -> admitted codes, index type, heading type) is described in
// db/sql/heading_rules.md.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/sample_database.h"

class Utf8MarcRecordClass;

namespace sampledb {

// One row of the rule table: the tag family (last two digits of the tag) and what it gives.
struct HeadingRule {
  std::string_view kind;           // "00", "10", "11", "30", "40", "50", "51", "55"
  std::string_view codes;          // subfield codes admitted into the key
  std::string_view indexType;      // HEADING.INDEX_TYPE
  std::string_view headingType;    // HEADING.HEADING_TYPE; "" takes the thesaurus letter
  std::string_view nameTitleIndex; // INDEX_TYPE when the admitted parts hold a $t; "" none
};

// The rule of a tag's family, or null when the tag has no heading rows.
const HeadingRule* RuleForTag(std::string_view tag);
// Subject subdivision codes, admitted after a family's own for subjects and subdivision records.
inline constexpr std::string_view kSubdivisionCodes = "vxyz";

// The thesaurus letter of a bibliographic subject's second indicator ("" for 4 and unknown; the
// caller looks a "7" up by its $2).
std::string ThesaurusLetterForIndicator(char indicator);

// The key of a field text: nonfiling characters removed under format, tag and indicators, the
// admitted subfields kept in order, delimiters and codes to blanks, normalized and trimmed.
std::string HeadingKey(Utf8MarcRecordClass& record, const std::string& format, const std::string& tag,
                       const std::string& indicators, const std::string& text, std::string_view admittedCodes);

// Derives the rows while the loader stores records, then writes the HEADING and SUBDIVISION rows
// with their counts. Record IDs and heading numbers follow the order of loading.
class HeadingRowWriter {
 public:
  // characterSet: "U" (UTF-8 database) or "M" (MARC-8); thesaurusCodes maps $2 codes to letters.
  explicit HeadingRowWriter(std::string characterSet, std::map<std::string, std::string> thesaurusCodes = {});
  ~HeadingRowWriter();
  HeadingRowWriter(const HeadingRowWriter&) = delete;
  HeadingRowWriter& operator=(const HeadingRowWriter&) = delete;

  // Adds the row writer to the loader; the writer must outlive the loading.
  void Attach(RecordLoader& loader);
  // Inserts the HEADING, SUBDIVISION and HEADING_TYPE rows gathered so far.
  void Finish(RecordLoader& loader);

 private:
  struct Heading {
    std::int32_t id = 0;
    std::string key, indexType, headingType, display, staffRefs;
    std::int32_t staffBibs = 0;
    std::int32_t opacBibs = 0;
  };
  struct Subdivision {
    std::int32_t id = 0;
    std::string type, key, display, authorized, headingType;
  };

  void AuthorityRows(RecordLoader& loader, const StoredRecord& stored, std::int32_t id);
  void BibliographicRows(RecordLoader& loader, const StoredRecord& stored, std::int32_t id);
  Heading& HeadingFor(const std::string& key, const std::string& indexType, const std::string& headingType,
                      const std::string& display);
  std::string ThesaurusLetter(char indicator, const std::string& code2) const;

  std::string characterSet_;
  std::map<std::string, std::string> thesaurusCodes_;
  std::unique_ptr<Utf8MarcRecordClass> record_;
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> headingIndex_;
  std::vector<Heading> headings_;
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> subdivisionIndex_;
  std::vector<Subdivision> subdivisions_;
};

}  // namespace sampledb

namespace sampledb {

// The records of a MARC text file: records separated by blank lines, each a "LDR" line with the
// leader and one line per field ("001 text" for a control field; "245 10$aTitle" with the two
// indicators, "_" for a blank one, and "$" for the subfield delimiter); lines beginning "#"
// are comments. Each record is built through the record class: read in the character set and
// written in the output set (the same when empty), so a UTF-8 text gives MARC-8 records too.
std::vector<std::string> ReadMarcText(const std::string& path, const std::string& characterSet,
                                      const std::string& outputSet = {});

}  // namespace sampledb

namespace sampledb {

// Generated records for the benchmarks (fixed seed: the same arguments give the same records),
// UTF-8, built with the record class: first the authority records (IDs from 500001), then the
// bibliographic ones (IDs from 100001). The bibliographic headings draw on the sample authority
// file and the generated names in fixed shares, by record number modulo 6: an authorized name
// (found), a see-from name, a name no authority has, a subject with a subdivision, a place, and
// a series.
std::vector<std::string> GenerateRecords(std::size_t bibliographic, std::size_t authority, std::uint32_t seed);

}  // namespace sampledb
