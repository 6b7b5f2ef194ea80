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

// ---- First-order subdivisions and geographic-form answers (correction_receiver2_settings.cpp) ----
void LoadFirstOrderSubdivisions();
bool IsFirstOrderSubdivision(const std::string& text);
bool FindIndirectForm(std::string& text);
bool FindDirectForm(std::string& text, const std::string& secondPart);
// An answer as stored: a leading delimiter and the code after it dropped, blanks trimmed.
std::string PreparedAnswer(const std::string& answer);

// ---- Volume captions (correction_receiver2_captions.cpp) ----
void ParseCaption(CaptionPatternList& list, const std::string& caption);
void ApplyCaptionEquivalents(std::string& text);

// ---- Carry-over patterns (correction_receiver2_patterns.cpp) ----
void ParseCarryOverPattern(const std::string& pattern, PatternTokenList& tokens);

}  // namespace CorrectionReceiver2
