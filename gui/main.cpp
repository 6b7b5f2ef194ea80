// The program: the main window's form behind the Qt front end.

#include <QApplication>
#include <string>
#include <vector>

#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "gui/front_end.h"
#include "gui/services.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  gui::InstalledServices services(true);
  ProgramState program;
  frmTamberMain form(program);
  gui::FrontEnd frontEnd(program, form);
  frontEnd.start(ProgramArgumentText(arguments));
  if (form.EndRequested()) return 0;
  return QApplication::exec();
}
