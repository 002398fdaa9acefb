// The sample game on its real data/, headless: through the logo, the loading
// screen and the players screen to the menu, "Play" into the study (two
// comics clicked through, some objects sparkling, wind and music playing, a
// pause opened from the panel and closed by a key, the locked door, the key
// found, carried and opening the chest), a click on every hidden object, then
// the rope mini-game won by dragging the rope's end onto a hook, and back to
// the menu; the rope hanging calmly through long frames and skipped once its
// countdown has run out; the in-game menu on Escape; and the menu's options screen
// changing the player's preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Screen/screen_ex.h"
#include "Entities/animation.h"
#include "Entities/mouse_holder.h"
#include "Entities/particle_system_entity.h"
#include "Screens/Level/PlayField/play_field.h"
#include "framework/audio_manager.h"
#include "framework/track.h"
#include "Screens/Level/game_object.h"
#include "Screens/Level/inventory.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/panel.h"
#include "Screens/comic_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/pause_screen.h"
#include "game_app.h"
#include "tests/e2e/sample_game_fixture.h"
#include "tests/framework/temp_folder.h"

namespace e2etest {
namespace {

// The study's hidden objects with where the level places them.
struct Hidden {
  const char* name;
  int x;
  int y;
};
constexpr Hidden kStudy[] = {{"Book", 170, 210},      {"Camera", 430, 160},     {"Globe", 770, 230},
                             {"Clock", 900, 430},     {"Scissors", 300, 470},   {"Paperclip1", 560, 390},
                             {"Paperclip2", 650, 540}, {"Paperclip3", 230, 560}};
// The key on the middle shelf, the chest holding the letter, and the door.
constexpr Hidden kKey = {"Key", 470, 402};
constexpr Hidden kChest = {"Chest", 840, 556};
constexpr Hidden kLetter = {"Letter", 840, 548};
constexpr int kDoorX = 80;
constexpr int kDoorY = 450;
// The inventory's slot on the panel's left end.
constexpr int kSlotX = 60;
constexpr int kSlotY = 704;
constexpr int kEscape = 27;
// The names the level adds to the hint's choice, space-separated (a table
// standing in for the list the play field hands over).
constexpr const char* kHintExtras =
    "(function() local names = {} GetAdditionalHintObjects({ push_back = function(_, name) "
    "names[#names + 1] = name end }) return table.concat(names, ' ') end)()";

class LevelPlaythroughTest : public SampleGameTest {
 protected:
  void TearDown() override {
    Run("INGAME_MENU = nil DOOR = nil DOOR_NOTE = nil CHEST_SPARKS = nil ROPE = nil ROPE_NOTE = nil ROPE_HOOKS = nil "
        "ROPE_HELD = nil ROPE_DONE = nil");
    SampleGameTest::TearDown();
  }

  // A point near the object's place where picking (by pixel) finds it.
  static bool PointOn(const CPlayField& field, const Hidden& object, int& x, int& y) {
    for (int radius = 0; radius <= 16; radius += 2) {
      for (int dy = -radius; dy <= radius; dy += 2) {
        for (int dx = -radius; dx <= radius; dx += 2) {
          const CGameObject* found = field.FindObjectByPos(static_cast<float>(object.x + dx),
                                                           static_cast<float>(object.y + dy));
          if (found && found->GetName() == object.name) {
            x = object.x + dx;
            y = object.y + dy;
            return true;
          }
        }
      }
    }
    return false;
  }
  void ClickOn(const CPlayField& field, const Hidden& object) {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(PointOn(field, object, x, y)) << object.name;
    ClickAt(x, y);
  }
  void TapKey(int key) {
    PressKey(key);
    Step();
    ReleaseKey(key);
    Step();
  }
  std::string CursorName() { return App().GetCursor() ? App().GetCursor()->GetName() : std::string(); }

