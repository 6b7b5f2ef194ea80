#pragma once
// The parts of a series statement (a 490 rewritten as delimiter "a" + title [" ; " + delimiter
// "v" + numbering]) that the search for a traced series authority record uses.

#include <string>
#include <string_view>

namespace series_statement {

struct Parts {
  std::string Statement;       // delimiter "a" + the title, without numbering or responsibility
  std::string Numbering;       // the $v text
  std::string Responsibility;  // from the "/" or ":" on, not normalized; "" when none
};

Parts SplitSeriesStatement(std::string_view statement, std::string_view delimiter);

// The title searched for the congressional document and report series, from the normalized
// title and responsibility text; the title itself otherwise.
std::string CongressionalSeriesTitle(const std::string& title, const std::string& responsibility);

// The conjunction that replaces "&" for the record's language (008/35-37).
std::string_view ConjunctionForLanguage(std::string_view language);

}  // namespace series_statement
