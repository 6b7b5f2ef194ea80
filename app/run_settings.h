#pragma once
// The main window's own keys of the program settings file: [File], [Booleans] DefaultTrue and
// [Criteria], written from its controls and read back into them.

class ProgramState;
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

}  // namespace TamberMyCode