  // "Play" from the menu, then a click through each comic until the search
  // starts; the comics seen with their character standing, in order.
  CLevelScreen* PlayIntoTheStudy(Rows& comicsSeen) {
    ClickAt(512, 366);  // Play
    auto* level = StepUntilCurrent<CLevelScreen>(4);
    if (!level) return nullptr;
    Step(2);
    CPlayField& field = *level->GetPlayField();
    EXPECT_EQ(field.GetQueuedComicsCount(), 2u);
    for (int i = 0; i < 60 && field.GetQueuedComicsCount() != 0; ++i) {
      for (const char* path : {"data/Comics/StudyIntro.xml", "data/Comics/StudyHint.xml"}) {
        auto* comic = dynamic_cast<ComicScreen*>(Entities().FindEntity(path));
        const char* character = std::string(path) == "data/Comics/StudyIntro.xml" ? "Mira" : "Ziravoz";
        const bool standing = comic && std::any_of(comic->GetChildren().begin(), comic->GetChildren().end(),
                                                   [&](const auto* child) { return child->GetName() == character; });
        if (standing && (comicsSeen.empty() || comicsSeen.back() != path)) comicsSeen.push_back(path);
      }
      ClickAt(600, 80);
      Step(10);
    }
    return level;
  }
  // The key found in the scene and taken up from the inventory's slot.
  void TakeTheKey(CLevelScreen& level) {
    ASSERT_NO_FATAL_FAILURE(ClickOn(*level.GetPlayField(), kKey));
    Step(2);
    ASSERT_TRUE(level.GetInventory()->IsTool("Key"));
    ClickAt(kSlotX, kSlotY);
    ASSERT_EQ(level.GetPlayField()->GetTool(), "Key");
  }
  // Frames at the game's own rate: the rope's springs are stepped with the
  // frame time, and follow frames of a few hundredths of a second only.
  void Frames(int frames) { Step(frames, 1.0f / 64); }
  float RopeEndX() { return static_cast<float>(Number("ROPE:GetPosition().x")); }
  float RopeEndY() { return static_cast<float>(Number("ROPE:GetPosition().y")); }
  float RopeEndFromEyelet() { return std::hypot(RopeEndX() - 300, RopeEndY() - 150); }
  // Takes the rope's end where it hangs and drags it, a few pixels a frame,
  // to (x, y), where it lets go.
  void DragRopeEndTo(float x, float y) {
    const float fromX = RopeEndX();
    const float fromY = RopeEndY();
    MoveMouse(static_cast<int>(fromX), static_cast<int>(fromY));
    Frames(1);
    PressMouse(1);
    Frames(1);
    const int steps = 60;
    for (int i = 1; i <= steps; ++i) {
      MoveMouse(static_cast<int>(fromX + (x - fromX) * i / steps), static_cast<int>(fromY + (y - fromY) * i / steps));
      Frames(1);
    }
    Frames(10);
    ReleaseMouse(1);
    Frames(1);
  }
  // A click at the rope's pace.
  void ClickRopeScene(int x, int y) {
    MoveMouse(x, y);
    Frames(1);
    PressMouse(1);
    Frames(1);
    ReleaseMouse(1);
    Frames(1);
  }
  std::string StateFile() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path()))
      if (entry.path().filename() == "Ann_state.xml") return frameworktest::ReadFile(entry.path().string());
    return std::string();
  }
};

