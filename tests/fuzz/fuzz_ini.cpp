// Ini files through the engine's ini functions. The input names the section
// and the key on its first two lines; the rest is the file.
#include <cstring>
#include <string>

#include "fuzz_engine.h"

namespace {

// The text up to the next line feed (or the end), stepping past it.
std::string TakeLine(const std::uint8_t*& data, std::size_t& size) {
  const void* end = std::memchr(data, '\n', size);
  std::size_t length = end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data) : size;
  std::string line(reinterpret_cast<const char*>(data), length);
  std::size_t used = end ? length + 1 : length;
  data += used;
  size -= used;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Kite& kite = fuzz::Engine();
  std::string section = TakeLine(data, size);
  std::string key = TakeLine(data, size);
  fuzz::WriteInput("fuzz.ini", data, size);
  kite.System_SetStateString(IniFile, "fuzz.ini");
  kite.Ini_GetString(section.c_str(), key.c_str(), "none");
  kite.Ini_GetInt(section.c_str(), key.c_str(), -1);
  kite.Ini_GetFloat(section.c_str(), key.c_str(), -1.0f);
  kite.Ini_SetString(section.c_str(), "written", "value");
  kite.Ini_SetInt(section.c_str(), key.c_str(), 42);
  kite.Ini_GetInt(section.c_str(), key.c_str(), -1);
  kite.System_SetStateString(IniFile, "");
  return 0;
}
