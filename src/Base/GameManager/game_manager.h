// The one game manager of the process: the screen stack (its screen
// controller), the player profiles, the global timer for actions bound to
// no screen, and the global script API. Building it registers that API, publishes it to the
// scripts as "GM" and runs the start-up script "data/Lua/GameInit.lua".
#pragma once

#include <string>

#include "Base/GameManager/player_profiles.h"
#include "Base/GameManager/screen_controller.h"
#include "Base/GameManager/singleton.h"
#include "Base/Timer/timer.h"

class CGameManager : public CScreenController, public CPlayerProfiles {
 public:
  // The start-up script, relative to the current directory.
  static constexpr const char* kInitScript = "data/Lua/GameInit.lua";

  CGameManager();
  // Finishes the global timer's actions without running them; the screens
  // are not touched.
  ~CGameManager() override;

  // Stepped by the application once per frame unless it is paused.
  Timer& GetTimer() { return m_globalTimer; }

  // Why the start-up script could not be read or failed, as the host
  // reported it; empty when it ran. Kept here because later script errors
  // of the start replace the host's last one.
  const std::string& GetInitScriptError() const { return m_initScriptError; }

 private:
  Timer m_globalTimer;
  std::string m_initScriptError;
};

// What the scripts and the application use to reach the game manager.
inline CGameManager* GetGameManager() { return CSingleton<CGameManager>::GetInstance(); }
