#include "Screens/pause_screen.h"

#include <cstdint>

#include "App/localized_strings.h"
#include "Entities/entity_ownership.h"
#include "Screens/screen_font.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/gui_entity.h"
#include "framework/sprite_entity.h"

namespace {

constexpr float kScreenWidth = 1024;
constexpr float kScreenHeight = 768;
constexpr float kBackdropZ = -10;
constexpr std::uint32_t kBackdropColor = 0x99000000;
constexpr std::uint32_t kTextRed = 0x00FF0000;
constexpr float kTextX = 512;
constexpr float kTextY = 284;

// One untextured pixel stretched over the screen in a translucent colour.
class CBackdrop : public ROZOFramework::CSpriteEntity {
 public:
  explicit CBackdrop(std::uint32_t color) {
    SetTexture("");
    m_color = color;
  }
};

}  // namespace

CPauseScreen::CPauseScreen(CQuestionListener* listener) : CScreenEx(kName), m_listener(listener) {
  SetOpacity(0);

  auto* backdrop = new CBackdrop(kBackdropColor);
  backdrop->AttachTo(this);
  backdrop->SetZ(kBackdropZ);
  backdrop->SetScaleX(kScreenWidth);
  backdrop->OnScaleChanged();
  backdrop->SetScaleY(kScreenHeight);
  backdrop->OnScaleChanged();

  // Lies over every framework GUI entity beneath, so none of them sees the
  // mouse while the pause lasts.
  auto* clickCatcher = new ROZOFramework::CGUIEntity;
  clickCatcher->AttachTo(this);
  clickCatcher->SetRect(0, 0, kScreenWidth, kScreenHeight);

  GiveToEntityManager(backdrop);
  GiveToEntityManager(clickCatcher);
  ScreenShow();
  m_focusLost = false;
  // The level beneath freezes when it loses the focus; without this it
  // would play on under the overlay.
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->SetFocusTo(this);
}

void CPauseScreen::Update(float dt) {
  CScreenEx::Update(dt);
  Kite* kite = GetKite();
  if (!kite || kite->Input_GetKey() == 0 || m_focusLost) return;
  if (CQuestionListener* listener = m_listener.Get()) listener->OnAnswerYesNo(kQuestion, false);
  ScreenDestroy();
}

void CPauseScreen::OnFocusSet() {
  CScreenEx::OnFocusSet();
  m_focusLost = false;
}

void CPauseScreen::OnFocusReleased() {
  CScreenEx::OnFocusReleased();
  m_focusLost = true;
  ScreenDestroy();
}

void CPauseScreen::Render() {
  const std::string text = CLocalizedStrings::GetInstance()->GetString(kTextKey);
  DrawInFontColor(kFont, WithOpacity(kTextRed, GetScrOpacity()),
                  [&](kiteFont& font) { font.Render(kTextX, kTextY, KITETEXT_CENTER, text.c_str()); });
}
