// Game screens: the object list and name map, objects made by scripts, and
// objects and screens deleted in any order.
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "Screens/Level/game_screen.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

class GameScreenTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    WritePng("white.png", 8, 8, 0xFFFFFFFF);
  }

  CGameObject* Make(CGameScreen* screen, const std::string& name) {
    return screen->CreateObject(name, Frame("white.png", 0, 0, 8, 8), 0, 0, 0, 0, 1, 1);
  }

  // The screen as the script global of the name.
  static void Show(const char* global, CGameScreen* screen) {
    lua_State* L = CScriptManager::GetInstance()->GetLuaState();
    PushScriptArgument<CScreenEx*>(L, screen);
    lua_setglobal(L, global);
  }
};

using Objects = std::vector<CGameObject*>;

TEST_F(GameScreenTest, TheFirstObjectOfANameKeepsItUntilThatNameIsRemoved) {
  auto* screen = new CGameScreen("level");
  CGameObject* first = Make(screen, "cup");
  CGameObject* second = Make(screen, "cup");
  EXPECT_EQ(screen->GetObjects(), (Objects{first, second}));
  EXPECT_EQ(screen->GetObject("cup"), first);
  EXPECT_EQ(first->GetScreen(), screen);
  EXPECT_EQ(second->GetParent(), screen);

  // Removing the second erases the name, though the first holds it.
  screen->RemoveObject(second);
  EXPECT_EQ(screen->GetObject("cup"), nullptr);
  EXPECT_EQ(screen->GetObjects(), (Objects{first}));
  EXPECT_EQ(second->GetScreen(), screen);  // the object itself is not touched

  // A look-up of an unknown name enters nothing; a later object takes it.
  EXPECT_EQ(screen->GetObject("plate"), nullptr);
  CGameObject* plate = Make(screen, "plate");
  EXPECT_EQ(screen->GetObject("plate"), plate);

  // Removing an object that is not listed erases its name all the same.
  screen->RemoveObject(second);
  EXPECT_EQ(screen->GetObjects(), (Objects{first, plate}));
}

TEST_F(GameScreenTest, ScriptsCreateAndFindObjects) {
  auto* screen = new CGameScreen("level");
  Show("level", screen);
  ASSERT_TRUE(Run("level:CreateObject('cup', CreateAnimationByTextureName('white.png'), 10, 20, 3, 180, 2, 0.5)\n"
                  "level:CreateObject('cup', CreateAnimationByTextureName('white.png'), 0, 0, 0, 0, 1, 1)"));
  ASSERT_EQ(screen->GetObjects().size(), 2u);
  EXPECT_EQ(Text("level:GetObject('cup'):GetName()"), "cup");
  EXPECT_EQ(Number("level:GetObject('cup'):GetX()"), 10);
  const float angle = static_cast<float>(Number("level:GetObject('cup'):GetAngle()"));
  EXPECT_EQ(angle, 3.14159274f);
  EXPECT_TRUE(Bool("level:GetObject('nothing') == nil"));
  EXPECT_TRUE(LuaErrors().empty());

  // The objects own their animations now: nothing else frees them.
  ShutDown();
}

TEST_F(GameScreenTest, AScriptObjectWithoutAnAnimationIsRefused) {
  auto* screen = new CGameScreen("level");
  Show("level", screen);
  const int before = LiveEntities();
  EXPECT_TRUE(Run("level:CreateObject('ghost', nil, 0, 0, 0, 0, 1, 1)"));
  EXPECT_EQ(LiveEntities(), before);
  EXPECT_TRUE(screen->GetObjects().empty());
  const std::vector<std::string> rows = LogRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "Warning: CreateObject: no animation for the object \"ghost\"; nothing was created."),
            rows.end());
  EXPECT_TRUE(LuaErrors().empty());
}

TEST_F(GameScreenTest, ADeletedScreenLeavesItsObjectsAliveWithoutAnOwningScreen) {
  auto* screen = new CGameScreen("panel");
  auto* elsewhere = new CAutoRegisterEntity;
  Objects objects;
  for (const char* name : {"a", "b", "c"}) {
    objects.push_back(Make(screen, name));
    objects.back()->AttachTo(elsewhere);  // out of the screen's subtree
  }
  screen->Destroy();
  Step(2);
  EXPECT_FALSE(Manager().Holds(screen));
  for (CGameObject* object : objects) {
    EXPECT_TRUE(Manager().Holds(object));
    EXPECT_EQ(object->GetScreen(), nullptr);
  }
  // Deleting them later touches no screen.
  elsewhere->Destroy();
  Step(2);
  for (CGameObject* object : objects) EXPECT_FALSE(Manager().Holds(object));
}

TEST_F(GameScreenTest, ADeletedObjectLeavesEveryScreenThatListsIt) {
  auto* level = new CGameScreen("level");
  auto* inventory = new CGameScreen("inventory");
  CGameObject* tool = Make(level, "tool");
  CGameObject* key = Make(level, "key");
  inventory->AddObject(tool);
  inventory->AddObject(key);
  inventory->AddObject(tool);  // listed twice
  tool->Destroy();
  Step(2);
  EXPECT_EQ(level->GetObjects(), (Objects{key}));
  EXPECT_EQ(inventory->GetObjects(), (Objects{key}));
  EXPECT_EQ(level->GetObject("tool"), nullptr);
  EXPECT_EQ(inventory->GetObject("tool"), nullptr);
  EXPECT_EQ(inventory->GetObject("key"), key);
  // Picking from the lists afterwards reads only live objects.
  EXPECT_EQ(FindObjectUnderPoint(1, 1, inventory->GetObjects(), {}), key);
}

TEST_F(GameScreenTest, AnObjectAndTheScreensListingItDieInOneSweepInAnyOrder) {
  // The entity manager deletes in the order it was given the entities.
  enum Order { kObjectFirst, kObjectBetween, kObjectLast };
  for (Order order : {kObjectFirst, kObjectBetween, kObjectLast}) {
    CGameObject* object = nullptr;
    if (order == kObjectFirst) object = Object("tool", Frame("white.png", 0, 0, 8, 8), 0, 0);
    auto* level = new CGameScreen("level");
    if (order == kObjectBetween) object = Make(level, "tool");
    auto* inventory = new CGameScreen("inventory");
    if (order == kObjectLast) object = Make(level, "tool");
    if (order == kObjectFirst) {
      level->AddObject(object);
      object->SetScreen(level);
    }
    inventory->AddObject(object);
    Step(2);
    level->Destroy();  // takes its child, the object, along
    inventory->Destroy();
    Step(2);
    EXPECT_FALSE(Manager().Holds(object)) << order;
    EXPECT_FALSE(Manager().Holds(level)) << order;
    EXPECT_FALSE(Manager().Holds(inventory)) << order;
  }
}

}  // namespace
}  // namespace leveltest
