#include "App/resource_manager.h"

#include <lua.hpp>

#include <exception>
#include <stdexcept>

#include "App/script_manager.h"
#include "App/texture_file.h"
#include "engine/kite_engine_ref.h"
#include "engine/kite_font.h"
#include "engine/kite_resource_warning.h"
#include "framework/log.h"

namespace {

void LogTextureNotFound(const std::string& name) {
  ROZOFramework::CLog::GetInstance()->Info("Texture not found :" + name);
}

// Whether native code runs on behalf of a script: a function, the native
// one being bound included, is active on the script host's state. The
// binding library catches what such a call raises and makes it the call's
// script error; outside a script call nothing would catch it.
bool IsScriptCallRunning() {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  lua_Debug activeFunction;
  return L && lua_getstack(L, 0, &activeFunction) != 0;
}

}  // namespace

CResourceManager* CResourceManager::GetInstance() {
  static CResourceManager* const instance = new CResourceManager();
  return instance;
}

CResourceManager::TextureHandle CResourceManager::GetTexture(const std::string& name, bool keep) {
  TextureHolder*& entry = m_textures[name];
  if (!entry) {
    kiteTexture texture = 0;
    try {
      texture = LoadTexture(name);
    } catch (const std::exception& error) {
      LogTextureNotFound(name);
      kiteResourceWarning(name, "missing");
      if (IsScriptCallRunning()) throw std::runtime_error(error.what());
      return TextureHandle();
    }
    // A file that is there but did not load: the engine has said why.
    if (!texture) {
      LogTextureNotFound(name);
      return TextureHandle();
    }
    entry = new TextureHolder(texture);
    if (keep) entry->IncRef();  // never given back
  }
  return TextureHandle(this, entry, &CResourceManager::ReleaseTexture);
}

CResourceManager::FontHandle CResourceManager::GetFont(const std::string& name, bool keep) {
  FontHolder*& entry = m_fonts[name];
  if (!entry) {
    entry = new FontHolder(new kiteFont(name.c_str(), false));
    if (keep) entry->IncRef();  // never given back
  }
  return FontHandle(this, entry, &CResourceManager::ReleaseFont);
}

kiteTexture CResourceManager::LoadTexture(const std::string& name) { return TextureFile::Resolve(name).texture; }

void CResourceManager::ReleaseTexture(TextureHolder* holder) {
  for (auto entry = m_textures.begin(); entry != m_textures.end(); ++entry) {
    if (entry->second != holder) continue;
    m_textures.erase(entry);
    break;
  }
  KiteEngineRef kite;
  if (kite.get()) kite->Texture_Free(holder->GetValue());
  delete holder;
}

void CResourceManager::ReleaseFont(FontHolder*) {}

void CResourceManager::ReleaseAll() {
  KiteEngineRef kite;
  for (auto& entry : m_textures) {
    if (!entry.second) continue;
    if (kite.get()) kite->Texture_Free(entry.second->GetValue());
    delete entry.second;
  }
  for (auto& entry : m_fonts) {
    if (!entry.second) continue;
    delete entry.second->GetValue();
    delete entry.second;
  }
  m_textures.clear();
  m_fonts.clear();
}
