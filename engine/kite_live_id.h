// An engine object's id while it lives. Scripts hold sprites, animations
// and particle systems that others own and may free; what they hold keeps
// the id as well, to tell whether the object is still there before using
// it. A copy is another object: it gets an id of its own, and assignment
// leaves each object's id as it was.
#pragma once

#include <cstdint>

class kiteLiveId {
 public:
  kiteLiveId();
  kiteLiveId(const kiteLiveId& other);
  kiteLiveId& operator=(const kiteLiveId&) { return *this; }
  ~kiteLiveId();

  std::uint64_t Get() const { return id_; }
  static bool IsLive(std::uint64_t id);

 private:
  std::uint64_t id_;
};
