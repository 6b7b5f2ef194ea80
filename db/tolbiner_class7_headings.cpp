// TolbinerClass7: heading, subdivision, bibliographic-heading and URL searches.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

constexpr std::int32_t kErrNoHeading = platform::comErrorNumber(1045);      // 0x80040415
constexpr std::int32_t kErrNoBibTag = platform::comErrorNumber(1067);       // 0x8004042B
constexpr std::int32_t kErrNoIndicators = platform::comErrorNumber(1068);   // 0x8004042C
constexpr std::int32_t kErrNoId = platform::comErrorNumber(1069);           // 0x8004042D
constexpr std::int32_t kErrIdNotNumeric = platform::comErrorNumber(1070);   // 0x8004042E
constexpr std::int32_t kErrNoUrl = platform::comErrorNumber(1072);          // 0x80040430
// Matches LikePattern, which escapes with a backslash.
constexpr std::string_view kLikeEscape = " ESCAPE '\\'";

constexpr std::string_view kHeadingColumns =
    "SELECT HEADING_ID, INDEX_TYPE, HEADING_TYPE, NORMAL_HEADING, OPACBIBS, STAFFBIBS, STAFFREFS FROM ";

// The code filter: nothing for "" or "*", else the equality piece and one literal or the IN
// piece and a list.
std::string codeFilter(const std::string& codes, std::string_view equalPiece, std::string_view inPiece) {
  // Each character is one code: "a" gives " AND INDEX_TYPE = 'a'", and "ab" gives " AND INDEX_TYPE
  // IN ('a', 'b')".
  if (codes.empty() || codes == "*") return {};
  return std::string(codes.size() == 1 ? equalPiece : inPiece) + TolbinerClass7::QuoteCodeList(codes);
}

bool endsInBlank(const std::string& text) { return !text.empty() && text.back() == ' '; }

}  // namespace

// Each character becomes a quoted literal with a quote doubled, so "a'" gives "('a', '''')". A
// single code gets no parentheses, and empty input gives "".
std::string TolbinerClass7::QuoteCodeList(std::string_view codes) {
  std::string list;
  for (char c : codes) {
    if (!list.empty()) list += ", ";
    list += '\'';
    if (c == '\'') list += '\'';
    list += c;
    list += '\'';
  }
  return codes.size() > 1 ? "(" + list + ")" : list;
}

// Backslash, '%' and '_' in the text are escaped so they match literally, while the tail is
// appended as it is: "5%_x" with "%" gives "5\%\_x%".
std::string TolbinerClass7::LikePattern(std::string_view text, std::string_view tail) {
  std::string pattern;
  pattern.reserve(text.size() + tail.size() + 4);
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += tail;
  return pattern;
}

void TolbinerClass7::RunSearch(const std::string& sql, const std::vector<SqlInput>& inputs, std::int16_t searchType,
                               std::int16_t& iResultSet, bool writeBackBelowOne) {
  TolbinerDllClass6& l = layer();
  l.setSQLString(sql);
  // Inputs are bound to the '?' markers in order, counting from 1. An int32 goes in as an integer
  // and anything else as text.
  std::int16_t sequence = 0;
  for (const SqlInput& input : inputs) {
    ++sequence;
    if (const auto* number = std::get_if<std::int32_t>(&input)) {
      l.BindInputInteger(sequence, *number);
    } else {
      l.BindInputText(sequence, std::get<std::string>(input));
    }
  }
  // The search runs into the layer's current set, which callers choose beforehand with
  // setResultSet when iResultSet is not negative.
  l.ExecuteSQL(l.ResultSet());
  l.setResultSetSearchType(searchType);
  currentSet_ = l.ResultSet();
  // The set number goes back to the caller when iResultSet was 0, and also when it is negative if
  // writeBackBelowOne is on. Otherwise a negative value stays as it is.
  if (iResultSet == 0 || (writeBackBelowOne && iResultSet < 1)) iResultSet = currentSet_;
}

