// XML documents: loaded into the program's tree, written out and read back;
// also loaded as the profile files are, in the code page.
#include "framework/xml_document.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteInput("fuzz.xml", data, size);
  ROZOFramework::XMLDocument("root").LoadInCodePage(fuzz::PathOf("fuzz.xml"));
  ROZOFramework::XMLDocument document("root");
  if (!document.Load(fuzz::PathOf("fuzz.xml"))) return 0;
  document.GetRootElement()->GetString("");
  if (document.Save(fuzz::PathOf("saved.xml"))) {
    ROZOFramework::XMLDocument again("root");
    again.Load(fuzz::PathOf("saved.xml"));
  }
  return 0;
}