TEST_F(LevelPlaythroughTest, FromTheMenuThroughTheStudyAndTheRopeWonByDraggingBackToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  Rows comicsSeen;
  CLevelScreen* level = PlayIntoTheStudy(comicsSeen);
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->GetNTasks(), 7u);
  CPlayField& field = *level->GetPlayField();

  // Two comics come first, one after the other, each clicked through; a
  // character stands in each while it plays.
  EXPECT_EQ(comicsSeen, (Rows{"data/Comics/StudyIntro.xml", "data/Comics/StudyHint.xml"}));
  EXPECT_EQ(Starting(LuaRows(), "OnComicsEnd"), Rows{"OnComicsEnd"});
  EXPECT_EQ(Starting(LuaRows(), "OnObjectFound "), Rows{});
  // Sparkles on a few objects only; the wind loops and the theme plays.
  for (const Hidden& object : kStudy) {
    const bool sparkles = std::string(object.name) == "Globe" || std::string(object.name) == "Clock" ||
                          std::string(object.name) == "Paperclip2";
    CGameObject* found = level->GetPlayField()->GetObject(object.name);
    ASSERT_NE(found, nullptr) << object.name;
    EXPECT_EQ(found->HasParticleSystem(), sparkles) << object.name;
  }
  // A click anywhere on an object finds it, between a thin wire's strands
  // too: the middle of every hidden object and of the key picks it.
  std::vector<Hidden> pickable(std::begin(kStudy), std::end(kStudy));
  pickable.push_back(kKey);
  for (const Hidden& object : pickable) {
    CGameObject* found = level->GetPlayField()->GetObject(object.name);
    EXPECT_EQ(FindObjectUnderPoint(static_cast<float>(object.x), static_cast<float>(object.y), {found}, {}), found)
        << object.name;
  }
  EXPECT_EQ(Text("tostring(AMBIENT:IsPlaying())"), "true");
  ROZOFramework::CMusicTrack* theme = App().GetAudioManager()->FindMusic("Theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_TRUE(theme->IsPlaying());

  // The inventory's slot stands on the panel in the search's mode.
  EXPECT_EQ(level->GetPanel()->GetMode(), 1);
  CGameObject* slot = level->GetInventory()->GetObject("slot");
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->IsVisible());
  EXPECT_FLOAT_EQ(slot->GetScrX(), kSlotX);
  EXPECT_FLOAT_EQ(slot->GetScrY(), kSlotY);

  // The door: its cursor while the mouse is over it, a note on a click.
  MoveMouse(kDoorX, kDoorY);
  Step();
  EXPECT_EQ(CursorName(), "CursorDoor");
  ClickAt(kDoorX, kDoorY);
  EXPECT_EQ(Starting(LuaRows(), "Door locked"), Rows{"Door locked"});
  EXPECT_EQ(Text("DOOR_NOTE:GetText()"), "The door\nis locked.");
  // On the door, not over the pale wall beside it: no wider than the door's
  // region (x 22 to 142) and centred on it.
  EXPECT_LE(Number("DOOR_NOTE:GetWidth()"), 120);
  EXPECT_EQ(Number("DOOR_NOTE:GetScrX()"), 82);
  MoveMouse(400, 300);
  Step();
  EXPECT_EQ(CursorName(), "CursorDefault");
  Step(130);  // the note goes after two seconds
  EXPECT_TRUE(Bool("DOOR_NOTE == nil"));

  // The panel's pause button opens the pause screen over the level; a key
  // closes it and the search goes on.
  ClickAt(876, 704);
  ASSERT_NE(dynamic_cast<CPauseScreen*>(Entities().FindEntity(CPauseScreen::kName)), nullptr);
  EXPECT_TRUE(field.IsPaused());
  TapKey(32);
  for (int i = 0; i < 120 && Entities().FindEntity(CPauseScreen::kName); ++i) Step();
  EXPECT_EQ(Entities().FindEntity(CPauseScreen::kName), nullptr);
  EXPECT_FALSE(field.IsPaused());
  // A press on the bare room finds nothing, and sounds so.
  ClickAt(620, 90);
  EXPECT_EQ(Starting(LuaRows(), "Wrong click"), Rows{"Wrong click background"});
  EXPECT_EQ(SoundsPlayed().back(), "WrongClick");
  ClickAt(964, 704);  // the middle of the hint dial
  EXPECT_EQ(Starting(LuaRows(), "Hint"), Rows{"Hint"});
  // The hint button's glow is the resource script's animation; it plays as
  // the wait runs out.
  CGameObject* glow = level->GetPanel()->GetObject("timer_activation_anim");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->GetAnimation()->GetFrames(), Number("GetAnimation('timer_activation_anim'):GetFrames()"));
  EXPECT_GT(glow->GetAnimation()->GetFrames(), 1);
  EXPECT_FALSE(glow->GetAnimation()->IsPlaying());
  Run("play_field:GetLevelScreen():GetPanel():SetDelayTimer(0.2)");
  Step();
  EXPECT_TRUE(glow->GetAnimation()->IsPlaying());

  Rows expectedFinds;
  for (const Hidden& object : kStudy) {
    CParticleSystemEntity* sparkle = field.GetObject(object.name)->GetParticleSystemEntity();
    const std::uint64_t sparkleId = sparkle ? sparkle->GetId() : 0;
    ASSERT_NO_FATAL_FAILURE(ClickOn(field, object));
    expectedFinds.push_back(std::string("OnObjectFound ") + object.name);
    // A found object's sparkles end with the find instead of staying at its empty place.
    Step();
    if (sparkleId) {
      EXPECT_FALSE(ROZOFramework::CEntity::IsLive(sparkleId)) << object.name;
    }
  }
  Step(40);
  EXPECT_EQ(Starting(LuaRows(), "OnAllItemsFound"), Rows{});  // the letter is still shut in the chest
  EXPECT_FALSE(field.GetObject("Letter")->IsVisible());
  // With the letter shut away the hint points at the key or the chest: the
  // key while it lies in the scene, then the chest.
  EXPECT_EQ(Text(kHintExtras), "Key Chest");
  Run("play_field:GetLevelScreen():GetPanel():SetDelayTimer(0)");
  ClickAt(936, 704);
  ASSERT_NE(field.GetHintTarget(), nullptr);
  EXPECT_TRUE(field.GetHintTarget()->GetName() == "Key" || field.GetHintTarget()->GetName() == "Chest")
      << field.GetHintTarget()->GetName();

  // The key: found as a tool, its icon in the slot; taken up from there it
  // hangs under the mouse, beside the pointer.
  ASSERT_NO_FATAL_FAILURE(ClickOn(field, kKey));
  Step(2);
  CInventory& inventory = *level->GetInventory();
  ASSERT_TRUE(inventory.IsTool("Key"));
  CGameObject* icon = inventory.GetObject("KeyIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->IsVisible());
  EXPECT_FLOAT_EQ(icon->GetScrX(), kSlotX);
  EXPECT_FLOAT_EQ(icon->GetScrY(), kSlotY);
  CGameObject* key = inventory.GetToolInfo("Key").GetTool();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetParent(), slot);  // resting on the slot, hidden behind its icon
  EXPECT_FALSE(key->IsVisible());
  EXPECT_EQ(Text(kHintExtras), "Chest");
  ClickAt(kSlotX, kSlotY);
  EXPECT_EQ(field.GetTool(), "Key");
  EXPECT_EQ(key->GetParent(), GetMouseHolder());
  EXPECT_TRUE(key->IsVisible());
  MoveMouse(600, 300);
  Step();
  EXPECT_NEAR(key->GetScrX(), 634, 0.5);
  EXPECT_NEAR(key->GetScrY(), 334, 0.5);
  // Applied to the chest, it opens it and is gone; the letter shows.
  ASSERT_NO_FATAL_FAILURE(ClickOn(field, kChest));
  EXPECT_EQ(field.GetTool(), "");
  EXPECT_FALSE(inventory.IsTool("Key"));
  EXPECT_TRUE(GetMouseHolder()->GetChildren().empty());
  EXPECT_FALSE(field.HasObject("Chest"));
  EXPECT_TRUE(field.HasObject("ChestOpen"));
  EXPECT_TRUE(Bool("CHEST_SPARKS ~= nil"));
  Step(100);  // the sparks go after a moment
  EXPECT_TRUE(Bool("CHEST_SPARKS == nil"));
  // The flights' trails ended as they reached the panel: no effect is left
  // on the scene.
  for (ROZOFramework::CEntity* entity : Entities().GetEntities()) {
    if (dynamic_cast<CParticleSystemEntity*>(entity) && entity->GetParent() == &field) {
      EXPECT_TRUE(entity->IsDestroyed()) << entity->GetName();
    }
  }
  ASSERT_TRUE(field.GetObject("Letter")->IsVisible());
  ASSERT_NO_FATAL_FAILURE(ClickOn(field, kLetter));
  expectedFinds.push_back("OnObjectFound Letter");
  // The letter's flight arrives; the study says it is complete for a moment
  // before the rope mini-game follows it.
  for (int i = 0; i < 64 * 3 && Starting(LuaRows(), "OnAllItemsFound").empty(); ++i) Frames(1);
  Frames(64);
  EXPECT_EQ(GM().GetCurrentScreen(), level);
  EXPECT_TRUE(field.HasObject("LevelComplete"));
  EXPECT_EQ(Starting(LuaRows(), "GoToRope"), Rows{});
  for (int i = 0; i < 64 * 5 && GM().GetCurrentScreen() == level; ++i) Frames(1);
  EXPECT_EQ(Starting(LuaRows(), "GoToRope"), Rows{"GoToRope"});
  Frames(2);

  const Rows lua = LuaRows();
  EXPECT_EQ(Starting(lua, "OnToolFound "), Rows{"OnToolFound Key"});
  EXPECT_EQ(Starting(lua, "OnSetTool "), Rows{"OnSetTool Key"});
  EXPECT_EQ(Starting(lua, "OnToolApply "), Rows{"OnToolApply Key Chest"});
  EXPECT_EQ(Starting(lua, "OnObjectFound "), expectedFinds);
  EXPECT_EQ(Starting(lua, "OnObjectReachPanel ").size(), std::size(kStudy) + 1);
  EXPECT_EQ(Starting(lua, "OnAllItemsFound"), Rows{"OnAllItemsFound"});
  // Each moment of the search sounded: the door, every find, the hints, the
  // key picked up, the chest, the level completed.
  const Rows played = SoundsPlayed();
  const auto times = [&played](const char* name) { return std::count(played.begin(), played.end(), name); };
  EXPECT_EQ(times("Door"), 1);
  EXPECT_EQ(times("WrongClick"), 1);
  EXPECT_EQ(times("ObjectFound"), static_cast<std::ptrdiff_t>(std::size(kStudy) + 1));
  EXPECT_EQ(times("hint"), 2);
  EXPECT_EQ(times("ToolPick"), 1);
  EXPECT_EQ(times("ChestOpen"), 1);
  EXPECT_EQ(times("LevelComplete"), 1);
  EXPECT_FALSE(theme->IsPlaying());  // the theme and the wind end with the level
  EXPECT_FALSE(App().GetAudioManager()->GetSound("Wind")->GetStream().IsPlaying());
  // The study is kept as done in the player's saved state.
  EXPECT_TRUE(Bool("GM:GetCurrPlayer().m_gameState:HasState('StudyDone')"));
  EXPECT_NE(StateFile().find("<State Name=\"StudyDone\" Value=\"1\"/>"), std::string::npos);
  EXPECT_TRUE(Bool("DOOR == nil and AMBIENT == nil"));
  EXPECT_EQ(Entities().FindEntity("data\\Lua\\Levels\\Study.lua"), nullptr);

  // The rope mini-game: the panel shows the skip button alone.
  auto* rope = dynamic_cast<CLevelScreen*>(GM().GetCurrentScreen());
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->GetName(), "data\\Lua\\Levels\\Rope.lua");
  EXPECT_EQ(rope->GetPanel()->GetMode(), 3);
  Frames(60);
  // Let go beyond the hooks (and beyond its reach), the rope reels back in
  // toward the eyelet at (300, 150).
  DragRopeEndTo(820, 520);
  EXPECT_GT(RopeEndFromEyelet(), 300);
  Frames(120);
  EXPECT_LT(RopeEndFromEyelet(), 90);
  // Let go in the upper hook's bowl, the end stays there: won.
  DragRopeEndTo(626, 327);
  Frames(30);
  EXPECT_FLOAT_EQ(RopeEndX(), 640 - 11 * 1.25f);
  EXPECT_FLOAT_EQ(RopeEndY(), 300 + 22 * 1.25f);
  EXPECT_EQ(GM().GetCurrentScreen(), rope);
  EXPECT_EQ(Starting(LuaRows(), "Rope"),
            (Rows{"RopeTaken", "RopeLetGo", "RopeTaken", "RopeHooked HookHigh", "RopeWon"}));
  // Won, the line over the scene says so, as the study's end does.
  EXPECT_EQ(Text("ROPE_NOTE:GetText()"), "Level complete!");
  // A moment later, a fresh menu; nothing of the rope stays behind.
  for (int i = 0; i < 64 * 2 && GM().GetCurrentScreen() == rope; ++i) Frames(1);
  EXPECT_EQ(Starting(LuaRows(), "RopeLeave"), Rows{"RopeLeave"});
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  Frames(2);
  EXPECT_EQ(Entities().FindEntity("data\\Lua\\Levels\\Rope.lua"), nullptr);
  EXPECT_TRUE(Bool("play_field == nil and ROPE == nil"));
  ExpectCleanLog();
}

