// The shell of the game end to end, headless, as a player goes through it:
// a small start-up script runs the logo (1 s), the loading screen (a key at
// the prompt), the players screen (a name typed into a text field, added,
// selected and confirmed) and the menu (its exit button). The profiles it
// leaves in the save folder are then read back from the bytes on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Base/GameManager/player_profiles.h"
#include "Screens/load_screen.h"
#include "Screens/menu_screen.h"
#include "Screens/players_screen.h"
#include "engine/kite.h"
#include "game_app.h"
#include "game_fixture.h"
#include "profile_file_check.h"
#include "tests/engine/golden_image.h"
#include "tests/entities/block_font.h"
#include "tests/entities/tga_image.h"

namespace gametest {
namespace {

// Start-up script: ScreenDidFinish chains logo to loading to players, OnNew adds the typed name
// and makes it current, OnOK confirms and builds the menu, and OnExit quits.
constexpr char kFlowInit[] = R"(
function PreloadSounds()
  LoadSound('MouseOver', 'MouseOver.wav')
  LoadSound('OnButtonPress', 'OnButtonPress.wav')
end
function AppFocusLost() end
function AppFocusGain() end
function FullScreenChange() end
function DisplayMessage(caption, text, code) end
function RegisterConsoleCommands() end

function AddButton(screen, name, x, y, handler)
  local button = CButtonExEntity('BtnUp', 'BtnOver', 'BtnDown', name, nil)
  button:SetRect(x, y, 40, 20)
  button:SetXY(x + 20, y + 10)
  button:SetAction(handler)
  screen:AttachElement(button)
end

function StartApplication()
  local logo = CreateLogoScreen('logo')
  logo:SetLogo('logo.png')
  logo:SetDuration(1)
  logo:Show()
  GM:SetCurrentScreen(logo)
end

function ScreenDidFinish(screen)
  if screen:GetName() == 'logo' then
    local loading = CreateLoadScreen('loading')
    loading:SetProgressBar(CreateProgressBar())
    loading:Show()
    GM:SetCurrentScreen(loading)
  elseif screen:GetName() == 'loading' then
    PLAYERS = CreatePlayersScreen()
    NAME = CreateTextField()
    NAME:SetRect(400, 100, 200, 30)
    NAME:SetEditable(true)
    PLAYERS:AttachElement(NAME)
    AddButton(PLAYERS, 'New', 100, 700, 'OnNew')
    AddButton(PLAYERS, 'OK', 800, 700, 'OnOK')
    GM:SetCurrentScreen(PLAYERS)
  end
end

function OnNew()
  if GM:AddPlayer(NAME:GetText()) then
    GM:SetCurrPlayer(NAME:GetText())
    PLAYERS:ReloadData()
  end
end

function OnOK()
  PLAYERS:PerformOK()
  PLAYERS:ScreenDestroy()
  MENU = CreateMenuScreen('menu')
  MENU:CreateAnimation('menu.png'):SetXY(512, 384)
  AddButton(MENU, 'Exit', 492, 500, 'OnExit')
  GM:SetCurrentScreen(MENU)
end

function OnExit()
  APP:PerformExit()
end
)";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A file that cannot be opened gives an empty string, which the state check below catches.
  return text.str();
}

// Opaque white for x 0 to 15 and clear from x 16 on, so the 32-pixel texture splits into two
// 16-pixel halves.
std::uint32_t LetterPixel(int x, int) { return x < 16 ? 0xFFFFFFFFu : 0x00000000u; }

