// Starting another program, as the desktop opener and the message box do:
// an argument vector (never a shell command line), no terminal input, no
// descriptors of ours beyond stdout and stderr, default handling of the
// signals this program catches or ignores, and none blocked.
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

}  // namespace platform
