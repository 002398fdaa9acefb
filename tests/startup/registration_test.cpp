// The start-up registration: one ordered table, run once, giving the
// scripts the classes and globals of every row.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

#include "App/script_manager.h"
#include "startup_registration.h"

namespace {

int GlobalType(const char* name) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  lua_getglobal(L, name);
  const int type = lua_type(L, -1);
  lua_pop(L, 1);
  return type;
}

TEST(StartupRegistrationTest, TheTableRunsRowsOneToFortyFourInOrder) {
  std::set<int> rows;
  int previous = 0;
  for (const StartupRegistrationRow& row : StartupRegistrationTable()) {
    EXPECT_GE(row.row, previous) << row.scriptNames;
    EXPECT_NE(row.registerBindings, nullptr) << row.scriptNames;
    previous = row.row;
    rows.insert(row.row);
  }
  EXPECT_EQ(rows.size(), 44u);
  EXPECT_EQ(*rows.begin(), 1);
  EXPECT_EQ(*rows.rbegin(), 44);
}

// The script names a row lists: "A, B" gives A and B; "A and its factory"
// gives A (the factory's name is the class's own business).
std::vector<std::string> NamesOfRow(const std::string& text) {
  static const std::string kFactory = " and its factory";
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(", ", start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    if (name.size() > kFactory.size() && name.compare(name.size() - kFactory.size(), kFactory.size(), kFactory) == 0)
      name.erase(name.size() - kFactory.size());
    names.push_back(name);
    start = end + 2;
  }
  return names;
}

// A global, or a class in the scope of another class of the same row.
bool IsRegistered(const std::string& name, const std::vector<std::string>& rowNames) {
  if (GlobalType(name.c_str()) != LUA_TNIL) return true;
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  for (const std::string& scope : rowNames) {
    if (scope == name || GlobalType(scope.c_str()) == LUA_TNIL) continue;
    lua_getglobal(L, scope.c_str());
    lua_getfield(L, -1, name.c_str());
    const bool found = !lua_isnil(L, -1);
    lua_pop(L, 2);
    if (found) return true;
  }
  return false;
}

TEST(StartupRegistrationTest, EveryScriptNameOfARowIsRegistered) {
  RunStartupRegistration();
  for (const StartupRegistrationRow& row : StartupRegistrationTable()) {
    const std::vector<std::string> names = NamesOfRow(row.scriptNames);
    for (const std::string& name : names) EXPECT_TRUE(IsRegistered(name, names)) << "row " << row.row << ": " << name;
  }
}

TEST(StartupRegistrationTest, RegisteredClassesAndGlobalsArePresentAndNoApplicationGlobals) {
  RunStartupRegistration();
  for (const char* name : {"spr", "Animation", "CAnimation", "CEntity", "CAutoRegisterEntity", "CRegionEntity",
                           "Sprite", "CMouseHolder", "AnimEntity", "SoundEntity", "MusicEntity", "RefCounter",
                           "CNotificationCenter", "CNotification", "NotificationCenterImpl", "NotificationCenter",
                           "Timer", "CScreenEx", "ScreentController", "CGameState"}) {
    EXPECT_EQ(GlobalType(name), LUA_TUSERDATA) << name;
  }
  for (const char* name : {"CreateAnimationByTextureName", "CreateAutoRegisterEntity", "CreateRegionEntity",
                           "CreateSprite", "CreateAnimationEntity", "CreateSoundEntity", "CreateMusicEntity",
                           "CreateScreen"}) {
    EXPECT_EQ(GlobalType(name), LUA_TFUNCTION) << name;
  }
  // These come later in start-up, from the game manager and the application.
  for (const char* name : {"GameApp", "GetGameApp", "GM", "Engine", "APP", "MouseHolder"}) {
    EXPECT_EQ(GlobalType(name), LUA_TNIL) << name;
  }
  CScriptManager* host = CScriptManager::GetInstance();
  // A record class is reached through the game state's scope.
  EXPECT_TRUE(host->DoString("assert(CGameState.CGameStateRecord)"));
  // The center's script class takes its methods from its script base.
  EXPECT_TRUE(host->DoString("NotificationCenter:RemoveObserver(nil)\n"
                             "NotificationCenter:PostNotification('', nil)"));
}

TEST(StartupRegistrationTest, RunsOnlyOnce) {
  RunStartupRegistration();
  CScriptManager* host = CScriptManager::GetInstance();
  ASSERT_TRUE(host->DoString("first_center = NotificationCenter  NotificationCenter = nil"));
  RunStartupRegistration();
  EXPECT_EQ(GlobalType("NotificationCenter"), LUA_TNIL);
  EXPECT_TRUE(host->DoString("NotificationCenter = first_center"));
}

}  // namespace
