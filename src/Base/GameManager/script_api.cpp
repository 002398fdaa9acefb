#include "Base/GameManager/script_api.h"

#include "Base/GameManager/bind_game_manager.h"

void RegisterGlobalScriptApi(lua_State* L) {
  static bool done = false;
  if (done) return;
  done = true;
  // The block's classes, then its global functions, in the order scripts
  // rely on; the entries of the audio, input, text, particle and value
  // classes join at their places as they are built.
  RegisterGameManagerClass(L);
  RegisterGetGameManagerFunction(L);
  RegisterTimerFunctions(L);
}
