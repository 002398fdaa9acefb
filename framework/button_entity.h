// A push button drawn with one of three sprites (up, over, down) cut from
// one texture, with a caption from the framework's text table. It tells its
// listener of every enter, leave, press and release by its name, and a hot
// key presses it as the left button does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/gui_entity.h"

class kiteFont;
class kiteSprite;

namespace ROZOFramework {

class CButtonListener;

class CButtonEntity : public CGUIEntity {
 public:
  // The listener is not owned and may be null.
  CButtonEntity(const std::string& name, CButtonListener* listener);
  ~CButtonEntity() override;

  void Update(float dt) override;
  void Render() override;
  // Resuming also forgets a press that was under way.
  void Go() override;
  void OnMouseOver(bool over) override;
  void OnLeftButton(bool down) override;

  // Three w x h sprites stacked downwards in the texture from (x, y): up,
  // over and down, each centred on the button.
  void SetSprites(const std::string& textureName, float x, float y, float w, float h);
  // A key of the framework's text table; an empty key draws no caption.
  void SetCaptionKey(const std::string& key) { m_captionKey = key; }
  void SetColor(std::uint32_t color) { m_color = color; }
  // An engine key code; 0 for none.
  void SetHotKey(int key) { m_hotKey = key; }
  void SetCaptionOffset(float x, float y) {
    m_captionOffsetX = x;
    m_captionOffsetY = y;
  }

  bool IsPressed() const { return m_pressed; }

 private:
  kiteSprite* CurrentSprite() const;
  // The caption's text, or null when the text table or the key is missing.
  const char* CaptionText() const;
  void RenderCaption(kiteFont& font, const char* text, const ScreenTransform& screen);

  CButtonListener* m_listener;
  std::string m_captionKey;
  std::uint32_t m_color = 0xFFFFFFFF;
  std::unique_ptr<kiteSprite> m_upSprite;
  std::unique_ptr<kiteSprite> m_overSprite;
  std::unique_ptr<kiteSprite> m_downSprite;
  bool m_pressed = false;
  // The hot key pressed the button and its release is still to come.
  bool m_hotKeyHeld = false;
  int m_hotKey = 0;
  float m_captionOffsetX = 0;
  float m_captionOffsetY = 0;
};

}  // namespace ROZOFramework
