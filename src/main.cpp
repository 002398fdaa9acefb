// The entry function: refuses to start where no desktop can show the
// window, otherwise runs the game. Its arguments are not used.
#include <cstdio>
#include <string>

#include "game_app.h"
#include "platform/window.h"

int main() {
  // A window nobody can see would leave the program running unnoticed.
  const std::string noDesktop = platform::NoDesktopReason();
  if (!noDesktop.empty()) {
    std::fprintf(stderr, "quillbury: %s\n", noDesktop.c_str());
    return 1;
  }
  return RunGame();
}
