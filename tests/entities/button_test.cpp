// Buttons: their sprites, their hit area of opaque pixels, the listener's
// events and the action.
#include <gtest/gtest.h>

#include "Entities/button_ex_entity.h"
#include "Entities/text_entity.h"
#include "engine/kite_resource_manager.h"
#include "control_fixture.h"
#include "framework/xml_document.h"

namespace entitytest {
namespace {

using ROZOFramework::XMLDocument;

// Masks off alpha, so pixel checks compare the colour only.
constexpr std::uint32_t kRgb = 0xFFFFFF;

// The fixture's button sprites are 40 x 20 about their centre, with a
// transparent 10 x 10 top-left corner; at (100, 100) they span 80..120 and
// 90..110, the corner 80..89 and 90..99.
class ButtonTest : public ControlTest {
 protected:
  // The Step lets the manager admit the button before any mouse input reaches it.
  CButtonExEntity* MakeButton() {
    auto* button = new CButtonExEntity("BtnUp", "BtnOver", "BtnDown", "ok", &listener_);
    button->SetXY(100, 100);
    button->SetAction(new JournalHandler(&journal_, "fire"));
    Step();
    return button;
  }
  JournalListener listener_{&journal_};
};

// (110, 105) is opaque. The listener sees enter, press and release in that order, then the action
// fires once, and the "Click" sound plays click.wav once.
TEST_F(ButtonTest, AClickOnAnOpaquePixelTellsTheListenerAndFiresOnce) {
  CButtonExEntity* button = MakeButton();
  button->SetActionSound("Click");
  ClickAt(110, 105);
  EXPECT_EQ(journal_, (Journal{"enter:ok", "press:ok", "release:ok", "fire:ok"}));
  EXPECT_EQ(SoundPlays("click.wav"), 1);
}

// Dragged off while pressed: leave comes before release and nothing fires.
TEST_F(ButtonTest, APressDraggedOffIsReleasedWithoutAnAction) {
  MakeButton();
  MoveMouse(110, 105);
  PressMouse();
  Step();
  MoveMouse(300, 300);
  ReleaseMouse();
  Step();
  EXPECT_EQ(journal_, (Journal{"enter:ok", "press:ok", "leave:ok", "release:ok"}));
}

TEST_F(ButtonTest, TheTransparentCornerIsNotPartOfTheButton) {
  CButtonExEntity* button = MakeButton();
  // (85, 95) lies inside the transparent corner (80..89, 90..99), so there is no enter and no
  // event.
  MoveMouse(85, 95);
  Step();
  EXPECT_FALSE(button->IsOver());
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(button->HitTest(85, 105)) << "opaque, below the corner";
  // x = 121 is past the sprite's right edge at 120.
  EXPECT_FALSE(button->HitTest(121, 100)) << "beyond the sprite";
}

// Disabled: the listener still gets all three events, but the action does not fire.
TEST_F(ButtonTest, ADisabledButtonStillReportsItsEventsButFiresNothing) {
  CButtonExEntity* button = MakeButton();
  button->SetEnabled(false);
  ClickAt(110, 105);
  EXPECT_EQ(journal_, (Journal{"enter:ok", "press:ok", "release:ok"}));
}

// The hit test divides by the screen scale: a button grown from nothing by
// an effector must simply not be hit while its scale is 0.
TEST_F(ButtonTest, AButtonScaledToNothingIsNotHit) {
  CButtonExEntity* button = MakeButton();
  button->SetScaleX(0);
  // A scale of 0 on either axis gives no hit.
  EXPECT_FALSE(button->HitTest(100, 100));
  button->SetScaleX(1);
  button->SetScaleY(0);
  EXPECT_FALSE(button->HitTest(100, 100));
  button->SetScaleY(2);
  // At scale 2 the height is 40, spanning 80..120, so y = 115 is now inside.
  EXPECT_TRUE(button->HitTest(110, 115)) << "twice as high";
}

TEST_F(ButtonTest, TheSpriteShowsUpOverDownAndGrey) {
  CButtonExEntity* button = MakeButton();
  button->SetMouseOverScale(1.2f);
  Step();
  EXPECT_EQ(Pixel(110, 105) & kRgb, 0xFF0000u) << "up";
  // x = 122 is past the edge at 120 while the button is up.
  EXPECT_EQ(Pixel(122, 105) & kRgb, 0x000000u);
  MoveMouse(110, 105);
  Step();
  EXPECT_EQ(Pixel(110, 105) & kRgb, 0x00FF00u) << "over";
  // At scale 1.2 the width is 48, spanning 76..124, so x = 122 is now covered.
  EXPECT_EQ(Pixel(122, 105) & kRgb, 0x00FF00u) << "over, 20 % larger";
  PressMouse();
  Step();
  EXPECT_EQ(Pixel(110, 105) & kRgb, 0x0000FFu) << "down";
  ReleaseMouse();
  button->SetEnabled(false);
  Step();
  EXPECT_EQ(Pixel(110, 105) & kRgb, 0x0000A5u) << "grey down sprite";
}

// Stop while pressed reports a leave, and Go afterwards starts with no press held.
TEST_F(ButtonTest, StoppingReportsALeaveAndResumingForgetsThePress) {
  CButtonExEntity* button = MakeButton();
  MoveMouse(110, 105);
  PressMouse();
  Step();
  button->Stop();
  EXPECT_EQ(journal_.back(), "leave:ok");
  button->Go();
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonTest, TheTitleIsTheCaptionsLiteralTextUntilTheChildrenAreDestroyed) {
  CButtonExEntity* button = MakeButton();
  // "100% %s" comes back unchanged, so the title is not used as a format string.
  button->SetTitle("100% %s");
  EXPECT_EQ(button->GetCaption()->GetText(), "100% %s");
  EXPECT_EQ(button->GetCaption()->GetParent(), button);
  // After DestroyChildren, the title is still readable without the caption.
  button->DestroyChildren();
  EXPECT_TRUE(button->GetChildren().empty());
  EXPECT_EQ(button->GetTitle(), "100% %s");
}

TEST_F(ButtonTest, AnXmlButtonReadsItsSpritesPositionRectAndCaption) {
  XMLDocument::XMLElement element("button");
  element.AddAttribute("sprite_up", "BtnUp");
  element.AddAttribute("sprite_over", "BtnOver");
  element.AddAttribute("sprite_down", "BtnDown");
  element.AddAttribute("message", "YES");
  element.AddAttribute("x", "200");
  element.AddAttribute("y", "150");
  ROZOFramework::CountedRef<XMLDocument::XMLElement> rect(new XMLDocument::XMLElement("rect"));
  rect->AddAttribute("x", "5");
  rect->AddAttribute("h", "30");
  element.AddElement(rect);
  ROZOFramework::CountedRef<XMLDocument::XMLElement> caption(new XMLDocument::XMLElement("caption"));
  caption->AddAttribute("text_alias", "MISSING_KEY");
  caption->AddAttribute("y", "90d");
  element.AddElement(caption);

  // The message attribute becomes the name. The rect has no w, which reads as 0. A missing text
  // alias gives the "$ NO STRING $" marker followed by the key. A y of "90d" is read as degrees
  // and stored as radians: 90 × π / 180 = 1.5707963.
  auto* button = new CButtonExEntity(element, &listener_);
  EXPECT_EQ(button->GetName(), "YES");
  EXPECT_EQ(button->GetSpriteOver(), app_->GetResourceManager()->GetSprite("BtnOver"));
  EXPECT_FLOAT_EQ(button->GetX(), 200);
  EXPECT_FLOAT_EQ(button->GetRect().x, 5);
  EXPECT_FLOAT_EQ(button->GetRect().w, 0) << "a rect without w";
  EXPECT_FLOAT_EQ(button->GetRect().h, 30);
  EXPECT_EQ(button->GetTitle(), "$ NO STRING $MISSING_KEY");
  EXPECT_NEAR(button->GetCaption()->GetY(), 1.5707963f, 1e-6f) << "degrees read as radians";
}

}  // namespace
}  // namespace entitytest

