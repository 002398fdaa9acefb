/*
 * Steps and draws the element tree and keeps each element's world transform current. Setters only
 * mark the transform, and the composition happens lazily in UpdateTransform. Render brings a
 * parent up to date before its visible children, so a child composes against a parent matrix
 * already current for this frame.
 */
#include "App/element.h"

void CElement::Frame(float dt) {
  ForEachChild([dt](CElement& child) { child.Frame(dt); });
}

void CElement::Render(int frameNumber) {
  SortChildrenIfMarked();
  UpdateTransform(frameNumber);
  ForEachChild([frameNumber](CElement& child) {
    if (!child.IsVisible()) return;
    child.UpdateTransform(frameNumber);
    child.Render(frameNumber);
  });
}

void CElement::SetPosition(float x, float y) {
  m_x = x;
  m_y = y;
  MarkTransform();
}

void CElement::SetScale(float scaleX, float scaleY) {
  m_scaleX = scaleX;
  m_scaleY = scaleY;
  MarkTransform();
}

void CElement::SetPivot(float pivotX, float pivotY) {
  m_pivotX = pivotX;
  m_pivotY = pivotY;
  MarkTransform();
}

void CElement::SetAngle(float angle) {
  m_angle = angle;
  MarkTransform();
}

void CElement::SetZ(int z) {
  m_z = z;
  if (CTreeRoot<CElement>* parent = GetParent()) parent->MarkForSorting();
}

// The application is the root of the tree but not an element itself.
CElement* CElement::ParentElement() const { return dynamic_cast<CElement*>(GetParent()); }

void CElement::UpdateTransform(int frameNumber) {
  // Computed earlier in this same frame, so nothing is done again.
  if (m_transformFrame == frameNumber) return;
  CElement* parent = ParentElement();
  bool parentChanged = false;
  if (parent) {
    parent->UpdateTransform(frameNumber);
    // A parent counts as changed only when it was recomputed in this very frame, which leaves its
    // stamp equal to frameNumber.
    parentChanged = parent->m_transformFrame == frameNumber;
  }
  if (!IsTransformMarked() && !parentChanged) return;
  m_transformFrame = frameNumber;
  m_flags &= ~kTransformMarked;
  ComposeTransform(parent);
}

// Neutral steps are left out: most elements only move.
void CElement::ComposeTransform(const CElement* parent) {
  float angle = m_angle;
  // Under a parent whose scale mirrors one axis (the product of its scales is negative), the
  // rotation turns the other way.
  if (parent && parent->m_scaleX * parent->m_scaleY < 0) angle = -angle;
  m_transform.Identity();
  if (m_pivotX != 0 || m_pivotY != 0) m_transform.Translate(-m_pivotX, -m_pivotY);
  if (m_scaleX != 1 || m_scaleY != 1) m_transform.Scale(m_scaleX, m_scaleY);
  if (angle != 0) m_transform.Rotate(angle);
  if (m_x != 0 || m_y != 0) m_transform.Translate(m_x, m_y);
  // Parent last: the local steps run pivot, scale, rotate, move, and the parent's world matrix is
  // applied on top of them.
  if (parent) m_transform.Multiply(parent->m_transform);
}
