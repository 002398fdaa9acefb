#include "Base/GameManager/profile_checksum.h"

#include <cstdint>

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

// The sum is kept as 32 bits that wrap around, as the files' sums always
// did on the machines that wrote them: a section of many megabytes of high
// bytes runs the sum below the smallest int, which is then defined and
// gives the value those files carry.
int ProfileChecksumOfBytes(const std::string& bytes) {
  std::uint32_t sum = 0;
  for (const char byte : bytes) {
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
    if (static_cast<std::int32_t>(sum) > kChecksumWrap) sum -= kChecksumWrap;
  }
  return static_cast<std::int32_t>(sum);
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
