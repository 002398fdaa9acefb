// SDL2's software renderer drawing into a surface: the quads through
// SDL_RenderGeometry with the same batching as ours, textures with SDL's
// linear or nearest scale mode, blend or add. Images without alpha get a
// texture without alpha and no blending, so that SDL may copy them.
#include <SDL.h>

#include <vector>

#include "bench/bench_renderers.h"

namespace bench {
namespace {

class Sdl : public Renderer {
 public:
  // Builds an ARGB surface and a software renderer drawing into it, then one texture per scene
  // image in scene order, so an image index is also a texture index. Any failed creation returns
  // early and leaves the pointer null, which Ready() reports. A present-only scene is drawn once
  // here, and each Draw then only shows it.
  Sdl(const Scene& scene, SDL_Window* window) : scene_(scene), window_(window) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, scene.width, scene.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) return;
    SDL_ScaleMode mode = scene.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    for (const Image& image : scene.images) {
      // Opaque images get a format without alpha, but their pixels still take four bytes each, so
      // the pitch stays width * 4.
      SDL_Texture* t = SDL_CreateTexture(renderer_, image.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, image.width, image.height);
      SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
      SDL_SetTextureScaleMode(t, mode);
      textures_.push_back(t);
    }
    if (scene.targetSize) {
      target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scene.targetSize,
                                  scene.targetSize);
      SDL_SetTextureScaleMode(target_, mode);
    }
    if (scene.presentOnly) DrawFrame();
  }
  ~Sdl() override {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  const char* Name() const override { return "sdl"; }
  // Not ready if the renderer failed, if a requested target texture was not created, or if
  // present-only has no window to show in.
  bool Ready() const override {
    return renderer_ && (!scene_.targetSize || target_) && (!scene_.presentOnly || window_);
  }

  void Draw() override {
    if (!scene_.presentOnly) {
      DrawFrame();
      return;
    }
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    // Blend mode none makes the blit a plain copy of the frame, with no alpha mixing against the
    // window's old contents.
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(surface_, nullptr, shown, nullptr);
    SDL_UpdateWindowSurface(window_);
  }

  FramePixels Frame() const override {
    // The pitch is in bytes, so dividing by 4 gives the row stride in pixels: a pitch of 4096
    // gives 1024.
    return {static_cast<const std::uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4};
  }

 private:
  void DrawFrame() {
    // The target is drawn first, cleared to transparent black, so that quads drawn to the surface
    // afterwards can sample it.
    if (target_) {
      SDL_SetRenderTarget(renderer_, target_);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      SDL_RenderClear(renderer_);
      DrawQuads(true);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    if (scene_.clear) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    DrawQuads(false);
    // Forces queued commands onto the surface, so Frame() reads finished pixels.
    SDL_RenderFlush(renderer_);
  }

  SDL_Texture* TextureOf(int image) const {
    // The target image maps to the target texture and kNoImage to no texture (untextured
    // geometry); any other value indexes textures_.
    if (image == kTargetImage) return target_;
    return image == kNoImage ? nullptr : textures_[static_cast<std::size_t>(image)];
  }

  void DrawQuads(bool intoTarget) {
    int image = kNoImage;
    bool additive = false;
    // Draws everything batched so far in one SDL_RenderGeometry call. The blend mode goes on the
    // texture, or on the renderer when there is none.
    auto flush = [&] {
      if (!vertices_.empty()) {
        SDL_Texture* texture = TextureOf(image);
        bool opaque = image >= 0 && scene_.images[static_cast<std::size_t>(image)].opaque;
        SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (texture) SDL_SetTextureBlendMode(texture, blend);
        else SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
      }
      vertices_.clear();
      indices_.clear();
    };
    for (const Quad& q : scene_.quads) {
      if (q.intoTarget != intoTarget) continue;
      // Consecutive quads sharing image and additive flag join one batch; any change draws the
      // batch first.
      if (q.image != image || q.additive != additive) {
        flush();
        image = q.image;
        additive = q.additive;
      }
      // SDL wants normalised texture coordinates, so pixel uvs are divided by the texture size: u
      // 64 on a 128-wide texture gives 0.5. Size 1 leaves untextured uvs unchanged.
      int width = 1, height = 1;
      if (SDL_Texture* texture = TextureOf(q.image)) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
      float corners[4][2];
      Corners(q, corners);
      const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
      int base = static_cast<int>(vertices_.size());
      for (int i = 0; i < 4; ++i) {
        std::uint32_t c = i < 2 ? q.topColour : q.bottomColour;
        // The colour is read as ARGB: bits 16–23 red, 8–15 green, 0–7 blue, 24–31 alpha.
        SDL_Color colour{std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 24)};
        vertices_.push_back({{corners[i][0], corners[i][1]}, colour, {uv[i][0] / width, uv[i][1] / height}});
      }
      // Two triangles, 0-1-2 and 2-3-0, offset by the quad's first vertex.
      for (int k : {0, 1, 2, 2, 3, 0}) indices_.push_back(base + k);
    }
    flush();
  }

  // Held by reference: the scene must outlive the renderer.
  const Scene& scene_;
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
  SDL_Texture* target_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace

// Returns the renderer even when setup failed; Ready() tells whether it can draw.
std::unique_ptr<Renderer> MakeSdl(const Scene& scene, SDL_Window* peerWindow) {
  return std::make_unique<Sdl>(scene, peerWindow);
}

}  // namespace bench
