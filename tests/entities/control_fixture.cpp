#include "control_fixture.h"

#include <cmath>
#include <cstdio>

#include "App/resource_manager.h"
#include "framework/audio_manager.h"
#include "framework/entity_manager.h"
#include "platform/render.h"
#include "platform/window.h"

namespace entitytest {
namespace {

// An uncompressed top-left-origin 32-bit TGA; pixel(x, y) gives ARGB.
template <class Pixel>
std::string Tga(int width, int height, Pixel pixel) {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = static_cast<char>(width & 0xFF);
  tga[13] = static_cast<char>(width >> 8);
  tga[14] = static_cast<char>(height & 0xFF);
  tga[15] = static_cast<char>(height >> 8);
  tga[16] = 32;
  tga[17] = 0x28;  // top-left origin, 8 alpha bits
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = pixel(x, y);
      for (int shift : {0, 8, 16, 24}) tga.push_back(static_cast<char>((argb >> shift) & 0xFF));
    }
  }
  return tga;
}

// Buttons are 40 x 20 with a transparent 10 x 10 top-left corner: up red,
// over green, down blue, side by side in one texture.
std::uint32_t ButtonPixel(int x, int y) {
  if (x % 40 < 10 && y < 10) return 0x00000000;
  static const std::uint32_t kColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  return kColors[x / 40];
}

constexpr char kResources[] =
    "Texture buttons { filename = \"buttons.tga\" }\n"
    "Sprite BtnUp { texture = buttons rect = 0,0,40,20 hotspot = 20,10 }\n"
    "Sprite BtnOver { texture = buttons rect = 40,0,40,20 hotspot = 20,10 }\n"
    "Sprite BtnDown { texture = buttons rect = 80,0,40,20 hotspot = 20,10 }\n";

// Every letter is a white block 10 wide and 20 high, cut from one texture.
std::string FontFile() {
  std::string font = "[KITEFONT]\nBitmap = white.tga\n";
  char line[40];
  for (int code = 0x21; code < 0x7F; ++code) {
    std::snprintf(line, sizeof line, "Char = %X,0,0,10,20,0,0\n", code);
    font += line;
  }
  return font;
}

}  // namespace

void JournalHandler::Invoke(CGUIControl* control) {
  m_journal->push_back(m_tag + ":" + control->GetName());
  if (then) then(control);
}

void ControlTest::SetUp() {
  ApplicationTest::SetUp();
  frameworktest::WriteFile(dir_ / "buttons.tga", Tga(120, 20, ButtonPixel));
  frameworktest::WriteFile(dir_ / "white.tga", Tga(16, 32, [](int, int) { return 0xFFFFFFFFu; }));
  frameworktest::WriteFile(dir_ / kFontFile, FontFile());
  frameworktest::WriteFile(dir_ / "gui.res", kResources);
  app_ = MakeApplication();
  app_->m_resourceScript = "gui.res";
  app_->SetAudioDeviceOpener([this](const std::string&) { return audio_; });
  ASSERT_TRUE(app_->Init());
  clock_.SetStepPerRead(0);
  app_->GetAudioManager()->LoadSound("Click", "click.wav", 1.0f);
}

void ControlTest::TearDown() {
  for (kiteTexture texture : textures_) engine()->Texture_Free(texture);
  app_.reset();
  // The cache lives for the process, the engine only for the test: its
  // fonts and textures go with the engine that loaded them.
  CResourceManager::GetInstance()->ReleaseAll();
  ApplicationTest::TearDown();
}

void ControlTest::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    app_->m_quit = true;
    clock_.Advance(static_cast<std::int64_t>(std::lround(dt * 1000)));
    ASSERT_TRUE(engine()->System_Start());
    // The loop ends at the frame step that asks to quit, before its drawing.
    app_->Render();
  }
}

void ControlTest::MoveMouse(int x, int y) {
  engine()->window->Post(platform::MouseMessage(platform::MessageKind::MouseMove, x, y));
}
void ControlTest::PressMouse(int button) {
  engine()->window->Post(platform::MouseMessage(platform::MessageKind::ButtonDown, 0, 0, button));
}
void ControlTest::ReleaseMouse(int button) {
  engine()->window->Post(platform::MouseMessage(platform::MessageKind::ButtonUp, 0, 0, button));
}
void ControlTest::PressKey(int key, int character) {
  engine()->window->Post(platform::KeyMessage(platform::MessageKind::KeyDown, key, character));
}
void ControlTest::ReleaseKey(int key) {
  engine()->window->Post(platform::KeyMessage(platform::MessageKind::KeyUp, key));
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
  const std::string file = "solid" + std::to_string(textures_.size()) + ".tga";
  frameworktest::WriteFile(dir_ / file, Tga(w, h, [argb](int, int) { return argb; }));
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
  platform::SurfacePixels back = engine()->gfx.device->BackBuffer();
  return back.pixels[y * back.pitch + x];
}

}  // namespace entitytest
