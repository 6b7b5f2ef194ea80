// Series statement parts for the traced series search.

#include "verify/series_statement.h"

namespace series_statement {

Parts SplitSeriesStatement(std::string_view statement, std::string_view delimiter) {
  Parts parts;
  std::string text(statement);
  const std::string v = std::string(delimiter) + "v";
  if (const std::size_t at = text.find(v); at != std::string::npos) {
    const std::size_t from = at + v.size();
    const std::size_t end = text.find(delimiter, from);
    parts.Numbering = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    text.erase(at);
  }
  const std::size_t skip = delimiter.size() + 1;
  text = text.size() > skip ? text.substr(skip) : std::string();
  if (const std::size_t at = text.find(delimiter); at != std::string::npos) text.erase(at);
  std::size_t cut = text.find(" /");
  if (cut == std::string::npos) cut = text.find(" :");
  if (cut != std::string::npos) {
    parts.Responsibility = text.substr(cut + 1);
    text.erase(cut);
  }
  parts.Statement = std::string(delimiter) + "a" + text;
  return parts;
}

std::string CongressionalSeriesTitle(const std::string& title, const std::string& responsibility) {
  auto has = [&responsibility](std::string_view word) { return responsibility.find(word) != std::string::npos; };
  if (!has("SESSION") || !has("CONGRESS")) return title;
  if (title == "HOUSE DOCUMENT") return "HOUSE DOCUMENT UNITED STATES CONGRESS HOUSE";
  if (title == "SENATE DOCUMENT") return "SENATE DOCUMENT UNITED STATES CONGRESS SENATE";
  if (title == "REPORT" || title == "REPT") {
    if (has("HOUSE")) return "UNITED STATES CONGRESS HOUSE REPORT";
    if (has("SENATE")) return "UNITED STATES CONGRESS SENATE REPORT";
  }
  return title;
}

std::string_view ConjunctionForLanguage(std::string_view language) {
  if (language == "fre") return "ET";
  if (language == "ger") return "UND";
  if (language == "spa") return "Y";
  if (language == "ita") return "E";
  return "AND";
}

}  // namespace series_statement
