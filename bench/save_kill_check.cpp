// Kills a saving game at random moments and counts what a kill cost.
//
//   save_kill_check [ROUNDS] [PLAYERS]
//
// In a fresh folder, PLAYERS profiles with some progress are saved once.
// Then, ROUNDS times: a child process loads them and saves them over and
// over, each time with one more value per player, and is killed (SIGKILL)
// after a random 0 to 40 ms, wherever it is among its file operations. The
// parent then checks the folder as the next start would: the users file and
// every state file must load with their checksums intact, and every player
// must still be listed. The last line sums it up:
//   rounds=... saves=... unreadable_files=... lost_players=... left_temporaries=...
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "Base/GameManager/player_profiles.h"
#include "Base/GameManager/profile_checksum.h"
#include "framework/xml_document.h"

namespace {

bool FileIntact(const std::string& path, const std::string& root, const std::string& section) {
  ROZOFramework::XMLDocument document(root);
  document.Load(path);
  return document.GetErrorId() == 0 && !IsProfileSectionDamaged(document, section);
}

std::string PlayerName(int index) { return "Player " + std::to_string(index); }

// The child: loads and saves until it is killed; writes how many saves it
// finished into the pipe after each.
[[noreturn]] void SaveForever(int report) {
  CPlayerProfiles profiles;
  profiles.SetUsersFile("data\\users.xml");
  profiles.LoadPlayers();
  for (unsigned round = 0;; ++round) {
    for (SPlayer* player : profiles.GetPlayers())
      player->m_gameState.AddState("step", std::string(200, 'x') + std::to_string(round));
    profiles.SavePlayers();
    const ssize_t written = ::write(report, &round, sizeof round);
    (void)written;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  const int players = argc > 2 ? std::atoi(argv[2]) : 5;
  char folder[] = "/tmp/qb_save_kill_XXXXXX";
  if (!::mkdtemp(folder) || ::chdir(folder) != 0) return 1;
  {
    CPlayerProfiles profiles;
    profiles.SetUsersFile("data\\users.xml");
    for (int i = 0; i < players; ++i) profiles.AddPlayer(PlayerName(i));
    profiles.SetCurrPlayer(PlayerName(0));
    if (!profiles.SavePlayers()) return 1;
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayUs(0, 40000);
  long saves = 0;
  int unreadable = 0, lost = 0;
  for (int round = 0; round < rounds; ++round) {
    int report[2];
    if (::pipe(report) != 0) return 1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      SaveForever(report[1]);
    }
    ::close(report[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    unsigned finished = 0, last = 0;
    while (::read(report[0], &last, sizeof last) == sizeof last) finished = last + 1;
    ::close(report[0]);
    saves += finished;

    int roundUnreadable = FileIntact("data/users.xml", "Players", "Profiles") ? 0 : 1;
    CPlayerProfiles profiles;
    profiles.SetUsersFile("data\\users.xml");
    profiles.LoadPlayers();
    for (int i = 0; i < players; ++i) {
      if (!FileIntact("data/" + PlayerName(i) + "_state.xml", "GameState", "Data")) ++roundUnreadable;
      if (!profiles.GetPlayer(PlayerName(i))) ++lost;
    }
    unreadable += roundUnreadable;
    std::printf("round %d: killed after %u saves, %d unreadable, %d players listed\n", round, finished,
                roundUnreadable, profiles.GetProfilesCount());
  }
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator("data"))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) ++temporaries;
  std::printf("rounds=%d saves=%ld unreadable_files=%d lost_players=%d left_temporaries=%d\n", rounds, saves,
              unreadable, lost, temporaries);
  std::filesystem::remove_all(folder);
  return unreadable == 0 && lost == 0 ? 0 : 2;
}
