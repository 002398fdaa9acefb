// The framework's GUI entities, driven through the engine's input: each test
// posts mouse and key messages to the headless window and runs one frame of
// a real engine object, whose entity manager updates the entities.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/kite_impl.h"
#include "framework/button_entity.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/gui_entity.h"
#include "framework/gui_listeners.h"
#include "framework/listbox_entity.h"
#include "framework/window_entity.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "plain_engine.h"
#include "temp_folder.h"
#include "tests/case_name.h"

namespace frameworktest {
namespace {

using platform::MessageKind;
using ROZOFramework::CButtonEntity;
using ROZOFramework::CEngine;
using ROZOFramework::CEntity;
using ROZOFramework::CGUIEntity;
using ROZOFramework::CListboxEntity;
using ROZOFramework::CWindowEntity;
using Journal = std::vector<std::string>;

constexpr int kEnter = 13;
// Pixel masks off the top byte, so these colours are compared without alpha.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;

// A top-left-origin grey TGA of one shade.
std::string GreyTga(int width, int height, unsigned char shade) {
  // 18 header bytes, all zero except the fields set below, followed by one byte per pixel.
  std::string tga(18, '\0');
  tga[2] = 3;  // uncompressed grey
  // Width and height are stored low byte first, so only sizes up to 65535 fit.
  tga[12] = static_cast<char>(width & 0xFF);
  tga[13] = static_cast<char>(width >> 8);
  tga[14] = static_cast<char>(height & 0xFF);
  tga[15] = static_cast<char>(height >> 8);
  tga[16] = 8;
  tga[17] = 0x20;
  // width * height pixels of one shade; white.tga (16 x 96, shade 0xFF) is the bitmap the font's
  // solid letter is cut from.
  tga.append(static_cast<std::size_t>(width * height), static_cast<char>(shade));
  return tga;
}

// The font's one letter "A" is a solid white block 8 wide and 30 high, so a
// list box row is 30 * 0.5 + 15 = 30 high.
constexpr char kFont[] = "[KITEFONT]\nBitmap = white.tga\nChar = \"A\",0,0,8,30,0,0\n";
// Declares the texture and a font named Main; the list box tests show rows taking their height
// from the Main font.
constexpr char kWithMainFont[] = "Texture white { filename = \"white.tga\" }\nFont Main { filename = \"main.fnt\" }\n";
// Loads the same font file under another name, so no font named Main exists.
constexpr char kWithoutMainFont[] = "Font Other { filename = \"main.fnt\" }\n";

// A fresh current folder with the settings, a text table, the font and a
// resource script, and an engine object started on them.
class GuiTest : public ::testing::Test {
 protected:
  // Moves into the temporary folder before writing the files and keeps the old folder for
  // TearDown. The manual clock is installed before the kite object is created.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    WriteFile(dir_ / "app.ini",
              "[SYSTEM]\r\nWindowed=1\r\nSysCursor=1\r\nLanguage=1\r\n[LANGUAGES]\r\n1=lang.txt\r\n");
    WriteFile(dir_ / "lang.txt", "[KITESTRINGTABLE]\nOkCaption = \"A\"\n");
    WriteFile(dir_ / "white.tga", GreyTga(16, 96, 0xFF));
    WriteFile(dir_ / "main.fnt", kFont);
    platform::SetClock(&clock_);
    kite_ = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
    kite_->SetAppFolder(dir_.Path());
  }
  // Undoes SetUp in reverse order: first the engine, then the kite object it was started on, then
  // the clock and the current folder.
  void TearDown() override {
    engine_.reset();
    kite_->Release();
    platform::SetClock(nullptr);
    std::filesystem::current_path(previous_);
  }

  // The audio opener returns an empty device, so no audio is opened. A failed ASSERT here returns
  // only from Start, not from the calling test.
  void Start(const char* resources = kWithMainFont) {
    WriteFile(dir_ / "gui.res", resources);
    engine_ = std::make_unique<PlainEngine>();
    engine_->m_saveFolder = dir_ / "save/";
    std::filesystem::create_directories(engine_->m_saveFolder);
    engine_->m_resourceScript = "gui.res";
    engine_->SetAudioDeviceOpener([](const std::string&) { return std::shared_ptr<platform::AudioDevice>(); });
    ASSERT_TRUE(engine_->Init());
  }

