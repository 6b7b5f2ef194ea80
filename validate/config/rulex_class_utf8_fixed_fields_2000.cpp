#include <exception>
#include <string>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "validate/config/fixed_field_helpers.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::errorText;

// A number written with a leading blank as its sign position.
std::string signed16(std::int16_t n) { return (n < 0 ? "" : " ") + std::to_string(n); }

bool elementLeader(char c) { return c == '_' || c == '|' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The text after the last comma, trimmed; the whole text when it has none.
std::string afterLastComma(const std::string& line) {
  const std::size_t comma = line.rfind(',');
  return comma == std::string::npos ? line : platform::Trim(line.substr(comma + 1));
}

struct KindRow {
  const char* tag;
  const char* selectors;  // one selector letter each; "*" any; "!AH" any not within "AH"
  std::int16_t start;
  std::int16_t kind;
};

// Kinds by position (1-based stored Start); kind 1 where no row matches.
constexpr KindRow kKinds[] = {
    {"007", "c", 7, 8},    {"007", "f", 4, 2},    {"007", "f", 7, 2},    {"007", "h", 7, 4},
    {"007", "m", 18, 2},   {"008", "*", 1, 2},    {"008", "!AH", 8, 5},  {"008", "!AH", 12, 6},
    {"008", "H", 18, 2},   {"008", "BP", 19, 2},  {"008", "F", 19, 3},   {"008", "F", 24, 2},
    {"008", "BM", 25, 2},  {"008", "S", 26, 2},   {"008", "H", 27, 2},   {"008", "M", 31, 2},
    {"008", "P", 34, 2},   {"008", "*", 36, 7},
};

// The free-text elements that become elements; other free-text lines only mark the mask.
constexpr KindRow kFreeText[] = {
    {"007", "h", 7, 4}, {"007", "m", 18, 9}, {"008", "*", 8, 5},  {"008", "*", 9, 10},
    {"008", "*", 12, 6}, {"008", "*", 18, 12}, {"008", "*", 27, 11},
};

bool rowMatches(const KindRow& row, const std::string& tag, const std::string& selector, std::int16_t start) {
  if (tag != row.tag || start != row.start) return false;
  const std::string_view s = row.selectors;
  if (s == "*") return true;
  if (s == "!AH") return !rulex::liesWithin(selector, "AH");
  return selector.size() == 1 && s.find(selector[0]) != std::string_view::npos;
}

template <std::size_t N>
std::int16_t kindOf(const KindRow (&rows)[N], const std::string& tag, const std::string& selector, std::int16_t start,
                    std::int16_t none) {
  for (const KindRow& row : rows)
    if (rowMatches(row, tag, selector, start)) return row.kind;
  return none;
}

// The 008 selector of an element-section name: the format word found in its normalized form,
// else that form itself without blanks.
std::string selectorOfSection(Utf8MarcRecordClass& record, const std::string& name) {
  const std::string norm = record.NormString(name, true);
  static constexpr std::pair<const char*, const char*> kWords[] = {
      {"BOOKS", "B"},  {"COMPUTER", "D"}, {"VISUAL", "F"},    {"MUSIC", "M"}, {"MAP", "P"},
      {"SERIAL", "S"}, {"MIXED", "U"},    {"AUTHORITY", "A"}, {"HOLDING", "H"}};
  for (const auto& [word, selector] : kWords)
    if (norm.find(word) != std::string::npos) return selector;
  std::string selector;
  for (char c : norm)
    if (c != ' ') selector += c;
  return selector;
}

}  // namespace

std::string RulexClassUtf8::ReadLeaderElementLines2000(const std::string& file) {
  std::string section = Ini::ReadIniSection(file, "000Code", "\t");
  std::string first;
  UtliMiscNonUtf8::SplitAtSeparator(section, first, "\t");
  return Ini::ReadIniSection(file, afterLastComma(first), "\t");
}

void RulexClassUtf8::ReadLeaderElements2000(ConfigTags& table, const std::string& recordType) {
  table.FfdPointer[0].First = static_cast<std::int16_t>(table.FfdLast + 1);
  if (recordType == "B") {
    const std::string file = platform::joinPath(m_sTagTableParentPath, "bmarcfix.cfg");
    std::string lines = ReadLeaderElementLines2000(file);
    AddValues2000(table, "BDFMPSU", "000", lines, file);
    std::string linked = "000LinkedRecordRequirement 19 1 1";
    AddValues2000(table, "BDFMPSU", "000", linked, ConfigurationFile("bibsup.cfg"));
  } else if (recordType == "A" || recordType == "H") {
    const std::string file =
        platform::joinPath(m_sTagTablePath, recordType == "A" ? "amarcfix.cfg" : "hmarcfix.cfg");
    std::string lines = ReadLeaderElementLines2000(file);
    AddValues2000(table, recordType, "000", lines, file);
    if (recordType == "H") {
      std::string stanza = "000ItemInformationInRecord 18 1 1";
      AddValues(table, "H", "000", stanza, ConfigurationFile("holdsup.cfg"));
    }
  } else {
    return;
  }
  table.FfdPointer[0].Last = table.FfdLast;
  ReadLeaderObsoleteCodes2000(table, recordType);
}

