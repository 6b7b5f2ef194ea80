// Field-order rules, subfield-order patterns and the order files they load from.
#include <unordered_set>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Keeps, for each record format group, a list of field-order rules over tag ranges and a list of
// subfield-order patterns keyed by tag. These are filled by Set calls, by defaults or by loading
// sections of an order file. Most setters do nothing once the record holds fields.
// MakeOrderRulesReady completes a pending group by ending its rules with a generic 001-999 rule
// and its patterns with a catch-all group plus a final "XXX" pattern. Pattern selection can be
// deferred, is settled on demand, and is cached per group and patterns version. kCatchAllCodes
// lists every lower-case letter and digit.
constexpr std::string_view kCatchAllCodes = "abcdefghijklmnopqrstuvwxyz0123456789";

const Utf8MarcRecordClass::SfdOrderPattern& emptyPattern() {
  static const Utf8MarcRecordClass::SfdOrderPattern empty;
  return empty;
}

// Used by FormatFldOrderRules. Method codes without a case, such as 2, 7, 8 and 10, all read "in
// generic order".
const char* methodPhrase(std::int16_t method) {
  switch (method) {
    case 1: return " by LCRI 21.30J";
    case 3: return " by second indicator";
    case 4: return " local $5 comes first";
    case 5: return " in reference order";
    case 6: return " by tag";
    case 11: return " by first indicator";
    default: return " in generic order";
  }
}

}  // namespace

// Slot 0 is authority and slot 1 bibliographic; holdings and every other group share slot 2.
int Utf8MarcRecordClass::pairedFlagSlot(const std::string& format) const {
  const FormatGroup g = GroupOfFormat(format);
  return g == kGroupAuthority ? 0 : g == kGroupBibliographic ? 1 : 2;
}

bool Utf8MarcRecordClass::Paired880(const std::string& format) const { return paired880_[pairedFlagSlot(format)]; }
bool Utf8MarcRecordClass::Paired880Lc(const std::string& format) const {
  return paired880Lc_[pairedFlagSlot(format)];
}

const std::vector<Utf8MarcRecordClass::FldOrderRule>& Utf8MarcRecordClass::FldOrderRules(
    const std::string& format) const {
  return groupRules(format).rules;
}

// Returns copies of the pattern values, so callers cannot change the stored shared patterns.
std::vector<Utf8MarcRecordClass::SfdOrderPattern> Utf8MarcRecordClass::SfdOrderPatterns(
    const std::string& format) const {
  std::vector<SfdOrderPattern> copy;
  for (const auto& p : groupRules(format).patterns) copy.push_back(*p);
  return copy;
}

const Utf8MarcRecordClass::SfdOrderPattern& Utf8MarcRecordClass::CurrentSfdOrderPattern() const {
  // A deferred selection is resolved first; the const_cast lets this const accessor update the
  // cached selection.
  if (sfdPatternOwed_) const_cast<Utf8MarcRecordClass*>(this)->settleSfdOrderPattern();
  return currentSfdOrderPattern_ ? *currentSfdOrderPattern_ : emptyPattern();
}

// Matching is case-insensitive and exact. Any keyword not listed, "Generic" included, gives 2. For
// example, "ind2" gives 3 and "P LC" gives 10.
std::int16_t Utf8MarcRecordClass::SortMethodFromKeyword(const std::string& keyword) {
  const std::string k = platform::asciiUpper(keyword);
  auto any = [&k](std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
      if (k == w) return true;
    return false;
  };
  if (k == "7") return 1;
  if (any({"INDICATOR2", "2", "IND2", "INDIC2"})) return 3;
  if (any({"LOCAL", "5", "NUC"})) return 4;
  if (any({"REFERENCE", "REF"})) return 5;
  if (any({"TAG", "T"})) return 6;
  if (k == "SFD8") return 7;
  if (any({"PAIRED", "P", "PAIR"})) return 8;
  if (any({"PAIRED LC", "PAIREDLC", "PLC", "P LC", "PAIRLC", "PAIR LC"})) return 10;
  if (any({"INDICATOR1", "1", "IND1", "INDIC1"})) return 11;
  return 2;
}

