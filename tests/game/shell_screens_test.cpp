// The loading, players and credits screens on a started headless
// application at the game's own size: block-letter fonts under the
// screens' font names, a resource script with the list font and the two
// credit logos, a text table and the screens' sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "Entities/progress_bar.h"
#include "Entities/text_entity.h"
#include "Screens/credits_screen.h"
#include "Screens/load_screen.h"
#include "Screens/players_screen.h"
#include "engine/kite.h"
#include "engine/kite_font.h"
#include "engine/kite_resource_desc.h"
#include "engine/kite_resource_manager.h"
#include "framework/audio_manager.h"
#include "framework/listbox_entity.h"
#include "game_fixture.h"
#include "tests/engine/golden_image.h"
#include "tests/entities/block_font.h"
#include "tests/entities/tga_image.h"

namespace gametest {
namespace {

constexpr int kAnyKey = 32;
const char* const kSounds[] = {"OnButtonPress", "MouseOver", "BtnPress"};

std::uint32_t LetterPixel(int x, int) { return x < 16 ? 0xFFFFFFFFu : 0x00000000u; }

constexpr char kResources[] =
    "Font IngameMenu { filename = \"data/Font/default.fnt\" }\n"
    "Texture logos { filename = \"logos.png\" }\n"
    "Sprite TolvaneLogoMini { texture = logos rect = 0,0,100,40 hotspot = 50,20 }\n"
    "Sprite QuillburyLogoCredits { texture = logos rect = 0,0,100,40 hotspot = 50,20 }\n";

class ShellTest : public GameTest {
 protected:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  void PrepareStart(CApplication& app) override {
    app.m_width = kWidth;
    app.m_height = kHeight;
    WriteFile("data/Font/letters.tga", entitytest::TgaImage(32, 32, LetterPixel));
    for (const char* font : {"default.fnt", "Vuvodod_bold_40.fnt"})
      WriteFile(std::string("data/Font/") + font, entitytest::BlockFont("letters.tga", 16));
    WritePng("logos.png", 100, 40, 0xFF2040C0);
    WriteFile("game.res", kResources);
    app.m_resourceScript = "game.res";
  }
  void SetUp() override {
    GameTest::SetUp();
    WriteFile("texts.txt", "[KITESTRINGTABLE]\nLOADING = \"Loading\"\nPRESS_ANY_KEY = \"Press a key\"\n");
    CLocalizedStrings::GetInstance()->Load("texts.txt");
    for (const char* sound : kSounds) App().GetAudioManager()->LoadSound(sound, std::string(sound) + ".wav", 1.0f);
    GM();
    Run("finished = {} function ScreenDidFinish(s) table.insert(finished, s:GetName()) end");
  }
  void TearDown() override {
    Run("screen = nil bar = nil bar2 = nil finished = nil CreditsFinished = nil");
    CLocalizedStrings::GetInstance()->Clear();
    GameTest::TearDown();
  }

  std::vector<std::string> SoundsPlayed() {
    std::vector<std::string> names;
    for (const std::string& file : Audio().Plays()) names.push_back(file.substr(0, file.size() - 4));
    return names;
  }
  int Finishes() { return static_cast<int>(Number("#finished")); }
  bool Alive(const ROZOFramework::CEntity* entity) { return Entities().Holds(entity); }
};

// ---- loading screen ----

class LoadScreenTest : public ShellTest {
 protected:
  CLoadScreen* MakeLoadScreen() {
    WriteFile("data/Screens/LoadScreen.xml",
              "<LoadScreen><ResourceToCache>pics/a.png</ResourceToCache><Other>x</Other>"
              "<ResourceToCache>pics/b.png</ResourceToCache></LoadScreen>");
    EXPECT_TRUE(Run("screen = CreateLoadScreen('load') screen:Show() GM:SetCurrentScreen(screen)"));
    auto* screen = dynamic_cast<CLoadScreen*>(GM().GetCurrentScreen());
    Step();  // admitted: its first update is the next frame's
    return screen;
  }
};

TEST_F(LoadScreenTest, KeepsTheLayoutsResourceNamesAndShowsTheLoadingText) {
  CLoadScreen* screen = MakeLoadScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetResourceNames(), (std::vector<std::string>{"pics/a.png", "pics/b.png"}));
  CTextEntity* text = screen->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "Loading");
  EXPECT_EQ(text->GetParent(), screen);
  EXPECT_FLOAT_EQ(text->GetX(), 512.0f);
  EXPECT_FLOAT_EQ(text->GetY(), 698.0f);
  EXPECT_FLOAT_EQ(text->GetZ(), 100.0f);
}

