// A message box's own process: shows one box on its main thread, as SDL
// asks, and ends when the box is closed. The program that shows the box
// starts this one and waits for it, and ends it when it is itself asked to
// end meanwhile (platform/termination.h).
//
// Arguments: the caption and the text, in UTF-8.
#include <SDL.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, argv[1], argv[2], nullptr) == 0 ? 0 : 1;
}
