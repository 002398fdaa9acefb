// A timed screen: the scripts fill it with pictures and give it a duration;
// it finishes by itself when the time is up (optionally fading out first)
// or, when allowed, on any key. It plays no video.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Screen/screen_ex.h"

class CMovieScreen : public CScreenEx {
 public:
  // Fading in from transparent, in front of the game (depth -1, layer 1),
  // ending on any key, without fade-out.
  explicit CMovieScreen(const std::string& name);
  ~CMovieScreen() override = default;

  // The base update, a key (when keys end it), then the count-down.
  void Update(float dt) override;
  // While a movie holds the focus the game pauses with the window; while
  // another screen holds it the game keeps running.
  void OnFocusSet() override;
  void OnFocusReleased() override;
  // Switches the engine's cursor off.
  void OnShow() override;
  // Destroys the screen and stops drawing it at once.
  void OnFinish() override;

  // The engine's resource manager creates every resource of the group now
  // (0: of all groups).
  void Precache(int group);
  // Frees the resources of the group (0: of all groups) that nothing has
  // been handed; those handed out stay, since a live picture may still draw
  // them.
  void Purge(int group);

  float GetDuration() const { return m_duration; }
  void SetDuration(float seconds) { m_duration = seconds; }
  bool TerminatesOnAnyKey() const { return (m_flags & kTerminatesOnAnyKey) != 0; }
  void SetTerminatesOnAnyKey(bool on) { SetFlag(kTerminatesOnAnyKey, on); }
  bool FadesOutOnEnd() const { return (m_flags & kFadesOutOnEnd) != 0; }
  void SetFadesOutOnEnd(bool on) { SetFlag(kFadesOutOnEnd, on); }

 private:
  static constexpr std::uint32_t kTerminatesOnAnyKey = 1u;
  static constexpr std::uint32_t kFadesOutOnEnd = 2u;
  // Set once the fade-out and its finish are scheduled, so that later
  // updates do not schedule them again.
  static constexpr std::uint32_t kEndScheduled = 4u;
  // What is left of a full fade-out when the screen finishes.
  static constexpr float kFinishAfterFadeOut = 0.45f;

  void SetFlag(std::uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

  std::uint32_t m_flags = kTerminatesOnAnyKey;
  float m_duration = 0;
};
