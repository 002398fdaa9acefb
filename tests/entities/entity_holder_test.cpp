// How native entities reach the scripts: a holder that does not own and
// knows whether its entity lives, virtual dispatch of the entity's
// operations, and script-constructed entities that nobody owns.
#include <luabind/luabind.hpp>

#include <new>
#include <string>

#include "App/script_manager.h"
#include "Entities/auto_register_entity.h"
#include "Entities/entity_binding.h"
#include "framework/entity_manager.h"
#include "framework/unowned_script_objects.h"
#include "lua_fixture.h"

namespace entitytest {
namespace {

using ROZOFramework::CEntity;

// Counts what reaches its overrides and its destructor.
class ProbeEntity : public CEntity {
 public:
  ~ProbeEntity() override { ++deleted; }
  void Show() override { ++shows; }
  void Hide() override { ++hides; }
  void Stop() override { ++stops; }
  void Go() override { ++goes; }

  int shows = 0, hides = 0, stops = 0, goes = 0;
  static inline int deleted = 0;
};

class UnownedProbe : public ProbeEntity {};

class EntityHolderTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    static const bool registered = [] {
      luabind::module(CScriptManager::GetInstance()->GetLuaState())[
          EntityClass<UnownedProbe, CEntity>("UnownedProbe").def("__init", &ConstructUnownedEntity<UnownedProbe>)];
      return true;
    }();
    static_cast<void>(registered);
    ProbeEntity::deleted = 0;
  }

  template <class T>
  void SetGlobal(const char* name, T* entity) {
    luabind::globals(CScriptManager::GetInstance()->GetLuaState())[name] = entity;
  }
};

TEST_F(EntityHolderTest, ShowHideStopAndGoReachTheConcreteClass) {
  auto* probe = new ProbeEntity;
  App().GetEntityManager()->AddEntity(probe);
  SetGlobal("probe", probe);
  ASSERT_TRUE(Run("probe:Show() probe:Hide() probe:Hide() probe:Stop() probe:Go() probe:Go() probe:Go()"));
  EXPECT_EQ(probe->shows, 1);
  EXPECT_EQ(probe->hides, 2);
  EXPECT_EQ(probe->stops, 1);
  EXPECT_EQ(probe->goes, 3);
}

TEST_F(EntityHolderTest, GetPositionFailsOnAnEntityThatIsNotAutoRegisteredAndGetPosWorks) {
  auto* probe = new ProbeEntity;
  probe->SetXY(5, 6);
  App().GetEntityManager()->AddEntity(probe);
  SetGlobal("probe", probe);
  EXPECT_FALSE(Run("v = probe:GetPosition()"));
  ASSERT_EQ(LuaErrors().size(), 1u);
  EXPECT_NE(LuaErrors()[0].find("No matching overload"), std::string::npos) << LuaErrors()[0];
  EXPECT_EQ(Number("probe:GetPos().x + probe:GetPos().y"), 11);
}

TEST_F(EntityHolderTest, AValueNeverReachesANewEntityAtTheFreedAddress) {
  // Two entities in turn in the same storage: the allocator may well do the
  // same in the optimised build.
  alignas(ProbeEntity) unsigned char storage[sizeof(ProbeEntity)];
  auto* first = new (storage) ProbeEntity;
  first->SetX(1);
  SetGlobal("old", first);
  first->~ProbeEntity();
  auto* second = new (storage) ProbeEntity;
  second->SetX(2);
  SetGlobal("new", second);
  EXPECT_FALSE(Run("old:SetX(99)"));
  EXPECT_EQ(second->GetX(), 2);
  EXPECT_EQ(Number("new:GetX()"), 2);
  ASSERT_EQ(LuaErrors().size(), 1u);
  // A class without a script name of its own is named by its script base.
  EXPECT_NE(LuaErrors()[0].find("CEntity: the entity no longer exists"), std::string::npos) << LuaErrors()[0];
  second->~ProbeEntity();
}

TEST_F(EntityHolderTest, ScriptConstructedEntityOutlivesGarbageCollectionAndIsFreedOnceAtShutdown) {
  ASSERT_TRUE(Run("u = UnownedProbe() collectgarbage() collectgarbage() u:SetXY(1, 2)\n"
                  "UnownedProbe() collectgarbage() collectgarbage()"));
  EXPECT_EQ(Number("u:GetPos().x"), 1);
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 2u);
  Step(2);
  EXPECT_EQ(ProbeEntity::deleted, 0);
  ShutDown();
  EXPECT_EQ(ProbeEntity::deleted, 2);
  EXPECT_EQ(ROZOFramework::CUnownedScriptObjects::Instance().Count(), 0u);
  // The values outlive the application: using one is a script error.
  EXPECT_FALSE(Run("u:SetXY(3, 4)"));
}

TEST_F(EntityHolderTest, AnEntityTheManagerTakesLeavesTheRegistryAndIsDeletedOnce) {
  ASSERT_TRUE(Run("u = UnownedProbe()"));
  auto* entity = luabind::object_cast<UnownedProbe*>(luabind::globals(CScriptManager::GetInstance()->GetLuaState())["u"]);
  ASSERT_NE(entity, nullptr);
  ROZOFramework::CUnownedScriptObjects& registry = ROZOFramework::CUnownedScriptObjects::Instance();
  EXPECT_TRUE(registry.Holds(entity));
  App().GetEntityManager()->AddEntity(entity);
  EXPECT_FALSE(registry.Holds(entity));
  ASSERT_TRUE(Run("u:Destroy()"));
  Step(2);
  EXPECT_EQ(ProbeEntity::deleted, 1);
  ShutDown();
  EXPECT_EQ(ProbeEntity::deleted, 1);
}

}  // namespace
}  // namespace entitytest

namespace entitytest {
namespace {

TEST(AutoRegisterEntityTest, WithoutAnEngineTheRegistryOfUnownedObjectsKeepsIt) {
  ROZOFramework::CUnownedScriptObjects& registry = ROZOFramework::CUnownedScriptObjects::Instance();
  auto* entity = new CAutoRegisterEntity;
  EXPECT_TRUE(registry.Holds(entity));
  registry.DeleteAll();
  EXPECT_EQ(registry.Count(), 0u);
}

}  // namespace
}  // namespace entitytest
