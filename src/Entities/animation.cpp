/*
 * Builds animations that hold a texture-cache handle, and one-frame animations sized from a named
 * texture's image.
 */
#include "Entities/animation.h"

#include "engine/kite_engine_ref.h"

namespace {

kiteTexture TextureOf(const CResourceManager::TextureHandle& handle) {
  // An empty handle gives texture 0, so the animation is made without a texture.
  return handle.IsEmpty() ? 0 : handle.GetValue();
}

}  // namespace

CAnimation::CAnimation(const CResourceManager::TextureHandle& texture, int frames, float fps, float x, float y,
                       float w, float h)
    : kiteAnimation(TextureOf(texture), frames, fps, x, y, w, h), m_texture(texture) {}

CAnimation* CAnimation::CreateFromTextureName(const std::string& name) {
  const CResourceManager::TextureHandle handle = CResourceManager::GetInstance()->GetTexture(name, false);
  float width = 0, height = 0;
  // Width and height stay 0 for an empty handle, giving a zero-size frame with its hot spot at 0,
  // 0.
  if (!handle.IsEmpty()) {
    KiteEngineRef kite;
    width = static_cast<float>(kite->Texture_GetWidth(handle.GetValue(), true));
    height = static_cast<float>(kite->Texture_GetHeight(handle.GetValue(), true));
  }
  auto* animation = new CAnimation(handle, 1, 1, 0, 0, width, height);
  animation->SetHotSpot(width * 0.5f, height * 0.5f);
  return animation;
}