// 174 updates whatever their length; half way after 87; keys during the
// count change nothing; the prompt and its pulse come once.
TEST_F(LoadScreenTest, CountsUpdatesNotSecondsThenWaitsForAKey) {
  CLoadScreen* screen = MakeLoadScreen();
  ASSERT_TRUE(Run("bar = CreateProgressBar() screen:SetProgressBar(bar)"));
  Step(80, 0.125f);
  PressKey(kAnyKey);
  Step(7, 0.5f);
  ReleaseKey(kAnyKey);
  EXPECT_EQ(screen->GetProgress(), 435);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("bar:GetProgress()")), 0.5f);
  Step(87);
  EXPECT_EQ(screen->GetProgress(), 870);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("bar:GetProgress()")), 1.0f);
  EXPECT_FALSE(screen->IsPromptShown());
  EXPECT_EQ(Finishes(), 0);
  Step();
  EXPECT_TRUE(screen->IsPromptShown());
  EXPECT_EQ(screen->GetText()->GetText(), "Press a key");
  const std::size_t children = screen->GetText()->GetChildren().size();
  EXPECT_EQ(children, 1u);
  Step(4);
  EXPECT_EQ(screen->GetText()->GetChildren().size(), children);
  EXPECT_EQ(Finishes(), 0);
  PressKey(kAnyKey);
  Step();
  EXPECT_EQ(Finishes(), 1);
  Step(2);
  EXPECT_FALSE(Alive(screen));
}

TEST_F(LoadScreenTest, AKeyInTheUpdateThatShowsThePromptFinishesAtOnce) {
  CLoadScreen* screen = MakeLoadScreen();
  Step(174);
  EXPECT_FALSE(screen->IsPromptShown());
  PressKey(kAnyKey);
  Step();
  EXPECT_TRUE(screen->IsPromptShown());
  EXPECT_EQ(Finishes(), 1);
}

// A second bar destroys the first; setting the same bar again, or a bar the
// entity manager already holds, registers it once (it would be deleted
// twice otherwise, which the sanitizer build reports).
TEST_F(LoadScreenTest, ASecondBarDestroysTheFirstAndNoBarIsRegisteredTwice) {
  CLoadScreen* screen = MakeLoadScreen();
  ASSERT_TRUE(Run("bar = CreateProgressBar() screen:SetProgressBar(bar) screen:SetProgressBar(bar)"));
  CProgressBar* first = screen->GetProgressBar();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParent(), screen);
  ASSERT_TRUE(Run("bar2 = CreateProgressBar() screen:AttachElement(bar2) screen:SetProgressBar(bar2)"));
  EXPECT_TRUE(first->IsDestroyed());
  Step(2);
  EXPECT_FALSE(Alive(first));
  EXPECT_TRUE(Bool("screen:GetProgressBar() == bar2"));
  EXPECT_FALSE(Run("bar:GetProgress()"));
  ShutDown();
}

// Once destroy-after-fade is set nothing more happens: no counting, no
// prompt, no second finish.
TEST_F(LoadScreenTest, NothingHappensWhileFadingOutToDestruction) {
  CLoadScreen* screen = MakeLoadScreen();
  Step(10);
  screen->ScreenDestroy();
  const int progress = screen->GetProgress();
  Step();
  EXPECT_EQ(screen->GetProgress(), progress);
  EXPECT_EQ(Finishes(), 1);
}

// ---- players screen ----

class PlayersScreenTest : public ShellTest {
 protected:
  void AddPlayers(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(GM().AddPlayer("P" + std::to_string(i)));
  }
  CPlayersScreen* MakePlayersScreen() {
    EXPECT_TRUE(Run("screen = CreatePlayersScreen() GM:SetCurrentScreen(screen)"));
    auto* screen = dynamic_cast<CPlayersScreen*>(GM().GetCurrentScreen());
    Step();
    return screen;
  }
  static std::vector<std::string> Rows(const CPlayersScreen* screen) {
    std::vector<std::string> rows;
    const ROZOFramework::CListboxEntity* list = screen->GetListBox();
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i));
    return rows;
  }
  static std::vector<std::string> Players(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back("P" + std::to_string(i));
    return names;
  }
};

