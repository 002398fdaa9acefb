#include "platform/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace platform {
namespace {

enum class Input { kNone, kOurs };

// Starts path with argv (which ends with a null); with kPath, path is looked
// for in PATH. stdin is /dev/null with kNone, ours with kOurs.
bool Spawn(const char* path, const std::vector<char*>& argv, ProgramSearch search, ProcessGroup group, Input input,
           pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  if (input == Input::kNone) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaddset(&defaults, sig);
  }
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (group == ProcessGroup::kOwn) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  const int rc = search == ProgramSearch::kPath
                     ? posix_spawnp(&pid, path, &actions, &attr, argv.data(), environ)
                     : posix_spawn(&pid, path, &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& arguments, ProgramSearch search, ProcessGroup group,
                  pid_t& pid) {
  if (arguments.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return Spawn(argv[0], argv, search, group, Input::kNone, pid);
}

int RunShellCommand(const std::string& command) {
  // The shell's name and arguments as system() gives them, so that the
  // command and its messages read the same.
  const std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                                   const_cast<char*>(command.c_str()), nullptr};
  pid_t pid = -1;
  if (!Spawn("/bin/sh", argv, ProgramSearch::kExactFile, ProcessGroup::kOurs, Input::kOurs, pid)) {
    return W_EXITCODE(127, 0);
  }
  // A signal handled meanwhile (one without SA_RESTART) only interrupts the
  // wait: the command is still ours to wait for.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace platform
