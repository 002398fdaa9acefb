/*
 * Builds a push button either from sprite names or from an XML element, with a caption text entity
 * attached as a child. Each press, release, enter and leave goes to the listener under the
 * button's name before the control's own handling. The Stop and Go pair pauses and resumes the
 * button. Render picks the down, over or up sprite from the pressed, enabled and over flags, then
 * shades and fades it. HitTest maps the mouse point into the sprite's local space and asks whether
 * that pixel is opaque.
 */
#include "Entities/button_ex_entity.h"

#include <cmath>
#include <cstdlib>

#include "App/localized_strings.h"
#include "Entities/text_entity.h"
#include "engine/kite.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/gui_listeners.h"
#include "framework/sprite_pixel.h"

using ROZOFramework::XMLDocument;

namespace {

constexpr float kButtonZ = 1.0f;
constexpr float kCaptionZ = 1.0f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Decimal text; a value ending in "d" is in degrees and read as radians.
// Text that is no number reads as 0.
float ElementNumber(const std::string& text) {
  // strtof stops at the first character it cannot read, so "90d" gives 90, which becomes about
  // 1.5708 radians, "1.5" gives 1.5, and "abc" gives 0.
  const float value = std::strtof(text.c_str(), nullptr);
  if (!text.empty() && text.back() == 'd') return value * kRadiansPerDegree;
  return value;
}

// The attribute's value, or null when the element lacks it.
const std::string* Attribute(const XMLDocument::XMLElement& element, const std::string& name) {
  auto attribute = element.GetAttribute(name);
  return attribute ? &attribute->GetValue() : nullptr;
}

// A missing attribute reads as 0, so a rect child lacking "w" gets width 0.
float NumberAttribute(const XMLDocument::XMLElement& element, const std::string& name) {
  const std::string* value = Attribute(element, name);
  return value ? ElementNumber(*value) : 0.0f;
}

std::uint32_t ShadeColor(std::uint32_t shade, std::uint32_t alpha) {
  // Alpha goes in the top byte and the same shade in red, green and blue: shade 0xA5 with alpha
  // 0x80 gives 0x80A5A5A5.
  return (alpha << 24) | (shade << 16) | (shade << 8) | shade;
}

}  // namespace

CButtonExEntity::CButtonExEntity(const std::string& upSprite, const std::string& overSprite,
                                 const std::string& downSprite, const std::string& name,
                                 ROZOFramework::CButtonListener* listener)
    : m_listener(listener) {
  // The caption must exist before any setting below, since the caption reading in ReadElement
  // writes to it.
  Initialise();
  SetName(name);
  SetXY(0, 0);
  SetZ(kButtonZ);
  if (!upSprite.empty()) SetSpriteUp(upSprite);
  if (!overSprite.empty()) SetSpriteOver(overSprite);
  if (!downSprite.empty()) SetSpriteDown(downSprite);
  // Without a current entity manager the button is not registered anywhere.
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->AddEntity(this);
}

CButtonExEntity::CButtonExEntity(const XMLDocument::XMLElement& element, ROZOFramework::CButtonListener* listener)
    : m_listener(listener) {
  Initialise();
  SetXY(0, 0);
  SetZ(kButtonZ);
  ReadElement(element);
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->AddEntity(this);
}

void CButtonExEntity::Initialise() {
  m_caption = new CTextEntity("", nullptr);
  m_caption->AttachTo(this);
  m_caption->SetXY(0, 0);
  m_caption->SetZ(kCaptionZ);
}

// The caption leaves the render list before it goes.
CButtonExEntity::~CButtonExEntity() {
  m_caption->SetVisible(false);
  delete m_caption;
}

void CButtonExEntity::ReadElement(const XMLDocument::XMLElement& element) {
  // Attributes are applied in document order, so a repeated attribute wins with its last value.
  for (const auto& attribute : element.GetAttributesRef()) {
    const std::string& name = attribute->GetName();
    const std::string& value = attribute->GetValue();
    if (name == "sprite_up") {
      SetSpriteUp(value);
    } else if (name == "sprite_over") {
      SetSpriteOver(value);
    } else if (name == "sprite_down") {
      SetSpriteDown(value);
    } else if (name == "message") {
      SetName(value);
    } else if (name == "x") {
      SetX(ElementNumber(value));
    } else if (name == "y") {
      SetY(ElementNumber(value));
    } else if (name == "z") {
      SetZ(ElementNumber(value));
    }
  }
  // Each "rect" child calls SetRect again, so the last one decides the rect; other child names are
  // ignored.
  for (const auto& child : element.GetElementsRef()) {
    if (child->GetName() == "rect") {
      SetRect(NumberAttribute(*child, "x"), NumberAttribute(*child, "y"), NumberAttribute(*child, "w"),
              NumberAttribute(*child, "h"));
    } else if (child->GetName() == "caption") {
      ReadCaption(*child);
    }
  }
}

