#include "Entities/auto_register_entity.h"

#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/unowned_script_objects.h"

CAutoRegisterEntity::CAutoRegisterEntity() {
  ROZOFramework::CEntityManager* manager = m_owner ? m_owner->GetEntityManager() : nullptr;
  if (manager)
    manager->AddEntity(this);
  else
    // Without an engine nobody would ever free it.
    ROZOFramework::CUnownedScriptObjects::Instance().Keep(this);
}

CAutoRegisterEntity::~CAutoRegisterEntity() = default;
