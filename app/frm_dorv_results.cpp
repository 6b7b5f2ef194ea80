// frmDorvResults: layout, resizing, closing, the buttons, the two lists and the help drops.

#include "app/frm_dorv_results.h"

#include <string>

#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "app/group_hooks.h"
#include "app/program_state.h"
#include "app/result_windows.h"
#include "charset/utf8_char_class.h"
#include "common/utli_misc_non_utf8.h"
#include "db/tolbiner_class7.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace {

using TamberMyCode::GroupValue;

// Upper bound on records collected by lstValid_DblClick, which stops after this many even if more
// numbers remain.
constexpr int kMaxRecordsShown = 501;

// Row is an index into kRowTops; left is the button's left edge.
struct ButtonDesign {
  const char* caption;
  const char* tip;
  std::int32_t row;
  std::int32_t left;
};

// Command1(0) .. (13); an empty caption is a picture button.
constexpr ButtonDesign kButtons[14] = {
    {"C&lose", " Hide this report ", 3, 4920},
    {"&Explain status", " See a full explanation of one line in this report ", 1, 120},
    {"&Create authority", " Create a new authority record in Voyager ", 1, 1680},
    {"", " Online help ", 3, 120},
    {"&Print", " Print a copy of this report ", 2, 4920},
    {"", " Search Voyager ", 3, 1680},
    {"&Display authority", " Display an existing authority record ", 1, 3360},
    {"Series-like phrase", " Create an authority record for a 'series-like phrase' ", 2, 1680},
    {"", " See a classification summary for this subject heading ", 3, 3360},
    {"&Recl", " Recall the record ", 2, 3360},
    {"", " Initiate a batch correction request ", 3, 3840},
    {"", " Search Voyager for headings ", 3, 2160},
    {"&Hdgs changed", " Recall the record ", 2, 120},
    {"C&hange", " Display an existing authority record ", 1, 4920},
};
// Top of each button row at the design size; every entry of kButtons uses rows 1 to 3, and
// Form_Resize later moves those rows relative to the height.
constexpr std::int32_t kRowTops[4] = {0, 3960, 4440, 4920};

// One help topic per button index; the Close button at 0 has none, so dropping on it shows no
// help.
const char* const kHelpTopics[14] = {
    nullptr,
    "bibliographic_verification_report_report_line",
    "bibliographic_verification_report_create_new_authority_record",
    "bibliographic_verification_report_online_help",
    "bibliographic_verification_report_print_report",
    "bibliographic_verification_report_searching_heading",
    "bibliographic_verification_report_display_authority_record",
    "bibliographic_verification_report_create_phrase_authority_record",
    "bibliographic_verification_report_find_call",
    "bibliographic_verification_report_recall",
    "bibliographic_verification_report_batch_corr",
    "bibliographic_verification_report_searching_heading",
    "bibliographic_verification_report_hdgs_changed",
    "bibliographic_verification_report_changing_the_record",
};

// The three window kinds accepted by the explain, report, recall and close actions.
bool isKind(const std::string& kind) { return kind == "A" || kind == "B" || kind == "H"; }

void action(std::string code, GroupValue value) { TamberMyCode::GroupResultsAction(code, value); }
void notice(GroupValue value) { TamberMyCode::GroupResultsNotice(value); }
std::int16_t lineIndex(const platform::ListControl& list) { return static_cast<std::int16_t>(list.ListIndex()); }

}  // namespace

// Lays out the controls at the design size; Form_Resize moves them whenever the form changes size.
frmDorvResults::frmDorvResults(ResultWindows& module) : module_(module) {
  Form.setSize(6360, 7095);
  Form.setVisible(false);
  for (platform::ControlState* label : {&lblType, &lblToTurnOffStuff, &lblSecret, &lblRecordHolder})
    label->setVisible(false);
  lstDorv.place(120, 120, 6135, 3300);
  StatusBar1.place(120, 3480, 6135, 405);
  lstValid.place(120, 5400, 6135, 1620);
  for (std::size_t i = 0; i < Command1.size(); ++i) {
    const ButtonDesign& d = kButtons[i];
    // An empty caption marks a picture button, placed 375 wide instead of 1335.
    const bool picture = d.caption[0] == '\0';
    Command1[i].setCaption(d.caption);
    Command1[i].setToolTipText(d.tip);
    Command1[i].place(d.left, kRowTops[d.row], picture ? 375 : 1335, 375);
  }
}

