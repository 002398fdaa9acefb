#include "Screens/movie_screen.h"

#include "Screens/any_key.h"
#include "engine/kite.h"
#include "engine/kite_resource_manager.h"
#include "framework/engine.h"

CMovieScreen::CMovieScreen(const std::string& name) : CScreenEx(name) {
  SetZ(-1.0f);
  SetOpacity(0);
  SetLayer(1.0f);
  ScreenShow();
}

void CMovieScreen::Update(float dt) {
  CScreenEx::Update(dt);
  // A fade-out that ends before its finish has run (it started from a
  // lower opacity, or the frames are long) pauses the screen, and with it
  // the timer that was to finish it: the movie would never end. It ends
  // with its fade-out instead.
  if ((m_flags & kEndScheduled) && IsPaused()) Finish();
  if (TerminatesOnAnyKey() && AnyKeyPressed(*this)) Finish();
  m_duration -= dt;
  if (m_duration > 0) return;
  if (!FadesOutOnEnd()) {
    Finish();
    return;
  }
  if (m_flags & kEndScheduled) return;
  m_flags |= kEndScheduled;
  ScreenHide();
  GetTimer().Add([this] { Finish(); }, kFinishAfterFadeOut, "", false, 0, -1.0f, false);
}

void CMovieScreen::OnFocusSet() {
  CScreenEntity::OnFocusSet();
  if (Kite* kite = GetKite()) kite->System_SetStateBool(RunWhenInactive, false);
}

void CMovieScreen::OnFocusReleased() {
  CScreenEntity::OnFocusReleased();
  if (Kite* kite = GetKite()) kite->System_SetStateBool(RunWhenInactive, true);
}

void CMovieScreen::OnShow() {
  if (m_owner) m_owner->m_drawCursor = false;
}

void CMovieScreen::OnFinish() {
  Destroy();
  m_visible = false;
  UpdateRenderState();
}

void CMovieScreen::Precache(int group) {
  if (kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr) resources->Precache(group);
}

void CMovieScreen::Purge(int group) {
  if (kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr) resources->PurgeUnused(group);
}
