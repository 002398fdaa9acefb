/*
 * Builds an element's world matrix from its hot spot, scale, rotation and position, then
 * multiplies it by its parent element's world matrix. The result is cached per render-context
 * frame and used to map the animation's width and height onto a screen quad. Update advances the
 * animation and the effector. Render refreshes the transform, then draws the quad with its colour
 * faded by its own and its inherited opacity. Parent links are kept in both directions, so a dying
 * element unhooks itself from its parent and from its children.
 */
#include "Entities/composition_element.h"

#include <algorithm>

#include "App/render_context.h"
#include "Entities/animation_effector_ex.h"
#include "framework/engine.h"

using ROZOFramework::CEntity;

namespace {

Kite* EngineKite() {
  ROZOFramework::CEngine* engine = ROZOFramework::g_pEngine;
  return engine ? engine->GetKite() : nullptr;
}

}  // namespace

CCompositionElement::CCompositionElement(std::unique_ptr<CAnimation> animation)
    : m_animation(std::move(animation)), m_effector(new CAnimationEffectorEx) {
  m_effector->AttachTo(this);
}

CCompositionElement::~CCompositionElement() {
  delete m_effector;
  // Taking the element out of its parent's child list and clearing each child's parent pointer
  // leaves no element pointing at this one after it is freed.
  SetParentElement(nullptr);
  for (CCompositionElement* child : m_childElements) child->m_parentElement = nullptr;
}

// The comparison is exact, so any change, however small, rebuilds the local matrix.
bool CCompositionElement::Inputs::operator!=(const Inputs& other) const {
  return x != other.x || y != other.y || scaleX != other.scaleX || scaleY != other.scaleY ||
         angle != other.angle;
}

void CCompositionElement::Update(float dt) {
  if (m_shown && m_animation) m_animation->Update(dt);
  // The effector runs even while the element is hidden; only the animation stops.
  WithEffectorFlag([this, dt] { m_effector->Update(dt); });
}

void CCompositionElement::SetDirty(bool dirty) {
  if (dirty) {
    m_flags |= kTransformDirty;
  } else {
    m_flags &= ~kTransformDirty;
  }
}

void CCompositionElement::SetVisible(bool shown) { m_shown = shown; }

void CCompositionElement::Rewind(bool toEnd) {
  WithEffectorFlag([this, toEnd] {
    if (toEnd) {
      m_effector->SetToFinish();
    } else {
      m_effector->SetToStart();
    }
  });
  m_effector->Go();
}

void CCompositionElement::SetBlendColor(std::uint32_t color) {
  m_flags |= kBlendColorSet;
  m_blendColor = color;
}

