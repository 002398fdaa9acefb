/*
 * Scrolls a fixed table of credit rows upward, each drawn at its own offset, scaled by the screen
 * scale, below a scroll position that Update lowers by speed times dt. The constructor sizes the
 * scrolling rectangle to the owner engine's screen, and SetRect puts the scroll position at the
 * rectangle's bottom edge. Render is what measures the list, so until it has run once the content
 * height stays -1 and Update neither wraps nor ends. Once the whole list has passed the top edge,
 * Update either jumps back to the bottom edge or calls the script function "CreditsFinished" and
 * stops.
 */
#include "Screens/credits_screen.h"

#include <cstddef>

#include "App/resource_manager.h"
#include "App/script_manager.h"
#include "engine/kite_font.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "Screens/screen_font.h"
#include "Screens/screen_sound.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"

namespace {

// The game is laid out for this screen when no engine says otherwise.
constexpr float kFallbackWidth = 1024.0f;
constexpr float kFallbackHeight = 768.0f;
// The pseudonym line is drawn smaller, one line of its own size below the
// name it belongs to.
constexpr float kPseudonymScale = 0.75f;
// The list ends this far below the closing notice.
constexpr float kSpaceBelowNotice = 120.0f;
// The alignment value handed to the font's Render for every text row.
constexpr int kAlignCentre = 2;

enum class RowKind { kLogo, kHeading, kName, kPseudonym };

// Rows are drawn in table order, and each offset is counted from the scroll position, so two rows
// may share an offset, as the pseudonym row does with the name before it.
struct CreditRow {
  float offset;  // below the reference line, in units of the screen scale
  RowKind kind;
  const char* text;  // the sprite's name for a logo
};

// The names are this game's own team; the closing notice is two lines.
constexpr CreditRow kRows[] = {
    {64, RowKind::kLogo, "TolvaneLogoMini"},
    {270, RowKind::kLogo, "QuillburyLogoCredits"},
    {420, RowKind::kHeading, "Producers"},
    {470, RowKind::kName, "MARTA OSTROVA"},
    {510, RowKind::kName, "EDWIN HALLORAN"},
    {550, RowKind::kName, "PIA LINDQVIST"},
    {690, RowKind::kHeading, "Project manager"},
    {745, RowKind::kName, "TOBIAS RENNARD"},
    {880, RowKind::kHeading, "Scenario"},
    {930, RowKind::kName, "ISOLDE MARCHETTI"},
    {970, RowKind::kName, "GRIGOR VELLAN"},
    {1110, RowKind::kHeading, "Game design"},
    {1160, RowKind::kName, "HANNA BROOKWELL"},
    {1300, RowKind::kHeading, "Programming"},
    {1350, RowKind::kName, "OSKAR DREVENTH"},
    {1390, RowKind::kName, "LENA FAIRHOLT"},
    {1430, RowKind::kName, "RUDI KASPERANE"},
    {1470, RowKind::kName, "MIRA OLDENCOTT"},
    {1510, RowKind::kName, "SILAS WENBERG"},
    {1550, RowKind::kName, "AGNETA PRUE"},
    {1690, RowKind::kHeading, "Lead artist"},
    {1745, RowKind::kName, "CORIN ASHBY"},
    {1880, RowKind::kHeading, "Artists"},
    {1930, RowKind::kName, "DALIA VORNESSE"},
    {1970, RowKind::kName, "FELIX TARRANT"},
    {2010, RowKind::kName, "NOOR HADLEIGH"},
    {2050, RowKind::kName, "BENNO KALLSTROM"},
    {2090, RowKind::kName, "YARA QUENBY"},
    {2090, RowKind::kPseudonym, "\n\"INKWREN\""},
    {2150, RowKind::kName, "ANSEL MORROW"},
    {2190, RowKind::kName, "BRISA TELLENDER"},
    {2230, RowKind::kName, "CASPAR ODDLEY"},
    {2270, RowKind::kName, "DORIT ESSANDER"},
    {2310, RowKind::kName, "EMRYS FALLOWAY"},
    {2350, RowKind::kName, "GRETA HUSKIN"},
    {2390, RowKind::kName, "IVO JARNFELT"},
    {2430, RowKind::kName, "JUNO KESTRELL"},
    {2470, RowKind::kName, "LORCAN MAYBRIDGE"},
    {2510, RowKind::kName, "NELL OSTERGAARD"},
    {2550, RowKind::kName, "PERRIN QUAYLE"},
    {2590, RowKind::kName, "RHEA SOLVANG"},
    {2630, RowKind::kName, "TEODOR UMBERFIELD"},
    {2770, RowKind::kHeading, "Quality Assurance"},
    {2820, RowKind::kName, "VESNA WILLOUGHBY"},
    {2860, RowKind::kName, "XAVER YELLAND"},
    {3000, RowKind::kHeading, "Music & Sound FX"},
    {3050, RowKind::kName, "Tolvane"},
    {3190, RowKind::kHeading, "Composer"},
    {3240, RowKind::kName, "ZOFIA ABERNETHY"},
    {3380, RowKind::kHeading, "Special thanks to"},
    {3430, RowKind::kName, "BARNABY CLOVERDALE"},
    {3470, RowKind::kName, "DELPHINE EVERSHOLT"},
    {3610, RowKind::kHeading, "Copyright 2024 Tolvane.\nAll rights reserved."},
};

}  // namespace