  // The manager owns the entity; the next frame admits it.
  template <class Entity>
  Entity* Add(Entity* entity) {
    // An added entity is not updated until the next Frame, so tests run one Frame before posting
    // input for it.
    engine_->GetEntityManager()->AddEntity(entity);
    return entity;
  }

  // One frame: the posted messages become the frame's input, the entities
  // are updated, and the input is cleared again.
  void Frame() {
    // m_quit is set first so that System_Start returns after one frame; advancing the clock gives
    // that frame a non-zero time step.
    engine_->m_quit = true;
    clock_.Advance(10);
    ASSERT_TRUE(kite_->System_Start());
  }
  void Render() { engine_->Render(); }

  void MoveTo(int x, int y) { Post(platform::MouseMessage(MessageKind::MouseMove, x, y)); }
  // Button messages carry (0, 0), so a press acts at the position last set by MoveTo.
  void ButtonDown(int button = KITEK_LBUTTON) { Post(platform::MouseMessage(MessageKind::ButtonDown, 0, 0, button)); }
  void ButtonUp(int button = KITEK_LBUTTON) { Post(platform::MouseMessage(MessageKind::ButtonUp, 0, 0, button)); }
  void KeyDown(int key) { Post(platform::KeyMessage(MessageKind::KeyDown, key)); }
  void KeyUp(int key) { Post(platform::KeyMessage(MessageKind::KeyUp, key)); }
  void Post(const platform::Message& message) { kite_->GetWindow().Post(message); }

  // The index treats pitch as pixels per row, and the mask keeps the low 24 bits to match the
  // colour constants.
  std::uint32_t Pixel(int x, int y) const {
    platform::SurfacePixels back = kite_->GetRenderDevice()->BackBuffer();
    return back.pixels[y * back.pitch + x] & 0xFFFFFFu;
  }

  TempFolder dir_;
  std::filesystem::path previous_;
  platform::ManualClock clock_{1000};
  Kite_Impl* kite_ = nullptr;
  std::unique_ptr<PlainEngine> engine_;
};

