// Image files through the engine's texture loader (the bytes handed over in
// memory), then read back through a lock.
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > UINT32_MAX) return 0;
  Kite& kite = fuzz::Engine();
  const bool mipmap = size % 2 == 1;
  kiteTexture texture =
      kite.Texture_Load(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size), mipmap);
  if (!texture) return 0;
  kite.Texture_GetWidth(texture, true);
  if (kite.Texture_Lock(texture)) kite.Texture_Unlock(texture);
  kite.Texture_Free(texture);
  return 0;
}
