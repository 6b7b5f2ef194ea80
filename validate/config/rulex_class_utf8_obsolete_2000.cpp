#include <exception>
#include <string>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "validate/config/fixed_field_helpers.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::errorText;

// Cuts the word before the first blank off the text and trims the rest; false without a blank.
bool takeNextWord(std::string& text, std::string& word) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return false;
  word = text.substr(0, blank);
  text = platform::Trim(text.substr(blank + 1));
  return true;
}

// The value of a key line whose first character is a digit (and, when asked, not "0").
bool digitLineValue(const std::string& line, bool noZero, std::string& value) {
  std::int16_t eq = 0;
  if (line.empty() || line[0] < '0' || line[0] > '9' || (noZero && line[0] == '0')) return false;
  if (!Ini::IsIniKeyLine(line, eq)) return false;
  value = line.substr(static_cast<std::size_t>(eq));
  return true;
}

// Marks the code obsolete ("+") in the list, appending it first when the list lacks it as a
// whole code: a one-letter code in a list of three-letter codes is the padded code, never the
// letter inside another code ("e" is not the "e" of "eng").
void markCode(std::string& codes, const std::string& code) {
  std::size_t at = rulex::findWholeCode(codes, code);
  if (at == std::string::npos) {
    codes += code + "*";
    at = codes.size() - code.size() - 1;
  }
  codes[at + code.size()] = '+';
}

// Appends an obsolete entry for the element and widens its range.
void addEntry(ConfigTags& table, FfdValue& element, std::string key, std::string date, std::string formats) {
  const std::int16_t last = static_cast<std::int16_t>(table.ObsoleteLast + 1);
  rulex::growByTen(table.Obsolete, last, table.ObsoleteMax);
  table.ObsoleteLast = last;
  element.ObsoleteTo = last;
  table.Obsolete[static_cast<std::size_t>(last)] = {std::move(key), std::move(date), std::move(formats)};
}

// A line of [CountryObsolete] or [LanguageObsolete] ("code second-word ..."): a language code whose
// second word is a year is marked "+" and gets a dated entry (key "0083603" + the code padded to
// keyLength); any other code is marked "^" without one. The code is appended when the list lacks it.
template <typename IsYear>
void markDiscontinuedCode(ConfigTags& table, FfdValue& element, const std::string& value, bool language,
                          std::int32_t keyLength, const std::string& selector, IsYear isYear) {
  std::string rest = platform::Trim(value), code;
  if (!takeNextWord(rest, code)) return;
  const std::string second = rest.substr(0, rest.find(' '));
  const bool dated = language && !second.empty() && isYear(second);
  const std::string padded = rulex::padCode(code, element.Length);
  const char mark = dated ? '+' : '^';
  if (const std::size_t at = element.Codes.find(padded + "*"); at != std::string::npos)
    element.Codes[at + padded.size()] = mark;
  else
    element.Codes += padded + mark;
  if (!dated) return;
  if (element.ObsoleteFrom == -1) element.ObsoleteFrom = static_cast<std::int16_t>(table.ObsoleteLast + 1);
  // The year of the line is the entry's date.
  addEntry(table, element, "0083603" + rulex::padCode(code, keyLength), second, selector);
}

}  // namespace

void RulexClassUtf8::ReadLeaderObsoleteCodes2000(ConfigTags& table, const std::string& recordType) {
  std::string lines =
      Ini::ReadIniSection(ConfigurationFile(recordType == "B" ? "bibobs.cfg" : "authobs.cfg"), "Leader", "\t");
  std::string line, value;
  try {
    while (!lines.empty()) {
      UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
      if (!digitLineValue(line, true, value)) continue;
      std::string rest = platform::Trim(value), start, length, codes, formats;
      if (!takeNextWord(rest, start) || !takeNextWord(rest, length) || !takeNextWord(rest, codes) || !takeNextWord(rest, formats))
        continue;
      const std::int16_t start1 = static_cast<std::int16_t>(platform::CInt(platform::Val(start)) + 1);
      const std::int16_t len = platform::CInt(platform::Val(length));
      std::string year = "0000" + std::to_string(platform::ValInt64(rest.substr(0, rest.find(' '))));
      year = year.substr(year.size() - 4);

      FfdValue* element = nullptr;
      for (std::int16_t d = table.FfdPointer[0].First; d <= table.FfdPointer[0].Last && !element; ++d) {
        FfdEntry& def = table.Ffd[static_cast<std::size_t>(d)];
        for (std::int16_t k = 1; k <= def.DataCount; ++k) {
          FfdValue& v = def.Data[static_cast<std::size_t>(k)];
          if (v.Start == start1 && v.Length == len) {
            element = &v;
            break;
          }
          platform::doEvents();
        }
      }
      if (!element) continue;
      if (element->ObsoleteFrom == -1) element->ObsoleteFrom = static_cast<std::int16_t>(table.ObsoleteLast + 1);
      for (char c : codes) {
        std::string code(1, c == '_' ? ' ' : c);
        if (c == '|') code = m_oMarcRecord.MarcFill();
        markCode(element->Codes, code);
        addEntry(table, *element, "000" + rulex::twoDigits(start1) + rulex::twoDigits(len) + code, year, formats);
      }
    }
  } catch (const std::exception& e) {
    platform::MsgBox("Attempting to resize X.Obsolete(0 To " + std::to_string(table.ObsoleteMax + 10) + ")\n" +
                         errorText(e),
                     0, "RTTV Leader");
  }
}

