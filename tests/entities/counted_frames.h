// The application's own loop run for a counted number of frames on the
// manual clock, as the headless tests and the script fuzz target drive a
// game: every frame is followed by its render, and the loop ends on the
// pass after the last one.
#pragma once

class CApplication;
namespace platform {
class ManualClock;
}

namespace testsupport {

// Makes the application's loop the counted one; once after Init.
void UseCountedFrames(CApplication& app);

// Runs that many frames, dt seconds of the clock apart (at least a
// millisecond; no frame for a count of 0 or less).
void RunCountedFrames(CApplication& app, platform::ManualClock& clock, int frames, float dt);

}  // namespace testsupport
