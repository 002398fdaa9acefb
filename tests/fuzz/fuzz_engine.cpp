#include "fuzz_engine.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "engine/kite_impl.h"

namespace fuzz {
namespace {

// A small screen keeps every frame cheap; the rasterizer still clips and
// converts coordinates as it does at any size.
constexpr int kScreenSize = 64;

std::string& Folder() {
  static std::string folder;
  return folder;
}

Kite* engine = nullptr;

void Shutdown() {
  if (engine) engine->Release();
  engine = nullptr;
  if (!Folder().empty()) std::filesystem::remove_all(Folder());
}

}  // namespace

Kite& Engine() {
  if (engine) return *engine;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char pattern[] = "/tmp/qb-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  Folder() = pattern;
  engine = kiteCreate(KITE_VERSION);
  if (!engine) std::abort();
  std::atexit(Shutdown);
  engine->System_SetStateInt(ScreenWidth, kScreenSize);
  engine->System_SetStateInt(ScreenHeight, kScreenSize);
  engine->System_SetStateBool(Windowed, true);
  engine->System_SetStateBool(SoundEnabled, false);
  if (!engine->System_Initiate()) std::abort();
  // The engine's relative names resolve in the temporary folder (its
  // application folder, in its own form). The working folder stays: libFuzzer
  // reads and writes its corpus relative to it.
  static_cast<Kite_Impl*>(engine)->SetAppFolder(Folder() + "/");
  return *engine;
}

std::string PathOf(const char* name) {
  Engine();
  return Folder() + "/" + name;
}

void WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(PathOf(name).c_str(), "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

void CopyFixture(const char* fixture, const char* name) {
  Engine();
  std::filesystem::path to = std::filesystem::path(Folder()) / name;
  if (std::filesystem::exists(to)) return;
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(std::filesystem::path(QB_FUZZ_FIXTURES) / fixture, to);
}

}  // namespace fuzz
