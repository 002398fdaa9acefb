// Ownership of what this file registers: the level screen, the panel, the
// inventory and the play field are entities of the entity manager; scripts
// hold them through CEntityRef. Tasks and tool records are values: a script
// owns the ones it constructs, and "GetTask" and "GetToolInfo" lend it the
// records the level screen and the inventory keep. Vectors the callbacks
// receive, the hint list among them, belong to the script.
#include "Screens/Level/bind_level_play.h"

#include <luabind/operator.hpp>

#include <string>
#include <vector>

#include "Base/GameManager/game_manager.h"
#include "Entities/animation.h"
#include "Entities/entity_binding.h"
#include "Entities/script_boundary.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/inventory.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/level_script.h"
#include "Screens/Level/panel.h"
#include "engine/kite_vector.h"

using ROZOFramework::CButtonListener;

// The pointer specialisations push the objects as instances of their registered script classes,
// for the callbacks in play_field.cpp.
template <>
void PushScriptArgument<CPlayField*>(lua_State* L, CPlayField* playField) {
  luabind::object(L, playField).push(L);
}

template <>
void PushScriptArgument<CLevelScreen*>(lua_State* L, CLevelScreen* levelScreen) {
  luabind::object(L, levelScreen).push(L);
}

template <>
void PushScriptArgument<CPanel*>(lua_State* L, CPanel* panel) {
  luabind::object(L, panel).push(L);
}

template <>
void PushScriptArgument<CInventory*>(lua_State* L, CInventory* inventory) {
  luabind::object(L, inventory).push(L);
}

// Every number reaches the script as a Lua number (double), so dt loses nothing.
void PushScriptNumber(lua_State* L, double value) { lua_pushnumber(L, value); }

// The length is passed explicitly, so text with embedded zero bytes arrives whole.
void PushScriptText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// A position goes to the script as one kiteVector value; "OnMouseMove" receives two of them.
void PushScriptVector(lua_State* L, float x, float y) { luabind::object(L, kiteVector(x, y)).push(L); }

// An empty vector is passed to the script as the single argument. The script adds names to that
// same object, and the result is converted back afterwards. A function that adds nothing yields an
// empty list.
std::vector<std::string> CallScriptForNames(const std::string& function) {
  CScriptManager* host = CScriptManager::GetInstance();
  const luabind::object list(host->GetLuaState(), std::vector<std::string>());
  host->CallFunction(function, [&list](lua_State* L) {
    list.push(L);
    return 1;
  });
  return luabind::object_cast<std::vector<std::string>>(list);
}

// Overwrites any earlier value of "play_field", so the most recently constructed play field is the
// one scripts see.
void SetPlayFieldGlobal(CPlayField* playField) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  luabind::globals(L)["play_field"] = playField;
}

// Only a userdata holding this very play field is cleared. Nil, another play field, or anything
// else a script stored there is left alone.
void ClearPlayFieldGlobal(const CPlayField* playField) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  luabind::object current = luabind::globals(L)["play_field"];
  if (luabind::type(current) != LUA_TUSERDATA) return;
  // Still live here: the destructor calls this before the entity part goes.
  if (luabind::object_cast_nothrow<CPlayField*>(current).get_value_or(nullptr) == playField)
    luabind::globals(L)["play_field"] = luabind::object();
}

