// Script conventions shared by the binding files (luabind-free, but only
// binding files include it).
#pragma once

#include <cstdint>
#include <string>

class CAnimation;

// Colour text: "0x" texts are hexadecimal through HexToUInt, every character
// a digit (the 'x' counts as F, so "0x" and six digits gives alpha 0x0F);
// any other text is an unsigned decimal number, and 0 when it is none.
std::uint32_t ColorFromText(const std::string& text);
// "0x" and eight upper-case digits.
std::string ColorToText(std::uint32_t color);
// A colour given as a script number: the whole number modulo 2^32, so that
// 0xFF000000 and its negative 32-bit form both work; 0 for a value that is
// not finite.
std::uint32_t ColorFromNumber(double value);

// An animation that a native object is to own from now on: one that a
// script made and nothing owns yet (it waits in the registry of unowned
// script objects). One that a scene object, an element or anything else
// owns already would be freed twice: the call fails instead, with
// std::runtime_error("<caller>: ..."). Null stays null.
CAnimation* AnimationWithoutOwner(CAnimation* animation, const char* caller);