void Utf8MarcRecordClass::ClearFldOrder(const std::string& format) {
  // Every group is marked pending so that MakeOrderRulesReady completes them again, and the rules
  // version is bumped. The 880 flags are reset for every group except the other group, whose slot
  // is shared with holdings.
  if (!fields_.empty()) return;
  orderRulesPending_ = kEveryGroupPending;
  groupRules(format).rules.clear();
  ++fldRulesVersion_;
  if (GroupOfFormat(format) != kGroupOther) {
    paired880_[pairedFlagSlot(format)] = false;
    paired880Lc_[pairedFlagSlot(format)] = false;
  }
}

void Utf8MarcRecordClass::SetFldOrder(const std::string& format, const std::string& beginTag,
                                      const std::string& endTag, std::int16_t method) {
  if (!fields_.empty()) return;
  // Methods 8 and 10 are not stored as sort methods. They set the paired-880 flag, and 10 also
  // sets the LC flag. A rule for 880 alone is then dropped, and any other range is stored with the
  // generic method 2.
  if (method == 8 || method == 10) {
    paired880_[pairedFlagSlot(format)] = true;
    if (method == 10) paired880Lc_[pairedFlagSlot(format)] = true;
    if (beginTag == "880" && (endTag == "880" || endTag.empty())) return;
    method = 2;
  }
  groupRules(format).rules.push_back({beginTag, endTag, method});
  ++fldRulesVersion_;
}

void Utf8MarcRecordClass::ClearSfdOrder(const std::string& format) {
  // A deferred selection is settled before the version bump, so it resolves against the patterns
  // as they were; the bump then invalidates the selection caches. This runs even when the record
  // holds fields.
  settleSfdOrderPattern();
  ++sfdPatternsVersion_;
  orderRulesPending_ = kEveryGroupPending;
  GroupRules& g = groupRules(format);
  g.patterns.clear();
  g.patternIndex.clear();
}

void Utf8MarcRecordClass::SetSfdOrder(const std::string& format, const std::string& tag,
                                      const std::string& pattern) {
  if (!fields_.empty()) return;
  settleSfdOrderPattern();
  ++sfdPatternsVersion_;
  GroupRules& g = groupRules(format);
  // Patterns are held as shared pointers to const. A tag already present gets its new pattern at
  // the same position, while holders of the old pointer keep the old pattern.
  auto parsed = std::make_shared<const SfdOrderPattern>(ParseSfdOrderPattern(tag, pattern));
  const auto found = g.patternIndex.find(tag);
  if (found != g.patternIndex.end()) {
    g.patterns[found->second] = std::move(parsed);
  } else {
    g.patternIndex.emplace(tag, g.patterns.size());
    g.patterns.push_back(std::move(parsed));
  }
}

Utf8MarcRecordClass::SfdOrderPattern Utf8MarcRecordClass::ParseSfdOrderPattern(const std::string& tag,
                                                                                const std::string& pattern) {
  // Each character outside braces becomes its own in-order group. Characters inside braces form
  // one group, whose kind a leading "#", "!", "^" or "@" sets to 1 to 4. Example: "ab{#cd}e" gives
  // the groups a, b, (1, "cd") and e. A code seen a second time inside braces is added to
  // RepeatedCodes. An unclosed brace still yields its group, and an empty pattern yields one empty
  // group.
  SfdOrderPattern entry;
  entry.Tag = tag;
  std::string pending;
  std::int16_t kind = kInOrder;
  bool open = false;
  std::unordered_set<char> seen;
  auto addGroup = [&] {
    entry.Groups.push_back({kind, pending});
    pending.clear();
    kind = kInOrder;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '{') {
      if (!pending.empty()) addGroup();
      open = true;
      if (i + 1 < pattern.size()) {
        const char next = pattern[i + 1];
        const std::int16_t k = next == '#' ? 1 : next == '!' ? 2 : next == '^' ? 3 : next == '@' ? 4 : 0;
        if (k != 0) {
          kind = k;
          ++i;
        }
      }
    } else if (c == '}') {
      if (!pending.empty()) addGroup();
      open = false;
    } else if (open) {
      pending += c;
      if (!seen.insert(c).second) entry.RepeatedCodes += c;
    } else {
      entry.Groups.push_back({kInOrder, std::string(1, c)});
    }
  }
  if (!pending.empty()) addGroup();
  if (entry.Groups.empty()) entry.Groups.push_back({kInOrder, std::string()});
  return entry;
}

