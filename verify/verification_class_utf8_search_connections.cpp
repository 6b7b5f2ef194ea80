// VerificationClassUtf8: the search of a heading entry in the registered connections, the search
// of one connection (main tables, geographic retry, resources, subdivision route, title look-up)
// and the preparation of its key and wanted types.

#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

namespace {

// An entry stays undecided while AuthorityResults is "0" or a single blank. The geographic retry,
// the resource sets and the subdivision route each run only then, so a result set by one step
// stops the steps after it.
bool undecided(const HeadingEntry& entry) { return entry.AuthorityResults == "0" || entry.AuthorityResults == " "; }

// Gives characters two and three of a tag, so "651" gives "51". A tag shorter than three
// characters gives an empty string, which matches none of the kinds the callers compare with.
std::string middle(const std::string& tag) { return tag.size() >= 3 ? tag.substr(1, 2) : std::string(); }

// The text with each delimiter and the character after it made one blank, from the right as
// one replacement after another gives it (a delimiter right before another takes the other's
// blank as its code), in one pass. A code among v, x, y, z that goes sets `topical`.
std::string blankSubfieldMarks(const std::string& text, bool& topical) {
  constexpr char kMark = '\x1F';
  std::string done;  // the part from the right already done, its last character first
  done.reserve(text.size());
  // Worked example, writing the mark as $: "ab$xcd" has size 6. The one mark, at 2, copies "d",
  // "c", "x" into done, finds x and sets topical, drops the x and adds a blank, leaving "dc ". No
  // mark is left, so the result is "ab" plus "dc " reversed, "ab cd".
  std::size_t end = text.size();
  for (std::size_t at = text.rfind(kMark); at != std::string::npos;
       at = at == 0 ? std::string::npos : text.rfind(kMark, at - 1)) {
    // The characters between this mark and the previous cut go in backwards, so the one right
    // after the mark, its code, ends up last in done.
    for (std::size_t k = end; k > at + 1; --k) done += text[k - 1];
    // done is empty only when a mark ends the text. Then nothing is taken as its code and only the
    // blank is added.
    if (!done.empty()) {
      if (std::string_view("vxyz").find(done.back()) != std::string_view::npos) topical = true;
      done.pop_back();
    }
    done += ' ';
    end = at;
  }
  // The text left of the leftmost mark is kept as it stands, and done is reversed back into
  // reading order after it.
  std::string out = text.substr(0, end);
  out.append(done.rbegin(), done.rend());
  return out;
}

}  // namespace

void VerificationClassUtf8::SearchBibHeading(HeadingEntry& entry) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  CommunicationLabelShow(r.NormString(r.RemoveDelimiters(entry.Raw, " "), true));
  if (debugOn_) {
    WriteDebugLine("Arrived in SBH for " + entry.SearchText);
    WriteDebugLine("\t" + entry.AuthorityResults.str() + ":" + entry.AuthorityCodes + " " +
                   entry.BibliographicResults.str() + ":" + entry.BibliographicCodes + " " +
                   std::to_string(connectionCount_));
  }
  // Each pass clears ConnectionName and searches the connections in the order
  // SearchConnectionsInOrder gives. The second callback returns false while AuthorityResults is
  // "0" or "H" and true otherwise, and it records the connection name only when an authority
  // record was left.
  auto pass = [&](int fuzziness) {
    entry.ConnectionName.clear();
    SearchConnectionsInOrder(
        [&](ConnectionEntry& connection, std::int16_t&) { SearchBibHeadingVariant(entry, connection, fuzziness); },
        [&](const ConnectionEntry& connection) {
          if (entry.AuthorityResults == "0" || entry.AuthorityResults == "H") return false;
          if (!entry.AuthorityRecord.empty()) entry.ConnectionName = connection.Name;
          return true;
        });
  };
  pass(0);

  // A personal name ending in a date gets a second pass with the date variant.
  const std::string& raw = entry.Raw;
  const std::size_t lastDelimiter = raw.rfind(delimiter);
  // The second pass needs a first pass ending in "0", a tag of kind "00" and a last subfield coded
  // d. The code is read right after the last delimiter, so a delimiter of several characters is
  // skipped whole.
  if (entry.AuthorityResults != "0" || middle(entry.TagAdjusted) != "00" || lastDelimiter == std::string::npos ||
      raw.compare(lastDelimiter + delimiter.size(), 1, "d") != 0)
    return;
  int fuzziness = 0;
  // A trailing hyphen, as in "1950-", gives fuzziness 1. A hyphen after the last delimiter
  // followed by a digit, as in "1900-1950", gives 2. Any other date gets no second pass.
  if (!raw.empty() && raw.back() == '-') {
    fuzziness = 1;
  } else if (const std::size_t dash = raw.rfind('-');
             dash != std::string::npos && dash > lastDelimiter && dash + 1 < raw.size() && raw[dash + 1] >= '0' &&
             raw[dash + 1] <= '9') {
    fuzziness = 2;
  }
  if (fuzziness > 0) pass(fuzziness);
}

