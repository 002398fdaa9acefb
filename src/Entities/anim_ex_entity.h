// The animation entity that scripts drive ("AnimEntity"): the framework's
// animation entity, updated and drawn as it is.
#pragma once

#include <cstdint>

#include "framework/anim_entity.h"

class CAnimExEntity : public ROZOFramework::CAnimEntity {
 public:
  CAnimExEntity() = default;
  ~CAnimExEntity() override;

  // The entity's colour and, while there is an animation, its four corners.
  void SetColor(std::uint32_t color);
};
