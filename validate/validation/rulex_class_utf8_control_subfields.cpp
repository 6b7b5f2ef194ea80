// Control subfields: $w of authority tracing and linking fields.
#include <string>
#include <string_view>

#include "common/ini.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

// Returns 0 when the subfield passes and -1 after reporting an error; authority $w is checked
// here, and every other case goes to the bibliographic check.
std::int16_t RulexClassUtf8::ValidateMarcControlSubfield(const std::string& tag, const std::string& code,
                                                         const std::string& value, const std::string& fieldText) {
  if (m_sRecordKind != "A" || code != "w") return ValidateMarcBibliographicControlSubfield(tag, code, value, fieldText);
  const std::string file = ConfigurationFile("codes.cfg");
  // Reports the internal message n under the error number -n, with that message's severity and
  // correction text, and returns -1 so a check can `return report(...)` in one step.
  auto report = [&](std::int16_t n, const std::string& text) {
    const InternalMessageSlot& slot = gblaInternalError[static_cast<std::size_t>(n)];
    ReportOneError(static_cast<std::int16_t>(-n), slot.SeverityCode1, slot.SeverityCode1, tag, 0, 0, text,
                   slot.OperatorCorrection);
    return static_cast<std::int16_t>(-1);
  };
  const std::string where = tag + "/" + code;
  const std::string tooLong = "Control subfield " + where + " too long";
  // Saves and restores the field pointer around the search, so the caller's current field is the
  // same after the test.
  auto hasField = [this](const std::string& t) {
    const std::int16_t saved = m_oMarcRecord.FldPointer();
    const bool found = m_oMarcRecord.FldTestFirst(t);
    m_oMarcRecord.setFldPointer(saved);
    return found;
  };
  // Tags compare as strings, which orders three-digit tags numerically.
  if (tag >= "400" && tag <= "599") {
    // Loads on first use the four allowed-code lists, one per byte position, from keys 0 to 3 of
    // section Authority4xxW; a missing key gives "NONE".
    if (m_aAuthority4xxWCodes[0].empty())
      for (int i = 0; i < 4; ++i)
        m_aAuthority4xxWCodes[static_cast<std::size_t>(i)] =
            Ini::ReadIniKey(file, "Authority4xxW", std::to_string(i), "NONE", 80);
    if (value.size() > 4) return report(35, tooLong);
    // A short value is padded with 'n' for its missing bytes: "a" becomes "annnn", and bytes 0 to
    // 3 are checked as "annn".
    const std::string bytes = value + "nnnn";
    for (std::size_t i = 0; i < 4; ++i)
      if (m_aAuthority4xxWCodes[i].find(bytes[i]) == std::string::npos)
        return report(35, "Undefined code (" + std::string(1, bytes[i]) + ") in control subfield " + where);
    const bool fourXX = tag[0] == '4';
    const std::string b0(1, bytes[0]), b2(1, bytes[2]), b3(1, bytes[3]);
    // Byte 0 is narrowed further by the tag: 4xx allows d, i or n, while 5xx allows a, b, f, g, h,
    // i, n or t.
    if (std::string_view(fourXX ? "din" : "abfghint").find(bytes[0]) == std::string_view::npos)
      return report(35, "Code (" + b0 + ") in byte 0 of control subfield $" + code + " cannot be used in " + tag + " field");
    if (bytes[0] == 'i' && fieldText.find(std::string(1, rulex::kDelimiter) + "i") == std::string::npos)
      return report(36, "Subfield $w/0 has code 'i' but fields contains no subfield $i");
    if (fourXX) {
      // Byte 2 set to 'a' or 'b' may not repeat the one-character 008 value read at 10.
      if ((bytes[2] == 'a' || bytes[2] == 'b') && b2 == m_oMarcRecord.Get008Value(10, 1))
        return report(35, "Code (" + b2 + ") in byte 2 of control subfield $" + code + " cannot be used if Rules code same");
      if (bytes[3] != 'a' && bytes[3] != 'n')
        return report(35, "Code (" + b3 + ") in byte 3 of control subfield $" + code + " cannot be used in " + tag + " field");
    } else {
      // In 5xx, byte 2 must be 'n', and byte 3 values c and d need a 663 or 665 field in the
      // record.
      if (bytes[2] != 'n')
        return report(35, "Code (" + b2 + ") in byte 2 of control subfield $" + code + " cannot be used in " + tag + " field");
      if (bytes[3] == 'c' && !hasField("663"))
        return report(35, "If Byte 3 in control subfield $" + code + " is c record must contain 663 field");
      if (bytes[3] == 'd' && !hasField("665"))
        return report(35, "If Byte 3 in control subfield $" + code + " is d record must contain 665 field");
    }
    return 0;
  }
  if (tag >= "700" && tag <= "799") {
    // A 7xx value is at most one character, checked against key 0 of Authority7xxW. An empty value
    // passes, because find of an empty string returns 0.
    if (m_sAuthority7xxWCodes.empty()) m_sAuthority7xxWCodes = Ini::ReadIniKey(file, "Authority7xxW", "0", "NONE", 80);
    if (value.size() > 1) return report(35, tooLong);
    if (m_sAuthority7xxWCodes.find(value) == std::string::npos)
      return report(35, "Undefined code (" + value + ") in control subfield " + where);
    if (value == "b" && !hasField("788"))
      return report(35, "If Byte 0 in control subfield $" + code + " is b record must contain 788 field");
  }
  return 0;
}

