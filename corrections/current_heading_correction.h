#pragma once
// The group correction of the current heading: from the verification codes of the context's
// current heading it answers that the heading needs nothing (2), asks the correction library to
// rewrite the run's record from the heading's authority record, or runs the group's tables.
// Answers 0 not corrected, 1 the run's record object changed, 2 no correction needed.

#include <cstdint>

#include "corrections/group_run_context.h"

namespace TamberMyCode {

// Errors of the record objects, the reader or the correction object pass to the caller.
std::int16_t CorrectCurrentHeading(GroupRunContext& run);

}  // namespace TamberMyCode

namespace group_requests {

// The three library requests; each answers 0 when it sent nothing or the library did not answer
// 0. On 0 the rewritten record is loaded back into the run's record object and `reloaded` set.
// The subdivision request answers 1 then, and its recode fallback (authority record without a
// 1XX) 1 or 2.
std::int16_t SubdivisionRequest(GroupRunContext& run, bool& reloaded);
std::int16_t LastSubfieldRequest(GroupRunContext& run, bool& reloaded);
std::int16_t HeadingRequest(GroupRunContext& run, bool& reloaded);

}  // namespace group_requests
