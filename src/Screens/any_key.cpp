/*
 * Asks the owning engine's Kite for this frame's key; an entity without an engine or a Kite
 * reports none.
 */
#include "Screens/any_key.h"

#include "engine/kite.h"
#include "framework/engine.h"

bool AnyKeyPressed(const ROZOFramework::CEntity& entity) {
  ROZOFramework::CEngine* engine = entity.GetOwner();
  Kite* kite = engine ? engine->GetKite() : nullptr;
  return kite && kite->Input_GetKey() != 0;
}
