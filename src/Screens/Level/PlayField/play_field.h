// The scene of a hidden-object level: it holds the level's objects, runs the
// level script, and turns what the mouse does over the scene into script
// events. Every frame it finds the object under the mouse and reports
// entering and leaving objects, presses, releases and the application of a
// selected tool. The level script reports found objects and tools back; the
// play field hands them to the level screen's flight and to the inventory.
// It also queues comic cut-scenes, chooses the target of a hint, owns a
// timer for the level script and saves the player profiles when the level is
// loaded and when the play field goes.
//
// The play field draws nothing itself; its objects are entities, its
// children. Objects a script destroys leave every field of the play field
// once they are deleted.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Base/Timer/timer.h"
#include "Screens/Level/game_object_list.h"
#include "engine/kite_live_id.h"
#include "framework/entity.h"

class CAnimation;
class CGameObject;
class CLevelScreen;
class ComicScreen;
class Hint;

class CPlayField : public ROZOFramework::CEntity {
 public:
  // What the script functions "GetTrackObjectUnderMouse" and
  // "SetTrackObjectUnderMouse" read and write: every object the mouse
  // enters is also written to the console.
  static bool s_trackObjectUnderMouse;

  // The level screen may be null (a script may make a play field without
  // one): everything that needs it is then skipped. The play field hands
  // itself to the entity manager and becomes the script global "play_field".
  explicit CPlayField(CLevelScreen* levelScreen);
  // Destroys the open comic, raises "OnSceneFree", saves the profiles and
  // clears "play_field" while it still names this play field.
  ~CPlayField() override;

  // Runs the level script at the path, then "OnSceneLoad", then saves the
  // player profiles. The path becomes the play field's name. A script that
  // fails to load leaves the scene still and empty, with the host's report
  // on the console: the level's script functions are not called at all
  // (those of the same names still defined belong to another level).
  void Load(const std::string& path);
  bool IsScriptLoaded() const { return m_scriptLoaded; }

  void Update(float dt) override;
  void Render() override {}
  // Pausing also pauses the sound children; resuming runs a comic's end
  // function that waited for it.
  void Stop() override;
  void Go() override;
  void OnFocusSet() override {}
  void OnFocusReleased() override {}
  virtual void OnMouseButton(bool down);

  // Null with a warning when the animation is null; the existing object
  // (and a warning) when the name is taken.
  CGameObject* CreateObject(const std::string& name, CAnimation* animation, float x, float y, float z,
                            float angleDegrees, float scaleX, float scaleY);
  bool HasObject(const std::string& name) const { return m_objects.Find(name) != nullptr; }
  CGameObject* GetObject(const std::string& name) const { return m_objects.Find(name); }
  // Takes the object out of the play field without destroying it; an
  // unknown name does nothing.
  void RemoveObject(const std::string& name);
  // RemoveObject, then Destroy.
  void DeleteObject(const std::string& name);
  const std::vector<CGameObject*>& GetObjects() const { return m_objects.Objects(); }
  CGameObject* FindObjectByPos(float x, float y) const;

  CLevelScreen* GetLevelScreen() const { return m_levelScreen.Get(); }

  void CreateComics(const std::string& comicName, const std::string& endFunction, bool pause);
  void SetTool(const std::string& name);
  const std::string& GetTool() const { return m_tool; }
  void OnObjectFound(CGameObject* object);
  void OnToolFound(const std::string& name, CGameObject* tool, CGameObject* icon);
  void IgnoreOnTestPoint(const std::string& name) { m_ignoredNames.insert(name); }
  void DoNotIgnoreOnTestPoint(const std::string& name) { m_ignoredNames.erase(name); }
  const std::set<std::string>& GetIgnoredNames() const { return m_ignoredNames; }
  void UpdateObjectUnderMouse();
  void ShowHint();

  CGameObject* GetObjectUnderMouse() const { return m_objectUnderMouse.Get(); }
  CGameObject* GetHintTarget() const { return m_hintTarget.Get(); }
  Hint* GetHint() const { return m_hint.Get(); }
  Timer& GetTimer() { return m_timer; }
  std::size_t GetQueuedComicsCount() const { return m_comicsQueue.size(); }

 private:
  struct ComicRequest {
    std::string name;
    std::string endFunction;
    bool pause;
  };

  void StartNextComics();
  void OpenComics();
  void OnComicsFinished();
  // The global script function of that name, without arguments.
  static void CallScript(const std::string& function);

  kiteLivePtr<CLevelScreen> m_levelScreen;
  CGameObjectList m_objects;
  std::deque<ComicRequest> m_comicsQueue;
  std::vector<kiteLivePtr<ComicScreen>> m_openComics;
  kiteLivePtr<CGameObject> m_objectUnderMouse;
  float m_lastMouseX = 0;
  float m_lastMouseY = 0;
  std::string m_tool;
  kiteLivePtr<Hint> m_hint;
  kiteLivePtr<CGameObject> m_hintTarget;
  std::set<std::string> m_ignoredNames;
  Timer m_timer;
  std::string m_deferredEndFunction;
  int m_savedPanelMode = -1;
  bool m_scriptLoaded = true;
};
