#include "Base/GameManager/script_api.h"

#include "Base/GameManager/bind_game_manager.h"
#include "Base/GameManager/bind_script_api.h"
#include "Entities/bind_entities.h"

void RegisterGlobalScriptApi(lua_State* L) {
  static bool done = false;
  if (done) return;
  done = true;
  // The block's classes, then its global functions, in the order scripts
  // rely on.
  RegisterParticleSystemClasses(L);
  RegisterGameManagerClass(L);
  RegisterSpriteEntityClass(L);
  RegisterVectorAndRect(L);
  RegisterEngineClass(L);
  RegisterStringVectorClass(L);
  RegisterMediaAndFocusFunctions(L);
  RegisterGetGameManagerFunction(L);
  RegisterEngineAndLogFunctions(L);
  RegisterTimerFunctions(L);
}
