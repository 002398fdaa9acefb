// A single-line text input. While editable it takes every character typed
// since the last frame, in order: letters, digits, the code page's other visible characters
// beyond ASCII and (when allowed) a few separators, up to a maximum length;
// Backspace deletes the last character and Enter fires the action. Every
// change of the text is posted as "TextChanged" with the field as sender. Its
// font is the control attribute "Font name".
#pragma once

#include <cstdint>
#include <string>

#include "Entities/gui_control.h"

class CTextField : public CGUIControl {
 public:
  static constexpr std::uint32_t kEditable = 1u << 0;
  static constexpr std::uint32_t kAcceptsSeparators = 1u << 1;
  // The attribute naming the font file.
  static constexpr char kFontAttribute[] = "Font name";
  // Drawn after the text while the field is editable.
  static constexpr char kCaret[] = "|";

  // There is no focus: every editable field that is updated takes the
  // characters of the frame.
  void Update(float dt) override;
  void Render() override;
  // A click fires nothing; the key equivalent and Enter do.
  void OnMouseButton(bool) override {}

  const std::string& GetText() const { return m_text; }
  // Posts "TextChanged" when the text differs from the current one.
  void SetText(const std::string& text);
  bool IsEditable() const { return (m_fieldFlags & kEditable) != 0; }
  void SetEditable(bool editable) { SetFieldFlag(kEditable, editable); }
  int GetMaxLength() const { return m_maxLength; }
  // Negative means no limit.
  void SetMaxLength(int length) { m_maxLength = length; }
  bool GetAcceptsSeparatorCharacters() const { return (m_fieldFlags & kAcceptsSeparators) != 0; }
  void SetAcceptsSeparatorCharacters(bool accepts) { SetFieldFlag(kAcceptsSeparators, accepts); }

  // What one typed character does: nothing, delete, the action or append.
  void TypeCharacter(int character);

  // Whether a field that accepts separators takes the character.
  static bool AcceptsWithSeparators(int character);

 private:
  bool Accepts(int character) const;
  void SetFieldFlag(std::uint32_t flag, bool on);

  std::uint32_t m_fieldFlags = kAcceptsSeparators;
  std::string m_text;
  int m_maxLength = -1;
};
