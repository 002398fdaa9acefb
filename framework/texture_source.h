// Where the drawing entities get a texture by name. The application puts
// its texture cache here; until it does, the owner engine's resource
// manager answers. A lease keeps its texture loaded while it is held.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/kite.h"

namespace ROZOFramework {

struct STextureLease {
  kiteTexture texture = 0;
  std::shared_ptr<void> keepAlive;  // the source's own handle, if any
};

using TextureSource = std::function<STextureLease(const std::string& name)>;

// An empty source puts the engine's resource manager back.
void SetTextureSource(TextureSource source);
// The texture of the name; a texture of 0 when there is none.
STextureLease LeaseTexture(const std::string& name);

}  // namespace ROZOFramework
