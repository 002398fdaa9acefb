// The base of every screen of the game. On top of the screen root (fades,
// hot keys, focus) it has its own timer, stepped with the screen so that
// what a screen schedules stops when the screen is paused and dies with it;
// a one-time "finished" notification and a "closed" notification from its
// destructor, both reported to a delegate (the game manager's screen
// controller); and operations that make picture entities as children of the
// screen or adopt entities made elsewhere.
//
// A screen adds itself to the entity manager when it is built, and the
// manager deletes it once it has been destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "Base/Timer/timer.h"
#include "Entities/screen_entity.h"
#include "engine/kite_live_id.h"

class CAnimation;
class CAnimExEntity;
class CScreenEx;

// Told when a screen has finished (once per screen) and when it is deleted
// (after it has finished). Both do nothing here.
class CScreenExDelegate {
 public:
  virtual ~CScreenExDelegate() = default;
  virtual void ScreenDidFinish(CScreenEx* /*screen*/) {}
  virtual void OnScreenClosed(CScreenEx* /*screen*/) {}
};

class CScreenEx : public CScreenEntity {
 public:
  explicit CScreenEx(const std::string& name);
  // Finishes the screen if it never finished (only this class's OnFinish
  // runs by now), tells the delegate that it is closed, and finishes the
  // timer's actions without running them.
  ~CScreenEx() override;

  // Fades and hot keys, then the timer unless its paused flag is set.
  void Update(float dt) override;
  // OnShow, then the fade-in.
  void Show() override;
  // Starts the fade-out to destruction and finishes the screen at once.
  void ScreenDestroy() override;

  // Runs before the fade-in of Show.
  virtual void OnShow() {}
  // Runs in Finish, before the delegate is told.
  virtual void OnFinish() {}

  // The one-time finished notification: later calls do nothing.
  void Finish();
  bool IsFinished() const { return (m_stateFlags & kFinished) != 0; }

  // A new picture entity showing the whole named texture, a child of this
  // screen. A name the texture cache cannot resolve raises its error, and
  // no entity is made. The screen keeps the animation and frees it with
  // itself (an entity that has left the screen is then left without it).
  CAnimExEntity* CreateAnimation(const std::string& textureName);
  // A new entity playing its own copy of the resource script's animation of
  // that name, a child of this screen; an unknown name leaves it without
  // an animation.
  CAnimExEntity* CreateAnimationByRef(const std::string& animationName);
  // Makes an entity made elsewhere a child of this screen, handing it to
  // the entity manager unless the manager holds it already.
  void AttachElement(ROZOFramework::CEntity* entity);

  Timer& GetTimer() { return m_timer; }
  void SetDelegate(CScreenExDelegate* delegate) { m_delegate = delegate; }
  CScreenExDelegate* GetDelegate() const { return m_delegate; }

 private:
  static constexpr std::uint32_t kFinished = 1u;

  // An animation made by CreateAnimation and the entity that shows it.
  struct MadeAnimation {
    CAnimation* animation;
    kiteLivePtr<CAnimExEntity> entity;
  };
  // Frees the made animations that nothing can draw any more.
  void ReleaseMadeAnimations();

  std::uint32_t m_stateFlags = 0;
  Timer m_timer;
  std::vector<MadeAnimation> m_madeAnimations;
  CScreenExDelegate* m_delegate = nullptr;
};

// A screen handed to a script function arrives as its own script class.
template <>
void PushScriptArgument<CScreenEx*>(lua_State* L, CScreenEx* screen);