CreditsScreen::CreditsScreen(const std::string& name) : CScreenEx(name) {
  // Without an owner engine the rectangle falls back to 1024 by 768.
  const float width = m_owner ? m_owner->m_width : kFallbackWidth;
  const float height = m_owner ? m_owner->m_height : kFallbackHeight;
  SetRect(0, 0, width, height);
}

void CreditsScreen::SetRect(float x, float y, float width, float height) {
  m_rectX = x;
  m_rectY = y;
  m_rectWidth = width;
  m_rectHeight = height;
  SetClippingRect(x, y, width, height);
  // Starting at the bottom edge makes the list enter from below: with a 0, 0, 1024, 768 rectangle
  // and scale 1, the scroll position is 768 and the first logo sits at 832, still out of view.
  m_scrollY = y + height;
}

void CreditsScreen::Update(float dt) {
  CScreenEx::Update(dt);
  m_scrollY -= dt * m_speed;
  // The list has left when its bottom, scroll position plus content height, is above the
  // rectangle's top. At scale 1 the content height is 3610 + 120 = 3730, so from 768 at speed 30
  // the end comes after (768 + 3730) / 30, about 150 seconds.
  if (m_contentHeight <= 0 || m_scrollY >= m_rectY - m_contentHeight) return;
  if (IsCyclic()) {
    // The same restart place that SetRect sets.
    m_scrollY = m_rectY + m_rectHeight;
    return;
  }
  CScriptManager::GetInstance()->CallFunction("CreditsFinished");
  Stop();
}

void CreditsScreen::Render() {
  Apply();
  const float centreX = m_rectX + m_rectWidth * 0.5f;
  const float scale = GetScrScale();
  // Both text colours follow the screen's opacity, so the credits fade with the screen.
  const std::uint32_t white = WithOpacity(0xFFFFFF, GetScrOpacity());
  const std::uint32_t heading = WithOpacity(kHeadingRgb, GetScrOpacity());

  CResourceManager::FontHandle fontHandle = CResourceManager::GetInstance()->GetFont(kFont, true);
  kiteFont* font = fontHandle.IsEmpty() ? nullptr : fontHandle.GetValue();
  kiteResourceManager* resources = m_owner ? m_owner->GetResourceManager() : nullptr;
  // One scale for every row, except while the pseudonym row is drawn.
  if (font) font->SetScale(scale);

  // The font colour is set only when it differs from the previous text row's; colorSet forces it
  // for the first text row.
  bool colorSet = false;
  std::uint32_t textColor = 0;
  for (const CreditRow& row : kRows) {
    const float y = m_scrollY + row.offset * scale;
    if (row.kind == RowKind::kLogo) {
      // A logo the resource script lacks leaves its place empty.
      kiteSprite* logo = resources ? resources->GetSprite(row.text) : nullptr;
      if (!logo) continue;
      logo->SetColor(white, -1);
      logo->RenderEx(centreX, y, 0, scale, 0);
      continue;
    }
    // Without the font, text rows are skipped but logos are still drawn.
    if (!font) continue;
    const std::uint32_t color = row.kind == RowKind::kHeading ? heading : white;
    if (!colorSet || color != textColor) {
      font->SetColor(color);
      textColor = color;
      colorSet = true;
    }
    if (row.kind == RowKind::kPseudonym) font->SetScale(kPseudonymScale * scale);
    font->Render(centreX, y, kAlignCentre, row.text);
    if (row.kind == RowKind::kPseudonym) font->SetScale(scale);
  }
  // Recomputed every frame from the last row, so a change of the screen scale moves the end point
  // too.
  m_contentHeight = (kRows[std::size(kRows) - 1].offset + kSpaceBelowNotice) * scale;

  // Leaves the shared font at opaque white and scale 1 for whatever draws with it next.
  if (font) {
    font->SetColor(0xFFFFFFFF);
    font->SetScale(1.0f);
  }
  Restore();
}

// The name is ignored: the sound plays, the screen is destroyed, and the focus is released only
// when the owner has an entity manager.
void CreditsScreen::ButtonPress(const std::string&) {
  PlayScreenSound(*this, "BtnPress");
  Destroy();
  if (ROZOFramework::CEntityManager* manager = m_owner ? m_owner->GetEntityManager() : nullptr)
    manager->ReleaseFocus(this);
}
