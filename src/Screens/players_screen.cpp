/*
 * Keeps a window of kRows player names from the game manager's list in a list box, tracking the
 * selection both by index and by name. The list box's own selected row is copied back into the
 * selection before each update and each scroll, and Refill redraws the rows from m_firstRow and
 * reselects the chosen player when it is on screen. ReloadData re-finds the selection by name
 * after the player list changed.
 */
#include "Screens/players_screen.h"

#include <algorithm>

#include "Base/GameManager/game_manager.h"
#include "Entities/entity_ownership.h"
#include "Screens/screen_sound.h"
#include "framework/listbox_entity.h"

using ROZOFramework::CListboxEntity;

namespace {

const std::vector<SPlayer*>& Players() { return GetGameManager()->GetPlayers(); }

// First player with exactly that name, or -1; with duplicate names the earliest one wins.
int IndexOf(const std::string& name) {
  const std::vector<SPlayer*>& players = Players();
  for (std::size_t i = 0; i < players.size(); ++i)
    if (players[i]->name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

CPlayersScreen::CPlayersScreen(const std::string& name) : CScreenEx(name) {
  auto* listBox = new CListboxEntity("PL", this);
  m_listBox.Set(listBox);
  listBox->SetXY(kListX, kListY);
  listBox->AttachTo(this);
  listBox->SetZ(1.0f);
  listBox->SetSize(kListWidth, kListHeight);
  listBox->SetFont(kListFont);
  listBox->SetSelectionColor(kSelectionColor);
  GiveToEntityManager(listBox);
  ReloadData();
}

int CPlayersScreen::PlayerCount() const { return static_cast<int>(Players().size()); }

void CPlayersScreen::Update(float dt) {
  TakeOverSelection();
  CScreenEx::Update(dt);
}

void CPlayersScreen::OnItemSelect(const std::string&, const std::string&) {
  PlayScreenSound(*this, "OnButtonPress");
}

void CPlayersScreen::PerformOK() { GetGameManager()->SetCurrPlayer(m_selectedName); }

void CPlayersScreen::ScrollUp() {
  TakeOverSelection();
  // Taken over first, so a click on the current rows is recorded before the rows shift under it.
  --m_firstRow;
  ClampFirstRow();
  Refill();
}

void CPlayersScreen::ScrollDown() {
  TakeOverSelection();
  ++m_firstRow;
  ClampFirstRow();
  Refill();
}

// With 10 rows, scrolling up needs at least 11 players and a first row past 0.
bool CPlayersScreen::ScrollUpEnabled() const { return PlayerCount() >= kRows + 1 && m_firstRow >= 1; }

bool CPlayersScreen::ScrollDownEnabled() const { return m_firstRow + kRows < PlayerCount(); }

void CPlayersScreen::ClampFirstRow() {
  // With 14 players the first row stays in 0..4; with fewer than 10 the upper bound goes negative
  // and max keeps it at 0.
  m_firstRow = std::max(0, std::min(m_firstRow, PlayerCount() - kRows));
}

void CPlayersScreen::ReloadData() {
  if (const SPlayer* current = GetGameManager()->GetCurrPlayer()) {
    const int index = IndexOf(current->name);
    if (index >= 0) {
      m_selectedName = current->name;
      m_selectedIndex = index;
    }
  }
  // Profiles may have come or gone since the selection was made: it follows
  // its player to the player's new place, or names nobody once the player
  // is gone, so that OK never makes a deleted player current. Before any
  // player was selected the first row stands selected, and the next update
  // takes its player over.
  if (!m_selectedName.empty()) {
    const int index = IndexOf(m_selectedName);
    m_selectedIndex = index;
    if (index < 0) m_selectedName.clear();
  }
  if (m_selectedIndex >= 0) {
    if (m_selectedIndex < m_firstRow) m_firstRow = m_selectedIndex;
    // The window moves just enough to show the selection: index 15 with first row 0 gives first
    // row 6.
    if (m_selectedIndex > m_firstRow + kRows - 1) m_firstRow = m_selectedIndex - (kRows - 1);
  }
  // A list that shrank below the window pulls the first row back: 12 players and first row 5 give
  // 2.
  if (PlayerCount() < m_firstRow + kRows) m_firstRow = std::max(PlayerCount() - kRows, 0);
  Refill();
}

void CPlayersScreen::Refill() {
  CListboxEntity* listBox = m_listBox.Get();
  if (!listBox) return;
  listBox->Clear();
  const std::vector<SPlayer*>& players = Players();
  const int end = std::min(m_firstRow + kRows, static_cast<int>(players.size()));
  for (int i = m_firstRow; i < end; ++i) listBox->AddItem(players[static_cast<std::size_t>(i)]->name, 0);
  const int row = m_selectedIndex - m_firstRow;
  if (m_selectedIndex >= 0 && row >= 0 && row < listBox->GetItemCount()) listBox->SetSelected(row);
}

void CPlayersScreen::TakeOverSelection() {
  const CListboxEntity* listBox = m_listBox.Get();
  if (!listBox) return;
  const int row = listBox->GetSelected();
  // No row chosen in the list box leaves the stored selection as it was.
  if (row < 0) return;
  m_selectedIndex = m_firstRow + row;
  m_selectedName = listBox->GetItemText(row);
}
