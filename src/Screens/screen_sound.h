// The one-shot sounds that screens play on their own (button presses,
// mouse-overs, comic steps), through the audio manager of their engine.
#pragma once

#include <string>

#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/entity.h"

inline void PlayScreenSound(const ROZOFramework::CEntity& entity, const std::string& name) {
  ROZOFramework::CEngine* engine = entity.GetOwner();
  if (ROZOFramework::CAudioManager* audio = engine ? engine->GetAudioManager() : nullptr) audio->PlaySound(name, false);
}