const char* frmDorvResults::HelpTopic(int index) {
  return index >= 0 && index < 14 ? kHelpTopics[index] : nullptr;
}

void frmDorvResults::Form_Resize() {
  // A call made while resizing_ is set, for example one caused by setSize below, returns at once.
  if (resizing_) return;
  resizing_ = true;
  std::int32_t h = Form.Height();
  std::int32_t w = Form.Width();
  // The form is held to at least 6720 wide and 2940 high, so a height of 2000 becomes 2940.
  if (h < 2940) h = 2940;
  if (w < 6720) w = 6720;
  Form.setSize(w, h);
  // Everything below the heading list follows the bottom edge: with h = 7095 the status bar sits
  // at 3075, the button rows at 3555, 4035 and 4515, and lstValid at 4995.
  StatusBar1.setTop(h - 4020);
  for (int i : {1, 2, 6, 13}) Command1[static_cast<std::size_t>(i)].setTop(h - 3540);
  for (int i : {12, 7, 9, 4}) Command1[static_cast<std::size_t>(i)].setTop(h - 3060);
  for (int i : {3, 5, 11, 8, 10, 0}) Command1[static_cast<std::size_t>(i)].setTop(h - 2580);
  lstValid.setTop(h - 2100);
  // The heading list takes what remains; at the minimum height of 2940 that would be -1260, so it
  // is held at 1.
  lstDorv.setHeight(h - 4200 > 0 ? h - 4200 : 1);
  lstDorv.setWidth(w - 360);
  StatusBar1.setWidth(w - 360);
  lstValid.setWidth(w - 360);
  resizing_ = false;
}

void frmDorvResults::Form_QueryUnload(bool&) {
  // Only a visible form tells the group, sending H plus the kind, for example "HB".
  if (Form.Visible()) action("H" + Kind(), this);
}

// Holdings windows have no entry table, so kind H returns null, as do no selection and a line
// beyond the table.
const ResultLineEntry* frmDorvResults::SelectedEntry() {
  const std::string kind = Kind();
  const std::vector<ResultLineEntry>* table = kind == "A"   ? &module_.AuthorityResultEntries
                                              : kind == "B" ? &module_.BibResultEntries
                                                            : nullptr;
  const int line = lstDorv.ListIndex();
  if (!table || line < 0 || line >= lstDorv.ListCount() || static_cast<std::size_t>(line) >= table->size())
    return nullptr;
  return &(*table)[static_cast<std::size_t>(line)];
}

// ---- Buttons

void frmDorvResults::Command1_Click(int index) {
  const std::string kind = Kind();
  switch (index) {
    case 0:
      CloseButton();
      break;
    case 1:
      if (isKind(kind)) action(kind, std::string());
      break;
    case 2:
      // Button 2's caption is switched between create and export by the line click handlers;
      // matching "reate" finds "&Create authority" despite the accelerator sign before the C.
      if (Command1[2].Caption().find("reate") != std::string::npos) {
        UtliMiscNonUtf8::ShowHourglass(true);
        action(kind, std::string("C"));
        UtliMiscNonUtf8::ShowHourglass(false);
      } else {
        action(kind, std::string("E"));
      }
      break;
    case 4:
      if (isKind(kind)) notice(kind);
      break;
    case 5:
    case 11:
      SearchButton(index);
      break;
    case 6:
      module_.RecordWindow().lblOkToUnload.setCaption("NO");
      if (kind == "A" || kind == "B") action(kind, lineIndex(lstDorv));
      break;
    case 7:
      // Button 7's caption decides: without "Batch" it sends action X with C, with it the current
      // authority record is sent as a notice.
      if (Command1[7].Caption().find("Batch") == std::string::npos) {
        action("X", std::string("C"));
      } else {
        notice(module_.CurrentAuthorityRecord);
      }
      break;
    case 8:
      ClassificationSummary();
      break;
    case 9: {
      const std::string caption = Form.Caption();
      const std::size_t at = caption.find(" for");
      if (at == std::string::npos || !isKind(kind)) break;
      // The group gets the kind in lower case and the caption text after " for", so kind B with
      // caption "Results for 123" sends "b" and "123".
      action(std::string(1, static_cast<char>(kind[0] - 'A' + 'a')), platform::Trim(caption.substr(at + 4)));
      break;
    }
    case 10:
      if (std::string("AB").find(kind) != std::string::npos) action(kind, lineIndex(lstDorv));
      break;
    case 12:
      if (isKind(kind)) notice(kind);
      break;
    case 13:
      // When the module's hook is unset the button does nothing.
      if (module_.submitCorrectionRequests) module_.submitCorrectionRequests(module_, kind, StatusBar1);
      break;
    default:
      break;
  }
}

