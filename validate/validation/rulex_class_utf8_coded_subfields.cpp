// The code test of coded subfields against "codes.cfg" [CodesForCodedSubfields].
#include <string>

#include "common/ini.h"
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