// Connects first: the connection's character-set test gives the record object the database's
// set, so the first search of a connection normalizes as every later one does.
std::string TolbinerClass7::NormalizeHeading(const std::string& text) {
  CheckConnection();
  MyCheckVoyagerConnection();
  std::string unused;
  // The second output of the normalization is discarded.
  return record().NormalizeWholeField("V", "A", "100", "10", text, unused);
}

// ---- Headings and subdivisions

void TolbinerClass7::SearchHeading(const std::string& sHeading, std::int16_t& iResultSet, bool bHeadingIsTruncated,
                                   bool bIncludeBibsToo, const std::string& sIndexTypeCodes,
                                   const std::string& sHeadingTypeCodes) {
  if (sHeading.empty()) raise(kErrNoHeading, "No Heading supplied");
  const std::string normalized = NormalizeHeading(sHeading);
  // Text that normalizes to nothing is treated like missing text.
  if (normalized.empty()) raise(kErrNoHeading, "No Heading supplied");
  std::string sql = std::string(kHeadingColumns) + tableNamePrefix_ + "HEADING WHERE ";
  std::string value = normalized;
  if (bHeadingIsTruncated) {
    sql += " NORMAL_HEADING LIKE ?" + std::string(kLikeEscape);
    // A blank at the end of the caller's text puts a blank before the wildcard. If "SMITH "
    // normalizes to "SMITH", the pattern is "SMITH %" and matches only headings that continue
    // after a blank.
    value = LikePattern(normalized, endsInBlank(sHeading) ? " %" : "%");
  } else {
    sql += " NORMAL_HEADING = ?";
  }
  sql += codeFilter(sIndexTypeCodes, " AND INDEX_TYPE = ", " AND INDEX_TYPE IN ");
  sql += codeFilter(sHeadingTypeCodes, " AND HEADING_TYPE = ", " AND HEADING_TYPE IN ");
  // In Oracle a NULL or empty STAFFREFS concatenates to just 'X', so only rows with a STAFFREFS
  // value remain.
  if (!bIncludeBibsToo) sql += " AND 'X' || STAFFREFS != 'X'";
  if (iResultSet >= 0) setResultSet(iResultSet);
  RunSearch(sql, {value}, 3, iResultSet);
}

void TolbinerClass7::SearchHeadingBlock(const std::string& sHeading, std::int16_t& iResultSet,
                                        bool bHeadingIsTruncated, bool bIncludeBibsToo,
                                        const std::string& sIndexTypeCodes, const std::string& sHeadingTypeCodes,
                                        std::int16_t /*iRowsPerBlock*/) {
  // The rows-per-block count plays no part; this is the plain heading search.
  SearchHeading(sHeading, iResultSet, bHeadingIsTruncated, bIncludeBibsToo, sIndexTypeCodes, sHeadingTypeCodes);
}

void TolbinerClass7::SearchSubdiv(const std::string& sSubjectSystemCode, const std::string& sSubdivision,
                                  std::int16_t& iResultSet, bool bHeadingIsTruncated, bool bIncludeBibsToo,
                                  const std::string& sSubdivisionTypeCodes) {
  if (sSubjectSystemCode.empty()) raise(kErrNoHeading, "No subject system code supplied");
  // The system code must be exactly one character; it is bound as HEADING_TYPE.
  if (sSubjectSystemCode.size() > 1) {
    platform::raise(platform::kInvalidPropertyValue, kSource, "Invalid value for subject system code parameter");
  }
  if (sSubdivision.empty()) raise(kErrNoHeading, "No Subdivision supplied");
  const std::string normalized = NormalizeHeading(sSubdivision);
  if (normalized.empty()) raise(kErrNoHeading, "No Subdivision supplied");
  std::string sql = "SELECT SUBDIV_ID, SUBDIV_TYPE, NORMAL_SUBDIV, AUTHORIZED, HEADING_TYPE FROM " + tableNamePrefix_ +
                    "SUBDIVISION WHERE HEADING_TYPE = ?";
  sql += codeFilter(sSubdivisionTypeCodes, " AND SUBDIV_TYPE = ", " AND SUBDIV_TYPE IN ");
  std::string value = normalized;
  if (bHeadingIsTruncated) {
    sql += " AND NORMAL_SUBDIV LIKE ?" + std::string(kLikeEscape);
    value = LikePattern(normalized, endsInBlank(sSubdivision) ? " %" : "%");
  } else {
    sql += " AND NORMAL_SUBDIV = ?";
  }
  if (!bIncludeBibsToo) sql += " AND AUTHORIZED = 'Y'";
  if (iResultSet >= 0) setResultSet(iResultSet);
  // The inputs follow the marker order: HEADING_TYPE first, then NORMAL_SUBDIV.
  RunSearch(sql, {sSubjectSystemCode, value}, 5, iResultSet);
}

