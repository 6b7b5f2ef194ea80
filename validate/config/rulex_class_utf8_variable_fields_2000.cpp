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

// Walks the key lines of a section; f gets the line and the 1-based position of its "=".
template <typename F>
void forEachKeyLine(const std::string& file, const std::string& section, F&& f) {
  // Walked by position: taking each line off the front would copy the rest of the section.
  const std::string lines = Ini::ReadIniSection(file, section, "\t");
  std::string line;
  for (std::size_t from = 0; from < lines.size();) {
    const std::size_t tab = lines.find('\t', from);
    const std::size_t end = tab == std::string::npos ? lines.size() : tab;
    line.assign(lines, from, end - from);
    from = end + 1;
    std::int16_t eq = 0;
    if (Ini::IsIniKeyLine(line, eq)) f(line, static_cast<std::size_t>(eq));
  }
}

using rulex::isDigit;

// How the lines of a section are keyed: the newer layout walks whole sections (keys led by a
// digit, or of one or two digits); the older one reads numbered keys from 0 up to the first
// missing one, or from 1 to the section's MaxCodes.
enum class Keys { DigitLed, OneOrTwoDigits, FromZero, UpToMaxCodes };

// A hundred-file line: a key of one or two digits.
bool shortDigitKey(const std::string& line, std::size_t eq) {
  if (eq != 2 && eq != 3) return false;
  for (std::size_t i = 0; i + 1 < eq; ++i)
    if (!isDigit(line[i])) return false;
  return true;
}

// Hands each value of the section to f, keyed as told.
template <typename F>
void forEachValue(const std::string& file, const std::string& section, Keys keys, F&& f) {
  switch (keys) {
    case Keys::DigitLed:
      forEachKeyLine(file, section, [&](const std::string& line, std::size_t eq) {
        if (isDigit(line[0])) f(line.substr(eq));
      });
      return;
    case Keys::OneOrTwoDigits:
      forEachKeyLine(file, section, [&](const std::string& line, std::size_t eq) {
        if (shortDigitKey(line, eq)) f(line.substr(eq));
      });
      return;
    case Keys::FromZero:
      for (int n = 0;; ++n) {
        const std::string value = Ini::ReadIniKey(file, section, std::to_string(n), "NONE", 80);
        if (value == "NONE") return;
        f(value);
      }
    case Keys::UpToMaxCodes: {
      const std::int16_t count = platform::CInt(platform::Val(Ini::ReadIniKey(file, section, "MaxCodes", "0", 80)));
      for (int n = 1; n <= count; ++n) {
        const std::string value = Ini::ReadIniKey(file, section, std::to_string(n), "NONE", 80);
        if (value != "NONE") f(value);
      }
      return;
    }
  }
}

// The hundred a tag is filed under: its first digit 0 to 8, else 9 (tags of 9 and tags that
// do not begin with a digit).
std::size_t hundredOf(const std::string& tag) {
  return !tag.empty() && tag[0] >= '0' && tag[0] <= '8' ? static_cast<std::size_t>(tag[0] - '0') : 9;
}

char charAt(const std::string& s, std::size_t position) { return position <= s.size() ? s[position - 1] : '\0'; }

struct Resize : std::runtime_error {
  Resize(const char* title, const std::string& text) : std::runtime_error(text), title(title) {}
  const char* title;
};

// Takes and blots out ("XXX") the next key of the list that begins with the prefix; false when
// none is left.
bool takeKey(std::string& keys, const std::string& prefix, std::string& key) {
  const std::size_t p = keys.find("\t" + prefix);
  if (p == std::string::npos) return false;
  const std::size_t end = keys.find('\t', p + 1);
  key = keys.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
  keys.replace(p + 1, std::min<std::size_t>(3, key.size()), std::string(std::min<std::size_t>(3, key.size()), 'X'));
  return true;
}

}  // namespace

void RulexClassUtf8::ReadVariableFields2000(ConfigTags& table, const std::string& recordType) {
  ReadVariableFieldDefinitions(table, recordType, false);
}

void RulexClassUtf8::ReadVariableFields(ConfigTags& table, const std::string& recordType) {
  ReadVariableFieldDefinitions(table, recordType, true);
}

