// The sample game started in a test's folder as a player starts it: its
// own window size and a copy of the real data/ with its "app.ini".
#pragma once

#include <filesystem>
#include <string>

#include "App/application.h"
#include "tests/framework/temp_folder.h"

namespace e2etest {

inline void PrepareSampleGame(CApplication& app, const frameworktest::TempFolder& dir) {
  // The fixture's window is small; the game's is the size its screens are laid out for.
  app.m_width = 1024;
  app.m_height = 768;
  std::filesystem::copy(QB_GAME_DATA, dir / "data", std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(std::string(QB_GAME_DATA) + "/app.ini", dir / "app.ini",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace e2etest