TEST_F(PlayersScreenTest, TheListBoxIsSetUpAroundTheCurrentPlayer) {
  AddPlayers(15);
  GM().SetCurrPlayer("P12");
  CPlayersScreen* screen = MakePlayersScreen();
  const ROZOFramework::CListboxEntity* list = screen->GetListBox();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetName(), "PL");
  EXPECT_EQ(list->GetParent(), screen);
  EXPECT_FLOAT_EQ(list->GetX(), 512.0f);
  EXPECT_FLOAT_EQ(list->GetY(), 384.0f);
  EXPECT_EQ(Rows(screen), Players(3, 12));
  EXPECT_EQ(list->GetSelected(), 9);
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "P12");
  EXPECT_TRUE(Bool("screen:ScrollUpEnabled() and screen:ScrollDownEnabled()"));
}

TEST_F(PlayersScreenTest, FourPlayersFitWithoutScrolling) {
  AddPlayers(4);
  CPlayersScreen* screen = MakePlayersScreen();
  EXPECT_EQ(screen->GetFirstRow(), 0);
  EXPECT_EQ(Rows(screen), Players(0, 3));
  EXPECT_TRUE(Bool("not screen:ScrollUpEnabled() and not screen:ScrollDownEnabled()"));
}

// Scrolling keeps the first row within 0 and max(N - 10, 0), whatever the
// scripts ask, and the selection on its player.
TEST_F(PlayersScreenTest, ScrollingStaysWithinTheListsEnds) {
  AddPlayers(11);
  GM().SetCurrPlayer("P0");
  CPlayersScreen* screen = MakePlayersScreen();
  EXPECT_TRUE(Bool("screen:ScrollDownEnabled() and not screen:ScrollUpEnabled()"));
  ASSERT_TRUE(Run("screen:ScrollUp()"));
  EXPECT_EQ(screen->GetFirstRow(), 0);
  EXPECT_EQ(Rows(screen), Players(0, 9));
  EXPECT_EQ(screen->GetListBox()->GetSelected(), 0);
  ASSERT_TRUE(Run("screen:ScrollDown() screen:ScrollDown() screen:ScrollDown()"));
  EXPECT_EQ(screen->GetFirstRow(), 1);
  EXPECT_EQ(Rows(screen), Players(1, 10));
  EXPECT_EQ(screen->GetListBox()->GetSelected(), -1);
  EXPECT_TRUE(Bool("screen:ScrollUpEnabled() and not screen:ScrollDownEnabled()"));
  ASSERT_TRUE(Run("screen:ScrollUp()"));
  EXPECT_EQ(Rows(screen), Players(0, 9));
  EXPECT_EQ(screen->GetListBox()->GetSelected(), 0);
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "P0");

  // A short list: nothing to scroll either way.
  GM().DeletePlayer("P10");
  GM().DeletePlayer("P9");
  ASSERT_TRUE(Run("screen:ReloadData() screen:ScrollDown() screen:ScrollDown()"));
  EXPECT_EQ(screen->GetFirstRow(), 0);
  EXPECT_EQ(Rows(screen), Players(0, 8));
}

TEST_F(PlayersScreenTest, AClickedRowPlaysTheSoundAndIsSelectedOnTheNextUpdate) {
  AddPlayers(4);
  GM().SetCurrPlayer("P0");
  CPlayersScreen* screen = MakePlayersScreen();
  const float rowHeight = screen->GetListBox()->GetRowHeight();
  ASSERT_GT(rowHeight, 0.0f);
  // The list's hit rectangle is 430 x 350 around (512, 384).
  const int rowTwoY = static_cast<int>(384 - 175 + rowHeight * 2.5f);
  MoveMouse(512, rowTwoY);
  Step();
  PressMouse(1);
  Step();
  ReleaseMouse(1);
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"OnButtonPress"});
  Step();
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "P2");
  ASSERT_TRUE(Run("screen:PerformOK()"));
  EXPECT_EQ(GM().GetCurrPlayer()->name, "P2");
}

