// The program: the main window's form behind the Qt front end, or the headless main job.

#include <QApplication>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch_main.h"
#include "app/batch_run.h"
#include "app/frm_tamber_main.h"
#include "app/program_state.h"
#include "app/result_windows.h"
#include "gui/front_end.h"
#include "gui/services.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The headless run makes no Qt application: it needs no display.
  if (ReadProgramCommandLine(arguments).help) {
    std::cout << ProgramUsageText();
    return 0;
  }
  if (IsBatchRequest(arguments)) {
    KeepBatchSignalHandling();
    return RunBatch(arguments, std::cerr, {}, &std::cout);
  }
  // A write past the file-size limit fails (EFBIG) and the run says so, instead of the
  // signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  gui::InstalledServices services(true);
  if (gui::RefuseStart(arguments, std::cerr)) return 1;
  ProgramState program;
  program.createResultWindows = CreateResultWindows;
  program.performRun = [](ProgramState& p, frmTamberMain& f) { TamberMyCode::PerformRun(p, f); };
  frmTamberMain form(program);
  gui::FrontEnd frontEnd(program, form);
  if (!frontEnd.start(ProgramArgumentText(arguments))) return 1;
  if (form.EndRequested()) return form.ExitStatus();
  const int status = QApplication::exec();
  return status != 0 ? status : form.ExitStatus();
}
