// The program's entry. The headless main job runs here without the Qt libraries loaded (they
// cost a batch run more start-up time than its tables do); a window session goes on in the front
// end program that stands beside this one, with the same arguments.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch_main.h"

namespace {

constexpr const char* kWindowProgram = "corvex-gui";

// This program's own file, as the kernel names it; argv[0] when that cannot be read.
std::string ownPath(const char* argv0) {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
    return path;
  }
  return argv0 ? argv0 : "";
}

std::string windowProgramBeside(const std::string& own) {
  const std::size_t slash = own.rfind('/');
  return slash == std::string::npos ? std::string("./") + kWindowProgram : own.substr(0, slash + 1) + kWindowProgram;
}

// True when the window program can show its windows: a display, or a Qt platform that needs
// none (offscreen, for instance).
bool windowsCanShow() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  if (!set("QT_QPA_PLATFORM")) return false;
  const std::string platform = std::getenv("QT_QPA_PLATFORM");
  return platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ProgramCommandLine commandLine = ReadProgramCommandLine(arguments);
  if (commandLine.help) {
    std::cout << ProgramUsageText();
    return 0;
  }
  if (IsBatchRequest(arguments)) {
    KeepBatchSignalHandling();
    return RunBatch(arguments, std::cerr, {}, &std::cout);
  }
  // The window takes only -i too; anything else is said, as the headless run says it, and left.
  if (!commandLine.unknownOption.empty())
    std::cerr << "corvex: unknown option: " << commandLine.unknownOption << " (ignored)\n";
  // Without a display the settings are refused here, on standard error; with one the window
  // program refuses them in a message box as well, as a program started from a menu must.
  if (!windowsCanShow()) {
    if (const std::string refusal = WindowStartRefusal(arguments); !refusal.empty()) {
      std::cerr << "corvex: " << refusal << '\n';
      return 1;
    }
    std::cerr << "corvex: no display: use --batch to run without a window\n";
    return 1;
  }

  std::string program = windowProgramBeside(ownPath(argc > 0 ? argv[0] : nullptr));
  std::vector<char*> programArguments;
  programArguments.push_back(program.data());
  for (int i = 1; i < argc; ++i) programArguments.push_back(argv[i]);
  programArguments.push_back(nullptr);
  ::execv(program.c_str(), programArguments.data());
  std::cerr << "corvex: the window program " << program << " cannot be started: " << std::strerror(errno) << '\n';
  return 1;
}
