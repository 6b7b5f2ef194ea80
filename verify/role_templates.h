#pragma once
// Subfield role templates of the tag families: 4-character role codes (subfield code, join mark,
// class letter, search mark) that say how each subfield takes part in a heading.

#include <string>
#include <string_view>

namespace role_templates {

// The subject subdivision roles appended after a family's roles.
inline constexpr std::string_view kSubdivisionRoles = "v-syx-syy-xyz-sy";

// The template of the tag: the authority or bibliographic family, the name/title variant, with
// the subdivision roles when asked (or always, for the families that always take them); "" for
// a tag without a template.
std::string TemplateForTag(std::string_view tag, bool withSubdivisions, bool nameTitle, bool authority);

// One step of a walk over the subfields of a field text: when rest begins with the delimiter,
// takes that subfield off rest and gives its code ('\0' after a final delimiter) and its trimmed
// text; false (rest untouched) at the end or when rest does not begin with the delimiter.
bool NextSubfield(std::string_view& rest, std::string_view delimiter, char& code, std::string& value);

}  // namespace role_templates
