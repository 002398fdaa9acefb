// The push button of the screens: a control drawn with one of three sprites
// of the resource script (up, over, down), carrying a text caption and
// telling an optional listener of every press, release, enter and leave by
// the button's name. Its hit area is the opaque part of its over sprite.
#pragma once

#include <string>

#include "Entities/gui_control.h"
#include "Entities/listener_link.h"
#include "framework/xml_document.h"

class kiteSprite;
class CTextEntity;

class CButtonExEntity : public CGUIControl {
 public:
  // Red, green and blue of a disabled button.
  static constexpr unsigned kDisabledShade = 0xA5;

  // Each sprite is looked up by name when the name is not empty. The button
  // adds itself to the entity manager.
  CButtonExEntity(const std::string& upSprite, const std::string& overSprite, const std::string& downSprite,
                  const std::string& name, ROZOFramework::CButtonListener* listener);
  // Sprites, name, position and depth from the element's attributes, the
  // rect and the caption from its "rect" and "caption" children.
  CButtonExEntity(const ROZOFramework::XMLDocument::XMLElement& element, ROZOFramework::CButtonListener* listener);
  ~CButtonExEntity() override;

  void Update(float dt) override;
  void Render() override;
  // Tells the listener of a leave and pauses the button; the control's own
  // over flag stays, so resuming with the mouse still on it reports no new
  // enter.
  void Stop() override;
  // Resumes and forgets a press under way.
  void Go() override;
  void OnMouseButton(bool down) override;
  void OnMouseOver(bool over) override;
  // The opaque pixels of the over sprite (else the current one, else the
  // rect) at the button's screen transform.
  bool HitTest(float x, float y) override;

  CTextEntity* GetCaption() const { return m_caption; }
  void SetMouseOverScale(float scale) { m_mouseOverScale = scale; }
  // The caption's text, literally.
  void SetTitle(const std::string& text);
  std::string GetTitle() const;
  // Destroys and detaches every child, last first; the caption goes too.
  void DestroyChildren();

  // A name the resource script does not define gives no sprite.
  void SetSpriteUp(const std::string& name) { m_upSprite = FindSprite(name); }
  void SetSpriteOver(const std::string& name) { m_overSprite = FindSprite(name); }
  void SetSpriteDown(const std::string& name) { m_downSprite = FindSprite(name); }
  kiteSprite* GetSpriteUp() const { return m_upSprite; }
  kiteSprite* GetSpriteOver() const { return m_overSprite; }
  kiteSprite* GetSpriteDown() const { return m_downSprite; }
  kiteSprite* GetCurrentSprite() const { return m_currentSprite; }

  bool IsOver() const { return m_over; }
  bool IsPressed() const { return m_pressed; }

 private:
  // What both constructors share before their own settings.
  void Initialise();
  void ReadElement(const ROZOFramework::XMLDocument::XMLElement& element);
  void ReadCaption(const ROZOFramework::XMLDocument::XMLElement& element);
  kiteSprite* FindSprite(const std::string& name) const;

  CListenerLink m_listener;
  CTextEntity* m_caption = nullptr;
  kiteSprite* m_upSprite = nullptr;
  kiteSprite* m_overSprite = nullptr;
  kiteSprite* m_downSprite = nullptr;
  kiteSprite* m_currentSprite = nullptr;
  float m_mouseOverScale = 1.0f;
  bool m_over = false;
  bool m_pressed = false;
  // Nothing sets it; kept for screens that may want a key to press the
  // button visually.
  int m_hotKey = 0;
};
