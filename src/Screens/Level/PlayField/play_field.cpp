/*
 * Runs a hidden-object scene from its level script. The constructor registers the play field with
 * the entity manager and as the script global, and Load runs the script and raises "OnSceneLoad".
 * Each Update then refreshes the object under the mouse, raises enter, leave, "OnUpdate" and
 * button events, and ticks the script timer. Found objects go to the level screen's flight and
 * found tools to the inventory. Comic requests wait in m_comicsQueue: only the first starts at
 * once, each finished comic starts the next through the level timer, and the last one restores
 * play and the panel mode.
 */
#include "Screens/Level/PlayField/play_field.h"

#include <algorithm>

#include "App/console.h"
#include "App/script_manager.h"
#include "Base/GameManager/game_manager.h"
#include "Entities/sound_entity.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/hint.h"
#include "Screens/Level/inventory.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/level_script.h"
#include "Screens/Level/panel.h"
#include "Screens/comic_screen.h"
#include "engine/kite.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/log.h"

using ROZOFramework::CEntity;
using ROZOFramework::CLog;

// Off until a script calls "SetTrackObjectUnderMouse"; only the console line in
// UpdateObjectUnderMouse reads it.
bool CPlayField::s_trackObjectUnderMouse = false;

namespace {

// The key code handed to Kite's Input_KeyDown and Input_KeyUp in Update.
constexpr int kLeftButton = 1;
// The Z the constructor gives the hint entity.
constexpr float kHintDepth = 120;
// The panel's mode while comics show.
constexpr int kComicsPanelMode = 2;

// Calls a global script function with one argument; the lambda returns 1, the number of values it
// pushed. The object may be null: OnMouseButton passes the object under the mouse on release even
// when there is none.
void CallWithObject(const char* function, CGameObject* object) {
  CScriptManager::GetInstance()->CallFunction(function, [object](lua_State* L) {
    PushScriptArgument<CGameObject*>(L, object);
    return 1;
  });
}

// Without a game manager nothing is saved.
void SavePlayers() {
  if (CGameManager* manager = GetGameManager()) manager->SavePlayers();
}

// A layer of 0 means the parent's.
void ShiftLayer(CGameObject* object, float by) { object->SetLayer(object->GetLayer() + by); }

// The sound children pause and resume with the play field.
template <class Operation>
void ForEachSoundChild(const CEntity& parent, Operation operation) {
  // The loop works on a copy of the child list, so an operation that changes the children does not
  // disturb the iteration.
  const std::vector<CEntity*> children = parent.GetChildren();
  for (CEntity* child : children) {
    // Only sound entities are touched; other children are skipped.
    if (auto* sound = dynamic_cast<CSoundEntity*>(child)) operation(sound);
  }
}

}  // namespace

// The play field is registered and published as "play_field" before any script runs, so Load's
// script can already reach it. The hint is made hidden, becomes a child and sits at kHintDepth
// until ShowHint shows it.
CPlayField::CPlayField(CLevelScreen* levelScreen) : m_levelScreen(levelScreen), m_objects(nullptr) {
  ROZOFramework::g_pEngine->GetEntityManager()->AddEntity(this);
  SetPlayFieldGlobal(this);
  // Only with a level screen; the callback raises the global "OnAllItemsFound" without arguments.
  if (levelScreen) levelScreen->SetOnAllItemsFound([] { CallScript("OnAllItemsFound"); });
  auto* hint = new Hint;
  m_hint.Set(hint);
  hint->Hide();
  hint->AttachTo(this);
  hint->SetZ(kHintDepth);
}

// Teardown order: open comics go first, "OnSceneFree" is raised only for a script that loaded, the
// profiles are saved, and the global is cleared last, which compares it against this pointer.
CPlayField::~CPlayField() {
  for (const kiteLivePtr<ComicScreen>& comic : m_openComics) {
    // Comics whose live pointer no longer resolves are skipped.
    if (ComicScreen* screen = comic.Get()) screen->Destroy();
  }
  if (m_scriptLoaded) {
    CScriptManager::GetInstance()->CallFunction("OnSceneFree", [this](lua_State* L) {
      PushScriptArgument<CPlayField*>(L, this);
      return 1;
    });
  }
  SavePlayers();
  ClearPlayFieldGlobal(this);
}

