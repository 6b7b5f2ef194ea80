#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 21 to 25 and 33: wrapper characters, lead characters, a capital at the start and blanks
// around "--" in the text of a matched field or of its subfields of a code. Correcting edits only
// the entry in aFieldsInvolved; testing leaves it as it is.

namespace {

using special_tests::kMatch;
using special_tests::kNoMatch;
using special_tests::kNotApplicable;
using special_tests::TrimBlanks;

using rulex::kDelimiter;

constexpr std::int16_t kFieldForm = 1;
constexpr std::int16_t kSubfieldForm = 2;
constexpr std::int16_t kSetOffset = 10;  // kind 23: lead text as a set of characters

// The parts of a spec "TTT", "TTT/s", "TTT,rest" or "TTT/s,rest".
struct TextSpec {
  std::string tag;
  char code = 0;      // subfield form
  std::string rest;   // after the ","
};

// The form of a spec: field form with "," (or nothing) after the tag, subfield form with "/s"
// and "," (or nothing) after it; 0 for another shape.
std::int16_t ParseTextSpec(std::string_view spec, bool withRest, TextSpec& out) {
  if (spec.size() < 3) return 0;
  out.tag = std::string(spec.substr(0, 3));
  std::size_t restAt = 3;
  std::int16_t form = kFieldForm;
  if (spec.size() >= 5 && spec[3] == '/') {
    out.code = spec[4];
    restAt = 5;
    form = kSubfieldForm;
  }
  if (!withRest) return spec.size() == restAt ? form : 0;
  if (spec.size() <= restAt || spec[restAt] != ',') return 0;
  out.rest = std::string(spec.substr(restAt + 1));
  return form;
}

// "TTT,xy" or "TTT/s,xy" (kinds 21, 22; kind 25 without the subfield form).
std::int16_t ParseWrapperSpec(std::string_view spec, bool subfieldForm, TextSpec& out) {
  const std::int16_t form = ParseTextSpec(spec, true, out);
  if (form == 0 || out.rest.size() != 2 || (form == kSubfieldForm && !subfieldForm)) return -1;
  return form;
}

std::string StripWrapper(std::string text, char opening, char closing) {
  text = TrimBlanks(text);
  std::size_t from = text.find_first_not_of(opening);
  if (from == std::string::npos) return {};
  text.erase(0, from);
  const std::size_t to = text.find_last_not_of(closing);
  text.resize(to == std::string::npos ? 0 : to + 1);
  return text;
}

std::string FieldText(const std::string& text) { return text.size() < 2 ? std::string() : text.substr(2); }
std::string FirstCode(const std::string& text) { return text.substr(0, 2); }

// The entry's text with the text after the first code (field form) or each subfield of the code
// treated; nothing when the field form's treated text is empty.
template <typename Treat>
std::optional<std::string> TreatFieldOrSubfields(const std::string& text, bool fieldForm, char code, Treat treat) {
  if (!fieldForm) return special_tests::TreatSubfields(text, kDelimiter, code, true, treat);
  const std::string treated = treat(FieldText(text));
  if (treated.empty()) return std::nullopt;
  return FirstCode(text) + treated;
}

std::string SubfieldLabel(const TextSpec& spec, std::int16_t form) {
  return form % kSetOffset == kSubfieldForm ? spec.tag + "/" + kDelimiter + spec.code : spec.tag;
}

}  // namespace

void RulexClassUtf8::TestWrapperCharacters() { CheckWrapperCharacters(0); }

void RulexClassUtf8::CheckWrapperCharacters(std::int16_t correcting) {
  TextSpec spec;
  const std::int16_t form = DigestMatchSpec([&] { return ParseWrapperSpec(m_sMatchSpecCode, true, spec); },
                                            [](std::int16_t f) { return f == kFieldForm || f == kSubfieldForm; });
  if (form == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  const char opening = spec.rest[0], closing = spec.rest[1];
  bool examined = false;
  auto treat = [&](const std::string& text) {
    examined = true;
    if (correcting != 0) return StripWrapper(text, opening, closing);
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty() || (trimmed.front() != opening && trimmed.back() != closing)) m_iTestResult = kNoMatch;
    return text;
  };
  std::optional<std::string> result = TreatFieldOrSubfields(entry->Text, form == kFieldForm, spec.code, treat);
  if (!result) {
    if (correcting != 0) entry->Changed = 2;  // the field is deleted
    return;
  }
  if (correcting == 0) {
    if (examined && m_iTestResult == kNotApplicable) m_iTestResult = kMatch;
    return;
  }
  if (*result == entry->Text) return;
  entry->Text = std::move(*result);
  entry->Changed = 1;
  SetSpecialChange(spec.tag, "Wrapper characters removed from " + SubfieldLabel(spec, form) +
                                 (form == kFieldForm ? " field" : ""));
}

