#include "Base/GameManager/profile_checksum.h"

#include "Entities/path_move_parser.h"

using ROZOFramework::XMLDocument;
using ROZOFramework::XMLElement;

namespace {

constexpr int kChecksumWrap = 256;
// TinyXML's error number for a file that could not be opened.
constexpr int kFileNotOpened = 2;
constexpr const char* kChecksumElement = "Checksum";
constexpr const char* kChecksumValue = "Value";
constexpr int kNoChecksum = -1;

}  // namespace

int ProfileChecksumOfBytes(const std::string& bytes) {
  int sum = 0;
  for (const char byte : bytes) {
    sum += static_cast<signed char>(byte);
    if (sum > kChecksumWrap) sum -= kChecksumWrap;
  }
  return sum;
}

int ProfileChecksum(const XMLElement& element) { return ProfileChecksumOfBytes(element.GetString(std::string())); }

XMLElement* LastChildNamed(const XMLElement& element, const std::string& name) {
  XMLElement* last = nullptr;
  for (XMLElement* child : element.GetElements())
    if (child->GetName() == name) last = child;
  return last;
}

bool IsProfileSectionDamaged(const XMLDocument& document, const std::string& section) {
  const int error = document.GetErrorId();
  if (error != 0 && error != kFileNotOpened) return true;
  const XMLElement* root = document.GetRootElement();
  if (!root) return true;
  int expected = kNoChecksum;
  for (const XMLElement* child : root->GetElements()) {
    if (child->GetName() != kChecksumElement) continue;
    if (const auto value = child->GetAttribute(kChecksumValue)) expected = StringToInt(value->GetValue());
  }
  const XMLElement* found = LastChildNamed(*root, section);
  return !found || ProfileChecksum(*found) != expected;
}
