/*
 * Implements a composition element without a picture that owns child elements and plays them on a
 * timeline. Play, PlayAt and Resume each resolve name-based parent links, stretch the element
 * effectors to the duration, rewind and go. Update counts down an optional delay and runs the
 * sequence's own effector at normal speed. It then scales time by the speed and, at the end,
 * loops, destroys or stops, calling the end action; otherwise it updates the unpaused elements.
 * Render draws the elements from last added to first, passing down opacity and blend colour
 * between Apply and Restore.
 */
#include "Entities/composition_sequence.h"

#include <algorithm>

#include "Entities/animation_effector_ex.h"
#include "framework/entity_manager.h"
#include "framework/unowned_script_objects.h"

using ROZOFramework::CEntity;
using ROZOFramework::CEntityManager;

// A sequence has no animation and starts paused until it is played.
CCompositionSequence::CCompositionSequence() : CCompositionElement(nullptr) { m_paused = true; }

CCompositionSequence::~CCompositionSequence() {
  for (CCompositionElement* element : m_elements) delete element;
  m_elements.clear();
  m_endAction.Release();
}

void CCompositionSequence::SetFlag(std::uint32_t flag, bool on) {
  if (on) {
    m_sequenceFlags |= flag;
  } else {
    m_sequenceFlags &= ~flag;
  }
}

void CCompositionSequence::SetDuration(float duration) {
  m_duration = duration;
  m_sequenceFlags |= kDurationSet;
}

void CCompositionSequence::SetSpeed(float speed) {
  // Setting the current speed again leaves kSpeedSet as it was.
  if (speed == m_speed) return;
  m_speed = speed;
  m_sequenceFlags |= kSpeedSet;
}

void CCompositionSequence::OnAttached() {
  // Only a top sequence, one owned by no other sequence, joins the entity manager, and only once.
  // kRegistered then makes AddElement refuse it.
  if (IsRegistered() || GetSequence()) return;
  CEntityManager* manager = CEntityManager::GetCurrent();
  if (!manager) return;
  m_sequenceFlags |= kRegistered;
  manager->AddEntity(this);
}

void CCompositionSequence::Play() { StartFromBeginning(); }

void CCompositionSequence::PlayAt(float delay) {
  m_sequenceFlags |= kDelayPending;
  m_delay = delay;
  StartFromBeginning();
}

void CCompositionSequence::Resume() {
  // A paused sequence resumes where it was; any other sequence restarts from the beginning.
  if (IsSequencePaused()) {
    m_sequenceFlags &= ~kPaused;
    return;
  }
  StartFromBeginning();
}

void CCompositionSequence::StartFromBeginning() {
  ResolveParents();
  // Durations are applied before the rewind, so the rewind works on the lengthened effectors.
  ApplyDuration();
  Rewind(false);
  Go();
}

bool CCompositionSequence::OwnsThroughChain(const CCompositionElement* element) const {
  // This is true if the element is this sequence or any sequence above it. If S1 holds S2, then
  // adding S1 to S2 is refused.
  for (const CCompositionElement* owner = this; owner; owner = owner->GetSequence()) {
    if (owner == element) return true;
  }
  return false;
}

bool CCompositionSequence::AddElement(CCompositionElement* element) {
  if (!element || element->GetSequence() || OwnsThroughChain(element)) return false;
  const auto* sequence = dynamic_cast<const CCompositionSequence*>(element);
  if (sequence && sequence->IsRegistered()) return false;
  if (CEntityManager* manager = CEntityManager::GetCurrent()) {
    // An element the manager holds is taken only when the manager gives it back.
    if (manager->Holds(element) && !manager->TakeBackPending(element)) return false;
  }
  m_elements.push_back(element);
  element->m_sequence = this;
  ROZOFramework::CUnownedScriptObjects::Instance().Release(element);
  return true;
}

bool CCompositionSequence::RemoveElement(CCompositionElement* element) {
  auto found = std::find(m_elements.begin(), m_elements.end(), element);
  if (found == m_elements.end()) return false;
  m_elements.erase(found);
  element->m_sequence = nullptr;
  // Nobody owns it now; it is freed at shutdown unless an owner takes it.
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(element);
  return true;
}

void CCompositionSequence::RegisterParentInfo(const std::string& child, const std::string& parent) {
  // Empty names and self-links are ignored. A later link for the same child replaces the earlier
  // one.
  if (child.empty() || parent.empty() || child == parent) return;
  m_parentInfo[child] = parent;
}

CCompositionElement* CCompositionSequence::GetElementByName(const std::string& name) const {
  // The search runs from the last added element, so among duplicate names the newest wins.
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    if ((*it)->GetName() == name) return *it;
  }
  return nullptr;
}