void Utf8MarcRecordClass::SelectSfdOrderPattern(const std::string& tag) {
  // Clearing the owed flag drops any deferred selection, so that one cannot later replace this
  // choice.
  sfdPatternOwed_ = false;
  selectSfdOrderPatternIn(GroupOfFormat(marcRecordFormat_), tag);
}

void Utf8MarcRecordClass::settleSfdOrderPattern() {
  if (!sfdPatternOwed_) return;
  sfdPatternOwed_ = false;
  // The owed tag is packed low byte first: "245" is stored as '2' | '4' << 8 | '5' << 16. A
  // negative owed format stands for the other group.
  const char tag[3] = {static_cast<char>(sfdPatternOwedTag_ & 0xFF), static_cast<char>((sfdPatternOwedTag_ >> 8) & 0xFF),
                       static_cast<char>((sfdPatternOwedTag_ >> 16) & 0xFF)};
  const int group = sfdPatternOwedFormat_ < 0 ? static_cast<int>(kGroupOther)
                                             : GroupOfFormat(std::string(1, static_cast<char>(sfdPatternOwedFormat_)));
  selectSfdOrderPatternIn(group, std::string(tag, 3));
}

void Utf8MarcRecordClass::selectSfdOrderPatternIn(int group, const std::string& tag) {
  // The same tag in the same group with the same patterns selects the same pattern.
  if (group == selectedPatternGroup_ && selectedPatternVersion_ == sfdPatternsVersion_ &&
      sameOctets(tag, selectedPatternTag_))
    return;
  selectedPatternGroup_ = group;
  selectedPatternVersion_ = sfdPatternsVersion_;
  selectedPatternTag_ = tag;
  const GroupRules& g = groups_[static_cast<std::size_t>(group)];
  // patternOfTag_ notes, for each numeric tag 000-999, the pattern it resolved to. A value of 0
  // means not yet known, k means patterns[k-1], and 0xFFFF means the tag fell back to the last
  // pattern. The notes are wiped whenever the group or patterns version changes.
  if (patternOfTagGroup_ != group || patternOfTagVersion_ != sfdPatternsVersion_) {
    patternOfTag_.fill(0);
    patternOfTagGroup_ = group;
    patternOfTagVersion_ = sfdPatternsVersion_;
  }
  // Only three-digit tags use the notes; for example, "245" uses slot 245. Other tags are looked
  // up in the map each time.
  const bool numeric = tag.size() == 3 && isDigit(tag[0]) && isDigit(tag[1]) && isDigit(tag[2]);
  std::uint16_t* noted =
      numeric ? &patternOfTag_[static_cast<std::size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'))]
              : nullptr;
  if (noted != nullptr && *noted != 0) {
    // The same pattern is not taken again (many tags share the catch-all one).
    if (g.patterns.empty())
      currentSfdOrderPattern_ = nullptr;
    else if (const auto& p = *noted != 0xFFFF ? g.patterns[*noted - 1u] : g.patterns.back(); p != currentSfdOrderPattern_)
      currentSfdOrderPattern_ = p;
    return;
  }
  const auto found = g.patternIndex.find(tag);
  const bool own = found != g.patternIndex.end();
  // A tag without its own pattern takes the last one, which after CompleteSfdOrderPatterns is the
  // "XXX" catch-all.
  if (own)
    currentSfdOrderPattern_ = g.patterns[found->second];
  else
    currentSfdOrderPattern_ = g.patterns.empty() ? nullptr : g.patterns.back();
  // Indexes from 0xFFFE up are not noted, because adding one would reach the 0xFFFF fallback
  // marker or overflow.
  if (noted != nullptr && (!own || found->second < 0xFFFE))
    *noted = own ? static_cast<std::uint16_t>(found->second + 1) : std::uint16_t{0xFFFF};
}

void Utf8MarcRecordClass::EndFldOrderWithGeneric(const std::string& format) {
  auto& rules = groupRules(format).rules;
  // Nothing is added when the last rule already spans 001-999, whatever its method, so repeated
  // calls add the generic rule only once.
  if (!rules.empty() && rules.back().BeginTag == "001" && rules.back().EndTag == "999") return;
  rules.push_back({"001", "999", SortMethodFromKeyword("Generic")});
  ++fldRulesVersion_;
}

void Utf8MarcRecordClass::CompleteSfdOrderPatterns(const std::string& format) {
  settleSfdOrderPattern();
  ++sfdPatternsVersion_;
  GroupRules& g = groupRules(format);
  // An empty list is left for the defaults, and a final "XXX" pattern shows that the list is
  // already completed.
  if (g.patterns.empty() || g.patterns.back()->Tag == "XXX") return;
  for (auto& p : g.patterns) {
    if (!p->Groups.empty() && p->Groups.back().Codes == kCatchAllCodes) continue;
    // Stored patterns are const, so each one is replaced by a completed copy; patterns already
    // ending in the catch-all group are skipped.
    auto completed = std::make_shared<SfdOrderPattern>(*p);
    completed->Groups.push_back({kAnyOrderHash, std::string(kCatchAllCodes)});
    p = std::move(completed);
  }
  // Appended last because unlisted tags take the last pattern, so they get only the catch-all
  // group.
  auto def = std::make_shared<SfdOrderPattern>();
  def->Tag = "XXX";
  def->Groups.push_back({kAnyOrderHash, std::string(kCatchAllCodes)});
  g.patternIndex.emplace("XXX", g.patterns.size());
  g.patterns.push_back(std::move(def));
}

void Utf8MarcRecordClass::SetDefaultFldOrderFor(const std::string& format) {
  switch (GroupOfFormat(format)) {
    case kGroupAuthority: SetDefaultFldOrderA(); break;
    case kGroupBibliographic: SetDefaultFldOrderB(); break;
    case kGroupHoldings: SetDefaultFldOrderH(); break;
    case kGroupOther: SetDefaultFldOrderOther(); break;
  }
}

void Utf8MarcRecordClass::SetDefaultSfdOrderFor(const std::string& format) {
  switch (GroupOfFormat(format)) {
    case kGroupAuthority: SetDefaultSfdOrderA(); break;
    case kGroupBibliographic: SetDefaultSfdOrderB(); break;
    case kGroupHoldings: SetDefaultSfdOrderH(); break;
    case kGroupOther: SetDefaultSfdOrderOther(); break;
  }
}

void Utf8MarcRecordClass::SetDefaultOrders() {
  SetDefaultFldOrderA();
  SetDefaultSfdOrderA();
  SetDefaultFldOrderB();
  SetDefaultSfdOrderB();
  SetDefaultFldOrderH();
  SetDefaultSfdOrderH();
  SetDefaultFldOrderOther();
  SetDefaultSfdOrderOther();
}

void Utf8MarcRecordClass::MakeOrderRulesReady(const std::string& format) {
  // Each group has one pending bit, 1 << group. The bit is cleared before the work, so a group is
  // completed only once until a Clear call or a folder change marks it pending again.
  const unsigned group = 1u << GroupOfFormat(format);
  if ((orderRulesPending_ & group) == 0) return;
  orderRulesPending_ &= ~group;
  if (!groupRules(format).rules.empty())
    EndFldOrderWithGeneric(format);
  else
    SetDefaultFldOrderFor(format);
  if (!groupRules(format).patterns.empty())
    CompleteSfdOrderPatterns(format);
  else
    SetDefaultSfdOrderFor(format);
}

// Performs the same field-order step as MakeOrderRulesReady, but without the pending check and
// without touching subfield patterns.
void Utf8MarcRecordClass::MakeFieldOrderReady(const std::string& format) {
  if (!groupRules(format).rules.empty())
    EndFldOrderWithGeneric(format);
  else
    SetDefaultFldOrderFor(format);
}

void Utf8MarcRecordClass::setFldOrderFolder(const std::string& folder) {
  if (!fields_.empty()) return;
  std::string value = folder;
  // A trailing separator is added so that file names can be appended. An unchanged folder does
  // nothing.
  if (!value.empty() && value.back() != '/' && value.back() != '\\') value += '/';
  if (value == fldOrderFolder_) return;
  if (!value.empty()) {
    orderRulesPending_ = kEveryGroupPending;
    fldOrderFolder_ = value;
    // Each of the three formats is cleared and reloaded from its own file in the folder; the other
    // group is left as it is.
    const std::pair<const char*, const char*> files[] = {
        {"B", "bibsup.cfg"}, {"H", "holdsup.cfg"}, {"A", "authsup.cfg"}};
    for (const auto& [format, file] : files) {
      const std::string path = value + file;
      ClearFldOrder(format);
      LoadFldOrderFile(format, path);
      ClearSfdOrder(format);
      LoadSfdOrderFile(format, path);
    }
    return;
  }
  // An empty folder restores the default field orders of A, B and H; subfield patterns are kept.
  fldOrderFolder_.clear();
  ClearFldOrder("A");
  ClearFldOrder("B");
  ClearFldOrder("H");
  SetDefaultFldOrderA();
  SetDefaultFldOrderB();
  SetDefaultFldOrderH();
}

void Utf8MarcRecordClass::LoadFldOrderFile(const std::string& format, const std::string& path) {
  // ExtendedFieldOrder is used when present, and FieldOrder is read only when it comes back empty.
  // Lines arrive tab-separated, and eq is used as the offset where a key's value begins.
  std::string lines = Ini::ReadIniSection(path, "ExtendedFieldOrder", "\t");
  const bool extended = !lines.empty();
  if (!extended) lines = Ini::ReadIniSection(path, "FieldOrder", "\t");
  std::string line;
  while (!lines.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
    std::int16_t eq = 0;
    if (!Ini::IsIniKeyLine(line, eq)) continue;
    std::string value = line.substr(static_cast<std::size_t>(eq));
    if (extended) {
      std::string range;
      // In the extended form the value begins with a tag or tag range. "100-199" gives begin 100
      // and end 199, and a single tag is both begin and end. SortMethodFromKeyword reads what is
      // left of value.
      UtliMiscNonUtf8::SplitAtSeparator(value, range, " ");
      const std::size_t dash = range.find('-');
      const std::string begin = dash == std::string::npos ? range : range.substr(0, dash);
      const std::string end = dash == std::string::npos ? range : range.substr(dash + 1);
      SetFldOrder(format, begin, end, SortMethodFromKeyword(value));
    } else {
      const std::int16_t method = SortMethodFromKeyword(value);
      // In the plain form the key's first character is the hundreds digit, so key "6" covers
      // 600-699. Key "0" keeps 001-009 sorted by tag and applies the method to 010-099 only.
      const char d = line[0];
      if (d == '0') {
        SetFldOrder(format, "001", "009", 6);
        SetFldOrder(format, "010", "099", method);
      } else {
        SetFldOrder(format, std::string(1, d) + "00", std::string(1, d) + "99", method);
      }
    }
  }
  // A generic 001-999 rule closes every loaded list.
  SetFldOrder(format, "001", "999", 2);
}

void Utf8MarcRecordClass::LoadSfdOrderFile(const std::string& format, const std::string& path) {
  settleSfdOrderPattern();
  ++sfdPatternsVersion_;
  GroupRules& g = groupRules(format);
  // The old patterns are cleared even when the record holds fields, although SetSfdOrder then adds
  // nothing.
  g.patterns.clear();
  g.patternIndex.clear();
  std::string lines = Ini::ReadIniSection(path, "SubfieldOrder", "\t");
  std::string line;
  while (!lines.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
    std::int16_t eq = 0;
    // Only three-character keys, as in "245=...", are taken, with the value read from offset 4.
    if (!Ini::IsIniKeyLine(line, eq) || eq != 4) continue;
    SetSfdOrder(format, line.substr(0, 3), line.substr(4));
  }
}

std::string Utf8MarcRecordClass::FormatFldOrderRules(const std::vector<FldOrderRule>& rules) const {
  std::string out;
  for (const FldOrderRule& r : rules) {
    // Rules are joined with CRLF, each written as begin-end plus its method phrase, for example
    // "100-199 by tag".
    if (!out.empty()) out += "\r\n";
    out += r.BeginTag + "-" + r.EndTag + methodPhrase(r.SortMethod);
  }
  return out;
}

std::string Utf8MarcRecordClass::SummarizeFieldOrderInstructions(const std::string& format) const {
  // Only the A, B and H formats are summarized; any other format gives an empty string.
  if (format != "A" && format != "B" && format != "H") return {};
  return FormatFldOrderRules(groupRules(format).rules);
}

void Utf8MarcRecordClass::setSortingIndicatorFor653Field(const std::string& value) {
  const std::string v = platform::Trim(value);
  // Keeps only the first character when the trimmed value starts with a digit, and "9" otherwise.
  // For example, " 4x" gives "4".
  sortingIndicatorFor653Field_ = (v.empty() || !isDigit(v[0])) ? "9" : v.substr(0, 1);
}
