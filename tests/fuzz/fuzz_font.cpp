// Bitmap font files: parsed, measured and drawn. The font's "Bitmap" line
// may name the texture the run has beside it.
#include "engine/kite_font.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CopyFixture("sans14.png", "sans14.png");
  fuzz::WriteInput("fuzz.fnt", data, size);
  kiteFont font("fuzz.fnt");
  const char* text = "Quill\nbury 0123 !?";
  font.GetStringWidth(text);
  fuzz::DrawFrame([&] {
    font.Render(2, 2, KITETEXT_LEFT, text);
    font.SetScale(3.5f);
    font.SetRotation(0.7f);
    font.Render(32, 32, KITETEXT_CENTER, text);
  });
  return 0;
}
