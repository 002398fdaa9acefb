// Every test program runs headless, however it is started, and with the
// signals that end a program handled by default: a runner started with
// them ignored (nohup, a job in the background) would hand the ignore on,
// which the program keeps.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