void CPlayField::CallScript(const std::string& function) { CScriptManager::GetInstance()->CallFunction(function); }

void CPlayField::Load(const std::string& path) {
  CLog::GetInstance()->Info("Play field loading - " + path);
  m_name = path;
  // The result is kept: false stops every Update and the destructor's "OnSceneFree".
  m_scriptLoaded = CScriptManager::GetInstance()->DoFile(path);
  if (!m_scriptLoaded) {
    CLog::GetInstance()->Error("Level script failed, the level stays still - " + path);
    return;
  }
  // "OnSceneLoad" receives the play field as its single argument; it is not raised when the script
  // failed.
  CScriptManager::GetInstance()->CallFunction("OnSceneLoad", [this](lua_State* L) {
    PushScriptArgument<CPlayField*>(L, this);
    return 1;
  });
  SavePlayers();
}

CGameObject* CPlayField::CreateObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                                      float angleDegrees, float scaleX, float scaleY) {
  // A duplicate name returns the existing object, and the new position, animation and scale are
  // ignored.
  if (CGameObject* existing = m_objects.Find(name)) {
    CLog::GetInstance()->Warning(
        "Trying to create object with dublicating name, \t\t\t\t\treference to existing object returned instead - " +
        name);
    return existing;
  }
  CGameObject* object = CreateGameObject(name, animation, x, y, z, angleDegrees, scaleX, scaleY);
  // A failed creation adds nothing to the level, the children or the list.
  if (!object) return nullptr;
  // The object joins the level screen, becomes a child and enters the name list, in that order;
  // RemoveObject undoes all three.
  if (CLevelScreen* level = GetLevelScreen()) level->AddObject(object);
  object->AttachTo(this);
  m_objects.Add(object);
  return object;
}

// When the object is under the mouse, "OnObjectMouseLeave" is raised first and the tracking is
// cleared. The next UpdateObjectUnderMouse therefore finds no previous object and raises no second
// leave for it.
void CPlayField::RemoveObject(const std::string& name) {
  CGameObject* object = m_objects.Find(name);
  if (!object) return;
  if (object == GetObjectUnderMouse()) {
    CallWithObject("OnObjectMouseLeave", object);
    m_objectUnderMouse.Set(nullptr);
  }
  if (CLevelScreen* level = GetLevelScreen()) level->RemoveObject(object);
  object->Detach();
  m_objects.Remove(object);
}

// The pointer is taken before RemoveObject drops the name from the list, so it can still be
// destroyed afterwards.
void CPlayField::DeleteObject(const std::string& name) {
  CGameObject* object = m_objects.Find(name);
  if (!object) return;
  RemoveObject(name);
  object->Destroy();
}

// Uses the same hit test as the mouse tracking and skips the names in m_ignoredNames.
CGameObject* CPlayField::FindObjectByPos(float x, float y) const {
  return FindObjectUnderPoint(x, y, m_objects.Objects(), m_ignoredNames);
}

void CPlayField::Update(float dt) {
  // A failed level script freezes the scene: no mouse events, no "OnUpdate", no timer.
  if (!m_scriptLoaded) return;
  UpdateObjectUnderMouse();
  // Raised on every frame the mouse rests on an object, not only when it enters.
  if (CGameObject* object = GetObjectUnderMouse()) CallWithObject("DefaultOnObjectMouseEnter", object);
  CScriptManager::GetInstance()->CallFunction("OnUpdate", [dt](lua_State* L) {
    PushScriptNumber(L, dt);
    return 1;
  });
  // Without an owner there is no input, so no button events are raised.
  Kite* kite = m_owner ? m_owner->GetKite() : nullptr;
  if (kite) {
    // A press and a release in the same frame are both handled, the press first.
    if (kite->Input_KeyDown(kLeftButton)) OnMouseButton(true);
    if (kite->Input_KeyUp(kLeftButton)) OnMouseButton(false);
  }
  m_timer.Update(dt);
}