// Journals the GUI operations it is told of ("over:a", "left-down:a", ...).
class ProbeGui : public CGUIEntity {
 public:
  // Each probe covers (100, 100) to (150, 150) unless a test sets another rectangle.
  ProbeGui(Journal* journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {
    SetRect(100, 100, 50, 50);
  }
  void OnMouseOver(bool over) override { Note(over ? "over" : "out"); }
  void OnLeftButton(bool down) override { Note(down ? "left-down" : "left-up"); }
  void OnRightButton(bool down) override { Note(down ? "right-down" : "right-up"); }

 private:
  void Note(const char* what) { m_journal->push_back(std::string(what) + ":" + m_tag); }

  Journal* m_journal;
  std::string m_tag;
};

// Inside the probes' rectangle (100, 100) - (150, 150).
constexpr int kInside = 120;

// ---- mouse tracking --------------------------------------------------------

TEST_F(GuiTest, MouseOverAndBothButtonsFollowTheFramesInput) {
  Start();
  Journal journal;
  ProbeGui* probe = Add(new ProbeGui(&journal, "a"));
  Frame();

  MoveTo(kInside, kInside);
  Frame();
  ButtonDown();
  Frame();
  EXPECT_TRUE(probe->IsLeftPressed());
  ButtonUp();
  ButtonDown(KITEK_RBUTTON);
  ButtonUp(KITEK_RBUTTON);
  Frame();
  // Presses come before releases within one update.
  EXPECT_EQ(journal, (Journal{"over:a", "left-down:a", "right-down:a", "left-up:a", "right-up:a"}));

  // A press that moves off the entity still ends there; one that starts
  // outside is not the entity's.
  journal.clear();
  ButtonDown();
  Frame();
  MoveTo(300, 300);
  Frame();
  ButtonUp();
  Frame();
  ButtonDown();
  ButtonUp();
  Frame();
  // The last press and release, made at (300, 300) outside the probe, add nothing to the journal.
  EXPECT_EQ(journal, (Journal{"left-down:a", "out:a", "left-up:a"}));
  EXPECT_FALSE(probe->IsLeftPressed());
}

// The rectangle holds x from 10 up to but not including 40, and y from 20 up to but not including
// 60. So (39.9, 59.9) hits, while (40, 30) and (20, 60) miss.
TEST_F(GuiTest, HitRectangleTakesItsLeftAndTopEdgesButNotItsRightAndBottom) {
  Journal journal;
  ProbeGui probe(&journal, "a");
  probe.SetRect(10, 20, 30, 40);
  struct Point {
    float x, y;
    bool hit;
  };
  for (const Point& p : {Point{10, 20, true}, Point{39.9f, 59.9f, true}, Point{40, 30, false},
                         Point{20, 60, false}, Point{9.9f, 30, false}}) {
    EXPECT_EQ(probe.TestPoint(p.x, p.y), p.hit) << p.x << ", " << p.y;
  }
}

// SetSize centres a 40 x 20 rectangle on the screen position, so at (200, 100) it spans x 180 to
// 220 and y 90 to 110. Moving the parent by 300 shifts it to x 480 to 520, with y unchanged.
TEST_F(GuiTest, SizedRectangleStaysCentredOnTheScreenPositionWhenTheEntityMoves) {
  Start();
  Journal journal;
  CEntity parent;
  ProbeGui probe(&journal, "a");
  probe.AttachTo(&parent);
  probe.SetXY(200, 100);
  probe.SetSize(40, 20);
  EXPECT_FLOAT_EQ(probe.GetRect().x1, 180);
  EXPECT_FLOAT_EQ(probe.GetRect().y2, 110);

  parent.SetXY(300, 0);
  EXPECT_FLOAT_EQ(probe.GetRect().x1, 480);
  EXPECT_FLOAT_EQ(probe.GetRect().y1, 90);
  EXPECT_FLOAT_EQ(probe.GetRect().x2, 520);
  EXPECT_FLOAT_EQ(probe.GetRect().y2, 110);
}

// ---- the covering rule -------------------------------------------------------

enum class Other { Live, Hidden, Invisible, Paused, Destroyed, ParentHidden, ParentPaused, Elsewhere };

// One covering setup: the layer and depth of the probe, of the other probe and of that probe's
// parent, the other probe's state, and whether the probe counts as covered.
struct CoverCase {
  const char* what;
  float layer, z;                   // of the entity under test
  float otherLayer, otherZ;         // of the other entity
  float parentLayer, parentZ;       // of the other entity's parent
  Other other;
  bool covered;
};

class CoverTest : public GuiTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverTest, EntityUnderAnotherLiveOneAboveItNeitherHoversNorHandlesButtons) {
  const CoverCase& c = GetParam();
  Start();
  Journal journal;
  ProbeGui* probe = Add(new ProbeGui(&journal, "a"));
  probe->SetLayer(c.layer);
  probe->SetZ(c.z);
  // The other entity is never updated: only its presence counts.
  CEntity parent;
  parent.SetLayer(c.parentLayer);
  parent.SetZ(c.parentZ);
  Journal ignored;
  // The other probe has the same rectangle as the probe under test unless the Elsewhere case moves
  // it.
  auto other = std::make_unique<ProbeGui>(&ignored, "b");
  other->AttachTo(&parent);
  other->SetLayer(c.otherLayer);
  other->SetZ(c.otherZ);
  switch (c.other) {
    case Other::Live: break;
    case Other::Hidden: other->Hide(); break;
    case Other::Invisible: other->SetVisible(false); break;
    case Other::Paused: other->Stop(); break;
    case Other::Destroyed: other->Destroy(); break;
    case Other::ParentHidden: parent.Hide(); break;
    case Other::ParentPaused: parent.Stop(); break;
    case Other::Elsewhere: other->SetRect(300, 300, 50, 50); break;
  }
  // This first frame admits the probe; the input for the check is posted for the next frame.
  Frame();

