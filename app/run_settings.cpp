/*
 * Keeps the main window's run choices in the program settings file and puts them back into the
 * window. SaveRunSettings writes each control's state as a text key and copies the file name and
 * record type into ProgramSettings. LoadRunSettings reads the same keys, falls back to defaults on
 * missing or bad values, and records in ProgramSettings a fault text for each criteria date that
 * is not a real date. CriteriaDateNotice builds the window's message from those fault texts, so it
 * only has something to say after LoadRunSettings has run.
 */
#include "app/run_settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "app/program_settings.h"
#include "common/ini.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace TamberMyCode {
namespace {

// Ten switch positions, of which only the first eight have boxes. The last two are always written
// as T, and padding a short stored value with this string makes every missing position read as on.
constexpr std::string_view kAllTrue = "TTTTTTTTTT";

// The number of the text's leading digits (blanks before them skipped); 0 when there are none.
std::int32_t leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Example: "  0042x" skips the blanks, reads 4 and 2, and returns 42; "x1" returns 0.
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps the 64-bit sum at or below INT32_MAX * 10 + 9, so it never
    // overflows; a run above INT32_MAX gives 0 rather than a wrapped number.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(value);
}

std::string twoDigits(std::int32_t n) {
  // Left-pads with zeros and keeps the last two characters: 7 gives "07" and 123 gives "23".
  const std::string text = "00" + std::to_string(n);
  return text.substr(text.size() - 2);
}

std::string dateText(const frmTamberMain& f, std::size_t i) {
  // Joins year, month and day of date pair i as yyyymmdd, so 2024, 3, 5 gives "20240305".
  return std::to_string(f.updYear[i].Value()) + twoDigits(f.updMonth[i].Value()) + twoDigits(f.updDay[i].Value());
}

// Switch positions 1 to 8 and their boxes.
std::array<platform::CheckBox*, 8> switchBoxes(frmTamberMain& f) {
  return {&f.chkVerification, &f.chkValidation,      &f.chkSelectByDate,   &f.chkSelectByRecordID,
          &f.chkSelectByCreateID, &f.chkSelectBy035Field, &f.chkSubjectsOnly, &f.chkVerificationOnlyBad};
}

// True when the text is a date of the calendar, "yyyymmdd", within the form's years.
bool isCriteriaDate(const frmTamberMain& f, std::size_t i, std::string_view text) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const std::int32_t year = leadingNumber(text.substr(0, 4)), month = leadingNumber(text.substr(4, 2)),
                     day = leadingNumber(text.substr(6, 2));
  if (year < f.updYear[i].Min() || year > f.updYear[i].Max() || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<std::int32_t, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: 2000 is leap and 1900 is not, so "20000229" passes while "19000229"
  // fails.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && !leap ? 28 : kDays[static_cast<std::size_t>(month - 1)]);
}

void loadDate(frmTamberMain& f, std::size_t i, const std::string& text) {
  auto part = [&](std::size_t from, std::size_t length) {
    // A part that starts past the text's end reads as 0, which the clamps below raise to the
    // lowest value: "2024" alone loads as 2024, month 1, day 1.
    return from < text.size() ? leadingNumber(std::string_view(text).substr(from, length)) : 0;
  };
  f.updYear[i].setValue(std::clamp(part(0, 4), f.updYear[i].Min(), f.updYear[i].Max()));
  f.updMonth[i].setValue(std::clamp(part(4, 2), 1, 12));
  // The day is held to one below the day control's maximum.
  f.updDay[i].setValue(std::clamp(part(6, 2), 1, f.updDay[i].Max() - 1));
}

}  // namespace

bool SaveRunSettings(ProgramState& program, frmTamberMain& f) {
  ProgramSettings& s = program.settings;
  const std::string& p = s.settingsFileName;
  bool saved = true;
  auto write = [&](std::string_view section, std::string_view key, std::string_view value) {
    // The write comes before && so every key is still attempted after an earlier failure; saved
    // ends false if any write failed.
    saved = Ini::WriteIniKey(p, section, key, value) && saved;
  };
  const int tab = f.SSTab1.Tab();
  write("File", "SourceType", std::to_string(tab));
  // Tab 2 is the criteria tab, which has no input file box, so the stored name key keeps its old
  // value.
  if (tab != 2) {
    s.fileName = platform::Trim(f.txtInputFile[static_cast<std::size_t>(tab)].Text());
    write("File", "Name", s.fileName);
  }
  s.recordType = f.optFileType.Value(0) ? 0 : f.optFileType.Value(2) ? 2 : 1;
  write("File", "Type", std::to_string(s.recordType));

  std::string switches(kAllTrue);
  const auto boxes = switchBoxes(f);
  // Example: with only validation off, the value written is "TFTTTTTTTT".
  for (std::size_t k = 0; k < boxes.size(); ++k)
    if (!boxes[k]->Value()) switches[k] = 'F';
  write("Booleans", "DefaultTrue", switches);

  write("Criteria", "BeginDate", dateText(f, 0));
  write("Criteria", "EndDate", dateText(f, 1));
  write("Criteria", "BeginBibID", f.txtVoyagerID[0].Text());
  write("Criteria", "EndBibID", f.txtVoyagerID[1].Text());
  write("Criteria", "OperatorID", f.txtOperatorIDs.Text());
  write("Criteria", "Field035", f.txt035Field.Text());
  if (!saved)
    platform::MsgBox("The window's choices could not be saved: the settings file " + platform::resolveSettingsFile(p) +
                         " cannot be written. The next start shows the choices saved before.",
                     platform::kOkOnly, std::string(kProgramTitle));
  return saved;
}

