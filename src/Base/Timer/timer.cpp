#include "Base/Timer/timer.h"

#include <utility>
#include <vector>

namespace {

// "Once" as callers write it.
constexpr float kOnce = -1.0f;

// Where an action was scheduled from, for reading in a debugger or a dump.
std::string SourceLabel(int line, const char* signature) {
  return std::string(__FILE__) + "(" + std::to_string(line) + ") " + signature + ": ";
}

}  // namespace

// --- IAction -----------------------------------------------------------------

IAction::IAction(float delay, bool repeat, float period, float lifetime, std::string label)
    : m_delay(delay),
      m_repeat(repeat),
      m_period(period),
      m_initialPeriod(period),
      m_lifetime(lifetime),
      m_label(std::move(label)) {
  ++s_live;
}

IAction::~IAction() { --s_live; }

void IAction::Update(float dt) {
  if (m_delay > 0) {
    m_delay -= dt;
    return;
  }
  if (Step(dt)) return;
  if (!m_repeat) {
    Finish();
    return;
  }
  if (m_period > 0) {
    m_period -= dt;
    return;
  }
  if (m_period == 0) {
    // Only the period is restored, not the lifetime: the action waits
    // through another period without running.
    Reset();
    return;
  }
  // The period overshot: the overshoot becomes a negative delay, so the
  // next update runs the action at once.
  m_delay = m_period;
  m_period = 0;
  if (m_lifetime < 0) m_lifetime = 0;
  Reset();
}

bool IAction::Step(float dt) {
  if (m_lifetime == kForever) return true;
  if (m_lifetime < 0) return false;
  m_lifetime -= dt;
  return true;
}

void IAction::Reset() { m_period = m_initialPeriod; }

void IAction::Finish() {
  if (!m_finish) return;
  // Moved out first: the callback may drop the last reference but one, and
  // a second Finish from inside it must find nothing to do.
  std::function<void()> finish = std::move(m_finish);
  m_finish = nullptr;
  finish();
}

// --- Action and TimeDependentAction ------------------------------------------

Action::Action(std::function<void()> function, float delay, bool repeat, float period, float lifetime,
               std::string label)
    : IAction(delay, repeat, period, lifetime, std::move(label)), m_function(std::move(function)) {}

bool Action::Step(float dt) {
  if (!IAction::Step(dt)) return false;
  m_function();
  return true;
}

TimeDependentAction::TimeDependentAction(std::function<void(float)> function, float duration, float delay,
                                         bool repeat, float period, float lifetime, std::string label)
    : IAction(delay, repeat, period, lifetime, std::move(label)),
      m_function(std::move(function)),
      m_duration(duration),
      m_initialDuration(duration) {}

bool TimeDependentAction::Step(float dt) {
  if (!IAction::Step(dt)) return false;
  if (m_duration < 0) return false;
  m_duration -= dt;
  m_function(dt);
  return true;
}

void TimeDependentAction::Reset() {
  IAction::Reset();
  m_duration = m_initialDuration;
}

// --- Timer -------------------------------------------------------------------

Timer::~Timer() { Clear(); }

Timer::ActionRef Timer::Add(std::function<void()> function, float delay, const std::string& /*name*/, bool repeat,
                            float period, float lifetime, bool /*flag*/) {
  if (lifetime == kOnce) lifetime = 0;
  return Append(new Action(std::move(function), delay, repeat, period, lifetime,
                           SourceLabel(__LINE__, __PRETTY_FUNCTION__)));
}

Timer::ActionRef Timer::Add(std::function<void(float)> function, float duration, float delay,
                            const std::string& /*name*/, bool repeat, float period, float lifetime, bool /*flag*/) {
  if (lifetime == kOnce) lifetime = duration;
  return Append(new TimeDependentAction(std::move(function), duration, delay, repeat, period, lifetime,
                                        SourceLabel(__LINE__, __PRETTY_FUNCTION__)));
}

Timer::ActionRef Timer::Append(IAction* action) {
  ActionRef ref(action);
  const auto entry = m_actions.insert(m_actions.end(), ref);
  action->m_finish = [this, entry] { m_actions.erase(entry); };
  return ref;
}

void Timer::Update(float dt) {
  // The copy holds a reference to each action, so an action finished (and
  // dropped from the list) during the walk lives until the walk is over;
  // nothing of this timer is touched after the walk, which an action may end
  // by destroying the timer's owner. An action finished or cleared by one
  // earlier in the walk is cancelled, so it does not get its turn.
  const std::vector<ActionRef> walk(m_actions.begin(), m_actions.end());
  for (const ActionRef& action : walk) {
    if (!action->IsFinished()) action->Update(dt);
  }
}

void Timer::Clear() {
  while (!m_actions.empty()) {
    ActionRef first = m_actions.front();
    first->Finish();
  }
}
