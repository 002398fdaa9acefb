// A list of text rows with a selection bar. A press selects the row under
// the mouse and tells the listener; only the rows that fit into the hit
// rectangle with room to spare are drawn, from the first shown row on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui_entity.h"

class kiteFont;
class kiteSprite;

namespace ROZOFramework {

class CListboxListener;

struct CListboxItem {
  std::int32_t id;
  std::string text;
};

class CListboxEntity : public CGUIEntity {
 public:
  // The listener is not owned and may be null.
  CListboxEntity(const std::string& name, CListboxListener* listener);
  ~CListboxEntity() override;

  void Render() override;
  void OnLeftButton(bool down) override;

  // An empty text adds no row.
  void AddItem(const std::string& text, std::int32_t id);
  // An index out of range removes nothing. Removing the selected row clears
  // the selection; the selection index of a later row is left as it was.
  void RemoveItem(std::int32_t index);
  // Removes every row and clears the selection.
  void Clear();

  void SetFont(const std::string& fontName) { m_fontName = fontName; }
  void SetSelectionColor(std::uint32_t color) { m_selectionColor = color; }
  // -1 for none.
  void SetSelected(std::int32_t index) { m_selected = index; }

  std::int32_t GetSelected() const { return m_selected; }
  std::int32_t GetItemCount() const { return static_cast<std::int32_t>(m_items.size()); }
  // Empty for an index out of range.
  std::string GetItemText(std::int32_t index) const;
  float GetRowHeight() const { return m_rowHeight; }

 private:
  bool IsValidRow(std::int32_t index) const { return index >= 0 && index < GetItemCount(); }
  // The resource font of that name, or null when the resources lack it.
  kiteFont* FindFont(const char* name) const;
  void RenderRow(std::int32_t index, float centreX, float width, float top, kiteFont* font);

  CListboxListener* m_listener;
  std::vector<CListboxItem> m_items;
  float m_rowHeight;
  std::int32_t m_selected = -1;
  std::int32_t m_first = 0;
  std::unique_ptr<kiteSprite> m_bar;
  std::string m_fontName;
  std::uint32_t m_selectionColor;
};

}  // namespace ROZOFramework