// With players but none current, the first row stands selected, its player
// becomes the selection on the next update, and OK makes it current.
TEST_F(PlayersScreenTest, WithoutACurrentPlayerTheFirstRowIsSelectedAndOkMakesItCurrent) {
  AddPlayers(3);
  ASSERT_EQ(GM().GetCurrPlayer(), nullptr);
  CPlayersScreen* screen = MakePlayersScreen();
  EXPECT_EQ(screen->GetListBox()->GetSelected(), 0);
  Step();
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "P0");
  ASSERT_TRUE(Run("screen:PerformOK()"));
  ASSERT_NE(GM().GetCurrPlayer(), nullptr);
  EXPECT_EQ(GM().GetCurrPlayer()->name, "P0");
}

// A screen opened on an empty list selects the first player to come.
TEST_F(PlayersScreenTest, TheFirstPlayerAddedToAnEmptyListIsSelectedAfterReload) {
  CPlayersScreen* screen = MakePlayersScreen();
  EXPECT_EQ(screen->GetListBox()->GetSelected(), -1);
  AddPlayers(2);
  ASSERT_TRUE(Run("screen:ReloadData()"));
  Step();
  EXPECT_EQ(screen->GetListBox()->GetSelected(), 0);
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "P0");
}

// A selected player deleted while none is current: the selection names no
// one after the reload, and OK makes no deleted player current.
TEST_F(PlayersScreenTest, AfterReloadTheSelectionNamesAListedPlayerOrNone) {
  AddPlayers(3);
  CPlayersScreen* screen = MakePlayersScreen();
  screen->GetListBox()->SetSelected(1);
  Step();
  ASSERT_EQ(Text("screen:GetSelectedPlayer()"), "P1");
  GM().DeletePlayer("P1");
  ASSERT_TRUE(Run("screen:ReloadData()"));
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "");
  EXPECT_EQ(screen->GetListBox()->GetSelected(), -1);
  ASSERT_TRUE(Run("screen:PerformOK()"));
  EXPECT_EQ(GM().GetCurrPlayer(), nullptr);

  // A selected player that moves up the list is followed there.
  screen->GetListBox()->SetSelected(1);
  Step();
  ASSERT_EQ(Text("screen:GetSelectedPlayer()"), "P2");
  GM().DeletePlayer("P0");
  ASSERT_TRUE(Run("screen:ReloadData()"));
  EXPECT_EQ(Text("screen:GetSelectedPlayer()"), "P2");
  EXPECT_EQ(screen->GetListBox()->GetSelected(), 0);
}

// ---- credits screen ----

class CreditsScreenTest : public ShellTest {
 protected:
  static constexpr std::uint32_t kLogo = 0xFF2040C0;
  static constexpr std::uint32_t kHeading = 0xFFFFFF9B;
  static constexpr std::uint32_t kWhite = 0xFFFFFFFF;
  static constexpr std::uint32_t kBlack = 0xFF000000;

  // Made and admitted; it scrolls from the next frame on.
  CreditsScreen* MakeCredits(const std::string& settings = "") {
    EXPECT_TRUE(Run("calls = 0 function CreditsFinished() calls = calls + 1 end"
                    " screen = CreateCreditsScreen() " + settings + " GM:SetCurrentScreen(screen)"));
    auto* screen = dynamic_cast<CreditsScreen*>(GM().GetCurrentScreen());
    Step();
    return screen;
  }
  int FinishedCalls() { return static_cast<int>(Number("calls")); }
};

// Speed 30 from y 768 in updates of 1/8 s: the reference line passes -3730
// in the 1200th update, 150 s in; a resume without moving the list
// reports the end again at once.
TEST_F(CreditsScreenTest, NotCyclicReportsTheEndNearOneHundredFiftySecondsAndPauses) {
  CreditsScreen* screen = MakeCredits("screen:SetCyclic(false)");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetName(), "credits");
  EXPECT_FLOAT_EQ(screen->GetScrollY(), 768.0f);
  EXPECT_FLOAT_EQ(screen->GetContentHeight(), 3730.0f);
  Step(1199);
  EXPECT_EQ(FinishedCalls(), 0);
  Step();
  EXPECT_EQ(FinishedCalls(), 1);
  EXPECT_TRUE(screen->IsPaused());
  const float stoppedAt = screen->GetScrollY();
  Step(4);
  EXPECT_EQ(FinishedCalls(), 1);
  EXPECT_FLOAT_EQ(screen->GetScrollY(), stoppedAt);
  ASSERT_TRUE(Run("screen:Go()"));
  Step();
  EXPECT_EQ(FinishedCalls(), 2);
  EXPECT_TRUE(screen->IsPaused());
}

