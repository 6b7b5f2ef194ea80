// Order keys of fields, the subfield-order test and the record-modified check.

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// The absolute value of the number at the start of r (optional sign, then digits) as its
// decimal digits without leading zeros; empty when it is 0 or there is none.
std::string occurrenceDigits(std::string_view r) {
  std::size_t i = 0;
  if (i < r.size() && (r[i] == '+' || r[i] == '-')) ++i;
  std::string digits;
  for (; i < r.size() && isDigit(r[i]); ++i)
    if (!digits.empty() || r[i] != '0') digits += r[i];
  return digits;
}

std::string lastThree(const std::string& digits) {
  std::string s = digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;
  return s.substr(s.size() - 3);
}

// The text after the last "<delimiter><code>", up to the next delimiter; found tells whether
// the subfield occurs.
std::string lastSubfieldValue(std::string_view text, char code, bool& found) {
  const char marker[2] = {kDelimiter, code};
  const std::size_t at = text.rfind(std::string_view(marker, 2));
  found = at != std::string_view::npos;
  if (!found) return {};
  std::string_view rest = text.substr(at + 2);
  return std::string(rest.substr(0, rest.find(kDelimiter)));
}

}  // namespace

void Utf8MarcRecordClass::splitKey(const std::string& key, std::string& k, std::string& s) {
  const std::size_t at = key.find(kLinkageMarker);
  k = at == std::string::npos ? key : key.substr(0, at);
  s = at == std::string::npos ? std::string() : key.substr(at);
}

std::string Utf8MarcRecordClass::FldOrderKey(const std::string& tagIn, const std::string& indicatorsIn,
                                             const std::string& text) {
  SelectSfdOrderPattern(tagIn);
  // A linked 880 is ordered under its partner's tag (and, for some, indicators): copies only then.
  const std::string* tag = &tagIn;
  const std::string* indicators = &indicatorsIn;
  std::string linkedTag;
  std::string linkedIndicators;
  std::string secondary;
  const std::string& format = marcRecordFormat_;
  if (!text.empty() && Paired880(format)) {
    // The link as the split stores it, its own subfield's text only: a link shorter than a tag
    // does not reach into the next subfield (a written record, whose subfields follow on, would
    // read another link). A link begins with a tag: other text links nothing, whatever a load's
    // conversion of its octets makes of it.
    const std::string after(linkText(text));
    if (after.size() >= 3 && isDigit(after[0]) && isDigit(after[1]) && isDigit(after[2])) {
      std::string r = after.size() > 3 ? after.substr(3) : std::string();
      const std::string digits = occurrenceDigits(r);
      if (tagIn == "880") {
        linkedTag = after.substr(0, 3);
        tag = &linkedTag;
        if (GroupOfFormat(format) == kGroupBibliographic && Paired880Lc(format) && !linkedTag.empty() &&
            linkedTag[0] == '6' && indicatorsIn.size() >= 2 && indicatorsIn[1] == '4') {
          linkedIndicators = indicatorsIn.substr(0, 1) + "0";
          indicators = &linkedIndicators;
        }
        if (!r.empty()) secondary = std::string(kLinkageMarker) + (digits.empty() ? "000" : lastThree(digits) + " G");
      } else if (!r.empty() && !digits.empty()) {
        // A field whose occurrence number reads as 0 (unlinked) gets no secondary part.
        secondary = std::string(kLinkageMarker) + lastThree(digits);
      }
    }
  }
  std::int16_t position = 0;
  std::int16_t method = 0;
  fieldOrderRule(*tag, position, method);
  std::string k = FldOrderKeyForRule(position, method, *tag, *indicators, text);
  if (!secondary.empty() && k != "*") k += secondary;
  return k;
}

// The position and sort method of the rule that orders a tag in the record's format group,
// noted per tag until the rules change.
void Utf8MarcRecordClass::fieldOrderRule(const std::string& tag, std::int16_t& position, std::int16_t& method) {
  const int group = GroupOfFormat(marcRecordFormat_);
  if (ruleOfTagGroup_ != group || ruleOfTagVersion_ != fldRulesVersion_) {
    ruleOfTag_.fill(0);
    ruleOfTagGroup_ = group;
    ruleOfTagVersion_ = fldRulesVersion_;
  }
  std::uint32_t* noted =
      isThreeDigitTag(tag)
          ? &ruleOfTag_[static_cast<std::size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'))]
          : nullptr;
  if (noted == nullptr && isAlphabeticTag(tag)) {
    // A tag of letters stands after every field of digits, beside the others of its kind in the
    // order they came: past every rule and past the place of the tags no rule names. Under a
    // last rule of input order (as every tag no rule names) it keeps its place in the record.
    const auto& rules = groups_[static_cast<std::size_t>(group)].rules;
    position = static_cast<std::int16_t>(rules.size() + 2);
    method = !rules.empty() && rules.back().SortMethod == 9 ? 9 : 0;
  } else if (noted != nullptr && *noted != 0) {
    position = static_cast<std::int16_t>((*noted >> 16) & 0x7FFF);
    method = static_cast<std::int16_t>(*noted & 0xFFFF);
  } else {
    const auto& rules = groups_[static_cast<std::size_t>(group)].rules;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      if (compareBytes(rules[i].BeginTag, tag) <= 0 && compareBytes(tag, rules[i].EndTag) <= 0) {
        position = static_cast<std::int16_t>(i + 1);
        method = rules[i].SortMethod;
        break;
      }
    }
    if (position == 0) {
      if (!rules.empty()) method = rules.back().SortMethod;
      position = static_cast<std::int16_t>(rules.size() + (group == kGroupOther ? 1 : 0));
    }
    if (noted != nullptr && position >= 0)
      *noted = 0x80000000u | static_cast<std::uint32_t>(position) << 16 | static_cast<std::uint16_t>(method);
  }
}

