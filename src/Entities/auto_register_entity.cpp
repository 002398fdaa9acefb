/*
 * Hands each new entity to the entity manager from its constructor.
 */
#include "Entities/auto_register_entity.h"

#include "Entities/entity_ownership.h"

CAutoRegisterEntity::CAutoRegisterEntity() { GiveToEntityManager(this); }

CAutoRegisterEntity::~CAutoRegisterEntity() = default;
