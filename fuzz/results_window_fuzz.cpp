// The results window over hostile fillings: heading lines, table entries and validation messages
// of any bytes. No handler lets an error escape, and a search text holds no subfield delimiter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/frm_dorv_results.h"
#include "app/group_hooks.h"
#include "app/program_state.h"
#include "app/result_windows.h"
#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/ui.h"

namespace {

// Notes each search text the window hands to the hooks.
struct SearchTexts : TamberMyCode::GroupHookHandler {
  void SearchHeading(std::string&, std::string& heading, std::string&) override { texts.push_back(heading); }
  std::vector<std::string> texts;
};

// The input's parts: kind byte, then heading, line text, tag, indicators and message, split at "\n".
std::vector<std::string> parts(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; out.size() < 4 && (at = text.find('\n', start)) != std::string_view::npos; start = at + 1)
    out.emplace_back(text.substr(start, at - start));
  out.emplace_back(text.substr(start));
  out.resize(5);
  return out;
}

// Answers every message box with OK and keeps nothing.
struct QuietSink : platform::MessageSink {
  int show(const std::string&, int, const std::string&) override { return platform::kAnswerOk; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static ProgramState program;
  static SearchTexts hooks;
  static QuietSink sink;
  platform::setMessageSink(&sink);
  TamberMyCode::setGroupHookHandler(&hooks);
  if (!program.resultWindows) CreateResultWindows(program);
  ResultWindows& module = *program.resultWindows;
  static constexpr const char* kKinds[] = {"A", "B", "H", "", "X"};
  const std::uint8_t mode = data[0];
  const std::vector<std::string> p = parts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  frmDorvResults& w = *module.BibResultsWindow;
  w.lblType.setCaption(kKinds[mode % 5]);
  w.Form.setCaption(p[1]);
  w.lstDorv.Clear();
  w.lstValid.Clear();
  w.lstDorv.AddItem(p[1]);
  w.lstDorv.AddItem(p[1]);
  w.lstValid.AddItem(p[4]);
  w.lstValid.setListIndex(0);
  ResultLineEntry e;
  e.Heading = p[0];
  e.Tag = p[2];
  e.Indicators = p[3];
  e.SourceCode = (mode & 0x08) ? "5" : "";
  e.ResultCode = (mode & 0x10) ? "!" : "5";
  e.AuthorityFound = (mode & 0x20) != 0;
  std::vector<ResultLineEntry> table((mode & 0x40) ? 2 : 1, e);
  module.AuthorityResultEntries = table;
  module.BibResultEntries = table;
  w.lstDorv.setListIndex((mode & 0x80) ? 1 : 0);

  hooks.texts.clear();
  try {
    w.lstDorv_Click();
    w.lstDorv_DblClick();
    for (int index = 0; index < 14; ++index) w.Command1_Click(index);
    w.lstValid_DblClick();  // no database: the reader's error goes to the message sink
  } catch (...) {
    fuzz_support::fail("an error escaped a window handler");
  }
  for (const std::string& text : hooks.texts)
    if (text.find('\x1F') != std::string::npos) fuzz_support::fail("a search text holds a delimiter");
  w.Form.setVisible(false);
  return 0;
}