bool CCompositionElement::SetParentElement(CCompositionElement* parent) {
  // The walk goes up from the proposed parent. If A hangs on B and B is given A as its parent, the
  // walk meets B itself and refuses.
  for (CCompositionElement* above = parent; above; above = above->m_parentElement) {
    if (above == this) return false;
  }
  if (m_parentElement) {
    std::vector<CCompositionElement*>& siblings = m_parentElement->m_childElements;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  m_parentElement = parent;
  if (parent) parent->m_childElements.push_back(this);
  // The dirty mark forces a rebuild on the next UpdateTransform, even when the inputs are
  // unchanged.
  m_flags |= kTransformDirty;
  return true;
}

void CCompositionElement::SetHotSpot(float x, float y) {
  m_hotX = x;
  m_hotY = y;
  if (m_animation) m_animation->SetHotSpot(x, y);
  m_flags |= kTransformDirty;
}

// Without a render context every drawing counts as a frame of its own.
int CCompositionElement::CurrentFrameNumber() {
  CRenderContext* context = CRenderContext::GetCurrent();
  return context ? context->GetFrameNumber() : 0;
}

CCompositionElement::Inputs CCompositionElement::CurrentInputs() const {
  Inputs inputs;
  inputs.x = GetScrXNoRotation();
  inputs.y = GetScrYNoRotation();
  inputs.scaleX = m_scaleX;
  inputs.scaleY = m_scaleY;
  if (const CEntity* parent = GetParent()) {
    // Scale takes in the parent entity's screen scale, which is separate from the parent element.
    // Position already comes in screen coordinates without rotation.
    inputs.scaleX *= parent->GetScrScaleX();
    inputs.scaleY *= parent->GetScrScaleY();
  }
  inputs.angle = m_angle;
  return inputs;
}

void CCompositionElement::UpdateTransform() {
  const int frame = CurrentFrameNumber();
  // With a context, a second call in the same frame returns at once. Frame 0, meaning no context,
  // never short-circuits.
  if (frame != 0 && m_frameNumber == frame) return;
  bool parentFresh = false;
  if (m_parentElement) {
    m_parentElement->UpdateTransform();
    // This is true only when the parent carries this frame's number, that is, when it rebuilt its
    // transform during this frame.
    parentFresh = m_parentElement->m_frameNumber == frame;
  }
  const Inputs inputs = CurrentInputs();
  if (inputs != m_cached || IsDirty()) {
    m_flags &= ~kTransformDirty;
    m_cached = inputs;
    RebuildLocalMatrix();
  } else if (!parentFresh) {
    return;
  }
  m_world = m_local;
  // The local matrix comes first and the parent's world second, so the element moves within its
  // parent's space.
  if (m_parentElement) m_world.Multiply(m_parentElement->m_world);
  m_frameNumber = frame;
  RebuildQuad();
}

// Pivot, scale, rotation, position: the order in which a point of the
// picture reaches the screen.
void CCompositionElement::RebuildLocalMatrix() {
  m_local.Identity();
  m_local.Translate(-m_hotX, -m_hotY);
  if (m_cached.scaleX != 1 || m_cached.scaleY != 1) m_local.Scale(m_cached.scaleX, m_cached.scaleY);
  if (m_cached.angle != 0) m_local.Rotate(m_cached.angle);
  // The translation to the element's position is applied last.
  m_local.Multiply(kiteMatrix(1, 0, 0, 1, m_cached.x, m_cached.y));
}

void CCompositionElement::RebuildQuad() {
  if (!m_animation) return;
  m_quad = m_animation->GetQuad();
  const float width = m_animation->GetWidth();
  const float height = m_animation->GetHeight();
  // Corners are in picture space from (0, 0) to (width, height). The hot-spot translation in the
  // local matrix then centres them: a 64 by 32 picture with hot spot (32, 16) spans -32 to 32 and
  // -16 to 16.
  const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  for (int i = 0; i < 4; ++i) {
    m_quad.v[i].x = corners[i][0];
    m_quad.v[i].y = corners[i][1];
  }
  m_world.TransformQuad(m_quad);
}

void CCompositionElement::Render() {
  UpdateTransform();
  if (!m_animation) return;
  const std::uint32_t color = HasBlendColor() ? m_blendColor : m_animation->GetColor(0);
  // For example, alpha 0xFF with opacity 0.5 and inherited 0.5 gives 63.75, which is stored as
  // 0x3F.
  const float alpha = static_cast<float>(color >> 24) * m_opacity * m_inheritedOpacity;
  const std::uint32_t faded = static_cast<std::uint32_t>(alpha) << 24 | (color & 0x00FFFFFFu);
  // A playing animation changes its frame, which only moves the texture
  // coordinates.
  if (m_animation->IsPlaying()) {
    const kiteQuad& current = m_animation->GetQuad();
    for (int i = 0; i < 4; ++i) {
      m_quad.v[i].tx = current.v[i].tx;
      m_quad.v[i].ty = current.v[i].ty;
    }
  }
  for (kiteVertex& vertex : m_quad.v) vertex.col = faded;
  // With no engine or no Kite, nothing is drawn.
  if (Kite* kite = EngineKite()) kite->Gfx_RenderQuad(&m_quad);
}
