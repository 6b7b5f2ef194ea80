#pragma once
// Yielding to the window system, and the program-wide stop flag.

#include <functional>

namespace platform {

// Processes pending window events once. A no-op until a hook is installed; cheap enough to
// call once per field.
void doEvents();

// Installs the process-wide event hook (an empty function removes it); returns the previous one.
std::function<void()> setEventHook(std::function<void()> hook);

// The stop flag that a Cancel button sets and the run loop tests before each record. The
// cause of the first request is kept until the flag is cleared; requestStop is safe in a signal
// handler.
enum class StopCause { None, Cancel, Interrupt, Termination };
void requestStop(StopCause cause = StopCause::Cancel);
void clearStop();
bool stopRequested();
StopCause stopCause();
// How many stops were requested so far (never lowered): a request made after a moment tells
// itself apart from those before it.
unsigned stopRequests();

}  // namespace platform
