// A drawable node of the application's element tree: a name, visible and
// paused flags, and a 2D transform (position, scale, pivot, angle) that is
// recomputed at most once per frame and only when it or a parent changed.
#pragma once

#include <string>

#include "App/element_tree.h"
#include "engine/kite_matrix.h"

class CElement : public CTreeBranch<CElement> {
 public:
  CElement() = default;

  // Steps every child, in list order.
  virtual void Frame(float dt);
  // Sorts the children when marked, brings this element's transform up to
  // date, then brings up to date and renders every visible child.
  virtual void Render(int frameNumber);

  // Each change marks the transform for recomputation.
  virtual void SetPosition(float x, float y);
  virtual void SetScale(float scaleX, float scaleY);
  virtual void SetPivot(float pivotX, float pivotY);
  virtual void SetAngle(float angle);

  // Recomputes the world transform when this element or a parent element
  // changed since it was last computed, and never twice in one frame.
  virtual void UpdateTransform(int frameNumber);

  // Reorders this element among its siblings at the parent's next render.
  void SetZ(int z);
  int GetZ() const { return m_z; }

  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool IsVisible() const { return m_visible; }
  void SetPaused(bool paused) { m_paused = paused; }
  bool IsPaused() const { return m_paused; }

  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  float GetScaleX() const { return m_scaleX; }
  float GetScaleY() const { return m_scaleY; }
  float GetAngle() const { return m_angle; }
  const kiteMatrix& GetTransform() const { return m_transform; }
  int GetTransformFrame() const { return m_transformFrame; }
  bool IsTransformMarked() const { return (m_flags & kTransformMarked) != 0; }

 private:
  static constexpr unsigned kTransformMarked = 1u;

  CElement* ParentElement() const;
  void MarkTransform() { m_flags |= kTransformMarked; }
  void ComposeTransform(const CElement* parent);

  unsigned m_flags = kTransformMarked;
  std::string m_name;
  bool m_visible = true;
  bool m_paused = false;
  float m_x = 0, m_y = 0;
  float m_scaleX = 1, m_scaleY = 1;
  float m_pivotX = 0, m_pivotY = 0;
  kiteMatrix m_transform;
  int m_z = 0;
  float m_angle = 0;
  int m_transformFrame = 0;
};
