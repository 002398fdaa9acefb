// Ending the program from outside: SIGTERM (a desktop logout, `kill`), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed, its session ended)
// ask it to end the way its window's close button does, so the game saves as
// on Exit. The request is a flag that the window's message pump turns into a
// close command.
//
// A message box would hold that pump back for as long as it is up: it runs
// in a process of its own, which RunModalProcess starts, waits for, and ends
// when the request comes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Installs the handlers of the three signals once; later calls do nothing.
// Calls they interrupt on other threads restart (SA_RESTART).
void InstallTerminationHandlers();
// Whether a signal asked the program to end and nobody took the request yet.
bool TerminationRequested();
// Takes the request: true once for every time the signals asked.
bool TakeTerminationRequest();

// Starts the program arguments[0] (a path) with the other arguments, in a
// process group of its own, and waits on this thread until it ends. When the
// program is asked to end meanwhile, that process and whatever it started
// are killed, and the wait returns; when it was asked before, nothing is
// started. The request stays for the pump to take. False when the program
// could not be started.
bool RunModalProcess(const std::vector<std::string>& arguments);

// What a message box does instead of showing one (tests see the boxes this
// way, headless or not); an empty function restores the real box.
using MessageBoxShower = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxShower(MessageBoxShower shower);
const MessageBoxShower& InjectedMessageBoxShower();

// The program a message box runs in, started with the caption and the text
// (UTF-8) as its two arguments; empty for the box's own program beside the
// executable (kMessageBoxProgram), which shows nothing without a display.
// Tests stand in for the box's process this way, headless or not.
constexpr const char* kMessageBoxProgram = "quillbury-message-box";
void SetMessageBoxProgram(const std::string& path);
const std::string& InjectedMessageBoxProgram();

}  // namespace platform
