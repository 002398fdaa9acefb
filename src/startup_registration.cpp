/*
 * Keeps one ordered list of script-class registrations and runs it once into the script host's Lua
 * state. StartupRegistrationTable builds the list on first use and returns the same vector on
 * every call. RunStartupRegistration passes that vector to RunRegistrationRows, together with the
 * Lua state of the script manager's single instance, and RunRegistrationRows runs the rows. Each
 * row pairs an order number, a text naming what it registers, and the function that registers it.
 * A static flag lets the whole pass happen at most once per process.
 */
#include "startup_registration.h"

#include "App/bind_app.h"
#include "App/bind_console.h"
#include "App/script_manager.h"
#include "Base/GameManager/bind_game_manager.h"
#include "Base/Screen/bind_screens.h"
#include "Base/Timer/bind_timer.h"
#include "Entities/bind_animation.h"
#include "Entities/bind_entities.h"
#include "Entities/bind_gui.h"
#include "Entities/bind_regions.h"
#include "Entities/bind_sound_entities.h"
#include "Screens/bind_comic_screen.h"
#include "Screens/Level/bind_level.h"
#include "Screens/Level/bind_level_play.h"
#include "Screens/Level/bind_rope.h"
#include "Screens/bind_shell_screens.h"

// Each row's registration function comes from its subsystem's binding file.
// Several entries may share a row: they run in the order written.
const std::vector<StartupRegistrationRow>& StartupRegistrationTable() {
  // A function-local static, built on the first call and kept for the rest of the process, so the
  // returned reference stays valid. It has 45 entries over the numbers 1 to 44, with number 14
  // appearing twice. This file never reads the texts; they only describe the rows.
  static const std::vector<StartupRegistrationRow> table = {
      {1, "Timer", &RegisterTimerClass},
      {2, "spr, Animation, CAnimation, CreateAnimationByTextureName", &RegisterDrawableClasses},
      {3, "CRenderClipper", &RegisterRenderClipperClass},
      {4, "CEntity, CAutoRegisterEntity, CreateAutoRegisterEntity", &RegisterEntityClasses},
      {5, "CRegionEntity, CreateRegionEntity", &RegisterRegionClasses},
      {6, "Sprite, CreateSprite", &RegisterSpriteClasses},
      {7, "CompositionElement and its factory", &RegisterCompositionElementClass},
      {8, "CompositionSequence and its factory", &RegisterCompositionSequenceClass},
      {9, "CMouseHolder", &RegisterMouseHolderClass},
      {10, "ROZOAnimationEffector, AnimationEffector", &RegisterAnimationEffectorClasses},
      {11, "AutoRegAnimationEffector, CreateAnimationEffector", &RegisterAutoRegAnimationEffectorClass},
      {12, "TextureEffector, CreateTextureEffector", &RegisterTextureEffectorClass},
      {13, "AnimEntity, CreateAnimationEntity", &RegisterAnimEntityClasses},
      {14, "RefCounter", &RegisterRefCounterClass},
      {14, "GUIControl", &RegisterGUIControlClass},
      {15, "Slider", &RegisterSliderClass},
      {16, "CheckBox", &RegisterCheckBoxClass},
      {17, "ProgressBar", &RegisterProgressBarClass},
      {18, "Text", &RegisterTextFieldClass},
      {19, "CTextEntity and its factory", &RegisterTextEntityClass},
      {20, "ButtonListener, CButtonExEntity and its factory", &RegisterButtonClass},
      {21, "ScreenEntity", &RegisterScreenEntityClass},
      {22, "CScreenEx, CreateScreen", &RegisterScreenExClass},
      {23, "Console", &RegisterConsoleClass},
      {24, "MovieScreen, CreateMovieScreen", &RegisterMovieScreenClass},
      {25, "LogoScreen, CreateLogoScreen", &RegisterLogoScreenClass},
      {26, "ScreentController", &RegisterScreenControllerClass},
      {27, "CMenuScreen, CreateMenuScreen", &RegisterMenuScreenClass},
      {28, "CreditsScreen, CreateCreditsScreen", &RegisterCreditsScreenClass},
      {29, "LoadScreen, CreateLoadScreen", &RegisterLoadScreenClass},
      {30, "PlayersScreen, CreatePlayersScreen", &RegisterPlayersScreenClass},
      {31, "SPlayer", &RegisterPlayerClass},
      {32, "CGameScreen", &RegisterGameScreenClass},
      {33, "CLevelScreen, QuestionListener, load_level", &RegisterLevelScreenClasses},
      {34, "CPanel", &RegisterPanelClass},
      {35, "CTask", &RegisterTaskClass},
      {36, "ToolInfo, CInventory", &RegisterInventoryClasses},
      {37, "CGameStateRecord, CGameState", &RegisterGameStateClasses},
      {38, "ComicScreen", &RegisterComicScreenClass},
      {39, "CPlayField, GetTrackObjectUnderMouse, SetTrackObjectUnderMouse", &RegisterPlayFieldClass},
      {40, "CGameObject", &RegisterGameObjectClass},
      {41, "SoundEntity, CreateSoundEntity", &RegisterSoundEntityClass},
      {42, "MusicEntity, CreateMusicEntity", &RegisterMusicEntityClass},
      {43, "RopeSimulation, CreateRopeSimulation", &RegisterRopeSimulationClass},
      {44, "CNotificationCenter, CNotification, NotificationCenterImpl, NotificationCenter",
       &RegisterNotificationClasses},
  };
  return table;
}

void RunStartupRegistration() {
  // The flag is set before the rows run, so a second call returns at once, even one made from
  // inside a registration function. If the pass stops partway, for example by throwing, it is not
  // tried again.
  static bool done = false;
  if (done) return;
  done = true;
  // The script manager's instance is reached only here, so it is touched only on the one call that
  // actually registers.
  RunRegistrationRows(StartupRegistrationTable(), CScriptManager::GetInstance()->GetLuaState());
}
