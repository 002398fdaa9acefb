// The player of the sound check (tools/checks/audio-check.sh): plays a fixed
// sequence of test tones through the audio manager and the real sound device,
// in real time, while the script records what comes out of the sound server.
//
//   audio_check FOLDER
//
// writes its tones into FOLDER and prints each step with the time it ran,
// in seconds from the first sound. It exits with 1 when no sound device opens.
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/audio_manager.h"

namespace {

using ROZOFramework::CAudioManager;

struct Tone {
  const char* file;
  double frequency;
  int rate;
  int frames;
};

// Every tone is a sine of amplitude 0.5 that starts at a zero crossing. The
// looped one holds whole periods (50 frames each), so a gapless loop is one
// unbroken tone; the second sound is at half the usual rate, so it is
// resampled on its way out.
constexpr float kAmplitude = 0.5f;
constexpr double kPi = 3.14159265358979323846;
const Tone kTones[] = {
    {"once.wav", 440.0, 44100, 44100},
    {"half_rate.wav", 1000.0, 22050, 22050},
    {"loop.wav", 882.0, 44100, 4400},
    {"music.flac", 330.0, 48000, 48000 * 12},
};

bool WriteTone(const std::string& path, const Tone& tone) {
  SF_INFO info{};
  info.samplerate = tone.rate;
  info.channels = 1;
  const bool flac = path.size() > 5 && path.compare(path.size() - 5, 5, ".flac") == 0;
  info.format = flac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  std::vector<float> samples(static_cast<std::size_t>(tone.frames));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = kAmplitude * static_cast<float>(std::sin(2.0 * kPi * tone.frequency * i / tone.rate));
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const bool written = sf_writef_float(file, samples.data(), tone.frames) == tone.frames;
  sf_close(file);
  return written;
}

constexpr int kSettleSeconds = 3;

struct Step {
  double at;  // seconds from the first sound
  const char* what;
  std::function<void(CAudioManager&)> run;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio_check FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  for (const Tone& tone : kTones) {
    if (!WriteTone(folder + tone.file, tone)) {
      std::fprintf(stderr, "audio_check: cannot write %s%s\n", folder.c_str(), tone.file);
      return 2;
    }
  }

  CAudioManager manager;
  if (!manager.OpenDevice()) {
    std::fprintf(stderr, "audio_check: no sound device\n");
    return 1;
  }
  const bool loaded = manager.LoadSound("once", folder + "once.wav", 0.999f) &&
                      manager.LoadSound("half_rate", folder + "half_rate.wav", 0.999f) &&
                      manager.LoadSound("loop", folder + "loop.wav", 0.999f) &&
                      manager.LoadMusic("music", folder + "music.flac", 0.999f);
  if (!loaded) {
    std::fprintf(stderr, "audio_check: the tones do not load\n");
    return 2;
  }

  const std::vector<Step> steps = {
      {0.0, "once 440 Hz at sound volume 1", [](CAudioManager& m) { m.PlaySound("once", false); }},
      {1.5, "half_rate 1000 Hz from 22050 Hz at sound volume 0.5",
       [](CAudioManager& m) {
         m.SetSoundVolume(0.5f);
         m.PlaySound("half_rate", false);
       }},
      {3.0, "loop 882 Hz looping at sound volume 1",
       [](CAudioManager& m) {
         m.SetSoundVolume(1.0f);
         m.PlaySound("loop", true);
       }},
      {5.0, "StopSound", [](CAudioManager& m) { m.StopAllSounds("loop"); }},
      {5.5, "music 330 Hz fades in", [](CAudioManager& m) { m.PlayMusic("music", true); }},
      {10.5, "music fades out", [](CAudioManager& m) { m.StopMusic("music", true); }},
      {15.5, "end", [](CAudioManager&) {}},
  };

  // A fresh stream on some servers stalls for a second or more before it
  // flows steadily (a null sink holds it back while it settles its latency);
  // the sequence starts once that is over, so the timing of the steps holds.
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));

  // The frame loop of a 60 Hz game: the manager is updated with the time
  // that really passed.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  std::size_t next = 0;
  while (next < steps.size()) {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    while (next < steps.size() && seconds >= steps[next].at) {
      steps[next].run(manager);
      std::printf("%.3f %s\n", seconds, steps[next].what);
      std::fflush(stdout);
      ++next;
    }
    manager.Update(std::chrono::duration<float>(now - last).count());
    last = now;
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  return 0;
}
