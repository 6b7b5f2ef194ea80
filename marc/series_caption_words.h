#pragma once
// Word lists of the filing forms of series numbers. Each list is a blank-delimited string that
// begins and ends with a blank; a word belongs to a list when " WORD " occurs in it. In the
// starred lists a plain word stands for the first starred word after it.
#include <array>
#include <string_view>

namespace series_caption_words {

// Caption words, in five alphabetical lists (A-C, D-G, H-M, N-R, S-Z).
extern const std::array<std::string_view, 5> kCaptionWordLists;
// Single caption letters that close the caption word list.
extern const std::string_view kCaptionLetters;
extern const std::string_view kSeriesWords;
extern const std::string_view kNewSeriesWords;
extern const std::string_view kHorsSeriesWords;
extern const std::string_view kNewSeriesInitialisms;
extern const std::string_view kChapterWords;
extern const std::string_view kEastAsianOrdinalPrefixes;
extern const std::string_view kCounterWords;
// Starred list of book, command, congress and supplement words.
extern const std::string_view kBookWords;
// The ten starred strings that make the caption abbreviation table, in order.
extern const std::array<std::string_view, 10> kCaptionAbbreviations;
// Words next to which an ordinal suffix is cut, besides the series words.
extern const std::string_view kOrdinalContextWords;
// Words left out of significant initials.
extern const std::string_view kTitleStopWords;
// Articles left out of the initials of the article stage.
extern const std::string_view kTitleArticles;
// Letters of Roman numerals.
extern const std::string_view kRomanLetters;

}  // namespace series_caption_words
