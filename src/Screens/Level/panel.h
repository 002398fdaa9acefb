// The task panel along the bottom of a level: a screen whose scene objects
// (frame, buttons, the dial's parts) come from the panel script. This side
// adds the task lines with their counts and strike-throughs, the dial that
// shows the waiting time of the hint (or skip) button, the slides of the
// panel's modes, picking of panel objects for the script, and the buttons.
//
// A panel object the script did not make costs a Warning row and the step
// that needs it. Labels, dial segments and slides are entities; the panel
// only refers to them and forgets each once it has been deleted.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Screens/Level/game_object.h"
#include "Screens/Level/game_screen.h"
#include "Screens/question_listener.h"
#include "engine/kite_live_id.h"
#include "framework/gui_listeners.h"
#include "platform/told_once.h"

class CAutoRegisterAnimationEffector;
class CLevelScreen;
class CTask;
class CTextEntity;

class CPanel : public CGameScreen, public CQuestionListener, public ROZOFramework::CButtonListener {
 public:
  static constexpr const char* kScript = "data/lua/screens/panel.lua";
  static constexpr const char* kFont = "data/Font/minion_pro_20.fnt";
  static constexpr const char* kDialTexture = "data/Texture/GUI/Panel/Timer/timer_fill.png";
  // Seconds of a full turn of the dial.
  static constexpr float kHintDelay = 60;
  static constexpr float kMiniGameDelay = 120;
  static constexpr float kSlideTime = 0.3f;
  // The line text's alpha once the task is done.
  static constexpr unsigned kDoneAlpha = 0xAA;

  // Runs the panel script, then "PanelOnSceneLoad"; labels the two lower
  // buttons and hides the dial.
  explicit CPanel(CLevelScreen* levelScreen);
  ~CPanel() override;

  void Update(float dt) override;
  void Render() override {}
  void OnFocusSet() override {}
  // Reports the leave of the object under the mouse and forgets it.
  void OnFocusReleased() override;
  void ButtonPress(const std::string& name) override;
  void OnButtonPress(const std::string& name) override { ButtonPress(name); }
  void OnButtonEnter(const std::string& name) override;
  void OnButtonRelease(const std::string&) override {}
  void OnButtonLeave(const std::string&) override {}
  void OnAnswer(const std::string& question, const std::string& answer) override;

  // Lays out the lines of the level screen's active tasks; the order and
  // the places are fixed by the first call that finds tasks.
  void FillTaskList();
  // The screen position of the task's line label; false for a task without
  // a line.
  bool GetTaskTextPos(const std::string& textSingular, float& x, float& y) const;
  void UpdateTaskLine(const CTask& task);
  void RefreshTaskLines();
  void SetTaskLinesVisible(bool visible);
  bool AreTaskLinesVisible() const { return m_taskLinesVisible; }
  CTextEntity* GetTaskLabel(const std::string& textSingular) const;

  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  void SetDelayTimer(float seconds);
  float GetDelayTimer() const { return m_delayTimer; }
  bool IsHintEnabled() const { return m_delayTimer <= 0; }
  bool IsInMiniGame() const { return m_inMiniGame; }
  void IgnoreOnTestPoint(const std::string& name) { m_ignoredNames.insert(name); }
  CGameObject* GetObjectUnderMouse() const { return m_objectUnderMouse.Get(); }
  CLevelScreen* GetLevelScreen() const { return m_levelScreen.Get(); }
  // The dial segments alive, in creation order.
  std::vector<CGameObject*> GetDialSegments() const;
  CTextEntity* GetSecondsLabel() const { return m_secondsLabel.Get(); }
  // The panel object of that name; null when the script did not make it,
  // which a Warning row tells once a name: the dial asks for its parts every
  // frame.
  CGameObject* Part(const char* name) const;

 private:
  void FormatTaskLine(const CTask& task, CTextEntity& label);
  void MarkTaskDone(CTextEntity& label);
  CTextEntity* CreateLabel(const std::string& text, float x, float y, CGameObject* parent);
  void BuildLineOrder();
  // A 0.3 s slide of one track of the object to the value; a slide still
  // running on that track is ended first.
  void Slide(CGameObject* object, int track, float to);
  void SetPartVisible(const char* name, bool visible);
  void ShowPart(const char* name, bool shown);
  void SetButtonLook(bool waiting);
  // Where the side parts and the frame parts stand in a mode.
  void PlaceSideParts(bool out);
  void PlaceFrameParts(bool lowered, bool atOnce);

  kiteLivePtr<CGameObject> m_background;
  kiteLivePtr<CLevelScreen> m_levelScreen;
  std::map<std::string, kiteLivePtr<CTextEntity>> m_taskLabels;
  bool m_taskLinesVisible = false;
  kiteLivePtr<CGameObject> m_objectUnderMouse;
  float m_lastMouseX = 0;
  float m_lastMouseY = 0;
  float m_delayTimer = 0;
  kiteLivePtr<CTextEntity> m_secondsLabel;
  kiteLivePtr<CTextEntity> m_backLabel;
  std::vector<kiteLivePtr<CGameObject>> m_dialSegments;
  bool m_inMiniGame = false;
  std::vector<const CTask*> m_lineOrder;
  std::vector<float> m_columnWidths;
  std::set<std::string> m_ignoredNames;
  mutable platform::ToldOnce m_missingPartsTold;
  int m_mode = -1;
  // The places the panel script gave the parts that modes move.
  std::map<std::string, float> m_homeX;
  std::map<std::string, float> m_homeY;
  std::map<std::pair<const ROZOFramework::CEntity*, int>, kiteLivePtr<CAutoRegisterAnimationEffector>> m_slides;
};
