// The base of everything that is updated or drawn. An entity is a node of a
// tree: its position, depth, layer, angle, opacity and scale are local to its
// parent, and its screen values are derived by walking up the parent chain.
// Entities are created on the heap, handed to the entity manager, and deleted
// by it once they report that they are no longer alive. A parent does not own
// its children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kite_live_id.h"
#include "framework/count_base.h"
#include "framework/engine_pointer.h"

namespace ROZOFramework {

class CEntityManager;

class CEntity : public CCountBase {
 public:
  CEntity();
  // Only the entity manager deletes entities. The entity leaves the render
  // list and its parent's child list; its children live on as roots.
  ~CEntity() override;
  CEntity(const CEntity&) = delete;
  CEntity& operator=(const CEntity&) = delete;

  // The entity's live id (see kite_live_id.h): a holder that keeps only a
  // pointer and the id can tell a freed entity, or a new one at the same
  // address, from its own.
  std::uint64_t GetId() const { return m_liveId.Get(); }
  static bool IsLive(std::uint64_t id) { return kiteLiveId::IsLive(id); }

  // The virtual operations, in their fixed order.
  virtual void Update(float dt);
  virtual void Render();
  virtual bool IsAlive();
  virtual void Hide();
  virtual void Show();
  virtual void Stop();
  virtual void Go();
  // The entity became the top of the focus stack.
  virtual void OnFocusSet();
  // The entity lost the top of the focus stack or was released from it.
  virtual void OnFocusReleased();
  // Called by CEntityManager::AddEntity.
  virtual void OnAdded();
  // Called at the end of AttachTo.
  virtual void OnAttached();
  // Both pass the notification on to every child.
  virtual void OnPositionChanged();
  virtual void OnScaleChanged();

  // Local values.
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  float GetZ() const { return m_z; }
  float GetAngle() const { return m_angle; }
  float GetOpacity() const { return m_opacity; }
  float GetScaleX() const { return m_scaleX; }
  float GetScaleY() const { return m_scaleY; }
  // The larger of the two scales.
  float GetScale() const;
  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

  void SetX(float x);
  void SetY(float y);
  void SetXY(float x, float y);
  void SetScale(float scale);
  void SetScaleX(float scale);
  void SetScaleY(float scale);
  void SetAngle(float angle) { m_angle = angle; }
  // Kept within 0..1.
  void SetOpacity(float opacity);
  // Both change the draw order, so the render list is marked for sorting.
  void SetZ(float z);
  void SetLayer(float layer);
  void SetVisible(bool visible);

  // Screen values: for a root each equals the local value.
  float GetScrZ() const;
  // A layer of 0 means the parent's layer applies.
  float GetLayer() const;
  float GetScrAngle() const;
  float GetScrScaleX() const;
  float GetScrScaleY() const;
  float GetScrScale() const;
  float GetScrOpacity() const;
  float GetScrX() const;
  float GetScrY() const;
  // The screen position, angle and scales from one walk up the chain, each
  // equal to its own getter's value: for drawing, which needs them all.
  struct ScreenTransform {
    float x, y, angle, scaleX, scaleY;
  };
  ScreenTransform GetScrTransform() const;
  void GetScrPosition(float& x, float& y) const;
  // The screen position as if no entity up the chain were rotated.
  float GetScrXNoRotation() const;
  float GetScrYNoRotation() const;
  // Places the entity at a screen position: the exact inverse of GetScrX and
  // GetScrY. Undefined under a parent whose screen scale is 0.
  void SetScrXY(float x, float y);

  // Own flag or an ancestor's.
  bool IsPaused() const;
  bool IsHiddenInChain() const;
  // Visible flag set, not destroyed and not hidden in the chain.
  bool IsVisible() const;
  // Marks the entity and all its descendants; the manager deletes them on
  // its next update. A permanent entity refuses with a warning.
  void Destroy();
  // Appends the entity to the parent's children; the local values stay, so
  // the screen values follow the new parent. A null parent changes nothing,
  // and so does the entity itself or one of its descendants: a parent cycle
  // would make every walk up the chain endless. A permanent entity refuses
  // with a warning.
  void AttachTo(CEntity* parent);
  // True when the entity is the other one or one of its ancestors.
  bool IsSelfOrAncestorOf(const CEntity* other) const;
  // Leaves the parent's child list; the render state is not refreshed.
  void Detach();
  // The parents' names and the entity's own, joined by dots.
  std::string GetFullName() const;
  // Puts the entity and its subtree into the render list or takes them out,
  // by whether each is visible now.
  void UpdateRenderState();

  CEntity* GetParent() const { return m_parent; }
  const std::vector<CEntity*>& GetChildren() const { return m_children; }
  CEngine* GetOwner() const { return m_owner; }
  bool IsDestroyed() const { return m_destroyed; }
  bool IsUpdatable() const { return m_updatable; }
  bool IsInRenderList() const { return m_inRenderList; }

 protected:
  // The entity lives until the entity manager goes, because others keep its
  // address for the whole run. It can therefore neither be destroyed nor get
  // a parent, whose destruction would take it along. The text names it in
  // the warnings.
  void MakePermanent(const char* description) { m_permanentAs = description; }

  float m_x = 0;
  float m_y = 0;
  float m_z = 0;
  float m_layer = 0;
  float m_angle = 0;
  std::string m_name;
  float m_opacity = 1;
  float m_scaleX = 1;
  float m_scaleY = 1;
  bool m_destroyed = false;
  bool m_hidden = false;
  bool m_paused = false;
  bool m_visible = true;
  bool m_updatable = true;
  bool m_inRenderList = false;
  CEngine* m_owner;
  const kiteLiveId m_liveId;
  std::vector<CEntity*> m_children;
  CEntity* m_parent = nullptr;

 private:
  const char* m_permanentAs = nullptr;

  friend class CEntityManager;

  // The screen position in double precision, so that SetScrXY can invert it
  // with as little loss as floats allow, with the screen angle and scales
  // that the same walk passes through.
  struct ScreenFrame {
    double x, y;
    float angle, scaleX, scaleY;
  };
  ScreenFrame GetScrFrame() const;
  void RemoveChild(CEntity* child);
  void WarnPermanent(const char* operation) const;
  static CEntityManager* Manager();
};

// How kiteLivePtr reads an entity's live id.
inline std::uint64_t kiteLiveIdOf(const CEntity& entity) { return entity.GetId(); }

}  // namespace ROZOFramework