  MoveTo(kInside, kInside);
  ButtonDown();
  ButtonDown(KITEK_RBUTTON);
  Frame();
  const Journal uncovered{"over:a", "left-down:a", "right-down:a"};
  EXPECT_EQ(journal, c.covered ? Journal{} : uncovered);
  EXPECT_EQ(probe->IsOver(), !c.covered);
}

// Layer is compared before depth: HigherLayer covers despite the probe's depth of 5, and
// LowerLayerAtHigherDepth does not. Both values come from the chain, so layer 0 under a parent of
// layer 2 counts as 2, and depth 0 under a parent of depth 2 counts as 2. An equal layer and depth
// do not cover.
INSTANTIATE_TEST_SUITE_P(
    Table, CoverTest,
    ::testing::Values(
        CoverCase{"EqualLayerAndDepth", 1, 1, 1, 1, 0, 0, Other::Live, false},
        CoverCase{"HigherLayer", 1, 5, 2, 0, 0, 0, Other::Live, true},
        CoverCase{"LowerLayerAtHigherDepth", 2, 0, 1, 5, 0, 0, Other::Live, false},
        CoverCase{"SameLayerHigherDepth", 1, 1, 1, 2, 0, 0, Other::Live, true},
        CoverCase{"SameLayerLowerDepth", 1, 2, 1, 1, 0, 0, Other::Live, false},
        CoverCase{"LayerInheritedFromItsParent", 1, 0, 0, 0, 2, 0, Other::Live, true},
        CoverCase{"DepthRaisedByItsParent", 1, 1, 1, 0, 0, 2, Other::Live, true},
        CoverCase{"HiddenAbove", 1, 0, 2, 0, 0, 0, Other::Hidden, false},
        CoverCase{"InvisibleAbove", 1, 0, 2, 0, 0, 0, Other::Invisible, false},
        CoverCase{"PausedAbove", 1, 0, 2, 0, 0, 0, Other::Paused, false},
        CoverCase{"DestroyedAbove", 1, 0, 2, 0, 0, 0, Other::Destroyed, false},
        CoverCase{"ParentHiddenAbove", 1, 0, 2, 0, 0, 0, Other::ParentHidden, false},
        CoverCase{"ParentPausedAbove", 1, 0, 2, 0, 0, 0, Other::ParentPaused, false},
        CoverCase{"AboveButNotUnderTheMouse", 1, 0, 2, 0, 0, 0, Other::Elsewhere, false}),
    testcases::ByWhat());

// Neither probe covers the other, so each gets the full sequence, a before b in the order they
// were added.
TEST_F(GuiTest, EntitiesOnOneLayerAndDepthBothTakeTheMouse) {
  Start();
  Journal journal;
  Add(new ProbeGui(&journal, "a"));
  Add(new ProbeGui(&journal, "b"));
  Frame();
  MoveTo(kInside, kInside);
  ButtonDown();
  ButtonUp();
  Frame();
  EXPECT_EQ(journal, (Journal{"over:a", "left-down:a", "left-up:a", "over:b", "left-down:b", "left-up:b"}));
}

// Showing the covering probe in the middle of a press journals out:a and loses that release, so
// the press stays. Hiding the cover again gives back over:a, and only the next real release ends
// the press.
TEST_F(GuiTest, CoveringTakesTheOverAndAReleaseWhileCoveredIsLost) {
  Start();
  Journal journal;
  Journal aboveJournal;
  ProbeGui* below = Add(new ProbeGui(&journal, "a"));
  ProbeGui* above = Add(new ProbeGui(&aboveJournal, "b"));
  above->SetLayer(2);
  above->Hide();
  Frame();
  MoveTo(kInside, kInside);
  ButtonDown();
  Frame();

  above->Show();
  ButtonUp();
  Frame();
  EXPECT_TRUE(below->IsLeftPressed());

  above->Hide();
  Frame();
  EXPECT_TRUE(below->IsLeftPressed()) << "only an up-event ends a press";
  ButtonUp();
  Frame();
  EXPECT_FALSE(below->IsLeftPressed());
  EXPECT_EQ(journal, (Journal{"over:a", "left-down:a", "out:a", "over:a", "left-up:a"}));
}

