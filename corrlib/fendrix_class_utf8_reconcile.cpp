// Consistency after a change: redundant uniform titles, duplicates of the changed field, and
// an 830 merged with the untraced 490 that carries the same series.
#include <string>
#include <string_view>
#include <vector>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/events.h"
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

// Whether the record holds a field, not deleted, that a find of the tag stops at.
bool holdsLiveFieldOfTag(const Utf8MarcRecordClass& record, std::string_view tag) {
  for (const Utf8MarcRecordClass::FldEntry& f : record.FieldEntries()) {
    if (f.Deleted) continue;
    bool match = true;
    for (std::size_t i = 0; i < tag.size() && match; ++i)
      match = tag[i] == 'X' || (i < f.Tag.size() && (f.Tag[i] == tag[i] || f.Tag[i] == 'X'));
    if (match) return true;
  }
  return false;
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
  if (holdsLiveFieldOfTag(record, "130") && record.FldFindFirst("130", "")) {
    const std::string key = titleKey(record);
    if (repeatsTitle(record, "130", key)) {
      CorrectionEngine::DeleteFieldWithPartner();
      record.FldFindFirst("245", "");
      record.setFldInd("0" + at(record.FldInd(), 1));
    }
  }
  if (holdsLiveFieldOfTag(record, "240") && record.FldFindFirst("240", "")) {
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
  // The key of the entry, kept from call to call while its tag and text stay.
  const auto keyOfEntry = [&](std::int16_t entry, const std::string& tag) -> const std::string& {
    const auto slot = static_cast<std::size_t>(entry);
    if (s.ComparisonKeys.size() <= slot) s.ComparisonKeys.resize(slot + 1);
    CorrectionRequestState::NotedComparisonKey& noted = s.ComparisonKeys[slot];
    if (!noted.Taken || noted.KeepSource != keepSource || noted.Tag != tag ||
        !record.FieldTextEquals(entry, noted.Text)) {
      record.setFldPointer(entry);
      noted.Taken = true;
      noted.KeepSource = keepSource;
      noted.Tag = tag;
      noted.Text = record.FldText();
      noted.Key = keyOf(tag, noted.Text);
    }
    return noted.Key;
  };
  std::string matchedKey;
  if (lNewPtr >= 0 && lPtr >= 0) {
    record.setFldPointer(static_cast<std::int16_t>(lPtr));
    matchedKey = keyOf(record.FldTag(), record.FldText());
  }
  std::int32_t skipped = lPtr;
  if (lPtr < 0 && record.FldMoveLast(false)) skipped = record.FldPointer();
  const std::string changedKey = keyOf(sTag, sText);

  // 4. The duplicate search, in record order, over the entries themselves (the cursor is placed
  // on the field found, or left past the end, as a walk with FldMoveNext leaves it).
  if (!record.FldMoveTop()) return;
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = record.FieldEntries();
  const auto count = static_cast<std::int16_t>(entries.size());
  std::int16_t found = -1;
  bool statement = false;
  for (std::int16_t i = record.FldFirst(); i >= 0 && i < count; i = entries[static_cast<std::size_t>(i)].NextFld) {
    const Utf8MarcRecordClass::FldEntry& f = entries[static_cast<std::size_t>(i)];
    if (f.Deleted) {
      platform::doEvents();
      continue;
    }
    if (i == skipped) continue;
    if (f.Tag == sTag) {
      if (subject && at(f.IsControl || CorrectionText::startsWith(f.Tag, "00") ? std::string() : f.Indicators, 1) != thesaurus)
        continue;
      if (keyOfEntry(i, f.Tag) != changedKey) continue;
      found = i;
      break;
    }
    if (sTag == "830" && lNewPtr < 0 && f.Tag == "490" && keyOfEntry(i, f.Tag) == changedKey) {
      found = i;
      statement = true;
      break;
    }
  }
  record.FldMoveNext(false);
  record.setFldPointer(found);
  if (found < 0) return;
  if (statement) {
    MergeSeriesInto440(lPtr, found, sArticle);
    return;
  }
  if (found == lNewPtr) {
    if (changedKey == matchedKey && sTag == "830") MergeSeriesInto440(lNewPtr, lPtr, sArticle);
    return;
  }
  if (record.SfdFindFirst("6", "")) {
    s.LinkedFieldMissing = true;
    CorrectionReceiver2::DeleteLinked880();
  }
  record.FldDelete();
}

void FendrixClassUtf8::MergeSeriesInto440(std::int32_t lSeriesPtr, std::int32_t lStatementPtr,
                                          const std::string& sArticle) {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  record.setFldPointer(static_cast<std::int16_t>(lSeriesPtr));
  std::string text = record.FldText();
  const std::string indicators = record.FldInd();
  record.setFldPointer(static_cast<std::int16_t>(lStatementPtr));
  if (record.FldTag() != "490") return;
  std::string issn;
  record.ExtractSubfield(record.FldText(), "x", issn, 1);
  const std::string statementText = record.FldText();

  record.setFldPointer(static_cast<std::int16_t>(lSeriesPtr));
  CorrectionEngine::DeleteFieldWithPartner();
  record.setFldPointer(static_cast<std::int16_t>(lStatementPtr));
  CorrectionReceiver2::SetLinked880Tag("440");
  record.setFldTag("440");
  CorrectionReceiver2::SetLinked880Indicators(indicators);
  record.setFldInd(indicators);
  if (!text.empty() && text.back() == '.' && (statementText.empty() || statementText.back() != '.')) text.pop_back();
  if (!sArticle.empty()) {
    text = CorrectionText::mid(text, 0, 2) + sArticle + CorrectionText::from(text, 2);
    record.setFldInd(at(indicators, 0) + std::to_string(record.SafeLen(sArticle)));
  }
  if (issn.empty()) {
    record.setFldText(text);
    return;
  }

  std::vector<Subfield> subfields = subfieldsOf(text);
  if (subfields.empty()) {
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
  record.setFldText(joined(subfields));
}
