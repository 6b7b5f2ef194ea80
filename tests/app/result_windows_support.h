#pragma once
// Results-window tests: the program's state with its result windows made as at start-up, and a
// group hook handler that notes every call and may change the values it is handed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/frm_dorv_results.h"
#include "app/group_hooks.h"
#include "app/result_windows.h"
#include "main_window_support.h"

// One hook call: the hook's name, then its texts and values as written by describe().
struct HookCall {
  std::string hook;
  std::string code;
  TamberMyCode::GroupValue value;
  std::vector<std::string> texts;
};

class RecordingHooks : public TamberMyCode::GroupHookHandler {
 public:
  void SearchHeading(std::string& kind, std::string& heading, std::string& tag) override {
    calls.push_back({"SearchHeading", kind, std::string(), {heading, tag}});
  }
  void ResultsAction(std::string& code, TamberMyCode::GroupValue& value) override {
    calls.push_back({"ResultsAction", code, value, {}});
    if (onAction) onAction(code, value);
  }
  void ResultsNotice(TamberMyCode::GroupValue& value) override { calls.push_back({"ResultsNotice", "", value, {}}); }
  std::vector<HookCall> calls;
  std::function<void(std::string&, TamberMyCode::GroupValue&)> onAction;
};

class ResultWindowsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    previousHooks_ = TamberMyCode::setGroupHookHandler(&hooks);
    CreateResultWindows(*program);
    module = program->resultWindows.get();
  }
  void TearDown() override {
    TamberMyCode::setGroupHookHandler(previousHooks_);
    MainWindowTest::TearDown();
  }
  frmDorvResults& window(const std::string& kind) {
    frmDorvResults& w = kind == "A"   ? *module->AuthorityResultsWindow
                        : kind == "H" ? *module->HoldingsResultsWindow
                                      : *module->BibResultsWindow;
    w.lblType.setCaption(kind);
    return w;
  }
  // Fills the kind's heading list and table line for line and selects `selected`.
  frmDorvResults& filled(const std::string& kind, const std::vector<std::string>& lines,
                         const std::vector<ResultLineEntry>& entries, int selected) {
    frmDorvResults& w = window(kind);
    for (const std::string& line : lines) w.lstDorv.AddItem(line);
    (kind == "A" ? module->AuthorityResultEntries : module->BibResultEntries) = entries;
    if (selected >= 0) w.lstDorv.setListIndex(selected);
    return w;
  }

  RecordingHooks hooks;
  ResultWindows* module = nullptr;

 private:
  TamberMyCode::GroupHookHandler* previousHooks_ = nullptr;
};

// The value as a text: a window as "window", an index as its decimal form.
inline std::string describe(const TamberMyCode::GroupValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* index = std::get_if<std::int16_t>(&value)) return "#" + std::to_string(*index);
  return "window";
}
