#pragma once
// The authority look-up of the group correction: how many authority records the database links
// to a heading and carry it in a field of the given tags.

#include <cstdint>
#include <string>

#include "corrections/group_run_context.h"

namespace TamberMyCode {

// The number of distinct authority records reached from the heading's HEADING rows (those with
// references) that hold a field of the tag list (FldFindNext form: "4" is every 4XX) whose
// normalized form equals the heading's search form (delimiters removed, normalized, trimmed).
// Each record examined is loaded into the context's shared record object; the context keeps the
// two result sets for later calls. Errors of the reader or the record object pass through.
std::int16_t FindAuthorityForHeading(GroupRunContext& run, std::string tagList, std::string heading);

}  // namespace TamberMyCode
