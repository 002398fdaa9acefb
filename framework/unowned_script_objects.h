// The objects that scripts construct and nobody owns: an entity made by a
// script constructor, which is not handed to the entity manager, and the
// like. They are kept here until an owner takes one (the entity manager, a
// sequence), and the rest are deleted when the entity manager goes, just
// before it deletes its own entities. A script value never deletes them.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace ROZOFramework {

class CEntity;

class CUnownedScriptObjects {
 public:
  static CUnownedScriptObjects& Instance();

  CUnownedScriptObjects(const CUnownedScriptObjects&) = delete;
  CUnownedScriptObjects& operator=(const CUnownedScriptObjects&) = delete;

  // Keeps the object until it is released or deleted here. Keeping one
  // twice keeps it once.
  template <class T>
  void Keep(T* object) {
    if (!object) return;
    KeepObject(Key(object), EntityKey(object), object, [](void* kept) { delete static_cast<T*>(kept); });
  }
  // An owner took the object: it is forgotten, not deleted. Objects never
  // kept are ignored.
  template <class T>
  void Release(const T* object) {
    if (object) ReleaseObject(Key(object));
  }
  template <class T>
  bool Holds(const T* object) const {
    return object && HoldsObject(Key(object));
  }

  // Deletes every object still kept, the newest first. An object's
  // destructor may release or keep others meanwhile.
  void DeleteAll();
  std::size_t Count() const { return m_objects.size(); }

 private:
  using Deleter = void (*)(void* kept);
  struct Entry {
    const void* key;
    const void* entityKey;  // the entity part of an entity, else null
    void* kept;             // the pointer Keep was given, for its deleter
    Deleter deleter;
  };

  CUnownedScriptObjects() = default;

  // The address of the whole object, whatever base it is seen through, so
  // that a release through any base finds the entry that Keep made.
  template <class T>
  static const void* Key(const T* object) {
    if constexpr (std::is_polymorphic_v<T>)
      return dynamic_cast<const void*>(object);
    else
      return object;
  }

  // An entity's destructor releases it through its entity part, the only
  // address it knows of itself by then.
  template <class T>
  static const void* EntityKey(const T* object) {
    if constexpr (std::is_base_of_v<CEntity, T>)
      return static_cast<const CEntity*>(object);
    else
      return nullptr;
  }

  void KeepObject(const void* key, const void* entityKey, void* kept, Deleter deleter);
  void ReleaseObject(const void* key);
  bool HoldsObject(const void* key) const;

  std::vector<Entry> m_objects;
};

}  // namespace ROZOFramework
