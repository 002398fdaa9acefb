// Whether any key went down in this frame of an entity's engine: the
// screens that end "on any key" ask it.
#pragma once

#include "framework/entity.h"

bool AnyKeyPressed(const ROZOFramework::CEntity& entity);
