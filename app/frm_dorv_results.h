#pragma once
// frmDorvResults: the results window of one record (three instances: authority "A",
// bibliographic "B", holdings "H", told apart by the hidden label lblType). Its heading list
// belongs line for line to the kind's result table; its actions hand their arguments to the
// group hooks (app/group_hooks.h).

#include <array>
#include <cstdint>
#include <string>

#include "platform/controls.h"

class ResultWindows;
class Utf8MarcRecordClass;
struct ResultLineEntry;

class frmDorvResults {
 public:
  explicit frmDorvResults(ResultWindows& module);

  // ---- The window and its controls
  platform::FormState Form;
  platform::ControlState lblType, lblToTurnOffStuff, lblSecret, lblRecordHolder;  // hidden labels
  platform::ListControl lstDorv;   // heading lines, extended multiple selection
  platform::ListControl lstValid;  // validation messages, extended multiple selection
  platform::EditBox StatusBar1;    // the status line
  std::array<platform::ControlState, 14> Command1;

  // ---- Events
  void Form_Load() {}
  void Form_Resize();
  // Never cancels; notifies the hooks while the window is visible.
  void Form_QueryUnload(bool& cancel);
  void Command1_Click(int index);
  // The help button (Command1(3)) dropped on a control.
  void Command1_DragDrop(int index);
  void lstDorv_DragDrop();
  void lstValid_DragDrop();
  void StatusBar1_DragDrop() {}
  void lstDorv_Click();
  void lstDorv_DblClick();
  void lstValid_Click();
  void lstValid_DblClick();

  // The help topic of a button (empty: none).
  static const char* HelpTopic(int index);

 private:
  std::string Kind() const { return lblType.Caption(); }
  // The kind's table entry of the selected line, or null (no line, no table, no entry).
  const ResultLineEntry* SelectedEntry();
  void SearchButton(int index);
  void ClassificationSummary();
  void CloseButton();
  void ShowHelp(const char* topic);
  void LineClickAuthority(int line, const ResultLineEntry& e);
  void LineClickBib(int line, const ResultLineEntry& e);

  ResultWindows& module_;
  bool resizing_ = false;
};

// The search text of a heading: each delimiter with the code after it becomes a blank, then the
// normalized, trimmed form.
std::string HeadingSearchText(Utf8MarcRecordClass& record, const std::string& heading);
