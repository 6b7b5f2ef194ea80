#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/special/special_test_helpers.h"

// Kinds 27 and 37, correcting only: delete a matched field, its subfields of a code or one
// subfield with a value; add a field to the record or subfields to a matched field. Edits of
// matched fields stay in aFieldsInvolved for the force pass to write back.

namespace {

using rulex::kDelimiter;

constexpr std::int16_t kWholeField = 1;
constexpr std::int16_t kEverySubfield = 2;
constexpr std::int16_t kSubfieldWithValue = 3;

struct DeleteSpec {
  std::string tag;
  char code = 0;
  std::string value;  // as written; form 3
};

// Reads "TTT", "TTT/s" or "TTT/s=value": the form, -1 for an empty code, 0 for any other text.
std::int16_t ParseDeleteSpec(std::string_view code, DeleteSpec& spec) {
  if (code.size() >= 4 && code[3] == '/') {
    if (code.size() < 5) return -1;
    spec.tag = std::string(code.substr(0, 3));
    spec.code = code[4];
    spec.value = code.size() > 6 ? std::string(code.substr(6)) : std::string();
    return spec.value.empty() ? kEverySubfield : kSubfieldWithValue;
  }
  if (code.size() != 3) return 0;
  spec.tag = std::string(code);
  return kWholeField;
}

bool IsControlTag(std::string_view tag) { return tag.compare(0, 2, "00") == 0; }

}  // namespace

void RulexClassUtf8::ForceDeleteFieldOrSubfield() {
  DeleteSpec spec;
  const std::int16_t form = DigestMatchSpec([&] { return ParseDeleteSpec(m_sMatchSpecCode, spec); },
                                            [](std::int16_t f) { return f >= kWholeField && f <= kSubfieldWithValue; });
  if (form == 0) return;
  FieldInvolved* entry = FirstFieldInvolved(spec.tag);
  if (entry == nullptr) return;
  const std::string& tag = spec.tag;
  auto deleteField = [&] {
    entry->Changed = 2;
    SetSpecialChange(tag, tag + " field deleted");
    m_iRecordModified = -1;
  };

  if (form == kWholeField) {
    deleteField();
    return;
  }
  const std::string pair{kDelimiter, spec.code};
  if (form == kEverySubfield) {
    std::string text = entry->Text;
    for (std::size_t at; (at = text.find(pair)) != std::string::npos;) {
      const std::size_t next = text.find(kDelimiter, at + 2);
      text.erase(at, next == std::string::npos ? std::string::npos : next - at);
    }
    if (text.empty()) {
      deleteField();
    } else if (text != entry->Text) {
      entry->Text = std::move(text);
      entry->Changed = 1;
      SetSpecialChange(tag, tag + "/" + spec.code + " deleted");
      m_iRecordModified = -1;
    }
    return;
  }

  // One subfield with the value: the last one whose text, trimmed (normalized for a value in
  // braces), is the value.
  const bool normalized = spec.value[0] == '{';
  const std::string value = normalized ? platform::Trim(m_oMarcRecord.NormString(spec.value, true)) : spec.value;
  const std::string& text = entry->Text;
  std::size_t at = std::string::npos, next = std::string::npos;
  for (std::size_t from = text.size() < 2 ? 0 : text.size() - 2;; --from) {
    const std::size_t found = text.rfind(pair, from);
    if (found == std::string::npos) return;
    next = text.find(kDelimiter, found + 2);
    const std::string candidate = text.substr(found + 2, next == std::string::npos ? std::string::npos : next - found - 2);
    const std::string reduced =
        normalized ? platform::Trim(m_oMarcRecord.NormString(candidate, true)) : platform::Trim(candidate);
    if (reduced == value) {
      at = found;
      break;
    }
    if (found == 0) return;
    from = found;
  }
  std::string result = text.substr(0, at);
  if (next == std::string::npos) {
    if (!result.empty() && std::string_view("-.)").find(result.back()) == std::string_view::npos) result += '.';
  } else {
    result += text.substr(next);
  }
  if (result.empty()) {
    deleteField();
    return;
  }
  entry->Text = std::move(result);
  entry->Changed = 1;
  SetSpecialChange(tag, tag + "/" + spec.code + "=" + value + " deleted");
  m_iRecordModified = -1;
}

void RulexClassUtf8::ForceAddFieldOrSubfield() {
  const std::string_view code = m_sMatchSpecCode;
  if (code.size() < 4 || code[3] != ',') return;
  const std::string tag(code.substr(0, 3));
  const bool control = IsControlTag(tag);
  std::string content = special_tests::BlanksForUnderscores(code.substr(4));
  if (!control)
    for (char& c : content)
      if (c == '|') c = kDelimiter;

  if (content.empty() || content[0] != kDelimiter) {
    std::string indicators;
    if (content.size() >= 3 && content[2] == ',') {
      indicators = content.substr(0, 2);
      content.erase(0, 3);
      if (content.empty() || content[0] != kDelimiter) {
        if (!control) return;
        indicators.clear();
      }
    } else {
      if (!control || content.find(kDelimiter) != std::string::npos) return;
      if (!content.empty()) content.erase(0, 1);
    }
    if (control) indicators.clear();
    // A tag the record does not take (not three digits) adds nothing and reports nothing.
    if (!special_tests::AllDigits(tag)) return;
    m_oMarcRecord.FldAdd(tag, indicators, content, false);
    m_iRecordModified = -1;
    SetSpecialChange(tag, tag + " field added");
    return;
  }

  if (control) return;
  FieldInvolved* entry = FirstFieldInvolved(tag);
  if (entry == nullptr) return;
  entry->Text += content;
  entry->Changed = 1;
  SetSpecialChange(tag, "Subfield " + content.substr(1, 1) + " added to " + tag + " field");
  m_iRecordModified = -1;
}
