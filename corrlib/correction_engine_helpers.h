#pragma once
// The engine module's shared steps: the thesaurus test of a candidate field and the field
// helpers of the rewriting engines. They work on the thread's request state and its record
// object.

#include <string>

namespace CorrectionEngine {

// Whether a field has the tag indicators and thesaurus of the current pass; may set
// OldGenreSource and, for 810/811, the second pass indicator to "X".
bool FieldFitsRequestThesaurus(const std::string& tag, const std::string& indicators, const std::string& text);

// A series numbering in $n/$p (and $v) pieces of the rest as one $v text; nextCode becomes "v".
std::string NumberingToVolume(std::string& nextCode, const std::string& rest);

// Whether a field with these values is in the record already (comparison forms; the first
// indicator never counts, the second only for 6XX); the field cursor is kept.
bool FieldAlreadyPresent(const std::string& tag, const std::string& indicators, const std::string& text);

// Match indicators (blanks and the nonfiling position made "X") and, for format "A", the text
// without its nonfiling characters.
void HeadingMatchForm(const std::string& format, const std::string& tag, std::string& matchIndicators,
                      const std::string& indicators, std::string& text);

// Fills the "*" slots of the text with held subfields; the held text is emptied.
void FillHeldSubfieldSlots(std::string& text, std::string& held);

// Takes the $0 and $1 subfields out of the rest of a field (its first subfield's code and the
// text from there on); the code becomes " " when nothing is left.
void DropIdentifiers(std::string& restCode, std::string& restText);

// Where the run of control subfields ($0-$6, $8) that ends the text begins; npos without one.
std::size_t TrailingControlStart(const std::string& text);

// The text with a full stop after a final letter or digit (before the trailing control
// subfields).
std::string EnsureTerminalPeriod(const std::string& text);

}  // namespace CorrectionEngine