void CPlayField::UpdateObjectUnderMouse() {
  // Without an owner the mouse counts as being at (0, 0).
  const float x = m_owner ? m_owner->GetMouseX() : 0;
  const float y = m_owner ? m_owner->GetMouseY() : 0;
  const float lastX = m_lastMouseX;
  const float lastY = m_lastMouseY;
  // "OnMouseMove" receives two vectors, the previous position and the current one; on the first
  // call the previous position is (0, 0).
  CScriptManager::GetInstance()->CallFunction("OnMouseMove", [lastX, lastY, x, y](lua_State* L) {
    PushScriptVector(L, lastX, lastY);
    PushScriptVector(L, x, y);
    return 2;
  });
  CGameObject* previous = GetObjectUnderMouse();
  bool suppressed = false;
  // While the panel has something under the mouse, or the inventory has a tool under it, no scene
  // object counts as hovered. For the inventory this applies when no tool is selected, or when the
  // selected tool is the one under the mouse. Example: with "key" selected, hovering the
  // inventory's "key" hides the scene; hovering "rope" does not.
  if (CLevelScreen* level = GetLevelScreen()) {
    CPanel* panel = level->GetPanel();
    CInventory* inventory = level->GetInventory();
    if (panel && panel->GetObjectUnderMouse()) suppressed = true;
    if (inventory) {
      CGameObject* toolUnderMouse = inventory->GetObjectUnderMouse();
      if (toolUnderMouse && (m_tool.empty() || toolUnderMouse->GetName() == m_tool)) suppressed = true;
    }
  }
  CGameObject* current = suppressed ? nullptr : FindObjectUnderPoint(x, y, m_objects.Objects(), m_ignoredNames);
  // Stored before the events, so the handlers read the new object.
  m_objectUnderMouse.Set(current);
  // Events are raised only on a change, leave before enter; a jump from one object to another
  // raises both.
  if (current != previous) {
    if (previous) CallWithObject("OnObjectMouseLeave", previous);
    if (current) {
      CallWithObject("OnObjectMouseEnter", current);
      // The script may have deleted it in its handler.
      if (s_trackObjectUnderMouse && GetObjectUnderMouse())
        CConsole::GetInstance()->AddLine("Obj under mouse:" + current->GetName());
    }
  }
  // Kept for the next frame's "OnMouseMove".
  m_lastMouseX = x;
  m_lastMouseY = y;
}

void CPlayField::OnMouseButton(bool down) {
  CGameObject* object = GetObjectUnderMouse();
  // A release always raises "OnObjectMouseUp", even while paused and even with no object under the
  // mouse.
  if (!down) {
    CallWithObject("OnObjectMouseUp", object);
    return;
  }
  if (!object) return;
  // Pressing the object the hint points at stops the hint's circling.
  if (object == GetHintTarget()) {
    if (Hint* hint = GetHint()) hint->StopCircling();
  }
  // With a tool selected, "OnToolApply" gets the tool name and the object even while paused.
  // Without a tool, "OnObjectMouseDown" is raised only when the play field is not paused.
  if (!m_tool.empty()) {
    const std::string tool = m_tool;
    CScriptManager::GetInstance()->CallFunction("OnToolApply", [tool, object](lua_State* L) {
      PushScriptText(L, tool);
      PushScriptArgument<CGameObject*>(L, object);
      return 2;
    });
  } else if (!IsPaused()) {
    CallWithObject("OnObjectMouseDown", object);
  }
}