namespace {

// ---- "CLevelScreen", "load_level" ----

void ConstructLevelScreen(const luabind::argument& self, const std::string& path) {
  // Binds the new level screen to the script object being constructed.
  BindConstructedEntity(self, new CLevelScreen(path));
}

// The new screen becomes current before "LevelLoaded" is raised, so the handler receives the
// screen already on show.
void LoadLevel(const std::string& path) {
  auto* level = new CLevelScreen(path);
  GetGameManager()->SetCurrentScreen(level);
  // A level whose script failed has no "LevelLoaded" of its own to call.
  if (!level->GetPlayField()->IsScriptLoaded()) return;
  CScriptManager::GetInstance()->CallFunction("LevelLoaded", [level](lua_State* L) {
    PushScriptArgument<CLevelScreen*>(L, level);
    return 1;
  });
}

// Thin adapters: the task count is narrowed to int for the script, and destroying goes through
// DestroySelf.
bool HasTaskObjects(const CLevelScreen* level) { return level->HasTaskObjects(); }
int TaskCount(const CLevelScreen* level) { return static_cast<int>(level->GetNTasks()); }
void DestroyLevel(CLevelScreen* level) { level->DestroySelf(); }

// ---- "CPanel" ----

luabind::object TaskTextPos(lua_State* L, const CPanel* panel, const std::string& text) {
  float x = 0;
  float y = 0;
  if (!panel->GetTaskTextPos(text, x, y)) return luabind::object();
  return luabind::object(L, kiteVector(x, y));
}

// The panel's delay constants, exposed as static functions inside the CPanel scope.
float StartMiniGameTimer() { return CPanel::kMiniGameDelay; }
float StartHintTimer() { return CPanel::kHintDelay; }

// ---- "ToolInfo", "CInventory" ----

CInventory::ToolInfo* ToolRecord(CInventory* inventory, const std::string& name) {
  return &inventory->GetToolInfo(name);
}
CGameObject* ToolOf(const CInventory::ToolInfo* info) { return info->GetTool(); }
void SetToolOf(CInventory::ToolInfo* info, CGameObject* tool) { info->SetTool(tool); }
CGameObject* IconOf(const CInventory::ToolInfo* info) { return info->GetIcon(); }
void SetIconOf(CInventory::ToolInfo* info, CGameObject* icon) { info->SetIcon(icon); }
bool IsToolNamed(const CInventory* inventory, const std::string& name) { return inventory->IsTool(name); }
bool IsToolObject(const CInventory* inventory, CGameObject* object) { return inventory->IsTool(object); }
// The tool count reaches the script as an unsigned number.
unsigned ToolCount(const CInventory* inventory) { return static_cast<unsigned>(inventory->GetNTools()); }
void UpdateInventory(CInventory* inventory, float dt) { inventory->Update(dt); }
// Rendering from a script does nothing.
void RenderInventory(CInventory*) {}

// ---- "CPlayField" ----

// The new object owns the animation: only one that nothing owns yet is
// taken.
CGameObject* CreatePlayFieldObject(CPlayField* playField, const std::string& name, CAnimation* animation, float x,
                                   float y, float z, float angleDegrees, float scaleX, float scaleY) {
  return playField->CreateObject(name, AnimationWithoutOwner(animation, "CPlayField: CreateObject"), x, y, z,
                                 angleDegrees, scaleX, scaleY);
}

// A play field built by a script may get a null level screen; the constructor then skips
// everything that needs one.
void ConstructPlayField(const luabind::argument& self, CLevelScreen* level) {
  BindConstructedEntity(self, new CPlayField(level));
}

// Scripts pass one vector; its x and y go to the same hit test as the mouse tracking.
CGameObject* FindObjectByPos(const CPlayField* playField, const kiteVector& position) {
  return playField->FindObjectByPos(position.x, position.y);
}
// Accepted and ignored.
void ShowWrongObjectEffect(CPlayField*) {}
// Both functions read and write the one static flag shared by all play fields.
bool TrackObjectUnderMouse() { return CPlayField::s_trackObjectUnderMouse; }
void SetTrackObjectUnderMouse(bool track) { CPlayField::s_trackObjectUnderMouse = track; }
void StopPlayField(CPlayField* playField) { playField->Stop(); }
void GoPlayField(CPlayField* playField) { playField->Go(); }
// Returns the play field's own timer, which lives only as long as the play field.
Timer* PlayFieldTimer(CPlayField* playField) { return &playField->GetTimer(); }

}  // namespace

// "QuestionListener" is registered in the same module ahead of "CLevelScreen", which lists it as a
// base.
void RegisterLevelScreenClasses(lua_State* L) {
  luabind::module(L)[
      luabind::class_<CQuestionListener>("QuestionListener"),
      EntityClass<CLevelScreen, CScreenEx, CButtonListener, CQuestionListener>("CLevelScreen")
          .def("__init", &ConstructLevelScreen)
          .def("AddTask", &CLevelScreen::AddTask)
          .def("IsTaskObject", &CLevelScreen::IsTaskObject)
          .def("HasTaskObjects", &HasTaskObjects)
          .def("GetPanel", &CLevelScreen::GetPanel)
          .def("GetInventory", &CLevelScreen::GetInventory)
          .def("GetNTasks", &TaskCount)
          .def("GetTask", &CLevelScreen::GetTask)
          .def("HasTask", &CLevelScreen::HasTask)
          .def("ExitToMenu", &CLevelScreen::ExitToMenu)
          .def("DestroySelf", &DestroyLevel),
      luabind::def("load_level", &LoadLevel)];
}

