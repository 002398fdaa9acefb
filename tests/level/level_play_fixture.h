// Level play on the game fixture: the panel and inventory scripts that every
// level runs (each panel object they name, each callback logged with "Log"),
// a small level script per test, started with "load_level".
#pragma once

#include <string>
#include <vector>

#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/inventory.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/panel.h"
#include "tests/game/game_fixture.h"

namespace leveltest {

class LevelPlayTest : public gametest::GameTest {
 protected:
  // A 32 x 32 object picture, hot spot at its centre.
  static constexpr const char* kObjectImage = "img/obj.png";
  static constexpr const char* kLevelPath = "levels/level.lua";

  void SetUp() override;
  void TearDown() override;

  // Writes the level script (run with "play_field", "level" and the helper
  // "Place"(name, x, y) that makes a 32 x 32 object) and starts it with
  // "load_level", then runs one frame. The screen is then current.
  CLevelScreen* LoadLevel(const std::string& levelScript);

  CLevelScreen* Level() const { return m_level.Get(); }
  CPlayField* Field() const { return Level() ? Level()->GetPlayField() : nullptr; }
  CPanel* Panel() const { return Level() ? Level()->GetPanel() : nullptr; }
  CInventory* Inventory() const { return Level() ? Level()->GetInventory() : nullptr; }

  // How often the sound of that name ("hint", "OnButtonPress", "MouseOver")
  // has been played.
  int SoundPlays(const std::string& name) const;

  // The "Lua: " rows since the last call.
  std::vector<std::string> Events();
  // Only the rows that start with one of the prefixes.
  std::vector<std::string> Events(const std::vector<std::string>& prefixes);

 private:
  kiteLivePtr<CLevelScreen> m_level;
  std::size_t m_seenRows = 0;
};

}  // namespace leveltest
