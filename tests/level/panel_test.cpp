// The task panel: the line layout, the line texts, the hint dial, the modes
// and the panel's own events.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "Base/GameManager/game_manager.h"
#include "Base/GameManager/script_functions.h"
#include "Entities/text_entity.h"
#include "framework/entity_manager.h"
#include "Screens/Level/game_object.h"
#include "Entities/animation.h"
#include "level_play_fixture.h"
#include "tests/engine/golden_image.h"

namespace leveltest {
namespace {

using Rows = std::vector<std::string>;

class PanelTest : public LevelPlayTest {
 protected:
  // Task i (1-based) is "Ti" with one object "oi"; its text is i letters, so
  // later tasks are wider.
  CLevelScreen* LoadTasks(int count, const std::string& more = "") {
    std::string texts = "[KITESTRINGTABLE]\n";
    std::string script;
    for (int i = 1; i <= count; ++i) {
      const std::string n = std::to_string(i);
      texts += "T" + n + " = \"" + std::string(static_cast<std::size_t>(i), 'w') + "\"\n";
      script += "Place('o" + n + "', " + std::to_string(40 * i) + ", 300)\n"
                "do local t = CTask('T" + n + "') t:AddObject('o" + n + "') level:AddTask(t) end\n";
    }
    WriteFile("texts.txt", texts + "CUP = \"cup\"\nCUPS = \"cups\"\n");
    CLocalizedStrings::GetInstance()->Load("texts.txt");
    return LoadLevel(script + more);
  }
  // The task numbers of each column, top to bottom, by the lines' places.
  std::vector<std::vector<int>> Columns(int count) {
    std::vector<float> xs;
    std::vector<std::vector<int>> columns;
    for (int y = 0; y < 3; ++y) {
      for (int i = 1; i <= count; ++i) {
        CTextEntity* label = Panel()->GetTaskLabel("T" + std::to_string(i));
        if (!label || label->GetY() != -10 + 20 * y) continue;
        std::size_t column = 0;
        while (column < xs.size() && xs[column] != label->GetX()) ++column;
        if (column == xs.size()) {
          xs.push_back(label->GetX());
          columns.emplace_back();
        }
        columns[column].push_back(i);
      }
    }
    // Left to right.
    for (std::size_t a = 0; a < xs.size(); ++a)
      for (std::size_t b = a + 1; b < xs.size(); ++b)
        if (xs[b] < xs[a]) {
          std::swap(xs[a], xs[b]);
          std::swap(columns[a], columns[b]);
        }
    return columns;
  }
};

TEST_F(PanelTest, LinesStandInWidthOrderedColumnGroups) {
  struct Case {
    int tasks;
    std::vector<std::vector<int>> columns;
  };
  // Rows are laid out top to bottom: the widest first in a widest group,
  // the narrowest first in a narrowest group.
  const Case cases[] = {
      {12, {{12, 11, 10}, {1, 2, 3}, {9, 8, 7}, {4, 5, 6}}},
      {5, {{5, 4, 3}, {1, 2}}},
      {3, {{3, 2, 1}}},
      {9, {{9, 8, 7}, {1, 2, 3}, {6, 5, 4}}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(LoadTasks(c.tasks), nullptr);
    EXPECT_EQ(Columns(c.tasks), c.columns) << c.tasks << " tasks";
    // The second column of the left half is centred in what the first
    // leaves; the right half starts at 10.
    const auto width = [this](int task) { return Panel()->GetTaskLabel("T" + std::to_string(task))->GetWidth() * 0.9f; };
    if (c.columns.size() >= 2) {
      const float w0 = width(c.columns[0].front());
      const float w1 = width(c.columns[1].back());
      EXPECT_FLOAT_EQ(Panel()->GetTaskLabel("T1")->GetX(), -300 + w0 + (295 - w0 - w1) / 2) << c.tasks;
    }
    if (c.columns.size() >= 3) {
      EXPECT_EQ(Panel()->GetTaskLabel("T" + std::to_string(c.columns[2].front()))->GetX(), 10) << c.tasks;
    }
    Level()->DestroySelf();
    StepGame(2);
  }
}

TEST_F(PanelTest, LinesStartHiddenAndShowInModeOne) {
  ASSERT_NE(LoadTasks(2), nullptr);
  EXPECT_FALSE(Panel()->GetTaskLabel("T1")->IsVisible());
  Panel()->SetMode(1);
  EXPECT_TRUE(Panel()->GetTaskLabel("T1")->IsVisible());
  Panel()->SetMode(0);
  EXPECT_FALSE(Panel()->GetTaskLabel("T1")->IsVisible());
}

TEST_F(PanelTest, ALineCountsObjectsOnTheWayAndIsStruckThroughWhenDone) {
  ASSERT_NE(LoadTasks(1, "Place('A', 100, 100) Place('B', 140, 100) Place('C', 180, 100)\n"
                         "do local t = CTask('CUP', 'CUPS') t:AddObject('A') t:AddObject('B') t:AddObject('C')\n"
                         "level:AddTask(t) end\n"),
            nullptr);
  CTextEntity* line = Panel()->GetTaskLabel("CUP");
  ASSERT_NE(line, nullptr);
  const auto find = [this](const char* name) {
    ASSERT_TRUE(Run(std::string("play_field:OnObjectFound(play_field:GetObject('") + name + "'))"));
  };
  EXPECT_EQ(line->GetText(), "3 cups");
  find("A");
  StepGame(10);
  EXPECT_EQ(line->GetText(), "3 cups");
  StepGame(10);
  EXPECT_EQ(line->GetText(), "2 cups");
  find("B");
  StepGame(20);
  EXPECT_EQ(line->GetText(), "cup");
  EXPECT_EQ(line->GetColor() >> 24, 0xFFu);
  EXPECT_TRUE(line->GetChildren().empty());
  find("C");
  StepGame(20);
  EXPECT_EQ(line->GetText(), "cup");
  EXPECT_EQ(line->GetColor() >> 24, CPanel::kDoneAlpha);
  EXPECT_EQ(line->GetChildren().size(), 1u);
}

TEST_F(PanelTest, ADoneLineIsDrawnFadedWithABarThroughItsTopRow) {
  ASSERT_NE(LoadTasks(1, "Place('A', 500, 500)\n"
                         "do local t = CTask('CUP', 'CUPS') t:AddObject('A') level:AddTask(t) end\n"),
            nullptr);
  Panel()->SetMode(1);
  StepGame(4);
  CGameObject* background = Panel()->GetObject("background");
  background->SetXY(400, 300);
  background->OnPositionChanged();
  CTextEntity* line = Panel()->GetTaskLabel("CUP");
  ASSERT_TRUE(Run("play_field:OnObjectFound(play_field:GetObject('A'))"));
  StepGame(20);
  ASSERT_EQ(line->GetColor() >> 24, CPanel::kDoneAlpha);
  const int x = static_cast<int>(line->GetScrX());
  const int y = static_cast<int>(line->GetScrY());
  // White letters at alpha 0xAA over the black screen, the black bar on
  // their top row.
  EXPECT_TRUE(PixelNear(x + 4, y + 6, 0xFFAAAAAAu));
  EXPECT_TRUE(PixelNear(x + 4, y, 0xFF000000u));
}

TEST_F(PanelTest, TheDialFillsAsTheDelayRunsOutAndEmptiesAtZero) {
  ASSERT_NE(LoadTasks(1), nullptr);
  CGameObject* arrow = Panel()->GetObject("timer_arrow");
  Panel()->SetDelayTimer(60);
  EXPECT_EQ(Panel()->GetSecondsLabel()->GetText(), "61");
  EXPECT_EQ(arrow->GetAngle(), 0);
  EXPECT_TRUE(Panel()->GetDialSegments().empty());
  EXPECT_FALSE(Bool("play_field:GetLevelScreen():GetPanel():IsHintEnabled()"));
  EXPECT_TRUE(Panel()->GetObject("timer_back")->IsVisible());
  EXPECT_FALSE(Panel()->GetObject("hint")->IsVisible());

  Panel()->SetDelayTimer(59);
  EXPECT_EQ(Panel()->GetSecondsLabel()->GetText(), "60");
  const std::vector<CGameObject*> segments = Panel()->GetDialSegments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0]->GetName(), "timer_fill_0");
  EXPECT_EQ(segments[1]->GetAngle(), 0.04f);
  EXPECT_FLOAT_EQ(segments[0]->GetScaleY(), 1.314f / std::sqrt(1.7265960275688172f));
  EXPECT_EQ(Panel()->GetObject("timer_fill_1"), segments[1]);

