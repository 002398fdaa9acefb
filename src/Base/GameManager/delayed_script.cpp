/*
 * Schedules script work as one-shot timer actions: each lambda holds its own copy of the function
 * name or script text and hands it to the script manager when the delay runs out. With no timer
 * given, the current screen's timer is used, or the global one when no screen is current.
 */
#include "Base/GameManager/delayed_script.h"

#include <functional>
#include <utility>

#include "App/script_manager.h"
#include "Base/GameManager/game_manager.h"

namespace {

// "Once": run after the delay, then finish.
constexpr float kOnce = -1.0f;

Timer& TimerOrDefault(Timer* timer) {
  if (timer) return *timer;
  CGameManager* manager = GetGameManager();
  CScreenEx* screen = manager->GetCurrentScreen();
  return screen ? screen->GetTimer() : manager->GetTimer();
}

void Schedule(Timer& timer, std::function<void()> work, float delay) {
  // kOnce in this argument makes the action run a single time after the delay and then finish.
  timer.Add(std::move(work), delay, "", false, 0, kOnce, false);
}

}  // namespace

void DelayScriptFunctionCall(const std::string& name, float delay, Timer* timer) {
  Schedule(TimerOrDefault(timer), [name] { CScriptManager::GetInstance()->CallFunction(name); }, delay);
}

void DelayScriptDoString(const std::string& text, float delay, Timer* timer) {
  Schedule(TimerOrDefault(timer), [text] { CScriptManager::GetInstance()->DoString(text); }, delay);
}

void DelayGlobalScriptDoString(const std::string& text, float delay) {
  DelayScriptDoString(text, delay, &GetGameManager()->GetTimer());
}