TEST_F(LevelPlaythroughTest, TheRopeHangsThroughLongFramesAndSkippedAfterItsCountdownEndsAtTheMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  // Straight into the mini-game, as the study's end starts it.
  ASSERT_TRUE(Run(R"(MENU:ScreenDestroy() MENU = nil load_level('data\\Lua\\Levels\\Rope.lua'))"));
  CLevelScreen* rope = StepUntilCurrent<CLevelScreen>(4);
  ASSERT_NE(rope, nullptr);
  CPanel& panel = *rope->GetPanel();
  EXPECT_EQ(panel.GetMode(), 3);
  EXPECT_TRUE(panel.IsInMiniGame());
  // The skip button's faces stand in for the hint's: the waiting one while
  // the countdown runs, and a press then does nothing.
  const auto visible = [&panel](const char* name) { return panel.GetObject(name)->IsVisible(); };
  EXPECT_FALSE(visible("hint"));
  EXPECT_FALSE(visible("hint_mouse_pressed"));
  EXPECT_FALSE(visible("skip"));
  EXPECT_TRUE(visible("skip_mouse_pressed"));
  ClickRopeScene(936, 704);  // the ring of the skip button
  EXPECT_EQ(Starting(LuaRows(), "Skip"), Rows{});
  // Frames longer than its springs can follow in one step (a slow
  // machine's, up to the longest the engine gives) leave the rope hanging
  // calmly from the eyelet: it is stepped in parts of each frame.
  for (int i = 0; i < 20; ++i) {
    Step(1, 0.2f);
    ASSERT_LT(RopeEndFromEyelet(), 90) << i;
  }

  // How long the countdown runs is the panel's business; here it runs out
  // in a few frames, to keep the run short.
  panel.SetDelayTimer(0.25f);
  for (int i = 0; i < 64 && !panel.IsHintEnabled(); ++i) Frames(1);
  ASSERT_TRUE(panel.IsHintEnabled());
  EXPECT_TRUE(visible("skip"));
  EXPECT_FALSE(visible("skip_mouse_pressed"));
  ClickRopeScene(936, 704);
  Frames(2);
  EXPECT_EQ(Starting(LuaRows(), "Skip"), Rows{"Skip"});
  EXPECT_EQ(Starting(LuaRows(), "RopeSkipped"), Rows{"RopeSkipped"});
  EXPECT_EQ(Starting(LuaRows(), "RopeLeave"), Rows{"RopeLeave"});
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  ExpectCleanLog();
}

