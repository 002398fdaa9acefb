// Graphics: not yet backed by a device. Start-up creates nothing and
// succeeds; every drawing and texture operation does nothing.
#include "engine/kite_impl.h"

bool Kite_Impl::GfxInit() {
  gfx.device = true;
  return true;
}
void Kite_Impl::GfxDone() { gfx.device = false; }
bool Kite_Impl::GfxRestore() { return gfxRestoreFunc ? gfxRestoreFunc() : true; }
bool Kite_Impl::GfxHasDevice() const { return gfx.device; }
bool Kite_Impl::GfxSceneOpen() const { return gfx.sceneOpen; }
bool Kite_Impl::GfxModesUsable() const { return true; }
void Kite_Impl::GfxSelectPresentation(bool) {}
void Kite_Impl::GfxFrameRateChanged(int, int) {}
void Kite_Impl::GfxFilterChanged() {}
bool Kite_Impl::GfxSaveBackBuffer(const std::string&) { return false; }

bool Kite_Impl::Gfx_BeginScene(kiteTarget) { return false; }
void Kite_Impl::Gfx_EndScene() {}
void Kite_Impl::Gfx_Clear(std::uint32_t) {}
void Kite_Impl::Gfx_RenderLine(float, float, float, float, std::uint32_t, float) {}
void Kite_Impl::Gfx_RenderTriple(const kiteTriple*) {}
void Kite_Impl::Gfx_RenderQuad(const kiteQuad*) {}
kiteVertex* Kite_Impl::Gfx_StartBatch(int, kiteTexture, kiteTexture, int, int*) { return nullptr; }
void Kite_Impl::Gfx_FinishBatch(int) {}
void Kite_Impl::Gfx_SetClipping(int, int, int, int) {}
void Kite_Impl::Gfx_SetTransform(float, float, float, float, float, float, float) {}
kiteTarget Kite_Impl::Target_Create(int, int, bool) { return 0; }
void Kite_Impl::Target_Free(kiteTarget) {}
kiteTexture Kite_Impl::Target_GetTexture(kiteTarget) { return 0; }
kiteTexture Kite_Impl::Texture_Create(int, int) { return 0; }
kiteTexture Kite_Impl::Texture_Load(const char*, std::uint32_t, bool) { return 0; }
void Kite_Impl::Texture_Free(kiteTexture) {}
int Kite_Impl::Texture_GetWidth(kiteTexture, bool) { return 0; }
int Kite_Impl::Texture_GetHeight(kiteTexture, bool) { return 0; }
std::uint32_t* Kite_Impl::Texture_Lock(kiteTexture, bool, int, int, int, int) { return nullptr; }
void Kite_Impl::Texture_Unlock(kiteTexture) {}