TEST_F(CreditsScreenTest, ACyclicListStartsAgainAtExactlyTheRectanglesBottomEdge) {
  CreditsScreen* screen = MakeCredits("screen:SetRect(100, 50, 600, 400) screen:SetSpeed(1000)");
  EXPECT_FLOAT_EQ(screen->GetScrollY(), 450.0f);
  bool wrapped = false;
  float previous = screen->GetScrollY();
  for (int i = 0; i < 40 && !wrapped; ++i) {
    Step(1, 0.125f);
    wrapped = screen->GetScrollY() > previous;
    if (!wrapped) previous = screen->GetScrollY();
  }
  ASSERT_TRUE(wrapped);
  EXPECT_LT(previous - 125.0f, 50.0f - 3730.0f);
  EXPECT_FLOAT_EQ(screen->GetScrollY(), 450.0f);
  EXPECT_EQ(FinishedCalls(), 0);
}

// The frames at 10 s and 20 s (reference line at 468 and 168) for scale 1,
// at 20 s for scale 2 and half opacity: the logos, the first heading and
// the first names where the offsets put them, clipped to the rectangle.
TEST_F(CreditsScreenTest, RowsAreDrawnAtTheirOffsetsScaledAndFadedInsideTheRectangle) {
  CreditsScreen* screen = MakeCredits();
  Step(80);
  ASSERT_FLOAT_EQ(screen->GetScrollY(), 468.0f);
  EXPECT_TRUE(PixelNear(512, 468 + 64, kLogo));
  EXPECT_TRUE(PixelNear(512 + 45, 468 + 270, kLogo));
  EXPECT_TRUE(PixelNear(512 + 55, 468 + 64, kBlack));
  enginetest::ExpectBackBufferMatchesGolden(App().GetKite(), dir_.Path(), "credits_10s");
  Step(80);
  ASSERT_FLOAT_EQ(screen->GetScrollY(), 168.0f);
  EXPECT_TRUE(PixelNear(512, 168 + 64, kLogo));
  EXPECT_TRUE(PixelNear(512, 168 + 420 + 10, kHeading));
  EXPECT_TRUE(PixelNear(512, 168 + 470 + 10, kWhite));
  EXPECT_TRUE(PixelNear(512, 168 + 550 + 10, kWhite));
  EXPECT_TRUE(PixelNear(512, 168 + 500, kBlack));
  enginetest::ExpectBackBufferMatchesGolden(App().GetKite(), dir_.Path(), "credits_20s");

  // Scale 2: the logo twice as wide, twice as far down; then half opacity,
  // every row faded alike.
  screen->SetScale(2.0f);
  screen->SetSpeed(0);
  Step();
  enginetest::ExpectBackBufferMatchesGolden(App().GetKite(), dir_.Path(), "credits_scale2");
  screen->SetOpacity(0.5f);
  Step();
  enginetest::ExpectBackBufferMatchesGolden(App().GetKite(), dir_.Path(), "credits_faded");
  EXPECT_TRUE(PixelNear(512 + 90, 168 + 128, 0xFF102060));
  EXPECT_TRUE(PixelNear(512, 168 + 840 / 2 * 2 - 400, kBlack));
  EXPECT_FLOAT_EQ(screen->GetContentHeight(), 7460.0f);

  // A narrower rectangle cuts what lies outside it.
  screen->SetScale(1.0f);
  screen->SetOpacity(1.0f);
  screen->SetRect(0, 0, 1024, 200);
  Run("screen:SetSpeed(0)");
  Step();
  EXPECT_FLOAT_EQ(screen->GetScrollY(), 200.0f);
  EXPECT_TRUE(PixelNear(512, 200 - 1, kBlack));
  EXPECT_TRUE(PixelNear(512, 264, kBlack));
}

