// The game application started on the sample game's real data/ (copied into
// the test's folder with its app.ini) at the size its screens are laid out
// for, with the desktop opener replaced by a recorder of the addresses.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_app.h"
#include "tests/game/game_fixture.h"

namespace e2etest {

class GameDataTest : public gametest::GameTest {
 protected:
  std::unique_ptr<CApplication> MakeApplication() override {
    auto app = std::make_unique<GameApp>();
    app->SetUrlOpener([this](const std::string& address) {
      opened_.push_back(address);
      return true;
    });
    return app;
  }

  void PrepareStart(CApplication& app) override {
    // The fixture's window is small; the game's is the size its screens are laid out for.
    app.m_width = 1024;
    app.m_height = 768;
    std::filesystem::copy(QB_GAME_DATA, dir_ / "data", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::string(QB_GAME_DATA) + "/app.ini", dir_ / "app.ini",
                               std::filesystem::copy_options::overwrite_existing);
  }

  using Rows = std::vector<std::string>;

  // The rows that begin with the prefix, in order.
  static Rows Starting(const Rows& rows, const std::string& prefix) {
    Rows kept;
    for (const std::string& row : rows)
      if (row.compare(0, prefix.size(), prefix) == 0) kept.push_back(row);
    return kept;
  }
  // No script error, and no error or warning in the log.
  void ExpectCleanLog() {
    EXPECT_EQ(LuaErrors(), Rows{});
    EXPECT_EQ(Starting(LogRows(), "Error: "), Rows{});
    EXPECT_EQ(Starting(LogRows(), "Warning: "), Rows{});
  }

  std::vector<std::string> opened_;  // the addresses given to the desktop
};

}  // namespace e2etest