std::int16_t RulexClassUtf8::ValidateMarcBibliographicControlSubfield(const std::string& tag, const std::string& code,
                                                                      const std::string& value,
                                                                      const std::string& fieldText) {
  if (m_sRecordKind != "B") return 0;
  // The result of the 533 check is not passed on; this method returns 0 either way.
  if (tag == "533" && (code == "7" || code == "9")) {
    ValidateMarc533ControlSubfield(tag, code, value, fieldText);
    return 0;
  }
  // Beyond 533, only $7 of tags 760 to 788 is checked.
  if (code != "7" || tag < "760" || tag > "788") return 0;
  auto report = [&](const std::string& text) {
    const InternalMessageSlot& slot = gblaInternalError[35];
    ReportOneError(-35, slot.SeverityCode1, slot.SeverityCode1, tag, 0, 0, text, slot.OperatorCorrection);
    return static_cast<std::int16_t>(-1);
  };
  const std::string where = tag + "/" + code;
  if (value.size() > 4) return report("Control subfield " + where + " too long");
  // On the first call, also collects the codes for data element positions 7 and 8 from the
  // configured range of bibliographic fixed-field entries. The loop runs only when the range's
  // Last is nonzero, and indexes stay between 1 and Last.
  if (m_sBibliographic7xx7Codes.empty()) {
    m_sBibliographic7xx7Codes = Ini::ReadIniKey(ConfigurationFile("codes.cfg"), "Bibliographic7xx7", "0", "NONE", 80);
    const ConfigTags& b = gblsConfigBTags;
    const TagRange range = b.FfdPointer[0];
    for (std::int16_t e = range.First; range.Last != 0 && e >= 1 && e <= range.Last; ++e) {
      const FfdEntry& element = b.Ffd[static_cast<std::size_t>(e)];
      for (std::int16_t d = 1; d <= element.DataCount; ++d) {
        const FfdValue& position = element.Data[static_cast<std::size_t>(d)];
        if (position.Start == 7) m_sLeaderTypeCodes = position.Codes;
        if (position.Start == 8) m_sLeaderLevelCodes = position.Codes;
      }
    }
  }
  auto undefined = [&](char byte) {
    return report("Undefined code (" + std::string(1, byte) + ") in control subfield " + where);
  };
  if (value.empty()) return 0;  // an empty value passes
  // Each byte is checked only when the value reaches it, so "c" stops after byte 0.
  if (m_sBibliographic7xx7Codes.find(value[0]) == std::string::npos) return undefined(value[0]);
  if (value.size() < 2) return 0;
  // Byte 0 decides which second bytes are allowed: 'p' allows 0, 1 or 3; 'c' or 'm' allows 0, 1 or
  // 2; any other byte 0 allows anything. For example, "c3" is reported as undefined code (3).
  const std::string_view allowed = value[0] == 'p' ? "013" : (value[0] == 'c' || value[0] == 'm') ? "012" : "";
  if (!allowed.empty() && allowed.find(value[1]) == std::string_view::npos) return undefined(value[1]);
  if (value.size() < 3) return 0;
  // Bytes 2 and 3 must appear in the position 7 and position 8 code lists collected above.
  if (m_sLeaderTypeCodes.find(value[2]) == std::string::npos) return undefined(value[2]);
  if (value.size() < 4) return 0;
  if (m_sLeaderLevelCodes.find(value[3]) == std::string::npos) return undefined(value[3]);
  return 0;
}
