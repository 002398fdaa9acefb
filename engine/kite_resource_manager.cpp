/*
 * Keeps one linked list of descriptions per kind, newest first, filled by the script parser and by
 * GetOrLoad through Add, and emptied by ClearKind, which deletes them. Every request passes
 * through Hand, which uses the stack of descriptions being created to learn which resource was
 * made from which. A request made during another description's creation adds the requested
 * description to that maker's uses. A top-level request outside a precache marks the description,
 * and everything it used, as handed out. PurgeUnused relies on those marks and links to free only
 * what nothing still depends on.
 */
#include "engine/kite_resource_manager.h"

#include "engine/kite_resource_script.h"

kiteResourceManager::kiteResourceManager(const char* scriptName) { Parse(scriptName); }

kiteResourceManager::~kiteResourceManager() { Clear(); }

void kiteResourceManager::ChangeScript(const char* scriptName) {
  Clear();
  Parse(scriptName);
}

void kiteResourceManager::Parse(const char* scriptName) {
  if (!scriptName) return;
  ResScriptParser(*this).ParseScript(scriptName, nullptr);
  // The records only keep includes from being parsed twice within one parse.
  ClearKind(RESKIND_SCRIPT);
}

void kiteResourceManager::Clear() {
  for (int kind = 0; kind < RESKIND_COUNT; ++kind) ClearKind(kind);
}

// The head is unlinked before the delete, so the list never points at freed memory; Free comes
// first so the resource is released along with its description.
void kiteResourceManager::ClearKind(int kind) {
  while (ResDesc* desc = lists_[kind]) {
    lists_[kind] = desc->next;
    desc->Free();
    delete desc;
  }
}

// precaching_ is a counter rather than a flag, so Hand leaves these top-level requests unmarked;
// clearing complete also ends the outer loop, so no later kind is tried.
bool kiteResourceManager::Precache(int group) {
  ++precaching_;
  bool complete = true;
  for (int kind = RESKIND_SCRIPT + 1; kind < RESKIND_COUNT && complete; ++kind) {
    for (ResDesc* desc = lists_[kind]; desc; desc = desc->next) {
      if (group && desc->resgroup != group) continue;
      if (!Hand(desc)) {
        complete = false;
        break;
      }
    }
  }
  --precaching_;
  return complete;
}

void kiteResourceManager::Purge(int group) {
  for (int kind = RESKIND_SCRIPT + 1; kind < RESKIND_COUNT; ++kind) {
    for (ResDesc* desc = lists_[kind]; desc; desc = desc->next) {
      if (!group || desc->resgroup == group) desc->Free();
    }
  }
}

// Example: a sprite in group 2 was precached from a texture in group 1, and neither was handed
// out. PurgeUnused(1) keeps the sprite because it is outside the group, the walk then reaches the
// texture, and so the texture is not freed.
void kiteResourceManager::PurgeUnused(int group) {
  std::vector<ResDesc*> kept;
  std::vector<ResDesc*> candidates;
  for (int kind = RESKIND_SCRIPT + 1; kind < RESKIND_COUNT; ++kind) {
    for (ResDesc* desc = lists_[kind]; desc; desc = desc->next) {
      if (!desc->handle) continue;
      const bool inGroup = !group || desc->resgroup == group;
      if (inGroup && !desc->handedOut) {
        candidates.push_back(desc);
      } else {
        kept.push_back(desc);
      }
    }
  }
  // What a kept resource was made from stays with it, and so on down.
  std::vector<ResDesc*> keepWalk = kept;
  std::vector<ResDesc*> keep;
  // keep is searched before each push, so every description is walked at most once, which also
  // ends any cycle in uses.
  while (!keepWalk.empty()) {
    ResDesc* desc = keepWalk.back();
    keepWalk.pop_back();
    for (ResDesc* used : desc->uses) {
      bool known = false;
      for (ResDesc* k : keep) known = known || k == used;
      if (known) continue;
      keep.push_back(used);
      keepWalk.push_back(used);
    }
  }
  for (ResDesc* desc : candidates) {
    bool needed = false;
    for (ResDesc* k : keep) needed = needed || k == desc;
    if (!needed) desc->Free();
  }
}

// Stopping at an already marked description keeps shared uses from being walked twice and ends
// cycles.
void kiteResourceManager::MarkHandedOut(ResDesc* desc) {
  if (desc->handedOut) return;
  desc->handedOut = true;
  for (ResDesc* used : desc->uses) MarkHandedOut(used);
}

