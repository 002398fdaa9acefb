/*
 * Keeps the inventory's tool records and moves tools into the slots placed around the anchor
 * object. AddTool brings a tool and its icon into this screen. SetToolsAnchor lays out the slot
 * positions. MoveToolToFreeSlot claims the first free slot and slides both objects there, and
 * OnToolMoveToInventoryFinish then parents the tool to the anchor and swaps it for its icon.
 * RemoveTool empties a slot and moves each later tool into the first free slot. Arrivals still due
 * are held by tool name in m_toolMoves and m_toolSettles, and m_lockedTools marks tools in flight
 * until they land.
 */
#include "Screens/Level/inventory.h"

#include <string>

#include "App/script_manager.h"
#include "Entities/animation_effector_ex.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/level_script.h"
#include "engine/kite.h"
#include "engine/kite_vector.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/log.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;

namespace {

constexpr int kLeftButton = 1;
constexpr float kScreenX = -4;
constexpr float kScreenY = -4;

// Returns (x, y) turned by angle through kiteVector::Rotate, so callers get a rotated copy in one
// expression.
kiteVector Rotated(float x, float y, float angle) {
  kiteVector vector(x, y);
  vector.Rotate(angle);
  return vector;
}

// A two-key slide or fade, played at once.
void Animate(CEntity* target, int track, float from, float to, float duration) {
  auto* effector = new CAutoRegisterAnimationEffector;
  effector->SetMode(CAnimationEffector::kModeForwardOnce);
  effector->SetKey(track, 0, from);
  effector->SetKey(track, duration, to);
  effector->AttachTo(target);
  effector->Play();
}

// Without an engine the sound is skipped rather than failing.
void PlaySound(const char* name) {
  if (ROZOFramework::g_pEngine) ROZOFramework::g_pEngine->GetAudioManager()->PlaySound(name, false);
}

}  // namespace

// Placing the screen at (-4, -4) and refreshing its position comes before the script runs, so
// "InventoryOnSceneLoad" receives an inventory that is already placed.
CInventory::CInventory(CLevelScreen* levelScreen) : CGameScreen(""), m_levelScreen(levelScreen) {
  m_x = kScreenX;
  m_y = kScreenY;
  OnPositionChanged();
  CScriptManager::GetInstance()->DoFile(kScript);
  CScriptManager::GetInstance()->CallFunction("InventoryOnSceneLoad", [this](lua_State* L) {
    PushScriptArgument<CInventory*>(L, this);
    return 1;
  });
}

CInventory::~CInventory() = default;

// Without a kite the mouse reads as (0, 0), and the pick still runs at that point.
void CInventory::Update(float dt) {
  CGameScreen::Update(dt);
  Kite* kite = m_owner ? m_owner->GetKite() : nullptr;
  float x = 0;
  float y = 0;
  if (kite) kite->Input_GetMousePos(&x, &y);
  // Only this screen's own objects are searched, so level objects under the cursor are never
  // picked here.
  m_objectUnderMouse.Set(FindObjectUnderPoint(x, y, GetObjects(), {}));
  m_lastMouseX = x;
  m_lastMouseY = y;
  CScriptManager::GetInstance()->CallFunction("InventoryOnUpdate", [dt](lua_State* L) {
    PushScriptNumber(L, dt);
    return 1;
  });
  CGameObject* object = GetObjectUnderMouse();
  // A press reaches the script only on a frame where the left button goes down over a picked
  // object, and only after "InventoryOnUpdate" has run for that frame.
  if (object && kite && kite->Input_KeyDown(kLeftButton)) {
    CScriptManager::GetInstance()->CallFunction("InventoryOnObjectMouseDown", [object](lua_State* L) {
      PushScriptArgument<CGameObject*>(L, object);
      return 1;
    });
  }
}

void CInventory::ButtonPress(const std::string& name) {
  PlaySound("OnButtonPress");
  CScriptManager::GetInstance()->CallFunction("InventoryOnButtonPress", [name](lua_State* L) {
    PushScriptText(L, name);
    return 1;
  });
  // The script hears every button, including "Pause", before the level screen gets it and opens
  // its pause screen.
  if (name == "Pause") {
    if (CLevelScreen* level = m_levelScreen.Get()) level->ButtonPress("Pause");
  }
}

void CInventory::OnButtonEnter(const std::string&) { PlaySound("MouseOver"); }

