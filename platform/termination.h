// Ending the program from outside: SIGTERM (a desktop logout, `kill`), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed, its session ended)
// ask it to end the way its window's close button does, so the game saves as
// on Exit. The request is a flag that the window's message pump turns into a
// close command.
//
// A message box would hold that pump back for as long as it is up: it runs
// in a process of its own, which RunModalProcess starts, waits for, and ends
// when the request comes.
//
// A script would hold it back as long as it runs: a script that runs when
// the request comes is stopped (see SetScriptStopper). A second signal while
// the first is still pending ends the program at once, as that signal does
// by default; so does a signal the program was started with ignored (nohup,
// a job in the background), which stays ignored.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Installs the handlers of the three signals once, except for those the
// program was started with ignored; later calls do nothing. Calls they
// interrupt on other threads restart (SA_RESTART).
void InstallTerminationHandlers();
// Whether a signal asked the program to end and nobody took the request yet.
bool TerminationRequested();
// Takes the request: true once for every time the signals asked.
bool TakeTerminationRequest();

// What stops a running script when a signal asks the program to end: called
// from the signal handler, on whichever thread it runs, with the state it
// was given, so it may only do what a handler may (the script host sets a
// hook on its state, as the script language's own interpreter does for
// Ctrl+C). Null stops nothing; set it so before the state goes.
using ScriptStopper = void (*)(void* state);
void SetScriptStopper(ScriptStopper stop, void* state);

// Starts the program arguments[0] (a path) with the other arguments, in a
// process group of its own, and waits on this thread until it ends. When the
// program is asked to end meanwhile, that process and whatever it started
// are killed, and the wait returns; when it was asked before, nothing is
// started. The request stays for the pump to take. What the process started
// goes with it also when it ends otherwise (killed on its own). False when
// the program could not be started.
bool RunModalProcess(const std::vector<std::string>& arguments);

// What a message box does instead of showing one (tests see the boxes this
// way, headless or not); an empty function restores the real box.
using MessageBoxShower = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxShower(MessageBoxShower shower);
const MessageBoxShower& InjectedMessageBoxShower();

// The program a message box runs in, started with the caption and the text
// (UTF-8) and the id of the process that shows the box as its three
// arguments; empty for the box's own program beside the executable
// (kMessageBoxProgram), which shows nothing without a display, and which
// ends, with what it started, when the process that shows the box ends.
// Tests stand in for the box's process this way, headless or not.
constexpr const char* kMessageBoxProgram = "quillbury-message-box";
void SetMessageBoxProgram(const std::string& path);
const std::string& InjectedMessageBoxProgram();

}  // namespace platform
