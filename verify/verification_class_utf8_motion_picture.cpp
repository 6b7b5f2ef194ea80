// VerificationClassUtf8: titles of projected media against motion-picture uniform titles, and
// the reverse look-up of a film entered under a motion-picture heading's title.

#include <string>

#include "db/tolbiner_class7.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

bool isTitleCode(const std::string& code) { return code == "a" || code == "n" || code == "p"; }

// A field's text without its control subfields (codes "0" to "9": linkage, sequence, materials
// specified, institution, sources, identifiers), which are no part of the heading wherever they
// stand.
std::string withoutControlSubfields(const std::string& text, char delimiter) {
  std::string out;
  out.reserve(text.size());
  bool keep = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == delimiter)
      keep = !(i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9');
    if (keep) out += text[i];
  }
  return out;
}

}  // namespace

TolbinerClass7* VerificationClassUtf8::FirstVoyagerReader() {
  if (connectionCount_ < 1) return nullptr;
  ConnectionEntry& first = connections_[1];
  if (first.Type != "V" || !first.Reader) return nullptr;
  first.Locked = true;
  return first.Reader.get();
}

void VerificationClassUtf8::PrepareMotionPictureChecks() {
  motionPictureTitleCheck245_ = false;
  motionPictureTitleCheck740_ = false;
  Utf8MarcRecordClass& r = recordObject_;
  if (r.MarcRecordFormat() != "F" || r.GetLeaderValue(6, 1) != "g") return;
  if (!r.FldFindFirst("1", "") && !r.FldFindFirst("240", "") && r.FldFindFirst("245", ""))
    motionPictureTitleCheck245_ = true;
  if (motionPicture740Check_) {
    r.FldMoveTop();
    if (r.FldFindNext("740", "")) motionPictureTitleCheck740_ = true;
  }
}

std::int16_t VerificationClassUtf8::SearchTitleAsMotionPicture(std::string& authorityRecord,
                                                               std::string& authorityRecordNumber) {
  Utf8MarcRecordClass& r = recordObject_;
  if (!r.FldFindFirst("245", "") || !r.SfdFindFirst("a", "")) return 0;
  const std::string delimiter = r.MarcDelimiter();
  std::string title;
  do {
    const std::string code = r.SfdCode();
    if (isTitleCode(code)) title = platform::Trim(title + delimiter + code + r.SfdText());
  } while (r.SfdMoveNext());
  if (title.empty()) return 0;

  const std::string normalizedTitle =
      r.NormString(r.RemoveDelimiters(r.RemoveNonfilingCharacters("B", "245", r.FldInd(), title), " "), true);
  if (CarriesMotionPictureHeading(normalizedTitle)) return 0;
  const std::string key = normalizedTitle + " MOTION PICTURE";
  TolbinerClass7* reader = FirstVoyagerReader();
  if (!reader) return 0;
  CommunicationLabelShow(r.NormString(key, true));

  reader->SearchHeading(key, resultSets_[0], true, true, "*", "*");
  bool bibliographic = false;
  bool authority = false;
  while (!(bibliographic && authority) && reader->GetNextRow(resultSets_[0])) {
    const std::string headingId = reader->CurrentRow(resultSets_[0], 1);
    reader->SearchHeadingIDAuth(headingId, resultSets_[1]);
    if (reader->GetNextRow(resultSets_[1])) {
      authorityRecordNumber = reader->CurrentRow(resultSets_[1], 1);
      reader->RetrieveAuthRecord(authorityRecordNumber);
      authorityRecord = reader->AuthRecord();
      authority = true;
      if (bibliographic) break;
    }
    reader->SearchHeadingIDBib(headingId, resultSets_[1]);
    if (reader->GetNextRow(resultSets_[1])) bibliographic = true;
  }
  return static_cast<std::int16_t>((bibliographic ? 1 : 0) + (authority ? 2 : 0));
}

bool VerificationClassUtf8::CarriesMotionPictureHeading(const std::string& normalizedTitle) {
  Utf8MarcRecordClass& r = recordObject_;
  constexpr std::string_view kQualifier = " (MOTION PICTURE";
  const char delimiter = r.MarcDelimiter().front();
  std::string tag, indicators, text;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    tag = r.FldTag();
    if (tag != "130" && tag != "630" && tag != "730") continue;
    r.FldGetInfo(tag, indicators, text);
    const std::string heading = r.SafeUCase(
        r.RemoveNonfilingCharacters("B", tag, indicators, withoutControlSubfields(text, delimiter)));
    const std::size_t at = heading.find(kQualifier);
    if (at == std::string::npos) continue;
    // The qualifier itself, alone or with further words after a mark: "(Motion picture)",
    // "(Motion picture : 1992)"; not "(Motion pictures)".
    const std::size_t next = heading.find_first_not_of(' ', at + kQualifier.size());
    if (next == std::string::npos || std::string_view("):;,").find(heading[next]) == std::string_view::npos) continue;
    if (r.NormString(r.RemoveDelimiters(heading.substr(0, at), " "), true) == normalizedTitle) return true;
  }
  return false;
}

