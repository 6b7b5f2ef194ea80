// Consistency after a change: redundant uniform titles, duplicates of the changed field, and
// an 830 merged with the untraced 490 that carries the same series.
#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/runtime.h"

namespace {

using CorrectionText::at;

using CorrectionText::kDelimiter;

using CorrectionText::joined;
using CorrectionText::Subfield;
using CorrectionText::subfieldsOf;

// Trimmed, without one final "," or ";", trimmed again.
std::string withoutFinalSeparator(const std::string& text) {
  std::string out = platform::Trim(text);
  if (!out.empty() && (out.back() == ',' || out.back() == ';')) out.pop_back();
  return platform::Trim(out);
}

// The filing key of the first 245's title: the last $a without its nonfiling characters, and
// the $n and $p after it; "" without a 245.
std::string titleKey(Utf8MarcRecordClass& record) {
  if (!record.FldFindFirst("245", "")) return {};
  std::string tag, indicators, text;
  record.FldLoadInfo(tag, indicators, text);
  std::string key;
  for (const Subfield& s : subfieldsOf(text)) {
    if (s.Code == 'a') {
      key = platform::Trim(record.NormString(record.RemoveNonfilingCharacters("B", "245", indicators, s.Text), true));
    } else if (s.Code == 'n' || s.Code == 'p') {
      key += " " + platform::Trim(record.NormString(s.Text, true));
    }
  }
  return platform::Trim(key);
}

// Whether the first field with the tag has the normalized form of the title key.
bool repeatsTitle(Utf8MarcRecordClass& record, const char* tag, const std::string& key) {
  return !key.empty() && record.FldFindFirst(tag, "") && record.FldNorm() == key;
}

// Whether a find of the tag stops at a field with this tag.
bool findStopsAtTag(std::string_view fieldTag, std::string_view tag) {
  for (std::size_t i = 0; i < tag.size(); ++i)
    if (tag[i] != 'X' && (i >= fieldTag.size() || (fieldTag[i] != tag[i] && fieldTag[i] != 'X'))) return false;
  return true;
}

// Whether the record holds a field, not deleted, that a find of the tag (130 or 240) stops at:
// from the entries noted with such a tag and those edited or added since, while the keys stand.
bool holdsLiveFieldOfTag(const Utf8MarcRecordClass& record, const CorrectionRequestState& s, std::string_view tag) {
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = record.FieldEntries();
  const auto live = [&](std::size_t e) {
    return e < entries.size() && !entries[e].Deleted && findStopsAtTag(entries[e].Tag, tag);
  };
  if (s.KeysUnknown) {
    for (std::size_t e = 0; e < entries.size(); ++e)
      if (live(e)) return true;
    return false;
  }
  for (const std::int16_t e : s.TitleFields)
    if (live(static_cast<std::size_t>(e))) return true;
  for (const std::int16_t e : s.EditedFields)
    if (live(static_cast<std::size_t>(e))) return true;
  for (std::size_t e = s.NotedFieldCount; e < entries.size(); ++e)
    if (live(e)) return true;
  return false;
}

// Whether the live entry is on the record's list of fields (its neighbours point at it).
bool onFieldList(const Utf8MarcRecordClass& record, std::int16_t entry) {
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = record.FieldEntries();
  const std::int16_t prev = entries[static_cast<std::size_t>(entry)].PrevFld;
  if (prev < 0) return record.FldFirst() == entry;
  return prev < static_cast<std::int16_t>(entries.size()) && entries[static_cast<std::size_t>(prev)].NextFld == entry;
}

}  // namespace

void FendrixClassUtf8::FieldComparisonKey(const std::string& sTag, std::string& sText, std::string& sKey,
                                          bool bKeepSource) {
  const std::string tail = CorrectionText::tagTail(sTag);
  std::string drop;
  if (tail == "00" || tail == "10" || tail == "30" || tail == "40" || tail == "50" || tail == "51")
    drop = bKeepSource ? "013456789ew" : "0123456789ew";
  else if (tail == "11")
    drop = bKeepSource ? "013456789w" : "0123456789w";
  if (!CorrectionText::startsWith(sTag, "6")) drop += 'x';
  if (sTag == "490") drop += "68";  // a statement's links do not name its series
  if (!drop.empty()) {
    for (std::size_t p = sText.rfind(kDelimiter); p != std::string::npos;
         p = p == 0 ? std::string::npos : sText.rfind(kDelimiter, p - 1)) {
      if (p + 1 >= sText.size() || drop.find(sText[p + 1]) == std::string::npos) continue;
      const std::size_t next = sText.find(kDelimiter, p + 1);
      sText.erase(p, next == std::string::npos ? std::string::npos : next - p);
    }
  }
  std::string blanks;
  blanks.reserve(sText.size());
  for (std::size_t i = 0; i < sText.size(); ++i) {
    if (sText[i] == kDelimiter) {
      blanks += ' ';
      ++i;
    } else {
      blanks += sText[i];
    }
  }
  sKey = platform::Trim(CorrectionReceiver2::RecordObject().NormString(blanks, true));
}

