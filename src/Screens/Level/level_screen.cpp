/*
 * Runs one hidden-object level and flies each found object along a random curve from the scene to
 * its task line on the panel. OnObjectFound marks the object found, schedules a trail and an
 * arrival on the screen's timer, and counts the flight in m_flyingCount. OnObjectAddToPanel,
 * called on arrival, updates the task line, fades the object out, destroys it and lowers the
 * count. CheckCompletion runs the all-found action once the count is zero and no active task has
 * objects left. ForgetDeletedFlights runs before most entry points, so flights whose objects were
 * deleted by a script never hold up completion.
 */
#include "Screens/Level/level_screen.h"

#include <algorithm>
#include <utility>

#include "App/script_manager.h"
#include "Base/GameManager/game_manager.h"
#include "Base/GameManager/script_functions.h"
#include "Entities/animation_effector_ex.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/inventory.h"
#include "Screens/Level/level_script.h"
#include "Screens/Level/panel.h"
#include "Screens/menu_screen.h"
#include "Screens/pause_screen.h"
#include "engine/kite.h"
#include "engine/kite_vector.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/log.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;

namespace {

constexpr int kF10 = 0x79;
constexpr float kPauseScreenLayer = 50000;
constexpr float kMenuStartOpacity = 0.2f;
// How far a flying object rises above the panel's cornice.
constexpr float kFlightDepth = 10;
// Control points of the path: up to this far off the straight way, and the
// second one this far above the line.
constexpr float kPathSpread = 256;
constexpr float kPathRise = 200;
constexpr int kPathSteps = 20;
constexpr const char* kTrailFile = "data/ParticleSystem/ObjectMoveTail.psi";
constexpr const char* kTrailSprite = "ZoneHighlightParticle";
constexpr const char* kSource = ".\\src\\Screens\\Level\\LevelScreen";

void CallScript(const char* function) { CScriptManager::GetInstance()->CallFunction(function); }

void SavePlayers() {
  if (CGameManager* manager = CSingleton<CGameManager>::PeekInstance()) manager->SavePlayers();
}

}  // namespace

// The panel lays out its lines only after Load has run the level script, and the profiles are
// saved last.
CLevelScreen::CLevelScreen(const std::string& path) : CGameScreen(path) {
  auto* inventory = new CInventory(this);
  m_inventory.Set(inventory);
  inventory->AttachTo(this);
  auto* panel = new CPanel(this);
  m_panel.Set(panel);
  panel->AttachTo(this);
  auto* playField = new CPlayField(this);
  m_playField.Set(playField);
  playField->Load(path);
  playField->AttachTo(this);
  panel->FillTaskList();
  SavePlayers();
}

CLevelScreen::~CLevelScreen() = default;

CPlayField* CLevelScreen::GetPlayField() const { return m_playField.Get(); }
CPanel* CLevelScreen::GetPanel() const { return m_panel.Get(); }
CInventory* CLevelScreen::GetInventory() const { return m_inventory.Get(); }

void CLevelScreen::Update(float dt) {
  // Flights of deleted objects are dropped before the base update, so the flying count is already
  // corrected by then.
  ForgetDeletedFlights();
  CGameScreen::Update(dt);
  Kite* kite = m_owner ? m_owner->GetKite() : nullptr;
  // The settings file is read only when F10 goes down, not every frame.
  if (kite && kite->Input_KeyDown(kF10) && kite->Ini_GetInt("System", "CheatsEnabled", 0) != 0)
    CallScript("OnAllItemsFound");
}

// ---- tasks ----

void CLevelScreen::AddTask(const CTask& task) {
  // With twelve active tasks, a thirteenth goes to the waiting list and is never looked up by
  // GetTask.
  const bool active = m_tasks.size() < kMaxActiveTasks;
  std::list<CTask>& tasks = active ? m_tasks : m_waitingTasks;
  std::map<std::string, CTask*>& index = active ? m_taskIndex : m_waitingTaskIndex;
  tasks.push_back(task);
  // The index points into the list, which keeps element addresses stable when new tasks are
  // appended. When two tasks list the same name, the later task wins.
  for (const std::string& name : tasks.back().GetObjects()) index[name] = &tasks.back();
}

