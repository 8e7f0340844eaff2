// Sleep's hook: what a thread does before it blocks in Sleep.
//
// On the device a program's drawing goes straight to the screen; here the screen presents
// what was drawn when its message loop runs out of work. The screen sets this hook so that
// what a program drew before it sleeps is on the host's screen while it sleeps.
#pragma once

namespace corv {

using BeforeSleep = void (*)();
// Runs at the start of every Sleep of more than 0 ms, within the time slept; null clears it.
void set_before_sleep(BeforeSleep hook);

}  // namespace corv