  Panel()->SetDelayTimer(0);
  EXPECT_EQ(Panel()->GetSecondsLabel()->GetText(), "0");
  EXPECT_TRUE(Panel()->GetDialSegments().empty());
  EXPECT_TRUE(Panel()->GetObject("hint")->IsVisible());
  EXPECT_FALSE(Panel()->GetObject("timer_back")->IsVisible());
  StepGame(2);
  EXPECT_EQ(Panel()->GetObject("timer_fill_0"), nullptr);
}

// The segments take their strip the way scripts name textures: the name in
// any case gives the one cached texture, and an unreadable ".png" falls back
// to the ".dds" of the same name.
TEST_F(PanelTest, TheDialTextureIsTheOneScriptsGetByName) {
  WriteFile(CPanel::kDialTexture, "not a picture");
  WritePng("data/texture/gui/panel/timer/timer_fill.dds", 10, 34, 0xFF00FF00u);
  ASSERT_NE(LoadTasks(1), nullptr);
  Panel()->SetDelayTimer(59);
  const std::vector<CGameObject*> segments = Panel()->GetDialSegments();
  ASSERT_EQ(segments.size(), 2u);
  const CResourceManager::TextureHandle byName = GetTextureByName("DATA/Texture/GUI/Panel/Timer/Timer_Fill.PNG");
  ASSERT_FALSE(byName.IsEmpty());
  for (const CGameObject* segment : segments) EXPECT_EQ(segment->GetAnimation()->GetTexture(), byName.GetValue());
}

TEST_F(PanelTest, TheDelayCountsDownWithThePanelsUpdates) {
  ASSERT_NE(LoadTasks(1), nullptr);
  Panel()->SetDelayTimer(0.5f);
  StepGame(3);
  EXPECT_EQ(Panel()->GetDelayTimer(), 0.125f);
  StepGame(2);
  EXPECT_EQ(Panel()->GetDelayTimer(), 0);
  EXPECT_TRUE(Panel()->IsHintEnabled());
}

TEST_F(PanelTest, TheHintTimerIsKeptForTheCurrentPlayerInModeOneOnly) {
  ASSERT_NE(LoadTasks(1), nullptr);
  // Without a current player nothing is written and nothing breaks.
  Panel()->SetMode(1);
  Panel()->SetDelayTimer(10);
  ASSERT_TRUE(GM().AddPlayer("ann"));
  GM().SetCurrPlayer("ann");
  CGameState& state = GM().GetCurrPlayer()->m_gameState;
  Panel()->SetMode(0);
  EXPECT_FALSE(state.HasState("HintTimer"));
  Panel()->SetMode(1);
  Panel()->SetDelayTimer(10);
  ASSERT_TRUE(state.HasState("HintTimer"));
  const std::string first = state.GetState("HintTimer")->Get(0);
  StepGame();
  EXPECT_NE(state.GetState("HintTimer")->Get(0), first);
}

TEST_F(PanelTest, EachModeSlidesItsPartsToTheSamePlacesHoweverOftenItIsEntered) {
  ASSERT_NE(LoadTasks(1), nullptr);
  const char* parts[] = {"left", "button_l_hint", "button_r", "right", "mechanism", "button_down_r", "cornice"};
  std::vector<std::pair<float, float>> home;
  for (const char* part : parts) home.emplace_back(Panel()->GetObject(part)->GetX(), Panel()->GetObject(part)->GetY());
  const auto placesIn = [&](int mode) {
    Panel()->SetMode(mode);
    StepGame(4);
    std::vector<std::pair<float, float>> places;
    for (const char* part : parts)
      places.emplace_back(Panel()->GetObject(part)->GetX(), Panel()->GetObject(part)->GetY());
    return places;
  };
  const auto out = [&](float dy) {
    std::vector<std::pair<float, float>> places = home;
    places[0].first -= 200;
    places[1].first -= 200;
    places[2].first += 199;
    places[3].first += 198;
    places[4].first += 197;
    places[5].first += 196;
    places[6].second += dy;
    return places;
  };
  EXPECT_EQ(placesIn(5), out(50));
  EXPECT_EQ(placesIn(1), home);
  EXPECT_EQ(placesIn(5), out(50));
  EXPECT_EQ(placesIn(2), out(0));
  EXPECT_EQ(placesIn(5), out(50));
  EXPECT_EQ(placesIn(2), out(0));
  EXPECT_EQ(placesIn(1), home);
}

TEST_F(PanelTest, ModeChangesAreReportedOnlyWhenTheModeChanges) {
  ASSERT_NE(LoadTasks(1), nullptr);
  Panel()->SetMode(1);
  Panel()->SetMode(1);
  Panel()->SetMode(3);
  EXPECT_EQ(Events({"PanelOnModeChanged"}), (Rows{"PanelOnModeChanged 1", "PanelOnModeChanged 3"}));
  // The mini-game starts its own 120 s delay.
  EXPECT_TRUE(Panel()->IsInMiniGame());
  EXPECT_EQ(Panel()->GetDelayTimer(), 120);
}

TEST_F(PanelTest, AMiniGameKeepsARunningHintDelay) {
  ASSERT_NE(LoadTasks(1), nullptr);
  Panel()->SetMode(1);
  Panel()->SetDelayTimer(30);
  Panel()->SetMode(3);
  EXPECT_EQ(Panel()->GetDelayTimer(), 30);
}

TEST_F(PanelTest, EveryEntryIntoModeOneLowersTheCornicesHotSpotBySix) {
  ASSERT_NE(LoadTasks(1), nullptr);
  CAnimation* cornice = Panel()->GetObject("cornice")->GetAnimation();
  float hx = 0;
  float hy0 = 0;
  cornice->GetHotSpot(&hx, &hy0);
  Panel()->SetMode(1);
  Panel()->SetMode(0);
  Panel()->SetMode(1);
  float hy = 0;
  cornice->GetHotSpot(&hx, &hy);
  EXPECT_EQ(hy, hy0 + 12);
}

TEST_F(PanelTest, PanelObjectsArePickedOnlyWhenTheMouseMoves) {
  ASSERT_NE(LoadTasks(1), nullptr);
  CGameObject* hint = Panel()->GetObject("button_l_hint");
  hint->SetXY(300, 500);
  MoveMouse(static_cast<int>(hint->GetScrX()), static_cast<int>(hint->GetScrY()));
  StepGame();
  EXPECT_EQ(Events({"PanelOnObject"}), (Rows{"PanelOnObjectMouseEnter button_l_hint"}));
  // The object moves away under a still mouse: nothing is reported.
  hint->SetX(hint->GetX() + 300);
  StepGame(2);
  EXPECT_EQ(Events({"PanelOnObject"}), Rows{});
  EXPECT_EQ(Panel()->GetObjectUnderMouse(), hint);
  PressMouse(1);
  StepGame();
  ReleaseMouse(1);
  StepGame();
  EXPECT_EQ(Events({"PanelOnObject"}),
            (Rows{"PanelOnObjectMouseDown button_l_hint", "PanelOnObjectMouseUp button_l_hint"}));
  MoveMouse(100, 560);
  StepGame();
  EXPECT_EQ(Events({"PanelOnObject"}), (Rows{"PanelOnObjectMouseLeave button_l_hint"}));
}

TEST_F(PanelTest, LosingTheFocusReportsTheLeaveAndPickingWaitsForTheMouseToMove) {
  ASSERT_NE(LoadTasks(1), nullptr);
  CGameObject* hint = Panel()->GetObject("button_l_hint");
  hint->SetXY(300, 500);
  MoveMouse(300, 500);
  StepGame();
  Events();
  Level()->ButtonPress("Pause");
  EXPECT_EQ(Events({"PanelOnObject"}), (Rows{"PanelOnObjectMouseLeave button_l_hint"}));
  EXPECT_EQ(Panel()->GetObjectUnderMouse(), nullptr);
  ROZOFramework::CEntityManager::GetCurrent()->SetFocusTo(Level());
  StepGame(2);
  EXPECT_EQ(Panel()->GetObjectUnderMouse(), nullptr);
  MoveMouse(301, 500);
  StepGame();
  EXPECT_EQ(Events({"PanelOnObject"}), (Rows{"PanelOnObjectMouseEnter button_l_hint"}));
}

TEST_F(PanelTest, EscapeAsksForTheIngameMenu) {
  ASSERT_NE(LoadTasks(1), nullptr);
  PressKey(0x1B);
  StepGame();
  EXPECT_EQ(Events({"StartIngameMenu"}), (Rows{"StartIngameMenu"}));
}

// The panel as a game lays it out along the bottom of a 1024 x 768 window,
// each part a block of its own colour: the task board ("background") with
// the cornice above it, the comics board in its place, the side parts with
// their buttons at both ends.
constexpr const char* kLaidOutPanelScript = R"lua(
function PanelOnSceneLoad(panel)
  local parts = {
    { "background_comics", "img/comics.png", 512, 708, 1 },
    { "background", "img/board.png", 512, 797, 2 },
    { "cornice", "img/cornice.png", 512, 654, 4 },
    { "drop_curtain", "img/curtain.png", 512, 664, 3 },
    { "left", "img/side.png", 60, 710, 5 },
    { "right", "img/side.png", 964, 710, 5 },
    { "mechanism", "img/mechanism.png", 904, 690, 6 },
    { "button_l_hint", "img/button.png", 60, 690, 6 },
    { "button_l_inventory", "img/inventory.png", 60, 730, 6 },
    { "button_l_skip", "img/skip.png", 60, 750, 6 },
    { "button_r", "img/button.png", 964, 690, 6 },
    { "button_down_l", "img/button.png", 40, 755, 7 },
    { "button_down_r", "img/button.png", 984, 755, 7 },
    { "Shadow", "img/none.png", 0, 0, 0 },
    { "timer_back", "img/timer_back.png", 170, 700, 0 }, { "timer_arrow", "img/timer_arrow.png", 170, 700, 0 },
    { "timer_top", "img/timer_top.png", 170, 700, 0 }, { "timer_activation_anim", "img/none.png", 170, 700, 0 },
    { "skip", "img/none.png", 0, 0, 0 }, { "skip_mouse_pressed", "img/none.png", 0, 0, 0 },
    { "hint", "img/none.png", 0, 0, 0 }, { "hint_mouse_pressed", "img/none.png", 0, 0, 0 } }
  for _, p in ipairs(parts) do
    panel:CreateObject(p[1], CreateAnimationByTextureName(p[2]), p[3], p[4], p[5], 0, 1, 1)
  end
end
function PanelOnModeChanged(panel) end
)lua";