// Get may run Create, which can request other resources through this manager and come back here;
// the top of creating_ is then the description that asked. The push and pop bracket exactly that
// one Get.
std::uintptr_t kiteResourceManager::Hand(ResDesc* desc) {
  ResDesc* maker = creating_.empty() ? nullptr : creating_.back();
  creating_.push_back(desc);
  const std::uintptr_t resource = desc->Get(this);
  creating_.pop_back();
  // A description that failed may be thrown away: nothing records it.
  if (!resource) return 0;
  if (maker) {
    bool known = false;
    for (ResDesc* used : maker->uses) known = known || used == desc;
    // uses holds each description at most once, however often the maker requests it.
    if (!known) maker->uses.push_back(desc);
  } else if (precaching_ == 0) {
    MarkHandedOut(desc);
  }
  return resource;
}

const ResDesc* kiteResourceManager::FirstDesc(int kind) const {
  return (kind >= 0 && kind < RESKIND_COUNT) ? lists_[kind] : nullptr;
}

ResDesc* kiteResourceManager::Find(int kind, const char* name) const {
  if (!name || kind < 0 || kind >= RESKIND_COUNT) return nullptr;
  for (ResDesc* desc = lists_[kind]; desc; desc = desc->next) {
    if (desc->name == name) return desc;
  }
  return nullptr;
}

// Pushing at the front is what makes every list newest first; the list takes ownership until
// ClearKind.
void kiteResourceManager::Add(int kind, ResDesc* desc) {
  desc->next = lists_[kind];
  lists_[kind] = desc;
}

std::uintptr_t kiteResourceManager::GetNamed(int kind, const char* name) {
  ResDesc* desc = Find(kind, name);
  return desc ? Hand(desc) : 0;
}

std::uintptr_t kiteResourceManager::GetOrLoad(int kind, const char* name, int group) {
  if (!name) return 0;
  if (ResDesc* desc = Find(kind, name)) return Hand(desc);
  // Only the file kinds come here, so the new description is a file one.
  std::unique_ptr<ResDesc> desc = NewResDesc(kind);
  static_cast<RFileDesc&>(*desc).filename = name;
  desc->name = name;
  desc->resgroup = group;
  ResDesc* loaded = desc.get();
  // Hand runs before Add, so a failed load is destroyed with the unique_ptr and the next request
  // tries the file again.
  const std::uintptr_t resource = Hand(loaded);
  if (resource) Add(kind, desc.release());
  return resource;
}

void* kiteResourceManager::GetResource(const char* name, int group) {
  return reinterpret_cast<void*>(GetOrLoad(RESKIND_RESOURCE, name, group));
}

kiteTexture kiteResourceManager::GetTexture(const char* name, int group) {
  return GetOrLoad(RESKIND_TEXTURE, name, group);
}

// Effects are kept in the RESKIND_SOUND list.
kiteEffect kiteResourceManager::GetEffect(const char* name, int group) {
  return static_cast<kiteEffect>(GetOrLoad(RESKIND_SOUND, name, group));
}

kiteMusic kiteResourceManager::GetMusic(const char* name, int group) {
  return static_cast<kiteMusic>(GetOrLoad(RESKIND_MUSIC, name, group));
}

kiteStream kiteResourceManager::GetStream(const char* name, int group) {
  return static_cast<kiteStream>(GetOrLoad(RESKIND_STREAM, name, group));
}

kiteStringTable* kiteResourceManager::GetStringTable(const char* name, int group) {
  return reinterpret_cast<kiteStringTable*>(GetOrLoad(RESKIND_STRINGTABLE, name, group));
}

// The described kinds go through GetNamed, so an unknown name yields 0 and never loads a file.
kiteTarget kiteResourceManager::GetTarget(const char* name) {
  return GetNamed(RESKIND_TARGET, name);
}

kiteSprite* kiteResourceManager::GetSprite(const char* name) {
  return reinterpret_cast<kiteSprite*>(GetNamed(RESKIND_SPRITE, name));
}

kiteAnimation* kiteResourceManager::GetAnimation(const char* name) {
  return reinterpret_cast<kiteAnimation*>(GetNamed(RESKIND_ANIMATION, name));
}

kiteFont* kiteResourceManager::GetFont(const char* name) {
  return reinterpret_cast<kiteFont*>(GetNamed(RESKIND_FONT, name));
}

kiteParticleSystem* kiteResourceManager::GetParticleSystem(const char* name) {
  return reinterpret_cast<kiteParticleSystem*>(GetNamed(RESKIND_PARTICLE, name));
}

kiteDistortionMesh* kiteResourceManager::GetDistortionMesh(const char* name) {
  return reinterpret_cast<kiteDistortionMesh*>(GetNamed(RESKIND_DISTORTION, name));
}
