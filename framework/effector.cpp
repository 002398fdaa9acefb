/*
 * Sets up an effector as invisible but updatable, and takes it out of the render list.
 */
#include "framework/effector.h"

namespace ROZOFramework {

CEffector::CEffector() {
  m_visible = false;
  m_updatable = true;
  UpdateRenderState();
}

CEffector::~CEffector() = default;

}  // namespace ROZOFramework