TEST_F(GuiTest, DeletedEntityLeavesTheListThatTheOthersWalk) {
  Start();
  Journal journal;
  ProbeGui* first = Add(new ProbeGui(&journal, "a"));
  ProbeGui* second = Add(new ProbeGui(&journal, "b"));
  Frame();
  second->Destroy();
  MoveTo(kInside, kInside);
  Frame();  // the manager deletes the second before it updates the first
  EXPECT_TRUE(first->IsOver());
  EXPECT_EQ(journal, Journal{"over:a"});
}

// ---- list box -------------------------------------------------------------

class RecordingListboxListener : public ROZOFramework::CListboxListener {
 public:
  // Records name:text for each selection the list box reports.
  void OnItemSelect(const std::string& name, const std::string& text) override {
    calls.push_back(name + ":" + text);
  }
  Journal calls;
};

// A list box 200 x 90 centred at (400, 300): its rows start at y = 255.
class ListboxTest : public GuiTest {
 protected:
  // The box spans x 300 to 500 and y 255 to 345.
  CListboxEntity* MakeListbox(std::initializer_list<const char*> rows) {
    CListboxEntity* box = Add(new CListboxEntity("PL", &listener));
    box->SetXY(400, 300);
    box->SetSize(200, 90);
    for (const char* row : rows) box->AddItem(row, 0);
    return box;
  }
  static constexpr int kTop = 255;
  RecordingListboxListener listener;
};

// Below kTop the rows occupy 0 to 30, 30 to 60 and 60 to 90; the third ends exactly at the box's
// bottom and is left out. x 305 lies in the selection bar but left of the centred letter.
TEST_F(ListboxTest, RowHeightComesFromTheMainFontAndA90HighBoxShowsTwoRowsOfThree) {
  Start();
  CListboxEntity* box = MakeListbox({"A", "A", "A"});
  ASSERT_FLOAT_EQ(box->GetRowHeight(), 30);
  box->SetSelectionColor(0xFFFF0000);
  Frame();

  box->SetSelected(1);
  Render();
  EXPECT_EQ(Pixel(305, kTop + 45), kRed) << "the bar of row 1";
  EXPECT_EQ(Pixel(305, kTop + 15), kBlack);
  EXPECT_EQ(Pixel(400, kTop + 15), kWhite) << "the letter of row 0";

  box->SetSelected(2);
  Render();
  EXPECT_EQ(Pixel(305, kTop + 75), kBlack) << "row 2 would fit only flush, so it is not drawn";
  EXPECT_EQ(Pixel(400, kTop + 50), kWhite) << "the letter of row 1, 4 pixels above its row";
  EXPECT_EQ(Pixel(400, kTop + 80), kBlack) << "no letter of row 2";
}

// Thirty letters are 240 wide in the 200 wide box (x 300 to 500): that row
// is drawn at 200 / 240 of the size, its letters 25 high about the middle
// line of the full-size ones; a row that fits keeps the font's size.
TEST_F(ListboxTest, ARowWiderThanTheBoxIsDrawnSmallerToFitAcrossIt) {
  Start();
  const std::string wide(30, 'A');
  MakeListbox({wide.c_str(), "A"});
  Frame();
  Render();
  EXPECT_EQ(Pixel(290, kTop + 10), kBlack) << "nothing left of the box";
  EXPECT_EQ(Pixel(510, kTop + 10), kBlack) << "nothing right of the box";
  EXPECT_EQ(Pixel(303, kTop + 10), kWhite) << "the first letter at the box's left edge";
  EXPECT_EQ(Pixel(497, kTop + 10), kWhite) << "the last letter at its right edge";
  EXPECT_EQ(Pixel(400, kTop - 3), kBlack) << "the smaller letters start lower";
  EXPECT_EQ(Pixel(400, kTop + 25), kBlack) << "and end higher";
  EXPECT_EQ(Pixel(400, kTop + 30 + 25), kWhite) << "the row that fits, full size";
}

