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

}  // namespace role_templates
