// MODS genre terms implied by the coded values of the 008 and, for maps, the 007 fields.
#include <array>

#include "marc/utf8_marc_record_class.h"

namespace {

struct GenreTerm {
  char Code;
  std::string_view Term;
};

// Nature of contents (books and continuing resources, 008/24-27); j only for books.
constexpr std::array<GenreTerm, 22> kNatureOfContents = {{
    {'a', "abstract or summary"}, {'b', "bibliography"},
    {'c', "catalog"},             {'d', "dictionary"},
    {'e', "encyclopedia"},        {'f', "handbook"},
    {'g', "legal article"},       {'i', "index"},
    {'j', "patent"},              {'k', "discography"},
    {'l', "legislation"},         {'m', "theses"},
    {'n', "survey of literature"}, {'o', "review"},
    {'p', "programmed text"},     {'q', "filmography"},
    {'r', "directory"},           {'s', "statistics"},
    {'t', "technical report"},    {'v', "legal case and case notes"},
    {'w', "law report or digest"}, {'z', "treaty"},
}};

// Literary form (books, 008/33).
constexpr std::array<GenreTerm, 10> kLiteraryForm = {{
    {'1', "fiction"}, {'c', "comic strip"}, {'d', "drama"},  {'e', "essay"},  {'f', "novel"},
    {'h', "humor, satire"}, {'i', "letter"}, {'j', "short story"}, {'p', "poetry"}, {'s', "speech"},
}};

// Type of continuing resource (008/21).
constexpr std::array<GenreTerm, 6> kContinuingResource = {{
    {'d', "database"}, {'l', "looseleaf"}, {'m', "series"}, {'n', "newspaper"}, {'p', "periodical"}, {'w', "web site"},
}};

// Literary text of sound recordings (008/30-31); k comes before i.
constexpr std::array<GenreTerm, 17> kLiteraryText = {{
    {'a', "autobiography"}, {'b', "biography"}, {'c', "conference publication"},
    {'d', "drama"},         {'e', "essay"},     {'f', "fiction"},
    {'g', "reporting"},     {'h', "history"},   {'k', "humor, satire"},
    {'i', "instruction"},   {'j', "language instruction"}, {'m', "memoir"},
    {'o', "folktale"},      {'p', "poetry"},    {'r', "rehearsal"},
    {'s', "speech"},        {'t', "interview"},
}};

// Cartographic type (maps, 008/25).
constexpr std::array<GenreTerm, 5> kCartographic = {{
    {'a', "map"}, {'b', "map"}, {'c', "map"}, {'d', "globe"}, {'e', "atlas"},
}};

// Type of visual material (008/33).
constexpr std::array<GenreTerm, 18> kVisualMaterial = {{
    {'a', "art original"}, {'b', "kit/graphic"}, {'c', "art reproduction"}, {'d', "diorama"},
    {'f', "filmstrip"},    {'i', "picture"},     {'k', "graphic"},          {'l', "technical drawing"},
    {'m', "motion picture"}, {'n', "chart"},     {'o', "flash card"},       {'p', "microscope slide"},
    {'q', "model"},        {'r', "realia"},      {'s', "slide"},            {'t', "transparency"},
    {'v', "videorecording"}, {'w', "toy"},
}};

// Type of computer file (008/26).
constexpr std::array<GenreTerm, 5> kComputerFile = {{
    {'a', "numeric data"}, {'e', "database"}, {'f', "font"}, {'g', "game"}, {'h', "sound"},
}};

struct MapGenre007 {
  std::string_view Start;
  std::string_view Term;
};

constexpr std::array<MapGenre007, 4> kMap007 = {{
    {"ad", "atlas"}, {"aj", "map"}, {"aq", "model"}, {"ar", "remote sensing image"},
}};

template <std::size_t N>
std::string_view termOf(const std::array<GenreTerm, N>& table, const std::string& value) {
  if (value.size() != 1) return {};
  for (const GenreTerm& t : table)
    if (t.Code == value[0]) return t.Term;
  return {};
}

}  // namespace

std::string Utf8MarcRecordClass::XmlRecordOutGenreSection(std::string& sOut, const std::string& sPrefix) {
  auto genre = [&](std::string_view term) {
    if (term.empty()) return;
    sOut += sPrefix;
    sOut += "<genre authority=" + AddQuotes("marcgt") + ">";
    sOut += term;
    sOut += "</genre>";
  };
  // One element for each code of the table that occurs in the span.
  auto contained = [&](const auto& table, const std::string& span, bool withPatent) {
    for (const GenreTerm& t : table) {
      if (!withPatent && t.Code == 'j') continue;
      if (span.find(t.Code) != std::string::npos) genre(t.Term);
    }
  };
  const std::string format = MarcRecordFormat();
  if (format == "B") {
    contained(kNatureOfContents, Get008Value(24, 4), true);
    if (Get008Value(29, 1) == "1") genre("conference publication");
    if (Get008Value(30, 1) == "1") genre("festschrift");
    genre(termOf(kLiteraryForm, Get008Value(33, 1)));
    const std::string biography = Get008Value(34, 1);
    if (biography.size() == 1 && std::string_view("abcd").find(biography[0]) != std::string_view::npos)
      genre("biography");
  } else if (format == "S") {
    genre(termOf(kContinuingResource, Get008Value(21, 1)));
    contained(kNatureOfContents, Get008Value(24, 4), false);
    if (Get008Value(29, 1) == "1") genre("conference publication");
  } else if (format == "M") {
    contained(kLiteraryText, Get008Value(30, 2), true);
  } else if (format == "P") {
    const std::string_view term = termOf(kCartographic, Get008Value(25, 1));
    if (!term.empty()) {
      genre(term);
    } else {
      for (bool found = FldFindFirst("007", ""); found; found = FldFindNext("007", "")) {
        const std::string start = FldText().substr(0, 2);
        for (const MapGenre007& m : kMap007)
          if (m.Start == start) genre(m.Term);
      }
    }
  } else if (format == "F") {
    genre(termOf(kVisualMaterial, Get008Value(33, 1)));
  } else if (format == "D") {
    genre(termOf(kComputerFile, Get008Value(26, 1)));
  }
  return sOut;
}
