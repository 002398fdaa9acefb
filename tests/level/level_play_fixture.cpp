/*
 * Builds the level-play fixture that every level test starts from. SetUp writes the images, the
 * panel font and the panel and inventory scripts a level loads, loads three sounds and defines
 * level callbacks that log each event as a "Lua: " row. LoadLevel writes a level script behind a
 * prefix defining "level" and "Place", starts it with "load_level", keeps a live pointer to the
 * resulting screen, then runs one frame and drains the rows. Events hands out only the rows added
 * since its last call, with m_seenRows as the cursor into LuaRows. The prefix overload drains
 * through the same cursor, so either call uses up every row it passes over.
 */
#include "level_play_fixture.h"

#include "framework/audio_manager.h"
#include "tests/entities/block_font.h"
#include "framework/engine.h"

namespace leveltest {

namespace {

// Every panel object the panel names, on a 4 x 4 picture, far left of the
// screen so that none of them is under the mouse unless a test moves one.
constexpr const char* kPanelScript = R"lua(
function PanelOnSceneLoad(panel)
  local names = { "background", "background_comics", "Shadow", "cornice", "drop_curtain", "left", "right",
    "mechanism", "button_l_inventory", "button_l_hint", "button_l_skip", "button_r", "button_down_l",
    "button_down_r", "timer_back", "timer_arrow", "timer_top", "timer_activation_anim", "skip",
    "skip_mouse_pressed", "hint", "hint_mouse_pressed" }
  for i, name in ipairs(names) do
    panel:CreateObject(name, CreateAnimationByTextureName("img/part.png"), -100, 100 + i * 10, 1, 0, 1, 1)
  end
  Log("PanelOnSceneLoad")
end
function PanelOnModeChanged(panel) Log("PanelOnModeChanged " .. panel:GetMode()) end
function PanelOnObjectMouseEnter(o) Log("PanelOnObjectMouseEnter " .. o:GetName()) end
function PanelOnObjectMouseLeave(o) Log("PanelOnObjectMouseLeave " .. o:GetName()) end
function PanelOnObjectMouseDown(o) Log("PanelOnObjectMouseDown " .. o:GetName()) end
function PanelOnObjectMouseUp(o) Log("PanelOnObjectMouseUp " .. o:GetName()) end
function StartIngameMenu() Log("StartIngameMenu") end
)lua";

// Each inventory callback except OnUpdate logs a row, so tests can check when the inventory script
// runs relative to the panel and level scripts.
constexpr const char* kInventoryScript = R"lua(
function InventoryOnSceneLoad(inventory) Log("InventoryOnSceneLoad") end
function InventoryOnUpdate(dt) end
function InventoryOnObjectMouseDown(o) Log("InventoryOnObjectMouseDown " .. o:GetName()) end
function InventoryOnButtonPress(name) Log("InventoryOnButtonPress " .. name) end
)lua";

// The level's callbacks; a test redefines any it needs otherwise.
constexpr const char* kCallbacks = R"lua(
local function name(o) if o then return o:GetName() else return "nil" end end
function OnSceneLoad(field) Log("OnSceneLoad " .. field:GetName()) end
function OnSceneFree(field) Log("OnSceneFree") end
function OnMouseMove(from, to) end
function OnObjectMouseEnter(o) Log("OnObjectMouseEnter " .. name(o)) end
function OnObjectMouseLeave(o) Log("OnObjectMouseLeave " .. name(o)) end
function DefaultOnObjectMouseEnter(o) Log("DefaultOnObjectMouseEnter " .. name(o)) end
function OnUpdate(dt) end
function OnObjectMouseDown(o) Log("OnObjectMouseDown " .. name(o)) end
function OnToolApply(tool, o) Log("OnToolApply " .. tool .. " " .. name(o)) end
function OnObjectMouseUp(o) Log("OnObjectMouseUp " .. name(o)) end
function OnSetTool(tool) Log("OnSetTool " .. tool) end
function OnObjectFound(o) Log("OnObjectFound " .. name(o)) end
function OnToolFound(o) Log("OnToolFound " .. name(o)) end
function GetAdditionalHintObjects(list) end
function GetHintZ(o) return 0 end
function LevelLoaded(level) Log("LevelLoaded") end
function OnLastItemFound() Log("OnLastItemFound") end
function OnObjectReachPanel(o) Log("OnObjectReachPanel " .. name(o)) end
function OnAllItemsFound() Log("OnAllItemsFound") end
function OnButtonPress(button) Log("OnButtonPress " .. button) end
function OnClose() Log("OnClose") end
)lua";

}  // namespace