namespace {

// The number of a number search: not empty, digits only, not trimmed.
void checkNumber(const std::string& number, const char* what) {
  if (number.empty())
    platform::raise(kErrNoId, TolbinerClass7::kSource, std::string("No ") + what + " ID supplied");
  if (!tolbiner_internal::IsAllDigits(number))
    platform::raise(kErrIdNotNumeric, TolbinerClass7::kSource, std::string(what) + " ID is not numeric");
}

}  // namespace

void TolbinerClass7::SearchHeadingIDAuth(const std::string& sHeadingID, std::int16_t& iResultSet) {
  checkNumber(sHeadingID, "Heading");
  // The set is chosen before connecting, and the connection then runs the version read and
  // character-set test on first use.
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  // The ID is pasted in after passing checkNumber, so there are no inputs to bind.
  RunSearch("SELECT AUTH_ID, RAWTOHEX(DISPLAY_HEADING), REFERENCE_TYPE, SCOPE_NOTE_PRESENT, HEADING_ID_POINTEE FROM " +
                tableNamePrefix_ + "AUTH_HEADING WHERE HEADING_ID_POINTER = " + sHeadingID + " ORDER BY AUTH_ID",
            {}, 4, iResultSet);
}

void TolbinerClass7::SearchHeadingIDBib(const std::string& sHeadingID, std::int16_t& iResultSet) {
  checkNumber(sHeadingID, "Heading");
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  RunSearch("SELECT BIB_ID, RAWTOHEX(DISPLAY_HEADING) FROM " + tableNamePrefix_ + "BIB_HEADING WHERE HEADING_ID = " +
                sHeadingID + " ORDER BY BIB_ID",
            {}, 4, iResultSet);
}

void TolbinerClass7::SearchSubdivIDAuth(const std::string& sSubdivisionID, std::int16_t& iResultSet) {
  checkNumber(sSubdivisionID, "Subdivision");
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  RunSearch("SELECT AUTH_ID, RAWTOHEX(DISPLAY_SUBDIV), REFERENCE_TYPE FROM " + tableNamePrefix_ +
                "AUTH_SUBDIVISION WHERE SUBDIV_ID_POINTER = " + sSubdivisionID,
            {}, 6, iResultSet);
}

void TolbinerClass7::SearchSubdivIDBib(const std::string& sSubdivisionID, std::int16_t& iResultSet) {
  checkNumber(sSubdivisionID, "Subdivision");
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  RunSearch("SELECT BIB_ID, RAWTOHEX(DISPLAY_SUBDIV) FROM " + tableNamePrefix_ + "BIB_SUBDIVISION WHERE SUBDIV_ID = " +
                sSubdivisionID,
            {}, 6, iResultSet);
}

void TolbinerClass7::SearchSubdivIDHeading(const std::string& sSubdivisionID, std::int16_t& iResultSet,
                                           bool bIncludeBibsToo) {
  checkNumber(sSubdivisionID, "Subdivision");
  // Joins the subdivision links to their headings, returning the same columns as the heading
  // search.
  std::string sql =
      "SELECT T2.HEADING_ID, T2.INDEX_TYPE, T2.HEADING_TYPE, T2.NORMAL_HEADING, T2.OPACBIBS, T2.STAFFBIBS, "
      "T2.STAFFREFS FROM " +
      tableNamePrefix_ + "HEADING_SUBDIVISION T1, " + tableNamePrefix_ + "HEADING T2 WHERE T1.SUBDIV_ID = " +
      sSubdivisionID;
  // Only headings with a STAFFREFS value, as in SearchHeading.
  if (!bIncludeBibsToo) sql += " AND 'X' || T2.STAFFREFS != 'X'";
  sql += " AND T2.HEADING_ID = T1.HEADING_ID";
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  RunSearch(sql, {}, 3, iResultSet);
}

