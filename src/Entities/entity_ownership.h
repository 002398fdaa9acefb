// Who owns an entity that the script layer makes.
#pragma once

namespace ROZOFramework {
class CEntity;
}

// The entity manager of the engine object takes the entity; without an
// engine object the registry of unowned script objects keeps it, so that
// it is still freed.
void GiveToEntityManager(ROZOFramework::CEntity* entity);
