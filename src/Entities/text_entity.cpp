/*
 * Draws a label's string with a shared bitmap font, overriding the font's scale, tracking,
 * spacing, colour and blend mode for the draw and restoring them through a scoped keeper. Render
 * picks point text, which may be rotated through a view transform, or box text laid out in a width
 * and height. Optional clipping is applied around either and then reset to the full screen. The
 * mouse-over state swaps the current colour between normal and highlight. GetWidth measures under
 * the same keeper, so measuring leaves the font as it was.
 */
#include "Entities/text_entity.h"

#include <algorithm>

#include "engine/kite.h"
#include "engine/kite_font.h"
#include "framework/entity_drawing.h"

namespace {

// The font's settings that a label changes while it draws; put back
// afterwards, because the font object is shared by every label using it.
class FontSettingsKeeper {
 public:
  explicit FontSettingsKeeper(kiteFont& font)
      : m_font(font),
        m_scale(font.GetScale()),
        m_color(font.GetColor()),
        m_blend(font.GetBlendMode()),
        m_tracking(font.GetTracking()),
        m_spacing(font.GetSpacing()) {}
  // Restores on scope exit, so every path out of a draw or a measurement leaves the shared font as
  // it was found.
  ~FontSettingsKeeper() {
    m_font.SetBlendMode(m_blend);
    m_font.SetScale(m_scale);
    m_font.SetColor(m_color);
    m_font.SetTracking(m_tracking);
    m_font.SetSpacing(m_spacing);
  }
  FontSettingsKeeper(const FontSettingsKeeper&) = delete;
  FontSettingsKeeper& operator=(const FontSettingsKeeper&) = delete;

 private:
  kiteFont& m_font;
  float m_scale;
  std::uint32_t m_color;
  int m_blend;
  float m_tracking;
  float m_spacing;
};

// The line count is the newline count plus one: "a\nb" gives 2 and "" gives 1.
int LineCount(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

CTextEntity::CTextEntity(const std::string& name, ROZOFramework::CButtonListener* listener)
    : m_font(CResourceManager::GetInstance()->GetFont(kDefaultFont, true)), m_listener(listener) {
  SetName(name);
}

void CTextEntity::SetFont(const std::string& fileName) {
  SetFontHolder(CResourceManager::GetInstance()->GetFont(fileName, true));
}

void CTextEntity::SetFontHolder(const CResourceManager::FontHandle& font) {
  m_font = font;
  // An empty handle or a null font leaves the normal colour as it was.
  if (!m_font.IsEmpty() && m_font.GetValue()) m_normalColor = m_font.GetValue()->GetColor();
}

void CTextEntity::SetColor(std::uint32_t color) {
  m_normalColor = color;
  m_currentColor = color;
}

void CTextEntity::SetBorderSize(float w, float h) {
  m_boxWidth = w;
  m_boxHeight = h;
}

void CTextEntity::SetTracking(float tracking) {
  m_tracking = tracking;
  m_trackingSet = true;
}

void CTextEntity::SetSpacing(float spacing) {
  m_spacing = spacing;
  m_spacingSet = true;
}

void CTextEntity::EnableClipping(float x, float y, float w, float h) {
  float parentX = 0, parentY = 0;
  if (m_parent) m_parent->GetScrPosition(parentX, parentY);
  // The parent offset is added once, here. For example, clip x 10 under a parent at screen x 200
  // clips from 210.
  m_clip = {x + parentX, y + parentY, w, h};
  m_clipping = true;
}

void CTextEntity::OnMouseOver(bool over) {
  // A paused label keeps whichever colour it had.
  if (IsPaused()) return;
  m_currentColor = over ? m_highlightColor : m_normalColor;
}

kiteFont* CTextEntity::UsableFont() const {
  if (m_font.IsEmpty()) return nullptr;
  kiteFont* font = m_font.GetValue();
  // A font without a texture is treated as not loaded.
  return font && font->GetTexture() ? font : nullptr;
}

void CTextEntity::Render() {
  if (m_text.empty()) return;
  kiteFont* font = UsableFont();
  Kite* kite = GetKite();
  if (!font || !kite) return;
  {
    FontSettingsKeeper keeper(*font);
    font->SetScale(GetScrScale() * m_textScale);
    if (m_trackingSet) font->SetTracking(m_tracking);
    if (m_spacingSet) font->SetSpacing(m_spacing);
    font->SetColor(ROZOFramework::FadedColor(m_currentColor, GetScrOpacity()));
    font->SetBlendMode(m_blendMode);
    if (m_clipping) {
      kite->Gfx_SetClipping(static_cast<int>(m_clip.x), static_cast<int>(m_clip.y), static_cast<int>(m_clip.w),
                            static_cast<int>(m_clip.h));
    }
    if (HasBox()) {
      DrawBoxText(*font);
    } else {
      DrawPointText(*kite, *font);
    }
    if (m_clipping) kite->Gfx_SetClipping(0, 0, kScreenWidth, kScreenHeight);
  }
  // Clears any view transform DrawPointText set, so it does not carry over to later draws.
  kite->Gfx_SetTransform();
}

// Rotated labels are drawn about the origin under a view transform that
// turns them by the screen angle and moves them to the anchor.
void CTextEntity::DrawPointText(Kite& kite, kiteFont& font) {
  const ScreenTransform screen = GetScrTransform();
  float anchorX = screen.x;
  float anchorY = screen.y;
  if (screen.angle != 0) {
    kite.Gfx_SetTransform(0, 0, anchorX, anchorY, -screen.angle, 1, 1);
    anchorX = 0;
    anchorY = 0;
  }
  const float lineHeight = font.GetHeight() * font.GetScale();
  const bool middle = (m_alignment & KITETEXT_VERTMASK) == KITETEXT_MIDDLE;
  // Middle-aligned text moves its top up by half the height of all lines, other text by half of
  // one line. For example, line height 20 and 3 lines give top = anchorY - 30.
  const float top = anchorY - lineHeight * static_cast<float>(middle ? LineCount(m_text) : 1) / 2;
  font.Render(anchorX, top, m_alignment, m_text.c_str());
}

// Box text is never rotated.
void CTextEntity::DrawBoxText(kiteFont& font) {
  const ScreenTransform screen = GetScrTransform();
  const float width = m_boxWidth * screen.scaleX;
  const float height = m_boxHeight * screen.scaleY;
  // Centre alignment treats the screen x as the box's centre. The box size scales with the screen
  // scale on each axis.
  const float left = (m_alignment & KITETEXT_CENTER) ? screen.x - width / 2 : screen.x;
  const float top = screen.y - font.GetHeight() * font.GetScale() / 2;
  font.printfb(left, top, width, height, m_alignment, "%s", m_text.c_str());
}

float CTextEntity::GetWidth() {
  // The box width is returned unscaled, unlike the measured text width.
  if (HasBox()) return m_boxWidth;
  kiteFont* font = UsableFont();
  if (!font) return 0;
  FontSettingsKeeper keeper(*font);
  font->SetScale(GetScrScale());
  if (m_trackingSet) font->SetTracking(m_tracking);
  return font->GetStringWidth(m_text.c_str());
}