void RulexClassUtf8::AddValues2000(ConfigTags& table, const std::string& selector, const std::string& tag,
                                   std::string& lines, const std::string& file) {
  std::string step = "PRELIMINARY";
  std::int16_t start = 0, length = 0, kind = 0;
  try {
    std::int16_t index = -1;
    if (table.FfdMax >= 1)
      for (std::int16_t i = 0; i <= table.FfdMax; ++i) {
        const FfdEntry& e = table.Ffd[static_cast<std::size_t>(i)];
        if (e.Tag == tag && e.Selector == selector) {
          index = i;
          break;
        }
      }
    if (index < 0) {
      const std::int16_t last = static_cast<std::int16_t>(table.FfdLast + 1);
      try {
        rulex::growByTen(table.Ffd, last, table.FfdMax);
      } catch (const std::exception& e) {
        platform::MsgBox("Attempting to resize: X.Ffd(X.FfdMax)\n" + errorText(e), 0, "RTTV AddValues 1");
        return;
      }
      step = "EEK";
      table.FfdLast = last;
      index = last;
    }
    auto def = [&]() -> FfdEntry& { return table.Ffd[static_cast<std::size_t>(index)]; };

    if (def().MinLength == 0) {
      FfdEntry& d = def();
      if (tag == "000") {
        d.Repeatable = "N";
        d.DefinedMask = file.find("bib") != std::string::npos    ? "xxxxxxxxx xxxxxxxxxxxxxx"
                        : file.find("auth") != std::string::npos ? "xxxxxxx   xxxxxxxx  xxxx"
                                                                 : "xxxxxxx   xxxxxxxxx xxxx";
      } else if (tag == "007" || tag == "008") {
        const std::string key = tag == "007" ? "007" + selector
                                : rulex::liesWithin(selector, "BDFMPSU") ? "008B"
                                                                         : "008" + selector;
        d.Repeatable = tag == "007" ? "Y" : "N";
        rulex::parseLengths(Ini::ReadIniKey(ConfigurationFile("bibsup.cfg"), "FixedFieldLengths", key, "NONE", 10),
                            d.MinLength, d.MaxLength);
        if (tag == "007") {
          d.DefinedMask =
              m_oMarcRecord.SafeStuff(std::string(static_cast<std::size_t>(std::max<int>(d.MaxLength, 0)), 'x'), 3, 1, " ");
        } else if (d.MaxLength > 0) {
          if (rulex::liesWithin(selector, "BDFMPSU")) {
            d.DefinedMask = std::string(40, 'x');
          } else {
            if (d.MaxLength < 6) platform::raiseInvalidArgument();
            d.DefinedMask = std::string(6, 'x') + std::string(static_cast<std::size_t>(d.MaxLength - 6), ' ');
          }
        }
      }
    }
    def().Tag = tag;
    def().Selector = selector;

    std::string line;
    while (!lines.empty()) {
      UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
      if (line.empty() || !elementLeader(line[0])) continue;
      std::string fields[5];
      std::size_t from = 0;
      bool complete = true;
      for (int f = 0; f < 4; ++f) {
        const std::size_t comma = line.find(',', from);
        if (comma == std::string::npos) {
          complete = false;
          break;
        }
        fields[f] = line.substr(from, comma - from);
        from = comma + 1;
      }
      if (!complete) continue;
      const std::string label = platform::Trim(fields[0]);
      // Field 2: the remainder after the first comma, trimmed, up to its next comma.
      const std::string afterFirst = platform::Trim(line.substr(line.find(',') + 1));
      const std::string source = afterFirst.substr(0, afterFirst.find(','));
      start = static_cast<std::int16_t>(platform::CInt(platform::Val(fields[2])) + 1);
      length = platform::CInt(platform::Val(fields[3]));
      kind = 0;
      const bool padded = length >= 2 && rulex::liesWithin(selector, "BDFMPSU") && (start == 16 || start == 36);
      if (def().MaxLength >= 1) def().DefinedMask = rulex::markDefined(def().DefinedMask, start, length);
      kind = kindOf(kKinds, tag, selector, start, 1);
      if (!m_sFfdStanzasPath.empty())
        Ini::WriteIniKey(m_sFfdStanzasPath, selector + tag, std::to_string(start), source);

      if (source == "<<<TEXT>>>") {
        const std::int16_t freeKind = kindOf(kFreeText, tag, selector, start, 0);
        if (freeKind != 0) {
          kind = freeKind;
          if (!AddElement2000(table, index, start, length, label, kind)) return;
        }
        continue;
      }
      std::string codesFile = file, codesSection = source;
      if (source == "Country" || source == "Language") {
        codesFile = platform::joinPath(m_sTagTableParentPath, source == "Country" ? "country.cfg" : "lang.cfg");
        kind = 1;
      }
      std::string codeLines = Ini::ReadIniSection(codesFile, codesSection, "\t");
      if (codeLines.empty()) continue;
      if (!AddElement2000(table, index, start, length, label, kind)) return;
      std::string codes = "*", codeLine;
      while (!codeLines.empty()) {
        UtliMiscNonUtf8::SplitAtSeparator(codeLines, codeLine, "\t");
        if (codeLine.empty() || !elementLeader(platform::asciiUpper(codeLine.substr(0, 1))[0])) continue;
        const std::size_t eq = codeLine.find('=');
        if (eq == std::string::npos) continue;
        std::string code = codeLine.substr(0, eq);
        for (char& c : code)
          if (c == '_') c = ' ';
        if (padded) code = rulex::padCode(code, length);
        codes += code + "*";
      }
      FfdEntry& d = def();
      d.Data[static_cast<std::size_t>(d.DataCount)].Codes = codes;
    }
  } catch (const std::exception& e) {
    platform::MsgBox(errorText(e) + "\n\nPos: " + signed16(start) + " " + signed16(length) + " " + signed16(kind), 0,
                     step + " Redim error in Rttv2000Av");
  }
}

