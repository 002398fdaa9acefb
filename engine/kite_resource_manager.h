// Named resources declared by a resource script: textures, sounds, sprites,
// animations, fonts and the other kinds of kite_resource_desc.h. Each is
// created on its first request by name and kept until it is purged; whole
// groups can be created in advance or freed together. Script errors are
// logged and skipped.
//
// Objects handed out (sprites, fonts, textures, ...) stay owned by the
// manager: callers must not delete them, nor use them after a purge of
// their group.
#pragma once

#include <vector>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"
#include "engine/kite_resource_desc.h"

class kiteSprite;
class kiteAnimation;
class kiteFont;
class kiteParticleSystem;
class kiteDistortionMesh;
class kiteStringTable;

class kiteResourceManager {
 public:
  // Parses the script and its includes; without a name the manager is empty.
  explicit kiteResourceManager(const char* scriptName = nullptr);
  ~kiteResourceManager();
  kiteResourceManager(const kiteResourceManager&) = delete;
  kiteResourceManager& operator=(const kiteResourceManager&) = delete;

  // Frees and forgets every description, then parses another script.
  void ChangeScript(const char* scriptName = nullptr);

  // Creates every resource of the group (0: of all groups), kinds in list
  // order, newest first; stops at the first one that fails and returns false.
  bool Precache(int group = 0);
  // Frees every resource of the group (0: of all groups); they are created
  // again on their next request.
  void Purge(int group = 0);
  // Frees the resources of the group (0: of all groups) that were never
  // handed out and that no kept resource was made from. What a caller was
  // given stays until the full Purge, since callers hold plain pointers.
  void PurgeUnused(int group = 0);

  // Kinds made from a file: a name that no description of the kind has is
  // taken as a file name, loaded, and registered under that name and group,
  // so later requests find it. 0 or null when loading fails.
  void* GetResource(const char* name, int group = 0);
  kiteTexture GetTexture(const char* name, int group = 0);
  kiteEffect GetEffect(const char* name, int group = 0);
  kiteMusic GetMusic(const char* name, int group = 0);
  kiteStream GetStream(const char* name, int group = 0);
  kiteStringTable* GetStringTable(const char* name, int group = 0);

  // Kinds made from their description alone: 0 or null for an unknown name.
  kiteTarget GetTarget(const char* name);
  kiteSprite* GetSprite(const char* name);
  kiteAnimation* GetAnimation(const char* name);
  kiteFont* GetFont(const char* name);
  kiteParticleSystem* GetParticleSystem(const char* name);
  kiteDistortionMesh* GetDistortionMesh(const char* name);

  // The descriptions of a kind, newest first, linked through ResDesc::next.
  const ResDesc* FirstDesc(int kind) const;
  const ResDesc* FindDesc(int kind, const char* name) const { return Find(kind, name); }

 private:
  friend class ResScriptParser;

  void Parse(const char* scriptName);
  void Clear();
  // Frees and deletes every description of one kind.
  void ClearKind(int kind);
  ResDesc* Find(int kind, const char* name) const;
  void Add(int kind, ResDesc* desc);
  // A described resource of the kind, or (for the file kinds) the named
  // file loaded and registered.
  std::uintptr_t GetNamed(int kind, const char* name);
  std::uintptr_t GetOrLoad(int kind, const char* name, int group);
  // The description's resource for a caller: a description being created
  // records it as used; a caller outside a precache has it handed out.
  std::uintptr_t Hand(ResDesc* desc);
  static void MarkHandedOut(ResDesc* desc);

  KiteEngineRef kite_;
  ResDesc* lists_[RESKIND_COUNT] = {};
  int precaching_ = 0;
  std::vector<ResDesc*> creating_;
};