bool VerificationClassUtf8::VerifyAddedTitleAsMotionPicture(HeadingEntry& entry) {
  Utf8MarcRecordClass& r = recordObject_;
  entry.AuthorityResults = "";
  entry.BibliographicResults = "";
  entry.AuthorityCodes.clear();
  entry.BibliographicCodes.clear();
  entry.AuthorityUseCodes = "";
  entry.AuthorityRecord.clear();
  entry.AuthorityRecordNumber.clear();
  entry.ConnectionName.clear();
  entry.SHS = "";
  entry.Status = "";
  entry.UseCode = "";
  entry.ShsCode.clear();
  entry.Indirect.clear();
  entry.IndirectForm.clear();
  entry.SubfieldV.clear();
  entry.AuthorityRecordConnectionResource = false;
  entry.AuthorityRecordNationalLevel = false;
  entry.WorkDateMarked = false;
  entry.EndsWithWorkDate = false;
  entry.GeographicFollows = false;
  entry.RelatedProblem = 0;
  entry.Complete = true;
  entry.DirectoryPointer = r.FldPointer();

  const std::string delimiter = r.MarcDelimiter();
  std::string title;
  r.SfdMoveTop();
  while (r.SfdMoveNext()) {
    const std::string code = r.SfdCode();
    if (isTitleCode(code)) title += delimiter + code + r.SfdText();
  }
  if (title.empty()) return false;

  entry.TagAdjusted = "730";
  entry.Indicators = "0 ";
  entry.Raw = r.RemoveNonfilingCharacters("B", "730", "0 ", title);
  if (platform::asciiUpper(entry.Raw).find("MOTION PICTURE") != std::string::npos) return false;
  entry.Raw += " (Motion picture)";
  entry.SearchText = r.NormString(r.RemoveDelimiters(entry.Raw, " "), true);
  CommunicationLabelShow(entry.SearchText);
  entry.SearchNormalized = entry.SearchText;
  entry.Tag = "730";
  entry.FieldIndicators = "0 ";

  const bool several = connectionCount_ > 1;
  for (std::int16_t n = 1; n <= connectionCount_; ++n) {
    ConnectionEntry& connection = connections_[static_cast<std::size_t>(n)];
    if (several) resultSets_ = connection.SavedResultSets;
    if (connection.Type == "V") SearchBibHeadingVariant(entry, connection, false);
    if (several) connection.SavedResultSets = resultSets_;
    if (entry.AuthorityResults == " ") entry.AuthorityResults = "0";
    if (entry.BibliographicResults == " ") entry.BibliographicResults = "0";
    if (entry.AuthorityResults != "0" && entry.AuthorityResults != "H") {
      if (!entry.AuthorityRecord.empty()) entry.ConnectionName = connection.Name;
      return true;
    }
  }
  return false;
}

std::int16_t VerificationClassUtf8::FindMotionPictureTitleRecord(const std::string& tag, const std::string& indicators,
                                                                 const std::string& headingText) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string filing = r.RemoveNonfilingCharacters("B", tag, indicators, headingText);
  const std::string key = r.NormString(filing.size() > 2 ? filing.substr(2) : std::string(), true);
  TolbinerClass7* reader = FirstVoyagerReader();
  if (!reader) return 0;
  CommunicationLabelShow(r.NormString(key, true));

  // The key is bound: record text never enters the statement. Rows and records come through
  // the run caches of the first connection, as the heading search's do.
  ConnectionEntry& connection = connections_[1];
  const auto rows = QueryRows(connection,
                              "SELECT BIB_ID FROM " + reader->TableNamePrefix() +
                                  "BIB_INDEX WHERE INDEX_CODE = '2450' AND NORMAL_HEADING LIKE ? || '%'",
                              {SqlInput(key + " VIDEO")});
  Utf8MarcRecordClass& film = authorityWorkRecord_;
  for (const SearchRow& row : *rows) {
    film.setMarcRecordIn(RetrieveConnectionRecord(connection, "", row.at(0), "B"));
    if (film.MarcRecordFormat() != "F" || film.FldFindFirst("1", "") || film.FldFindFirst("240", "") ||
        !film.FldFindFirst("245", "") || !film.SfdFindFirst("a", ""))
      continue;
    std::string title;
    do {
      if (isTitleCode(film.SfdCode())) title += " " + film.SfdText();
    } while (film.SfdMoveNext());
    const std::string filmTitle = film.NormString(
        film.RemoveDelimiters(film.RemoveNonfilingCharacters("B", "245", film.FldInd(), title), " "), true);
    if (filmTitle == key) return 2;
  }
  return 0;
}