namespace entitytest {
namespace {

// A screen-like listener: an entity the manager may delete while the
// button lives on.
class ListenerEntity : public ROZOFramework::CEntity, public JournalListener {
 public:
  // An entity that is also the button's listener, so the manager can delete it while the button
  // keeps using it.
  explicit ListenerEntity(Journal* journal) : JournalListener(journal) {}
};

TEST_F(ButtonTest, AListenerWhoseEntityWasDeletedIsDroppedAndTheButtonCarriesOn) {
  auto* listener = Add(new ListenerEntity(&journal_));
  auto* button = new CButtonExEntity("BtnUp", "BtnOver", "BtnDown", "ok", listener);
  button->SetXY(100, 100);
  button->SetAction(new JournalHandler(&journal_, "fire"));
  ClickAt(110, 105);
  EXPECT_EQ(journal_, (Journal{"enter:ok", "press:ok", "release:ok", "fire:ok"}));
  // After the listener entity is destroyed and two updates have run, a new click reaches only the
  // action. The button goes on without the listener and no error stops it.
  listener->Destroy();
  MoveMouse(300, 300);
  Step(2);
  journal_.clear();
  ClickAt(110, 105);
  EXPECT_EQ(journal_, (Journal{"fire:ok"}));
}

}  // namespace
}  // namespace entitytest
