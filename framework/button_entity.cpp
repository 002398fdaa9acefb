/*
 * Implements a push button on top of CGUIEntity. SetSprites cuts three equal frames from one
 * texture. Render picks one of them from the pressed flag and the hover state, then draws a
 * caption that it looks up through the owner engine's string manager. Mouse clicks and the hot key
 * both go through OnLeftButton, which sets the pressed flag and reports the press or release to
 * the listener by the button's name. Go clears any press still under way.
 */
#include "framework/button_entity.h"

#include <algorithm>
#include <cmath>

#include "engine/kite_font.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/engine.h"
#include "framework/entity_drawing.h"
#include "framework/gui_listeners.h"
#include "framework/string_manager.h"

namespace ROZOFramework {
namespace {

constexpr char kCaptionFont[] = "Main";
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
// A button that is not updated shows its caption faded.
constexpr std::uint32_t kDimmedWhite = 0x78FFFFFF;

// The hot spot is the frame's centre, so the sprite is centred on the button's screen position: a
// 64 x 32 frame gets hot spot (32, 16).
std::unique_ptr<kiteSprite> MakeStateSprite(kiteTexture texture, float x, float y, float w, float h) {
  auto sprite = std::make_unique<kiteSprite>(texture, x, y, w, h);
  sprite->SetHotSpot(w / 2, h / 2);
  return sprite;
}

}  // namespace

CButtonEntity::CButtonEntity(const std::string& name, CButtonListener* listener) : m_listener(listener) {
  SetName(name);
}

CButtonEntity::~CButtonEntity() = default;

void CButtonEntity::SetSprites(const std::string& textureName, float x, float y, float w, float h) {
  kiteResourceManager* resources = GetResources();
  // Without a resource manager the sprites are still built, with texture 0. After this call
  // CurrentSprite therefore never returns null.
  const kiteTexture texture = resources ? resources->GetTexture(textureName.c_str()) : 0;
  m_upSprite = MakeStateSprite(texture, x, y, w, h);
  // With y = 0 and h = 40, up covers rows 0 to 40, over covers 40 to 80 and down covers 80 to 120.
  m_overSprite = MakeStateSprite(texture, x, y + h, w, h);
  m_downSprite = MakeStateSprite(texture, x, y + 2 * h, w, h);
}

void CButtonEntity::OnMouseOver(bool over) {
  if (!m_listener) return;
  if (over)
    m_listener->OnButtonEnter(GetName());
  else
    m_listener->OnButtonLeave(GetName());
}

// The press is reported when the button goes down, whatever happens when it
// comes up.
void CButtonEntity::OnLeftButton(bool down) {
  // The flag is set before the listener check, so a button without a listener still shows its down
  // sprite.
  m_pressed = down;
  if (!m_listener) return;
  if (down)
    m_listener->OnButtonPress(GetName());
  else
    m_listener->OnButtonRelease(GetName());
}

// A hot-key press ends when the key comes up, as a mouse press ends when
// the button does; otherwise the button would stay pressed for good.
void CButtonEntity::Update(float dt) {
  CGUIEntity::Update(dt);
  Kite* kite = GetKite();
  if (!kite || m_hotKey == 0) return;
  // When Input_GetKey returns the hot key, the press is reported and m_hotKeyHeld waits for the
  // key-up. If both happen in one Update, the press and the release are reported in that order
  // within the same call.
  if (kite->Input_GetKey() == m_hotKey) {
    OnLeftButton(true);
    m_hotKeyHeld = true;
  }
  if (m_hotKeyHeld && kite->Input_KeyUp(m_hotKey)) {
    m_hotKeyHeld = false;
    OnLeftButton(false);
  }
}

void CButtonEntity::Go() {
  CGUIEntity::Go();
  // Clearing both flags keeps the down sprite from staying on screen. It also keeps a later key-up
  // from reporting a release for a press that Go already ended.
  m_pressed = false;
  m_hotKeyHeld = false;
}

kiteSprite* CButtonEntity::CurrentSprite() const {
  // The down sprite wins only when it exists; hover comes next. Before SetSprites the up sprite is
  // null, so nothing is drawn.
  if (m_pressed && m_downSprite) return m_downSprite.get();
  if (IsOver()) return m_overSprite.get();
  return m_upSprite.get();
}

void CButtonEntity::Render() {
  const ScreenTransform screen = GetScrTransform();
  if (kiteSprite* sprite = CurrentSprite()) {
    // GetScrOpacity multiplies the opacities up the chain: 0.5 under a parent at 0.5 gives 0.25.
    sprite->SetColor(FadedColor(m_color, GetScrOpacity()));
    sprite->RenderEx(screen.x, screen.y, 0, screen.scaleX, screen.scaleY);
  }
  const char* text = CaptionText();
  kiteResourceManager* resources = GetResources();
  kiteFont* font = resources ? resources->GetFont(kCaptionFont) : nullptr;
  if (text && font) RenderCaption(*font, text, screen);
}

const char* CButtonEntity::CaptionText() const {
  if (m_captionKey.empty() || !m_owner) return nullptr;
  const CStringManager* strings = m_owner->GetStringManager();
  return strings ? strings->GetString(m_captionKey.c_str()) : nullptr;
}

void CButtonEntity::RenderCaption(kiteFont& font, const char* text, const ScreenTransform& screen) {
  const float scale = font.GetScale();
  font.SetScale(std::max(screen.scaleX, screen.scaleY));  // as GetScrScale
  font.SetColor(FadedColor(m_updatable ? kOpaqueWhite : kDimmedWhite, GetScrOpacity()));
  // Moving up by half the font height, truncated, centres the text vertically: a height of 25
  // moves it up 12.
  const float y = screen.y - std::trunc(font.GetHeight() / 2) + m_captionOffsetY;
  font.Render(screen.x + m_captionOffsetX, y, KITETEXT_CENTER, text);
  // The font comes from the resource manager. Its scale is put back to the saved value and its
  // colour set to opaque white after drawing.
  font.SetScale(scale);
  font.SetColor(kOpaqueWhite);
}

}  // namespace ROZOFramework