void VerificationClassUtf8::SearchBibHeadingVariant(HeadingEntry& entry, ConnectionEntry& connection, int fuzziness) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  if (debugOn_)
    WriteDebug("SBHV >" + entry.TagAdjusted.str() + "<>" + entry.Tag.str() + "< >" + entry.Raw + "< norm >" +
               entry.SearchText + "< supernorm >" + entry.SearchNormalized + "<");
  if (debugOn_) WriteDebug("FUzzy? " + std::to_string(fuzziness));

  // 1. Geographic form without its feature word.
  std::string geographicKey;
  // The geographic key is built only for a kind "51" tag whose raw text starts with the delimiter
  // and holds no second one, that is, one subfield. The substring skips the delimiter and its
  // one-character code.
  if (middle(entry.TagAdjusted) == "51" && entry.Raw.rfind(delimiter, 0) == 0 &&
      entry.Raw.find(delimiter, delimiter.size()) == std::string::npos) {
    std::string stripped;
    if (StripGeographicFeatureWord(platform::Trim(entry.Raw.substr(delimiter.size() + 1)), stripped) > 0)
      geographicKey = r.NormString(stripped, true);
    if (debugOn_) WriteDebug("SBHV without >" + geographicKey + "<");
  }

  // The connection is locked before the "H" exit, so it is locked even when nothing is searched.
  connection.Locked = true;
  if (entry.AuthorityResults == "H") {
    WriteDebug("Exiting for H");
    return;
  }

  HeadingSearchState state;
  ReferenceCandidates candidates;
  PrepareHeadingSearch(connection, entry, state);
  WriteDebug("Ready to call HV routine");
  SearchHeadingTable(state, connection, entry, candidates, fuzziness);

  // 5. Geographic retry.
  if (undecided(entry) && !geographicKey.empty()) {
    // Key, Done and BibChecksOff are saved and put back around the retry, so the resource sets
    // below start from the heading's own key rather than the stripped one.
    const std::string key = state.Key;
    const bool done = state.Done, bibChecksOff = state.BibChecksOff;
    state.Key = geographicKey;
    state.Done = false;
    state.BibChecksOff = false;
    state.GeographicRetry = true;
    SearchHeadingTable(state, connection, entry, candidates, fuzziness);
    state.Key = key;
    state.Done = done;
    state.BibChecksOff = bibChecksOff;
    state.GeographicRetry = false;
  }
  if (debugOn_) WriteDebug("SBHV ready: >" + geographicKey + "< " + (state.WrongType ? "True" : "False"));

  // 6. Resource table sets.
  if (undecided(entry)) {
    // Each resource with a table prefix is searched with bib checks off and Done reset, reusing
    // the key from PrepareHeadingSearch. The prefix left in state after the loop is the last one
    // tried, and the subdivision route below receives it.
    for (const ConnectionResource& resource : connection.Resources) {
      if (resource.TableNamePrefix.empty()) continue;
      state.TableNamePrefix = resource.TableNamePrefix;
      if (state.TableNamePrefix.back() != '.') state.TableNamePrefix += '.';
      state.BibChecksOff = true;
      state.Done = false;
      SearchHeadingTable(state, connection, entry, candidates, fuzziness);
      if (!undecided(entry)) {
        entry.AuthorityRecordConnectionResource = true;
        break;
      }
      if (!geographicKey.empty()) {
        const std::string key = state.Key;
        state.Key = geographicKey;
        SearchHeadingTable(state, connection, entry, candidates, fuzziness);
        state.Key = key;
        if (!undecided(entry)) {
          entry.AuthorityRecordConnectionResource = true;
          break;
        }
      }
    }
  }

  // 7. Subdivision route, or the date of work.
  if (undecided(entry)) {
    // Subject tags, whose first character is 6, take the subdivision route. Any other tag ending
    // in a work date only gains an f code, once.
    if (entry.TagAdjusted.str()[0] == '6') {
      SearchSubdivisionPair(state, connection, entry);
    } else if (entry.EndsWithWorkDate && entry.BibliographicCodes.find('f') == std::string::npos) {
      entry.BibliographicCodes += "f";
    }
  }

  // 8. Title look-up of a uniform title used as an added entry.
  if (entry.AuthorityResults == "0" && entry.TagAdjusted == "730" && entry.BibliographicResults == "0")
    TitleLookUp(entry, connection);
}

