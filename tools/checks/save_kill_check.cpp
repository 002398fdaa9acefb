// Kills a saving game at random moments and counts what a kill cost.
//
//   save_kill_check [ROUNDS] [PLAYERS] [SEED]
//
// In a fresh folder, PLAYERS profiles with some progress are saved, and a
// save of them all is timed (the median of five). Then, ROUNDS times: a
// child process loads them, says it is ready, and saves them over and over,
// each save with the next step in every player's progress, telling after
// each save that it finished; it is killed (SIGKILL) a random 0 to 4 save
// times after it was ready, wherever it is among its file operations: in
// its first save or any later one, or between two.
//
// After each kill the folder is started on as the game starts on its save
// folder: the temporary files of killed saves are removed, then the
// profiles load. Counted: files that do not load with their checksum
// intact (looked at before the start), players the start does not list,
// players whose progress is older than the last save the child finished
// (a finished save must never be lost), and temporary files left after the
// start. The last line sums it up:
//   rounds=... save_ms=... saves=... kills_after_a_finished_save=...
//   unreadable_files=... lost_players=... lost_saves=... swept_temporaries=... left_temporaries=...
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Base/GameManager/player_profiles.h"
#include "Base/GameManager/profile_checksum.h"
#include "framework/xml_document.h"
#include "platform/system.h"

namespace {

constexpr const char* kUsersFile = "data\\users.xml";
constexpr const char* kStep = "step";
// Said once the child has loaded, before its first save.
constexpr std::uint32_t kReady = 0xFFFFFFFF;

bool FileIntact(const std::string& path, const std::string& root, const std::string& section) {
  ROZOFramework::XMLDocument document(root);
  document.Load(path);
  return document.GetErrorId() == 0 && !IsProfileSectionDamaged(document, section);
}

std::string PlayerName(int index) { return "Player " + std::to_string(index); }

void SetStep(SPlayer& player, std::uint32_t step) {
  CGameState& state = player.m_gameState;
  if (state.HasState(kStep))
    state.SetState(kStep, std::to_string(step));
  else
    state.AddState(kStep, std::to_string(step));
}

// The step of the player's last save, or -1 before the first.
long StepOf(const SPlayer& player) {
  if (!player.m_gameState.HasState(kStep)) return -1;
  return std::atol(player.m_gameState.GetState(kStep)->Get(0).c_str());
}

int CountTemporaries() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("data"))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) ++count;
  return count;
}

// The child: loads, says so, then saves until it is killed, writing the
// step of each finished save into the pipe.
[[noreturn]] void SaveForever(int report) {
  CPlayerProfiles profiles;
  profiles.SetUsersFile(kUsersFile);
  profiles.LoadPlayers();
  const std::uint32_t ready = kReady;
  if (::write(report, &ready, sizeof ready) != sizeof ready) std::_Exit(1);
  for (std::uint32_t step = 0;; ++step) {
    for (SPlayer* player : profiles.GetPlayers()) SetStep(*player, step);
    profiles.SavePlayers();
    if (::write(report, &step, sizeof step) != sizeof step) std::_Exit(1);
  }
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  const int players = argc > 2 ? std::atoi(argv[2]) : 5;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 12345;
  char folder[] = "/tmp/qb_save_kill_XXXXXX";
  if (!::mkdtemp(folder) || ::chdir(folder) != 0) return 1;
  double saveMs = 0;
  {
    CPlayerProfiles profiles;
    profiles.SetUsersFile(kUsersFile);
    for (int i = 0; i < players; ++i) {
      profiles.AddPlayer(PlayerName(i));
      // Some bulk, so that a kill can land inside a file's write.
      profiles.GetPlayers().back()->m_gameState.AddState("found", std::string(4000, 'x'));
    }
    profiles.SetCurrPlayer(PlayerName(0));
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (!profiles.SavePlayers()) return 1;
      times.push_back(MillisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    saveMs = times[2];
  }
  std::printf("one save of %d players: %.2f ms; kills fall 0 to %.2f ms after the child is ready\n", players, saveMs,
              4 * saveMs);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> delayMs(0, 4 * saveMs);
  long saves = 0;
  int unreadable = 0, lost = 0, lostSaves = 0, killsAfterASave = 0, swept = 0, left = 0;
  for (int round = 0; round < rounds; ++round) {
    int report[2];
    if (::pipe(report) != 0) return 1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      SaveForever(report[1]);
    }
    ::close(report[1]);
    std::uint32_t said = 0;
    if (::read(report[0], &said, sizeof said) != sizeof said || said != kReady) return 1;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    long lastStep = -1;
    unsigned finished = 0;
    while (::read(report[0], &said, sizeof said) == sizeof said) {
      lastStep = said;
      ++finished;
    }
    ::close(report[0]);
    saves += finished;
    if (finished > 0) ++killsAfterASave;

    int roundUnreadable = FileIntact("data/users.xml", "Players", "Profiles") ? 0 : 1;
    for (int i = 0; i < players; ++i)
      if (!FileIntact("data/" + PlayerName(i) + "_state.xml", "GameState", "Data")) ++roundUnreadable;
    unreadable += roundUnreadable;
    // The start.
    const int roundSwept = platform::RemoveStaleTemporaryFiles("data");
    CPlayerProfiles profiles;
    profiles.SetUsersFile(kUsersFile);
    profiles.LoadPlayers();
    int roundLostSaves = 0;
    for (int i = 0; i < players; ++i) {
      const SPlayer* player = profiles.GetPlayer(PlayerName(i));
      if (!player)
        ++lost;
      else if (StepOf(*player) < lastStep)
        ++roundLostSaves;
    }
    lostSaves += roundLostSaves;
    swept += roundSwept;
    const int roundLeft = CountTemporaries();
    left += roundLeft;
    std::printf("round %d: killed after %u saves, %d unreadable, %d players listed, %d saves lost, %d temporaries "
                "removed, %d left\n",
                round, finished, roundUnreadable, profiles.GetProfilesCount(), roundLostSaves, roundSwept, roundLeft);
  }
  std::printf("rounds=%d save_ms=%.2f saves=%ld kills_after_a_finished_save=%d unreadable_files=%d lost_players=%d "
              "lost_saves=%d swept_temporaries=%d left_temporaries=%d\n",
              rounds, saveMs, saves, killsAfterASave, unreadable, lost, lostSaves, swept, left);
  std::filesystem::remove_all(folder);
  return unreadable == 0 && lost == 0 && lostSaves == 0 && left == 0 ? 0 : 2;
}
