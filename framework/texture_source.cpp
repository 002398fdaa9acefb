/*
 * Keeps one process-wide texture source and sends every lease through it; while it is empty, the
 * engine's resource manager answers.
 */
#include "framework/texture_source.h"

#include "engine/kite_resource_manager.h"
#include "framework/engine.h"

namespace ROZOFramework {
namespace {

TextureSource& Source() {
  static TextureSource s_source;
  return s_source;
}

}  // namespace

void SetTextureSource(TextureSource source) { Source() = std::move(source); }

STextureLease LeaseTexture(const std::string& name) {
  if (Source()) return Source()(name);
  // A fallback lease has no keepAlive; its texture stays 0 without an engine or a resource
  // manager.
  STextureLease lease;
  kiteResourceManager* resources = g_pEngine ? g_pEngine->GetResourceManager() : nullptr;
  if (resources) lease.texture = resources->GetTexture(name.c_str());
  return lease;
}

}  // namespace ROZOFramework