void CButtonExEntity::ReadCaption(const XMLDocument::XMLElement& element) {
  for (const auto& attribute : element.GetAttributesRef()) {
    const std::string& name = attribute->GetName();
    const std::string& value = attribute->GetValue();
    if (name == "text_alias") {
      // An empty alias leaves the caption's text as it was; a non-empty one is shown through the
      // localized string table.
      if (!value.empty()) m_caption->SetText(CLocalizedStrings::GetInstance()->GetString(value));
    } else if (name == "font") {
      m_caption->SetFont(value);
    } else if (name == "x") {
      m_caption->SetX(ElementNumber(value));
    } else if (name == "y") {
      m_caption->SetY(ElementNumber(value));
    } else if (name == "z") {
      m_caption->SetZ(ElementNumber(value));
    }
  }
}

kiteSprite* CButtonExEntity::FindSprite(const std::string& name) const {
  // With no owner, or an owner without a resource manager, every lookup gives null.
  kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr;
  return resources ? resources->GetSprite(name.c_str()) : nullptr;
}

void CButtonExEntity::Update(float dt) {
  if (IsPaused()) return;
  CGUIControl::Update(dt);
  // A non-zero hot key acts like a mouse press when the key goes down.
  if (m_hotKey != 0 && KeyWentDown(m_hotKey)) OnMouseButton(true);
}

void CButtonExEntity::OnMouseOver(bool over) {
  if (IsPaused()) return;
  m_over = over;
  if (ROZOFramework::CButtonListener* listener = m_listener.Get()) {
    if (over) {
      listener->OnButtonEnter(GetName());
    } else {
      listener->OnButtonLeave(GetName());
    }
  }
  m_caption->OnMouseOver(over);
}

// The listener hears of the press before any action, and of the release
// whether or not it completes a click.
void CButtonExEntity::OnMouseButton(bool down) {
  if (IsPaused()) return;
  // The flag is set before the listener hears, so a listener that asks IsPressed sees the new
  // state.
  m_pressed = down;
  if (ROZOFramework::CButtonListener* listener = m_listener.Get()) {
    if (down) {
      listener->OnButtonPress(GetName());
    } else {
      listener->OnButtonRelease(GetName());
    }
  }
  CGUIControl::OnMouseButton(down);
}

void CButtonExEntity::Stop() {
  // The leave is sent before m_paused is set, because OnMouseOver returns at once on a paused
  // button and the leave would otherwise be lost.
  OnMouseOver(false);
  m_paused = true;
}

void CButtonExEntity::Go() {
  m_paused = false;
  // Clearing the press stops a press cut short by Stop from keeping the down sprite after
  // resuming.
  m_pressed = false;
}

void CButtonExEntity::Render() {
  // Nothing is drawn unless all three sprites were found.
  if (!m_upSprite || !m_overSprite || !m_downSprite) return;
  float extraScale = 1.0f;
  // A disabled button always shows its down sprite, and only the over state gets the extra
  // mouse-over scale.
  if (m_pressed || !IsEnabled()) {
    m_currentSprite = m_downSprite;
  } else if (m_over) {
    m_currentSprite = m_overSprite;
    extraScale = m_mouseOverScale;
  } else {
    m_currentSprite = m_upSprite;
  }
  // Opacity 0.5 gives 127, because the cast truncates 127.5.
  const auto alpha = static_cast<std::uint32_t>(GetScrOpacity() * 255.0f);
  m_currentSprite->SetColor(ShadeColor(IsEnabled() ? 0xFF : kDisabledShade, alpha));
  const ScreenTransform screen = GetScrTransform();
  m_currentSprite->RenderEx(screen.x, screen.y, screen.angle, screen.scaleX * extraScale,
                            screen.scaleY * extraScale);
}

bool CButtonExEntity::HitTest(float x, float y) {
  // The over sprite is tested even while the up or down sprite is shown, so the hit area does not
  // change with the state.
  const kiteSprite* sprite = m_overSprite ? m_overSprite : m_currentSprite;
  if (!sprite) return CGUIControl::HitTest(x, y);
  const ScreenTransform screen = GetScrTransform();
  // A button shrunk to nothing (an effector growing it from 0) covers no
  // pixel; dividing by its scale would read the sprite at infinity.
  if (!std::isnormal(screen.scaleX) || !std::isnormal(screen.scaleY)) return false;
  const float dx = x - screen.x;
  const float dy = y - screen.y;
  const float c = std::cos(-screen.angle);
  const float s = std::sin(-screen.angle);
  // The inverse of the render transform is applied: rotate by the negative angle, then divide by
  // the scale. For a button at (100, 50) with angle 0 and scale 2, the point (110, 60) maps to
  // local (5, 5).
  const float localX = (dx * c - dy * s) / screen.scaleX;
  const float localY = (dx * s + dy * c) / screen.scaleY;
  return ROZOFramework::IsSpritePixelOpaque(sprite, localX, localY);
}

void CButtonExEntity::SetTitle(const std::string& text) { m_caption->SetText(text); }
std::string CButtonExEntity::GetTitle() const { return m_caption->GetText(); }

void CButtonExEntity::DestroyChildren() {
  // This relies on Detach taking the child out of m_children; each pass handles the current last
  // child.
  while (!m_children.empty()) {
    ROZOFramework::CEntity* child = m_children.back();
    child->Destroy();
    child->Detach();
  }
}
