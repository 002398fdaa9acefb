// Textures (made empty, or loaded from image files with the image's own
// size kept beside them) and render targets.
#include <algorithm>

#include "engine/kite_impl.h"
#include "engine/kite_resource_warning.h"
#include "platform/image.h"

namespace {

using platform::PixelFormat;

// The format of textures made by Texture_Create; render targets take the device's own format
// instead.
constexpr PixelFormat kTextureFormat = PixelFormat::A8R8G8B8;

// Texture_Lock hands out pixels only for these two 32-bit formats.
bool IsLockableFormat(PixelFormat format) {
  return format == PixelFormat::A8R8G8B8 || format == PixelFormat::X8R8G8B8;
}

// Level 0 of the texture, or the size of its image as the file had it (0
// for textures that were not loaded from a file).
ImageSize TextureSize(const GraphicsState& gfx, kiteTexture tex, bool imageSize) {
  const platform::Texture* texture = DeviceTexture(tex);
  if (!gfx.device || !texture) return ImageSize{};
  if (!imageSize) return ImageSize{texture->Width(0), texture->Height(0)};
  // Only Texture_Load records an image size, so created textures and render targets report 0 here.
  auto found = gfx.loadedTextures.find(texture);
  return found == gfx.loadedTextures.end() ? ImageSize{} : found->second;
}

}  // namespace

// ---- render targets ----

void GraphicsState::ReleaseTargetSurfaces(RenderTargetRecord& target) {
  device->Release(target.texture);
  device->Release(target.depth);
  target.texture = nullptr;
  target.depth = nullptr;
}

// Returns 0 when there is no device or when either surface cannot be made. The handle is the
// address of the record placed in gfx.targets, and Target_Free looks the record up by that
// address.
kiteTarget Kite_Impl::Target_Create(int width, int height, bool zbuffer) {
  if (!gfx.device) return 0;
  platform::RenderDevice& device = *gfx.device;
  platform::Texture* texture = device.CreateTexture(width, height, 1, device.Params().format,
                                                    platform::TextureUsage::RenderTarget);
  if (!texture) {
    PostError("Can't create render target texture");
    return 0;
  }
  RenderTargetRecord record;
  // The size is read back from the texture the device made, and the depth surface is made to match
  // that size, not the size asked for.
  record.width = texture->Width();
  record.height = texture->Height();
  record.texture = texture;
  record.hasDepth = zbuffer;
  if (zbuffer) {
    record.depth = device.CreateDepthSurface(record.width, record.height);
    if (!record.depth) {
      // The texture is released before returning, so a failed depth buffer leaves nothing behind.
      device.Release(texture);
      PostError("Can't create render target depth buffer");
      return 0;
    }
  }
  gfx.targets.push_front(record);
  return reinterpret_cast<kiteTarget>(&gfx.targets.front());
}

void Kite_Impl::Target_Free(kiteTarget target) {
  RenderTargetRecord* record = TargetRecord(target);
  auto found = std::find_if(gfx.targets.begin(), gfx.targets.end(),
                            [record](const RenderTargetRecord& r) { return &r == record; });
  // An unknown handle is ignored, since the record is found by address before it is used.
  if (found == gfx.targets.end()) return;
  // A later target may get this record's address; it must not pass for the
  // one the device still draws into.
  if (gfx.currentTarget == record) {
    // Drawing queued for this target is sent before the device leaves it.
    gfx.Flush(false);
    GfxUseTarget(nullptr);
  }
  gfx.ReleaseTargetSurfaces(*found);
  gfx.targets.erase(found);
}

kiteTexture Kite_Impl::Target_GetTexture(kiteTarget target) {
  RenderTargetRecord* record = TargetRecord(target);
  // The texture belongs to the target, and Target_Free releases it.
  return record ? TextureHandle(record->texture) : 0;
}

// ---- textures ----

kiteTexture Kite_Impl::Texture_Create(int width, int height) {
  if (!gfx.device) return 0;
  // One mip level, in the fixed 32-bit format, so it can always be locked.
  platform::Texture* texture = gfx.device->CreateTexture(width, height, 1, kTextureFormat);
  if (!texture) {
    PostError("Can't create texture");
    return 0;
  }
  return TextureHandle(texture);
}

kiteTexture Kite_Impl::Texture_Load(const char* fileName, std::uint32_t size, bool mipmap) {
  if (!gfx.device) return 0;
  const void* data = fileName;
  void* fileData = nullptr;
  // A non-zero size means fileName already points to that many bytes of image data in memory; only
  // a size of 0 loads the named file through Resource_Load.
  if (size == 0) {
    fileData = Resource_Load(fileName, &size);
    if (!fileData) return 0;
    data = fileData;
  }
  platform::ImageInfo info;
  platform::Texture* texture = platform::LoadTexture(*gfx.device, data, size, mipmap, &info);
  // The loaded bytes are freed before the result is checked, on both paths.
  if (fileData) Resource_Free(fileData);
  if (!texture) {
    PostError("Can't create texture");
    // The resource warning needs a file name, so it is given only when the data came from a file.
    if (fileData) kiteResourceWarning(fileName, "damaged, of a kind the engine cannot read, or refused by a limit");
    return 0;
  }
  // The size the image had in the file is kept beside the texture, because it can differ from the
  // size of level 0.
  gfx.loadedTextures[texture] = ImageSize{info.width, info.height};
  return TextureHandle(texture);
}

void Kite_Impl::Texture_Free(kiteTexture tex) {
  platform::Texture* texture = DeviceTexture(tex);
  if (!gfx.device || !texture) return;
  // The image size is forgotten before release, so a later texture that gets the same address
  // cannot inherit it.
  gfx.loadedTextures.erase(texture);
  gfx.device->Release(texture);
}

int Kite_Impl::Texture_GetWidth(kiteTexture tex, bool imageSize) {
  return TextureSize(gfx, tex, imageSize).width;
}

int Kite_Impl::Texture_GetHeight(kiteTexture tex, bool imageSize) {
  return TextureSize(gfx, tex, imageSize).height;
}

std::uint32_t* Kite_Impl::Texture_Lock(kiteTexture tex, bool readOnly, int left, int top, int width,
                                       int height) {
  platform::Texture* texture = DeviceTexture(tex);
  if (!gfx.device || !texture) return nullptr;
  // Only 32-bit pixels can be handed out as such; the others are no error.
  if (!IsLockableFormat(texture->Format())) return nullptr;
  std::uint32_t* pixels = nullptr;
  // A width or height of 0 locks the whole of level 0.
  if (width && height) {
    // Summed wide, so that a rectangle far outside the level cannot wrap
    // around into it.
    long long right = static_cast<long long>(left) + width;
    long long bottom = static_cast<long long>(top) + height;
    // For example, left 10 and width 20 on a level 16 wide give right 30 > 16, so nothing is
    // locked and the error is posted.
    if (left >= 0 && top >= 0 && right <= texture->Width(0) && bottom <= texture->Height(0)) {
      platform::Rect area{left, top, static_cast<int>(right), static_cast<int>(bottom)};
      pixels = texture->LockRect(0, &area, readOnly);
    }
  } else {
    pixels = texture->LockRect(0, nullptr, readOnly);
  }
  if (!pixels) PostError("Can't lock texture");
  return pixels;
}

void Kite_Impl::Texture_Unlock(kiteTexture tex) {
  platform::Texture* texture = DeviceTexture(tex);
  // Unlocks level 0, the only level Texture_Lock locks.
  if (gfx.device && texture) texture->UnlockRect(0);
}
