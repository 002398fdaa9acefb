// Timed actions: all deferred and per-frame work of the game flow. A Timer
// holds actions and steps them with the frame time its owner hands it; there
// is no clock of its own. An action waits out its delay, runs its function
// for its lifetime (once, every frame for a while, or for ever) and may
// repeat after a period; when done it unlinks itself from its timer.
//
// Actions are reference counted: the timer's list holds one reference and
// every CountedRef to an action another. An action is freed at its last
// release, so a holder may still finish an action that has already finished
// by itself, and a walk keeps every action it visits alive.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "engine/kite_live_id.h"
#include "framework/ref_counted.h"

class IAction : public ROZOFramework::RefCounted {
 public:
  // A lifetime of exactly this value never runs out.
  static constexpr float kForever = -8.0f;

  IAction(float delay, bool repeat, float period, float lifetime, std::string label);
  ~IAction() override;
  IAction(const IAction&) = delete;
  IAction& operator=(const IAction&) = delete;

  // One frame: the delay, then the lifetime test of Step, then the end of
  // the action or its repetition.
  virtual void Update(float dt);
  // The lifetime test; true when the action runs in this frame.
  virtual bool Step(float dt);
  // Restores the period for the next repetition.
  virtual void Reset();

  // Unlinks the action from its timer; its own function is not called.
  // Later calls do nothing.
  void Finish();
  bool IsFinished() const { return !m_finish; }

  float GetDelay() const { return m_delay; }
  float GetLifetime() const { return m_lifetime; }
  float GetPeriod() const { return m_period; }
  const std::string& GetLabel() const { return m_label; }

  // Actions alive in the process now: scheduled work that was never freed
  // shows here.
  static int GetLiveCount() { return s_live; }

 protected:
  std::function<void()> m_finish;
  float m_delay;
  bool m_repeat;
  float m_period;
  float m_initialPeriod;
  float m_lifetime;
  std::string m_label;

 private:
  friend class Timer;  // sets what finishing does

  static inline int s_live = 0;
};

// Calls a function without arguments each frame it runs.
class Action : public IAction {
 public:
  Action(std::function<void()> function, float delay, bool repeat, float period, float lifetime,
         std::string label);
  bool Step(float dt) override;

 private:
  std::function<void()> m_function;
};

// Calls a function with the frame time each frame it runs, for a duration.
class TimeDependentAction : public IAction {
 public:
  TimeDependentAction(std::function<void(float)> function, float duration, float delay, bool repeat, float period,
                      float lifetime, std::string label);
  bool Step(float dt) override;
  void Reset() override;

 private:
  std::function<void(float)> m_function;
  float m_duration;
  float m_initialDuration;
};

class Timer {
 public:
  using ActionRef = ROZOFramework::CountedRef<IAction>;

  Timer() = default;
  // Finishes every remaining action without running its function.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // A lifetime of exactly -1 means "once": it becomes 0 here. The name and
  // the last flag are accepted for the callers' sake and not used.
  ActionRef Add(std::function<void()> function, float delay, const std::string& name, bool repeat, float period,
                float lifetime, bool flag);
  // A lifetime of exactly -1 becomes the duration.
  ActionRef Add(std::function<void(float)> function, float duration, float delay, const std::string& name,
                bool repeat, float period, float lifetime, bool flag);

  // Steps every action once, walking a copy of the list: actions added
  // meanwhile wait for the next call, and an action finished by an earlier
  // one (or by a Clear from it) is skipped.
  void Update(float dt);
  // Finishes every action without running its function.
  void Clear();

  // Read by the owners, which skip Update while it is set; Update itself
  // does not look at it.
  bool IsPaused() const { return m_paused; }
  void SetPaused(bool paused) { m_paused = paused; }

  std::size_t GetActionCount() const { return m_actions.size(); }

  // Scripts may keep a screen's or a play field's timer past its owner;
  // the id tells them it is gone.
  std::uint64_t GetLiveId() const { return m_liveId.Get(); }

 private:
  ActionRef Append(IAction* action);

  kiteLiveId m_liveId;

  std::list<ActionRef> m_actions;
  bool m_paused = false;
};
