// The intrusive reference count under most application objects: controls,
// cursors, value holders, callbacks, notifications, the element tree. The
// count lives in the object and holders (CPointer) maintain it; DecRef alone
// never deletes. Counts are plain integers: everything runs on one thread.
#pragma once

#include <cstdint>

// Who ends an object's life. Most objects die with their last reference; an
// object that another owner deletes (a control belongs to the entity manager,
// which deletes it after Destroy) must survive its count returning to 0,
// because controls start at 0 and any passing reference, a notification's
// for example, would otherwise take them down with it.
enum class RefOwnership { DeletedAtZero, OwnedElsewhere };

class CRefCounter {
 public:
  explicit CRefCounter(RefOwnership ownership = RefOwnership::DeletedAtZero);
  // A copy is a new object: no references of its own, a new identity.
  CRefCounter(const CRefCounter& other);
  CRefCounter& operator=(const CRefCounter&) { return *this; }
  virtual ~CRefCounter();

  void IncRef() { ++m_refCount; }
  void DecRef() { --m_refCount; }
  std::int32_t GetRefCount() const { return m_refCount; }

  bool IsDeletedAtZero() const { return m_ownership == RefOwnership::DeletedAtZero; }

  // Unique for the whole run, unlike the address, which a later object may
  // reuse. Lets a plain pointer kept as a filter tell its object from a
  // successor at the same place.
  std::uint64_t GetIdentity() const { return m_identity; }

  // True while the object owned elsewhere with this identity exists. Lets a
  // holder that must not keep such an object alive (it cannot: its owner
  // deletes it regardless) find out whether it is still there.
  static bool IsOwnedElsewhereAndLive(std::uint64_t identity);

 private:
  std::int32_t m_refCount = 0;
  RefOwnership m_ownership;
  std::uint64_t m_identity;
};

// What every holder does when it lets go: one reference less, and the object
// is deleted when that was the last one and nobody else owns it.
inline void ReleaseReference(CRefCounter* object) {
  if (!object) return;
  object->DecRef();
  if (object->GetRefCount() == 0 && object->IsDeletedAtZero()) delete object;
}
