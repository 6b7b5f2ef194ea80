// The code test of coded subfields against "codes.cfg" [CodesForCodedSubfields].
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/ini.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"

void RulexClassUtf8::BuildCodedPlaces() {
  m_oCodedPlaces.clear();
  std::size_t p = 0;
  const std::string& list = CodedSubfieldList;
  while (p <= list.size()) {
    const std::size_t comma = list.find(',', p);
    const std::size_t end = comma == std::string::npos ? list.size() : comma;
    if (end > p) m_oCodedPlaces.insert(list.substr(p, end - p));
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
}

// The cached value of a code, read from the file on first use ("NONE" when absent).
std::string RulexClassUtf8::CodedSubfieldValue(const std::string& code) {
  if (const std::string* cached = m_dCodedSubfieldCodes.find(code)) return *cached;
  std::string value = Ini::ReadIniKey(ConfigurationFile("codes.cfg"), "CodesForCodedSubfields", code, "NONE", 200);
  m_dCodedSubfieldCodes.Add(code, value);
  return value;
}

std::int16_t RulexClassUtf8::ValidateMarcCodedSubfield(const std::string& tag, const std::string& code,
                                                       const std::string& value, const std::string& fieldText) {
  if (code == "7" && m_sRecordKind == "B" && (tag == "533" || std::string("76 77 78").find(tag.substr(0, 2)) != std::string::npos)) {
    ValidateMarcControlSubfield(tag, code, value, fieldText);
    return 0;
  }
  if (code == "w" && m_sRecordKind == "A") {
    if (ValidateMarcControlSubfield(tag, code, value, fieldText) != 0 || !TestAuthorityWAlsoAsCodedSubfield_) return 0;
  }
  std::int16_t result = 0;
  std::string shown = value;
  std::string places;
  if (const std::string* cached = m_dCodedSubfieldCodes.find(value)) {
    places = *cached;
  } else if (value.size() > 1 && value.back() == '.') {
    const std::string shortened = value.substr(0, value.size() - 1);
    places = CodedSubfieldValue(shortened);
    if (places != "NONE") {
      shown = shortened;
      result = 1;
    } else {
      m_dCodedSubfieldCodes.Add(value, "NONE");
    }
  } else {
    places = CodedSubfieldValue(value);
  }
  const std::string place = m_sRecordKind + tag + "/" + code;
  const std::size_t at = places == "NONE" ? std::string::npos : places.find(place);
  if (at != std::string::npos) {
    if (at + place.size() < places.size() && places[at + place.size()] == '^')
      ReportInternalError(21, tag, 0, 0, "Obsolete code (" + shown + ") in subfield $" + code + " of " + tag + " field");
    return result;
  }
  if (NucCode_.substr(0, 2) == "QV" && code == "a" && tag == "644" &&
      (shown.rfind("f (", 0) == 0 || shown.rfind("p (", 0) == 0))
    return result;
  const bool authorityW = code == "w" && m_sRecordKind == "A";
  ReportInternalError(17, tag, 0, 0,
                      "Code (" + shown + ") in subfield $" + code + " of " + tag + " field " +
                          (authorityW ? "not valid" : "not defined"));
  return result;
}

std::pair<std::int16_t, std::int16_t> RulexClassUtf8::Find008Position(const std::string& formats,
                                                                      std::int16_t start) const {
  const ConfigTags& b = gblsConfigBTags;
  const TagRange range = b.FfdPointer[3];
  for (std::int16_t e = range.First; range.Last != 0 && e >= 1 && e <= range.Last; ++e) {
    const FfdEntry& element = b.Ffd[static_cast<std::size_t>(e)];
    if (element.Tag != "008" || element.Selector != formats) continue;
    for (std::int16_t d = 1; d <= element.DataCount; ++d)
      if (element.Data[static_cast<std::size_t>(d)].Start == start) return {e, d};
    return {e, 0};
  }
  return {0, 0};
}

const std::string* RulexClassUtf8::Coded008Codes(std::int16_t& element, std::int16_t& position,
                                                 const std::string& formats, std::int16_t start) {
  if (element == 0) std::tie(element, position) = Find008Position(formats, start);
  if (element == 0) return nullptr;
  if (position == 0) {
    element = 0;
    return nullptr;
  }
  return &gblsConfigBTags.Ffd[static_cast<std::size_t>(element)].Data[static_cast<std::size_t>(position)].Codes;
}

void RulexClassUtf8::ValidateMarc04XSubfield(const std::string& tag, const std::string& code,
                                             const std::string& value, std::string& fieldText, bool& changed) {
  changed = false;
  const std::string where = tag + "/" + code;
  auto wrongLength = [&] { ReportInternalError(16, tag, 0, 0, "Subfield " + where + " (" + value + ") has incorrect length"); };
  auto undefined = [&] { ReportInternalError(17, tag, 0, 0, "Code (" + value + ") in " + where + " not defined"); };
  if (tag == "040") {
    if (code != "b") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    if (value.size() != 3) return wrongLength();
    const std::string* languages = Coded008Codes(m_iCodedLanguageElement, m_iCodedLanguagePosition, "BDFMPSU", 36);
    if (languages && languages->find(value) == std::string::npos) undefined();
  } else if (tag == "041") {
    std::string first;
    const std::string marker = std::string(1, '\x1F') + "a";
    if (const std::size_t at = fieldText.find(marker); at != std::string::npos) {
      first = platform::Trim(fieldText.substr(at + 2));
      if (const std::size_t d = first.find('\x1F'); d != std::string::npos) first.resize(d);
    }
    std::vector<std::string> groups;
    if (first.size() <= 3) {
      groups.push_back(first);
    } else {
      std::size_t end = first.size();
      while (end > 3) {
        groups.push_back(first.substr(end - 3, 3));
        end -= 3;
      }
      groups.push_back(first.substr(0, end));
    }
    const std::string* languages = Coded008Codes(m_iCodedLanguageElement, m_iCodedLanguagePosition, "BDFMPSU", 36);
    if (!languages) return;
    if (value.size() % 3 != 0) return wrongLength();
    const std::size_t count = value.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string one = value.substr(3 * i, 3);
      if (languages->find(one) == std::string::npos)
        ReportInternalError(17, tag, 0, 0, "Code " + one + " in " + where + " not defined");
      if (code == "b" && std::find(groups.begin(), groups.end(), one) != groups.end())
        ReportInternalError(19, tag, 0, 0, "Code " + one + " in " + where + " also appears in $a");
    }
    if (count > 6) ReportInternalError(18, tag, 0, 0, "Subfield $" + code + " in 041 field has more than 6 codes");
  } else if (tag == "043") {
    if (code != "a") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    Validate043Subfield(code, value, fieldText, changed);
  } else if (tag == "044") {
    if (code != "a") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    // A code of the list passes whatever its mark: an obsolete place code is not reported here.
    const std::string* places = Coded008Codes(m_iCodedPlaceElement, m_iCodedPlacePosition, "BDFMPSU", 16);
    if (places && places->find(value) == std::string::npos) undefined();
  } else if (tag == "047") {
    if (code != "a") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    const std::string* forms = Coded008Codes(m_iCodedCompositionElement, m_iCodedCompositionPosition, "M", 19);
    if (!forms) return;
    if (value.size() != 2) return wrongLength();
    if (forms->find(value) == std::string::npos) undefined();
  } else if (tag == "048") {
    if (code != "a" && code != "b") {
      ValidateMarcCodedSubfield(tag, code, value, fieldText);
      return;
    }
    if (value.size() != 2 && value.size() != 4) return wrongLength();
    const std::string places = CodedSubfieldValue(value.substr(0, 2));
    if (places == "NONE" || places.find(m_sRecordKind + where) == std::string::npos) return undefined();
    if (value.size() == 4 &&
        (std::string_view("0123456789").find(value[2]) == std::string_view::npos ||
         std::string_view("0123456789").find(value[3]) == std::string_view::npos))
      undefined();
  } else {
    ValidateMarcCodedSubfield(tag, code, value, fieldText);
  }
}