// "OnObjectMouseLeave" and "OnObjectFound" are raised for any object. The flight and the removal
// happen only when the level has a task of that name and the object is not already flying. The
// object is removed, not destroyed.
void CPlayField::OnObjectFound(CGameObject* object) {
  if (!object) return;
  CallWithObject("OnObjectMouseLeave", object);
  CallWithObject("OnObjectFound", object);
  CLevelScreen* level = GetLevelScreen();
  // An object found before is on its way already: one flight each.
  if (!level || !level->GetTask(object->GetName()) || level->IsFlying(object)) return;
  level->OnObjectFound(object);
  RemoveObject(object->GetName());
}

void CPlayField::OnToolFound(const std::string& name, CGameObject* tool, CGameObject* icon) {
  if (CLevelScreen* level = GetLevelScreen()) {
    if (CInventory* inventory = level->GetInventory()) {
      // The tool is recorded under its name with its icon and sent to a free slot. "OnToolFound"
      // is raised even when there is no level or inventory.
      inventory->AddTool(name, CInventory::ToolInfo(tool, icon));
      inventory->MoveToolToFreeSlot(name, 0);
    }
  }
  CallWithObject("OnToolFound", tool);
}

// An empty name deselects. The tool object is looked up by the new name, or by the current one
// when deselecting. Its layer goes up by 1 on selection and down by 1 on deselection. Example:
// "key" at layer 3 goes to 4 on SetTool("key") and back to 3 on SetTool(""). "OnSetTool" and the
// detach happen only on selection.
void CPlayField::SetTool(const std::string& name) {
  CInventory* inventory = GetLevelScreen() ? GetLevelScreen()->GetInventory() : nullptr;
  CGameObject* toolObject = nullptr;
  if (inventory) {
    const std::string& which = name.empty() ? m_tool : name;
    if (!which.empty()) toolObject = inventory->GetToolInfo(which).GetTool();
  }
  if (toolObject) ShiftLayer(toolObject, name.empty() ? -1.0f : 1.0f);
  m_tool = name;
  if (name.empty()) return;
  if (toolObject) toolObject->Detach();
  CScriptManager::GetInstance()->CallFunction("OnSetTool", [name](lua_State* L) {
    PushScriptText(L, name);
    return 1;
  });
}

// ---- comics ----

void CPlayField::CreateComics(const std::string& comicName, const std::string& endFunction, bool pause) {
  // Only a request that finds the queue empty starts at once and switches the panel to comics
  // mode. The saved mode is the one OnComicsFinished restores. Later requests wait until the
  // earlier ones finish.
  m_comicsQueue.push_back({comicName, endFunction, pause});
  if (m_comicsQueue.size() != 1) return;
  StartNextComics();
  CPanel* panel = GetLevelScreen() ? GetLevelScreen()->GetPanel() : nullptr;
  if (panel) {
    m_savedPanelMode = panel->GetMode();
    panel->SetMode(kComicsPanelMode);
  }
}

// Opening is deferred to the level timer rather than done now. The live pointer makes the callback
// do nothing once the play field is gone. Without a level screen nothing is scheduled and the
// queue stays as it is.
void CPlayField::StartNextComics() {
  CLevelScreen* level = GetLevelScreen();
  if (!level) return;
  const kiteLivePtr<CPlayField> self(this);
  level->GetTimer().Add(
      [self] {
        if (CPlayField* field = self.Get()) field->OpenComics();
      },
      0, ".\\src\\Screens\\Level\\PlayField\\PlayField:567:void __thiscall CPlayField::StartNextComics(void)", false,
      0, -1, false);
}

// The front request stays queued until its comic finishes. The file is "data/Comics/<name>.xml",
// so "intro" opens "data/Comics/intro.xml".
void CPlayField::OpenComics() {
  if (m_comicsQueue.empty()) return;
  const ComicRequest& request = m_comicsQueue.front();
  auto* comic = new ComicScreen("data/Comics/" + request.name + ".xml");
  const kiteLivePtr<CPlayField> self(this);
  // The end action is guarded like the timer callback, so a comic outliving the play field
  // finishes harmlessly.
  comic->SetEndAction([self] {
    if (CPlayField* field = self.Get()) field->OnComicsFinished();
  });
  // Kept so that the destructor can destroy a comic that is still open.
  m_openComics.emplace_back(comic);
  // Each request either pauses the play field, stopping its sounds, or resumes it.
  if (request.pause)
    Stop();
  else
    Go();
}

