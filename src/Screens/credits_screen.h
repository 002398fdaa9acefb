// The game's credits: a built-in list of two logos, section headings, the
// credited names and a closing notice, drawn by the screen itself with the
// shared default font and the resource script's sprites, scrolling upward
// through a clipping rectangle. The list starts again from the bottom once
// it has left the rectangle (cyclic), or tells the scripts through
// "CreditsFinished" and pauses. Any button press reported to it closes it.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Screen/screen_ex.h"
#include "Entities/render_clipper.h"

class CreditsScreen : public CScreenEx, public CRenderClipper {
 public:
  static constexpr const char* kFont = "data/Font/default.fnt";
  static constexpr float kDefaultSpeed = 30.0f;
  static constexpr std::uint32_t kHeadingRgb = 0xFFFF9B;

  explicit CreditsScreen(const std::string& name);
  ~CreditsScreen() override = default;

  // Scrolls; wraps or reports the end once the whole list has passed the
  // rectangle's top edge.
  void Update(float dt) override;
  // Every row, every frame, inside the clipping rectangle.
  void Render() override;
  // The focus means nothing to the credits: hot keys never reach them.
  void OnFocusSet() override {}
  void OnFocusReleased() override {}
  // Any button closes the screen.
  void ButtonPress(const std::string& name) override;

  // The scrolling area; the list starts again below its bottom edge.
  void SetRect(float x, float y, float width, float height);
  void SetSpeed(float speed) { m_speed = speed; }
  void SetCyclic(bool cyclic) { m_flags = cyclic ? (m_flags | kCyclic) : (m_flags & ~kCyclic); }
  bool IsCyclic() const { return (m_flags & kCyclic) != 0; }

  float GetScrollY() const { return m_scrollY; }
  float GetSpeed() const { return m_speed; }
  // -1 until the list has been drawn once.
  float GetContentHeight() const { return m_contentHeight; }

 private:
  static constexpr std::uint32_t kCyclic = 1u;

  std::uint32_t m_flags = kCyclic;
  float m_scrollY = 0;
  float m_speed = kDefaultSpeed;
  float m_contentHeight = -1;
  float m_rectX = 0;
  float m_rectY = 0;
  float m_rectWidth = 0;
  float m_rectHeight = 0;
};
