#pragma once
// Constants shared by the sources of RulexClassUtf8.

#include <exception>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace rulex {

inline constexpr std::string_view kSource = "Rulex";
inline constexpr std::string_view kSettingsFile = "RULEX.INI";
inline constexpr std::string_view kDateCharacters = "0123456789u";
inline constexpr char kDelimiter = '\x1F';
inline constexpr char kEndOfField = '\x1E';
inline constexpr char kEndOfRecord = '\x1D';

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }
// Whether the format is one of the format letters.
inline bool fits(const std::string& formats, const std::string& format) {
  return format.size() == 1 && formats.find(format[0]) != std::string::npos;
}
// The text of a caught error, as a message box shows it.
inline std::string errorText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const platform::Error*>(&e)) return error->description();
  return e.what();
}

}  // namespace rulex