void frmDorvResults::CloseButton() {
  const std::string kind = Kind();
  frmDorvResults* window = kind == "A"   ? module_.AuthorityResultsWindow.get()
                           : kind == "H" ? module_.HoldingsResultsWindow.get()
                           : kind == "B" ? module_.BibResultsWindow.get()
                                         : nullptr;
  // An unknown kind does nothing; otherwise the group is told, with AH, HV or BH, before the
  // window is hidden.
  if (!isKind(kind)) return;
  action(kind == "A" ? "AH" : kind == "H" ? "HV" : "BH", window);
  if (window) window->Form.setVisible(false);
  // Closing the holdings report also hides a visible validation window.
  if (kind == "H" && module_.ValidationWindow && module_.ValidationWindow->Form.Visible())
    module_.ValidationWindow->Form.setVisible(false);
  if (module_.RecordWindowVisible()) module_.RecordWindow().Form.setVisible(false);
}

// Two characters starting at each delimiter, the delimiter and its code, become one blank, and the
// result is normalized; a delimiter at the very end is replaced alone.
std::string HeadingSearchText(Utf8MarcRecordClass& record, const std::string& heading) {
  const std::string delimiter = Utf8CharClass::MarcDelimiter();
  std::string text = heading;
  for (std::size_t at; (at = text.find(delimiter)) != std::string::npos;)
    text.replace(at, std::min<std::size_t>(2, text.size() - at), " ");
  return record.NormString(text, true);
}

void frmDorvResults::SearchButton(int index) {
  platform::doEvents();
  const std::string kind = Kind();
  if (kind != "A" && kind != "B") return;
  const ResultLineEntry* e = SelectedEntry();
  if (!e) return;
  std::string tag = e->Tag;
  // For B lines with source code 4 or 5 the tag comes from the nearest line above whose tag begins
  // with 1; with none, the line's own tag is kept.
  if (kind == "B" && (e->SourceCode == "4" || e->SourceCode == "5")) {
    for (int line = lstDorv.ListIndex() - 1; line >= 0; --line) {
      const ResultLineEntry& above = module_.BibResultEntries[static_cast<std::size_t>(line)];
      if (!above.Tag.empty() && above.Tag.front() == '1') {
        tag = above.Tag;
        break;
      }
    }
  }
  std::string text = HeadingSearchText(module_.TextRecord(), e->Heading);
  // Button 5 searches bibliographic headings, prefixing "jt=" for tags ending in 40 or 30 such as
  // 630; button 11 searches headings under the tag.
  if (index == 5) {
    const std::string ending = tag.size() >= 3 ? tag.substr(1, 2) : std::string();
    if (ending == "40" || ending == "30") text.insert(0, "jt=");
    std::string searchKind = "B";
    std::string noTag;
    TamberMyCode::GroupSearchHeading(searchKind, text, noTag);
  } else {
    std::string searchKind = "H";
    TamberMyCode::GroupSearchHeading(searchKind, text, tag);
  }
}