// There are two entries, one for each press. The release that selects row 0 reports nothing, and
// the press at kTop + 75, below the second row, is reported even though the selection stays 0.
TEST_F(ListboxTest, PressSelectsTheRowUnderTheMouseAndEveryPressIsReported) {
  Start();
  CListboxEntity* box = MakeListbox({"A", "B"});
  Frame();

  MoveTo(400, kTop + 45);
  ButtonDown();
  Frame();
  EXPECT_EQ(box->GetSelected(), 1);

  MoveTo(400, kTop + 5);
  ButtonUp();
  Frame();
  EXPECT_EQ(box->GetSelected(), 0) << "the release selects too";

  MoveTo(400, kTop + 75);
  ButtonDown();
  Frame();
  EXPECT_EQ(box->GetSelected(), 0) << "below the last row";
  EXPECT_EQ(listener.calls, (Journal{"PL:11111", "PL:11111"}));
}

// The empty text adds no row, leaving A, B, C and D with C (index 2) selected. Removing row 0
// moves D to index 2 while the selected index stays 2. Indices -1 and 3 are out of range and
// remove nothing, and removing the selected index clears the selection to -1.
TEST_F(ListboxTest, RemovingARowClearsItsSelectionButDoesNotShiftALaterOne) {
  Start();
  CListboxEntity* box = MakeListbox({"A", "B", "", "C", "D"});
  ASSERT_EQ(box->GetItemCount(), 4) << "an empty text adds no row";
  box->SetSelected(2);

  box->RemoveItem(0);
  EXPECT_EQ(box->GetSelected(), 2);
  EXPECT_EQ(box->GetItemText(2), "D");

  box->RemoveItem(-1);
  box->RemoveItem(3);
  EXPECT_EQ(box->GetItemCount(), 3);
  EXPECT_EQ(box->GetSelected(), 2);

  box->RemoveItem(2);
  EXPECT_EQ(box->GetSelected(), -1);
  EXPECT_EQ(box->GetItemCount(), 2);
}

// With rows 15 high, kTop + 20 falls in row 1, which spans 15 to 30.
TEST_F(ListboxTest, WithoutTheMainFontRowsAreFifteenHighAndOnlyTheBarIsDrawn) {
  Start(kWithoutMainFont);
  CListboxEntity* box = MakeListbox({"A", "B"});
  EXPECT_FLOAT_EQ(box->GetRowHeight(), 15);
  box->SetSelectionColor(0xFFFF0000);
  Frame();

  MoveTo(400, kTop + 20);
  ButtonDown();
  Frame();
  EXPECT_EQ(box->GetSelected(), 1);
  Render();
  EXPECT_EQ(Pixel(305, kTop + 20), kRed);
  EXPECT_EQ(Pixel(400, kTop + 5), kBlack) << "no text without a font";
}

// ---- window ----------------------------------------------------------------

TEST_F(GuiTest, DraggedWindowFollowsTheGrabPointButNeverLeavesTheScreen) {
  // The grab offset is kept. The press is 20 left of and 10 above the centre, so moving to (520,
  // 410) puts the centre at (540, 420) and the rectangle's left edge at 540 - 50 = 490. A move
  // that would put the centre past the 800 wide screen is refused outright, leaving x at 540
  // rather than moving it to the edge.
  Start();
  CWindowEntity* window = Add(new CWindowEntity());
  window->SetXY(400, 300);
  window->SetSize(100, 50);
  Frame();

  MoveTo(380, 290);  // 20 left of and 10 above the centre
  ButtonDown();
  Frame();
  ASSERT_TRUE(window->IsDragging());
  MoveTo(520, 410);
  Frame();
  EXPECT_FLOAT_EQ(window->GetX(), 540);
  EXPECT_FLOAT_EQ(window->GetY(), 420);
  EXPECT_FLOAT_EQ(window->GetRect().x1, 490);

  MoveTo(790, 410);  // the centre would be at x = 810, off the 800 wide screen
  Frame();
  EXPECT_FLOAT_EQ(window->GetX(), 540);

  // After the release, mouse moves no longer drag the window.
  ButtonUp();
  Frame();
  MoveTo(600, 400);
  Frame();
  EXPECT_FALSE(window->IsDragging());
  EXPECT_FLOAT_EQ(window->GetX(), 540);
}