struct PanelPicture {
  int mode;
  const char* golden;
};
void PrintTo(const PanelPicture& picture, std::ostream* out) { *out << picture.golden; }

class PanelPictureTest : public PanelTest, public ::testing::WithParamInterface<PanelPicture> {
 protected:
  void PrepareStart(CApplication& app) override {
    app.m_width = 1024;
    app.m_height = 768;
  }
  void SetUp() override {
    PanelTest::SetUp();
    WritePng("img/board.png", 1024, 100, 0xFF6B4226u);
    WritePng("img/comics.png", 1024, 120, 0xFF30506Eu);
    WritePng("img/cornice.png", 1024, 12, 0xFFC8A050u);
    WritePng("img/curtain.png", 600, 8, 0xFF8E2030u);
    WritePng("img/side.png", 120, 116, 0xFF4A6A3Au);
    WritePng("img/mechanism.png", 40, 40, 0xFF909090u);
    WritePng("img/button.png", 48, 24, 0xFFE0C040u);
    WritePng("img/inventory.png", 48, 24, 0xFF40A0E0u);
    WritePng("img/skip.png", 48, 24, 0xFFE06040u);
    WritePng("img/none.png", 1, 1, 0x00000000u);
    // The dial's parts stay unseen unless a picture of the dial asks for them.
    for (const char* part : {"img/timer_back.png", "img/timer_arrow.png", "img/timer_top.png"})
      WritePng(part, 1, 1, 0x00000000u);
    WriteFile(CPanel::kScript, kLaidOutPanelScript);
  }
  void ExpectPicture(const std::string& golden) {
    enginetest::ExpectBackBufferMatchesGolden(App().GetKite(), dir_.Path(), golden, 2);
  }
};

