#pragma once
// The rule store of the validation object: test and force rules of the rule files, grouped by
// the tag of their primary spec, with identical primary specs held once. Every array is used
// from index 1 (entry 0 is unused); counts and bounds are 16-bit.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "validate/validation/tag_number.h"

// One match spec of a rule, parsed once when the rules are read.
struct MatchSpec {
  std::string Tag;          // first three characters of the word or of a special test's parameter
  std::string sfc = "  ";   // delimiter + code for kinds -2, -4, -6; two blanks otherwise
  std::int16_t type = 0;    // -1 field, -2 subfield present, -3 positions, -4 value, -5 indicator,
                            // -6 normalized value, N > 0 special test N
  std::int16_t start = 0;   // -3: first position (from 1); -5: indicator number
  std::int16_t length = 0;  // -3: number of positions
  std::int16_t tf = 0;      // -1 negated
  std::int16_t digest = 0;  // parse state kept by the special-test bridge
  std::string code;         // value (normalized for -6) or the special test's parameter
  std::int16_t compare = 0; // -4, -6: 0 equal, 1 begins with, 2 ends with, 3 contains
};

inline bool SamePrimarySpec(const MatchSpec& x, const MatchSpec& y) {
  return x.Tag == y.Tag && x.type == y.type && x.start == y.start && x.length == y.length && x.tf == y.tf &&
         x.code == y.code && x.sfc == y.sfc && x.compare == y.compare;
}

// A text that two specs share exactly when SamePrimarySpec holds for them.
inline std::string PrimarySpecKey(const MatchSpec& x) {
  std::string key;
  for (const std::string* text : {&x.Tag, &x.sfc, &x.code}) {
    key += std::to_string(text->size());
    key += ':';
    key += *text;
  }
  for (const std::int16_t n : {x.type, x.start, x.length, x.tf, x.compare}) {
    key += std::to_string(n);
    key += ',';
  }
  return key;
}

// One rule line.
struct ValidationRule {
  std::int16_t RLast = 0;
  std::int16_t ALast = 0;
  std::int16_t Rif = -1;  // -1 AND, 0 OR
  std::int16_t Aif = -1;
  std::int16_t rule = 0;
  std::int16_t ECode1 = 0, ECode2 = 0;
  std::int16_t FCode1 = 0, FCode2 = 0;
  std::string Formats;  // at most 9 letters
  std::string Marker;   // "T" or "F"
  std::string EText;
  std::string FText;
  std::string op;
  std::vector<MatchSpec> Actions;      // 1..ALast
  std::vector<MatchSpec> Refinements;  // 1..RLast
};

// One distinct primary spec with the rules that begin with it.
struct PrimaryTest {
  std::int16_t Last = 0;
  std::int16_t Max = 0;
  std::string Formats;
  MatchSpec TPrimary;
  std::vector<ValidationRule> Individuals = std::vector<ValidationRule>(1);
};

// The rules whose primary spec has one tag.
struct RuleGroup {
  std::string Tag;  // three characters, blank-padded
  std::string Formats;
  std::int16_t Last = 0;
  std::int16_t Max = 0;
  std::vector<PrimaryTest> Tests = std::vector<PrimaryTest>(1);
  std::unordered_map<std::string, std::int16_t> TestOfSpec;  // PrimarySpecKey -> index in Tests
};

// A primary test whose spec is a negated field spec (the field is absent).
struct NotTestRef {
  std::string Tag = "   ";
  std::int16_t Group = 0;
  std::int16_t Test = 0;
};

struct RuleSet {
  std::vector<RuleGroup> a = std::vector<RuleGroup>(1);
  std::int16_t iLast = 0;
  std::int16_t iMax = 0;
  std::vector<NotTestRef> aNot = std::vector<NotTestRef>(1);
  std::int16_t iNotLast = 0;
  std::int16_t iNotMax = 0;
  std::string sTagList;  // "*245*100*"; empty when no tag was added
};

// aaTEST and aaFORCE hold one set per record kind, in this order.
inline constexpr std::size_t kAuthorityRules = 0;
inline constexpr std::size_t kBibliographicRules = 1;
inline constexpr std::size_t kHoldingsRules = 2;
using RuleStore = std::array<RuleSet, 3>;