TEST_F(LevelPlaythroughTest, KeyOffTheChestGoesBackAndEscapeMenuResumesOrLeavesReleasingTheCarriedKey) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  Rows comicsSeen;
  CLevelScreen* level = PlayIntoTheStudy(comicsSeen);
  ASSERT_NE(level, nullptr);
  CPlayField& field = *level->GetPlayField();
  ASSERT_NO_FATAL_FAILURE(TakeTheKey(*level));
  // The key on anything but the chest goes back to its slot, and finds nothing.
  ASSERT_NO_FATAL_FAILURE(ClickOn(field, kStudy[0]));
  EXPECT_EQ(Starting(LuaRows(), "OnToolApply "), Rows{"OnToolApply Key Book"});
  EXPECT_EQ(field.GetTool(), "");
  EXPECT_TRUE(GetMouseHolder()->GetChildren().empty());
  EXPECT_EQ(level->GetInventory()->GetToolInfo("Key").GetTool()->GetParent(), level->GetInventory()->GetObject("slot"));
  EXPECT_TRUE(field.HasObject("Book"));
  CGameObject* icon = level->GetInventory()->GetObject("KeyIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->IsVisible());
  EXPECT_FLOAT_EQ(icon->GetOpacity(), 1);
  ClickAt(kSlotX, kSlotY);
  ASSERT_EQ(field.GetTool(), "Key");

  // Escape: the in-game menu becomes current and the level stands still;
  // the door's cursor is not kept over it.
  MoveMouse(kDoorX, kDoorY);
  Step();
  ASSERT_EQ(CursorName(), "CursorDoor");
  TapKey(kEscape);
  EXPECT_EQ(CursorName(), "CursorDefault");
  EXPECT_EQ(Starting(LuaRows(), "StartIngameMenu"), Rows{"StartIngameMenu"});
  ASSERT_TRUE(Bool("INGAME_MENU ~= nil"));
  EXPECT_NE(GM().GetCurrentScreen(), level);
  EXPECT_TRUE(field.IsPaused());
  // A second Escape resumes: the level again, going on, without the menu
  // opening anew on the same key.
  TapKey(kEscape);
  Step();
  EXPECT_EQ(Starting(LuaRows(), "OnIngameResume"), Rows{"OnIngameResume"});
  EXPECT_EQ(Starting(LuaRows(), "StartIngameMenu"), Rows{"StartIngameMenu"});
  EXPECT_EQ(GM().GetCurrentScreen(), level);
  EXPECT_FALSE(field.IsPaused());
  MoveMouse(kDoorX, kDoorY);
  Step();
  EXPECT_EQ(CursorName(), "CursorDoor");
  EXPECT_TRUE(Bool("INGAME_MENU == nil"));
  EXPECT_EQ(field.GetTool(), "Key");

  // Exit to menu: the level ends; the carried key is released and nothing
  // of the level stays behind.
  TapKey(kEscape);
  ASSERT_TRUE(Bool("INGAME_MENU ~= nil"));
  ClickAt(512, 422);
  Step(4);
  EXPECT_NE(dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen()), nullptr);
  EXPECT_EQ(Entities().FindEntity("data\\Lua\\Levels\\Study.lua"), nullptr);
  // The menu started its theme again before the level's music entity went:
  // the theme plays on.
  Step(8);
  ROZOFramework::CMusicTrack* theme = App().GetAudioManager()->FindMusic("Theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_TRUE(theme->IsPlaying());
  EXPECT_TRUE(theme->GetStream().IsPlaying());
  EXPECT_TRUE(GetMouseHolder()->GetChildren().empty());
  EXPECT_TRUE(Bool("INGAME_MENU == nil and play_field == nil and DOOR == nil and AMBIENT == nil and THEME == nil"));
  EXPECT_EQ(Starting(LuaRows(), "OnAllItemsFound"), Rows{});
  EXPECT_FALSE(Bool("GM:GetCurrPlayer().m_gameState:HasState('StudyDone')"));
  // The menu plays on: a new study starts from scratch.
  comicsSeen.clear();
  CLevelScreen* again = PlayIntoTheStudy(comicsSeen);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetNTasks(), 7u);
  EXPECT_TRUE(again->GetPlayField()->HasObject("Key"));
  ExpectCleanLog();
}

