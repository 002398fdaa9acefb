/*
 * Sets up and drives the control tests on a started application. SetUp writes the sprite sheet,
 * textures, font and resource script the application loads, and hands it the shared fake audio
 * device, so SoundPlays can count started streams. Step moves the fake clock and runs one engine
 * frame per call, taking whatever input the Post helpers queued, and then draws that frame.
 * Textures made by SolidImage are recorded and freed in TearDown, before the application and the
 * resource cache go.
 */
#include "control_fixture.h"

#include <cmath>

#include "App/resource_manager.h"
#include "framework/audio_manager.h"
#include "framework/entity_manager.h"
#include "platform/render.h"
#include "platform/window.h"
#include "block_font.h"
#include "tga_image.h"

namespace entitytest {

void JournalHandler::Invoke(CGUIControl* control) {
  // Entries read tag:name, e.g. "fire:a"; the test's own step runs after the entry is noted.
  m_journal->push_back(m_tag + ":" + control->GetName());
  if (then) then(control);
}

void ControlTest::SetUp() {
  ApplicationTest::SetUp();
  frameworktest::WriteFile(dir_ / "buttons.tga", TgaImage(120, 20, ButtonPixel));
  frameworktest::WriteFile(dir_ / "white.tga", TgaImage(16, 32, [](int, int) { return 0xFFFFFFFFu; }));
  // Every letter is a white block 10 wide and 20 high, cut from one texture.
  frameworktest::WriteFile(dir_ / kFontFile, BlockFont("white.tga"));
  frameworktest::WriteFile(dir_ / "gui.res", kButtonResources);
  app_ = MakeApplication();
  app_->m_resourceScript = "gui.res";
  app_->SetAudioDeviceOpener([this](const std::string&) { return audio_; });
  ASSERT_TRUE(app_->Init());
  // The clock moves only when Step advances it, not on each read.
  clock_.SetStepPerRead(0);
  // SoundPlays counts this sound by its file, click.wav.
  app_->GetAudioManager()->LoadSound("Click", "click.wav", 1.0f);
}

void ControlTest::TearDown() {
  // Textures are freed first, while the engine that loaded them still exists.
  for (kiteTexture texture : textures_) engine()->Texture_Free(texture);
  app_.reset();
  // The cache lives for the process, the engine only for the test: its
  // fonts and textures go with the engine that loaded them.
  CResourceManager::GetInstance()->ReleaseAll();
  ApplicationTest::TearDown();
}

void ControlTest::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    // Quitting is asked for before the start, so System_Start returns after one frame step.
    app_->m_quit = true;
    // dt is turned into whole milliseconds: 0.125 becomes 125.
    clock_.Advance(static_cast<std::int64_t>(std::lround(dt * 1000)));
    ASSERT_TRUE(engine()->System_Start());
    // The loop ends at the frame step that asks to quit, before its drawing.
    app_->Render();
  }
}

void ControlTest::MoveMouse(int x, int y) {
  engine()->GetWindow().Post(platform::MouseMessage(platform::MessageKind::MouseMove, x, y));
}
void ControlTest::PressMouse(int button) {
  engine()->GetWindow().Post(platform::MouseMessage(platform::MessageKind::ButtonDown, 0, 0, button));
}
void ControlTest::ReleaseMouse(int button) {
  engine()->GetWindow().Post(platform::MouseMessage(platform::MessageKind::ButtonUp, 0, 0, button));
}
void ControlTest::PressKey(int key, int character) {
  engine()->GetWindow().Post(platform::KeyMessage(platform::MessageKind::KeyDown, key, character));
}
void ControlTest::ReleaseKey(int key) {
  engine()->GetWindow().Post(platform::KeyMessage(platform::MessageKind::KeyUp, key));
}

void ControlTest::ClickAt(int x, int y) {
  MoveMouse(x, y);
  Step();
  PressMouse();
  Step();
  ReleaseMouse();
  Step();
}

OwnedImage ControlTest::SolidImage(int w, int h, std::uint32_t argb) {
  // Files are numbered by the textures made so far, so each call writes a new one: solid0.tga,
  // then solid1.tga.
  const std::string file = "solid" + std::to_string(textures_.size()) + ".tga";
  frameworktest::WriteFile(dir_ / file, TgaImage(w, h, [argb](int, int) { return argb; }));
  const kiteTexture texture = engine()->Texture_Load(file.c_str());
  textures_.push_back(texture);
  auto* image = new kiteAnimation(texture, 1, 1, 0, 0, static_cast<float>(w), static_cast<float>(h));
  image->SetHotSpot(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
  return OwnImage(image);
}

int ControlTest::SoundPlays(const std::string& file) const {
  int plays = 0;
  for (const auto& stream : audio_->Streams()) {
    if (stream->File() == file) plays += stream->PlayCalls();
  }
  return plays;
}

std::uint32_t ControlTest::Pixel(int x, int y) const {
  platform::SurfacePixels back = engine()->GetRenderDevice()->BackBuffer();
  // The pitch counts pixels, not bytes, since it indexes the pixel array directly.
  return back.pixels[y * back.pitch + x];
}

}  // namespace entitytest
