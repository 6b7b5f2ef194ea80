#include <string>
#include <string_view>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"

namespace {

// The key lines of a section whose first character is a digit, each handed over with the
// 1-based position of its "=".
template <typename F>
void forEachDigitKeyLine(const std::string& path, std::string_view section, F&& f) {
  std::string lines = Ini::ReadIniSection(path, section, "\t");
  std::string line;
  while (!lines.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
    std::int16_t eq = 0;
    if (!Ini::IsIniKeyLine(line, eq) || line[0] < '0' || line[0] > '9') continue;
    f(line, static_cast<std::size_t>(eq));
  }
}

// A range end: the first three characters, completed with the filler, "X" read as the filler.
std::string rangeTag(const std::string& text, char filler) {
  std::string tag = (text.substr(0, 3) + std::string(3, filler)).substr(0, 3);
  for (char& c : tag)
    if (c == 'X') c = filler;
  return tag;
}

}  // namespace

void RulexClassUtf8::ReadFieldOrder(ConfigTags& table, const std::string& path) {
  table.ExtendedFieldOrderLast = -1;
  table.ExtendedFieldOrder.clear();
  std::string letters(10, 'G');
  forEachDigitKeyLine(path, "FieldOrder", [&](const std::string& line, std::size_t eq) {
    const double d = platform::Val(line.substr(0, eq - 1));
    if (d < 0 || d > 9) return;
    const auto hundred = static_cast<std::size_t>(d);
    const char m = eq < line.size() ? line[eq] : '\0';
    if (m == 'A' || m == 'T')
      letters[hundred] = m;
    else if (m == '2' && hundred == 2)
      letters[2] = '2';
    else if (m == 'I' && hundred == 6)
      letters[6] = 'I';
  });
  table.FieldOrder = letters;

  const bool bibliographic = table.RecordType == "B";
  forEachDigitKeyLine(path, "ExtendedFieldOrder", [&](const std::string& line, std::size_t eq) {
    const std::string v = line.substr(eq);
    std::string range = v;
    char method = 'G';
    if (const std::size_t blank = v.find(' '); blank != std::string::npos) {
      range = v.substr(0, blank);
      const std::string word = v.substr(blank + 1);
      method = word.empty() ? '\0' : platform::asciiUpper(word.substr(0, 1))[0];
    }
    std::string b = range, e = range;
    if (const std::size_t dash = range.find('-'); dash != std::string::npos) {
      b = range.substr(0, dash);
      e = range.substr(dash + 1);
    }
    FieldOrderRange entry{rangeTag(b, '0'), rangeTag(e, '9'), std::string(1, method)};
    const double first = platform::Val(entry.Begin), last = platform::Val(entry.End);
    switch (method) {
      case 'G':
      case 'T':
        break;
      case '2':
        if (bibliographic && !(first >= 200 && last <= 299)) entry.Method = "G";
        break;
      case 'I':
        if (!(bibliographic && first >= 600 && last <= 699)) entry.Method = "G";
        break;
      default:
        entry.Method = "G";
    }
    table.ExtendedFieldOrder.push_back(std::move(entry));
    ++table.ExtendedFieldOrderLast;
  });

  if (table.ExtendedFieldOrderLast == -1) {
    table.ExtendedFieldOrder.push_back({"000", "009", "T"});
    for (int d = 0; d < 10; ++d) {
      const std::string digit(1, static_cast<char>('0' + d));
      table.ExtendedFieldOrder.push_back({d == 0 ? "010" : digit + "00", digit + "99", letters.substr(d, 1)});
    }
    table.ExtendedFieldOrderLast = 10;
  }
}

void RulexClassUtf8::ParseSubfieldOrder(VfdEntry& entry, const std::string& orderText) {
  std::string pending, marked, at;
  std::int16_t kind = 0;
  for (std::size_t i = 0; i < orderText.size(); ++i) {
    const char c = orderText[i];
    if (c == '{') {
      if (!pending.empty()) AddSfdOrderGroup(entry, kind, pending);
      const char next = i + 1 < orderText.size() ? orderText[i + 1] : '\0';
      const char after = i + 2 < orderText.size() ? orderText[i + 2] : '\0';
      if (next == '#' || next == '!' || next == '^' || next == '@') {
        ++i;  // the marker
        kind = next == '#' ? 1 : next == '!' ? 2 : next == '^' ? 3 : 4;
        if ((next == '!' || next == '^') && after) marked += after;
        if (next == '@' && after && at.find(after) == std::string::npos) at += after;
      } else {
        pending += '{';
      }
    } else if (c == '}') {
      // An unmarked group without codes ("{}") holds only its brace: nothing to store.
      if (pending == "{") pending.clear();
      if (!pending.empty()) AddSfdOrderGroup(entry, kind, pending);
    } else {
      pending += c;
    }
  }
  if (!pending.empty()) AddSfdOrderGroup(entry, kind, pending);
  entry.SfdOrderMarked = marked;
  for (char code : at) {
    for (std::int16_t g = entry.SfdOrderLast; g >= 1; --g) {
      SfdOrderGroup& group = entry.SfdOrder[static_cast<std::size_t>(g)];
      if (group.Kind == 4 && group.Codes.find(code) != std::string::npos) {
        group.Kind = 5;
        break;
      }
    }
  }
}

void RulexClassUtf8::AddSfdOrderGroup(VfdEntry& entry, std::int16_t& kind, std::string& codes) {
  const std::int16_t last = static_cast<std::int16_t>(entry.SfdOrderLast + 1);
  // The array grows before the counts move, so a failed growth leaves the entry as it was.
  if (entry.SfdOrderMax == 0 || entry.SfdOrderMax < last) {
    const std::int16_t max = static_cast<std::int16_t>(entry.SfdOrderMax + 2);
    entry.SfdOrder.resize(static_cast<std::size_t>(max) + 1);
    entry.SfdOrderMax = max;
  }
  entry.SfdOrderLast = last;
  entry.SfdOrder[static_cast<std::size_t>(last)] = {kind, codes};
  codes.clear();
  kind = 0;
}
