// The expat stream parser with the text gathering of the program's readers,
// fed in two chunks split where the input's first byte says.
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
  if (size == 0) return 0;
  // The first byte says where the rest, the document, is split.
  const char* text = reinterpret_cast<const char*>(data + 1);
  --size;
  std::size_t split = data[0] % (size + 1);
  Reader reader;
  if (reader.Parse(text, split, false)) reader.Parse(text + split, size - split, true);
  reader.GetErrorText();
  reader.GetCurrentLine();
  return 0;
}
