// The base of entities that change another entity over time instead of
// drawing: never in the render list, always updated.
#pragma once

#include "framework/entity.h"

namespace ROZOFramework {

class CEffector : public CEntity {
 public:
  CEffector();
  ~CEffector() override;
};

}  // namespace ROZOFramework
