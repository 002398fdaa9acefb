// A comic-style cut-scene described by an XML file: characters slide or fade
// in, speech texts pop up, characters leave, sounds play, and the player
// clicks to go on. The file is read when the screen is built; each of its
// "appear", "replic" and "disappear" elements becomes timed steps, which the
// screen's update runs one after another. When no step is left the end
// action runs once and the screen destroys itself.
//
// Everything the comic makes belongs to the entity manager and hangs below
// the comic screen: a character goes at its "disappear", everything else
// with the screen.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Base/Screen/screen_ex.h"
#include "framework/xml_document.h"

class ComicScreen : public CScreenEx {
 public:
  using Action = std::function<void()>;

  // Actions run in order; the next step may run once the delay has passed.
  struct Step {
    std::vector<Action> actions;
    float delay = 0;
  };

  // Where every speech text stands, whatever the file says.
  static constexpr float kTextScreenX = 350;
  static constexpr float kTextScreenY = 738;
  static constexpr char kTextFont[] = "data/Font/comics.fnt";
  static constexpr char kBubbleSprite[] = "Bubble";
  // The bubble is seen: it pops up where the file places it, and the file
  // places it around the text's fixed place.
  static constexpr float kBubbleOpacity = 1;

  // The screen's name is the path.
  explicit ComicScreen(const std::string& path);
  ~ComicScreen() override;

  // Counts the step timer down; when it has run out, runs the next step
  // unless a click is awaited and the left button is not held.
  void Update(float dt) override;
  // Runs the next step, or, when none is left, takes the end action out,
  // calls it, destroys the screen and gives up its focus.
  void NextStep();
  void SetWaitForClick(bool wait) { m_waitForClick = wait; }

  // Called once when the last step has run.
  void SetEndAction(Action action) { m_endAction = std::move(action); }

  const std::deque<Step>& GetSteps() const { return m_steps; }
  float GetStepTimer() const { return m_stepTimer; }
  bool IsWaitingForClick() const { return m_waitForClick; }
  // The character of that name, or null (also once it has left).
  ROZOFramework::CEntity* GetCharacter(const std::string& name) const;

 private:
  void ReadAppear(const ROZOFramework::XMLElement& element);
  void ReadReplic(const ROZOFramework::XMLElement& element);
  void ReadDisappear(const ROZOFramework::XMLElement& element);
  void AddPicture(ROZOFramework::CEntity& character, const ROZOFramework::XMLElement& element);

  Action m_endAction;
  std::deque<Step> m_steps;
  std::map<std::string, ROZOFramework::CEntity*> m_characters;
  float m_stepTimer = 0;
  bool m_waitForClick = false;
};
