// corvex_password: reads a password from the first line of standard input and writes its stored
// (scrambled) form, the value of a PWD key of the settings files ([Read] PWD and [Write] PWD of
// CorvexBasic.INI, PWD of TOLBIN.INI). The form follows Scrambler.ini of the settings folder
// ($CORVEX_SETTINGS_DIR, ...) as the program reads it. The password never appears on the command
// line; the stored form is checked to read back before it is written.

#include <iostream>
#include <string>

#include "common/password.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::cerr << "usage: corvex_password < file-holding-the-password\n"
                 "       (writes the stored form of the first line of standard input)\n";
    return 1;
  }
  std::string clear;
  if (!std::getline(std::cin, clear)) {
    std::cerr << "corvex_password: no password on standard input\n";
    return 1;
  }
  if (!clear.empty() && clear.back() == '\r') clear.pop_back();
  if (clear.empty()) {
    std::cerr << "corvex_password: the password is empty\n";
    return 1;
  }
  const std::string stored = Password::Scramble(clear);
  if (Password::TryUnscramble(stored) != clear) {
    std::cerr << "corvex_password: the password cannot be stored (a character outside the stored form's range)\n";
    return 1;
  }
  std::cout << stored << '\n';
  return 0;
}
