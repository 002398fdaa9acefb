// The screen of one hidden-object level. It owns the level's three parts as
// child entities (the inventory, the task panel and the play field that runs
// the level script), keeps the level's tasks and answers the scripts'
// questions about them, flies every found object from the scene to its task
// line on the panel, and tells the scripts when the last object has been
// found and when all of them are on the panel. It pauses and resumes the
// whole level with the focus, opens the pause screen and leaves for the menu.
//
// Everything the flight schedules runs on this screen's timer, so it waits
// while the level has no focus. An object a script deletes during its flight
// leaves the flight: its pending steps do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Screens/Level/game_screen.h"
#include "Screens/Level/task.h"
#include "Screens/question_listener.h"
#include "engine/kite_live_id.h"
#include "framework/gui_listeners.h"

class CGameObject;
class CInventory;
class CPanel;
class CPlayField;

class CLevelScreen : public CGameScreen, public CQuestionListener, public ROZOFramework::CButtonListener {
 public:
  // One for each line of the panel; later tasks wait for ever.
  static constexpr std::size_t kMaxActiveTasks = 12;
  // The flight: the object pulses in place until the trail starts, then
  // travels to its line, where it arrives and fades out.
  static constexpr float kTrailStart = 1.1f;
  static constexpr float kArrival = 1.85f;
  static constexpr float kTravelTime = 0.75f;
  static constexpr float kFadeTime = 0.3f;

  // Builds the inventory and the panel (their scripts run first), then the
  // play field, which runs the level script at the path; then the panel lays
  // out the task lines and the profiles are saved.
  explicit CLevelScreen(const std::string& path);
  ~CLevelScreen() override;

  // The screen's update, then F10 while cheats are enabled.
  void Update(float dt) override;
  void Render() override {}
  void OnFocusSet() override;
  void OnFocusReleased() override;
  // "Pause" opens the pause screen; any other name goes to "OnButtonPress".
  void ButtonPress(const std::string& name) override;
  void OnButtonPress(const std::string& name) override { ButtonPress(name); }
  void OnButtonRelease(const std::string&) override {}
  void OnButtonEnter(const std::string&) override {}
  void OnButtonLeave(const std::string&) override {}
  // "Resume" resumes the screen.
  void OnAnswerYesNo(const std::string& question, bool answer) override;
  // Destroys the screen and its descendants, stops the trails and ends the
  // flights.
  virtual void DestroySelf();

  // A copy goes to the active tasks, or, with all lines taken, to the
  // waiting ones.
  void AddTask(const CTask& task);
  bool IsTaskObject(const std::string& name) const { return m_taskIndex.count(name) != 0; }
  bool HasTaskObjects() const;
  std::size_t GetNTasks() const { return m_tasks.size(); }
  // The stored active task that lists the name; null for a name no active
  // task holds.
  CTask* GetTask(const std::string& name);
  // An active task has the same singular text.
  bool HasTask(const CTask& task) const;
  std::list<CTask>& GetTasks() { return m_tasks; }
  std::size_t GetNWaitingTasks() const { return m_waitingTasks.size(); }

  // The flight of a found object of an active task to its line. An object
  // already flying starts no second flight.
  void OnObjectFound(CGameObject* object);
  bool IsFlying(const CGameObject* object) const;
  int GetFlyingCount() const { return m_flyingCount; }
  // "OnAllItemsFound", once, when nothing is left to find or on its way.
  void CheckCompletion();
  void SetOnAllItemsFound(std::function<void()> action) { m_onAllItemsFound = std::move(action); }
  // Calls "OnClose".
  void OnClose();
  // The menu fades in from 0.2 and the level goes.
  void ExitToMenu();

  CPlayField* GetPlayField() const;
  CPanel* GetPanel() const;
  CInventory* GetInventory() const;

 private:
  struct Flight {
    kiteLivePtr<CGameObject> object;
    Timer::ActionRef trail;
    Timer::ActionRef arrival;
  };

  void OnObjectAddToPanel(const kiteLivePtr<CGameObject>& flown);
  // A panel object by name; null when the panel or the object is missing,
  // told as the panel's Part tells it.
  CGameObject* PanelObject(const char* name) const;
  // The depth a found object flies at.
  float FlightDepth(const CGameObject& object, float corniceDepth) const;
  // Drops the flights of objects deleted meanwhile; their steps finish
  // without running.
  void ForgetDeletedFlights();

  std::function<void()> m_onAllItemsFound;
  kiteLivePtr<CPlayField> m_playField;
  kiteLivePtr<CPanel> m_panel;
  kiteLivePtr<CInventory> m_inventory;
  std::list<CTask> m_waitingTasks;
  std::list<CTask> m_tasks;
  std::map<std::string, CTask*> m_waitingTaskIndex;
  std::map<std::string, CTask*> m_taskIndex;
  std::map<CGameObject*, Flight> m_flights;
  // Arrived objects fading out before their destruction: they belong to no
  // list any more, so the screen's end takes them along.
  std::vector<kiteLivePtr<CGameObject>> m_fading;
  int m_flyingCount = 0;
};
