/*
 * Converts colours between script text, script numbers and packed 32-bit values. It also refuses
 * to hand native code an animation that already has an owner.
 */
#include "Entities/script_boundary.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "Entities/animation.h"
#include "framework/unowned_script_objects.h"
#include "framework/utilities.h"

std::uint32_t ColorFromText(const std::string& text) {
  if (text.compare(0, 2, "0x") == 0) return ROZOFramework::HexToUInt(text);
  std::istringstream stream(text);
  // As the stream gives it: 0 for a text that is no number.
  std::uint32_t value = 0;
  stream >> value;
  return value;
}

std::string ColorToText(std::uint32_t color) { return ROZOFramework::UIntToHexString(color); }

std::uint32_t ColorFromNumber(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kColors = 4294967296.0;
  // fmod keeps the sign, so a negative result is shifted up by 2^32. For example, -16777216
  // becomes 4278190080, which is 0xFF000000.
  double wrapped = std::fmod(std::trunc(value), kColors);
  if (wrapped < 0) wrapped += kColors;
  return static_cast<std::uint32_t>(wrapped);
}

CAnimation* AnimationWithoutOwner(CAnimation* animation, const char* caller) {
  // Anything the unowned-objects registry does not hold is taken as owned and refused.
  if (animation && !ROZOFramework::CUnownedScriptObjects::Instance().Holds(animation))
    throw std::runtime_error(std::string(caller) + ": the animation has an owner already; make a new one");
  return animation;
}