// A found object flies to the panel above everything in the scene: the
// book, found first, passes over the scissors, the sparkles and an object the
// level stacks higher than the panel's frame (the key's icon, shown here).
TEST_F(LevelPlaythroughTest, AFoundObjectFliesAboveEveryObjectOfTheScene) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  Rows comicsSeen;
  CLevelScreen* level = PlayIntoTheStudy(comicsSeen);
  ASSERT_NE(level, nullptr);
  CPlayField& field = *level->GetPlayField();
  CGameObject* book = field.GetObject("Book");
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(Run("play_field:GetObject('KeyIcon'):SetVisible(true)"));
  ASSERT_NO_FATAL_FAILURE(ClickOn(field, kStudy[0]));
  Step(2);
  ASSERT_TRUE(level->IsFlying(book));
  const std::vector<ROZOFramework::CEntity*>& order = Entities().GetRenderList();
  const auto bookAt = std::find(order.begin(), order.end(), book);
  ASSERT_NE(bookAt, order.end());
  // Everything else of the scene (the play field's objects and what hangs
  // from them) is drawn before the book.
  for (auto after = bookAt + 1; after != order.end(); ++after) {
    bool inScene = false;
    for (const ROZOFramework::CEntity* up = *after; up && up != book; up = up->GetParent())
      inScene = inScene || up == &field;
    EXPECT_FALSE(inScene) << (*after)->GetName();
  }
}

