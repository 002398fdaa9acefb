// An animated picture assembled by scripts: a group of composition elements
// with a duration, a playback speed, looping or destruction at the end, a
// start delay, pause and resume, a clip rectangle and an end action (a
// callback with the sequence). The sequence owns its elements. It starts
// paused and unregistered and hands itself to the entity manager the first
// time it is attached to an entity: a sequence never attached is never
// updated or drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "App/pointer.h"
#include "Entities/composition_element.h"
#include "Entities/render_clipper.h"

class CCompositionSequence : public CCompositionElement, public CRenderClipper {
 public:
  using EndAction = CInvocationArg<CCompositionSequence*>;

  CCompositionSequence();
  // Deletes every element and lets go of the end action.
  ~CCompositionSequence() override;

  void Update(float dt) override;
  void Render() override;
  // Registers the sequence with the entity manager on its first attachment,
  // unless another sequence owns it.
  void OnAttached() override;
  void SetDirty(bool dirty) override;
  void SetVisible(bool shown) override;
  void Rewind(bool toEnd) override;

  // Resolves the parent links, stretches the element effectors to the
  // duration, rewinds and runs. A paused sequence stays paused.
  void Play();
  void PlayAt(float delay);
  // Ends a pause; a sequence that is not paused starts again from the
  // beginning.
  void Resume();
  void Pause() { m_sequenceFlags |= kPaused; }

  // The sequence takes the element over. Nothing changes (false) for an
  // element another sequence or this one already owns, for the sequence
  // itself or one that owns it, and for an entity the entity manager has
  // admitted; one still waiting in the manager's pending list is taken out
  // of it, and one the registry of unowned script objects kept is released.
  bool AddElement(CCompositionElement* element);
  // The sequence lets go of the element without deleting it; the registry
  // of unowned script objects keeps it from then on. False when the
  // element is not one of its own.
  bool RemoveElement(CCompositionElement* element);
  // The named child is to hang on the named parent once both are found.
  void RegisterParentInfo(const std::string& child, const std::string& parent);
  // The last added element of that name, or null.
  CCompositionElement* GetElementByName(const std::string& name) const;

  float GetDuration() const { return m_duration; }
  void SetDuration(float duration);
  float GetSpeed() const { return m_speed; }
  void SetSpeed(float speed);
  bool IsCyclic() const { return (m_sequenceFlags & kCyclic) != 0; }
  void SetCyclic(bool cyclic) { SetFlag(kCyclic, cyclic); }
  bool DestroysOnEnd() const { return (m_sequenceFlags & kDestroysOnEnd) != 0; }
  void SetDestroysOnEnd(bool destroys) { SetFlag(kDestroysOnEnd, destroys); }
  void SetConsiderParentOpacity(bool consider) { SetFlag(kConsiderParentOpacity, consider); }
  bool IsSequencePaused() const { return (m_sequenceFlags & kPaused) != 0; }
  bool IsRegistered() const { return (m_sequenceFlags & kRegistered) != 0; }
  float GetCurrentTime() const { return m_currentTime; }
  // The previous action is released; a running one lives until it returns.
  void SetEndAction(CPointer<EndAction> action) { m_endAction = std::move(action); }

  const std::vector<CCompositionElement*>& GetElements() const { return m_elements; }

 private:
  enum : std::uint32_t {
    kSpeedSet = 0x01,
    kDurationSet = 0x02,
    kCyclic = 0x04,
    kDelayPending = 0x08,
    kDestroysOnEnd = 0x10,
    kPaused = 0x20,
    kRegistered = 0x40,
    kConsiderParentOpacity = 0x80,
  };

  void SetFlag(std::uint32_t flag, bool on);
  void StartFromBeginning();
  void ResolveParents();
  void ApplyDuration();
  // True when the sequence ended in this update.
  bool AdvanceTime(float dt);
  void InvokeEndAction();
  bool OwnsThroughChain(const CCompositionElement* element) const;

  std::uint32_t m_sequenceFlags = kDestroysOnEnd | kConsiderParentOpacity;
  std::vector<CCompositionElement*> m_elements;
  std::map<std::string, std::string> m_parentInfo;
  float m_duration = 1.0f;
  float m_currentTime = 0;
  float m_speed = 1.0f;
  float m_delay = 0;
  CPointer<EndAction> m_endAction;
};
