// Ending the program from outside: SIGTERM (a desktop logout, `kill`), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed, its session ended)
// ask it to end the way its window's close button does, so the game saves as
// on Exit. The request is a flag that the
// window's message pump turns into a close command.
//
// A modal wait (a message box) would hold that pump back for as long as the
// box is up: RunModal lets the request end such a wait too.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Installs the handlers of the three signals once; later calls do nothing.
void InstallTerminationHandlers();
// Whether a signal asked the program to end and nobody took the request yet.
bool TerminationRequested();
// Takes the request: true once for every time the signals asked.
bool TakeTerminationRequest();

// Runs show on a thread of its own and waits until it returns. When the
// program is asked to end meanwhile, the processes that thread started (a
// message box runs in one) are ended, so that show returns and the program
// goes on to end; when it was asked before, show is not run at all. The
// request stays for the pump to take.
void RunModal(const std::function<void()>& show);

// What a message box does instead of showing one (tests stand in for the
// box's process this way, headless or not); an empty function restores the
// real box.
using MessageBoxShower = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxShower(MessageBoxShower shower);
const MessageBoxShower& InjectedMessageBoxShower();

}  // namespace platform