TEST_F(LevelPlaythroughTest, OptionsSliderAndCursorBoxChangeThePlayersPreferencesAndBackReturnsToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachMenuAsNewPlayer());
  CMenuScreen* menu = dynamic_cast<CMenuScreen*>(GM().GetCurrentScreen());
  ClickAt(512, 446);  // Options
  ASSERT_NE(GM().GetCurrentScreen(), menu);
  ASSERT_NE(dynamic_cast<CScreenEx*>(GM().GetCurrentScreen()), nullptr);
  Step();
  // The controls start from the player's preferences.
  EXPECT_EQ(Number("MUSIC_SLIDER:GetValue()"), Number("GM:GetMusicVolume()"));
  const bool cursorBefore = Bool("GM:GetShowCustomCursor()");
  EXPECT_EQ(Number("CURSOR_BOX:GetState()"), cursorBefore ? 1 : 0);

  // The music track runs from x 362 to 662 with a 28-pixel knob: the
  // knob's centre at 512 is the middle.
  MoveMouse(376, 214);
  Step();
  PressMouse(1);
  Step();
  MoveMouse(512, 214);
  Step();
  ReleaseMouse(1);
  Step();
  EXPECT_NEAR(Number("GM:GetMusicVolume()"), 0.5, 0.01);
  EXPECT_NEAR(Number("MUSIC_SLIDER:GetValue()"), 0.5, 0.01);

  ClickAt(378, 496);  // the custom cursor box
  EXPECT_EQ(Bool("GM:GetShowCustomCursor()"), !cursorBefore);
  EXPECT_EQ(Number("APP:GetCursorMode()"), cursorBefore ? CursorSystem : CursorAnimated);

  ClickAt(890, 726);  // Back
  EXPECT_EQ(GM().GetCurrentScreen(), menu);
  EXPECT_TRUE(Bool("OPTIONS == nil"));
  Step(4);
  // The preferences stay with the player after the screen has gone.
  EXPECT_NEAR(Number("GM:GetMusicVolume()"), 0.5, 0.01);
  EXPECT_EQ(Bool("GM:GetShowCustomCursor()"), !cursorBefore);
  ExpectCleanLog();
}

}  // namespace
}  // namespace e2etest
