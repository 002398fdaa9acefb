// String table files: parsed whole, then looked up.
#include "engine/kite_strings.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteInput("fuzz.txt", data, size);
  kiteStringTable table("fuzz.txt");
  for (const char* name : {"greeting", "", "a"}) table.GetString(name);
  return 0;
}