void VerificationClassUtf8::TitleLookUp(HeadingEntry& entry, ConnectionEntry& connection) {
  TolbinerClass7& reader = *connection.Reader;
  // LIKE with a trailing % picks index rows whose normalized heading starts with SearchText. The
  // exact comparison below then keeps only whole-title matches.
  const auto rows = QueryRows(connection,
                              "SELECT BIB_ID FROM " + reader.TableNamePrefix() +
                                  "BIB_INDEX WHERE INDEX_CODE = '2450' AND NORMAL_HEADING LIKE ?",
                              {SqlInput(entry.SearchText + "%")});
  // secondWorkRecord_ is also the work record of the subdivision searches, so its contents do not
  // survive this call.
  Utf8MarcRecordClass& found = secondWorkRecord_;
  for (const SearchRow& row : *rows) {
    platform::doEvents();
    found.setMarcRecordIn(RetrieveConnectionRecord(connection, "", row.at(0), "B"));
    // A record where FldFindFirst finds a "1" field, or finds no 245, is skipped.
    if (found.FldFindFirst("1", "") || !found.FldFindFirst("245", "")) continue;
    std::string tag, indicators, text;
    found.FldGetInfo(tag, indicators, text);
    std::string title;
    // The title is subfield a with its nonfiling characters removed, then each n and p appended
    // after a blank. A later a starts the title over.
    for (bool more = found.SfdMoveFirst(); more; more = found.SfdMoveNext()) {
      const std::string code = found.SfdCode();
      if (code == "a") {
        title = found.NormString(found.RemoveNonfilingCharacters("B", "245", indicators, found.SfdText()), true);
      } else if (code == "n" || code == "p") {
        title += " " + found.NormString(found.SfdText(), true);
      }
    }
    if (platform::Trim(title) == entry.SearchText) {
      // "X" marks the match, and the first matching record ends the search.
      entry.BibliographicCodes += "X";
      return;
    }
  }
}

void VerificationClassUtf8::PrepareHeadingSearch(ConnectionEntry& connection, HeadingEntry& entry,
                                                 HeadingSearchState& state) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  state.TableNamePrefix = connection.TableNamePrefix;
  // A non-empty prefix always ends in a dot here, so table names can follow it directly. An empty
  // prefix stays empty.
  if (!state.TableNamePrefix.empty() && state.TableNamePrefix.back() != '.') state.TableNamePrefix += '.';

  // 2. Key: each delimiter with its code a blank; v, x, y, z mark a topical heading.
  state.Key = r.NormString(blankSubfieldMarks(entry.SearchText, state.Topical), true);

  const std::string tagAdjusted = entry.TagAdjusted;
  const std::string kind = middle(tagAdjusted);
  // Subject tags search index type S, and kinds other than 00, 10, 11, 30 and 51 mark the heading
  // topical. An SHS starting with a, b, c, d, k, n, v or r becomes the wanted heading types as a
  // whole. "z" is looked up through HeadingTypeForShsCode, and any other value leaves them unset.
  if (tagAdjusted[0] == '6') {
    state.WantedIndexTypes = "S";
    if (kind != "00" && kind != "10" && kind != "11" && kind != "30" && kind != "51") state.Topical = true;
    const std::string shs = entry.SHS;
    if (std::string_view("abcdknvr").find(shs[0]) != std::string_view::npos) {
      state.WantedHeadingTypes = shs;
    } else if (shs == "z") {
      state.WantedHeadingTypes = HeadingTypeForShsCode(state.TableNamePrefix, connection, entry);
    }
    if (debugOn_) WriteDebug("SHS: " + shs);
  } else if (kind == "30" || kind == "40" || kind == "45" || kind == "90") {
    state.WantedIndexTypes = "T";
    state.WantedHeadingTypes = tagAdjusted[0] == '4' || tagAdjusted[0] == '8' ? "t" : "a";
  } else {
    // Other tags search E when the raw heading has a t subfield and NE otherwise. Kinds 00, 10 or
    // 51, and 11 want p, c and m, and any other kind leaves heading types empty.
    state.WantedIndexTypes = entry.Raw.find(delimiter + "t") != std::string::npos ? "E" : "NE";
    if (kind == "00") state.WantedHeadingTypes = "p";
    else if (kind == "10" || kind == "51") state.WantedHeadingTypes = "c";
    else if (kind == "11") state.WantedHeadingTypes = "m";
  }
  if (debugOn_) WriteDebug("Topical so far? " + std::string(state.Topical ? "True" : "False") + " " + tagAdjusted);
  // Done starts true for a connection without authorities in its main file. The geographic retry
  // and the resource sets set it back to false before their own searches.
  if (connection.NoAuthorityInMainFile) state.Done = true;
}
