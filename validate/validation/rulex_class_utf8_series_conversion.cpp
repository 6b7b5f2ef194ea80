// Series 4XX fields rewritten as 490 plus a traced 8XX, and the series moves of a record string.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/subfield_list.h"

namespace {

using rulex::kDelimiter;
using validation::SubfieldList;
using validation::subfieldsOf;

using rulex::isDigit;
// Trailing subfields with these codes (a digit, w or u) are stepped over by
// AddTerminalBibPunctuation, so its full stop goes before them.
bool isControlCode(char c) { return isDigit(c) || c == 'w' || c == 'u'; }
// Final characters that already close the text, so no full stop is added after them.
bool endsClosed(char c) { return c == '-' || c == '.' || c == ')' || c == ']'; }

// The first $6 replaced by the given data, or removed when remove is set.
std::string withLink(const std::string& text, const std::string& data, bool remove) {
  // Only the first $6 is touched; a text with no $6 is joined back from its parsed subfields with
  // nothing replaced or removed.
  SubfieldList list = subfieldsOf(text);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->first != '6') continue;
    if (remove)
      list.erase(it);
    else
      it->second = data;
    break;
  }
  return validation::joinSubfields(list);
}

// Subfields other than the digits, $a, $v and $x run into the $a, $v or $x before, joined by a
// blank; those before the first such subfield run into the first one, and without one they
// make an $a.
std::string mergedSeriesText(const std::string& text) {
  SubfieldList out;
  std::string pending;
  bool content = false;
  // Trace: $b Sub, $a Title, $v 2, $c more gives $a Sub Title, then $v 2 more; digit-coded
  // subfields keep their own text and place.
  for (const auto& [code, value] : subfieldsOf(text)) {
    if (isDigit(code)) {
      out.emplace_back(code, value);
    } else if (code == 'a' || code == 'v' || code == 'x') {
      out.emplace_back(code, pending.empty() ? value : pending + " " + value);
      pending.clear();
      content = true;
    } else if (!content) {
      pending += pending.empty() ? value : " " + value;
    } else {
      // Once content is set, an $a, $v or $x is already in out, so this backward search always
      // finds a non-digit subfield.
      for (auto it = out.rbegin(); it != out.rend(); ++it)
        if (!isDigit(it->first)) {
          it->second += " " + value;
          break;
        }
    }
  }
  // Text is still pending only when no $a, $v or $x came at all; the new $a then goes after the
  // digit subfields.
  if (!pending.empty()) out.emplace_back('a', pending);
  return validation::joinSubfields(out);
}

// Example: 7 gives 07, 12 gives 12 and 123 gives 123.
std::string twoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Only the first $x goes. Its code and data are dropped, and the run of semicolons, commas and
// blanks ending the text before it is stripped. The run that ends the $x data takes its place.
// Example: $aName,$x1234 ;$v3 becomes $aName ;$v3.
std::string RulexClassUtf8::RemoveSubfieldXFromSeries(const std::string& text) {
  const std::size_t x = text.find("\x1F" "x");
  if (x == std::string::npos) return text;
  std::string before = text.substr(0, x);
  const std::size_t next = text.find(kDelimiter, x + 2);
  const std::string data = text.substr(x + 2, next == std::string::npos ? std::string::npos : next - x - 2);
  const std::string rest = next == std::string::npos ? std::string() : text.substr(next);
  constexpr std::string_view kRun = ";, ";
  std::size_t runStart = data.size();
  while (runStart > 0 && kRun.find(data[runStart - 1]) != std::string_view::npos) --runStart;
  while (!before.empty() && kRun.find(before.back()) != std::string_view::npos) before.pop_back();
  return before + data.substr(runStart) + rest;
}

std::string RulexClassUtf8::AddTerminalBibPunctuation(const std::string& sTag, const std::string& sField) {
  // Only tags beginning 1, 5, 6, 7 or 8 are punctuated; an empty tag or any other tag comes back
  // unchanged.
  if (sTag.empty() || std::string_view("15678").find(sTag[0]) == std::string_view::npos) return sField;
  // Delimiter positions of the subfields, from the end.
  std::size_t firstControl = std::string::npos;
  // Walks the delimiters from the end; stopping at zero keeps at - 1 from wrapping around.
  for (std::size_t at = sField.rfind(kDelimiter); at != std::string::npos;
       at = at == 0 ? std::string::npos : sField.rfind(kDelimiter, at - 1)) {
    // A delimiter that ends the field gets a blank code, which counts as a content subfield.
    const char code = at + 1 < sField.size() ? sField[at + 1] : ' ';
    if (isControlCode(code)) {
      firstControl = at;
      continue;
    }
    std::string out = sField;
    // Example: $aTitle$v3$w12 gets its stop before the trailing $w, giving $aTitle$v3.$w12. With
    // no trailing control subfield the stop is appended, unless the last character already closes
    // the text.
    if (firstControl == std::string::npos) {
      if (out.empty() || !endsClosed(out.back())) out += '.';
    } else if (firstControl == 0 || !endsClosed(out[firstControl - 1])) {
      out.insert(firstControl, ".");
    }
    return out;
  }
  // With no delimiter, or only control-coded subfields, nothing is added.
  return sField;
}

