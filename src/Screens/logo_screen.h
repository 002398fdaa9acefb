// A movie screen showing one centred logo that fades in over the first half
// of its duration and out over the second. The duration must be set before
// the screen is shown.
#pragma once

#include <string>

#include "Screens/movie_screen.h"

class CLogoScreen : public CMovieScreen {
 public:
  // The centre of the game's 1024 x 768 screen.
  static constexpr float kLogoX = 512.0f;
  static constexpr float kLogoY = 384.0f;

  explicit CLogoScreen(const std::string& name) : CMovieScreen(name) {}
  ~CLogoScreen() override = default;

  // A picture of the whole texture, centred on the screen.
  void SetLogo(const std::string& textureName);
  // The movie screen's, then an opacity effector over the duration set by
  // now; the fade-in of Show starts it with the other children.
  void OnShow() override;
};