void RulexClassUtf8::ReadObsoleteFixedFieldCodes2000(ConfigTags& table, const std::string& tag,
                                                     const std::string& selector) {
  if (tag != "007" && tag != "008") return;
  const std::string file =
      ConfigurationFile(selector == "A" ? "authobs.cfg" : selector == "H" ? "holdobs.cfg" : "bibobs.cfg");
  const std::int16_t first = table.FfdPointer[tag == "007" ? 2 : 3].First;
  const std::string section = tag == "008" && selector == "BDFMPSU" ? std::string("008") : tag + selector;

  // The first element at the stored start among the definitions of this selector.
  auto findElement = [&](std::int16_t start1) -> FfdValue* {
    for (std::int16_t d = first; d >= 0 && d <= table.FfdLast; ++d) {
      FfdEntry& def = table.Ffd[static_cast<std::size_t>(d)];
      if (def.Selector != selector) continue;
      for (std::int16_t k = 1; k <= def.DataCount; ++k)
        if (def.Data[static_cast<std::size_t>(k)].Start == start1) return &def.Data[static_cast<std::size_t>(k)];
    }
    return nullptr;
  };

  const char* title = "RTTVObsoleteFFI 1";
  try {
    std::string lines = Ini::ReadIniSection(file, section, "\t"), line, value;
    while (!lines.empty()) {
      UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
      if (!digitLineValue(line, false, value)) continue;
      std::string rest = platform::Trim(value), start, length, codes;
      if (!takeNextWord(rest, start) || !takeNextWord(rest, length) || !takeNextWord(rest, codes)) continue;
      const std::string date = platform::Trim(rest);
      const std::int16_t start1 = static_cast<std::int16_t>(platform::CInt(platform::Val(start)) + 1);
      const std::int16_t len = platform::CInt(platform::Val(length));
      const bool multi = len > 1 && selector.find('B') != std::string::npos && (start1 == 16 || start1 == 36);
      FfdValue* element = findElement(start1);
      if (!element) continue;
      if (element->ObsoleteFrom == -1) element->ObsoleteFrom = static_cast<std::int16_t>(table.ObsoleteLast + 1);
      for (char c : codes) {
        // A code of a three-letter position is padded, in the list and in its entry's key alike,
        // so that the test, which keys the position's whole value, finds the entry.
        const std::string one(1, c == '_' ? ' ' : c);
        const std::string code = multi ? rulex::padCode(one, element->Length) : one;
        markCode(element->Codes, code);
        addEntry(table, *element, tag + rulex::twoDigits(start1) + rulex::twoDigits(len) + code, date, selector);
      }
    }

    if (tag != "008" || !rulex::liesWithin(selector, "BDFMPSU")) return;
    title = "RTTVObsoleteFFI 2";
    auto isYear = [this](const std::string& word) { return m_oMarcRecord.StringIsNumeric(word, ""); };
    for (const bool language : {false, true}) {
      FfdValue* element = findElement(language ? 36 : 16);
      if (!element) return;
      std::string codeLines = Ini::ReadIniSection(file, language ? "LanguageObsolete" : "CountryObsolete", "\t");
      while (!codeLines.empty()) {
        UtliMiscNonUtf8::SplitAtSeparator(codeLines, line, "\t");
        if (!digitLineValue(line, false, value)) continue;
        markDiscontinuedCode(table, *element, value, language, element->Length, selector, isYear);
      }
    }
  } catch (const std::exception& e) {
    platform::MsgBox("Attempting to resize: X.Obsolete(0 To X.ObsoleteMax)\n" + errorText(e), 0, title);
  }
}

// ---- The older layout: numbered keys with MaxCodes ----

namespace {

// Values of the numbered keys of a section: from..MaxCodes-1+from; missing keys are passed over.
template <typename F>
void forEachNumbered(const std::string& file, const std::string& section, int from, F&& f) {
  const std::int16_t count = platform::CInt(platform::Val(Ini::ReadIniKey(file, section, "MaxCodes", "0", 10)));
  for (int k = from; k < count + from; ++k) {
    const std::string value = Ini::ReadIniKey(file, section, std::to_string(k), "NONE", 80);
    if (value != "NONE") f(value);
  }
}

}  // namespace

