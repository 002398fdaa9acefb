// CResourceManager: the application's cache of textures and bitmap fonts by
// file name, apart from the engine's resource manager of the resource
// script. The first request for a name loads it, later ones share it; a
// texture is freed when its last handle goes (unless a request asked to
// keep it), a font stays for the whole run. Names compare exactly, so two
// spellings of one file are two entries.
#pragma once

#include <map>
#include <string>

#include "App/value_holder.h"
#include "engine/kite.h"

class kiteFont;

class CResourceManager {
 public:
  using TextureHolder = CValueHolder<kiteTexture>;
  using FontHolder = CValueHolder<kiteFont*>;
  using TextureHandle = CValueHolderPointer<kiteTexture, CResourceManager>;
  using FontHandle = CValueHolderPointer<kiteFont*, CResourceManager>;

  // Made on first request and never destroyed.
  static CResourceManager* GetInstance();

  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;

  // The texture of the name, loaded on first request; keep holds it for the
  // rest of the run. A name that resolves to no file, or a file the engine
  // cannot load, writes the Info row "Texture not found :" + name and gives
  // an empty handle; a later request tries again. An unresolvable name
  // requested while a script call runs raises std::runtime_error("Specified
  // wrong texture file name") instead, which ends that call with the
  // message as its script error.
  TextureHandle GetTexture(const std::string& name, bool keep);

  // The font of the file (read through the engine's resource loading, so a
  // relative name counts from the executable's folder). A file that cannot
  // be read still gives a font, one that draws nothing.
  FontHandle GetFont(const std::string& name, bool keep);

  // Resolves the name to a file and loads it: 0 when the engine cannot load
  // the file; raises the wrong-name error of TextureFile::Resolve.
  kiteTexture LoadTexture(const std::string& name);

  // Release operation of texture handles, run when a holder's last handle
  // goes: forgets the entry, frees the texture, deletes the holder.
  void ReleaseTexture(TextureHolder* holder);

  // Frees every texture and font with their holders and empties the cache.
  // Only for when no handle is held any more: outstanding handles would
  // point at deleted holders.
  void ReleaseAll();

 private:
  CResourceManager() = default;

  // Release operation of font handles: fonts stay cached, so nothing to do.
  void ReleaseFont(FontHolder* holder);

  std::map<std::string, TextureHolder*> m_textures;  // null: the last load failed
  std::map<std::string, FontHolder*> m_fonts;
};
