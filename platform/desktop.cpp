// What the desktop gives a program: the per-user data folder (XDG) and
// opening a file or address with the desktop's handler.
#include "platform/desktop.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/process_start.h"

namespace platform {

std::string UserDataFolder() {
  std::string folder;
  // The XDG specification ignores relative paths in XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    std::string home;
    const char* h = std::getenv("HOME");
    if (h && h[0]) {
      home = h;
    } else {
      struct passwd pw;
      struct passwd* result = nullptr;
      std::vector<char> buffer(16384);
      if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
          result->pw_dir && result->pw_dir[0]) {
        home = result->pw_dir;
      }
    }
    if (home.empty()) return "./";
    if (home.back() != '/') home += '/';
    folder = home + ".local/share";
  }
  if (folder.back() != '/') folder += '/';
  // Like the Windows application-data folder, it exists: create the missing
  // levels (0700, as the XDG specification asks).
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
      const std::string level = folder.substr(0, slash);
      if (::stat(level.c_str(), &st) == 0) continue;
      if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
  }
  return folder;
}

namespace {

// Started handlers not yet collected. Nothing waits for a handler to end:
// each launch first collects, without waiting, those that have ended.
std::vector<pid_t> unreaped;

void ReapFinished() {
  unreaped.erase(std::remove_if(unreaped.begin(), unreaped.end(),
                                [](pid_t pid) {
                                  const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
                                  return r == pid || (r < 0 && errno == ECHILD);
                                }),
                 unreaped.end());
}

}  // namespace

bool OpenWithDesktop(const std::string& target) {
  ReapFinished();
  if (target.empty()) return false;
  // A target starting with '-' would be taken for an option of xdg-open.
  const std::string arg = target.front() == '-' ? "./" + target : target;
  pid_t pid = -1;
  if (!StartProgram({"xdg-open", arg}, ProgramSearch::kPath, ProcessGroup::kOurs, pid)) return false;
  unreaped.push_back(pid);
  return true;
}

}  // namespace platform