TEST_F(CreditsScreenTest, TheSharedFontIsLeftWhiteAtScaleOneAfterDrawing) {
  CreditsScreen* screen = MakeCredits();
  screen->SetScale(2.0f);
  screen->SetOpacity(0.5f);
  Step();
  const CResourceManager::FontHandle font = CResourceManager::GetInstance()->GetFont(CreditsScreen::kFont, true);
  ASSERT_FALSE(font.IsEmpty());
  EXPECT_EQ(font.GetValue()->GetColor(), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(font.GetValue()->GetScale(), 1.0f);
}

TEST_F(CreditsScreenTest, AnyButtonPressPlaysTheSoundClosesTheScreenAndLetsGoOfTheFocus) {
  CreditsScreen* screen = MakeCredits();
  ASSERT_TRUE(Run("screen:ButtonPress('whatever')"));
  EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"BtnPress"});
  EXPECT_TRUE(screen->IsDestroyed());
  const auto& focus = Entities().GetFocusStack();
  EXPECT_EQ(std::count(focus.begin(), focus.end(), screen), 0);
  Step(2);
  EXPECT_FALSE(Alive(screen));
  EXPECT_EQ(Finishes(), 1);
}

TEST_F(CreditsScreenTest, AMissingLogoLeavesItsPlaceEmpty) {
  WriteFile("game.res", "");
  App().GetResourceManager()->ChangeScript("game.res");
  CreditsScreen* screen = MakeCredits();
  Step(80);
  ASSERT_FLOAT_EQ(screen->GetScrollY(), 468.0f);
  EXPECT_TRUE(PixelNear(512, 468 + 64, kBlack));
}

// ---- resource groups of the movie screen ----

class ResourceGroupTest : public CreditsScreenTest {
 protected:
  const ResDesc* Desc(int kind, const char* name) { return App().GetResourceManager()->FindDesc(kind, name); }
  bool Created(int kind, const char* name) {
    const ResDesc* desc = Desc(kind, name);
    return desc && desc->handle != 0;
  }
};

// The movie's precache-then-purge frees its group; a purge never frees what
// a live drawing was handed (the credits' logos), nor the texture a kept
// sprite was made from, even when that texture is in the purged group.
TEST_F(ResourceGroupTest, APurgeFreesWhatNobodyWasHandedAndKeepsWhatIsDrawn) {
  WriteFile("game.res",
            "Texture logos { filename = \"logos.png\" resgroup = 2 }\n"
            "Sprite TolvaneLogoMini { texture = logos rect = 0,0,100,40 hotspot = 50,20 resgroup = 2 }\n"
            "Texture intro { filename = \"logos.png\" resgroup = 3 }\n"
            "Sprite IntroPicture { texture = intro rect = 0,0,10,10 resgroup = 3 }\n"
            "Sprite QuillburyLogoCredits { texture = intro rect = 0,0,100,40 hotspot = 50,20 resgroup = 2 }\n");
  App().GetResourceManager()->ChangeScript("game.res");
  ASSERT_TRUE(Run("movie = CreateMovieScreen('movie') movie:SetDuration(100) movie:Precache(3)"));
  EXPECT_TRUE(Created(RESKIND_SPRITE, "IntroPicture"));
  EXPECT_TRUE(Created(RESKIND_TEXTURE, "intro"));
  ASSERT_TRUE(Run("movie:Purge(3)"));
  EXPECT_FALSE(Created(RESKIND_SPRITE, "IntroPicture"));
  EXPECT_FALSE(Created(RESKIND_TEXTURE, "intro"));

  CreditsScreen* screen = MakeCredits();
  Step(80);
  ASSERT_FLOAT_EQ(screen->GetScrollY(), 468.0f);
  ASSERT_TRUE(Run("movie:Purge(3) movie:Purge(2) movie:Purge(0)"));
  EXPECT_TRUE(Created(RESKIND_SPRITE, "TolvaneLogoMini"));
  EXPECT_TRUE(Created(RESKIND_SPRITE, "QuillburyLogoCredits"));
  EXPECT_TRUE(Created(RESKIND_TEXTURE, "intro"));
  EXPECT_TRUE(Created(RESKIND_TEXTURE, "logos"));
  EXPECT_FALSE(Created(RESKIND_SPRITE, "IntroPicture"));
  screen->SetSpeed(0);
  Step();
  EXPECT_TRUE(PixelNear(512, 468 + 64, kLogo));
  EXPECT_TRUE(PixelNear(512, 468 + 270, kLogo));
  Run("movie = nil");
}

}  // namespace
}  // namespace gametest