// Waiting tasks are not counted, so objects still due there do not delay "OnLastItemFound" or
// completion.
bool CLevelScreen::HasTaskObjects() const {
  for (const CTask& task : m_tasks) {
    if (task.GetNumberOfObjects() != 0) return true;
  }
  return false;
}

CTask* CLevelScreen::GetTask(const std::string& name) {
  auto found = m_taskIndex.find(name);
  return found == m_taskIndex.end() ? nullptr : found->second;
}

bool CLevelScreen::HasTask(const CTask& task) const {
  for (const CTask& active : m_tasks) {
    // Only the singular text is compared, so tasks with the same text but different objects count
    // as the same task.
    if (active.GetTextSingular() == task.GetTextSingular()) return true;
  }
  return false;
}

// ---- the flight ----

CGameObject* CLevelScreen::PanelObject(const char* name) const {
  if (CPanel* panel = GetPanel()) return panel->Part(name);
  ROZOFramework::CLog::GetInstance()->Warning(std::string("Panel object is missing: ") + name);
  return nullptr;
}

// Above the panel's frame, and above every other object of the scene too:
// a level may stack its objects higher than the frame, and the found one
// must not pass under them.
float CLevelScreen::FlightDepth(const CGameObject& object, float corniceDepth) const {
  // With the cornice at 100 and the highest other object at 120, the object flies at 130. The
  // object's own depth is left out so it does not push itself up.
  float top = corniceDepth;
  if (const CPlayField* field = GetPlayField()) {
    for (const CGameObject* other : field->GetObjects())
      if (other != &object) top = std::max(top, other->GetScrZ());
  }
  return top + kFlightDepth;
}

bool CLevelScreen::IsFlying(const CGameObject* object) const {
  auto found = m_flights.find(const_cast<CGameObject*>(object));
  // An entry whose object was deleted does not count as flying.
  return found != m_flights.end() && found->second.object.Get();
}

void CLevelScreen::ForgetDeletedFlights() {
  for (auto flight = m_flights.begin(); flight != m_flights.end();) {
    if (flight->second.object.Get()) {
      ++flight;
      continue;
    }
    if (flight->second.trail) flight->second.trail->Finish();
    if (flight->second.arrival) flight->second.arrival->Finish();
    // It never arrives: the flight no longer holds up the completion.
    --m_flyingCount;
    flight = m_flights.erase(flight);
  }
}

