/*
 * Lays out and draws the tutorial popup. The constructor places the window once with
 * ChooseHintWindowPosition, builds the window, OK button and text as entities handed to the entity
 * manager, and cuts the arrow's head and shaft sprites from one texture, which the screen keeps
 * itself. Every Render recomputes each arrow with ArrowFromWindowTo from the window's current
 * screen position, so the arrows follow the window and fade with the screen's opacity. A press
 * reaches ButtonPress whether it comes through the button listener or the screen.
 */
#include "Screens/Level/tutorial_popup.h"

#include <cmath>
#include <cstdint>

#include "App/localized_strings.h"
#include "App/resource_manager.h"
#include "Entities/entity_ownership.h"
#include "Entities/text_entity.h"
#include "Screens/question_listener.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/audio_manager.h"
#include "framework/button_entity.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/window_entity.h"

using ROZOFramework::CButtonEntity;
using ROZOFramework::CWindowEntity;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Checked in this order: a later candidate replaces the chosen one only with a strictly larger
// sum, so ties and an all-zero result keep the earlier one, and in the end the first.
const kiteVector kWindowCandidates[] = {{400, 300}, {200, 150}, {600, 150}, {200, 450}, {600, 450}};

constexpr const char* kWindowSprite = "Window04";
constexpr float kWindowZ = 0.6f;

constexpr const char* kOkName = "OK";
constexpr const char* kButtonTexture = "ButtonYes";
constexpr float kButtonStateWidth = 67, kButtonStateHeight = 58;
constexpr float kButtonX = 0, kButtonY = 75;
constexpr float kButtonZ = 1.0f;
constexpr float kButtonWidth = 51, kButtonHeight = 44;
constexpr int kEnterKey = 13;

// The arrow's picture: the shaft at x 0 to 36, the head at x 36 to 64, both
// 32 high; the head's tip is the middle of its right edge.
constexpr const char* kArrowTexture = "TutorialArrow";
constexpr float kArrowHeight = 32;
constexpr float kShaftWidth = 36;
constexpr float kHeadWidth = 28;
constexpr float kArrowStartDistance = 100;

constexpr const char* kTextFont = "data/Font/default14.fnt";
constexpr float kTextWidth = 300, kTextHeight = 280;
constexpr float kTextX = -150, kTextY = -100;

constexpr const char* kPressSound = "OnButtonPress";
constexpr const char* kOverSound = "MouseOver";
constexpr const char* kShownAnswer = "TutorialShown";

// A real target exactly at the origin therefore counts as absent and gets no arrow.
bool IsNoTarget(const kiteVector& target) { return target.x == 0 && target.y == 0; }

// Squared distance in single precision, truncated toward zero. Wide enough
// that no screen point overflows it.
std::int64_t SquaredDistance(const kiteVector& a, const kiteVector& b, std::int64_t plus = 0) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  // The sum so far is added back as a float before the one truncation; e.g. (100, 100) to (400,
  // 300) is 90000 + 40000 = 130000.
  return static_cast<std::int64_t>(dx * dx + dy * dy + static_cast<float>(plus));
}

void PlayOnce(ROZOFramework::CEngine* engine, const char* sound) {
  if (engine && engine->GetAudioManager()) engine->GetAudioManager()->PlaySound(sound, false);
}

}  // namespace

kiteVector ChooseHintWindowPosition(const kiteVector& target1, const kiteVector& target2) {
  kiteVector chosen = kWindowCandidates[0];
  // Example with target 1 at (100, 100) and no target 2: the sums are 130000, 12500, 252500,
  // 132500 and 372500, so (600, 450) wins.
  std::int64_t farthest = 0;
  for (const kiteVector& candidate : kWindowCandidates) {
    std::int64_t d = SquaredDistance(target1, candidate);
    if (!IsNoTarget(target2)) d = SquaredDistance(target2, candidate, d);
    if (d > farthest) {
      farthest = d;
      chosen = candidate;
    }
  }
  return chosen;
}

HintArrow ArrowFromWindowTo(const kiteVector& window, const kiteVector& target) {
  float dx = target.x - window.x;
  float dy = target.y - window.y;
  // With dy at 0, dx / dy would be infinite or, with dx also 0, NaN; the nudges keep theta finite,
  // near plus or minus pi/2 for a sideways arrow.
  if (dx == 0) dx = 0.0001f;
  if (dy == 0) dy = 0.0001f;
  // atan gives theta, the angle from the y axis toward x, only within (-pi/2, pi/2); the branch on
  // target.y below restores the half-plane it loses.
  const float theta = std::atan(dx / dy);

  HintArrow arrow;
  // Example: window (400, 300), target (400, 100): theta is about 0, the start is (400, 200) and
  // the rotation is -pi/2, pointing toward -y.
  if (target.y < window.y) {
    arrow.start = kiteVector(window.x - kArrowStartDistance * std::sin(theta),
                             window.y - kArrowStartDistance * std::cos(theta));
    arrow.rotation = -(theta + kPi / 2);
  } else {
    arrow.start = kiteVector(window.x + kArrowStartDistance * std::sin(theta),
                             window.y + kArrowStartDistance * std::cos(theta));
    arrow.rotation = kPi / 2 - theta;
  }
  // The head is 28 px long, so its back lies 28 px behind the tip along the rotation. In the
  // example above, back is (400, 128) and shaftLength is 100 - 28 = 72.
  const kiteVector back(target.x - kHeadWidth * std::cos(arrow.rotation),
                        target.y - kHeadWidth * std::sin(arrow.rotation));
  const kiteVector toTarget = target - arrow.start;
  arrow.shaftLength = toTarget.Length() - kHeadWidth;
  // The start, the head's back and the target lie on one line. The target
  // lies between the other two when the start is beyond it (a target close
  // to the window): they are then on opposite sides of it. Comparing along
  // the line rather than coordinate by coordinate keeps an arrow that runs
  // straight down or across from losing its shaft to rounding, where the
  // three x (or y) values differ only in their last bits.
  const kiteVector toStart = arrow.start - target;
  const kiteVector toBack = back - target;
  // Example: target (400, 250) with the same window: start (400, 200), back (400, 278), toStart
  // (0, -50), toBack (0, 28). The dot product is negative, so there is no shaft, even though
  // shaftLength is 22.
  const bool targetBetween = toStart.Dot(&toBack) < 0;
  arrow.drawShaft = arrow.shaftLength > 0 && !targetBetween;
  return arrow;
}

