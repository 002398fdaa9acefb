// The list of player profiles, ten rows at a time, in a list box. The
// scripts build the rest of the screen (new, delete, OK and scroll buttons)
// and call its methods; the profiles belong to the game manager.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Screen/screen_ex.h"
#include "engine/kite_live_id.h"
#include "framework/gui_listeners.h"

namespace ROZOFramework {
class CListboxEntity;
}

class CPlayersScreen : public CScreenEx, public ROZOFramework::CListboxListener {
 public:
  static constexpr int kRows = 10;
  static constexpr float kListX = 512.0f;
  static constexpr float kListY = 384.0f;
  static constexpr float kListWidth = 430.0f;
  static constexpr float kListHeight = 350.0f;
  static constexpr std::uint32_t kSelectionColor = 0x96B4AD92;
  static constexpr const char* kListFont = "IngameMenu";

  explicit CPlayersScreen(const std::string& name);
  ~CPlayersScreen() override = default;

  // The player's click first, then the base update.
  void Update(float dt) override;
  void OnItemSelect(const std::string& listboxName, const std::string& text) override;

  // Makes the selected player current.
  void PerformOK();
  const std::string& GetSelectedPlayer() const { return m_selectedName; }
  // One row up or down, never past the ends of the list.
  void ScrollUp();
  void ScrollDown();
  bool ScrollUpEnabled() const;
  bool ScrollDownEnabled() const;
  // Rows refilled around the current player after profiles came or went.
  void ReloadData();

  int GetFirstRow() const { return m_firstRow; }
  int GetSelectedIndex() const { return m_selectedIndex; }
  ROZOFramework::CListboxEntity* GetListBox() const { return m_listBox.Get(); }

 private:
  // The list box's selected row, if any, becomes the selection.
  void TakeOverSelection();
  void Refill();
  // The first row within 0 and max(players - 10, 0).
  void ClampFirstRow();
  int PlayerCount() const;

  kiteLivePtr<ROZOFramework::CListboxEntity> m_listBox;
  std::string m_selectedName;
  int m_firstRow = 0;
  // -1 when the selection names no listed player.
  int m_selectedIndex = 0;
};
