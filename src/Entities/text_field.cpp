#include "Entities/text_field.h"

#include <cstring>

#include "App/notification.h"
#include "App/notification_center.h"
#include "App/resource_manager.h"
#include "engine/kite.h"
#include "engine/kite_font.h"
#include "framework/entity_drawing.h"

namespace {

constexpr int kNoCharacter = 0;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr char kSeparators[] = "()-[]_ .";

bool IsLetterOrDigit(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Beyond ASCII the game's code page, Windows-1252, holds the letters players
// write their names with (ë, Å, ß) and a few signs (€): every one the fonts
// draw goes in. The codes the page leaves unassigned, the
// no-break space and the soft hyphen show nothing and stay out.
bool IsCodePageGraphic(int c) {
  if (c < 0x80 || c > 0xFF) return false;
  switch (c) {
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
    case 0xA0:
    case 0xAD:
      return false;
    default:
      return true;
  }
}

bool IsLetterDigitOrSign(int c) { return IsLetterOrDigit(c) || IsCodePageGraphic(c); }

}  // namespace

void CTextField::SetFieldFlag(std::uint32_t flag, bool on) {
  m_fieldFlags = on ? (m_fieldFlags | flag) : (m_fieldFlags & ~flag);
}

// The post holds a reference on the field for its length; the field lives
// on afterwards, since only the entity manager deletes controls.
void CTextField::SetText(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  CNotificationCenter::GetInstance()->PostNotification(CNotification::Create(kTextChangedNotification, this));
}

void CTextField::Update(float dt) {
  CGUIControl::Update(dt);
  if (!IsEditable()) return;
  Kite* kite = GetKite();
  if (!kite) return;
  // A slow frame gathers several letters: each is typed, in order.
  for (const char* c = kite->Input_GetChars(); *c; ++c) TypeCharacter(static_cast<unsigned char>(*c));
}

void CTextField::TypeCharacter(int character) {
  switch (character) {
    case kNoCharacter:
    case kEscape:
      return;
    case kBackspace:
      if (!m_text.empty()) SetText(m_text.substr(0, m_text.size() - 1));
      return;
    case kEnter:
      FireAction();
      return;
    default:
      break;
  }
  const bool roomLeft = m_maxLength < 0 || static_cast<int>(m_text.size()) < m_maxLength;
  if (roomLeft && Accepts(character)) SetText(m_text + static_cast<char>(character));
}

bool CTextField::Accepts(int character) const {
  return GetAcceptsSeparatorCharacters() ? AcceptsWithSeparators(character) : IsLetterDigitOrSign(character);
}

bool CTextField::AcceptsWithSeparators(int character) {
  return IsLetterDigitOrSign(character) ||
         (character > 0 && character < 256 && std::strchr(kSeparators, character) != nullptr);
}

// Centred in the rect, in the font's own scale and colour faded with the
// screen opacity; the entity's scale and rotation play no part.
void CTextField::Render() {
  std::string fontName;
  if (!GetAttributes().GetStringValue(kFontAttribute, fontName)) return;
  CResourceManager::FontHandle handle = CResourceManager::GetInstance()->GetFont(fontName, true);
  kiteFont* font = handle.IsEmpty() ? nullptr : handle.GetValue();
  if (!font || !font->GetTexture()) return;
  const Rect& rect = GetRect();
  const float centreX = rect.x + rect.w / 2;
  const float top = rect.y + rect.h / 2 - font->GetHeight() * font->GetScale() / 2;
  const std::uint32_t color = font->GetColor();
  font->SetColor(ROZOFramework::FadedColor(color, GetScrOpacity()));
  const std::string shown = IsEditable() ? m_text + kCaret : m_text;
  font->Render(centreX, top, KITETEXT_CENTER, shown.c_str());
  font->SetColor(color);
}