// The set of a record format: "A" authority, "H" holdings, any other bibliographic.
inline std::size_t RuleSetIndex(std::string_view format) {
  return format == "A" ? kAuthorityRules : format == "H" ? kHoldingsRules : kBibliographicRules;
}

// One field that the evaluation of a rule has touched; entry 1 is the primary field.
struct FieldInvolved {
  std::string Tag;  // "000" for the leader; empty for a subfield-value entry or a placeholder
  std::int32_t FieldPointer = 0;
  std::string Indicators;
  std::int16_t Changed = 0;  // 0 unchanged, 1 write back, 2 delete
  std::string Text;
};

// list.find(tag) for the tags of the fields met, kept by three-digit tag while the list stays
// the same; other tags are looked for each time.
class TagListPositions {
 public:
  TagListPositions() { known_.fill(kUnknown); }
  // The list the positions are of: those kept go when it differs from the last one.
  void Use(std::string_view list) {
    if (list == list_) return;
    list_.assign(list);
    known_.fill(kUnknown);
  }
  std::size_t Find(std::string_view tag) {
    if (tag.size() != 3 || !isDigit(tag[0]) || !isDigit(tag[1]) || !isDigit(tag[2]))
      return std::string_view(list_).find(tag);
    std::size_t& at = known_[static_cast<std::size_t>((tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0'))];
    if (at == kUnknown) at = std::string_view(list_).find(tag);
    return at;
  }

 private:
  static constexpr std::size_t kUnknown = std::string_view::npos - 1;
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  std::string list_;
  std::array<std::size_t, 1000> known_;
};

// ---- Field index of the rule passes ----

class Utf8MarcRecordClass;

namespace rules {

// Which three-digit tags a walk's test takes, worked out once from the test; a tag of another
// form is put to the test itself.
class TagSelection {
 public:
  template <typename Select>
  explicit TagSelection(Select& select) {
    std::string tag(3, '0');
    for (int n = 0; n < 1000; ++n) {
      tag[0] = static_cast<char>('0' + n / 100);
      tag[1] = static_cast<char>('0' + n / 10 % 10);
      tag[2] = static_cast<char>('0' + n % 10);
      taken_[static_cast<std::size_t>(n)] = select(tag);
    }
  }
  bool Takes(int number) const { return taken_[static_cast<std::size_t>(number)]; }

 private:
  std::array<bool, 1000> taken_{};
};

// The selections of the walks of a run, by the walk's kind and the text its test is made from
// (texts of the rule files, so they stay few); a selection stays where it is for the run.
class TagSelections {
 public:
  enum Kind : std::size_t { kSpecTag, kRuleTags, kDuplicateTags, kScript, kWrapped, kCounted, kRange, kKinds };
  template <typename Select>
  const TagSelection& Of(Kind kind, std::string_view text, Select& select) {
    auto& kept = kept_[kind];
    auto at = kept.find(text);
    if (at != kept.end()) return at->second;
    return kept.emplace(std::string(text), TagSelection(select)).first->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::array<std::unordered_map<std::string, TagSelection, Hash, std::equal_to<>>, kKinds> kept_;
};

// The live fields of a record in the order a LiveFieldWalk visits them, each with its tag's
// number, and the last index such a walk stands on. It holds while no field is added, deleted,
// retagged or relinked.
class RecordFieldIndex {
 public:
  struct Entry {
    std::int16_t Index = 0;
    std::int16_t Tag = -1;  // validation::tagNumber
  };
  // Takes the record's fields; false (and not ready) when the walk runs past as many fields as
  // the record holds.
  bool Take(const Utf8MarcRecordClass& record);
  bool Ready() const { return ready_; }
  void Drop() { ready_ = false; }
  const Entry* begin() const { return live_.data(); }
  const Entry* end() const { return live_.data() + count_; }
  std::int16_t LastVisited() const { return lastVisited_; }

 private:
  std::vector<Entry> live_;  // the first count_ entries; the room is kept across records
  std::size_t count_ = 0;
  std::int16_t lastVisited_ = -1;
  bool ready_ = false;
};

}  // namespace rules