// ---- button ----------------------------------------------------------------

class RecordingButtonListener : public ROZOFramework::CButtonListener {
 public:
  void OnButtonPress(const std::string& name) override { calls.push_back("press:" + name); }
  void OnButtonRelease(const std::string& name) override { calls.push_back("release:" + name); }
  void OnButtonEnter(const std::string& name) override { calls.push_back("enter:" + name); }
  void OnButtonLeave(const std::string& name) override { calls.push_back("leave:" + name); }
  Journal calls;
};

// A button 50 x 40 centred at (200, 200).
class ButtonTest : public GuiTest {
 protected:
  // Runs one frame so the button is admitted before the test posts any input.
  CButtonEntity* MakeButton(ROZOFramework::CButtonListener* to) {
    CButtonEntity* button = Add(new CButtonEntity("OK", to));
    button->SetXY(200, 200);
    button->SetSize(50, 40);
    Frame();
    return button;
  }
  RecordingButtonListener listener;
};

// Each call comes in the frame of its cause: enter on the move, then press, release, and leave
// when the mouse moves away.
TEST_F(ButtonTest, MouseEventsReachTheListenerWithTheButtonsName) {
  Start();
  CButtonEntity* button = MakeButton(&listener);
  MoveTo(200, 200);
  Frame();
  ButtonDown();
  Frame();
  EXPECT_TRUE(button->IsPressed());
  ButtonUp();
  Frame();
  EXPECT_FALSE(button->IsPressed());
  MoveTo(10, 10);
  Frame();
  EXPECT_EQ(listener.calls, (Journal{"enter:OK", "press:OK", "release:OK", "leave:OK"}));
}

// A key held across frames keeps the button pressed, and a down and up within one frame still
// reports both a press and a release.
TEST_F(ButtonTest, HotKeyPressIsReleasedWhenTheKeyComesUp) {
  Start();
  CButtonEntity* button = MakeButton(&listener);
  button->SetHotKey(kEnter);

  KeyDown(kEnter);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  Frame();
  EXPECT_TRUE(button->IsPressed()) << "held";
  KeyUp(kEnter);
  Frame();
  EXPECT_FALSE(button->IsPressed());

  KeyDown(kEnter);
  KeyUp(kEnter);
  Frame();
  EXPECT_FALSE(button->IsPressed()) << "a tap within one frame";
  EXPECT_EQ(listener.calls, (Journal{"press:OK", "release:OK", "press:OK", "release:OK"}));
}

// A null listener is accepted, and the press still changes the button's state.
TEST_F(ButtonTest, ButtonWithoutAListenerStillPresses) {
  Start();
  CButtonEntity* button = MakeButton(nullptr);
  MoveTo(200, 200);
  ButtonDown();
  Frame();
  EXPECT_TRUE(button->IsPressed());
}

// OkCaption maps to "A" in lang.txt, a white block 8 wide and 30 high. (200, 200) lies inside it
// and (200, 220) lies below it.
TEST_F(ButtonTest, CaptionComesFromTheTextTableAndAMissingKeyDrawsNone) {
  Start();
  CButtonEntity* button = MakeButton(&listener);
  button->SetCaptionKey("OkCaption");
  Render();
  EXPECT_EQ(Pixel(200, 200), kWhite) << "the letter, centred and raised by half its height";
  EXPECT_EQ(Pixel(200, 220), kBlack);

  button->SetCaptionKey("NoSuchKey");
  Render();
  EXPECT_EQ(Pixel(200, 200), kBlack);
}

}  // namespace
}  // namespace frameworktest
