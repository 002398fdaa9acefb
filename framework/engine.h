// The framework's application object: owns the engine interface and the
// resource, entity, audio and string managers, installs the engine
// callbacks, starts everything from "app.ini" and tears it down in a fixed
// order, logging each step to both logs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/kite.h"
#include "framework/engine_pointer.h"

class kiteResourceManager;

namespace platform {
class AudioDevice;
}

namespace ROZOFramework {

class CAudioManager;
class CEntityManager;
class CStringManager;

class CEngine {
 public:
  using AudioDeviceOpener =
      std::function<std::shared_ptr<platform::AudioDevice>(const std::string&)>;

  CEngine();
  // Not virtual: the most derived object is destroyed through its own type.
  ~CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  bool Init();
  void Run();
  // Why Init failed, for the player; empty after a start.
  const std::string& GetInitError() const { return m_initError; }

  virtual bool OnFrame(float dt);
  virtual bool OnRender();
  virtual bool OnGfxRestore();
  virtual bool OnFocusLost();
  virtual bool OnFocusGain();
  virtual bool OnExit();

  // The callbacks' work, one frame at a time.
  bool Frame();
  bool Render();

  void DrawRectFrame(float x, float y, float w, float h, int thickness, std::uint32_t color);

  Kite* GetKite() const { return m_kite; }
  kiteResourceManager* GetResourceManager() const { return m_resourceManager; }
  CEntityManager* GetEntityManager() const { return m_entityManager; }
  CAudioManager* GetAudioManager() const { return m_audioManager; }
  CStringManager* GetStringManager() const { return m_stringManager; }
  float GetMouseX() const { return m_mouseX; }
  float GetMouseY() const { return m_mouseY; }

  // Where the audio manager gets its device (tests hand in a fake one).
  void SetAudioDeviceOpener(AudioDeviceOpener opener) { m_audioOpener = std::move(opener); }
  // A resource pack that Init attaches, with its password (empty: none);
  // no pack by default. A pack that cannot be attached fails Init.
  void SetResourcePack(std::string file, std::string password = "") {
    m_packFile = std::move(file);
    m_packPassword = std::move(password);
  }

  // Settings, filled in by the derived application before Init.
  int m_iconId = 0;
  std::string m_iniFile = "app.ini";
  std::string m_logFile = "app.log";
  std::string m_resourceScript;
  std::string m_cursorSprite = "Cursor";
  std::string m_title = "Tolvane Application";
  std::string m_version;
  std::string m_saveFolder;
  bool m_quit = false;
  bool m_drawCursor = true;

 protected:
  Kite* m_kite = nullptr;

 public:
  float m_fps = 300;
  float m_width = 800;
  float m_height = 600;
  float m_mouseX = 0, m_mouseY = 0;
  float m_timeScale = 1.0f;
  std::uint32_t m_clearColor = 0xFF000000;

 protected:
  kiteResourceManager* m_resourceManager = nullptr;
  CEntityManager* m_entityManager = nullptr;
  CAudioManager* m_audioManager = nullptr;
  CStringManager* m_stringManager = nullptr;

 private:
  void LogHint(const std::string& message);
  void LogWarning(const std::string& message);
  void LogError(const std::string& message);
  void CopyIniToSaveFolder();

  AudioDeviceOpener m_audioOpener;
  std::string m_packFile;
  std::string m_packPassword;
  std::string m_iconName;  // the icon resource name handed to the engine
  std::string m_initError;
};

}  // namespace ROZOFramework
