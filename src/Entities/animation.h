// An animation that keeps its texture: it holds a handle of the texture
// cache, so the texture stays cached while the animation lives and is freed
// with the last user. Scripts make one-frame ones from a texture name for
// composition elements and scene objects; native code makes them the same
// way.
#pragma once

#include <string>

#include "App/resource_manager.h"
#include "engine/kite_animation.h"

class CAnimation : public kiteAnimation {
 public:
  // The kiteAnimation on the handle's texture (none for an empty handle),
  // keeping a handle of its own.
  CAnimation(const CResourceManager::TextureHandle& texture, int frames, float fps, float x, float y, float w,
             float h);

  // One frame at one frame per second over the image's own size (not the
  // padded texture's), hot spot at its centre. A name the cache cannot
  // resolve raises the cache's error.
  static CAnimation* CreateFromTextureName(const std::string& name);

  const CResourceManager::TextureHandle& GetTextureHandle() const { return m_texture; }

 private:
  CResourceManager::TextureHandle m_texture;
};
