// Texture names to texture files. A name that is not itself a file is looked
// up as its folder, its base name and each known image suffix; a colour
// image stored as "<base>.rgb.jpg" takes its transparency from the red
// channel of "<base>.alpha.jpg" beside it.
#pragma once

#include <string>

#include "engine/kite.h"

namespace TextureFile {

// The one message of an unresolvable texture name.
extern const char* const kWrongNameMessage;

struct Resolved {
  kiteTexture texture = 0;  // 0 when the engine could not load the file
  std::string file;         // the file that was used
};

// Raises std::runtime_error(kWrongNameMessage) when the name is no file and
// no file with a known suffix exists for it; a name without a folder must be
// an existing file as it stands. Existence counts a relative name from the
// current directory, the engine's loading from the executable's folder.
Resolved Resolve(const std::string& name);

// Tries dir/base.<suffix> for every known suffix in order and keeps the last
// that exists, so a later suffix wins over an earlier one (a tga file over a
// png file). file and kind receive that candidate and its suffix; false when
// none exists (they are then left alone).
bool FindWithSuffix(std::string& file, std::string& kind, const std::string& base, const std::string& dir);

// Replaces the texture's alpha with the red channel of the alpha texture,
// stretched over the whole texture by nearest sampling. A texture that
// cannot be locked is left as it is.
void MergeAlpha(Kite& kite, kiteTexture texture, kiteTexture alpha);

}  // namespace TextureFile