void CInventory::AddTool(const std::string& name, const ToolInfo& info) {
  CLevelScreen* level = m_levelScreen.Get();
  CPlayField* playField = level ? level->GetPlayField() : nullptr;
  CGameObject* tool = info.GetTool();
  CGameObject* icon = info.GetIcon();
  // New tools take on the current visibility, so a tool added while the tools are hidden stays
  // invisible until SetToolsVisible fades it in.
  const float opacity = m_toolsVisible ? 1.0f : 0.0f;
  if (tool) {
    // The tool moves from the level to this screen only when the level finds an object under the
    // tool's name; otherwise it keeps its current owner and is only attached to the anchor.
    if (level && level->GetObject(tool->GetName())) {
      level->RemoveObject(tool);
      AddObject(tool);
    }
    // The play field skips the tool and its icon when it tests a point, so clicks on them are no
    // longer treated as hits in the scene.
    if (playField) playField->IgnoreOnTestPoint(tool->GetName());
    if (CGameObject* anchor = GetToolsAnchor()) tool->AttachTo(anchor);
    tool->SetVisible(true);
    tool->SetOpacity(opacity);
  }
  // The check keeps a record whose icon is the tool itself from being handled twice and hidden.
  if (icon && icon != tool) {
    if (level) level->RemoveObject(icon);
    if (playField) playField->IgnoreOnTestPoint(icon->GetName());
    AddObject(icon);
    icon->AttachTo(this);
    // The icon stays hidden until OnToolMoveToInventoryFinish shows it in place of the tool.
    icon->SetVisible(false);
    icon->SetOpacity(opacity);
  }
  m_tools[name] = info;
}

void CInventory::RemoveTool(const std::string& name) {
  // Calling GetToolInfo makes sure a record exists; the erase at the end drops it again in either
  // case.
  GetToolInfo(name);
  FinishMove(name);
  bool freed = false;
  // Each later tool is cleared and sent to the first free slot at once. With A, B and C in slots 0
  // to 2, removing A frees slot 0, B moves into slot 0 and C moves into slot 1.
  for (Slot& slot : m_slots) {
    if (!freed) {
      if (slot.tool == name) {
        slot.tool.clear();
        freed = true;
      }
    } else if (!slot.tool.empty()) {
      const std::string later = slot.tool;
      slot.tool.clear();
      MoveToolToFreeSlot(later, 0);
    }
  }
  m_tools.erase(name);
}

bool CInventory::IsTool(const CGameObject* object) const {
  if (!object) return false;
  for (const auto& entry : m_tools) {
    if (entry.second.GetTool() == object || entry.second.GetIcon() == object) return true;
  }
  return false;
}

bool CInventory::IsToolLocked(const CGameObject* object) const {
  auto found = m_lockedTools.find(object);
  // An entry whose object has been freed reads as not locked, because its live pointer returns
  // null.
  return found != m_lockedTools.end() && found->second.Get();
}

std::string CInventory::GetToolName(const CGameObject* object) const {
  if (!object) return std::string();
  for (const auto& entry : m_tools) {
    if (entry.second.GetTool() == object || entry.second.GetIcon() == object) return entry.first;
  }
  return std::string();
}

bool CInventory::IsToolMoving(const std::string& name) const {
  auto found = m_toolMoves.find(name);
  // A tool counts as moving only while its end-of-move action is held and not yet finished.
  return found != m_toolMoves.end() && found->second && !found->second->IsFinished();
}

void CInventory::AnchorFrame(float& x, float& y, float& angle) const {
  x = y = angle = 0;
  if (CGameObject* anchor = GetToolsAnchor()) {
    x = anchor->GetX();
    y = anchor->GetY();
    angle = anchor->GetAngle();
  }
}

void CInventory::SetToolsAnchor(CGameObject* anchor) {
  m_toolsAnchor.Set(anchor);
  float ax = 0;
  float ay = 0;
  float angle = 0;
  AnchorFrame(ax, ay, angle);
  for (int i = 0; i < kSlotsPerAnchor; ++i) {
    // Each slot is stored as an offset from the anchor's position, turned by i times kSlotAngle.
    // Slot 0 with the anchor at (0, 0) is (45, 473). A second anchor appends nine more slots.
    const kiteVector position = Rotated(kSlotX - ax, kSlotY - ay, static_cast<float>(i) * kSlotAngle);
    m_slots.push_back({position.x, position.y, std::string()});
  }
}

void CInventory::FinishMove(const std::string& name) {
  // Both the arrival and its settle step are finished without running and then dropped, so neither
  // fires later for a removed or replaced tool.
  for (auto* moves : {&m_toolMoves, &m_toolSettles}) {
    auto found = moves->find(name);
    if (found == moves->end()) continue;
    if (found->second) found->second->Finish();
    moves->erase(found);
  }
  // The count check keeps a name that has no record from creating one.
  if (CGameObject* tool = m_tools.count(name) ? m_tools[name].GetTool() : nullptr) m_lockedTools.erase(tool);
}

