// One textured quad of a composition: moved, turned, scaled and faded by its
// own key-frame effector, optionally hanging on another element whose
// transform it then follows. Elements belong to the sequence they are added
// to (or to nobody) and are never registered with the entity manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Entities/animation.h"
#include "engine/kite_matrix.h"
#include "framework/entity.h"

class CAnimationEffectorEx;
class CCompositionSequence;

class CCompositionElement : public ROZOFramework::CEntity {
 public:
  // The element owns the animation, which may be null (a sequence has none),
  // and with it a handle of its texture, and a new effector attached to the
  // element.
  explicit CCompositionElement(std::unique_ptr<CAnimation> animation);
  // Deletes the animation and the effector; elements that hang on this one
  // hang on nothing afterwards.
  ~CCompositionElement() override;

  // Advances the animation while shown, then the effector with the
  // in-composition flag set.
  void Update(float dt) override;
  // Draws the quad at its cached world transform.
  void Render() override;

  // The added virtual operations, in their fixed order.
  virtual void SetDirty(bool dirty);
  // Visibility inside the composition; the entity's visible flag stays.
  virtual void SetVisible(bool shown);
  // Jumps the effector to its start or end (applying its life window) and
  // lets it run.
  virtual void Rewind(bool toEnd);
  // Used instead of the animation's colour from now on.
  virtual void SetBlendColor(std::uint32_t color);

  // Brings the world matrix and the quad up to date, once per rendered
  // frame, after the parent element's.
  void UpdateTransform();

  // Refuses (returns false, changing nothing) a parent that would close a
  // loop: the element itself or one that already hangs on it. Null unhangs.
  bool SetParentElement(CCompositionElement* parent);
  CCompositionElement* GetParentElement() const { return m_parentElement; }
  // The animation's hot spot and the pivot of the element's transform.
  void SetHotSpot(float x, float y);

  CAnimation* GetTexture() const { return m_animation.get(); }
  CAnimationEffectorEx* GetEffector() const { return m_effector; }
  bool IsShown() const { return m_shown; }
  float GetInheritedOpacity() const { return m_inheritedOpacity; }
  void SetInheritedOpacity(float opacity) { m_inheritedOpacity = opacity; }
  const kiteMatrix& GetWorldMatrix() const { return m_world; }
  const kiteQuad& GetQuad() const { return m_quad; }
  // The sequence that owns the element, or null.
  CCompositionSequence* GetSequence() const { return m_sequence; }

  // True while an element's effector is updated or rewound: its life window
  // then works through the element's SetVisible.
  static bool IsUpdatingEffector() { return s_updatingEffector; }

 protected:
  // The render-context frame number this drawing belongs to.
  static int CurrentFrameNumber();
  int GetTransformFrame() const { return m_frameNumber; }
  bool HasBlendColor() const { return (m_flags & kBlendColorSet) != 0; }
  std::uint32_t GetBlendColor() const { return m_blendColor; }
  bool IsDirty() const { return (m_flags & kTransformDirty) != 0; }
  // Runs the effector's update or rewind with the in-composition flag set,
  // putting the earlier value back afterwards.
  template <class Action>
  void WithEffectorFlag(Action action);

 private:
  friend class CCompositionSequence;
  enum : std::uint32_t { kBlendColorSet = 0x01, kTransformDirty = 0x02 };

  struct Inputs {
    float x = 0, y = 0, scaleX = 0, scaleY = 0, angle = 0;
    bool operator!=(const Inputs& other) const;
  };
  Inputs CurrentInputs() const;
  void RebuildLocalMatrix();
  void RebuildQuad();

  static inline bool s_updatingEffector = false;

  std::uint32_t m_flags = kTransformDirty;
  std::unique_ptr<CAnimation> m_animation;
  CAnimationEffectorEx* m_effector;
  CCompositionElement* m_parentElement = nullptr;
  // The elements that hang on this one, so they can let go when it goes.
  std::vector<CCompositionElement*> m_childElements;
  CCompositionSequence* m_sequence = nullptr;
  Inputs m_cached;
  float m_hotX = 0, m_hotY = 0;
  int m_frameNumber = -1;
  kiteMatrix m_local;
  kiteMatrix m_world;
  float m_inheritedOpacity = 1.0f;
  kiteQuad m_quad{};
  bool m_shown = true;
  std::uint32_t m_blendColor = 0;
};

template <class Action>
void CCompositionElement::WithEffectorFlag(Action action) {
  const bool previous = s_updatingEffector;
  s_updatingEffector = true;
  action();
  s_updatingEffector = previous;
}
