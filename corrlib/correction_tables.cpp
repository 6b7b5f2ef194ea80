#include "corrlib/correction_tables.h"

#include <array>

namespace CorrectionReceiver2 {
namespace {

struct ThesaurusRow {
  char Code;
  RequestThesaurus Row;
};
constexpr std::array<ThesaurusRow, 10> kRequestThesauri = {{
    {'a', {"0", "", "lcsh"}},
    {'b', {"1", "", "lcshac"}},
    {'c', {"2", "", "mesh"}},
    {'d', {"3", "", "nal"}},
    {'k', {"5", "", "cash"}},
    {'n', {"0", "", ""}},
    {'r', {"7", "aat", ""}},
    {'s', {"7", "sears", ""}},
    {'v', {"6", "", "rvm"}},
    {'z', {"7", "", ""}},
}};
constexpr RequestThesaurus kAnyThesaurus = {"X", "", ""};

constexpr std::array<std::pair<char, std::string_view>, 6> kIndicatorSources = {{
    {'0', "lcsh"}, {'1', "lcshac"}, {'2', "mesh"}, {'3', "nal"}, {'5', "cash"}, {'6', "rvm"}}};

struct NonfilingRow {
  std::string_view Kind;
  std::string_view Tags;
  std::int16_t Position;
};
constexpr std::array<NonfilingRow, 3> kNonfilingIndicators = {{
    {"A", "130 430 530", 2},
    {"B", "130 630 730 740", 1},
    {"B", "240 242 243 245 440 830 840", 2},
}};

// One row of the search-tag table. The "650 655" lists of form/genre headings treated as
// topical are written "650" with the genre flag of their columns.
struct SearchTagRow {
  std::string_view OldTags;
  std::string_view SubjectsOnly;
  std::string_view NonSubjectsOnly;
  std::string_view Neither;
  std::string_view Authority;
  bool GenreBibliographic;
  bool GenreAuthority;
};
constexpr std::string_view kAllSubjects = "600 610 611 630 650 651";
constexpr std::array<SearchTagRow, 22> kSearchTags = {{
    {"100 400 X00", "600", "100 400 700 800", "100 400 600 700 800", "100 400 500", false, false},
    {"X10", "610 611", "110 111 410 411 710 711 810 811", "110 111 410 411 610 611 710 711 810 811", "110 410 510",
     false, false},
    {"110 410", "610", "110 410 710 810", "110 410 610 710 810", "110 410 510", false, false},
    {"111 411 X11", "611", "111 411 711 811", "111 411 611 711 811", "111 411 511", false, false},
    {"130 430 X30", "630", "130 440 730", "130 440 630 730", "130 430 530", false, false},
    {"150 450 X50", "650", "650", "650", "150 450 550", true, false},
    {"151 451 X51", "651", "651", "651", "151 451 551", false, false},
    {"455", "655", "655", "655", "155 455 555", false, false},
    {"440", "440", "440", "440", "440", false, false},
    {"X80 X81 X82 X85 480 481 482 485", kAllSubjects, kAllSubjects, kAllSubjects, kAllSubjects, false, false},
    {"600", "600", "600", "600", "600", false, false},
    {"610", "610", "610", "610", "610", false, false},
    {"611", "611", "611", "611", "611", false, false},
    {"630", "630", "630", "630", "630", false, false},
    {"650", "650", "650", "650", "650", true, true},
    {"651", "651", "651", "651", "651", false, false},
    {"655", "655", "655", "655", "655", false, false},
    {"680 681 682 685", kAllSubjects, kAllSubjects, kAllSubjects, kAllSubjects, false, false},
    {"800", "800", "800", "800", "800", false, false},
    {"810", "810", "810", "810", "810", false, false},
    {"811", "811", "811", "811", "811", false, false},
    {"830", "830", "830", "830", "830", false, false},
}};

// Whether the blank-separated list holds the word exactly.
bool listHolds(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace

RequestThesaurus RequestThesaurusOf(std::string_view code) {
  if (code.empty()) return kAnyThesaurus;
  for (const ThesaurusRow& r : kRequestThesauri)
    if (r.Code == code.front()) return r.Row;
  return kAnyThesaurus;
}

std::string_view SourceWordOfIndicator(std::string_view indicator) {
  if (indicator.size() != 1) return {};
  for (const auto& [c, word] : kIndicatorSources)
    if (c == indicator.front()) return word;
  return {};
}

std::int16_t NonfilingIndicatorPosition(std::string_view kind, std::string_view tag) {
  for (const NonfilingRow& r : kNonfilingIndicators)
    if (r.Kind == kind && tag.size() == 3 && listHolds(r.Tags, tag)) return r.Position;
  return 0;
}

std::string SearchTagsOf(std::string_view oldTag, bool bibliographic, const SearchTagSwitches& switches) {
  if (switches.ChangeOnly651s) return "651";
  for (const SearchTagRow& r : kSearchTags) {
    if (oldTag.empty() || !listHolds(r.OldTags, oldTag)) continue;
    std::string_view list;
    bool genre;
    if (!bibliographic) {
      list = r.Authority;
      genre = r.GenreAuthority;
    } else {
      list = switches.SubjectFieldsOnly ? r.SubjectsOnly : switches.NonSubjectsOnly ? r.NonSubjectsOnly : r.Neither;
      genre = r.GenreBibliographic;
    }
    std::string tags(list);
    if (genre && switches.TreatFormGenreAsTopical) tags += " 655";
    return tags;
  }
  return {};
}

}  // namespace CorrectionReceiver2
