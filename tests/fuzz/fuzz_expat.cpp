// The expat stream parser with the text gathering of the program's readers,
// fed in two chunks split where the first byte says.
#include "framework/xml_parser.h"
#include "fuzz_engine.h"

namespace {

class Reader : public ROZOFramework::XMLParser {
 protected:
  void OnEndElement(const char* name) override {
    text_ += GetText();
    XMLParser::OnEndElement(name);
  }

 private:
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t split = size ? data[0] % (size + 1) : 0;
  Reader reader;
  const char* text = reinterpret_cast<const char*>(data);
  if (reader.Parse(text, split, false)) reader.Parse(text + split, size - split, true);
  reader.GetErrorText();
  reader.GetCurrentLine();
  return 0;
}
