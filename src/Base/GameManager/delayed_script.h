// Script work scheduled on a timer: a global script function called by name,
// or a script text run, after a delay. The name or text is copied when
// scheduled; a script error in it is reported by the script host and the
// action finishes as usual.
#pragma once

#include <string>

class Timer;

// On the given timer; with none, on the current screen's timer, or on the
// global timer while no screen is current.
void DelayScriptFunctionCall(const std::string& name, float delay, Timer* timer);
void DelayScriptDoString(const std::string& text, float delay, Timer* timer);
// On the game manager's global timer.
void DelayGlobalScriptDoString(const std::string& text, float delay);