void CLevelScreen::OnObjectFound(CGameObject* object) {
  // Stale entries are cleared first so that an address in use again does not count as already
  // flying.
  ForgetDeletedFlights();
  if (!object || IsFlying(object)) return;
  const std::string name = object->GetName();
  CTask* task = GetTask(name);
  if (!task) return;
  task->OnObjectFound(name);

  if (CGameObject* background = PanelObject("background")) object->SetLayer(background->GetLayer());
  if (CGameObject* cornice = PanelObject("cornice")) object->SetZ(FlightDepth(*object, cornice->GetScrZ()));

  auto* effector = new CAutoRegisterAnimationEffector;
  const float s = object->GetScale();
  // With scale s = 1, the object pulses to 1.5 at 0.3 s and 0.9 s, is back to 1 when the trail
  // starts at 1.1 s, and shrinks to 0.3 by arrival at 1.85 s.
  const std::pair<float, float> pulses[] = {{0, s},          {0.3f, 1.5f * s}, {0.6f, s},
                                            {0.9f, 1.5f * s}, {kTrailStart, s}, {kArrival, 0.3f * s}};
  for (const auto& key : pulses) effector->SetKey(CAnimationEffector::kKeyScale, key.first, key.second);

  const kiteVector start(object->GetScrX(), object->GetScrY());
  kiteVector end = start;
  float endX = 0;
  float endY = 0;
  // A task without a line has no place on the panel: the flight ends where
  // it starts.
  if (CPanel* panel = GetPanel(); panel && panel->GetTaskTextPos(task->GetTextSingular(), endX, endY))
    end = kiteVector(endX, endY);
  Kite* kite = m_owner->GetKite();
  // The first control point lies up to 256 off the start in x and y. The second lies up to 256 off
  // the end in x and 200 lower in y.
  const float r1 = kite->Random_Float(-kPathSpread, kPathSpread);
  const float r2 = kite->Random_Float(-kPathSpread, kPathSpread);
  const float r3 = kite->Random_Float(-kPathSpread, kPathSpread);
  const kiteVector control1(start.x + r3, start.y + r2);
  const kiteVector control2(end.x + r1, end.y - kPathRise);
  // Twenty position keys run from the trail start over the travel time, 1.1 s to 1.85 s, which
  // ends exactly at kArrival.
  MakePositionKeysBySpline(*effector, start, control1, end, control2, kPathSteps, kTravelTime, kTrailStart);
  effector->AttachTo(object);
  effector->Play();

  const kiteLivePtr<CGameObject> flown(object);
  Flight flight{flown, {}, {}};
  flight.trail = GetTimer().Add(
      [flown] {
        if (CGameObject* live = flown.Get()) live->AddParticleSystem(kTrailFile, kTrailSprite, true);
      },
      kTrailStart, std::string(kSource) + ":void __thiscall CLevelScreen::OnObjectFound(class CGameObject *)", false, 0,
      -1, false);
  // The count goes up before the arrival is scheduled and comes down in OnObjectAddToPanel or
  // ForgetDeletedFlights.
  ++m_flyingCount;
  flight.arrival = GetTimer().Add([this, flown] { OnObjectAddToPanel(flown); }, kArrival,
                                  std::string(kSource) + ":void __thiscall CLevelScreen::OnObjectFound(class CGameObject *)",
                                  false, 0, -1, false);
  m_flights[object] = std::move(flight);
  // "OnLastItemFound" fires as soon as the last object is found, before it reaches the panel.
  if (!HasTaskObjects()) CallScript("OnLastItemFound");
}

void CLevelScreen::OnObjectAddToPanel(const kiteLivePtr<CGameObject>& flown) {
  CGameObject* object = flown.Get();
  // A deleted object returns here without lowering the count; ForgetDeletedFlights does that
  // instead.
  if (!object) return;
  const std::string name = object->GetName();
  CTask* task = GetTask(name);
  if (task) {
    task->OnObjectArrived(name);
    if (CPanel* panel = GetPanel()) panel->UpdateTaskLine(*task);
  }
  ROZOFramework::CLog::GetInstance()->Debug("Object added to panel: " + name);
  --m_flyingCount;

  auto* fade = new CAutoRegisterAnimationEffector;
  fade->SetKey(CAnimationEffector::kKeyOpacity, 0, object->GetOpacity());
  fade->SetKey(CAnimationEffector::kKeyOpacity, kFadeTime, 0);
  fade->AttachTo(object);
  fade->Play();
  m_flights.erase(object);
  // Deleted entries are pruned before the new one is added, so the list only holds objects still
  // fading.
  m_fading.erase(std::remove_if(m_fading.begin(), m_fading.end(),
                                [](const kiteLivePtr<CGameObject>& fading) { return !fading.Get(); }),
                 m_fading.end());
  m_fading.emplace_back(object);
  // The trail goes with the object.
  GetTimer().Add(
      [flown] {
        CGameObject* faded = flown.Get();
        if (!faded) return;
        faded->ResetParticleSystem();
        faded->Destroy();
      },
      kFadeTime, std::string(kSource) + ":void __thiscall CLevelScreen::OnObjectAddToPanel(class CGameObject *)",
      false, 0, -1, false);
  CScriptManager::GetInstance()->CallFunction("OnObjectReachPanel", [object](lua_State* L) {
    PushScriptArgument<CGameObject*>(L, object);
    return 1;
  });
  // Only the last arrival, with nothing left to find, hides the panel button and checks for
  // completion.
  if (!HasTaskObjects() && m_flyingCount == 0) {
    if (CGameObject* back = PanelObject("button_down_r")) back->Hide();
    CheckCompletion();
  }
}