// Links that would close a loop are refused by SetParentElement and dropped
// with the rest.
void CCompositionSequence::ResolveParents() {
  if (m_parentInfo.empty()) return;
  for (const auto& [childName, parentName] : m_parentInfo) {
    CCompositionElement* child = GetElementByName(childName);
    CCompositionElement* parent = GetElementByName(parentName);
    // A link whose child or parent is not found is dropped when the map is cleared.
    if (child && parent && child->GetParentElement() != parent) child->SetParentElement(parent);
  }
  m_parentInfo.clear();
}

// No element effector may end before the sequence does.
void CCompositionSequence::ApplyDuration() {
  if (!(m_sequenceFlags & kDurationSet)) return;
  for (CCompositionElement* element : m_elements) {
    CAnimationEffectorEx* effector = element->GetEffector();
    // An effector of 2 seconds in a 5-second sequence becomes 5; one of 8 seconds stays 8.
    effector->SetAnimationTime(std::max(effector->GetAnimationTime(), m_duration));
  }
}

void CCompositionSequence::SetDirty(bool dirty) {
  CCompositionElement::SetDirty(dirty);
  if (!dirty) return;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) (*it)->SetDirty(true);
}

// A nested sequence is shown and hidden as an element; a top one as an
// entity.
void CCompositionSequence::SetVisible(bool shown) {
  if (GetParentElement()) {
    CCompositionElement::SetVisible(shown);
  } else {
    CEntity::SetVisible(shown);
  }
}

void CCompositionSequence::Rewind(bool toEnd) {
  CCompositionElement::Rewind(toEnd);
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) (*it)->Rewind(toEnd);
  m_currentTime = toEnd ? m_duration : 0;
}

void CCompositionSequence::InvokeEndAction() {
  // A copy keeps the action alive when it replaces itself while it runs.
  CPointer<EndAction> action = m_endAction;
  if (action) action->Invoke(this);
}

bool CCompositionSequence::AdvanceTime(float dt) {
  m_currentTime += dt;
  // The end comes only when the time passes the duration: with duration 2, a time of exactly 2
  // does not end the sequence.
  if (!(m_duration < m_currentTime)) return false;
  if (IsCyclic()) {
    // Only the elements rewind here; the sequence's own effector does not, and the time starts
    // again at 0.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) (*it)->Rewind(false);
    m_currentTime = 0;
    Go();
  } else if (DestroysOnEnd()) {
    // The end action runs before Destroy, while the sequence is still whole. In the stop branch it
    // runs after Stop.
    InvokeEndAction();
    Destroy();
  } else {
    Stop();
    InvokeEndAction();
  }
  return true;
}

void CCompositionSequence::Update(float dt) {
  if (m_sequenceFlags & kDelayPending) {
    m_delay -= dt;
    // With delay 0.5 and steps of 0.3, the first step leaves 0.2 and returns. The second step goes
    // to -0.1 and carries on with the full 0.3.
    if (m_delay > 0) return;
    m_sequenceFlags &= ~kDelayPending;
  }
  if (IsSequencePaused()) return;
  // The sequence's own effector runs at the normal speed.
  CCompositionElement::Update(dt);
  // Speed 2 turns a 0.016 step into 0.032 for the timeline and the elements.
  if (m_sequenceFlags & kSpeedSet) dt *= m_speed;
  if (!IsShown()) return;
  // A step that ends, loops or destroys the sequence updates no element.
  if ((m_sequenceFlags & kDurationSet) && AdvanceTime(dt)) return;
  ResolveParents();
  // The size is read again on each pass, so an element added during this loop is updated in the
  // same step.
  for (std::size_t i = 0; i < m_elements.size(); ++i) {
    CCompositionElement* element = m_elements[i];
    if (!element->IsPaused()) element->Update(dt);
  }
}

void CCompositionSequence::Render() {
  ResolveParents();
  UpdateTransform();
  // Once the sequence's transform carries this frame's number, every element is marked dirty so it
  // rebuilds its local matrix on its own Render.
  if (GetTransformFrame() == CurrentFrameNumber()) {
    for (CCompositionElement* element : m_elements) element->SetDirty(true);
  }
  const CEntity* parent = GetParent();
  // The sequence's own opacity is scaled by the parent entity's screen opacity.
  const float own = parent ? m_opacity * parent->GetScrOpacity() : m_opacity;
  const float inherited = GetInheritedOpacity();
  Apply();
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    CCompositionElement* element = *it;
    if (!element->IsShown()) continue;
    // With inherited opacity 1 and own opacity 0.5, each element gets 0.5.
    if (m_sequenceFlags & kConsiderParentOpacity) element->SetInheritedOpacity(inherited * own);
    // The sequence's blend colour replaces each element's colour and stays set on the element.
    if (HasBlendColor()) element->SetBlendColor(GetBlendColor());
    element->Render();
  }
  Restore();
}
