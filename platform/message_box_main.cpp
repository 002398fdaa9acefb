// A message box's own process: shows one box on its main thread, as SDL
// asks, and ends when the box is closed. The program that shows the box
// starts this one and waits for it, and ends it when it is itself asked to
// end meanwhile (platform/termination.h).
//
// A box never outlives the program that showed it, however that one ends
// (killed, crashed): this process ends with it, and the process SDL starts
// to show the box (a window of its own, or a dialog program) ends with this
// one, also when only this one is killed.
//
// Arguments: the caption and the text, in UTF-8, and the id of the process
// that shows the box.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The process that forks, as its children see it before they could be
// orphaned.
pid_t g_forking = 0;

// Killed when the parent ends; already orphaned, ends at once.
void EndWithParent(pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) _exit(1);
}

void BeforeFork() { g_forking = ::getpid(); }
void InForkedChild() { EndWithParent(g_forking); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  EndWithParent(static_cast<pid_t>(std::atol(argv[3])));
  // Every process SDL forks for the box ends with this one.
  if (::pthread_atfork(&BeforeFork, nullptr, &InForkedChild) != 0) return 1;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, argv[1], argv[2], nullptr) == 0 ? 0 : 1;
}
