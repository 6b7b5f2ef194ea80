// frmTamberMain: the date up-downs. Each control's bounds lie one beyond its valid values; its
// Change handler maps a bound to the value at the other end, keeps the day within the month and
// shows the value. A handler ignores the changes that arrive while it runs. A change of a date
// lifts the refusal of the settings file's value for it: the window's date is then the one set.

#include <cstddef>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "common/utli_misc_non_utf8.h"

std::int32_t MonthLength(std::int32_t month, std::int32_t year) {
  switch (month) {
    case 2:
      return UtliMiscNonUtf8::IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

namespace {

// Runs the body unless the flag is already set, with the flag set meanwhile.
template <typename Body>
void guarded(bool& busy, Body body) {
  if (busy) return;
  busy = true;
  body();
  busy = false;
}

}  // namespace

void frmTamberMain::updDay_Change(int index) {
  const auto i = static_cast<std::size_t>(index);
  program_.settings.criteriaDateFault[i].clear();
  guarded(dayBusy_, [&] {
    platform::UpDown& day = updDay[i];
    if (day.Value() == day.Max()) {
      day.setValue(1);
    } else if (day.Value() == 0) {
      day.setValue(day.Max() - 1);
    }
    txtDay[i].setText(std::to_string(day.Value()));
  });
}

void frmTamberMain::updMonth_Change(int index) {
  const auto i = static_cast<std::size_t>(index);
  program_.settings.criteriaDateFault[i].clear();
  guarded(monthBusy_, [&] {
    platform::UpDown& month = updMonth[i];
    if (month.Value() == 13) {
      month.setValue(1);
    } else if (month.Value() == 0) {
      month.setValue(12);
    }
    const std::int32_t length = MonthLength(month.Value(), updYear[i].Value());
    if (updDay[i].Value() > length) updDay[i].setValue(length);
    updDay[i].setMax(length + 1);
    txtMonth[i].setText(std::to_string(month.Value()));
  });
}

void frmTamberMain::updYear_Change(int index) {
  const auto i = static_cast<std::size_t>(index);
  program_.settings.criteriaDateFault[i].clear();
  guarded(yearBusy_, [&] {
    if (updMonth[i].Value() == 2) {
      const std::int32_t length = MonthLength(2, updYear[i].Value());
      if (updDay[i].Value() > length) updDay[i].setValue(length);
      updDay[i].setMax(length + 1);
    }
    txtYear[i].setText(std::to_string(updYear[i].Value()));
  });
}
