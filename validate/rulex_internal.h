#pragma once
// Constants shared by the sources of RulexClassUtf8.

#include <string_view>

namespace rulex {

inline constexpr std::string_view kSource = "Rulex";
inline constexpr std::string_view kSettingsFile = "RULEX.INI";
inline constexpr std::string_view kDateCharacters = "0123456789u";
inline constexpr char kDelimiter = '\x1F';
inline constexpr char kEndOfField = '\x1E';
inline constexpr char kEndOfRecord = '\x1D';

}  // namespace rulex
