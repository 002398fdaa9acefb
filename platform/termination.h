// Ending the program from outside: SIGTERM (a desktop logout, `kill`), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed, its session ended)
// ask it to end the way its window's close button does, so the game saves as
// on Exit. The request is a flag that the window's message pump turns into a
// close command.
//
// Signals that come close together (a service manager's SIGTERM and SIGHUP, a
// terminal's SIGHUP to a job it also interrupts) are one request. A further
// signal while that request is still pending ends the program at once, as
// that signal does by default; so does a signal the program was started with
// ignored (nohup, a job in the background), which stays ignored.
//
// Whatever holds the program up, the first signal of an end is the last word:
// kEndBound after it, a program still running says so on stderr (kBoundTold)
// and ends as that signal does by default. Only the exit save, while it moves,
// puts that moment off (see ExitSave). The saves are atomic, so every file is
// whole whenever it comes.
//
// A message box would hold the pump back for as long as it is up: it runs in
// a process of its own, which RunModalProcess starts, waits for, and ends
// when the request comes. A script that runs on long is stopped by the script
// host, which looks at TerminationRequestTime.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Installs the handlers of the three signals once, except for those the
// program was started with ignored, and that of the bound (SIGALRM), and
// unblocks them on the calling thread; later calls do nothing. Calls they
// interrupt on other threads restart (SA_RESTART).
void InstallTerminationHandlers();
// Whether a signal asked the program to end and nobody took the request yet.
bool TerminationRequested();
// Takes the request: true once for every time the signals asked.
bool TakeTerminationRequest();

// Ending signals this close to the first of a request are the same request.
constexpr std::chrono::milliseconds kSignalsTogether{1000};
// From the first ending signal to the latest moment the program ends.
constexpr std::chrono::milliseconds kEndBound{4000};
// The line the program writes to stderr when the bound ends it.
constexpr char kBoundTold[] =
    "The program was still running at the bound after the signal that asked it to end: it ends as that signal "
    "does.\n";

// The program's exit save, for as long as it lives. Each step of a file
// replacement that it finishes (the data written, synced, renamed, the
// folder synced) gives the end a whole kEndBound again from then: a save
// that is slow but moving (a slow disk, a long list of players) is never
// cut, while a step that does not return within the bound still is. Only
// the run's first exit save counts: a script that asks for one save after
// another from a loop the script host cannot stop gets no time from them.
class ExitSave {
 public:
  ExitSave();
  ~ExitSave();
  ExitSave(const ExitSave&) = delete;
  ExitSave& operator=(const ExitSave&) = delete;

 private:
  bool counts_;
};

// Told by the file layer when a step of a file replacement is done.
void SaveStepDone();

// When the pending request's first signal came, in nanoseconds of the
// monotonic clock (SteadyNanoseconds); 0 while no request is pending.
std::int64_t TerminationRequestTime();
std::int64_t SteadyNanoseconds();

// For tests that send the program ending signals of their own: the times
// above, with a bound of zero for none. ResetTermination forgets every
// request, signal and exit save, stops the bound and restores the times
// above.
void SetEndingTimesForTests(std::chrono::milliseconds together, std::chrono::milliseconds bound);
void ResetTerminationForTests();

// Starts run on a thread of its own on which the ending signals stay
// blocked: a signal handled there would race the main thread's end. Every
// thread the program starts is started so.
std::thread StartThread(std::function<void()> run);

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