void CLevelScreen::CheckCompletion() {
  if (m_flyingCount != 0 || HasTaskObjects() || !m_onAllItemsFound) return;
  // The action is moved out and cleared before it runs, so a call back into CheckCompletion from
  // inside it does nothing and the action runs at most once.
  std::function<void()> action = std::move(m_onAllItemsFound);
  m_onAllItemsFound = nullptr;
  action();
}

// ---- focus, buttons, leaving ----

void CLevelScreen::OnFocusSet() {
  ForgetDeletedFlights();
  CScreenEntity::OnFocusSet();
  // The timer resumes first, then the parts and each flying object start again; OnFocusReleased
  // stops them in the opposite order.
  GetTimer().SetPaused(false);
  if (CPlayField* playField = GetPlayField()) playField->Go();
  if (CPanel* panel = GetPanel()) panel->Go();
  if (CInventory* inventory = GetInventory()) inventory->Go();
  for (auto& flight : m_flights) flight.first->Go();
}

void CLevelScreen::OnFocusReleased() {
  ForgetDeletedFlights();
  if (CPlayField* playField = GetPlayField()) playField->Stop();
  if (CPanel* panel = GetPanel()) {
    panel->OnFocusReleased();
    panel->Stop();
  }
  if (CInventory* inventory = GetInventory()) {
    inventory->OnFocusReleased();
    inventory->Stop();
  }
  for (auto& flight : m_flights) flight.first->Stop();
  GetTimer().SetPaused(true);
  CScreenEntity::OnFocusReleased();
}

void CLevelScreen::ButtonPress(const std::string& name) {
  if (name == "Pause") {
    // The pause screen is placed at layer 50000 to sit above the level, and nothing here keeps its
    // pointer.
    auto* pause = new CPauseScreen(this);
    pause->SetLayer(kPauseScreenLayer);
    return;
  }
  CScriptManager::GetInstance()->CallFunction("OnButtonPress", [name](lua_State* L) {
    PushScriptText(L, name);
    return 1;
  });
}

void CLevelScreen::OnAnswerYesNo(const std::string& question, bool) {
  // The yes/no answer is ignored; only the question decides.
  if (question == "Resume") Go();
}

void CLevelScreen::OnClose() { CallScript("OnClose"); }

void CLevelScreen::ExitToMenu() {
  auto* menu = new CMenuScreen("MenuScreen");
  // The menu starts at opacity 0.2 and is shown before the level is destroyed.
  menu->SetOpacity(kMenuStartOpacity);
  menu->ScreenShow();
  DestroySelf();
  if (CPlayField* playField = GetPlayField()) playField->Stop();
}

void CLevelScreen::DestroySelf() {
  // Deleted flights are dropped first, so each key left in m_flights points to a live object that
  // can be hidden and destroyed.
  ForgetDeletedFlights();
  Destroy();
  if (CPlayField* playField = GetPlayField()) {
    for (CGameObject* object : playField->GetObjects()) object->ResetParticleSystem();
  }
  for (auto& flight : m_flights) {
    flight.first->SetOpacity(0);
    flight.first->ResetParticleSystem();
    flight.first->Destroy();
  }
  // Objects still fading are no longer flights or play field objects, so they are destroyed here
  // along with the screen.
  for (const kiteLivePtr<CGameObject>& fading : m_fading) {
    if (CGameObject* object = fading.Get()) {
      object->ResetParticleSystem();
      object->Destroy();
    }
  }
}
