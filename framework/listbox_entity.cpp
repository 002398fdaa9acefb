#include "framework/listbox_entity.h"

#include "engine/kite_font.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/entity_drawing.h"
#include "framework/gui_listeners.h"

namespace ROZOFramework {
namespace {

constexpr char kDefaultFont[] = "Main";
// A row is half a line of the default font plus a fixed margin.
constexpr float kRowLineShare = 0.5f;
constexpr float kRowMargin = 15.0f;
// The text sits a little above the top of its row.
constexpr float kTextRaise = 4.0f;
constexpr std::uint32_t kDefaultSelectionColor = 0x64646464;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
// What the listener is told on every press, whatever row was hit.
constexpr char kSelectText[] = "11111";

}  // namespace

// Without the font "Main" a row is just the margin high.
CListboxEntity::CListboxEntity(const std::string& name, CListboxListener* listener)
    : m_listener(listener),
      m_bar(std::make_unique<kiteSprite>(0, 0.0f, 0.0f, 1.0f, 1.0f)),
      m_fontName(kDefaultFont),
      m_selectionColor(kDefaultSelectionColor) {
  SetName(name);
  const kiteFont* font = FindFont(kDefaultFont);
  m_rowHeight = (font ? font->GetHeight() : 0.0f) * kRowLineShare + kRowMargin;
}

CListboxEntity::~CListboxEntity() = default;

kiteFont* CListboxEntity::FindFont(const char* name) const {
  kiteResourceManager* resources = GetResources();
  return resources ? resources->GetFont(name) : nullptr;
}

void CListboxEntity::AddItem(const std::string& text, std::int32_t id) {
  if (text.empty()) return;
  m_items.push_back(CListboxItem{id, text});
}

void CListboxEntity::RemoveItem(std::int32_t index) {
  if (!IsValidRow(index)) return;
  m_items.erase(m_items.begin() + index);
  if (index == m_selected) m_selected = -1;
}

void CListboxEntity::Clear() {
  m_items.clear();
  m_selected = -1;
}

std::string CListboxEntity::GetItemText(std::int32_t index) const {
  return IsValidRow(index) ? m_items[static_cast<std::size_t>(index)].text : std::string();
}

// The row under the mouse is selected on the press and again on the
// release; only the press is reported.
void CListboxEntity::OnLeftButton(bool down) {
  const float row = (GetMouseY() - m_rect.y1) / m_rowHeight + static_cast<float>(m_first);
  if (row >= 0 && row < static_cast<float>(m_items.size())) m_selected = static_cast<std::int32_t>(row);
  if (down && m_listener) m_listener->OnItemSelect(GetName(), kSelectText);
}

void CListboxEntity::Render() {
  if (m_items.empty()) return;
  const float width = m_rect.x2 - m_rect.x1;
  const float height = m_rect.y2 - m_rect.y1;
  float x = 0, y = 0;
  GetScrPosition(x, y);
  const float top = y - height / 2;
  kiteFont* font = FindFont(m_fontName.c_str());
  if (font) font->SetColor(FadedColor(kOpaqueWhite, GetScrOpacity()));
  // A row is drawn only while one more row would still fit below it.
  for (std::int32_t i = m_first;
       i < GetItemCount() && height / m_rowHeight > static_cast<float>(i - m_first + 1); ++i) {
    RenderRow(i, x, width, top + static_cast<float>(i - m_first) * m_rowHeight, font);
  }
  if (font) font->SetColor(kOpaqueWhite);
}

void CListboxEntity::RenderRow(std::int32_t index, float centreX, float width, float top, kiteFont* font) {
  if (index == m_selected) {
    m_bar->SetColor(FadedColor(m_selectionColor, GetScrOpacity()));
    m_bar->RenderStretch(centreX - width / 2, top, centreX + width / 2, top + m_rowHeight);
  }
  if (!font) return;
  const char* text = m_items[static_cast<std::size_t>(index)].text.c_str();
  const float textWidth = font->GetStringWidth(text, false);
  if (textWidth <= width) {
    font->Render(centreX, top - kTextRaise, KITETEXT_CENTER, text);
    return;
  }
  // A row too long for the box (a long name in wide letters) is drawn
  // smaller to fit across it, about the same middle line.
  const float scale = font->GetScale();
  const float shrink = width / textWidth;
  font->SetScale(scale * shrink);
  font->Render(centreX, top - kTextRaise + font->GetHeight() * scale * (1 - shrink) / 2, KITETEXT_CENTER, text);
  font->SetScale(scale);
}

}  // namespace ROZOFramework