void LevelPlayTest::SetUp() {
  GameTest::SetUp();
  // Files must be written before the level loads, since the scripts name them; kObjectImage is the
  // 32 x 32 picture Place gives every object.
  WritePng(kObjectImage, 32, 32, 0xFFFF0000u);
  WritePng("img/part.png", 4, 4, 0xFF00FF00u);
  // The hint dial's strip, 10 x 34, which the panel's dial segments are cut from.
  WritePng(CPanel::kDialTexture, 10, 34, 0xFF0000FFu);
  // The panel's font: every letter a block 10 wide.
  WritePng("data/Font/white.png", 16, 32, 0xFFFFFFFFu);
  // The font file refers to the white.png written just above, so that PNG must exist first.
  WriteFile(CPanel::kFont, entitytest::BlockFont("white.png"));
  WriteFile(CPanel::kScript, kPanelScript);
  WriteFile(CInventory::kScript, kInventoryScript);
  GM();
  // Each sound is stored as "snd/<name>.ogg", the same path SoundPlays looks up.
  for (const char* sound : {"hint", "OnButtonPress", "MouseOver"})
    App().GetAudioManager()->LoadSound(sound, std::string("snd/") + sound + ".ogg", 1);
  // The level callbacks are defined last; since this is an assertion inside SetUp, a failing chunk
  // ends SetUp here and the test fails.
  ASSERT_TRUE(Run(kCallbacks));
}

void LevelPlayTest::TearDown() {
  // Drops the script's global for the play field before the base fixture tears down.
  Run("play_field = nil");
  GameTest::TearDown();
}

CLevelScreen* LevelPlayTest::LoadLevel(const std::string& levelScript) {
  // Every level script gets this prefix, so Place('A', 100, 100) runs play_field:CreateObject('A',
  // CreateAnimationByTextureName("img/obj.png"), 100, 100, 1, 0, 1, 1).
  WriteFile(kLevelPath, std::string("local level = play_field:GetLevelScreen()\n"
                                    "local function Place(name, x, y)\n"
                                    "  return play_field:CreateObject(name, CreateAnimationByTextureName(\"") +
                            kObjectImage + "\"), x, y, 1, 0, 1, 1)\nend\n" + levelScript);
  // The result of Run is not checked; if the current screen is not a CLevelScreen afterwards, the
  // dynamic_cast gives null and LoadLevel returns null.
  Run(std::string("load_level(\"") + kLevelPath + "\")");
  auto* level = dynamic_cast<CLevelScreen*>(GM().GetCurrentScreen());
  // Held as a live pointer, so Level() and the getters built on it read null once the screen is
  // destroyed.
  m_level.Set(level);
  // New entities take part from the frame after the one that admits them.
  Step();
  // Drains the rows the load produced, so a test's first Events() call starts after them.
  Events();
  return level;
}

int LevelPlayTest::SoundPlays(const std::string& name) const {
  // Audio() is not const, hence the cast; a sound that was never streamed has no stream and counts
  // 0 plays.
  auto stream = const_cast<LevelPlayTest*>(this)->Audio().StreamOf("snd/" + name + ".ogg");
  return stream ? stream->PlayCalls() : 0;
}

std::vector<std::string> LevelPlayTest::Events() {
  std::vector<std::string> rows = LuaRows();
  // The cursor is clamped to the row count, so if the log ever shrank the slice is empty rather
  // than out of range; with 5 rows seen and 7 present, rows 5 and 6 are returned.
  std::vector<std::string> fresh(rows.begin() + static_cast<std::ptrdiff_t>(std::min(m_seenRows, rows.size())),
                                 rows.end());
  m_seenRows = rows.size();
  return fresh;
}

std::vector<std::string> LevelPlayTest::Events(const std::vector<std::string>& prefixes) {
  std::vector<std::string> kept;
  // Every fresh row is consumed, including those no prefix matches, so filtered-out rows are gone
  // for later calls too.
  for (const std::string& row : Events()) {
    for (const std::string& prefix : prefixes) {
      // compare(0, n, prefix) == 0 is a starts-with test; "OnObjectMouse" matches both the Enter
      // and Leave rows, and the break keeps a row only once even if several prefixes match.
      if (row.compare(0, prefix.size(), prefix) == 0) {
        kept.push_back(row);
        break;
      }
    }
  }
  return kept;
}

}  // namespace leveltest
