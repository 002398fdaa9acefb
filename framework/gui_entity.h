// The base of the framework's own GUI: an entity with a hit rectangle that
// follows the mouse and both mouse buttons from the engine's input of the
// frame. Where several GUI entities lie under the mouse, the one on the
// higher layer (or, on one layer, at the higher screen depth) takes the
// mouse; the others lose their mouse-over and handle no button in that
// update. Entities on the same layer and depth share the mouse.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/kite.h"
#include "engine/kite_rect.h"
#include "framework/entity.h"

class kiteResourceManager;

namespace ROZOFramework {

class CGUIEntity : public CEntity {
 public:
  CGUIEntity();
  ~CGUIEntity() override;

  void Update(float dt) override;
  // Keeps the hit rectangle's size and centres it on the new screen
  // position.
  void OnPositionChanged() override;

  // The virtual operations the GUI adds, in their fixed order. Each is told
  // once per change: the mouse came over or left, a button went down or the
  // press ended.
  virtual void OnMouseOver(bool over);
  virtual void OnLeftButton(bool down);
  virtual void OnRightButton(bool down);
  // The left and top edges are inside, the right and bottom ones outside.
  virtual bool TestPoint(float x, float y) const;

  // The hit rectangle from its top left corner and size.
  void SetRect(float x, float y, float w, float h);
  // A hit rectangle of this size centred on the screen position.
  void SetSize(float w, float h);

  const kiteRect& GetRect() const { return m_rect; }
  bool IsOver() const { return m_over; }
  bool IsLeftPressed() const { return m_leftPressed; }
  bool IsRightPressed() const { return m_rightPressed; }

 protected:
  // What the owner engine offers for this frame; null or 0 while it has
  // none.
  Kite* GetKite() const;
  kiteResourceManager* GetResources() const;
  float GetMouseX() const;
  float GetMouseY() const;

  kiteRect m_rect;

 private:
  using ButtonHandler = void (CGUIEntity::*)(bool);

  // Another live GUI entity under the point lies above this one.
  bool IsCoveredAt(float x, float y) const;
  bool LiesAbove(const CGUIEntity& other) const;
  void SetOver(bool over);
  void ReportPress(Kite& kite, int button, bool& pressed, ButtonHandler handler);
  void ReportRelease(Kite& kite, int button, bool& pressed, ButtonHandler handler);

  // Every GUI entity alive, in construction order.
  static inline std::vector<CGUIEntity*> s_entities;

  bool m_over = false;
  bool m_leftPressed = false;
  bool m_rightPressed = false;
};

}  // namespace ROZOFramework