void CInventory::MoveToolToFreeSlot(const std::string& name, float duration) {
  float slotX = 0;
  float slotY = 0;
  for (Slot& slot : m_slots) {
    // The first slot that is empty or already holds this tool is taken, so moving a tool again
    // keeps its slot. When every slot holds another tool, the offset stays (0, 0) and the target
    // is the anchor's own position.
    if (slot.tool.empty() || slot.tool == name) {
      slot.tool = name;
      slotX = slot.x;
      slotY = slot.y;
      break;
    }
  }
  ToolInfo& info = GetToolInfo(name);
  CGameObject* tool = info.GetTool();
  CGameObject* icon = info.GetIcon();
  if (tool) m_lockedTools[tool].Set(tool);
  float ax = 0;
  float ay = 0;
  float angle = 0;
  AnchorFrame(ax, ay, angle);
  // The slot offset is turned by the anchor's angle and added to the anchor's position, which
  // gives the target in the anchor's parent frame.
  const kiteVector offset = Rotated(slotX, slotY, angle);
  const float targetX = ax + offset.x;
  const float targetY = ay + offset.y;
  // With no duration the tool lands at once. FinishMove drops the lock, so the lock is set again,
  // and the finish handler then clears it exactly as it does after a timed arrival.
  if (duration == 0) {
    for (CGameObject* object : {tool, icon}) {
      if (!object) continue;
      object->SetXY(targetX, targetY);
      object->OnPositionChanged();
    }
    FinishMove(name);
    if (tool) m_lockedTools[tool].Set(tool);
    OnToolMoveToInventoryFinish(name);
    return;
  }
  if (tool) {
    auto* effector = new CAutoRegisterAnimationEffector;
    effector->SetMode(CAnimationEffector::kModeForwardOnce);
    effector->SetKey(CAnimationEffector::kKeyX, 0, tool->GetX());
    effector->SetKey(CAnimationEffector::kKeyX, duration, targetX);
    effector->SetKey(CAnimationEffector::kKeyY, 0, tool->GetY());
    effector->SetKey(CAnimationEffector::kKeyY, duration, targetY);
    effector->AttachTo(tool);
    effector->Play();
  }
  if (icon) {
    auto* effector = new CAutoRegisterAnimationEffector;
    effector->SetMode(CAnimationEffector::kModeForwardOnce);
    // The icon is attached to this screen, so its start point is its screen position relative to
    // the inventory's screen position.
    effector->SetKey(CAnimationEffector::kKeyX, 0, icon->GetScrX() - GetScrX());
    effector->SetKey(CAnimationEffector::kKeyX, duration, targetX);
    effector->SetKey(CAnimationEffector::kKeyY, 0, icon->GetScrY() - GetScrY());
    effector->SetKey(CAnimationEffector::kKeyY, duration, targetY);
    effector->AttachTo(icon);
    effector->Play();
  }
  // A move replaced within its flight ends without running.
  auto pending = m_toolMoves.find(name);
  if (pending != m_toolMoves.end() && pending->second) pending->second->Finish();
  // The arrival runs on this screen's timer after the same duration as the slides.
  m_toolMoves[name] = GetTimer().Add([this, name] { OnToolMoveToInventoryFinish(name); }, duration,
                                     ".\\src\\Screens\\Level\\Inventory:MoveToolToFreeSlot", false, 0, -1, false);
}

void CInventory::OnToolMoveToInventoryFinish(const std::string& name) {
  // Dropping the entry first means IsToolMoving reads false from now on.
  m_toolMoves.erase(name);
  ToolInfo& info = GetToolInfo(name);
  CGameObject* tool = info.GetTool();
  if (!tool) return;
  CGameObject* icon = info.GetIcon();
  m_lockedTools.erase(tool);
  CGameObject* anchor = GetToolsAnchor();
  // After re-parenting, the tool's parent-frame position is converted into the anchor's frame by
  // subtracting the anchor's position and turning by -angle. With the anchor at (10, 0) and angle
  // 0, a tool at (55, 473) becomes (45, 473).
  if (anchor) tool->AttachTo(anchor);
  if (icon) {
    tool->SetVisible(false);
    icon->SetVisible(true);
  }
  float ax = 0;
  float ay = 0;
  float angle = 0;
  AnchorFrame(ax, ay, angle);
  const kiteVector local = Rotated(tool->GetX() - ax, tool->GetY() - ay, -angle);
  tool->SetXY(local.x, local.y);
  tool->OnPositionChanged();
  ROZOFramework::CLog::GetInstance()->Debug("info.m_tool->GetScrPosY() : " + std::to_string(tool->GetScrY()));
  ROZOFramework::CLog::GetInstance()->Debug("info.m_tool->GetPosY() : " + std::to_string(tool->GetY()));
  // Once more after the move's last effector step, which comes later in
  // the same frame.
  const kiteLivePtr<CGameObject> live(tool);
  const float x = local.x;
  const float y = local.y;
  auto settle = m_toolSettles.find(name);
  if (settle != m_toolSettles.end() && settle->second) settle->second->Finish();
  m_toolSettles[name] = GetTimer().Add(
      [this, name, live, x, y] {
        m_toolSettles.erase(name);
        if (CGameObject* moved = live.Get()) moved->SetXY(x, y);
      },
      0, ".\\src\\Screens\\Level\\Inventory:OnToolMoveToInventoryFinish", false, 0, -1, false);
}

void CInventory::SetToolsVisible(bool visible, float duration) {
  // Repeating the current state starts no fade, so repeated calls do not restart the animations.
  if (visible == m_toolsVisible) return;
  m_toolsVisible = visible;
  for (const auto& entry : m_tools) {
    // The icon is faded when there is one, because after arrival it is the visible object and the
    // tool is hidden.
    CGameObject* target = entry.second.GetIcon() ? entry.second.GetIcon() : entry.second.GetTool();
    if (!target) continue;
    Animate(target, CAnimationEffector::kKeyOpacity, visible ? 0.0f : 1.0f, visible ? 1.0f : 0.0f, duration);
  }
}
