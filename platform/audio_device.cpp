// The real sound device: SDL's default output, float stereo at whatever rate
// the device prefers, fed by the mixer from SDL's audio callback.
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/system.h"

namespace platform {
namespace {

constexpr int kPreferredRate = 44100;
// Frames mixed per callback. Through a sound server SDL keeps about one such
// buffer queued, so it is all the slack the output has when the machine is
// busy: with 1024 frames (23 ms) a fully loaded machine dropped out several
// times a second, with 2048 (46 ms) it played through. More would make the
// sound of a click or a hover lag behind it. tools/checks/audio-check.sh measures it.
constexpr Uint16 kCallbackFrames = 2048;

// SDL's drivers that play to nowhere (or to a file); with them the program
// behaves as on a machine without a sound card.
bool IsSilentDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

class SdlAudioLock final : public AudioLock {
 public:
  explicit SdlAudioLock(SDL_AudioDeviceID id) : id_(id) {}
  void Lock() override { SDL_LockAudioDevice(id_); }
  void Unlock() override { SDL_UnlockAudioDevice(id_); }

 private:
  SDL_AudioDeviceID id_;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  // Expects SDL's audio subsystem started; the device stops it again when it goes.
  static std::shared_ptr<AudioDevice> Open() {
    auto device = std::shared_ptr<SdlAudioDevice>(new SdlAudioDevice());
    SDL_AudioSpec wanted{};
    wanted.freq = kPreferredRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Mixer::kOutputChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = device.get();
    SDL_AudioSpec obtained{};
    device->id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->id_ == 0) return nullptr;
    // The device opens paused, so the mixer and lock are in place before the
    // callback first runs.
    device->mixer_ = std::make_shared<Mixer>(obtained.freq);
    device->lock_ = std::make_unique<SdlAudioLock>(device->id_);
    device->mixer_->SetLock(device->lock_.get());
    SDL_PauseAudioDevice(device->id_, 0);
    return device;
  }

  ~SdlAudioDevice() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    // Streams may outlive the device; with the callback gone their mixer needs
    // no lock any more.
    if (mixer_) mixer_->SetLock(nullptr);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::shared_ptr<AudioStream> OpenSound(const std::string& file, bool streaming) override {
    return mixer_->AddStream(OpenSoundSource(ResolvePath(file), streaming));
  }

  void SetPaused(bool paused) override { mixer_->SetPaused(paused); }

 private:
  SdlAudioDevice() = default;

  static void Callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * Mixer::kOutputChannels);
    self->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
  }

  SDL_AudioDeviceID id_ = 0;
  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<SdlAudioLock> lock_;
};

}  // namespace

std::shared_ptr<AudioDevice> OpenAudioDevice(const std::string& /*parameters*/) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (IsSilentDriver(SDL_GetCurrentAudioDriver())) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // From here the device owns the subsystem reference, also when opening fails.
  return SdlAudioDevice::Open();
}

}  // namespace platform