void frmDorvResults::ClassificationSummary() {
  const std::string kind = Kind();
  if (kind != "A" && kind != "B") return;
  const ResultLineEntry* e = SelectedEntry();
  if (!e) return;
  const std::string text = HeadingSearchText(module_.TextRecord(), e->Heading);
  frmWendListForOneSubject& window = module_.CallNumberWindow();
  window.txtHeadingOfInterest.setText(text + "?");
  if (!e->Tag.empty() && e->Tag.front() == '6') {
    const char second = e->Indicators.size() >= 2 ? e->Indicators[1] : '\0';
    // For 6XX tags a second indicator of 0 to 6 selects the option of that number; anything else,
    // including a missing indicator, selects 7.
    window.optShs.select(second >= '0' && second <= '6' ? second - '0' : 7);
  }
  window.lstResults.Clear();
  window.Form.setVisible(true);
}

// ---- Help drops

void frmDorvResults::ShowHelp(const char* topic) {
  // A null topic, from index 0 or an index out of range, shows nothing.
  if (topic) notice(std::string(topic));
}

void frmDorvResults::Command1_DragDrop(int index) { ShowHelp(HelpTopic(index)); }
void frmDorvResults::lstDorv_DragDrop() { ShowHelp("bibliographic_verification_headings_list"); }
void frmDorvResults::lstValid_DragDrop() { ShowHelp("bibliographic_verification_report_coding_problems"); }

// ---- Heading list

void frmDorvResults::lstDorv_Click() {
  const std::string kind = Kind();
  // Holdings lines only get a status text from the group and lose the create, display and change
  // buttons.
  if (kind == "H") {
    GroupValue status = std::string("Please");
    std::string code = kind;
    TamberMyCode::GroupResultsAction(code, status);
    // The hook may replace the "Please" value; the status bar shows it only while it still holds a
    // string.
    if (const auto* text = std::get_if<std::string>(&status)) StatusBar1.setText(*text);
    Command1[2].setEnabled(false);
    Command1[6].setEnabled(false);
    Command1[13].setEnabled(false);
    return;
  }
  if (kind != "A" && kind != "B") return;
  const ResultLineEntry* e = SelectedEntry();
  if (!e) return;
  const int line = lstDorv.ListIndex();
  if (kind == "A") {
    Command1[13].setEnabled(false);
  } else {
    Command1[8].setEnabled(true);
    notice(module_.BibResultsWindow.get());
  }
  GroupValue status = std::string("Please");
  // A caption of NO skips the group call, and the status bar then shows the unchanged "Please".
  if (lblToTurnOffStuff.Caption() != "NO") {
    std::string code = kind;
    TamberMyCode::GroupResultsAction(code, status);
  }
  if (const auto* text = std::get_if<std::string>(&status)) StatusBar1.setText(*text);
  if (kind == "A")
    LineClickAuthority(line, *e);
  else
    LineClickBib(line, *e);
}

void frmDorvResults::LineClickAuthority(int line, const ResultLineEntry& e) {
  if (e.AuthorityFound) {
    Command1[6].setEnabled(true);
    if (e.ExportBlocked) {
      Command1[2].setEnabled(false);
    } else {
      Command1[2].setEnabled(true);
      Command1[2].setCaption("Exp&ort authority");
    }
  } else {
    Command1[6].setEnabled(!e.AuthorityRecord.empty());
    const std::string& text = lstDorv.List(line);
    // On authority windows creation is offered only for list text beginning with '0'.
    if (module_.OfferCreateAuthority() && !e.CreationBlocked && !text.empty() && text.front() == '0') {
      Command1[2].setEnabled(true);
      Command1[2].setCaption("&Create authority");
    } else {
      Command1[2].setEnabled(false);
    }
  }
  // A visible record window is made to follow the selected line.
  if (module_.RecordWindowVisible()) action("A", static_cast<std::int16_t>(line));
  module_.CurrentAuthorityRecord.clear();
}

