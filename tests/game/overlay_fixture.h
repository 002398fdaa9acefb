// The overlay and component screens on a started headless application at
// the game's own size (1024 x 768): block-letter fonts under the screens'
// font names, a resource script with the window, button, close-button and
// comic pictures, a text table, the screens' sounds, and helpers for the
// focus stack and the sounds played.
#pragma once

#include <string>
#include <vector>

#include "Base/Screen/screen_ex.h"
#include "Screens/question_listener.h"
#include "framework/entity_manager.h"
#include "tests/entities/lua_fixture.h"

namespace gametest {

using Journal = std::vector<std::string>;

// Notes every answer as "<question> yes" or "<question> no".
class AnswerJournal : public CQuestionListener {
 public:
  explicit AnswerJournal(Journal* journal) : journal_(journal) {}
  void OnAnswerYesNo(const std::string& question, bool answer) override {
    journal_->push_back(question + (answer ? " yes" : " no"));
  }

 private:
  Journal* journal_;
};

// A screen that answers questions and, as a level does, pauses its timer
// while it has lost the focus; it notes the answers and the focus changes
// in a journal that outlives it.
class LevelProbe : public CScreenEx, public AnswerJournal {
 public:
  explicit LevelProbe(Journal* journal) : CScreenEx("Level"), AnswerJournal(journal), journal_(journal) {}
  void OnFocusSet() override {
    CScreenEx::OnFocusSet();
    GetTimer().SetPaused(false);
    journal_->push_back("focus");
  }
  void OnFocusReleased() override {
    CScreenEx::OnFocusReleased();
    GetTimer().SetPaused(true);
    journal_->push_back("focus lost");
  }

 private:
  Journal* journal_;
};

class OverlayTest : public entitytest::LuaTest {
 protected:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  // Fades take half a second: this many frames see one through and the
  // destroyed screen deleted.
  static constexpr int kFadeFrames = 6;

  void PrepareStart(CApplication& app) override;
  void SetUp() override;
  void TearDown() override;

  ROZOFramework::CEntityManager& Entities() { return *App().GetEntityManager(); }
  bool Alive(const ROZOFramework::CEntity* entity) { return Entities().Holds(entity); }
  ROZOFramework::CEntity* FocusTop();

  // The screens' sound names in the order they were played.
  std::vector<std::string> SoundsPlayed();

  // Down in one frame, up in the next.
  void TapKey(int key);
  // Moves, presses and releases over three frames.
};

}  // namespace gametest