// Mode 1: the raised board under the cornice and the curtain, the lines in
// two width-ordered columns (the plural line "2 cups" first); mode 2: the
// comics board alone, the side parts slid out; mode 3: the side parts back,
// the boards gone, the skip button greyed and the dial of the mini-game's
// delay beside it.
TEST_P(PanelPictureTest, TheModeLooksAsDrawnAfterItsSlides) {
  ASSERT_NE(LoadTasks(5, "Place('A', 600, 300)\nPlace('B', 640, 300)\n"
                         "do local t = CTask('CUP', 'CUPS') t:AddObject('A') t:AddObject('B') level:AddTask(t) end\n"),
            nullptr);
  Panel()->SetMode(GetParam().mode);
  StepGame(8);
  ExpectPicture(GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(Modes, PanelPictureTest,
                         ::testing::Values(PanelPicture{1, "panel_mode1"}, PanelPicture{2, "panel_mode2"},
                                           PanelPicture{3, "panel_mode3"}),
                         [](const ::testing::TestParamInfo<PanelPicture>& info) { return std::string(info.param.golden); });

// Mode 1 with as many tasks as the board holds and with the counts whose
// column groups end short (5, 3 and 9 leave the last group without a partner).
TEST_F(PanelPictureTest, TheBoardLaysOutEachNumberOfTasks) {
  for (const int tasks : {12, 5, 3, 9}) {
    ASSERT_NE(LoadTasks(tasks), nullptr);
    Panel()->SetMode(1);
    StepGame(8);
    ExpectPicture("panel_tasks" + std::to_string(tasks));
    Level()->DestroySelf();
    StepGame(2);
  }
}

// One plural line through its counts: 3 objects left, still 3 while a found
// one is on its way, 2 once it arrives, the singular text for the last one,
// then faded and struck through.
TEST_F(PanelPictureTest, APluralLineCountsDownToStruck) {
  App().GetKite()->Random_Seed(19);
  ASSERT_NE(LoadTasks(1, "Place('A', 600, 300) Place('B', 640, 300) Place('C', 680, 300)\n"
                         "do local t = CTask('CUP', 'CUPS') t:AddObject('A') t:AddObject('B') t:AddObject('C')\n"
                         "level:AddTask(t) end\n"),
            nullptr);
  Panel()->SetMode(1);
  StepGame(8);
  const auto find = [this](const char* name) {
    ASSERT_TRUE(Run(std::string("play_field:OnObjectFound(play_field:GetObject('") + name + "'))"));
  };
  ExpectPicture("panel_count3");
  find("A");
  // Half way from the play field to the board.
  StepGame(12);
  ExpectPicture("panel_count3_on_the_way");
  StepGame(8);
  ExpectPicture("panel_count2");
  find("B");
  StepGame(20);
  ExpectPicture("panel_count1");
  find("C");
  StepGame(20);
  ExpectPicture("panel_count0");
}

// The hint dial beside the hint button: a full delay shows the face and the
// arrow at the top, a second later the first segments fill, at 0 it is gone.
TEST_F(PanelPictureTest, TheDialShowsTheDelayLeft) {
  WritePng("img/timer_back.png", 80, 80, 0xFF202060u);
  WritePng("img/timer_arrow.png", 4, 36, 0xFFF0F0F0u);
  WritePng("img/timer_top.png", 8, 8, 0xFFD0D030u);
  ASSERT_NE(LoadTasks(2), nullptr);
  Panel()->SetMode(1);
  StepGame(8);
  // Held still, so each picture shows the delay it was given.
  Panel()->Stop();
  struct Case {
    float seconds;
    const char* golden;
  };
  for (const Case& c : {Case{60, "panel_dial60"}, Case{59, "panel_dial59"}, Case{0, "panel_dial0"}}) {
    Panel()->SetDelayTimer(c.seconds);
    StepGame(2);
    ExpectPicture(c.golden);
  }
}

// An application that notes each named cursor asked of it.
class CursorNotingApplication : public CApplication {
 public:
  void SetCustomCursor(const std::string& name) override { cursors.push_back(name); }
  std::vector<std::string> cursors;
};

class PanelAnswerTest : public PanelTest {
 protected:
  std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<CursorNotingApplication>(); }
  const std::vector<std::string>& Cursors() { return static_cast<CursorNotingApplication&>(App()).cursors; }
};

TEST_F(PanelAnswerTest, LeavingForTheMenuEndsTheLevelAndRestoresTheDefaultCursor) {
  ASSERT_NE(LoadTasks(1), nullptr);
  Panel()->OnAnswer("EXIT_TO_MENU", "");
  EXPECT_EQ(Cursors(), (Rows{"CursorDefault"}));
  EXPECT_TRUE(Field()->IsPaused());
  // The level fades out, then goes.
  StepGame(16);
  EXPECT_EQ(Level(), nullptr);
}

TEST_F(PanelAnswerTest, OtherAnswersLeaveTheCursorAlone) {
  ASSERT_NE(LoadTasks(1), nullptr);
  Panel()->Stop();
  Panel()->OnAnswer("Resume", "EXIT_TO_MENU");
  EXPECT_FALSE(Panel()->IsPaused());
  Panel()->OnAnswer("Other", "");
  EXPECT_TRUE(Cursors().empty());
  EXPECT_NE(Level(), nullptr);
}

TEST_F(PanelTest, TheHintButtonShowsAHintAndStartsTheDelay) {
  ASSERT_NE(LoadTasks(2), nullptr);
  Panel()->ButtonPress("Hint");
  EXPECT_NE(Field()->GetHintTarget(), nullptr);
  EXPECT_EQ(Panel()->GetDelayTimer(), 60);
  EXPECT_EQ(SoundPlays("OnButtonPress"), 1);
  Panel()->ButtonPress("Close");
  EXPECT_EQ(Events({"OnClose"}), (Rows{"OnClose"}));
}

TEST_F(PanelTest, AMissingPanelObjectCostsAWarningAndItsStepOnly) {
  WriteFile(CPanel::kScript, "function PanelOnSceneLoad(panel) end\nfunction PanelOnModeChanged(panel) end\n");
  ASSERT_NE(LoadTasks(2), nullptr);
  Panel()->SetMode(1);
  Panel()->SetMode(5);
  Panel()->SetMode(2);
  Panel()->SetDelayTimer(30);
  ASSERT_TRUE(Run("play_field:OnObjectFound(play_field:GetObject('o1'))"));
  StepGame(30);
  bool warned = false;
  for (const std::string& row : LogRows()) warned = warned || row.find("Panel object is missing: cornice") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(Events({"OnObjectReachPanel"}), (Rows{"OnObjectReachPanel o1"}));
}

// A panel script that failed before making its parts: the dial turns every
// frame and each found object flies to the panel, and every missing part is
// still told once, not once a frame.
TEST_F(PanelTest, EachMissingPanelObjectIsWarnedOfOnceWhateverAsksForIt) {
  WriteFile(CPanel::kScript, "function PanelOnSceneLoad(panel) error('no parts') end\n");
  ASSERT_NE(LoadTasks(2), nullptr);
  Panel()->ButtonPress("Hint");
  StepGame(60, 0.25f);
  ASSERT_TRUE(Run("play_field:OnObjectFound(play_field:GetObject('o1'))"));
  StepGame(30);
  ASSERT_TRUE(Run("play_field:OnObjectFound(play_field:GetObject('o2'))"));
  StepGame(30);
  Panel()->SetMode(5);
  Panel()->SetMode(1);
  StepGame(10);
  std::map<std::string, int> warnings;
  for (const std::string& row : WrittenRows()) {
    const std::string prefix = "Warning: Panel object is missing: ";
    if (row.compare(0, prefix.size(), prefix) == 0) ++warnings[row.substr(prefix.size())];
  }
  EXPECT_NE(warnings.count("timer_arrow"), 0u);
  EXPECT_NE(warnings.count("cornice"), 0u);
  for (const auto& [name, count] : warnings) EXPECT_EQ(count, 1) << name;
}

}  // namespace
}  // namespace leveltest