void RulexClassUtf8::ConvertSeries4XXTo8XX() {
  Seam("ConvertSeries4XXTo8XX");
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  // The empty format is ruled out first, because find of an empty string matches at 0.
  if (rec.MarcRecordFormat().empty() || std::string("BDFMPSU").find(rec.MarcRecordFormat()) == std::string::npos)
    return;
  // Answers whether the text has a $6, and when it does, splits that $6 into tag, occurrence and
  // suffix.
  auto pieces = [&rec](const std::string& text, std::string& tag, std::string& occurrence, std::string& suffix) {
    bool found = false;
    const std::string six = validation::firstSubfield(text, '6', &found);
    if (found) rec.IdentifySubfield6Pieces(six, tag, occurrence, suffix);
    return found;
  };
  // Occurrence numbers are read within 32 bits; counting up past them stays within 64.
  std::int64_t highest = 0;
  // The highest occurrence among the existing 880 links; new link pairs are numbered above it.
  for (bool found = rec.FldFindFirst("880", ""); found; found = rec.FldFindNext("880", "")) {
    std::string tag, occurrence, suffix;
    if (pieces(rec.FldText(), tag, occurrence, suffix))
      highest = std::max<std::int64_t>(highest, platform::ValInt32(occurrence));
  }

  struct Queued {
    std::string tag, indicators, text;
  };
  std::vector<Queued> queue;
  std::vector<std::int16_t> series;
  // Pointers are gathered before any change, since the loop below moves the cursor with 880
  // searches, deletes and resets.
  for (bool ok = rec.FldMoveFirst(true); ok; ok = rec.FldMoveNext(true)) {
    const std::string tag = rec.FldTag();
    if (tag.size() == 3 && tag[0] == '4' && tag != "490") series.push_back(rec.FldPointer());
  }
  for (std::int16_t x : series) {
    rec.setFldPointer(x);
    bool haveA = false;
    validation::firstSubfield(rec.FldText(), 'a', &haveA);
    if (rec.FldDeleted() || !haveA) continue;
    std::string t = rec.FldText();
    const std::string i = rec.FldInd();
    const std::string tag = rec.FldTag();
    // 440 becomes 830; any other 4XX keeps its last two digits under an 8, so 400 gives 800.
    const std::string g = tag == "440" ? "830" : "8" + tag.substr(1);
    std::string j, k, yOccurrence, ySuffix, suffix;
    bool partner = false;
    std::string linkTag, occurrence;
    if (pieces(t, linkTag, occurrence, suffix)) {
      t = withLink(t, "880-" + occurrence + suffix, false);
      // Occurrences are compared as numbers, so 05 matches 5.
      const double wanted = platform::Val(occurrence);
      // The first 880 with that occurrence is the partner. Its indicators and its text, relinked
      // to 490, are kept, and the 880 itself is deleted.
      for (bool found = rec.FldFindFirst("880", ""); found; found = rec.FldFindNext("880", "")) {
        std::string yTag;
        if (!pieces(rec.FldText(), yTag, yOccurrence, ySuffix) || platform::Val(yOccurrence) != wanted) continue;
        partner = true;
        j = rec.FldInd();
        k = withLink(rec.FldText(), "490-" + yOccurrence + ySuffix, false);
        rec.FldDelete();
        break;
      }
      // A $6 with no matching 880 is dropped.
      if (!partner) t = withLink(t, "", true);
    }
    // e and l hold the unmerged texts that become the new 8XX and its 880.
    std::string e = t, l = k;
    rec.setFldPointer(x);
    rec.FldReset("490", "1 ", mergedSeriesText(t));
    if (partner) rec.FldAdd("880", "1 ", mergedSeriesText(k));
    if (partner) {
      // Each partnered pair takes the next number above highest, so the new 8XX and 880 link only
      // to each other.
      ++highest;
      // Past 99 the whole number is written, so no occurrence number repeats.
      const std::string nn = twoDigits(highest);
      e = withLink(e, "880-" + nn + suffix, false);
      l = withLink(l, g + "-" + nn + ySuffix, false);
    } else {
      e = withLink(e, "", true);
    }
    std::string eIndicators, lIndicators;
    // For 830 the nonfiling characters are taken off the text, so the second indicator is set to 0
    // in place of the indicators the call returns.
    if (g == "830") {
      e = rec.RemoveNonfilingCharacters("B", "440", i, e, eIndicators);
      eIndicators = std::string(1, i.empty() ? ' ' : i[0]) + "0";
      if (partner) {
        l = rec.RemoveNonfilingCharacters("B", "440", j, l, lIndicators);
        lIndicators = std::string(1, j.empty() ? ' ' : j[0]) + "0";
      }
    } else {
      eIndicators = std::string(1, i.empty() ? ' ' : i[0]) + " ";
      lIndicators = std::string(1, j.empty() ? ' ' : j[0]) + " ";
    }
    queue.push_back({g, eIndicators, e});
    if (partner) queue.push_back({"880", lIndicators, l});
  }

  // Queued fields are placed only after every 4XX is converted.
  for (Queued& q : queue) {
    if (!RetainSubfieldXInNew8XX_) q.text = RemoveSubfieldXFromSeries(q.text);
    q.text = AddTerminalBibPunctuation("830", q.text);
    std::int16_t after = -1;
    // Finds the last field whose tag begins with 8 and sorts below 830; it is searched again for
    // each queued field, so fields already placed count.
    for (bool ok = rec.FldMoveFirst(true); ok; ok = rec.FldMoveNext(true)) {
      const std::string tag = rec.FldTag();
      if (tag[0] == '8' && tag < "830") after = rec.FldPointer();
    }
    bool placed = false;
    if (after >= 0) {
      try {
        rec.setFldPointer(after);
        rec.FldInsertAfter(q.tag, q.indicators, q.text);
        placed = true;
      } catch (const platform::Error&) {
      }
    }
    // A failed insert, or no such field, falls back to adding the field.
    if (!placed) rec.FldAdd(q.tag, q.indicators, q.text);
    m_bRecordModified = true;
  }
}