// ---- URLs

void TolbinerClass7::SearchUrl(const std::string& sURL, std::int16_t& iResultSet, bool bIsTruncated) {
  if (sURL.empty()) raise(kErrNoUrl, "No URL supplied");
  // DISTINCT gives each record and link once.
  const std::string sql = "SELECT DISTINCT RECORD_ID, RECORD_TYPE, LINK FROM " + tableNamePrefix_ +
                          (bIsTruncated ? "ELINK_INDEX WHERE LINK LIKE ?" + std::string(kLikeEscape)
                                        : std::string("ELINK_INDEX WHERE LINK = ?"));
  if (iResultSet >= 0) setResultSet(iResultSet);
  CheckConnection();
  MyCheckVoyagerConnection();
  // The URL is not normalized. Write-back is on, so a negative iResultSet also receives the set
  // number.
  RunSearch(sql, {bIsTruncated ? LikePattern(sURL, "%") : sURL}, 0, iResultSet, true);
}

// ---- Bibliographic headings

std::string TolbinerClass7::BibHeadingNormalized() const { return bibHeadingNormalized_; }
std::string TolbinerClass7::BibHeading() const { return bibHeading_; }

void TolbinerClass7::setBibHeading(const std::string& v) {
  // An empty heading is refused, so SearchBibHeading can fall back on the stored one.
  if (v.empty()) platform::raiseInvalidProperty(kSource, "BibHeading");
  bibHeading_ = v;
}

void TolbinerClass7::ChooseBibIndexCodes(const std::string& category) {
  static const std::string kPersonal = "('100H', '400H', '600H', '700H', '800H')";
  static const std::string kCorporate =
      "('110H', '111H', '410H', '411H', '610H', '611H', '651H', '710H', '711H', '810H', '811H')";
  static const std::string kTitles =
      "('2100', '2110', '2120', '2140', '2220', '2400', '2450', '2460', '2470', '7400', '7600', '7620', '7670', "
      "'7720', '7730', '7800', '7850')";
  static const std::string kSeries =
      "('1300', '2400', '400H', '410H', '411H', '4400', '630H', '7300', '800H', '810H', '811H', '8300')";
  static const std::string kSubjects =
      "('600H', '610H', '611H', '630H', '6500', '6501', '6502', '6503', '6504', '6505', '6506', '6507', '651H', "
      "'654H', '655H')";
  // Only the first letter of the trimmed, upper-cased word counts, plus the second for 'S'.
  // "SERIES" takes the series list and "SUBJECT" the subjects list. 'U', '4' and '8' also take the
  // series list, and anything else, empty included, takes the titles list.
  const std::string word = platform::Trim(platform::asciiUpper(category));
  const char first = word.empty() ? '\0' : word[0];
  switch (first) {
    case 'C':
      bibIndexCodes_ = kCorporate;
      break;
    case 'P':
      bibIndexCodes_ = kPersonal;
      break;
    case 'U':
    case '4':
    case '8':
      bibIndexCodes_ = kSeries;
      break;
    case 'S':
    case '6':
      bibIndexCodes_ = word.size() > 1 && word[1] == 'E' ? kSeries : kSubjects;
      break;
    default:
      bibIndexCodes_ = kTitles;
  }
}

