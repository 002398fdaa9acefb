#include "Base/GameManager/game_manager.h"

#include "App/script_manager.h"
#include "Base/GameManager/bind_game_manager.h"
#include "Base/GameManager/script_api.h"

CGameManager::CGameManager() {
  // The start-up script may ask for the game manager before it is
  // published: it gets this one.
  CSingleton<CGameManager>::Building(this);
  CScriptManager* host = CScriptManager::GetInstance();
  RegisterGlobalScriptApi(host->GetLuaState());
  SetGameManagerGlobal(host->GetLuaState(), this);
  // A script error is reported by the host; the game manager carries on.
  if (!host->DoFile(kInitScript)) m_initScriptError = host->GetLastError();
}

CGameManager::~CGameManager() = default;
