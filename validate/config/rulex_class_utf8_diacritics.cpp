#include <fstream>
#include <string>
#include <string_view>

#include "charset/unicode_property_tables.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

// Octets of a code ("&H" and hexadecimal digits) in the mode's character set.
std::string convertCode(std::string_view code, bool utf8) {
  const std::string_view hex = code.size() > 2 ? code.substr(2) : std::string_view();
  return utf8 ? Utf8CharClass::UcsHex2Utf8(hex) : UtliMiscNonUtf8::HexToString(hex);
}

// The base list with its "&H" tokens turned into octets: a token "marc8/ucs" gives the code of
// the mode; on single-diacritic lines in UTF-8 mode a six-character "&Hxxxx" gives that
// character; any other "&H" token is removed.
std::string convertBaseList(const std::string& list, bool utf8, bool singleLine) {
  std::string out;
  out.reserve(list.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t at = list.find("&H", from);
    if (at == std::string::npos) break;
    out.append(list, from, at - from);
    std::size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    const std::string_view token = std::string_view(list).substr(at, end - at);
    if (const std::size_t slash = token.find('/'); slash != std::string_view::npos)
      out += convertCode(utf8 ? token.substr(slash + 1) : token.substr(0, slash), utf8);
    else if (singleLine && utf8 && token.size() == 6)
      out += convertCode(token, true);
    from = end;
  }
  out.append(list, from, std::string::npos);
  return out;
}

// True when a blank-separated token of the list holds more than one character (octets in
// 8-bit mode, UTF-8 characters in UTF-8 mode).
bool listHoldsPairs(std::string_view list, bool utf8, const Utf8CharClass& chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < list.size();) {
    if (list[i] == ' ') {
      if (count > 1) return true;
      count = 0;
      ++i;
      continue;
    }
    std::size_t step = 1;
    if (utf8) step = static_cast<std::size_t>(chars.Utf8CharOctets(list.substr(i, 1)));
    i += step == 0 ? 1 : step;
    ++count;
  }
  return count > 1;
}

// The canonical combining class of the character of a UCS code ("&H" and hexadecimal digits).
std::int16_t classOfCode(std::string_view code) {
  const std::string_view hex = code.size() > 2 ? code.substr(2) : std::string_view();
  char32_t cp = 0;
  for (const char c : hex) {
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0 || cp > 0x10FFFF) return 0;
    cp = cp * 16 + static_cast<char32_t>(v);
  }
  return unicode_tables::canonicalCombiningClass(cp);
}

}  // namespace

void RulexClassUtf8::ReadAdditionalConfigurationDiacritics() {
  SingleDiacritics.assign(1, DiacriticEntry{});
  SingleDiacriticsCount = 0;
  DiacriticCombinations.assign(1, DiacriticEntry{});
  DiacriticCombinationsCount = 0;
  AllSingleDiacritics.clear();
  DiacriticCombinationKeys.clear();
  const bool utf8 = CharacterSetOut_ == "U";

  std::ifstream in(platform::resolveExisting(ConfigurationFile("diacritics.cfg")), std::ios::binary);
  if (!in) return;

  auto append = [](std::vector<DiacriticEntry>& table, std::int16_t& count, DiacriticEntry entry) {
    ++count;
    if (table.size() <= static_cast<std::size_t>(count)) table.resize(table.size() + 10);
    table[static_cast<std::size_t>(count)] = std::move(entry);
  };

  try {
    bool combinations = false;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        combinations = line.find("Double") != std::string::npos;
        continue;
      }
      std::string rest = m_oMarcRecord.RemoveRepeatedCharacters(line, "\t");
      std::string name, marc8, ucs;
      UtliMiscNonUtf8::SplitAtSeparator(rest, name, "\t");
      UtliMiscNonUtf8::SplitAtSeparator(rest, marc8, "\t");
      UtliMiscNonUtf8::SplitAtSeparator(rest, ucs, "\t");
      const std::string codeField = platform::Trim(utf8 ? ucs : marc8);
      const std::string bases = convertBaseList(rest, utf8, !combinations);

      if (combinations) {
        DiacriticEntry entry;
        entry.Name = name;
        // Each diacritic with the class of its UCS code (the two columns name them in one order).
        std::vector<std::pair<std::int16_t, std::string>> marks;
        std::string codes = codeField, code, ucsCodes = platform::Trim(ucs), ucsCode;
        while (!codes.empty()) {
          UtliMiscNonUtf8::SplitAtSeparator(codes, code, "/");
          UtliMiscNonUtf8::SplitAtSeparator(ucsCodes, ucsCode, "/");
          marks.emplace_back(classOfCode(ucsCode), convertCode(code, utf8));
          entry.Diacritic += marks.back().second;
        }
        // Marks of different classes commute: the combination is compared in canonical order.
        rulex::canonicalOrder(marks);
        for (const auto& mark : marks) entry.Canonical += mark.second;
        entry.BaseCharacters = " " + bases + " ";
        entry.PairFlag = listHoldsPairs(entry.BaseCharacters, utf8, m_oChar);
        DiacriticCombinationKeys += ":" + entry.Diacritic + ":";
        append(DiacriticCombinations, DiacriticCombinationsCount, std::move(entry));
        continue;
      }

      std::string code = codeField, second;
      const std::size_t slash = codeField.find('/');
      if (slash != std::string::npos) {
        code = codeField.substr(0, slash);
        second = codeField.substr(slash + 1);
      }
      const std::string ucsField = platform::Trim(ucs);
      const std::size_t ucsSlash = ucsField.find('/');
      DiacriticEntry entry;
      entry.Name = name;
      entry.Diacritic = convertCode(code, utf8);
      entry.CombiningClass = classOfCode(ucsField.substr(0, ucsSlash));
      entry.BaseCharacters = " " + bases + " ";
      entry.FirstHalf = slash != std::string::npos;
      entry.PairFlag = entry.FirstHalf || listHoldsPairs(entry.BaseCharacters, utf8, m_oChar);
      AllSingleDiacritics += entry.Diacritic;
      const std::string baseCharacters = entry.BaseCharacters;
      append(SingleDiacritics, SingleDiacriticsCount, std::move(entry));
      if (slash != std::string::npos) {
        DiacriticEntry half;
        half.Name = name;
        half.Diacritic = convertCode(second, utf8);
        half.CombiningClass = ucsSlash == std::string::npos ? 0 : classOfCode(ucsField.substr(ucsSlash + 1));
        half.BaseCharacters = baseCharacters;
        half.SecondHalf = true;
        half.PairFlag = true;
        AllSingleDiacritics += half.Diacritic;
        append(SingleDiacritics, SingleDiacriticsCount, std::move(half));
      }
    }
  } catch (const std::exception&) {
    // A line that cannot be read or converted ends the reading; what was read stays.
  }
}