namespace {

// The category word of a tag or category text; "" for no choice.
std::string categoryOf(const std::string& t) {
  // A one-character value maps '1', '2' and '3' and gives "" for anything else.
  if (t.size() == 1) {
    switch (t[0]) {
      case '1':
        return "personal";
      case '2':
        return "c";
      case '3':
        return "u";
      default:
        return {};
    }
  }
  // Longer values are tested in turn by first character, by name in any case, and finally by the
  // last two characters of a tag. "700" gives "personal" and "245" gives "ti". The caller ensures
  // t is not empty.
  switch (t[0]) {
    case '2':
    case 't':
      return "ti";
    case '4':
    case '8':
      return "series";
    case '6':
      return "subject";
    default:
      break;
  }
  const std::string u = platform::asciiUpper(t);
  if (u == "SERIES") return "series";
  if (u == "SUBJECT") return "subject";
  if (u == "PERSONAL") return "personal";
  if (u == "CORPORATE" || u == "CONFERENCE") return "c";
  if (u == "UNIFORM" || u == "UNIFORM TITLE") return "u";
  const std::string last = t.substr(t.size() - 2);
  if (last == "00") return "personal";
  if (last == "10" || last == "11" || last == "51") return "c";
  if (last == "30") return "u";
  if (last == "40" || last == "45") return "ti";
  // No match, such as "Title", leaves the earlier index list in force.
  return {};
}

}  // namespace

void TolbinerClass7::SearchBibHeading(const std::string& sBibliographicTagOrCategory,
                                      const std::string& sBibliographicIndicators,
                                      const std::string& sBibliographicHeading, std::int16_t& iResultSet,
                                      bool bBibHeadingIsTruncated) {
  setIsRetrieval(false);
  const std::string& t = sBibliographicTagOrCategory;
  if (t.empty()) raise(kErrNoBibTag, "No BibliographicTag supplied");
  const std::string category = categoryOf(t);
  // An empty category keeps whatever list was chosen before.
  if (!category.empty()) ChooseBibIndexCodes(category);
  if (sBibliographicIndicators.empty()) raise(kErrNoIndicators, "No BibliographicIndicators supplied");
  // An empty heading argument reuses the heading stored by setBibHeading or by an earlier search.
  if (!sBibliographicHeading.empty()) bibHeading_ = sBibliographicHeading;
  bibHeadingIsTruncated_ = bBibHeadingIsTruncated;
  if (iResultSet >= 0) setResultSet(iResultSet);
  if (bibHeading_.empty()) raise(kErrNoHeading, "No BibliographicHeading supplied");
  TestConnectionData();
  // The test gives the record object the database's character set before normalizing, as for
  // NormalizeHeading.
  if (!characterSetTested_) TestDatabaseForUnicode();
  std::string unused;
  bibHeadingNormalized_ = record().NormalizeWholeField("V", "B", t, sBibliographicIndicators, bibHeading_, unused);
  if (bibHeadingNormalized_.empty()) raise(kErrNoHeading, "No BibliographicHeading supplied");
  // Headings over 150 characters are cut to 150 and then trimmed: 200 characters give at most 150.
  if (bibHeadingNormalized_.size() > 150) bibHeadingNormalized_ = platform::Trim(bibHeadingNormalized_.substr(0, 150));
  CheckConnection();
  MyCheckVoyagerConnection();
  // Without a list the statement cannot run; the database reports it, as for the system.
  const std::string sql =
      "SELECT BIB_ID, INDEX_CODE, NORMAL_HEADING, RAWTOHEX(DISPLAY_HEADING) FROM " + TableName("BIB_INDEX") +
      (bibHeadingIsTruncated_ ? " WHERE NORMAL_HEADING LIKE ?" + std::string(kLikeEscape) + " AND INDEX_CODE IN "
                              : std::string(" WHERE NORMAL_HEADING = ? AND INDEX_CODE IN ")) +
      bibIndexCodes_ + " ORDER BY NORMAL_HEADING";
  // A truncated search escapes the normalized heading and appends '%'; otherwise the heading is
  // matched exactly.
  RunSearch(sql, {bibHeadingIsTruncated_ ? LikePattern(bibHeadingNormalized_, "%") : bibHeadingNormalized_}, 1,
            iResultSet);
}