// The two delay functions live in the CPanel scope, for example CPanel.GetStartHintTimer().
void RegisterPanelClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CPanel, CGameScreen, CQuestionListener>("CPanel")
          .def("FillTaskList", &CPanel::FillTaskList)
          .def("GetTaskTextPos", &TaskTextPos)
          .def("GetLevelScreen", &CPanel::GetLevelScreen)
          .def("SetMode", &CPanel::SetMode)
          .def("GetMode", &CPanel::GetMode)
          .def("IgnoreOnTestPoint", &CPanel::IgnoreOnTestPoint)
          .def("GetObjectUnderMouse", &CPanel::GetObjectUnderMouse)
          .def("IsHintEnabled", &CPanel::IsHintEnabled)
          .def("SetDelayTimer", &CPanel::SetDelayTimer)
          .def("GetDelayTimer", &CPanel::GetDelayTimer)
          .def("IsInMiniGame", &CPanel::IsInMiniGame)
          .scope[luabind::def("GetStartMiniGameTimer", &StartMiniGameTimer),
                 luabind::def("GetStartHintTimer", &StartHintTimer)]];
}

// Tasks are plain values; the two constructors take the singular text alone, or the singular and
// plural texts.
void RegisterTaskClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CTask>("CTask")
                         .def(luabind::constructor<const std::string&>())
                         .def(luabind::constructor<const std::string&, const std::string&>())
                         .def("AddObject", &CTask::AddObject)
                         .def("HasObject", &CTask::HasObject)
                         .def("GetTextSingular", &CTask::GetTextSingular)
                         .def("GetTextPlural", &CTask::GetTextPlural)
                         .def("GetNumberOfObjects", &CTask::GetNumberOfObjects)
                         .def("OnObjectFound", &CTask::OnObjectFound)];
}

// The two "IsTool" overloads are told apart by the argument, a name or a scene object. The
// "ToolInfo" properties go through the accessor functions above.
void RegisterInventoryClasses(lua_State* L) {
  luabind::module(L)[
      luabind::class_<CInventory::ToolInfo>("ToolInfo")
          .def(luabind::constructor<CGameObject*, CGameObject*>())
          .property("m_tool", &ToolOf, &SetToolOf)
          .property("m_icon", &IconOf, &SetIconOf),
      EntityClass<CInventory, CGameScreen, CButtonListener>("CInventory")
          .def("HasTools", &CInventory::HasTools)
          .def("Update", &UpdateInventory)
          .def("Render", &RenderInventory)
          .def("AddTool", &CInventory::AddTool)
          .def("RemoveTool", &CInventory::RemoveTool)
          .def("IsTool", &IsToolNamed)
          .def("IsTool", &IsToolObject)
          .def("IsToolLocked", &CInventory::IsToolLocked)
          .def("UnlockTools", &CInventory::UnlockTools)
          .def("GetNTools", &ToolCount)
          .def("GetToolInfo", &ToolRecord)
          .def("GetToolName", &CInventory::GetToolName)
          .def("MoveToolToFreeSlot", &CInventory::MoveToolToFreeSlot)
          .def("IsToolMoving", &CInventory::IsToolMoving)
          .def("SetToolsVisible", &CInventory::SetToolsVisible)
          .def("IsToolsVisible", &CInventory::IsToolsVisible)
          .def("SetToolsAnchor", &CInventory::SetToolsAnchor)
          .def("GetObjectUnderMouse", &CInventory::GetObjectUnderMouse)];
}

// "Go" and "Stop" go through the wrappers, so the play field's own pause also pauses its sounds.
// The mouse-tracking switch is registered as two global functions.
void RegisterPlayFieldClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CPlayField, ROZOFramework::CEntity>("CPlayField")
          .def("__init", &ConstructPlayField)
          .def("GetName", &CPlayField::GetName)
          .def("CreateObject", &CreatePlayFieldObject)
          .def("HasObject", &CPlayField::HasObject)
          .def("GetObject", &CPlayField::GetObject)
          .def("DeleteObject", &CPlayField::DeleteObject)
          .def("FindObjectByPos", &FindObjectByPos)
          .def("GetLevelScreen", &CPlayField::GetLevelScreen)
          .def("CreateComics", &CPlayField::CreateComics)
          .def("SetTool", &CPlayField::SetTool)
          .def("GetTool", &CPlayField::GetTool)
          .def("OnObjectFound", &CPlayField::OnObjectFound)
          .def("OnToolFound", &CPlayField::OnToolFound)
          .def("IgnoreOnTestPoint", &CPlayField::IgnoreOnTestPoint)
          .def("DoNotIgnoreOnTestPoint", &CPlayField::DoNotIgnoreOnTestPoint)
          .def("UpdateObjectUnderMouse", &CPlayField::UpdateObjectUnderMouse)
          .def("Go", &GoPlayField)
          .def("Stop", &StopPlayField)
          .def("ShowWrongObjectEffect", &ShowWrongObjectEffect)
          .def("GetTimer", &PlayFieldTimer),
      luabind::def("GetTrackObjectUnderMouse", &TrackObjectUnderMouse),
      luabind::def("SetTrackObjectUnderMouse", &SetTrackObjectUnderMouse)];
}
