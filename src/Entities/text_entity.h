// The text label: one string drawn with a bitmap font at the label's screen
// position, anchored at a point (and then rotated with the label) or laid out
// in a box, in its own colour or its highlight colour while the mouse is over
// it, with optional tracking, line spacing, extra scale and clipping. The
// text is drawn literally: every character stands for itself.
#pragma once

#include <cstdint>
#include <string>

#include "App/resource_manager.h"
#include "Entities/gui_control.h"

namespace ROZOFramework {
class CButtonListener;
}

class CTextEntity : public CGUIControl {
 public:
  // Every label starts with this font, held for the whole run.
  static constexpr char kDefaultFont[] = "data/Font/main.fnt";
  static constexpr int kDefaultAlignment = 2;  // centred
  static constexpr int kDefaultBlendMode = 2;  // alpha blending
  // Clipping is switched back to the whole screen after each draw.
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  // The listener is kept and never called. The label is not added to the
  // entity manager: its factory or its parent button takes care of it.
  CTextEntity(const std::string& name, ROZOFramework::CButtonListener* listener);

  void Render() override;
  // Switches between the normal and the highlight colour.
  void OnMouseOver(bool over) override;

  // The cached font of the file, held for the whole run; the normal colour
  // becomes the font's own colour, the current colour stays.
  void SetFont(const std::string& fileName);
  void SetFontHolder(const CResourceManager::FontHandle& font);
  CResourceManager::FontHandle GetFont() const { return m_font; }
  void SetText(const std::string& text) { m_text = text; }
  const std::string& GetText() const { return m_text; }
  // Normal and current colour, ARGB.
  void SetColor(std::uint32_t color);
  std::uint32_t GetColor() const { return m_normalColor; }
  std::uint32_t GetCurrentColor() const { return m_currentColor; }
  void SetHighlightColor(std::uint32_t color) { m_highlightColor = color; }
  void SetTextAlignment(int flags) { m_alignment = flags; }
  int GetTextAlignment() const { return m_alignment; }
  // -1 in either size means no box: the text is anchored at a point.
  void SetBorderSize(float w, float h);
  void SetTracking(float tracking);
  void SetSpacing(float spacing);
  void SetTextScale(float scale) { m_textScale = scale; }
  // The clip rectangle is fixed now, relative to the parent's screen
  // position of this moment; moving the parent later does not move it.
  void EnableClipping(float x, float y, float w, float h);
  // The box width when there is a box, else the text's width at the label's
  // screen scale (without the text scale); 0 without a usable font.
  float GetWidth();

  ROZOFramework::CButtonListener* GetListener() const { return m_listener; }

 private:
  bool HasBox() const { return m_boxWidth != -1 && m_boxHeight != -1; }
  // The font when it was loaded; a font whose file could not be read draws
  // nothing and measures nothing.
  kiteFont* UsableFont() const;
  void DrawPointText(Kite& kite, kiteFont& font);
  void DrawBoxText(kiteFont& font);

  CResourceManager::FontHandle m_font;
  ROZOFramework::CButtonListener* m_listener;
  std::string m_text;
  int m_alignment = kDefaultAlignment;
  float m_boxWidth = -1;
  float m_boxHeight = -1;
  std::uint32_t m_normalColor = 0xFFFFFFFF;
  std::uint32_t m_highlightColor = 0xFFFFFFFF;
  std::uint32_t m_currentColor = 0xFFFFFFFF;
  Rect m_clip{0, 0, 0, 0};
  float m_tracking = 0;
  float m_spacing = 0;
  bool m_clipping = false;
  bool m_trackingSet = false;
  bool m_spacingSet = false;
  float m_textScale = 1.0f;
  int m_blendMode = kDefaultBlendMode;
};
