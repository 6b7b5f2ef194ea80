// VerificationClassUtf8: the search of one heading form (GoOneBib): the decision whether the
// form is searched, whether an earlier heading of the record stands for it, and the new entry.

#include "platform/runtime.h"
#include "platform/ui.h"
#include "verify/heading_search.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

bool nameTag(std::string_view tag) { return tag.size() >= 3 && (tag.substr(1, 2) == "10" || tag.substr(1, 2) == "11"); }

// Restores the caller's text on every way out.
class TextRestorer {
 public:
  explicit TextRestorer(std::string& text) : text_(text), saved_(text) {}
  ~TextRestorer() { text_ = saved_; }
  TextRestorer(const TextRestorer&) = delete;
  TextRestorer& operator=(const TextRestorer&) = delete;

 private:
  std::string& text_;
  std::string saved_;
};

}  // namespace

std::int16_t VerificationClassUtf8::SearchForm(std::vector<HeadingEntry>& table, std::int16_t& last,
                                               std::int16_t& bound, const OneFormSearch& form) {
  if (formSearcher_) return formSearcher_->SearchOneForm(table, last, bound, form);
  std::string previous = form.Role;
  std::string raw = form.Raw;
  std::string without = form.StrippedForm;
  std::int16_t flag = 0;
  std::int16_t seen = -1;
  GoOneBib(table, last, bound, form.RoleTemplate, previous, form.Tag, form.Indicators, form.NormalizedForm,
           form.SubjectSystem, form.SourceCode, raw, form.Status, form.Complete, form.UseCode, form.IndirectMarker,
           flag, form.UnsearchedCode, form.SubfieldV, without, seen, form.History, form.NotFinal, form.IndirectForm,
           form.GeographicFollows);
  return seen;
}

std::string VerificationClassUtf8::FieldUnderAnalysisTag(const std::string& formTag) {
  if (!currentFieldTag_.empty()) return currentFieldTag_;
  Utf8MarcRecordClass& r = recordObject_;
  return r.FldPointer() >= 0 && r.FldPointer() < r.FldCount() ? r.FldTag() : formTag;
}

std::string VerificationClassUtf8::FieldUnderAnalysisIndicators(const std::string& formIndicators) {
  if (!currentFieldTag_.empty()) return currentFieldIndicators_;
  Utf8MarcRecordClass& r = recordObject_;
  return r.FldPointer() >= 0 && r.FldPointer() < r.FldCount() ? r.FldInd() : formIndicators;
}

