/*
 * Centres the logo picture and, on show, fades the screen's opacity up and back down over the
 * movie duration.
 */
#include "Screens/logo_screen.h"

#include "Entities/anim_ex_entity.h"
#include "Entities/animation_effector_ex.h"

using ROZOFramework::CAnimationEffector;

void CLogoScreen::SetLogo(const std::string& textureName) {
  CreateAnimation(textureName)->SetXY(kLogoX, kLogoY);
}

void CLogoScreen::OnShow() {
  CMovieScreen::OnShow();
  // Read once here: with 4 seconds the keys are 0 at 0, 1 at 2 and 0 at 4.
  const float duration = GetDuration();
  auto* effector = new CAutoRegisterAnimationEffector;
  effector->SetKey(CAnimationEffector::kKeyOpacity, 0, 0);
  effector->SetKey(CAnimationEffector::kKeyOpacity, duration * 0.5f, 1);
  effector->SetKey(CAnimationEffector::kKeyOpacity, duration, 0);
  effector->AttachTo(this);
}