bool RulexClassUtf8::HandleSeriesMoves(std::string& sMarcRecordAsString, bool bUse4XX, bool bUse4908XX,
                                       bool& bInvolvesSubfield6) {
  bInvolvesSubfield6 = false;
  // A string that is not a MARC record is left as it is and reported as unchanged.
  if (!m_oMarcRecord.IsMarc(sMarcRecordAsString)) return false;
  m_oMarcRecord.setMarcRecordIn(sMarcRecordAsString);
  // Lists the tag, indicators and text of each 4XX and 8XX field; comparing two lists shows
  // whether the moves changed anything.
  auto snapshot = [this] {
    std::string out = "\n";
    for (bool ok = m_oMarcRecord.FldMoveFirst(true); ok; ok = m_oMarcRecord.FldMoveNext(true)) {
      const std::string tag = m_oMarcRecord.FldTag();
      if (tag[0] == '4' || tag[0] == '8') out += tag + m_oMarcRecord.FldInd() + m_oMarcRecord.FldText() + "\n";
    }
    return out;
  };
  const std::string before = snapshot();
  // Only the opening newline means there is no 4XX or 8XX field.
  if (before.size() <= 2) return false;
  m_bRecordModified = false;
  if (bUse4XX) {
    // Removal and variable-field testing are forced on and no-change off for the check, then the
    // caller's settings are put back; bUse4XX wins when both flags are set.
    const bool remove = RemoveDuplicateSeries_, variable = TestVariableFields_, noChange = MakeNoChange_;
    RemoveDuplicateSeries_ = TestVariableFields_ = true;
    MakeNoChange_ = false;
    CheckSeriesDuplication();
    RemoveDuplicateSeries_ = remove;
    TestVariableFields_ = variable;
    MakeNoChange_ = noChange;
  } else if (bUse4908XX) {
    ConvertSeries4XXTo8XX();
    if (!m_bRecordModified) return false;
  } else {
    return false;
  }
  // The string is replaced only when the 4XX and 8XX lines differ from before.
  if (snapshot() == before) return false;
  sMarcRecordAsString = m_oMarcRecord.MarcRecordOut();
  return true;
}