void VerificationClassUtf8::GoOneBib(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound,
                                     const std::string& templateEntry, std::string& previousTemplate,
                                     const std::string& tag, const std::string& indicators,
                                     const std::string& normalized, const std::string& shs,
                                     const std::string& shsCode, std::string& raw, const std::string& status,
                                     bool complete, const std::string& useCode, const std::string& indirect,
                                     std::int16_t& flag, std::int16_t specialCase, const std::string& subfieldV,
                                     std::string& without, std::int16_t& seenHeadingIndex, bool history,
                                     bool formSubdivision, const std::string& indirectForm, bool geographicFollows) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  const std::string markT = delimiter + "t", markV = delimiter + "v", markX = delimiter + "x";
  const auto boolText = [](bool b) { return std::string(b ? "True" : "False"); };
  TextRestorer restoreRaw(raw);

  if (debugOn_) {
    WriteDebugLine("GoOneBib entry " + std::to_string(last) + " >" + templateEntry + "< >" + tag + "< >" + indicators +
                   "< shs >" + shs + "< shscode >" + shsCode + "< >" + raw + "< >" + normalized + " < " + "False");
    WriteDebugLine("Indirect: >" + indirect + "< without >" + without + "< " + boolText(geographicFollows));
    WriteDebugLine("Indirect form: >" + indirectForm + "< $v >" + subfieldV + "<");
    WriteDebugLine("There are " + std::to_string(headingLast_ + 1) +
                   " entries in the array of previously-seen headings");
    for (std::int16_t n = 0; n <= headingLast_; ++n)
      WriteDebugLine("\t" + std::to_string(n) + " >" + headings_[static_cast<std::size_t>(n)].SearchNormalized + "<");
  }

  // 1. Motion-picture check.
  std::int16_t relatedProblem = 0;
  const std::string tagList = "130 630 730";
  if (!templateEntry.empty() && templateEntry[0] == 'a' && tag.size() == 3 && tagList.find(tag) != std::string::npos &&
      raw.rfind(delimiter + "a", 0) == 0 && raw.find(delimiter, delimiter.size()) == std::string::npos) {
    const std::size_t at = r.SafeUCase(raw).find(" (MOTION P");
    if (at != std::string::npos) relatedProblem = FindMotionPictureTitleRecord(tag, indicators, raw.substr(0, at + 1));
  }

  // 2. Date of work.
  bool markedForm = formSubdivision;
  bool dateOfWork = false;
  if (!formSubdivision && (raw.find(markT) != std::string::npos || (tag.size() == 3 && (tag.substr(1) == "30" ||
                                                                                         tag.substr(1) == "40")))) {
    const std::size_t at = raw.rfind(delimiter);
    if (at != std::string::npos && raw.compare(at + delimiter.size(), 1, "f") == 0 &&
        heading_search::IsDateOfWork(raw.substr(at + delimiter.size() + 1))) {
      dateOfWork = true;
      markedForm = true;
    }
  }

  // 3. Form subdivision before a topical one.
  bool formBeforeTopical = false;
  if (const std::size_t lastX = raw.rfind(markX); lastX != std::string::npos) {
    const std::size_t firstV = raw.substr(0, lastX).find(markV);
    if (firstV != std::string::npos) {
      const std::size_t from = firstV + markV.size();
      const std::size_t end = raw.find(delimiter, from);
      const std::string text = raw.substr(from, end == std::string::npos ? std::string::npos : end - from);
      formBeforeTopical = r.NormString(text, true) != "DICTIONARIES";
    }
  }

  // 4. Series mark, outputs, previous template.
  const bool series = !tag.empty() && (tag[0] == '4' || tag[0] == '8');
  flag = 0;
  seenHeadingIndex = -1;
  if (platform::Trim(previousTemplate).empty()) previousTemplate = templateEntry;

  // 5. Role.
  const char role = templateEntry.size() >= 4 ? templateEntry[3] : ' ';
  if (role == '?') {
    const char previousCode = previousTemplate.empty() ? ' ' : previousTemplate[0];
    if (nameTag(tag) && (previousCode == 'n' || previousCode == 'd' || previousCode == 'c')) {
      WriteDebug("GOB exit A");
      return;
    }
  } else if (role != 'y') {
    WriteDebug("GOB exit B");
    return;
  }

  // 6. Trailing punctuation; 7. key.
  heading_search::CutTrailingPunctuation(raw, quoteCharacters_);
  const std::string key = r.NormString(r.RemoveDelimiters(normalized, " "), true);

  // 8, 9. Earlier entries.
  if (debugOn_) WriteDebugLine("Ready to examine " + std::to_string(last) + " entries in array of previously-seen headings");
  const bool newNameTag = nameTag(tag);
  const char newInd1 = indicators.empty() ? ' ' : indicators[0];
  std::string newSubfieldV = subfieldV;
  std::int16_t replacementTarget = -1;
  // A heading of the same key stands for the form only when its text and its use are the same:
  // a key that two texts share once codes became blanks and letters were folded is not enough,
  // and a heading judged for one use (name, subject, series) says nothing of another. Numbering
  // ($v of a series) counts when both forms carry one.
  const auto numbering = [this](std::string v) {
    heading_search::CutTrailingPunctuation(v, quoteCharacters_);
    return v;
  };
  const std::string newNumbering = numbering(subfieldV);
  const auto sameText = [&](const HeadingEntry& earlier) {
    const std::string& earlierRaw = earlier.RawAsSearched.empty() ? earlier.Raw : earlier.RawAsSearched;
    if (earlierRaw != raw) return false;
    return earlier.SubfieldV.empty() || newNumbering.empty() || numbering(earlier.SubfieldV) == newNumbering;
  };
  // Only entries of the same key can stand for this one: with debugging off they are taken from
  // the key index, in the table's order.
  const bool walkAll = debugOn_ || !headingKeyIndexOn_;
  const std::vector<std::int16_t>* sameKey = walkAll ? nullptr : &EarlierHeadingsWithKey(key);
  const std::size_t candidates = walkAll ? static_cast<std::size_t>(headingLast_ + 1) : sameKey->size();
  for (std::size_t c = 0; c < candidates; ++c) {
    const std::int16_t n = walkAll ? static_cast<std::int16_t>(c) : (*sameKey)[c];
    HeadingEntry& earlier = headings_[static_cast<std::size_t>(n)];
    if (debugOn_)
      WriteDebugLine("\t" + std::to_string(n) + " Comparing texts: >" + key + "< >" + earlier.SearchNormalized + "<");
    if (earlier.SearchNormalized == key ? !sameText(earlier) : earlier.AlternateNormalized != key) continue;
    const std::string earlierUse = earlier.UseCode;
    if (debugOn_) WriteDebugLine("\t\tHUC : >" + useCode + "< >" + earlierUse + "<");
    if (earlierUse != useCode) continue;
    if (debugOn_) {
      WriteDebugLine("\t\tSHS: >" + shs + "< >" + earlier.SHS.str() + "< >" + shsCode + "< >" + earlier.ShsCode + "<");
      WriteDebugLine("\t\tIndirect: >" + indirect + "< >" + earlier.Indirect + "<");
      WriteDebugLine("\t\tStatus: >" + status + "< >" + earlier.Status.str() + "<");
    }
    if (!SubjectSystemsAgree(shs, earlier.SHS, shsCode, earlier.ShsCode)) continue;
    if (indirect == "#" && earlier.Indirect == "@" && earlier.AuthorityCodes.find('@') == std::string::npos)
      earlier.AuthorityCodes += "@";
    if (status == "8" || status == "9") {
      if (debugOn_) WriteDebugLine("\t\tComparing HUC: >" + status + "< >" + earlier.AuthorityUseCodes.str() + "<");
      WriteDebug("\t\tFugeddaboudit");
      // A place is judged for the use the heading makes of it: 008/14 for a name, 008/15 for a subject.
      if (status == "9" && !verification_lists::placeUseAllowed(earlier.AuthorityUseCodes.str(), useCode))
        earlier.AuthorityResults = "%";
    } else if (earlier.Status == "8" || earlier.Status == "9") {
      WriteDebug("\t\tOverlaying");
      earlier.Status = status;
      earlier.TagAdjusted = FieldUnderAnalysisTag(tag);
      earlier.Tag = FieldUnderAnalysisTag(tag);
      earlier.FieldIndicators = FieldUnderAnalysisIndicators(indicators);
      if (!indirectForm.empty()) earlier.AuthorityCodes += "@";
    } else {
      WriteDebug("\t\tNot overlaying");
      if (series && (earlier.Complete != complete)) {
        if (earlier.Complete && newSubfieldV.empty()) newSubfieldV = earlier.SubfieldV;
        replacementTarget = n;
        break;
      }
    }
    if (earlier.IndirectForm.empty()) earlier.IndirectForm = indirectForm;
    without.clear();
    seenHeadingIndex = n;
    WriteDebug("GOB exit A");
    return;
  }

  // 10. New entry.
  WriteDebug("Not already present");
  std::string searchTag = tag;
  std::string searchIndicators = indicators;
  if (newNameTag && newInd1 == '1' && raw.find(delimiter, delimiter.size()) == std::string::npos) {
    searchTag = tag.substr(0, 1) + "51";
    searchIndicators = " 0";
  }
  const bool onField = r.FldPointer() >= 0 && r.FldPointer() < r.FldCount();
  HeadingEntry& entry = AppendHeadingEntry(table, last, bound);
  try {
    entry.SHS = shs;
    entry.Status = status;
    entry.WorkDateMarked = markedForm;
    entry.EndsWithWorkDate = dateOfWork;
    entry.TagAdjusted = searchTag;
    entry.Tag = FieldUnderAnalysisTag(tag);
    entry.Indicators = searchIndicators;
    entry.FieldIndicators = FieldUnderAnalysisIndicators(indicators);
    entry.UseCode = useCode;
    entry.Complete = complete;
    entry.Indirect = indirect;
    entry.IndirectForm = indirectForm;
    entry.SubfieldV = newSubfieldV;
    entry.Raw = raw;
    entry.RawAsSearched = raw;
    entry.SearchText = normalized;
    entry.NacoForm = r.GenerateNacoFormFromRaw(searchTag, raw);
    entry.SearchNormalized = key;
    entry.GeographicFollows = geographicFollows;
    entry.DirectoryPointer = onField ? r.FldPointer() : 0;
    entry.RelatedProblem = relatedProblem;
    entry.ShsCode = shsCode;
    entry.AuthorityResults = history ? "H" : "0";
    entry.BibliographicResults = "0";
  } catch (const std::exception& e) {
    // The filling's fault is shown and the search goes on.
    platform::MsgBox("Entry " + std::to_string(last) + ": " + e.what(), 0, "Array Error");
  }
  if (specialCase == -12 || specialCase == -11) {
    entry.BibliographicResults = specialCase == -12 ? "f" : "F";
    WriteDebug(specialCase == -12 ? "GOB exit D" : "GOB exit C");
    return;
  }
  SearchBibHeading(entry);

  // 11. Form subdivision before a topical one.
  if (formBeforeTopical && ((entry.BibliographicResults == "0" && entry.AuthorityResults == "0" &&
                             entry.BibliographicCodes.empty()) ||
                            entry.BibliographicCodes == "f"))
    entry.BibliographicCodes = "v";

  // 12. Series replacement: the searched result lives on in the earlier entry only.
  if (replacementTarget >= 0 && series) {
    headings_[static_cast<std::size_t>(replacementTarget)] = entry;
    last = static_cast<std::int16_t>(std::max<int>(last - 1, -1));
    ForgetHeadingKeyIndex();
  }
  WriteDebug("GOB exit at end");
}
