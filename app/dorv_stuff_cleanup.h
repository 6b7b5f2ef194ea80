#pragma once
// The batch correction request of the bibliographic results window ("C&hange"): each selected
// heading line becomes a request to the program's correction object, applied to the record whose
// results the window shows; a changed record goes to the group's write-back hooks. Also the
// request's two helpers: the count of authority records that carry a heading as a reference and
// the rewrite of place qualifiers ($c) of corporate and meeting names.

#include <cstdint>
#include <string>

#include "platform/controls.h"

class ResultWindows;
class TolbinerClass7;
class Utf8MarcRecordClass;

namespace DorvStuffCleanup {

// The reference count's two result sets (0: the reader opens one on first use and keeps its
// number here), kept from one request to the next.
struct ReferenceSets {
  std::int16_t headings = 0;
  std::int16_t authorities = 0;
};

// Kind: the window's kind letter (only "B" is accepted); the request writes its progress and
// outcome into the status line. Errors of the reader, the record objects and the correction
// object end the request with a message in the status line and nothing written back.
void SubmitCorrectionRequests(ResultWindows& module, const std::string& kind, platform::EditBox& statusLine);

// The number of distinct authority records holding a 4XX whose subfields (but $w and the
// numeric ones), in their stored normalized forms joined by blanks, equal the heading exactly.
// Each record examined is loaded into `shared`. Tag is not used. Reader errors pass through.
std::int16_t CountAuthoritiesWithReference(TolbinerClass7& reader, Utf8MarcRecordClass& shared, ReferenceSets& sets,
                                           const std::string& tag, const std::string& heading);

// Rewrites the first $c of each 110 111 410 411 610 611 710 711 810 811 field (after the
// first field) whose normalized form is that of the old heading (without its first delimiter
// and code) to the qualifier form of the new place ("Paris (France)" becomes "Paris, France"),
// keeping the $c's own leading and trailing punctuation. The record is loaded into `shared`;
// True (and the record rebuilt from it) when a $c was replaced. A place holding " :" changes
// nothing.
bool RewriteQualifierSubfield(Utf8MarcRecordClass& shared, const std::string& oldHeading, const std::string& newPlace,
                              std::string& record);

}  // namespace DorvStuffCleanup
