// Comparison form of a heading, the $v/$x variants of the old heading, and the search tags.
#include <string>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_tables.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/runtime.h"

namespace {

using CorrectionText::kDelimiter;

std::string normalForm(Utf8MarcRecordClass& record, const std::string& text) {
  return platform::Trim(CorrectionText::normForm(record, text));
}

// Subfields with these codes keep their delimiter and code in the comparison form.
bool isSubdivisionCode(char c) { return c == 'v' || c == 'x' || c == 'y' || c == 'z'; }

}  // namespace

// Text without a delimiter is normalized whole. Otherwise, subdivision subfields, or every
// subfield when bAllSubfields is set, keep their codes. Title subfields are joined by a single
// delimiter and t, and other subfields are joined with spaces. LastWildcardSubfield gets the
// 1-based number of the last "*" subfield, or 0 if there is none.
std::string FendrixClassUtf8::StandardFieldNormalization(std::string& sxIn, bool* bAllSubfields) {
  CorrectionRequestState& s = S();
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  const bool all = bAllSubfields != nullptr && *bAllSubfields;
  s.LastWildcardSubfield = 0;
  const std::size_t first = sxIn.find(kDelimiter);
  if (first == std::string::npos) {
    if (sxIn == "*") s.LastWildcardSubfield = 1;
    return normalForm(record, sxIn);
  }
  const std::string delimiter(1, kDelimiter);
  const std::string titleMark = delimiter + "t";
  std::string r;
  std::int16_t number = 0;
  for (std::size_t at = first; at != std::string::npos;) {
    const std::size_t next = sxIn.find(kDelimiter, at + 1);
    const char code = at + 1 < sxIn.size() ? sxIn[at + 1] : ' ';
    const std::size_t textStart = std::min(sxIn.size(), at + 2);
    const std::string text = sxIn.substr(textStart, next == std::string::npos ? std::string::npos : next - textStart);
    ++number;
    const std::string codeText(1, code);
    if (text == "*") {
      r += delimiter + codeText + "*";
      s.LastWildcardSubfield = number;
    } else if (all || isSubdivisionCode(code)) {
      r += delimiter + codeText + normalForm(record, text);
    } else if (code == 't' && CorrectionText::holds(r, titleMark)) {
      r = platform::Trim(r + " " + normalForm(record, text));
    } else if (code == 'k' && ((next != std::string::npos && next + 1 < sxIn.size() && sxIn[next + 1] == 't') ||
                               (next != std::string::npos && CorrectionText::holds(std::string_view(sxIn).substr(next), titleMark)) ||
                               CorrectionText::holds(r, titleMark))) {
      r = platform::Trim(r + " " + normalForm(record, text));
    } else if (code == 't' || code == 'k') {
      r = r.empty() ? normalForm(record, text) : r + titleMark + normalForm(record, text);
    } else {
      r = platform::Trim(r + " " + normalForm(record, text));
    }
    at = next;
  }
  // Double spaces left by empty texts are collapsed.
  for (std::size_t twice; (twice = r.find("  ")) != std::string::npos;) r.erase(twice, 1);
  return platform::Trim(r);
}

// Each $x or $v code gets a bit weight, and coding is the form's own mix of codes. All other
// combinations are stored. For example, "…\x1fxB\x1fvC" has weights 1 and 2 and coding 2, so the
// variants are x/x (0), v/x (1) and v/v (3).
void FendrixClassUtf8::BuildVxVariants(const std::string& sForm) {
  CorrectionRequestState& s = S();
  s.VxPositions.Clear();
  s.VxVariants.Clear();
  if (!s.OverlookSubfieldVXDifferences) return;
  std::int32_t coding = 0;
  int pairs = 0;
  for (std::size_t i = 0; i + 1 < sForm.size(); ++i) {
    if (sForm[i] != kDelimiter || (sForm[i + 1] != 'x' && sForm[i + 1] != 'v')) continue;
    // Past 15 codes the variants outgrow a 16-bit count: overflow, as the list itself raises.
    if (pairs == 15) platform::raiseOverflow();
    VxPosition& p = s.VxPositions.Append();
    p.Position = static_cast<std::int16_t>(i + 2);
    p.Weight = std::int32_t{1} << pairs++;
    if (sForm[i + 1] == 'v') coding += p.Weight;
  }
  if (pairs == 0) return;
  for (std::int32_t j = 0; j < (std::int32_t{1} << pairs); ++j) {
    if (j == coding) continue;
    std::string variant = sForm;
    for (const VxPosition& p : s.VxPositions)
      variant[static_cast<std::size_t>(p.Position - 1)] = (j & p.Weight) ? 'v' : 'x';
    s.VxVariants.Append() = std::move(variant);
  }
}

bool FendrixClassUtf8::VxOnlyDifference(const std::string& sTag, const std::string& sForm) const {
  const CorrectionRequestState& s = S();
  if (!s.OverlookSubfieldVXDifferences || !CorrectionText::startsWith(sTag, "6")) return false;
  const std::string& key = s.OldFieldKey;
  // An empty string stands for a form shorter than the key at that place.
  const auto vOrX = [](std::string_view c) { return c.empty() || c == "v" || c == "x"; };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const std::string a = CorrectionText::at(key, i);
    const std::string b = CorrectionText::at(sForm, i);
    if (a == b) continue;
    // A difference is allowed only on a subfield code, and only between v, x or the end of the
    // form.
    if (i == 0 || key[i - 1] != kDelimiter || !vOrX(a) || !vOrX(b)) return false;
  }
  return true;
}

// The driver passes EnginesEnabled as bBibliographic.
std::string FendrixClassUtf8::BuildSearchTags(const std::string& sOldTag, bool bBibliographic) const {
  const CorrectionRequestState& s = S();
  CorrectionReceiver2::SearchTagSwitches switches;
  switches.SubjectFieldsOnly = s.SubjectFieldsOnly;
  switches.NonSubjectsOnly = s.NonSubjectsOnly;
  switches.TreatFormGenreAsTopical = s.TreatFormGenreAsTopical;
  switches.ChangeOnly651s = s.ChangeOnly651s;
  return CorrectionReceiver2::SearchTagsOf(sOldTag, bBibliographic, switches);
}