void frmDorvResults::LineClickBib(int line, const ResultLineEntry& e) {
  // A result code of 5 is handled like a line with no authority, even when one was found.
  if (e.AuthorityFound && e.ResultCode != "5") {
    // Only '!' lines make the authority the current one, which button 7 later sends as a notice.
    if (e.ResultCode == "!")
      module_.CurrentAuthorityRecord = e.AuthorityRecord;
    else
      module_.CurrentAuthorityRecord.clear();
    Command1[6].setEnabled(true);
    // A nonzero ExportAllowed enables export even for an export-blocked line.
    if (e.ExportAllowed != 0 || !e.ExportBlocked) {
      Command1[2].setEnabled(true);
      Command1[2].setCaption("Exp&ort authority");
    } else {
      Command1[2].setEnabled(false);
    }
  } else {
    module_.CurrentAuthorityRecord.clear();
    Command1[6].setEnabled(!e.AuthorityRecord.empty());
    const std::string& text = lstDorv.List(line);
    if (module_.OfferCreateAuthority() && !e.CreationBlocked && !text.empty() &&
        (text.front() == '0' || text.front() == '5')) {
      Command1[2].setEnabled(true);
      Command1[2].setCaption("&Create authority");
    } else {
      Command1[2].setEnabled(false);
    }
  }
  if (module_.RecordWindowVisible()) action("B", static_cast<std::int16_t>(line));
}

void frmDorvResults::lstDorv_DblClick() {
  const std::string kind = Kind();
  const ResultLineEntry* e = nullptr;
  // B needs a selected entry; A goes ahead with the current list index.
  if (kind == "B" && !(e = SelectedEntry())) return;
  module_.RecordWindow().lblOkToUnload.setCaption("NO");
  if (kind == "A") {
    action("A", lineIndex(lstDorv));
    module_.CurrentAuthorityRecord.clear();
  } else if (kind == "B") {
    module_.CurrentAuthorityRecord = e->ResultCode == "!" ? e->AuthorityRecord : std::string();
    action("B", lineIndex(lstDorv));
  }
}

// ---- Validation list

void frmDorvResults::lstValid_Click() { notice(this); }

void frmDorvResults::lstValid_DblClick() {
  const int line = lstValid.ListIndex();
  if (line < 0 || line >= lstValid.ListCount()) return;
  const std::string& message = lstValid.List(line);
  static constexpr std::string_view kPhrase = "also occurs in";
  const std::size_t at = message.find(kPhrase);
  if (at == std::string::npos) return;
  // The text after the phrase is a comma-separated list of record numbers, each possibly followed
  // by a note in parentheses, as in "123 (245), 456".
  std::string remainder = platform::Trim(message.substr(at + kPhrase.size()));

  ProgramState& program = module_.Program();
  Utf8MarcRecordClass& record = program.SharedRecord();
  std::string collected;
  std::string lastRead;
  int count = 0;
  do {
    platform::doEvents();
    platform::doEvents();
    std::string item;
    UtliMiscNonUtf8::SplitAtSeparator(remainder, item, ",");
    remainder = platform::Trim(remainder);
    const std::size_t open = item.find('(');
    // Only the text before '(' is used as the record number.
    const std::string number = platform::Trim(open == std::string::npos ? item : item.substr(0, open));
    try {
      // An empty number would make the reader read its previous record again.
      if (number.empty()) platform::raiseInvalidProperty("frmDorvResults", "BibRecordNumber");
      TolbinerClass7& reader = program.Reader();
      reader.RetrieveBibRecord(number);
      // An empty record means the number was not found: collecting stops, but records already read
      // are still shown.
      if (reader.BibRecord().empty()) {
        platform::MsgBox("Bib record " + number + " was not found.", platform::kOkOnly, std::string(kProgramTitle));
        break;
      }
      record.setMarcRecordIn(reader.BibRecord());
      const std::string text = record.TextFormatted(1, 2, "", true, 10);
      // Records are separated by a blank line.
      if (count > 0) collected += "\r\n\r\n";
      collected += text;
    } catch (const platform::Error& e) {
      platform::MsgBox("Bib record " + number + " could not be read.\n\n" + e.description(), platform::kOkOnly,
                       std::string(kProgramTitle));
      // A read error also stops collecting, and earlier records are still shown.
      break;
    }
    lastRead = number;
    ++count;
  } while (count < kMaxRecordsShown && !remainder.empty());
  if (collected.empty()) return;

  frmWendRecord& window = module_.RecordWindow();
  window.txtRecord.setText(collected);
  window.Form.setVisible(true);
  platform::doEvents();
  window.Form.move(0, 0);
  // One record gives "Bib " and its number; several give the count, as in "3 records retrieved".
  window.Form.setCaption(count == 1 ? "Bib " + lastRead : std::to_string(count) + " records retrieved");
}