void RulexClassUtf8::ReadVariableFieldDefinitions(ConfigTags& table, const std::string& recordType, bool older) {
  std::string typeName, prefix, supName, obsName, formats;
  if (recordType == "B") {
    typeName = "Bibliographic", prefix = "b", supName = "bibsup.cfg", obsName = "bibobs.cfg", formats = "BDFMPSU";
  } else if (recordType == "A") {
    typeName = "Authority", prefix = "a", supName = "authsup.cfg", obsName = "authobs.cfg", formats = "A";
  } else if (recordType == "H") {
    typeName = "Holdings", prefix = "h", supName = "holdsup.cfg", obsName = "holdobs.cfg", formats = "H";
  } else {
    return;
  }
  for (TagRange& r : table.VfdPointer) r = {0, 0};
  const std::string master = platform::joinPath(m_sMasterCfgPath, "master.cfg");
  const std::string sup = ConfigurationFile(supName);
  const std::string obs = ConfigurationFile(obsName);
  const std::string fill = m_oMarcRecord.MarcFill();
  const Keys sectionKeys = older ? Keys::FromZero : Keys::OneOrTwoDigits;

  auto addObsolete = [&](std::int16_t& from, std::int16_t& to, std::string key, std::string date, std::string fmts,
                         const char* title) {
    if (from == -1) from = static_cast<std::int16_t>(table.ObsoleteLast + 1);
    const std::int16_t last = static_cast<std::int16_t>(table.ObsoleteLast + 1);
    try {
      rulex::growByTen(table.Obsolete, last, table.ObsoleteMax);
    } catch (const std::exception& e) {
      throw Resize(title, "Attempting to resize: X.Obsolete(0 To X.ObsoleteMax)\n" + errorText(e));
    }
    table.ObsoleteLast = last;
    to = last;
    table.Obsolete[static_cast<std::size_t>(last)] = {std::move(key), std::move(date), std::move(fmts)};
  };

  try {
    std::string repeatableBefore = "\t" + Ini::ListIniKeys(sup, "SfdRepeatableBefore", "\t");
    std::string notRequiredBefore = "\t" + Ini::ListIniKeys(sup, "SfdNotRequiredBefore", "\t");

    // Mandatory fields.
    std::string mandatory;
    forEachValue(master, "Mandatory " + typeName + " Fields", older ? Keys::FromZero : Keys::DigitLed,
                 [&](std::string value) {
      if (older) value = platform::Trim(value);
      if (const std::size_t blank = value.find(' '); blank != std::string::npos)
        value = platform::Trim(value.substr(0, blank));
      if (value.size() != 3) return;
      if (!mandatory.empty()) mandatory += ' ';
      mandatory += value;
    });
    table.MandatoryFields = mandatory;

    // Fields.
    forEachValue(master, typeName + " Fields", older ? Keys::FromZero : Keys::DigitLed, [&](const std::string& value) {
      const std::int16_t last = static_cast<std::int16_t>(table.VfdLast + 1);
      try {
        rulex::growByTen(table.Vfd, last, table.VfdMax);
      } catch (const std::exception& e) {
        throw Resize("RTTV Variable 1", "Attempting to resize: X.Vfd(0 To X.VfdMax)\n" + errorText(e));
      }
      table.VfdLast = last;
      VfdEntry& v = table.Vfd[static_cast<std::size_t>(last)];
      v = VfdEntry{};
      v.Tag = rulex::padCode(value.substr(0, 3), 3);
      v.Repeatable = charAt(value, 5) == '1' ? "Y" : "N";
      v.Formats = formats;
      v.FieldObsolete = "N";
      v.Ind1ObsoleteFrom = v.Ind2ObsoleteFrom = v.SfdObsoleteFrom = -1;

      const std::string spans = Ini::ReadIniKey(obs, "Fields", v.Tag, "NONE", 80);
      if (spans != "NONE") {
        v.FieldObsolete = "Y";
        v.Formats.clear();
        std::string rest = spans, span;
        while (!rest.empty()) {
          const std::size_t sep = rest.find("//");
          span = rest.substr(0, sep);
          rest = sep == std::string::npos ? std::string() : platform::Trim(rest.substr(sep + 2));
          const std::size_t blank = span.find(' ');
          if (blank == std::string::npos) continue;
          v.Formats += span.substr(0, blank);
          ++v.ObsoleteSpanLast;
          v.ObsoleteSpans.resize(static_cast<std::size_t>(v.ObsoleteSpanLast) + 1);
          v.ObsoleteSpans[static_cast<std::size_t>(v.ObsoleteSpanLast)] = {
              rulex::padCode(platform::Trim(span.substr(blank + 1)), 4), span.substr(0, blank)};
        }
      }

      const std::size_t h = hundredOf(v.Tag);
      if (table.VfdPointer[h].First == 0) table.VfdPointer[h].First = last;
      table.VfdPointer[h].Last = last;
      const std::string hundredFile =
          platform::joinPath(m_sTagTablePath, prefix + "marc" + std::string(1, static_cast<char>('0' + h)) + "xx.cfg");

      for (const int ind : {1, 2}) {
        std::string& values = ind == 1 ? v.Ind1Values : v.Ind2Values;
        forEachValue(hundredFile, v.Tag + "Ind" + std::to_string(ind), sectionKeys, [&](const std::string& value) {
          const char c = charAt(value, 1);
          if (c == '_')
            values += values.empty() ? "* *" : " *";
          else if (c == '|')
            values += fill + "*";
          else
            values += std::string(1, c) + "*";
        });
      }
      forEachValue(hundredFile, v.Tag, sectionKeys, [&](const std::string& value) {
        const char c = charAt(value, 1);
        if (charAt(value, 4) == 'M')
          v.MandatorySubfields += std::string(1, c) +
                                  (notRequiredBefore.find(v.Tag + c) != std::string::npos ? "+" : "*");
        const char letter = repeatableBefore.find(v.Tag + c) != std::string::npos ? 'X'
                            : charAt(value, 3) == '1'                              ? 'Y'
                                                                                   : 'N';
        v.Subfields += std::string(1, c) + letter + "*";
      });
      const std::string order = Ini::ReadIniKey(sup, "SubfieldOrder", v.Tag, "NONE", 120);
      if (order != "NONE") ParseSubfieldOrder(v, order);
    });

    // Obsolete indicator values.
    forEachValue(obs, "Indicators", older ? Keys::UpToMaxCodes : Keys::DigitLed, [&](const std::string& value) {
      if (value.find(' ') != 3) return;
      const std::string tag = value.substr(0, 3);
      std::string rest = platform::Trim(value.substr(4)), number, values, fmts;
      auto cut = [](std::string& text, std::string& word) {
        const std::size_t blank = text.find(' ');
        if (blank == std::string::npos) return false;
        word = text.substr(0, blank);
        text = platform::Trim(text.substr(blank + 1));
        return true;
      };
      if (!cut(rest, number) || !cut(rest, values) || !cut(rest, fmts)) return;
      const std::string date = platform::Trim(rest);
      const TagRange& range = table.VfdPointer[hundredOf(tag)];
      VfdEntry* entry = nullptr;
      for (std::int16_t i = range.First; i >= 1 && i <= range.Last; ++i)
        if (table.Vfd[static_cast<std::size_t>(i)].Tag == tag) {
          entry = &table.Vfd[static_cast<std::size_t>(i)];
          break;
        }
      if (!entry || (number != "1" && number != "2")) return;
      const bool first = number == "1";
      std::string& list = first ? entry->Ind1Values : entry->Ind2Values;
      std::int16_t& from = first ? entry->Ind1ObsoleteFrom : entry->Ind2ObsoleteFrom;
      std::int16_t& to = first ? entry->Ind1ObsoleteTo : entry->Ind2ObsoleteTo;
      if (from == -1) from = static_cast<std::int16_t>(table.ObsoleteLast + 1);
      for (char c : values) {
        const std::string v = c == '_' ? " " : c == '|' ? fill : std::string(1, c);
        if (const std::size_t at = list.find(v); at != std::string::npos && at + v.size() < list.size())
          list[at + v.size()] = '+';
        else
          list += v + "+";
        addObsolete(from, to, tag + number + v, date, fmts, first ? "RTTV Variable 2" : "RTTV Variable 3");
      }
    });

    // Obsolete subfields and the date rules, over the entries of the hundreds read.
    std::string obsoleteKeys = "\t" + Ini::ListIniKeys(obs, "Subfields", "\t");
    std::int16_t low = 0, high = 0;
    for (const TagRange& r : table.VfdPointer)
      if (r.First != 0 && (low == 0 || r.First < low)) low = r.First;
    for (const TagRange& r : table.VfdPointer)
      if (r.Last != 0 && r.Last > high) high = r.Last;
    for (std::int16_t i = low; i >= 1 && i <= high; ++i) {
      VfdEntry& v = table.Vfd[static_cast<std::size_t>(i)];
      std::string key;
      while (takeKey(obsoleteKeys, v.Tag, key)) {
        const std::string value = Ini::ReadIniKey(obs, "Subfields", key, "NONE", 80);
        if (value == "NONE" || value.find(' ') != 3) continue;
        const std::string rest = platform::Trim(value.substr(4));
        const std::size_t blank = rest.find(' ');
        if (blank == std::string::npos) continue;
        const std::string codes = value.substr(0, 3), fmts = rest.substr(0, blank);
        const std::string date = platform::Trim(rest.substr(blank + 1));
        if (v.SfdObsoleteFrom == -1) v.SfdObsoleteFrom = static_cast<std::int16_t>(table.ObsoleteLast + 1);
        for (char c : codes) {
          std::size_t q = std::string::npos;
          for (std::size_t t = 0; t < v.Subfields.size(); t += 3)
            if (v.Subfields[t] == c) {
              q = t;
              break;
            }
          if (q != std::string::npos)
            v.Subfields[q + 2] = '+';
          else
            v.Subfields += std::string(1, c) + "N+";
          addObsolete(v.SfdObsoleteFrom, v.SfdObsoleteTo, key + c, date, fmts, "RTTV Variable 4");
        }
      }

      if (v.MandatorySubfields.find('+') != std::string::npos) {
        const std::size_t n = v.MandatorySubfields.size();
        for (std::size_t p = 0; p + 1 < n; p += 2) {
          if (v.MandatorySubfields[p + 1] != '+') continue;
          const char c = v.MandatorySubfields[p];
          bool made = false;
          while (takeKey(notRequiredBefore, v.Tag + c, key)) {
            const std::string value = Ini::ReadIniKey(sup, "SfdNotRequiredBefore", key, "NONE", 60);
            const std::size_t blank = value.find(' ');
            if (value == "NONE" || blank == std::string::npos) continue;
            addObsolete(v.SfdObsoleteFrom, v.SfdObsoleteTo, key.substr(0, 4) + "M", value.substr(blank + 1),
                        value.substr(0, blank), "RTTV Variable 5");
            made = true;
          }
          if (!made) v.MandatorySubfields[p + 1] = '*';
        }
      }

      if (v.Subfields.find('X') != std::string::npos) {
        const std::size_t n = v.Subfields.size();
        for (std::size_t p = 0; p + 2 < n; p += 3) {
          if (v.Subfields[p + 1] != 'X') continue;
          const char c = v.Subfields[p];
          bool made = false;
          while (takeKey(repeatableBefore, v.Tag + c, key)) {
            const std::string value = Ini::ReadIniKey(sup, "SfdRepeatableBefore", key, "NONE", 60);
            const std::size_t blank = value.find(' ');
            if (value == "NONE" || blank == std::string::npos) continue;
            addObsolete(v.SfdObsoleteFrom, v.SfdObsoleteTo, key.substr(0, 4) + "X", value.substr(blank + 1),
                        value.substr(0, blank), "RTTV Variable 6");
            made = true;
          }
          if (!made) v.Subfields[p + 1] = 'N';
        }
      }
    }
  } catch (const Resize& e) {
    platform::MsgBox(e.what(), 0, e.title);
  } catch (const std::exception& e) {
    platform::MsgBox(errorText(e), 0, "RTTV Variable");
  }
}