bool Utf8MarcRecordClass::orderKeyReadsText(const std::string& tag, const std::string& indicators, bool linked) {
  if (linked && Paired880(marcRecordFormat_)) return true;
  std::int16_t position = 0;
  std::int16_t method = 0;
  fieldOrderRule(tag, position, method);
  switch (method) {
    case 1:
    case 4:
    case 5:
    case 7: return true;
    case 3: return tag == "654" || (indicators.size() >= 2 && indicators[1] == '7');
    default: return false;
  }
}

std::string Utf8MarcRecordClass::FldOrderKeyForRule(std::int16_t position, std::int16_t method,
                                                    const std::string& tag, const std::string& indicators,
                                                    const std::string& text) {
  if (method == 9) return "*";
  std::string key = zeroPad(position, 3);
  bool found = false;
  switch (method) {
    case 1:
      subfieldValue(text, 't', found);
      key += found ? "7T" : "7 ";
      break;
    case 2:
      key.append(tag, 0, 1);
      break;
    case 3: {
      const char c = indicators.size() >= 2 ? indicators[1] : ' ';
      if (c != ' ')
        key += c;
      else
        key += tag == "653" ? sortingIndicatorFor653Field_ : std::string(1, '\xFF');
      if (tag == "654" || c == '7') {
        const std::string source = subfieldValue(text, '2', found);
        if (found) {
          if (source == "lcsh") key += "0";
          else if (source == "lcshac") key += "1";
          else if (source == "mesh") key += "2";
          else if (source == "nal") key += "3";
          else if (source == "cash") key += "5";
          else if (source == "rvm") key += "6";
          else key += source;
        }
      }
      break;
    }
    case 4: {
      key += tag;
      if (nuc_.empty()) break;
      std::string c = platform::Trim(lastSubfieldValue(text, '5', found));
      if (!found) {
        key += "9";
        break;
      }
      if (nuc_.find("(" + c + ")") != std::string::npos) {
        key += "5";
        break;
      }
      c = c.substr(0, c.find('-'));
      key += nucSearchText_.find(std::string(1, kDelimiter) + "5" + c) != std::string::npos ? "6" : "9";
      break;
    }
    case 5: {
      key.append(tag, 0, 1);
      const char w[2] = {kDelimiter, 'w'};
      const std::size_t at = text.find(std::string_view(w, 2));
      if (at == std::string::npos)
        key += "n";
      else if (at + 2 < text.size())
        key += text[at + 2];
      std::string heading;
      if (at == 0) {
        heading = text.substr(2);
        const std::size_t next = heading.find(kDelimiter);
        if (next != std::string::npos) heading = heading.substr(next);
      } else if (at != std::string::npos) {
        heading = text.substr(0, at);
      } else {
        heading = text;
      }
      const char five[2] = {kDelimiter, '5'};
      const std::size_t at5 = heading.find(std::string_view(five, 2));
      if (at5 != std::string::npos && at5 > 0) heading = heading.substr(0, at5);
      key += NormString(RemoveDelimiters(heading, ""), true);
      break;
    }
    case 6:
      key += tag;
      break;
    case 7: {
      const std::string raw = subfieldValue(text, '8', found);
      std::string v = found ? platform::Trim(platform::Trim(raw)) : std::string("0");
      const std::size_t dot = v.find('.');
      const std::size_t d = dot == std::string::npos ? 0 : dot + 1;
      if (d == 0)
        key += v.size() >= 3 ? v : std::string(3 - v.size(), '0') + v;
      else if (d == 1)
        key += "000" + v + tag;
      else if (d == 2)
        key += "00" + v + tag;
      else if (d == 3)
        key += "0" + v + tag;
      else
        key += v + tag;
      break;
    }
    default:
      break;
  }
  return key;
}

