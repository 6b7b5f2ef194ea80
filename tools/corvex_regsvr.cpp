// corvex_regsvr [-u] library: registers (or unregisters) a COM-style server library.
#include <iostream>
#include <string>

#include "platform/com.h"

int main(int argc, char** argv) {
  std::string out, err;
  const int code = platform::com::registrationCommand(argc, argv, out, err);
  std::cout << out;
  std::cerr << err;
  return code;
}