void CPlayField::OnComicsFinished() {
  // The finished comic and its request are dropped together. When more requests wait, the next one
  // is scheduled and the finished one's end function is not called; only the last comic's end
  // function runs.
  if (!m_openComics.empty()) m_openComics.pop_back();
  if (m_comicsQueue.empty()) return;
  const std::string endFunction = m_comicsQueue.front().endFunction;
  m_comicsQueue.pop_front();
  if (!m_comicsQueue.empty()) {
    StartNextComics();
    return;
  }
  CLevelScreen* level = GetLevelScreen();
  // Play resumes and the panel mode returns only while tasks remain; with no tasks left the play
  // field stays as the comic left it.
  if (level && level->GetNTasks() != 0) {
    Go();
    if (CPanel* panel = level->GetPanel()) panel->SetMode(m_savedPanelMode);
  }
  if (endFunction.empty()) return;
  // A paused play field keeps the end function until the next Go.
  if (IsPaused())
    m_deferredEndFunction = endFunction;
  else
    CallScript(endFunction);
}

void CPlayField::Stop() {
  // The flag is what OnMouseButton and OnComicsFinished test.
  m_paused = true;
  ForEachSoundChild(*this, [](CSoundEntity* sound) { sound->Stop(); });
}

void CPlayField::Go() {
  m_paused = false;
  // The deferred function is cleared before the call, so a Go from inside that script does not run
  // it twice. It runs before the sounds resume.
  if (!m_deferredEndFunction.empty()) {
    const std::string function = m_deferredEndFunction;
    m_deferredEndFunction.clear();
    CallScript(function);
  }
  ForEachSoundChild(*this, [](CSoundEntity* sound) { sound->Go(); });
}

// ---- hints ----

void CPlayField::ShowHint() {
  // The candidates are task objects that are visible with an opacity above 0; without a level
  // screen there are none.
  CLevelScreen* level = GetLevelScreen();
  std::vector<CGameObject*> candidates;
  for (CGameObject* object : m_objects.Objects()) {
    if (level && level->IsTaskObject(object->GetName()) && object->GetOpacity() > 0 && object->IsVisible()) {
      candidates.push_back(object);
      CLog::GetInstance()->Debug("obj->GetName() = " + object->GetName());
    }
  }
  // Names the script returns are taken out of the candidates. Only when that leaves none do the
  // named objects themselves become candidates. A script that returns nothing keeps the task
  // objects.
  const std::vector<std::string> names = CallScriptForNames("GetAdditionalHintObjects");
  if (!names.empty()) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&names](CGameObject* object) {
                                      return std::find(names.begin(), names.end(), object->GetName()) != names.end();
                                    }),
                     candidates.end());
    if (candidates.empty()) {
      for (const std::string& name : names) {
        if (CGameObject* object = m_objects.Find(name)) candidates.push_back(object);
      }
    }
  }
  if (candidates.empty()) return;
  CGameObject* target = candidates.front();
  // A random index from 0 to size - 1 is drawn. If it hits the current hint target, that entry is
  // removed and a second draw is made from the rest. Example: three candidates and a draw of the
  // current target leave two, and the redraw picks index 0 or 1.
  if (candidates.size() > 1) {
    Kite* kite = m_owner->GetKite();
    auto i = static_cast<std::size_t>(kite->Random_Int(0, static_cast<int>(candidates.size()) - 1));
    if (candidates[i] == GetHintTarget()) {
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
      i = static_cast<std::size_t>(kite->Random_Int(0, static_cast<int>(candidates.size()) - 1));
    }
    target = candidates[i];
  }
  // Remembered so that the next hint avoids it and a press on it stops the circling.
  m_hintTarget.Set(target);
  if (Hint* hint = GetHint()) hint->Show(target);
  m_owner->GetAudioManager()->PlaySound("hint", false);
}