void LoadRunSettings(ProgramState& program, frmTamberMain& f) {
  ProgramSettings& s = program.settings;
  const std::string& p = s.settingsFileName;

  std::int32_t source = leadingNumber(Ini::ReadIniKey(p, "File", "SourceType", "0", 15));
  // Any other value, including text with no leading digits, selects tab 0.
  if (source < 0 || source > 2) source = 0;
  f.SSTab1.setTab(source);

  // The saved name fills the box of its own source; the criteria tab has none.
  s.fileName = Ini::ReadIniKeyOrEmpty(p, "File", "Name", 300);
  if (source < 2) f.txtInputFile[static_cast<std::size_t>(source)].setText(s.fileName);

  std::string switches = Ini::ReadIniKey(p, "Booleans", "DefaultTrue", kAllTrue, 10);
  // Appending guarantees that positions 1 to 8 exist for the substr below; an empty stored value
  // reads as all on.
  if (switches.size() < kAllTrue.size()) switches += kAllTrue;
  Utf8MarcRecordClass& record = program.SharedRecord();
  auto on = [&](std::size_t position) { return record.IsTrue(switches.substr(position - 1, 1)); };
  // The first two positions can only turn their boxes off; a position found on leaves the box as
  // the window had it.
  if (!on(1)) f.chkVerification.setValue(false);
  if (!on(2)) f.chkValidation.setValue(false);
  const auto boxes = switchBoxes(f);
  bool anySelection = false;
  // Positions 3 to 8 can only turn boxes on here; if none of them is on, select-by-date is checked
  // instead.
  for (std::size_t position = 3; position <= 8; ++position) {
    if (!on(position)) continue;
    anySelection = true;
    boxes[position - 1]->setValue(true);
  }
  if (!anySelection) f.chkSelectByDate.setValue(true);

  // A date that is none is never taken silently as a nearby one: a run selecting by date while
  // the form still shows the stand-in is refused with the key.
  for (std::size_t i = 0; i < 2; ++i) {
    const char* key = i == 0 ? "BeginDate" : "EndDate";
    // The default is the date the window already shows, so a missing key keeps that date and is
    // judged like a stored one.
    const std::string text = platform::Trim(Ini::ReadIniKey(p, "Criteria", key, dateText(f, i), 25));
    // Example: "2024130" (seven digits) is no date. It loads as year 2024, month 13 clamped to 12
    // and day "0" raised to 1, so the fault shows "20241201".
    loadDate(f, i, text);
    // Both texts are cleared on each load, so a date corrected in the file drops its fault.
    s.criteriaDateFault[i].clear();
    s.criteriaDateShown[i].clear();
    if (!isCriteriaDate(f, i, text)) {
      s.criteriaDateFault[i] = "The setting [Criteria] " + std::string(key) + " of " + p + " is no date (yyyymmdd): " + text;
      s.criteriaDateShown[i] = dateText(f, i);
    }
  }

  f.txtVoyagerID[0].setText(Ini::ReadIniKeyOrEmpty(p, "Criteria", "BeginBibID", 15));
  f.txtVoyagerID[1].setText(Ini::ReadIniKeyOrEmpty(p, "Criteria", "EndBibID", 15));
  f.txtOperatorIDs.setText(Ini::ReadIniKeyOrEmpty(p, "Criteria", "OperatorID", 500));
  f.txt035Field.setText(Ini::ReadIniKeyOrEmpty(p, "Criteria", "Field035", 200));
}

std::string CriteriaDateNotice(const ProgramSettings& settings) {
  std::string notice;
  for (std::size_t i = 0; i < 2; ++i) {
    if (settings.criteriaDateFault[i].empty()) continue;
    // Faults of the two dates go on separate lines; the result is empty when neither date has one.
    if (!notice.empty()) notice += '\n';
    notice += settings.criteriaDateFault[i] + ". The window shows " + settings.criteriaDateShown[i] +
              " in its place; a run that selects by date is refused until the date is set in the window.";
  }
  return notice;
}

}  // namespace TamberMyCode
