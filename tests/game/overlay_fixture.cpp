/*
 * Sets up the test world for overlay screens on a headless application. Before the application
 * starts, PrepareStart sets the window size and writes the font, image and resource-script files
 * the screens load. SetUp loads a text table and registers each sound name with its own ".wav"
 * file. TearDown clears the strings before the base fixture tears down. The helpers read the
 * entity manager's focus stack, turn recorded sound files back into names, and spread one key
 * press over two frames.
 */
#include "overlay_fixture.h"

#include <algorithm>
#include <vector>

#include "App/localized_strings.h"
#include "engine/kite.h"
#include "framework/audio_manager.h"
#include "tests/entities/block_font.h"
#include "tests/entities/tga_image.h"

namespace gametest {
namespace {

// Sounds are loaded from files of their own names, so the files played give
// the names back.
const char* const kSounds[] = {"OnButtonPress", "MouseOver", "OnComicsStart", "OnCharAppear", "OnCharCame", "Knock"};
// SetUp appends this suffix and SoundsPlayed strips it off, so the two stay in step: "Knock" is
// loaded from "Knock.wav" and reported as "Knock".
constexpr char kSoundSuffix[] = ".wav";

// Letters from the opaque white left half, the blank from the clear right
// half.
std::uint32_t LetterPixel(int x, int) { return x < 16 ? 0xFFFFFFFFu : 0x00000000u; }

constexpr char kResources[] =
    "Texture buttons { filename = \"buttons.tga\" }\n"
    "Sprite BtnUp { texture = buttons rect = 0,0,40,20 hotspot = 20,10 }\n"
    "Sprite BtnOver { texture = buttons rect = 40,0,40,20 hotspot = 20,10 }\n"
    "Sprite BtnDown { texture = buttons rect = 80,0,40,20 hotspot = 20,10 }\n"
    "Texture dialog { filename = \"dialog.png\" }\n"
    "Sprite DialogWindow { texture = dialog rect = 0,0,200,120 hotspot = 100,60 }\n"
    "Texture helpwindow { filename = \"helpwindow.png\" }\n"
    "Sprite InGameMenuWindow { texture = helpwindow rect = 0,0,400,300 hotspot = 400,300 }\n"
    "Texture InGameCloseHelp { filename = \"close.png\" }\n"
    "Sprite InGameCloseHelp { texture = InGameCloseHelp rect = 0,0,51,132 }\n"
    "Sprite pics/hero { texture = dialog rect = 0,0,40,60 hotspot = 20,60 }\n"
    // Comic pictures known only by their resource names: no file has them.
    "Texture comicart { filename = \"comic_art.png\" }\n"
    "Sprite Bubble { texture = comicart rect = 0,0,64,32 }\n"
    "Sprite Hero { texture = comicart rect = 0,32,40,60 hotspot = 0,0 }\n";

}  // namespace

void OverlayTest::PrepareStart(CApplication& app) {
  app.m_width = kWidth;
  app.m_height = kHeight;
  // The four font files below all point at this one 32 x 32 image.
  WriteFile("data/Font/letters.tga", entitytest::TgaImage(32, 32, LetterPixel));
  for (const char* font : {"default.fnt", "options.fnt", "default14.fnt", "comics.fnt"})
    WriteFile(std::string("data/Font/") + font, entitytest::BlockFont("letters.tga", 16));
  WriteFile("buttons.tga", entitytest::TgaImage(120, 20, entitytest::ButtonPixel));
  WritePng("dialog.png", 200, 120, 0xFF0000FF);
  WritePng("helpwindow.png", 400, 300, 0xFF808080);
  WritePng("close.png", 51, 132, 0xFF00FF00);
  WritePng("pics/hero.png", 40, 60, 0xFF00FF00);
  // The bubble yellow above, the hero magenta below.
  std::vector<std::uint32_t> comicArt(64 * 92, 0xFFFF00FF);
  std::fill(comicArt.begin(), comicArt.begin() + 64 * 32, 0xFFFFFF00);
  WritePng("comic_art.png", 64, 92, comicArt);
  WriteFile("game.res", kResources);
  // This is set in PrepareStart, before the application starts and reads its resource script.
  app.m_resourceScript = "game.res";
}

void OverlayTest::SetUp() {
  LuaTest::SetUp();
  WriteFile("texts.txt",
            "[KITESTRINGTABLE]\nPAUSE = \"PAUSE\"\nQUESTION = \"AAAA BBBB CC\"\nHELP = \"Read me\"\n"
            "HELLO = \"Hello\"\nPERCENT = \"%s%s%s\"\n");
  CLocalizedStrings::GetInstance()->Load("texts.txt");
  for (const char* sound : kSounds)
    App().GetAudioManager()->LoadSound(sound, std::string(sound) + kSoundSuffix, 1.0f);
}

void OverlayTest::TearDown() {
  // The strings live in a singleton, so the table is cleared to keep it from carrying into the
  // next test.
  CLocalizedStrings::GetInstance()->Clear();
  LuaTest::TearDown();
}

ROZOFramework::CEntity* OverlayTest::FocusTop() {
  const std::vector<ROZOFramework::CEntity*>& stack = Entities().GetFocusStack();
  // An empty stack gives nullptr rather than calling back() on nothing.
  return stack.empty() ? nullptr : stack.back();
}

std::vector<std::string> OverlayTest::SoundsPlayed() {
  std::vector<std::string> names;
  const std::string suffix = kSoundSuffix;
  for (const std::string& file : Audio().Plays())
    names.push_back(file.substr(0, file.size() - suffix.size()));
  return names;
}

void OverlayTest::TapKey(int key) {
  // A frame runs between press and release, so the screen sees the key down in one frame and up in
  // the next.
  PressKey(key);
  Step();
  ReleaseKey(key);
  Step();
}

}  // namespace gametest
