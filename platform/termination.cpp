#include "platform/termination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace platform {
namespace {

volatile std::sig_atomic_t g_requested = 0;
// Wakes a modal wait when a signal arrives or the modal thread ends.
int g_wake[2] = {-1, -1};

void Wake() {
  if (g_wake[1] < 0) return;
  const char byte = 1;
  // Full (many signals, nobody waiting): the waiter wakes anyway.
  const ssize_t put = ::write(g_wake[1], &byte, 1);
  (void)put;
}

void OnTerminate(int) {
  const int saved = errno;
  g_requested = 1;
  Wake();
  errno = saved;
}

void Drain() {
  char bytes[64];
  while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

// The processes a thread of this process started, as the kernel lists them.
void KillChildrenOfThread(pid_t thread) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/children";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::string text;
  char chunk[256];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(' ', at);
    const std::string number = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!number.empty()) {
      // SIGKILL: a box process forked from this one has our SIGTERM handler.
      const long pid = std::strtol(number.c_str(), nullptr, 10);
      if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

MessageBoxShower& Shower() {
  static MessageBoxShower shower;
  return shower;
}

}  // namespace

void InstallTerminationHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return g_requested != 0; }

bool TakeTerminationRequest() {
  if (!g_requested) return false;
  g_requested = 0;
  return true;
}

void RunModal(const std::function<void()>& show) {
  InstallTerminationHandlers();
  if (TerminationRequested()) return;
  if (g_wake[0] < 0) {
    show();
    return;
  }
  std::atomic<pid_t> thread{0};
  std::atomic<bool> done{false};
  std::thread modal([&] {
    thread = ::gettid();
    show();
    done = true;
    Wake();
  });
  while (!done) {
    // Once asked to end, the box's process is looked for again until the
    // thread has started it and it is gone.
    pollfd wake{g_wake[0], POLLIN, 0};
    ::poll(&wake, 1, TerminationRequested() ? 20 : -1);
    Drain();
    if (TerminationRequested() && !done && thread != 0) KillChildrenOfThread(thread);
  }
  modal.join();
}

void SetMessageBoxShower(MessageBoxShower shower) { Shower() = std::move(shower); }

const MessageBoxShower& InjectedMessageBoxShower() { return Shower(); }

}  // namespace platform
