// Damage detection for the profile files. Each file carries, beside its main
// section, a "Checksum" element whose "Value" is a small sum over the bytes
// of that section as the XML writer lays it out. The sum only tells damage
// and hand editing apart from what the game wrote; it takes no key.
#pragma once

#include <string>

#include "framework/xml_document.h"

// The bytes summed as signed 8-bit values (128..255 count -128..-1); after
// each byte a running sum above 256 drops by 256. Negative sums stay.
int ProfileChecksumOfBytes(const std::string& bytes);

// The checksum of the element as the writer lays it out at an empty indent,
// escaping included, so the value agrees with the file's bytes.
int ProfileChecksum(const ROZOFramework::XMLElement& element);

// Whether the section of a loaded document is damaged: a load that failed
// otherwise than by a missing file, a root without that section, or a last
// such section whose checksum differs from the last "Checksum" value (-1
// when there is none; a "Checksum" without "Value" changes nothing).
bool IsProfileSectionDamaged(const ROZOFramework::XMLDocument& document, const std::string& section);

// The last child of the element with that name, or null.
ROZOFramework::XMLElement* LastChildNamed(const ROZOFramework::XMLElement& element, const std::string& name);
