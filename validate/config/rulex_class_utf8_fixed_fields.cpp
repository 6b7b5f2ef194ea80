#include <exception>
#include <string>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "validate/config/fixed_field_helpers.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::errorText;

std::int16_t number(const std::string& text) { return platform::CInt(platform::Val(text)); }

// Cuts the text before the first blank into word and leaves the trimmed rest in text; false
// when there is no blank.
bool takeWord(std::string& text, std::string& word) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return false;
  word = text.substr(0, blank);
  text = platform::Trim(text.substr(blank + 1));
  return true;
}

}  // namespace

void RulexClassUtf8::AddValues(ConfigTags& table, const std::string& selector, const std::string& tag,
                               std::string& stanza, const std::string& file) {
  try {
    const std::string supplementary =
        ConfigurationFile(selector == "H" ? "holdsup.cfg" : selector == "A" ? "authsup.cfg" : "bibsup.cfg");
    const std::string labelSection = tag == "000" ? tag : tag + selector;

    std::int16_t index = -1;
    if (table.FfdMax >= 1)
      for (std::int16_t i = 0; i <= table.FfdMax; ++i)
        if (table.Ffd[static_cast<std::size_t>(i)].Tag == tag && table.Ffd[static_cast<std::size_t>(i)].Selector == selector) {
          index = i;
          break;
        }
    if (index < 0) {
      const std::int16_t last = static_cast<std::int16_t>(table.FfdLast + 1);
      rulex::growByTen(table.Ffd, last, table.FfdMax);
      table.FfdLast = last;
      index = last;
    }
    FfdEntry& d = table.Ffd[static_cast<std::size_t>(index)];

    if (d.MinLength == 0) {
      if (tag == "000") {
        d.DefinedMask = file.find("bib") != std::string::npos    ? std::string(24, 'x')
                        : file.find("auth") != std::string::npos ? "xxxxxxx  xxxxxxxxx  xxxx"
                                                                 : "xxxxxxx  xxxxxxxxxx xxxx";
      } else if (tag == "007") {
        d.Repeatable = "Y";
        rulex::parseLengths(Ini::ReadIniKey(ConfigurationFile("bibsup.cfg"), "FixedFieldLengths", "007" + selector,
                                            "NONE", 10),
                            d.MinLength, d.MaxLength);
        d.DefinedMask = m_oMarcRecord.SafeStuff(std::string(static_cast<std::size_t>(std::max<int>(d.MaxLength, 0)), 'x'),
                                                3, 1, " ");
      } else if (tag == "008") {
        d.Repeatable = "N";
        const std::string key = selector == "BDFMPSU" ? "008B" : "008" + selector;
        rulex::parseLengths(Ini::ReadIniKey(ConfigurationFile("bibsup.cfg"), "FixedFieldLengths", key, "NONE", 10),
                            d.MinLength, d.MaxLength);
        if (d.MaxLength > 0) {
          if (selector == "BDFMPSU") {
            d.DefinedMask = std::string(40, 'x');
          } else {
            if (d.MaxLength < 6) platform::raiseInvalidArgument();
            d.DefinedMask = std::string(8, 'x') + std::string(static_cast<std::size_t>(d.MaxLength - 6), ' ');
          }
        }
      }
    }
    d.Tag = tag;
    d.Selector = selector;

    while (!stanza.empty()) {
      std::string item;
      if (const std::size_t sep = stanza.find("//"); sep != std::string::npos) {
        item = stanza.substr(0, sep);
        stanza = platform::Trim(stanza.substr(sep + 2));
      } else {
        item = stanza;
        stanza.clear();
      }
      std::string rest = item, name, word;
      if (!takeWord(rest, name)) continue;
      if (!takeWord(rest, word)) continue;
      const std::int16_t start = number(word);
      std::string label = Ini::ReadIniKey(supplementary, labelSection, rulex::twoDigits(start), "NONE", 100);
      if (label == "NONE") label.clear();
      const std::int16_t start1 = static_cast<std::int16_t>(start + 1);
      if (!takeWord(rest, word)) continue;
      const std::int16_t length = number(word);
      const bool padded = length >= 2 && selector.find('B') != std::string::npos && (start1 == 16 || start1 == 36);
      if (d.MaxLength > 0) d.DefinedMask = rulex::markDefined(d.DefinedMask, start1, length);
      const std::int16_t kind = number(rest);
      const std::int16_t maxCodes = number(Ini::ReadIniKey(file, name, "MaxCodes", "0", 10));
      if (maxCodes < 1) continue;

      const std::int16_t count = static_cast<std::int16_t>(d.DataCount + 1);
      rulex::growByTen(d.Data, count, d.DataMax);
      d.DataCount = count;
      FfdValue& v = d.Data[static_cast<std::size_t>(count)];
      v = FfdValue{};
      v.ObsoleteFrom = -1;
      v.Start = start1;
      v.Length = length;
      v.Label = label;
      v.Kind = kind;
      std::string codes = "*";
      for (std::int16_t k = 0; k < maxCodes; ++k) {
        platform::doEvents();
        const std::string value = Ini::ReadIniKey(file, name, std::to_string(k), "NONE", 80);
        if (value == "NONE") continue;
        std::string code = value.substr(0, value.find(' '));
        for (char& c : code)
          if (c == '_') c = ' ';
        if (padded) code = rulex::padCode(code, length);
        codes += code + "*";
      }
      v.Codes = codes;
    }
  } catch (const std::exception& e) {
    platform::MsgBox(errorText(e), 0, " in RTTVAV");
  }
}

