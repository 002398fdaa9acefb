// The message box: its line on stderr, and the box itself shown by a
// process of its own that a request to end the program ends.
#include "platform/window.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/system.h"
#include "platform/termination.h"
#include "platform/window_internal.h"

namespace platform {

void ShowMessageBox(const Window* /*owner*/, const std::string& caption, const std::string& text) {
  const std::string utf8Caption = Cp1252ToUtf8(caption), utf8Text = Cp1252ToUtf8(text);
  // Written whether or not a box is seen, so that one nobody saw (no display)
  // or that the player has closed still leaves its trace.
  std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
  std::fflush(stderr);
  // Asked to end already, and the request not taken yet or taken by a window
  // that is ending: nobody would read it before the program ends.
  if (TerminationRequested() || AWindowIsEnding()) return;
  if (const MessageBoxShower& shower = InjectedMessageBoxShower()) {
    shower(utf8Caption, utf8Text);
    return;
  }
  const std::string& injected = InjectedMessageBoxProgram();
  if (injected.empty() && HeadlessVideo()) return;
  // The box runs in a process of its own, on that process's main thread as
  // SDL asks, which a request to end the program ends.
  // Without its program no box is shown: one shown here could not be ended
  // by a request to end, and the line above has said it all.
  const std::string program = injected.empty() ? ExecutableFolder() + kMessageBoxProgram : injected;
  if (!RunModalProcess({program, utf8Caption, utf8Text, std::to_string(::getpid())})) {
    std::fprintf(stderr, "Cannot start the message box program %s\n", program.c_str());
    std::fflush(stderr);
  }
}

}  // namespace platform