std::int16_t Utf8MarcRecordClass::SfdOrderTest(std::int16_t subject) {
  if (ignoreSfdOrder_ || !hasField()) return 0;
  const FldEntry& f = cur();
  if (subject < 0 || subject > f.SfdHigh) return 0;
  const SfdOrderPattern& pattern = CurrentSfdOrderPattern();
  if (pattern.Groups.empty()) return 0;
  const auto& sfds = f.Subfields;
  const SfdEntry& s = sfds[static_cast<std::size_t>(subject)];
  const std::string& c = s.Code;
  const bool hasPrev = s.PrevSfd >= 0;
  const bool hasNext = s.NextSfd >= 0;
  if (!hasPrev && !hasNext) return 0;
  auto repeated = [&pattern](const std::string& x) {
    return x.size() == 1 && pattern.RepeatedCodes.find(x[0]) != std::string::npos;
  };
  bool afterT = false;
  if (repeated(c)) {
    for (std::int16_t i = f.FirstSfd; i >= 0 && i != subject; i = sfds[static_cast<std::size_t>(i)].NextSfd) {
      if (sfds[static_cast<std::size_t>(i)].Code == "t") {
        afterT = true;
        break;
      }
    }
  }
  const std::size_t last = pattern.Groups.size() - 1;
  // The first group before the last that holds the code (under the $t rule: and 't'); else the
  // last. The pattern's code table gives the first group with the code, and with the code and 't'.
  const SfdCodeGroups* table = sfdOrderTestByTable_ ? &sfdCodeGroups(currentSfdOrderPattern_) : nullptr;
  auto groupOf = [&pattern, last, table](const std::string& x, bool tRule) {
    if (x.size() != 1) return last;
    if (table != nullptr) {
      const auto at = static_cast<unsigned char>(x[0]);
      const std::int16_t g = tRule ? table->withT[at] : table->first[at];
      if (g < 0 || static_cast<std::size_t>(g) >= last) return last;
      if (tRule && pattern.Groups[static_cast<std::size_t>(g)].Codes.find('t') == std::string::npos) return last;
      return static_cast<std::size_t>(g);
    }
    for (std::size_t i = 0; i < last; ++i) {
      const std::string& codes = pattern.Groups[i].Codes;
      if (codes.find(x[0]) != std::string::npos && (!tRule || codes.find('t') != std::string::npos)) return i;
    }
    return last;
  };
  // Position of a one-character code in a group's codes, npos when absent.
  auto at = [](const std::string& codes, const std::string& x) {
    return x.size() == 1 ? codes.find(x[0]) : std::string::npos;
  };
  const std::size_t gs = groupOf(c, afterT);
  if (hasPrev) {
    const std::string& p = sfds[static_cast<std::size_t>(s.PrevSfd)].Code;
    const std::string& tag = f.Tag;
    if (p == "k" && c == "l" && tag.size() == 3) {
      const std::string end = tag.substr(1);
      if (end == "30" || (afterT && (end == "00" || end == "10" || end == "11"))) {
        const FormatGroup g = GroupOfFormat(marcRecordFormat_);
        if ((g == kGroupAuthority && std::string_view("145").find(tag[0]) != std::string_view::npos) ||
            (g == kGroupBibliographic && std::string_view("1678").find(tag[0]) != std::string_view::npos))
          return -1;
      }
    }
    const std::size_t gp = groupOf(p, afterT && repeated(p));
    if (gs < gp) return -1;
    if (gs == gp && gs > 0) {
      const SfdOrderGroup& g = pattern.Groups[gs];
      if (g.Kind == kInOrder) {
        const std::size_t pc = at(g.Codes, c);
        const std::size_t pp = at(g.Codes, p);
        if (pc != std::string::npos && pp != std::string::npos && pc < pp) return -1;
      } else if (g.Kind == kLeadFirst) {
        if (c != p && !g.Codes.empty() && c.size() == 1 && c[0] == g.Codes[0]) return -1;
      }
    }
  }
  if (hasNext) {
    const std::string& n = sfds[static_cast<std::size_t>(s.NextSfd)].Code;
    const std::size_t gn = groupOf(n, afterT && repeated(n));
    if (gs > gn) return 1;
    if (gs == gn && gs > 0) {
      const SfdOrderGroup& g = pattern.Groups[gs];
      if (g.Kind == kInOrder) {
        const std::size_t pc = at(g.Codes, c);
        const std::size_t pn = at(g.Codes, n);
        if (pc != std::string::npos && pn != std::string::npos && pc > pn) return 1;
      } else if (g.Kind == kLeadFirst) {
        if (n != c && !g.Codes.empty() && n.size() == 1 && n[0] == g.Codes[0]) return 1;
      }
    }
  }
  return 0;
}

void Utf8MarcRecordClass::CheckRecordModified() {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const FldEntry& f = fields_[i];
    if (f.NextFld != -1 && f.NextFld != static_cast<std::int16_t>(i + 1)) {
      marcRecordModified_ = true;
      return;
    }
    for (std::int16_t j = 0; j < f.SfdHigh; ++j) {
      const std::int16_t next = f.Subfields[static_cast<std::size_t>(j)].NextSfd;
      if (next == -1) break;
      if (next != j + 1) {
        marcRecordModified_ = true;
        return;
      }
    }
    if (f.NextFld == -1) return;
  }
}
