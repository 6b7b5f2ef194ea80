#pragma once
// Yielding to the window system, and the program-wide stop flag.

#include <functional>

namespace platform {

// Processes pending window events once. A no-op until a hook is installed; cheap enough to
// call once per field.
void doEvents();

// Installs the process-wide event hook (an empty function removes it); returns the previous one.
std::function<void()> setEventHook(std::function<void()> hook);

// The stop flag that a Cancel button sets and the run loop tests before each record.
void requestStop();
void clearStop();
bool stopRequested();

}  // namespace platform