bool RulexClassUtf8::AddElement2000(ConfigTags& table, std::int16_t definition, std::int16_t start, std::int16_t length,
                                    const std::string& label, std::int16_t kind) {
  std::string step;
  try {
    FfdEntry& d = table.Ffd[static_cast<std::size_t>(definition)];
    const std::int32_t count = d.DataCount + 1;
    if (count > INT16_MAX) platform::raiseOverflow();
    step = "B";
    try {
      rulex::growByTen(d.Data, static_cast<std::int16_t>(count), d.DataMax);
    } catch (const std::bad_alloc& e) {
      platform::MsgBox("Attempting to resize: X.Ffd(X.FfdLast).Data(X.Ffd(X.FfdLast).DataMax)\n" + errorText(e), 0,
                       "RTTV AddValues 2");
      return false;
    }
    step = "EEK 2";
    d.DataCount = static_cast<std::int16_t>(count);
    FfdValue& v = d.Data[static_cast<std::size_t>(count)];
    v = FfdValue{};
    v.ObsoleteFrom = -1;
    v.Start = start;
    v.Length = length;
    v.Label = label;
    v.Kind = kind;
    return true;
  } catch (const std::exception& e) {
    platform::MsgBox(errorText(e) + "\n\nPos: " + signed16(start) + " " + signed16(length) + " " + signed16(kind), 0,
                     step + " Redim error in Rttv2000Av");
    return false;
  }
}

void RulexClassUtf8::Read007Elements2000(ConfigTags& table) {
  const std::string file = platform::joinPath(m_sTagTableParentPath, "bmarcfix.cfg");
  table.FfdPointer[2].First = static_cast<std::int16_t>(table.FfdLast + 1);
  std::string lines = Ini::ReadIniSection(file, "007Code", "\t"), line;
  while (!lines.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
    std::int16_t eq = 0;
    if (!Ini::IsIniKeyLine(line, eq)) continue;
    const std::string category = line.substr(0, 1);
    std::string elements = Ini::ReadIniSection(file, afterLastComma(line), "\t");
    AddValues2000(table, category, "007", elements, file);
    table.FfdPointer[2].Last = table.FfdLast;
    ReadObsoleteFixedFieldCodes2000(table, "007", category);
  }
  table.FfdPointer[2].Last = table.FfdLast;
}

void RulexClassUtf8::Read008Elements2000(ConfigTags& table, const std::string& recordType) {
  table.FfdPointer[3].First = static_cast<std::int16_t>(table.FfdLast + 1);
  const std::string file = recordType == "B" ? platform::joinPath(m_sTagTableParentPath, "bmarcfix.cfg")
                           : recordType == "A" ? platform::joinPath(m_sTagTablePath, "amarcfix.cfg")
                                               : platform::joinPath(m_sTagTablePath, "hmarcfix.cfg");
  std::string lines = Ini::ReadIniSection(file, "008Code", "\t"), line;
  while (!lines.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
    std::int16_t eq = 0;
    if (!Ini::IsIniKeyLine(line, eq) || line.find(',') == std::string::npos) continue;
    const std::string name = afterLastComma(line);
    std::string elements = Ini::ReadIniSection(file, name, "\t");
    const std::string selector = selectorOfSection(m_oMarcRecord, name);
    AddValues2000(table, selector, "008", elements, file);
    ReadObsoleteFixedFieldCodes2000(table, "008", selector);
  }
  table.FfdPointer[3].Last = table.FfdLast;
  if (recordType != "B") return;
  CompleteBib008Masks(table);
  MakeBib006Elements();
}
