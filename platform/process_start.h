// Starting another program, as the desktop opener and the message box do:
// an argument vector (never a shell command line), no terminal input, no
// descriptors of ours beyond stdout and stderr, default handling of the
// signals this program catches or ignores, and none blocked. The scripts'
// own command lines go to the shell through RunShellCommand.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

enum class ProgramSearch { kPath, kExactFile };
enum class ProcessGroup { kOurs, kOwn };

// arguments[0] names the program (looked for in PATH with kPath); with
// kOwn it leads a process group of its own, whose number is its id. False
// when it could not be started.
bool StartProgram(const std::vector<std::string>& arguments, ProgramSearch search, ProcessGroup group,
                  pid_t& pid);

// Runs a command line through the shell, /bin/sh -c, as the C library's
// system() does, and returns what system() returns: the command's wait
// status, that of a shell ended with 127 when none could be started, -1
// when it could not be waited for. The command has our standard input,
// output and error, and no other descriptor of ours (one it leaves running
// keeps none of our files open); its signals are as StartProgram gives
// them. Unlike system(), this program's own handling of SIGINT and SIGQUIT
// stays as it is while it waits: an ending signal that comes meanwhile is
// heard.
int RunShellCommand(const std::string& command);

}  // namespace platform
