#pragma once
// Built-in tables of the correction library: request thesauri, second indicator to source
// word, nonfiling indicator of title tags, and the search tags of an old tag.

#include <cstdint>
#include <string>
#include <string_view>

namespace CorrectionReceiver2 {

// A row of the request-thesaurus table, selected by a subject-system code's first character.
struct RequestThesaurus {
  std::string_view Indicator;    // "0" to "7", or "X" for any indicator
  std::string_view Source;       // source code of the $2 form ("aat", "sears"), or empty
  std::string_view GenreSource;  // genre source word of an old X55 heading, or empty
};
RequestThesaurus RequestThesaurusOf(std::string_view code);

// Source word of a subject field's second indicator ("0" lcsh ... "6" rvm); "" for others.
std::string_view SourceWordOfIndicator(std::string_view indicator);

// Which indicator (1 or 2) of a title tag counts nonfiling characters, for kind "A"
// (authority) or "B" (bibliographic); 0 when none.
std::int16_t NonfilingIndicatorPosition(std::string_view kind, std::string_view tag);

// The search-tag list of an old tag (no 651-only or series adjustment).
struct SearchTagSwitches {
  bool SubjectFieldsOnly = false;
  bool NonSubjectsOnly = false;
  bool TreatFormGenreAsTopical = false;
  bool ChangeOnly651s = false;
};
std::string SearchTagsOf(std::string_view oldTag, bool bibliographic, const SearchTagSwitches& switches);

}  // namespace CorrectionReceiver2
