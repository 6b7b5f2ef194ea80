#include <fstream>
#include <string>
#include <string_view>

#include "common/utli_misc_non_utf8.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"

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
        std::string codes = codeField, code;
        while (!codes.empty()) {
          UtliMiscNonUtf8::SplitAtSeparator(codes, code, "/");
          entry.Diacritic += convertCode(code, utf8);
        }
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
      DiacriticEntry entry;
      entry.Name = name;
      entry.Diacritic = convertCode(code, utf8);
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
