// ZIP packs through Resource_Load: the pack is attached (with the password
// the encrypted seeds use) and every entry it lists is loaded by name.
#include <zip.h>

#include <string>
#include <vector>

#include "fuzz_engine.h"

namespace {

// The entry names the pack lists, at most a handful.
std::vector<std::string> EntryNames(const char* path) {
  std::vector<std::string> names;
  zip_t* archive = zip_open(path, ZIP_RDONLY, nullptr);
  if (!archive) return names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && names.size() < 8; ++i) {
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) {
      names.emplace_back(name);
    }
  }
  zip_discard(archive);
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