void RulexClassUtf8::CheckLeadCharacters(std::int16_t correcting) {
  TextSpec spec;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::int16_t f = ParseTextSpec(m_sMatchSpecCode, true, spec);
        if (f == 0 || spec.rest.empty()) return -1;
        return spec.rest[0] == '{' ? static_cast<std::int16_t>(f + kSetOffset) : f;
      },
      [](std::int16_t f) { return f % kSetOffset >= kFieldForm && f % kSetOffset <= kSubfieldForm && f <= 12; });
  if (form == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  const bool set = form > kSetOffset;
  const std::string& lead = spec.rest;
  bool examined = false;
  auto treat = [&](const std::string& text) -> std::string {
    examined = true;
    if (!set) return text.compare(0, lead.size(), lead) == 0 ? TrimBlanks(text.substr(lead.size())) : text;
    std::string trimmed = TrimBlanks(text);
    if (correcting == 0) {
      if (trimmed.find_first_of(lead) != std::string::npos) m_iTestResult = kNoMatch;
      return trimmed;
    }
    const std::size_t from = trimmed.find_first_not_of(lead);
    return from == std::string::npos ? std::string() : trimmed.substr(from);
  };
  std::optional<std::string> result =
      TreatFieldOrSubfields(entry->Text, form % kSetOffset == kFieldForm, spec.code, treat);
  if (!result) {
    if (correcting != 0) entry->Changed = 2;
    return;
  }
  if (correcting == 0) {
    if (examined && m_iTestResult == kNoMatch) m_iTestResult = kMatch;
    return;
  }
  if (*result == entry->Text) return;
  entry->Text = std::move(*result);
  entry->Changed = 1;
  SetSpecialChange(spec.tag, "Lead characters removed from " + SubfieldLabel(spec, form));
}

void RulexClassUtf8::CheckInitialCapital(std::int16_t correcting) {
  TextSpec spec;
  const std::int16_t form = DigestMatchSpec(
      [&]() -> std::int16_t {
        const std::int16_t f = ParseTextSpec(m_sMatchSpecCode, false, spec);
        return f == 0 ? -1 : f;
      },
      [](std::int16_t f) { return f == kFieldForm || f == kSubfieldForm; });
  if (form == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  auto treat = [&](const std::string& text) {
    std::string capitalized = m_oMarcRecord.UCaseFirstWord(text, false);
    if (capitalized == text) return text;
    if (correcting == 0) {
      m_iTestResult = kNoMatch;
      return text;
    }
    return capitalized;
  };
  const std::string result = form == kFieldForm
                                 ? FirstCode(entry->Text) + treat(FieldText(entry->Text))
                                 : special_tests::TreatSubfields(entry->Text, kDelimiter, spec.code, false, treat);
  if (correcting == 0 || result == entry->Text) return;
  entry->Text = result;
  entry->Changed = 1;
  SetSpecialChange(spec.tag,
                   "Characters removed from " + SubfieldLabel(spec, form) + (form == kFieldForm ? " field" : ""));
}

void RulexClassUtf8::CheckLaterSubfieldWrappers(std::int16_t correcting) {
  TextSpec spec;
  if (DigestMatchSpec([&] { return ParseWrapperSpec(m_sMatchSpecCode, false, spec); },
                      [](std::int16_t f) { return f == kFieldForm; }) == 0)
    return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  const std::string& text = entry->Text;
  const std::size_t second = text.find(kDelimiter, 2);
  if (text.size() < 2 || second == std::string::npos) return;
  std::string result = text.substr(0, second);
  for (std::size_t at = second; at != std::string::npos;) {
    const std::size_t next = text.find(kDelimiter, at + 1);
    const std::string subfield = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const std::string treated = StripWrapper(subfield.substr(std::min<std::size_t>(2, subfield.size())), spec.rest[0], spec.rest[1]);
    if (!treated.empty()) result += subfield.substr(0, 2) + treated;
    at = next;
  }
  if (result == text) {
    if (correcting == 0) m_iTestResult = kMatch;
    return;
  }
  if (correcting == 0) {
    m_iTestResult = kNoMatch;
    return;
  }
  entry->Text = std::move(result);
  entry->Changed = 1;
  SetSpecialChange(spec.tag, "Wrapper characters removed from " + spec.tag + " field");
}

void RulexClassUtf8::CheckBlanksAroundDashes(std::int16_t correcting) {
  TextSpec spec;
  if (DigestMatchSpec(
          [&]() -> std::int16_t { return ParseTextSpec(m_sMatchSpecCode, false, spec) == kFieldForm ? kFieldForm : -1; },
          [](std::int16_t f) { return f == kFieldForm; }) == 0)
    return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  std::string text = entry->Text;
  // Positions from 1, visited from the end so that the ones still to come do not move.
  const std::size_t last = text.empty() ? 0 : text.size() - 1;
  for (std::size_t k = last; k >= 1; --k) {
    if (text.compare(k - 1, 2, "--") != 0) continue;
    if (k < last && text[k + 1] != ' ') text.insert(k + 1, 1, ' ');
    if (k > 1 && text[k - 2] != ' ') text.insert(k - 1, 1, ' ');
  }
  if (text == entry->Text) {
    if (correcting == 0) m_iTestResult = kMatch;
    return;
  }
  if (correcting == 0) {
    m_iTestResult = kNoMatch;
    return;
  }
  entry->Text = std::move(text);
  entry->Changed = 1;
  SetSpecialChange(spec.tag, "Spaces around hyphens removed in " + spec.tag + " field");
}
