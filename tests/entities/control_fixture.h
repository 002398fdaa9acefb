// Controls on a started headless application: a resource script with the
// button sprites, a small font, a fake sound device with the sound "Click",
// frames of a fixed step with injected mouse and keys, and a journal that
// native listeners and handlers write to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "Entities/gui_control.h"
#include "Entities/owned_image.h"
#include "framework/entity_manager.h"
#include "framework/gui_listeners.h"
#include "platform/audio_fake.h"
#include "tests/app/app_fixture.h"

namespace entitytest {

using Journal = std::vector<std::string>;

// A handler that notes each call with the control's name and runs an
// optional step of the test's own.
class JournalHandler : public CGUIControl::Handler {
 public:
  JournalHandler(Journal* journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {}
  void Invoke(CGUIControl* control) override;

  std::function<void(CGUIControl*)> then;

 private:
  Journal* m_journal;
  std::string m_tag;
};

// Notes every event with the button's name ("press:ok", "leave:ok", ...).
class JournalListener : public ROZOFramework::CButtonListener {
 public:
  explicit JournalListener(Journal* journal) : m_journal(journal) {}
  void OnButtonPress(const std::string& name) override { m_journal->push_back("press:" + name); }
  void OnButtonRelease(const std::string& name) override { m_journal->push_back("release:" + name); }
  void OnButtonEnter(const std::string& name) override { m_journal->push_back("enter:" + name); }
  void OnButtonLeave(const std::string& name) override { m_journal->push_back("leave:" + name); }

 private:
  Journal* m_journal;
};

class ControlTest : public apptest::ApplicationTest {
 public:
  // Frames of dt seconds each: the posted input becomes the first frame's
  // input; every frame is also drawn.
  void Step(int frames = 1, float dt = 0.125f);

 protected:
  // Line height of the fixture font.
  static constexpr int kFontHeight = 20;
  static constexpr char kFontFile[] = "test.fnt";

  void SetUp() override;
  void TearDown() override;

  // The manager owns the control; the next frame admits it.
  template <class Control>
  Control* Add(Control* control) {
    app_->GetEntityManager()->AddEntity(control);
    return control;
  }

  void MoveMouse(int x, int y);
  void PressMouse(int button = KITEK_LBUTTON);
  void ReleaseMouse(int button = KITEK_LBUTTON);
  void PressKey(int key, int character = 0);
  void ReleaseKey(int key);
  // A click at the point over three frames: move, press, release.
  void ClickAt(int x, int y);

  // A one-frame image over a new w x h texture of one colour, its hot spot
  // at the centre; the texture is freed after the test.
  OwnedImage SolidImage(int w, int h, std::uint32_t argb);

  // How often the sound file was started.
  int SoundPlays(const std::string& file) const;
  std::uint32_t Pixel(int x, int y) const;

  std::unique_ptr<apptest::RecordingApplication> app_;
  std::shared_ptr<platform::FakeAudioDevice> audio_ = std::make_shared<platform::FakeAudioDevice>();
  Journal journal_;

 private:
  std::vector<kiteTexture> textures_;
};

}  // namespace entitytest
