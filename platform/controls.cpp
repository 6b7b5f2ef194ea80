#include "platform/controls.h"

namespace platform {
namespace {

ScreenSize currentScreen;

}  // namespace

ScreenSize screenSize() { return currentScreen; }
void setScreenSize(ScreenSize size) { currentScreen = size; }

}  // namespace platform
