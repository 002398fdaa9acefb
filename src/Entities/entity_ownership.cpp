/*
 * Gives an entity that the script layer makes exactly one owner.
 */
#include "Entities/entity_ownership.h"

#include "framework/engine.h"
#include "framework/entity.h"
#include "framework/entity_manager.h"
#include "framework/unowned_script_objects.h"

void GiveToEntityManager(ROZOFramework::CEntity* entity) {
  ROZOFramework::CEngine* engine = entity->GetOwner();
  // An engine object that has no entity manager also falls back to the registry.
  ROZOFramework::CEntityManager* manager = engine ? engine->GetEntityManager() : nullptr;
  if (manager)
    manager->AddEntity(entity);
  else
    ROZOFramework::CUnownedScriptObjects::Instance().Keep(entity);
}
