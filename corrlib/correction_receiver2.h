#pragma once
// Module CorrectionReceiver2: the operations on the thread's request state that the class and
// the engines share (log, settings lists, geographic-form answers, captions, patterns).

#include <cstdint>
#include <string>
#include <string_view>

#include "corrlib/correction_request_state.h"

namespace CorrectionReceiver2 {

inline constexpr std::string_view kErrorSource = "Fendrix DLL";
// The answer a look-up records for a form it meets for the first time.
inline constexpr std::string_view kNoAnswer = "NOPE";
inline constexpr std::string_view kSettingsFile = "PlessaDLL.INI";

// ---- Change log (correction_receiver2_log.cpp) ----
void AppendLogEntry(const std::string& oldTag, const std::string& oldIndicators, const std::string& oldField,
                    const std::string& newTag, const std::string& newIndicators, const std::string& newField);
// The same at the 0-based position: the entries from there on move up by one.
void InsertLogEntry(std::int16_t position, const std::string& oldTag, const std::string& oldIndicators,
                    const std::string& oldField, const std::string& newTag, const std::string& newIndicators,
                    const std::string& newField);

// ---- First-order subdivisions and geographic-form answers (correction_receiver2_settings.cpp) ----
void LoadFirstOrderSubdivisions();
bool IsFirstOrderSubdivision(const std::string& text);
bool FindIndirectForm(std::string& text);
bool FindDirectForm(std::string& text, const std::string& secondPart);
// An answer as stored: a leading delimiter and the code after it dropped, blanks trimmed.
std::string PreparedAnswer(const std::string& answer);

// ---- Volume captions (correction_receiver2_captions.cpp) ----
void ParseCaption(CaptionPatternList& list, const std::string& caption);
// The volume-caption pairs applied to a caption text of the record; false when a pair applied
// has no form in the call's set (the caller marks the call unfit where it writes the text).
bool ApplyCaptionEquivalents(std::string& text);

// ---- Series numbering (correction_receiver2_series.cpp) ----
// A $v in the old volume caption's form rewritten in the new caption's form.
void RenumberSeriesVolume(const std::string& tag, std::string& field);

// ---- Carry-over patterns (correction_receiver2_patterns.cpp) ----
void ParseCarryOverPattern(const std::string& pattern, PatternTokenList& tokens);
// An extension rule's field and what is read from it (text, carry-over pattern, last code),
// noted as given under the CharacterSet in force (correction_receiver2_lists.cpp).
void SetExtensionField(MultipleExtension& rule, const std::string& field);

// ---- Punctuation and subfield coding of rewritten fields (correction_receiver2_punctuation.cpp) ----
// The heading with the punctuation its first appended subfield asks for, then that subfield
// (code and rest); rest is emptied. With an empty rest a 1XX/6XX/7XX/8XX heading gets its full
// stop (not in name/title mode).
std::string AppendRestWithPunctuation(const std::string& tag, const std::string& heading, std::string& rest,
                                      const std::string& code, bool nameTitle, bool seriesField);
// Removes the subfields whose codes are listed (a title's $n stays, a title's $k goes) and what
// precedes the first $a (else $k); the removed codes go in front of removedCodes, removedKey
// gets the delimiter and comparison form of the leftmost removed subfield.
void SplitOffListedSubfields(std::string& field, const std::string& codes, std::string& removedCodes,
                             std::string& removedKey);
// With PreserveVXCodingDuringChange, the old heading's $v/$x coding put back into the new text.
std::string RestoreVXCoding(const std::string& oldText, const std::string& newText);

}  // namespace CorrectionReceiver2
