#pragma once
// The main window's own keys of the program settings file: [File], [Booleans] DefaultTrue and
// [Criteria], written from its controls and read back into them.

#include <string>

class ProgramState;
struct ProgramSettings;
class frmTamberMain;

namespace TamberMyCode {

// Writes source type, file name (not for the criteria tab), record type, the eight switches and
// the criteria; sets the record's file name and record type. A file that cannot be written is
// said in a message box (false); the choices then hold for this session only.
bool SaveRunSettings(ProgramState& program, frmTamberMain& form);

// Fills the window from the same keys: the tab of the saved source, the saved file name in that
// source's box (none for the criteria); a changed check box runs its Click handler, a date goes
// in through its up-downs (a stored date outside the valid values is clamped to them).
void LoadRunSettings(ProgramState& program, frmTamberMain& form);

// What the window says when it opens about a [Criteria] date of the settings file that names no
// date: the refusal with its key and the date shown in its place, one line each; "" when none
// is left (both are dates, or the operator has set them since).
std::string CriteriaDateNotice(const ProgramSettings& settings);

}  // namespace TamberMyCode