class ShellFlowTest : public GameTest {
 protected:
  // The game's own application, so its classes and start-up script run.
  std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<GameApp>(); }

  void PrepareStart(CApplication& app) override {
    // 1024 by 768 matches menu.png and the button positions in the script.
    app.m_width = 1024;
    app.m_height = 768;
    WriteFile("data/Font/letters.tga", entitytest::TgaImage(32, 32, LetterPixel));
    for (const char* font : {"default.fnt", "main.fnt", "Vuvodod_bold_40.fnt"})
      WriteFile(std::string("data/Font/") + font, entitytest::BlockFont("letters.tga", 16));
    WriteFile("buttons.tga", entitytest::TgaImage(120, 20, entitytest::ButtonPixel));
    WriteFile("game.res", std::string(entitytest::kButtonResources) +
                              "Font IngameMenu { filename = \"data/Font/default.fnt\" }\n");
    app.m_resourceScript = "game.res";
    WritePng("logo.png", 200, 100, 0xFF3060C0);
    WritePng("menu.png", 1024, 768, 0xFF205030);
    WriteFile("data/Screens/LoadScreen.xml", "<LoadScreen><ResourceToCache>menu.png</ResourceToCache></LoadScreen>");
    // Written last, as the script the game manager runs at start-up.
    WriteFile(CGameManager::kInitScript, kFlowInit);
  }
  void TearDown() override {
    // Script references to the screens and the text field are dropped before the base fixture
    // tears down.
    Run("PLAYERS = nil NAME = nil MENU = nil");
    GameTest::TearDown();
  }

  std::string Saved(const std::string& name) const { return dir_ / ("save/" + name); }
};

TEST_F(ShellFlowTest, LogoLoadingPlayersAndMenuLeaveTheNewPlayerCurrentOnDisk) {
  ASSERT_EQ(GM().GetCurrentScreen()->GetName(), "logo");
  // Up to 12 steps for the 1-second logo to hand over to the loading screen.
  CLoadScreen* loading = StepUntilCurrent<CLoadScreen>(12);
  ASSERT_NE(loading, nullptr);
  for (int i = 0; i < 200 && !loading->IsPromptShown(); ++i) Step();
  ASSERT_TRUE(loading->IsPromptShown());
  // Key 32 is held for one step, then released.
  PressKey(32);
  Step();
  ReleaseKey(32);

  CPlayersScreen* players = StepUntilCurrent<CPlayersScreen>(4);
  ASSERT_NE(players, nullptr);
  Step();
  for (char c : std::string("Ann")) {
    TypeChar(c);
    Step();
  }
  ASSERT_EQ(Text("NAME:GetText()"), "Ann");
  // Inside the New button, whose rect spans x 100 to 140 and y 700 to 720; OK and Exit are clicked
  // the same way, 20 and 10 pixels into their rects.
  ClickAt(120, 710);
  ASSERT_NE(GM().GetCurrPlayer(), nullptr);
  EXPECT_EQ(Text("PLAYERS:GetSelectedPlayer()"), "Ann");
  ClickAt(820, 710);

  CMenuScreen* menu = StepUntilCurrent<CMenuScreen>(4);
  ASSERT_NE(menu, nullptr);
  Step(6);
  // The pixel takes menu.png's colour, so the menu background was drawn.
  EXPECT_TRUE(PixelNear(100, 100, 0xFF205030));
  enginetest::ExpectBackBufferMatchesGolden(App().GetKite(), dir_.Path(), "shell_menu");
  ClickAt(512, 510);
  EXPECT_TRUE(App().m_quit);
  EXPECT_EQ(LuaErrors(), std::vector<std::string>{});

  const std::string users = ReadFile(Saved("data/users.xml"));
  EXPECT_NE(users.find("CurrentPlayer=\"Ann\""), std::string::npos) << users;
  // The written checksum has to equal the signed byte sum of the Profiles section text.
  EXPECT_EQ(WrittenChecksum(users), std::to_string(SignedByteSum(SectionText(users, "Profiles"))));
  const std::string state = ReadFile(Saved("data/Ann_state.xml"));
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(WrittenChecksum(state), std::to_string(SignedByteSum(SectionText(state, "Data"))));

  // The next start reads the same folder and finds the player current.
  CPlayerProfiles nextRun;
  // The users file the game wrote is read back as a new start would read it.
  nextRun.SetUsersFile("data\\users.xml");
  nextRun.LoadPlayers();
  ASSERT_NE(nextRun.GetCurrPlayer(), nullptr);
  EXPECT_EQ(nextRun.GetCurrPlayer()->name, "Ann");
}

}  // namespace
}  // namespace gametest
