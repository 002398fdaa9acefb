// How the program tells whether an object that others own and may free is
// still there. Each object that can be held without being owned (entities,
// counted objects, sprites, animations, particle systems, timers, the
// records a level lends) carries a kiteLiveId: a number no other object of
// the run ever gets, live from the object's construction to its
// destruction. A holder keeps the pointer and the number (kiteLivePtr), and
// a freed object, or a new one at the same address, reads as gone.
#pragma once

#include <cstdint>

class kiteLiveId {
 public:
  kiteLiveId();
  // A copy is another object: it gets an id of its own, and assignment
  // leaves each object's id as it was.
  kiteLiveId(const kiteLiveId& other);
  kiteLiveId& operator=(const kiteLiveId&) { return *this; }
  ~kiteLiveId();

  std::uint64_t Get() const { return id_; }
  // Never true for 0, which no object has.
  static bool IsLive(std::uint64_t id);

 private:
  std::uint64_t id_;
};

// The live id of an object that carries one as GetLiveId(); a class that
// names it otherwise gives an overload of its own beside its declaration,
// found through the class's namespace.
template <class T>
auto kiteLiveIdOf(const T& object) -> decltype(object.GetLiveId()) {
  return object.GetLiveId();
}

// A pointer to an object that its owner may free behind the holder's back:
// it reads as null once the object is gone.
template <class T>
class kiteLivePtr {
 public:
  kiteLivePtr() = default;
  explicit kiteLivePtr(T* object) { Set(object); }

  void Set(T* object) {
    object_ = object;
    id_ = object ? kiteLiveIdOf(*object) : 0;
  }
  // The object while it lives; null when there is none or it is gone.
  T* Get() const { return IsGone() ? nullptr : object_; }
  // Whether an object was set and has been freed since.
  bool IsGone() const { return object_ && !kiteLiveId::IsLive(id_); }
  // The pointer as it was set, alive or not, for comparisons only.
  T* Raw() const { return object_; }

 private:
  T* object_ = nullptr;
  std::uint64_t id_ = 0;
};