void RulexClassUtf8::CompleteBib008Masks(ConfigTags& table) {
  // In index order: the common definition gives the mask; every format definition takes its
  // "x" up to its own length. Without a common mask the undefined positions are not blanked,
  // unless the tables have no common definition and each format's gives its own mask (the newer
  // layout).
  std::string common;
  bool commonSeen = false;
  for (FfdEntry& e : table.Ffd) {
    if (e.Tag != "008") continue;
    if (e.Selector == "BDFMPSU") {
      common = e.DefinedMask;
      commonSeen = true;
      continue;
    }
    if (common.empty()) {
      if (!commonSeen && !e.DefinedMask.empty()) continue;
      ForceUndefinedFixedFieldsToBlank_ = false;
      return;
    }
    for (std::int16_t p = 1; p <= e.MaxLength && static_cast<std::size_t>(p) <= common.size(); ++p)
      if (common[static_cast<std::size_t>(p - 1)] == 'x') e.DefinedMask = rulex::markDefined(e.DefinedMask, p, 1);
  }
}

void RulexClassUtf8::MakeBib006Elements() {
  ConfigTags& t = gblsConfigBTags;
  try {
    t.FfdPointer[1].First = static_cast<std::int16_t>(t.FfdLast + 1);
    const std::int16_t first = t.FfdPointer[3].First, last = t.FfdPointer[3].Last;
    for (std::int16_t i = first; i <= last && i >= 0; ++i) {
      if (t.Ffd[static_cast<std::size_t>(i)].Selector.size() != 1) continue;
      const std::int16_t n = static_cast<std::int16_t>(t.FfdLast + 1);
      rulex::growByTen(t.Ffd, n, t.FfdMax);
      t.FfdLast = n;
      FfdEntry copy = t.Ffd[static_cast<std::size_t>(i)];
      copy.Tag = "006";
      copy.Repeatable = "Y";
      copy.MinLength = copy.MaxLength = 18;
      switch (copy.Selector[0]) {
        case 'B': copy.Selector = "at"; break;
        case 'D': copy.Selector = "m"; break;
        case 'F': copy.Selector = "gkor"; break;
        case 'M': copy.Selector = "cdij"; break;
        case 'P': copy.Selector = "ef"; break;
        case 'S': copy.Selector = "s"; break;
        case 'U': copy.Selector = "p"; break;
        default: break;
      }
      for (std::int16_t k = 1; k <= copy.DataCount; ++k) {
        FfdValue& v = copy.Data[static_cast<std::size_t>(k)];
        v.Start = v.Start >= 19 && v.Start <= 35 ? static_cast<std::int16_t>(v.Start - 17) : -1;
      }
      t.Ffd[static_cast<std::size_t>(n)] = std::move(copy);
    }
    t.FfdPointer[1].Last = t.FfdLast;
  } catch (const std::exception& e) {
    platform::MsgBox("Attempting to resize: gblsConfigBTags.Ffd(0 To gblsConfigBTags.FfdMax)\n" + errorText(e), 0,
                     "RTTVBib006");
  }
}