void FendrixClassUtf8::ReconcileAfterChange(std::int32_t lPtr, std::int32_t lNewPtr, const std::string& sTag,
                                            const std::string& sIndicators, const std::string& sText,
                                            const std::string& sArticle) {
  CorrectionRequestState& s = S();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();

  // 1-2. Uniform titles that repeat the title proper (no find where there is no such field).
  if (holdsLiveFieldOfTag(record, s, "130") && record.FldFindFirst("130", "")) {
    const std::string key = titleKey(record);
    if (repeatsTitle(record, "130", key)) {
      CorrectionEngine::DeleteFieldWithPartner();
      record.FldFindFirst("245", "");
      CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
      record.setFldInd("0" + at(record.FldInd(), 1));
    }
  }
  if (holdsLiveFieldOfTag(record, s, "240") && record.FldFindFirst("240", "")) {
    const std::string key = titleKey(record);
    if (repeatsTitle(record, "240", key)) CorrectionEngine::DeleteFieldWithPartner();
  }

  // 3. Keys. A thesaurus named in $2 keeps its $2 in the keys, so that headings of two
  // thesauri never count as duplicates.
  const bool subject = CorrectionText::startsWith(sTag, "6");
  const std::string thesaurus = subject ? at(sIndicators, 1) : std::string();
  const bool keepSource = subject && thesaurus == "7";
  const auto keyOf = [&](const std::string& tag, std::string text) {
    std::string key;
    FieldComparisonKey(tag, text, key, keepSource);
    return key;
  };
  std::string matchedKey;
  if (lNewPtr >= 0 && lPtr >= 0) {
    record.setFldPointer(static_cast<std::int16_t>(lPtr));
    matchedKey = keyOf(record.FldTag(), record.FldText());
  }
  std::int32_t skipped = lPtr;
  if (lPtr < 0 && record.FldMoveLast(false)) skipped = record.FldPointer();
  const std::string changedKey = keyOf(sTag, sText);

  // A series that a 440 already traces (the series step made it of an untraced statement): the
  // changed 830 goes, as it would in a merge with that statement; a link of the 830 goes over
  // to a 440 without one.
  if (sTag == "830" && lNewPtr < 0 && lPtr >= 0 && !changedKey.empty()) {
    const std::vector<Utf8MarcRecordClass::FldEntry>& all = record.FieldEntries();
    for (std::int16_t e = 0; e < static_cast<std::int16_t>(all.size()); ++e) {
      const Utf8MarcRecordClass::FldEntry& f = all[static_cast<std::size_t>(e)];
      if (f.Deleted || f.Tag != "440" || e == lPtr || !onFieldList(record, e)) continue;
      record.setFldPointer(e);
      const std::string traced = record.FldText();
      if (keyOf("440", record.RemoveNonfilingCharacters("B", "440", record.FldInd(), traced)) != changedKey) continue;
      const bool tracedLinked = record.SfdFindFirst("6", "");
      record.setFldPointer(static_cast<std::int16_t>(lPtr));
      if (!tracedLinked && record.SfdFindFirst("6", "")) {
        const std::string six = record.SfdText();
        if (!CorrectionReceiver2::SetLinked880Tag("440")) s.LinkedFieldMissing = true;
        CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
        record.FldDelete();
        record.setFldPointer(e);
        CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
        record.setFldText(CorrectionText::sub('6') + six + traced);
      } else {
        CorrectionEngine::DeleteFieldWithPartner();
      }
      return;
    }
  }

  // 4. The duplicate search: the first field in record order, not deleted, with the changed
  // field's tag (and thesaurus) and key, or, for a new 830, the first 490 with its key. The
  // entries are keyed once and again only when the library edits them; the cursor is placed on
  // the field found, or left past the end, as a walk with FldMoveNext leaves it.
  if (!record.FldMoveTop()) return;
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = record.FieldEntries();
  const auto count = static_cast<std::int16_t>(entries.size());
  const auto note = [&](std::int16_t entry) {
    const auto slot = static_cast<std::size_t>(entry);
    if (s.ComparisonKeys.size() <= slot) s.ComparisonKeys.resize(slot + 1);
    CorrectionRequestState::NotedComparisonKey& noted = s.ComparisonKeys[slot];
    record.setFldPointer(entry);
    noted.Tag = entries[slot].Tag;
    noted.Text = record.FldText();
    noted.Key = keyOf(noted.Tag, noted.Text);
    s.EntriesByKey[noted.Tag + '\x1e' + noted.Key].push_back(entry);
    if (!noted.Titled && (findStopsAtTag(noted.Tag, "130") || findStopsAtTag(noted.Tag, "240"))) {
      noted.Titled = true;
      s.TitleFields.push_back(entry);
    }
  };
  const auto keyAll = [&] {
    s.ComparisonKeys.clear();
    s.EntriesByKey.clear();
    s.TitleFields.clear();
    for (std::int16_t e = 0; e < count; ++e) note(e);
  };
  if (s.KeysUnknown || s.KeysKeepSource != keepSource || s.NotedFieldCount > static_cast<std::size_t>(count)) {
    keyAll();
  } else {
#ifndef NDEBUG
    // Every entry not noted as edited still has the tag and text it was keyed of.
    std::vector<bool> edited(static_cast<std::size_t>(count), false);
    for (const std::int16_t e : s.EditedFields)
      if (e < count) edited[static_cast<std::size_t>(e)] = true;
    for (std::size_t e = 0; e < s.NotedFieldCount && e < edited.size(); ++e)
      assert(edited[e] || (entries[e].Tag == s.ComparisonKeys[e].Tag &&
                           record.FieldTextEquals(static_cast<std::int16_t>(e), s.ComparisonKeys[e].Text)));
#endif
    for (const std::int16_t e : s.EditedFields)
      if (e < count) note(e);
    for (auto e = static_cast<std::int16_t>(s.NotedFieldCount); e < count; ++e) note(e);
  }
  s.EditedFields.clear();
  s.NotedFieldCount = static_cast<std::size_t>(count);
  s.KeysUnknown = false;
  s.KeysKeepSource = keepSource;

  // The candidates: entries noted under the key, still live, of that tag and text.
  std::vector<std::int16_t> candidates;
  std::int16_t statement = -1;
  const auto collect = [&](const std::string& tag, bool isStatement) {
    const auto bucket = s.EntriesByKey.find(tag + '\x1e' + changedKey);
    if (bucket == s.EntriesByKey.end()) return true;
    for (const std::int16_t e : bucket->second) {
      const Utf8MarcRecordClass::FldEntry& f = entries[static_cast<std::size_t>(e)];
      const CorrectionRequestState::NotedComparisonKey& noted = s.ComparisonKeys[static_cast<std::size_t>(e)];
      if (f.Deleted || e == skipped || noted.Key != changedKey || noted.Tag != tag) continue;
      if (f.Tag != tag || !record.FieldTextEquals(e, noted.Text)) return false;  // an edit not noted
      if (!isStatement && subject &&
          at(f.IsControl || CorrectionText::startsWith(f.Tag, "00") ? std::string() : f.Indicators, 1) != thesaurus)
        continue;
      if (!onFieldList(record, e)) continue;
      if (isStatement) statement = e;
      candidates.push_back(e);
    }
    return true;
  };
  const bool statements = sTag == "830" && lNewPtr < 0;
  if (!collect(sTag, false) || (statements && !collect("490", true))) {
    assert(!"edit of the record not noted");
    keyAll();
    candidates.clear();
    statement = -1;
    collect(sTag, false);
    if (statements) collect("490", true);
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::int16_t found = candidates.size() == 1 ? candidates.front() : -1;
  if (candidates.size() > 1) {
    for (std::int16_t i = record.FldFirst(); i >= 0 && i < count && found < 0; i = entries[static_cast<std::size_t>(i)].NextFld)
      if (std::binary_search(candidates.begin(), candidates.end(), i)) found = i;
  }
  record.FldMoveNext(false);
  record.setFldPointer(found);
  if (found < 0) return;
  if (statement >= 0 && found == statement) {
    MergeSeriesInto440(lPtr, found, sArticle);
    return;
  }
  if (found == lNewPtr) {
    if (changedKey == matchedKey && sTag == "830") MergeSeriesInto440(lNewPtr, lPtr, sArticle);
    return;
  }
  // The duplicate goes, and the log says so: a field this call changed or added has an entry
  // already, which does not tell of its going.
  CorrectionReceiver2::AppendLogEntry(record.FldTag(), record.FldInd(), record.FldText(), "...", "...",
                                      "<entire field removed>");
  if (record.SfdFindFirst("6", "")) {
    s.LinkedFieldMissing = true;
    CorrectionReceiver2::DeleteLinked880();
  }
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.FldDelete();
}

void FendrixClassUtf8::MergeSeriesInto440(std::int32_t lSeriesPtr, std::int32_t lStatementPtr,
                                          const std::string& sArticle) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const auto series = static_cast<std::int16_t>(lSeriesPtr);
  const auto statement = static_cast<std::int16_t>(lStatementPtr);
  record.setFldPointer(series);
  const std::string indicators = record.FldInd();
  const bool seriesLinked = record.SfdFindFirst("6", "");
  record.setFldPointer(statement);
  if (record.FldTag() != "490") return;
  std::string issn;
  record.ExtractSubfield(record.FldText(), "x", issn, 1);
  const std::string statementText = record.FldText();
  const bool statementLinked = record.SfdFindFirst("6", "");
  const std::string statementSix = statementLinked ? record.SfdText() : std::string();

  // The 440 takes the 8XX's text, its link included: the 8XX's 880 stays and follows the 440,
  // and a 490 partner of its own goes (its renumbering may change the 8XX's link, so the text
  // is read after it). Without a link on the 8XX the 440 keeps the 490's link.
  if (seriesLinked && statementLinked && !CorrectionReceiver2::DeleteLinked880())
    CorrectionReceiver2::State().LinkedFieldMissing = true;
  record.setFldPointer(series);
  std::string text = record.FldText();
  if (seriesLinked) {
    if (!CorrectionReceiver2::SetLinked880Tag("440")) CorrectionReceiver2::State().LinkedFieldMissing = true;
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.FldDelete();
  } else {
    CorrectionEngine::DeleteFieldWithPartner();
  }
  record.setFldPointer(statement);
  if (!seriesLinked && statementLinked) {
    CorrectionReceiver2::SetLinked880Tag("440");
    text = CorrectionText::sub('6') + statementSix + text;
  }
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.setFldTag("440");
  record.setFldText(text);
  CorrectionReceiver2::SetLinked880Indicators(indicators);
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.setFldInd(indicators);
  if (!text.empty() && text.back() == '.' && (statementText.empty() || statementText.back() != '.')) text.pop_back();
  // The article goes back at the start of the $a.
  if (const std::size_t a = text.find(CorrectionText::sub('a')); !sArticle.empty() && a != std::string::npos) {
    // The word after the article keeps the statement's case ("The chronicles of ...").
    std::string written;
    record.ExtractSubfield(statementText, "a", written, 1);
    written = platform::Trim(written);
    if (CorrectionText::startsWith(written, sArticle)) {
      const std::string rest =
          CorrectionText::withCaseOf(text.substr(a + 2), CorrectionText::from(written, sArticle.size()));
      text.replace(a + 2, std::string::npos, rest);
    }
    text.insert(a + 2, sArticle);
    // The linked 880 takes the 440's indicators, its nonfiling count included.
    const std::string withArticle = at(indicators, 0) + std::to_string(record.SafeLen(sArticle));
    CorrectionReceiver2::SetLinked880Indicators(withArticle);
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldInd(withArticle);
  }
  if (issn.empty()) {
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldText(text);
    return;
  }

  std::vector<Subfield> subfields = subfieldsOf(text);
  if (subfields.empty()) {
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldText(text);
    return;
  }
  std::size_t v = 0;
  while (v < subfields.size() && subfields[v].Code != 'v') ++v;
  if (v < subfields.size()) {
    const std::string volume = withoutFinalSeparator(subfields[v].Text);
    issn = withoutFinalSeparator(issn);
    if (record.GetLeaderValue(18, 1) == "a") {
      subfields[v].Text = volume;
      if (v > 0) {
        subfields[v - 1].Text = withoutFinalSeparator(subfields[v - 1].Text) + ",";
        subfields.insert(subfields.begin() + static_cast<std::ptrdiff_t>(v), Subfield{'x', issn + " ;"});
      } else {
        subfields.insert(subfields.begin(), Subfield{'x', issn + " ;"});
      }
    } else {
      subfields[v].Text = volume + ",";
      subfields.insert(subfields.begin() + static_cast<std::ptrdiff_t>(v + 1), Subfield{'x', issn});
    }
  } else {
    subfields.back().Text += ",";
    subfields.push_back({'x', issn});
  }
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.setFldText(joined(subfields));
}
