// Ownership of what this file registers: a region made by "CreateRegionEntity"
// and the mouse holder belong to the entity manager; a region made by the
// script constructor belongs to the registry of unowned script objects until
// an owner takes it. Scripts hold them through CEntityRef and never delete
// them.
#include "Entities/bind_regions.h"

#include "Entities/entity_binding.h"
#include "Entities/mouse_holder.h"
#include "Entities/region_entity.h"
#include "framework/entity_manager.h"

using ROZOFramework::CEntity;

namespace {

CRegionEntity* CreateRegionEntity() {
  auto* region = new CRegionEntity;
  ROZOFramework::CEntityManager::GetCurrent()->AddEntity(region);
  return region;
}

}  // namespace

void RegisterRegionClasses(lua_State* L) {
  luabind::module(L)[
      EntityClass<CRegionEntity, CEntity>("CRegionEntity")
          .def("__init", &ConstructUnownedEntity<CRegionEntity>)
          .def("AddPoint", &CRegionEntity::AddPoint)
          .def("Intersect", &CRegionEntity::Intersect),
      luabind::def("CreateRegionEntity", &CreateRegionEntity)];
}

void RegisterMouseHolderClass(lua_State* L) {
  luabind::module(L)[EntityClass<CMouseHolder, CEntity>("CMouseHolder")];
}
