// The tools the player has picked up in a level, shown in nine slots on an
// arc around an anchor object. The inventory script creates the frame and
// the buttons and decides what a tool does; this side keeps the tool
// records, flies a tool (and its icon) out of the scene into a free slot,
// closes the gap when a tool is removed, fades the tools in and out, and
// picks inventory objects under the mouse for the script.
//
// Tool objects, icons and the anchor are entities that a script may delete
// at any time: every record forgets a deleted object, and what needs it is
// skipped.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Base/Timer/timer.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/game_screen.h"
#include "engine/kite_live_id.h"
#include "framework/gui_listeners.h"

class CLevelScreen;

class CInventory : public CGameScreen, public ROZOFramework::CButtonListener {
 public:
  static constexpr const char* kScript = "data/lua/screens/inventory.lua";
  static constexpr int kSlotsPerAnchor = 9;
  // The slots of one anchor: the first at (45, 473) in the anchor's parent,
  // the others turned around the anchor by this angle each.
  static constexpr float kSlotX = 45;
  static constexpr float kSlotY = 473;
  static constexpr float kSlotAngle = 0.3354959785938263f;

  // A tool as the inventory holds it: the object that stood in the scene
  // and an optional icon shown in the slot instead.
  class ToolInfo {
   public:
    ToolInfo() = default;
    ToolInfo(CGameObject* tool, CGameObject* icon) : m_tool(tool), m_icon(icon) {}
    // Null once the object has been deleted.
    CGameObject* GetTool() const { return m_tool.Get(); }
    CGameObject* GetIcon() const { return m_icon.Get(); }
    void SetTool(CGameObject* tool) { m_tool.Set(tool); }
    void SetIcon(CGameObject* icon) { m_icon.Set(icon); }
    // Scripts may keep a record the inventory lent them past its removal;
    // the id tells them it is gone.
    std::uint64_t GetLiveId() const { return m_liveId.Get(); }

   private:
    kiteLiveId m_liveId;
    kiteLivePtr<CGameObject> m_tool;
    kiteLivePtr<CGameObject> m_icon;
  };

  struct Slot {
    float x;
    float y;
    std::string tool;
  };

  // Runs the inventory script, then "InventoryOnSceneLoad".
  explicit CInventory(CLevelScreen* levelScreen);
  ~CInventory() override;

  // Picking every update, "InventoryOnUpdate", then the press over an object.
  void Update(float dt) override;
  void Render() override {}
  void OnFocusSet() override {}
  void OnFocusReleased() override { m_objectUnderMouse.Set(nullptr); }
  void ButtonPress(const std::string& name) override;
  void OnButtonPress(const std::string& name) override { ButtonPress(name); }
  void OnButtonEnter(const std::string& name) override;
  void OnButtonRelease(const std::string&) override {}
  void OnButtonLeave(const std::string&) override {}

  // True when the inventory holds no tool: the scripts read it that way.
  bool HasTools() const { return m_tools.empty(); }
  void AddTool(const std::string& name, const ToolInfo& info);
  // Frees the tool's slot and pulls the later tools down at once; ends the
  // tool's move without running its end.
  void RemoveTool(const std::string& name);
  bool IsTool(const std::string& name) const { return m_tools.count(name) != 0; }
  bool IsTool(const CGameObject* object) const;
  bool IsToolLocked(const CGameObject* object) const;
  void UnlockTools() { m_lockedTools.clear(); }
  std::size_t GetNTools() const { return m_tools.size(); }
  // The stored record; a new name gets a record without objects. Records
  // keep their addresses while they are held.
  ToolInfo& GetToolInfo(const std::string& name) { return m_tools[name]; }
  std::string GetToolName(const CGameObject* object) const;
  void MoveToolToFreeSlot(const std::string& name, float duration);
  bool IsToolMoving(const std::string& name) const;
  void SetToolsVisible(bool visible, float duration);
  bool IsToolsVisible() const { return m_toolsVisible; }
  // Appends the nine slots of the anchor.
  void SetToolsAnchor(CGameObject* anchor);
  CGameObject* GetToolsAnchor() const { return m_toolsAnchor.Get(); }
  CGameObject* GetObjectUnderMouse() const { return m_objectUnderMouse.Get(); }
  const std::vector<Slot>& GetSlots() const { return m_slots; }

 private:
  void OnToolMoveToInventoryFinish(const std::string& name);
  // The anchor's local position and angle; 0 without an anchor.
  void AnchorFrame(float& x, float& y, float& angle) const;
  // Ends the pending move of a tool without running it.
  void FinishMove(const std::string& name);

  kiteLivePtr<CLevelScreen> m_levelScreen;
  std::map<std::string, ToolInfo> m_tools;
  // The end-of-move action and its follow-up of each tool in flight.
  std::map<std::string, Timer::ActionRef> m_toolMoves;
  std::map<std::string, Timer::ActionRef> m_toolSettles;
  std::vector<Slot> m_slots;
  kiteLivePtr<CGameObject> m_objectUnderMouse;
  kiteLivePtr<CGameObject> m_toolsAnchor;
  float m_lastMouseX = 0;
  float m_lastMouseY = 0;
  bool m_toolsVisible = false;
  // Tool objects on their way into a slot, by address; a freed one, or
  // another at its address, reads as not locked.
  std::map<const CGameObject*, kiteLivePtr<const CGameObject>> m_lockedTools;
};
