// ZIP packs through Resource_Load: the pack is attached (with the password
// the encrypted seeds use) and every entry it lists is loaded by name.
#include <unzip.h>

#include <string>
#include <vector>

#include "fuzz_engine.h"

namespace {

// The entry names the pack lists, at most a handful.
std::vector<std::string> EntryNames(const char* path) {
  std::vector<std::string> names;
  unzFile zip = unzOpen(path);
  if (!zip) return names;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK && names.size() < 8; more = unzGoToNextFile(zip)) {
    char name[260];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
      names.emplace_back(name);
    }
  }
  unzClose(zip);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Kite& kite = fuzz::Engine();
  fuzz::WriteInput("fuzz.zip", data, size);
  if (!kite.Resource_AttachPack("fuzz.zip", "secret")) return 0;
  for (const std::string& name : EntryNames(fuzz::PathOf("fuzz.zip").c_str())) {
    std::uint32_t length = 0;
    if (void* resource = kite.Resource_Load(name.c_str(), &length)) kite.Resource_Free(resource);
  }
  kite.Resource_Load("missing.txt");
  kite.Resource_RemoveAllPacks();
  return 0;
}
