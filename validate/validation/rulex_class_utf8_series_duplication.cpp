// 830 fields that repeat a 490 field: reported, or the 830 deleted and the 490 made a 440.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/subfield_list.h"
#include "validate/validation/validation_helpers.h"

namespace {

using validation::subfieldsOf;

// Drops one final full stop only.
void dropTrailingFullStop(std::string& text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// The text after the first delimiter and code, trimmed.
std::string afterFirstCode(const std::string& fieldText) {
  const std::size_t at = fieldText.find(rulex::kDelimiter);
  if (at == std::string::npos || at + 2 > fieldText.size()) return {};
  return platform::Trim(fieldText.substr(at + 2));
}

// In 8-bit text, a byte in these ranges ends the leading run: ASCII digits and letters plus fixed
// high ranges, with two more ranges when the set is V.
bool stopsEightBitPrefix(unsigned char c, bool ansel) {
  const auto in = [c](unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
  return in(0x30, 0x39) || in(0x41, 0x5A) || in(0x61, 0x7A) || in(0xA0, 0xA6) || in(0xAC, 0xAD) ||
         in(0xB1, 0xBF) || (ansel && (in(0xC0, 0xC9) || in(0xD0, 0xD9)));
}

}  // namespace

bool RulexClassUtf8::SeriesTextIsUtf8() const { return m_oMarcRecord.CharacterSetOut() == "U"; }

// If the text has no letter or number, or starts with one, prefix stays empty and the text is
// unchanged.
void RulexClassUtf8::SplitLeadingNonAlphanumerics(std::string& prefix, std::string& text) {
  prefix.clear();
  std::size_t at = 0;
  bool stopped = false;
  if (SeriesTextIsUtf8()) {
    while (at < text.size()) {
      // At least one octet is taken per step, so the walk always moves forward; a Unicode category
      // starting L or N ends the run.
      const std::size_t octets = std::max<std::int16_t>(1, m_oChar.Utf8CharOctets(std::string_view(text).substr(at)));
      m_oChar.setUtf8Char(std::string_view(text).substr(at, octets));
      const std::string category = m_oChar.Utf8CharCategory();
      if (!category.empty() && (category[0] == 'L' || category[0] == 'N')) {
        stopped = true;
        break;
      }
      at += octets;
    }
  } else {
    const bool ansel = m_oMarcRecord.CharacterSetOut() == "V";
    while (at < text.size() && !stopsEightBitPrefix(static_cast<unsigned char>(text[at]), ansel)) ++at;
    stopped = at < text.size();
  }
  if (!stopped || at == 0) return;
  prefix = text.substr(0, at);
  text.erase(0, at);
}

// The first $a ends in " ;", and a final comma becomes that. Example: $aSeries,$v3 gives Series ;
// 3. Any other subfield, a second $a, or a $v before the $a empties the form, so the field is not
// compared.
void RulexClassUtf8::BuildSeriesComparisonForm(std::string& form) {
  form.clear();
  const std::string tag = m_oMarcRecord.FldTag();
  const std::string indicators = m_oMarcRecord.FldInd();
  bool seenA = false;
  for (const auto& [code, text] : subfieldsOf(m_oMarcRecord.FldText())) {
    if (code == 'x') continue;
    if (code == 'a' && !seenA) {
      seenA = true;
      form = platform::Trim(text);
      if (tag != "830") form = platform::Trim(m_oMarcRecord.RemoveNonfilingCharacters("B", tag, indicators, form));
      if (!form.empty() && form.back() == ',') {
        form.pop_back();
        form = platform::Trim(form) + " ;";
      } else if (form.empty() || form.back() != ';') {
        form += " ;";
      }
    } else if (code == 'v' && !form.empty()) {
      form += " " + text;
    } else {
      form.clear();
      return;
    }
  }
}

void RulexClassUtf8::CheckSeriesDuplication() {
  Seam("CheckSeriesDuplication");
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  // The empty test after find matters, because find of an empty format returns 0.
  if (std::string("BDFMPSU").find(rec.MarcRecordFormat()) == std::string::npos || rec.MarcRecordFormat().empty())
    return;
  const bool utf8 = SeriesTextIsUtf8();
  std::vector<std::int16_t> series;
  // 490 and 830 pointers are gathered first, since a match deletes fields and retags the 490.
  for (bool found = rec.FldFindFirst("490", ""); found; found = rec.FldFindNext("490", ""))
    series.push_back(rec.FldPointer());

  for (std::int16_t f : series) {
    rec.setFldPointer(f);
    // Fields deleted, or no longer 490, since the list was taken are passed over.
    if (rec.FldDeleted() || rec.FldTag() != "490") continue;
    const std::string fText = rec.FldText();
    const std::size_t firstA = fText.find("\x1F" "a");
    // r is everything after the first $a, later subfields included.
    std::string r = firstA == std::string::npos ? std::string() : platform::Trim(fText.substr(firstA + 2));
    std::string p;
    SplitLeadingNonAlphanumerics(p, r);
    const std::string n = rec.FldNorm();
    std::string c;
    BuildSeriesComparisonForm(c);
    if (c.empty()) continue;
    dropTrailingFullStop(c);
    // The comparison form starts with the $a text, so its first bytes, as many as the prefix, are
    // that prefix.
    c.erase(0, std::min(p.size(), c.size()));
    const std::string u = rec.SafeUCase(c);

    std::vector<std::int16_t> controlled;
    for (bool found = rec.FldFindFirst("830", ""); found; found = rec.FldFindNext("830", ""))
      controlled.push_back(rec.FldPointer());
    for (std::int16_t g : controlled) {
      rec.setFldPointer(g);
      if (rec.FldDeleted()) continue;
      const std::string gNorm = rec.FldNorm();
      // The 830's normalized text must occur within the 490's.
      if (n.find(gNorm) == std::string::npos) continue;
      const std::string gText = rec.FldText();
      bool hasV = false;
      validation::firstSubfield(gText, 'v', &hasV);
      std::size_t nonfiling = 0;
      std::string w;
      if (hasV) {
        std::string v;
        BuildSeriesComparisonForm(v);
        if (v.empty()) continue;
        dropTrailingFullStop(v);
        std::string r2 = afterFirstCode(gText);
        dropTrailingFullStop(r2);
        std::string p2;
        SplitLeadingNonAlphanumerics(p2, r2);
        v.erase(0, std::min(p2.size(), v.size()));
        // k is the 1-based place of the 830 form in the 490 form, 0 when absent. Only 1 to 9 pass,
        // since the characters before the match become a one-digit nonfiling count.
        const std::size_t found = u.find(rec.SafeUCase(v));
        const std::size_t k = found == std::string::npos ? 0 : found + 1;
        if (k == 0 || k > 9) continue;
        // A match past the start must follow a blank or an apostrophe, or, in 8-bit text, a byte
        // of 0xDF or above.
        if (k >= 2) {
          if (k - 2 >= r.size()) continue;
          const unsigned char before = static_cast<unsigned char>(r[k - 2]);
          if (before != ' ' && before != '\'' && (utf8 || before < 0xDF)) continue;
        }
        // From the match on, the 490 text and the 830 text, each without its first character, must
        // be equal.
        const std::string rTail = k < r.size() ? r.substr(k) : std::string();
        const std::string r2Tail = r2.size() > 1 ? r2.substr(1) : std::string();
        if (rTail != r2Tail) continue;
        // Example: with no prefix and r starting "The ", k = 5 gives a nonfiling count of 4. It is
        // counted in characters for UTF-8, and otherwise in bytes, less any final bytes of 0xDF or
        // above.
        if (k > 1) {
          std::string a = p + r.substr(0, k - 1);
          if (!utf8)
            while (!a.empty() && static_cast<unsigned char>(a.back()) >= 0xDF) a.pop_back();
          nonfiling = utf8 ? static_cast<std::size_t>(rec.SafeLen(a)) : a.size();
        }
        w = validation::subfieldText('a', p + r);
        dropTrailingFullStop(w);
      } else {
        // Without a $v, only equal normalized forms count, and the count stays 0.
        if (gNorm != n) continue;
        w = validation::subfieldText('a', p + r);
      }

      // A count that does not fit the indicator is reported, not corrected.
      if (MakeNoChange_ || !TestVariableFields_ || !RemoveDuplicateSeries_ || nonfiling > 9) {
        ReportInternalError(49, "490", 0, 0, "830 field duplicates 490 field");
        continue;
      }
      rec.setFldPointer(g);
      // The 830's $6, with everything before its hyphen made 830, is the value the linked 880
      // carries; the first 880 with that exact $6 is deleted too.
      std::string link = validation::firstSubfield(gText, '6');
      if (!link.empty()) link = link.find('-') == std::string::npos ? link : "830" + link.substr(link.find('-'));
      rec.FldDelete();
      if (!link.empty()) {
        for (bool found = rec.FldFindFirst("880", ""); found; found = rec.FldFindNext("880", "")) {
          if (validation::firstSubfield(rec.FldText(), '6') != link) continue;
          rec.FldDelete();
          break;
        }
      }
      rec.setFldPointer(f);
      // The 490 becomes a 440 with the count as its second indicator; f follows it, so a later
      // matching 830 works on the same field.
      rec.FldReset("440", " " + std::to_string(nonfiling), w);
      f = rec.FldPointer();
      const InternalMessageSlot& slot = gblaInternalChange[8];
      ReportOneChange(-8, slot.SeverityCode1, slot.SeverityCode1, "   ", 0, 0, "830 deleted; 490 retagged 440");
      m_bRecordModified = true;
    }
  }
}