CHintScreen::CHintScreen(const std::string& name, CQuestionListener* listener, const kiteVector& target1,
                         const kiteVector& target2)
    : CScreenEx(name), m_target1(target1), m_target2(target2), m_listener(listener) {
  const kiteVector position = ChooseHintWindowPosition(target1, target2);

  m_window = new CWindowEntity();
  m_window->SetSprite(kWindowSprite);
  m_window->AttachTo(this);
  m_window->SetXY(position.x, position.y);
  m_window->SetZ(kWindowZ);
  GiveToEntityManager(m_window);

  m_okButton = new CButtonEntity(kOkName, this);
  m_okButton->AttachTo(m_window);
  m_okButton->SetSprites(kButtonTexture, 0, 0, kButtonStateWidth, kButtonStateHeight);
  m_okButton->SetXY(kButtonX, kButtonY);
  m_okButton->SetZ(kButtonZ);
  m_okButton->SetSize(kButtonWidth, kButtonHeight);
  m_okButton->SetHotKey(kEnterKey);
  GiveToEntityManager(m_okButton);

  // Without an engine the texture is 0, but both sprites are still made, so DrawArrowTo never
  // finds them null.
  ROZOFramework::CEngine* engine = GetOwner();
  kiteResourceManager* resources = engine ? engine->GetResourceManager() : nullptr;
  const kiteTexture arrow = resources ? resources->GetTexture(kArrowTexture) : 0;
  m_arrowHead = std::make_unique<kiteSprite>(arrow, kShaftWidth, 0, kHeadWidth, kArrowHeight);
  // The hot spots sit at the head's tip and at the shaft's left middle. Drawing at the target puts
  // the tip on it, and rotation turns around the tip; the shaft runs from the start.
  m_arrowHead->SetHotSpot(kHeadWidth, kArrowHeight / 2);
  m_arrowShaft = std::make_unique<kiteSprite>(arrow, 0, 0, kShaftWidth, kArrowHeight);
  m_arrowShaft->SetHotSpot(0, kArrowHeight / 2);

  m_text = new CTextEntity("", nullptr);
  m_text->SetBorderSize(kTextWidth, kTextHeight);
  m_text->AttachTo(m_window);
  m_text->SetFontHolder(CResourceManager::GetInstance()->GetFont(kTextFont, true));
  m_text->SetXY(kTextX, kTextY);
  GiveToEntityManager(m_text);

  // The arrows take their alpha from the screen's opacity, so they fade in together with the
  // window.
  SetOpacity(0);
  Show();
}

CHintScreen::~CHintScreen() = default;

void CHintScreen::Render() {
  if (!IsNoTarget(m_target1)) DrawArrowTo(m_target1);
  if (!IsNoTarget(m_target2)) DrawArrowTo(m_target2);
}

void CHintScreen::DrawArrowTo(const kiteVector& target) {
  // Read every frame, so arrows track a moving window rather than the place chosen at
  // construction.
  const HintArrow arrow = ArrowFromWindowTo(kiteVector(m_window->GetScrX(), m_window->GetScrY()), target);
  const auto alpha = static_cast<std::uint32_t>(GetScrOpacity() * 255);
  // Example: opacity 0.5 gives alpha 127, truncated, so the colour is 0x7FFFFFFF; white keeps the
  // texture's own colours.
  const std::uint32_t color = (alpha << 24) | 0x00FFFFFFu;
  if (arrow.drawShaft) {
    m_arrowShaft->SetColor(color);
    // The 36 px shaft image is stretched along x: a shaftLength of 72 gives a scale of 2.
    m_arrowShaft->RenderEx(arrow.start.x, arrow.start.y, arrow.rotation, arrow.shaftLength / kShaftWidth, 1);
  }
  m_arrowHead->SetColor(color);
  // The head is drawn even when the shaft is left out.
  m_arrowHead->RenderEx(target.x, target.y, arrow.rotation, 1, 1);
}

void CHintScreen::OnFocusSet() { m_window->Go(); }

void CHintScreen::OnFocusReleased() { m_window->Stop(); }

void CHintScreen::ButtonPress(const std::string& name) {
  // The sound plays for any button name, before the name is checked.
  PlayOnce(GetOwner(), kPressSound);
  if (name != kOkName) return;
  if (m_listener) m_listener->OnAnswer(kShownAnswer, "");
  // The popup is only hidden; it is not destroyed.
  Hide();
  if (ROZOFramework::CEngine* engine = GetOwner()) engine->GetEntityManager()->ReleaseFocus(this);
}

void CHintScreen::SetText(const std::string& key) { m_text->SetText(CLocalizedStrings::GetInstance()->GetString(key)); }

void CHintScreen::OnButtonPress(const std::string& name) { ButtonPress(name); }

// Plays for every button the mouse enters; the name is not checked.
void CHintScreen::OnButtonEnter(const std::string& /*name*/) { PlayOnce(GetOwner(), kOverSound); }
