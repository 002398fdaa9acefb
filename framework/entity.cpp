/*
 * Implements the entity tree node. Position and scale setters store local values and pass a change
 * notification down the subtree. Depth and layer setters mark the manager's render list for
 * sorting. Screen getters recompute their values by recursing up the parent chain on every call.
 * UpdateRenderState keeps render-list membership in step with visibility for a whole subtree. The
 * destructor removes the entity from the unowned-object registry, the render list and its parent's
 * child list.
 */
#include "framework/entity.h"

#include <algorithm>
#include <cmath>

#include "framework/entity_manager.h"
#include "framework/unowned_script_objects.h"
#include "framework/log.h"

namespace ROZOFramework {

// The owner is whatever g_pEngine holds at construction, so an entity built before any engine
// exists has a null owner.
CEntity::CEntity() : m_owner(g_pEngine) {}

CEntity::~CEntity() {
  // Whoever deletes an entity owns it, so the registry of objects nobody
  // owns must not delete it a second time.
  CUnownedScriptObjects::Instance().Release(this);
  // A deleted entity must leave no pointer behind in the render list: it
  // would be drawn after it was freed.
  if (m_inRenderList) {
    if (CEntityManager* manager = Manager()) manager->RemoveFromRenderList(this);
  }
  Detach();
  // Children are orphaned, not deleted, and keep their local values. A child at local (10, 0)
  // under a parent at (100, 0) therefore moves to (10, 0) on screen.
  for (CEntity* child : m_children) child->m_parent = nullptr;
}

// The manager of the owner engine. There is one engine object, and its one
// entity manager makes itself known when it is created, so entities reach it
// without knowing the engine object's class.
CEntityManager* CEntity::Manager() { return CEntityManager::GetCurrent(); }

void CEntity::Update(float) {}
void CEntity::Render() {}
bool CEntity::IsAlive() { return !m_destroyed; }

void CEntity::Hide() {
  m_hidden = true;
  UpdateRenderState();
}

void CEntity::Show() {
  m_hidden = false;
  UpdateRenderState();
}

void CEntity::Stop() { m_paused = true; }
void CEntity::Go() { m_paused = false; }
void CEntity::OnFocusSet() {}
void CEntity::OnFocusReleased() {}
void CEntity::OnAdded() {}
void CEntity::OnAttached() {}

// Children are walked by index: an override may attach or detach entities
// while it is notified.
void CEntity::OnPositionChanged() {
  // The size is re-read on every pass, so a child appended during the loop is also notified.
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->OnPositionChanged();
}

void CEntity::OnScaleChanged() {
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->OnScaleChanged();
}

float CEntity::GetScale() const { return std::max(m_scaleX, m_scaleY); }

void CEntity::SetX(float x) {
  m_x = x;
  OnPositionChanged();
}

void CEntity::SetY(float y) {
  m_y = y;
  OnPositionChanged();
}

void CEntity::SetXY(float x, float y) {
  m_x = x;
  m_y = y;
  OnPositionChanged();
}

void CEntity::SetScale(float scale) {
  m_scaleX = scale;
  m_scaleY = scale;
  OnScaleChanged();
}

void CEntity::SetScaleX(float scale) {
  m_scaleX = scale;
  OnScaleChanged();
}

void CEntity::SetScaleY(float scale) {
  m_scaleY = scale;
  OnScaleChanged();
}

void CEntity::SetOpacity(float opacity) {
  if (opacity > 1) opacity = 1;
  if (opacity < 0) opacity = 0;
  m_opacity = opacity;
}

void CEntity::SetZ(float z) {
  m_z = z;
  if (CEntityManager* manager = Manager()) manager->MarkForSort();
}

void CEntity::SetLayer(float layer) {
  m_layer = layer;
  if (CEntityManager* manager = Manager()) manager->MarkForSort();
}

void CEntity::SetVisible(bool visible) {
  m_visible = visible;
  UpdateRenderState();
}

float CEntity::GetScrZ() const { return m_parent ? m_z + m_parent->GetScrZ() : m_z; }

float CEntity::GetLayer() const {
  // A nonzero own layer wins, and 0 defers to the parent, recursively. A chain of zeros ends at
  // the root's own layer.
  if (m_layer != 0 || !m_parent) return m_layer;
  return m_parent->GetLayer();
}

float CEntity::GetScrAngle() const { return m_parent ? m_angle + m_parent->GetScrAngle() : m_angle; }

// Scales multiply down the chain: 2 under a parent at 0.5 gives 1.
float CEntity::GetScrScaleX() const { return m_parent ? m_scaleX * m_parent->GetScrScaleX() : m_scaleX; }

float CEntity::GetScrScaleY() const { return m_parent ? m_scaleY * m_parent->GetScrScaleY() : m_scaleY; }

float CEntity::GetScrScale() const { return std::max(GetScrScaleX(), GetScrScaleY()); }

float CEntity::GetScrOpacity() const {
  return m_parent ? m_opacity * m_parent->GetScrOpacity() : m_opacity;
}

// Each level computes from its parent's frame exactly what the separate
// getters compute, in the same precision, so the results are identical.
CEntity::ScreenFrame CEntity::GetScrFrame() const {
  // The local offset is scaled by the parent's screen scales, rotated by its screen angle in
  // radians and added to its screen position. A parent at (100, 50) with angle 0 and scale 2 puts
  // a child at local (10, 5) at (120, 60).
  if (!m_parent) return ScreenFrame{m_x, m_y, m_angle, m_scaleX, m_scaleY};
  const ScreenFrame parent = m_parent->GetScrFrame();
  const double angle = parent.angle;
  const double scaledX = static_cast<double>(m_x) * parent.scaleX;
  const double scaledY = static_cast<double>(m_y) * parent.scaleY;
  return ScreenFrame{parent.x + scaledX * std::cos(angle) - scaledY * std::sin(angle),
                     parent.y + scaledX * std::sin(angle) + scaledY * std::cos(angle), m_angle + parent.angle,
                     m_scaleX * parent.scaleX, m_scaleY * parent.scaleY};
}

float CEntity::GetScrX() const { return static_cast<float>(GetScrFrame().x); }

float CEntity::GetScrY() const { return static_cast<float>(GetScrFrame().y); }

CEntity::ScreenTransform CEntity::GetScrTransform() const {
  const ScreenFrame frame = GetScrFrame();
  return ScreenTransform{static_cast<float>(frame.x), static_cast<float>(frame.y), frame.angle, frame.scaleX,
                         frame.scaleY};
}

void CEntity::GetScrPosition(float& x, float& y) const {
  const ScreenFrame frame = GetScrFrame();
  x = static_cast<float>(frame.x);
  y = static_cast<float>(frame.y);
}

float CEntity::GetScrXNoRotation() const {
  // Angles are ignored and the offsets are only scaled and added. In the example above, X is 120
  // whatever the angles are.
  return m_parent ? m_parent->GetScrXNoRotation() + m_x * m_parent->GetScrScaleX() : m_x;
}

float CEntity::GetScrYNoRotation() const {
  return m_parent ? m_parent->GetScrYNoRotation() + m_y * m_parent->GetScrScaleY() : m_y;
}

void CEntity::SetScrXY(float x, float y) {
  if (!m_parent) {
    m_x = x;
    m_y = y;
  } else {
    const ScreenFrame parent = m_parent->GetScrFrame();
    const double angle = parent.angle;
    // This undoes GetScrFrame: it subtracts the parent's position, rotates by minus its angle and
    // divides by its scales. Screen (120, 60) gives back local (10, 5).
    const double dX = x - parent.x;
    const double dY = y - parent.y;
    m_x = static_cast<float>((dX * std::cos(angle) + dY * std::sin(angle)) / parent.scaleX);
    m_y = static_cast<float>((-dX * std::sin(angle) + dY * std::cos(angle)) / parent.scaleY);
  }
  OnPositionChanged();
}

bool CEntity::IsPaused() const { return m_paused || (m_parent && m_parent->IsPaused()); }

bool CEntity::IsHiddenInChain() const { return m_hidden || (m_parent && m_parent->IsHiddenInChain()); }

bool CEntity::IsVisible() const { return m_visible && !m_destroyed && !IsHiddenInChain(); }

void CEntity::Destroy() {
  // A permanent entity keeps its flags, and its children are not marked either.
  if (m_permanentAs) return WarnPermanent("Destroy");
  m_destroyed = true;
  for (CEntity* child : m_children) child->Destroy();
}

bool CEntity::IsSelfOrAncestorOf(const CEntity* other) const {
  for (const CEntity* entity = other; entity; entity = entity->m_parent)
    if (entity == this) return true;
  return false;
}

void CEntity::AttachTo(CEntity* parent) {
  // Attaching A to its own child B is ignored, because A is an ancestor of B. This check comes
  // before the permanent check, so such a call never warns.
  if (!parent || IsSelfOrAncestorOf(parent)) return;
  if (m_permanentAs) return WarnPermanent("AttachTo");
  // Detaching first keeps the entity in at most one child list. Re-attaching to the same parent
  // moves it to the end of that list.
  Detach();
  m_parent = parent;
  parent->m_children.push_back(this);
  // Visibility depends on the new ancestors' hidden flags, so the subtree's render-list membership
  // is recomputed.
  UpdateRenderState();
  OnAttached();
}

void CEntity::WarnPermanent(const char* operation) const {
  CLog::GetInstance()->Warning(std::string(operation) + " refused: " + m_permanentAs + " lives for the whole run.");
}

void CEntity::Detach() {
  if (!m_parent) return;
  m_parent->RemoveChild(this);
  m_parent = nullptr;
}

void CEntity::RemoveChild(CEntity* child) {
  auto found = std::find(m_children.begin(), m_children.end(), child);
  if (found != m_children.end()) m_children.erase(found);
}

std::string CEntity::GetFullName() const {
  if (!m_parent) return m_name;
  // Names Menu, Panel and Ok, from root to leaf, give "Menu.Panel.Ok".
  return m_parent->GetFullName() + "." + m_name;
}

void CEntity::UpdateRenderState() {
  if (CEntityManager* manager = Manager()) {
    // Each node decides by its own IsVisible, so a hidden ancestor takes the whole subtree out.
    // Without a manager, only the recursion into the children runs.
    const bool belongs = IsVisible();
    if (belongs && !m_inRenderList) {
      manager->AddToRenderList(this);
    } else if (!belongs && m_inRenderList) {
      manager->RemoveFromRenderList(this);
    }
  }
  for (CEntity* child : m_children) child->UpdateRenderState();
}

}  // namespace ROZOFramework