void RulexClassUtf8::ReadLeaderObsoleteCodes(ConfigTags& table, const std::string& recordType) {
  const std::string file = ConfigurationFile(recordType == "B" ? "bibobs.cfg" : "authobs.cfg");
  try {
    forEachNumbered(file, "Leader", 0, [&](const std::string& value) {
      std::string rest = platform::Trim(value), start, length, codes, formats;
      if (!takeNextWord(rest, start) || !takeNextWord(rest, length) || !takeNextWord(rest, codes) || !takeNextWord(rest, formats) ||
          rest.empty())
        return;
      const std::int16_t start1 = static_cast<std::int16_t>(platform::CInt(platform::Val(start)) + 1);
      const std::int16_t len = platform::CInt(platform::Val(length));
      std::string year = "0000" + std::to_string(platform::ValInt64(rest));
      year = year.substr(year.size() - 4);
      FfdValue* element = nullptr;
      for (std::int16_t d = table.FfdPointer[0].First; d <= table.FfdPointer[0].Last && !element; ++d) {
        FfdEntry& def = table.Ffd[static_cast<std::size_t>(d)];
        for (std::int16_t k = 1; k <= def.DataCount && !element; ++k) {
          platform::doEvents();
          FfdValue& v = def.Data[static_cast<std::size_t>(k)];
          if (v.Start == start1 && v.Length == len) element = &v;
        }
      }
      if (!element) return;
      if (element->ObsoleteFrom == -1) element->ObsoleteFrom = static_cast<std::int16_t>(table.ObsoleteLast + 1);
      for (char c : codes) {
        const std::string code(1, c == '_' ? ' ' : c);
        markCode(element->Codes, code);
        addEntry(table, *element, "000" + rulex::twoDigits(start1) + rulex::twoDigits(len) + code, year, formats);
      }
    });
  } catch (const std::exception& e) {
    platform::MsgBox("Attempting to resize X.Obsolete(0 To X.ObsoleteMax)\n" + errorText(e), 0, "RTTV Leader");
  }
}

void RulexClassUtf8::ReadObsoleteFixedFieldCodes(ConfigTags& table, const std::string& tag,
                                                 const std::string& selector) {
  if (tag != "007" && tag != "008") return;
  const std::string file =
      ConfigurationFile(selector == "A" ? "authobs.cfg" : selector == "H" ? "holdobs.cfg" : "bibobs.cfg");
  const std::int16_t first = table.FfdPointer[tag == "007" ? 2 : 3].First;
  const std::string section = tag == "008" && selector == "BDFMPSU" ? std::string("008") : tag + selector;
  auto findElement = [&](std::int16_t start1) -> FfdValue* {
    for (std::int16_t d = first; d >= 0 && d <= table.FfdLast; ++d) {
      FfdEntry& def = table.Ffd[static_cast<std::size_t>(d)];
      if (def.Selector != selector) continue;
      for (std::int16_t k = 1; k <= def.DataCount; ++k)
        if (def.Data[static_cast<std::size_t>(k)].Start == start1) return &def.Data[static_cast<std::size_t>(k)];
      return nullptr;  // the first definition of the selector
    }
    return nullptr;
  };
  const char* title = "RTTVObsoleteFFI 1";
  try {
    forEachNumbered(file, section, 1, [&](const std::string& value) {
      std::string rest = platform::Trim(value), start, length, codes;
      if (!takeNextWord(rest, start) || !takeNextWord(rest, length) || !takeNextWord(rest, codes) || rest.empty()) return;
      const std::int16_t start1 = static_cast<std::int16_t>(platform::CInt(platform::Val(start)) + 1);
      const std::int16_t len = platform::CInt(platform::Val(length));
      const bool padded = len > 1 && selector.find('B') != std::string::npos && (start1 == 16 || start1 == 36);
      FfdValue* element = findElement(start1);
      if (!element) return;
      if (element->ObsoleteFrom == -1) element->ObsoleteFrom = static_cast<std::int16_t>(table.ObsoleteLast + 1);
      for (char c : codes) {
        const std::string one(1, c == '_' ? ' ' : c);
        const std::string code = padded ? rulex::padCode(one, element->Length) : one;
        markCode(element->Codes, code);
        addEntry(table, *element, tag + rulex::twoDigits(start1) + rulex::twoDigits(len) + code, rest, selector);
      }
    });
    if (tag != "008" || !rulex::liesWithin(selector, "BDFMPSU")) return;
    title = "RTTVObsoleteFFI 2";
    auto isYear = [this](const std::string& word) { return m_oMarcRecord.StringIsNumeric(word, ""); };
    for (const bool language : {false, true}) {
      FfdValue* element = findElement(language ? 36 : 16);
      if (!element) return;
      forEachNumbered(file, language ? "LanguageObsolete" : "CountryObsolete", 1, [&](const std::string& value) {
        markDiscontinuedCode(table, *element, value, language, 3, selector, isYear);
      });
    }
  } catch (const std::exception& e) {
    platform::MsgBox("Attempting to resize: X.Obsolete(0 To X.ObsoleteMax)\n" + errorText(e), 0, title);
  }
}
