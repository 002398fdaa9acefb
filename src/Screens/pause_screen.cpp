#include "Screens/pause_screen.h"

#include <cstdint>

#include "App/localized_strings.h"
#include "App/resource_manager.h"
#include "engine/kite_font.h"
#include "framework/engine.h"
#include "Entities/entity_ownership.h"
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

// The font is shared through the cache, so its colour is put back after the
// red text.
void CPauseScreen::Render() {
  const CResourceManager::FontHandle font = CResourceManager::GetInstance()->GetFont(kFont, true);
  if (font.IsEmpty() || !font.GetValue()) return;
  kiteFont& drawing = *font.GetValue();
  const std::uint32_t previous = drawing.GetColor();
  const auto alpha = static_cast<std::uint32_t>(GetScrOpacity() * 255);
  drawing.SetColor((alpha << 24) | kTextRed);
  drawing.Render(kTextX, kTextY, KITETEXT_CENTER, CLocalizedStrings::GetInstance()->GetString(kTextKey).c_str());
  drawing.SetColor(previous);
}
