// The intrusive reference count under most application objects: controls,
// cursors, value holders, callbacks, notifications, the element tree. The
// count lives in the object and holders (CPointer) maintain it; DecRef alone
// never deletes. Counts are plain integers: everything runs on one thread.
#pragma once

#include <cstdint>

#include "engine/kite_live_id.h"

// Who ends an object's life. Most objects die with their last reference; an
// object that another owner deletes (a control belongs to the entity manager,
// which deletes it after Destroy) must survive its count returning to 0,
// because controls start at 0 and any passing reference, a notification's
// for example, would otherwise take them down with it.
enum class RefOwnership { DeletedAtZero, OwnedElsewhere };

class CRefCounter {
 public:
  explicit CRefCounter(RefOwnership ownership = RefOwnership::DeletedAtZero) : m_ownership(ownership) {}
  // A copy is a new object: no references of its own, a new identity.
  CRefCounter(const CRefCounter& other) : m_ownership(other.m_ownership) {}
  CRefCounter& operator=(const CRefCounter&) { return *this; }
  virtual ~CRefCounter() = default;

  void IncRef() { ++m_refCount; }
  void DecRef() { --m_refCount; }
  std::int32_t GetRefCount() const { return m_refCount; }

  bool IsDeletedAtZero() const { return m_ownership == RefOwnership::DeletedAtZero; }

  // The object's live id (see kite_live_id.h): unique for the whole run,
  // unlike the address, which a later object may reuse. A holder that must
  // not keep the object alive (a filter that only compares, or a holder of
  // an object owned elsewhere, whose owner deletes it regardless) keeps a
  // kiteLivePtr to it.
  std::uint64_t GetIdentity() const { return m_identity.Get(); }

 private:
  std::int32_t m_refCount = 0;
  RefOwnership m_ownership;
  kiteLiveId m_identity;
};

// How kiteLivePtr reads a counted object's live id.
inline std::uint64_t kiteLiveIdOf(const CRefCounter& object) { return object.GetIdentity(); }

// What every holder does when it lets go: one reference less, and the object
// is deleted when that was the last one and nobody else owns it.
inline void ReleaseReference(CRefCounter* object) {
  if (!object) return;
  object->DecRef();
  if (object->GetRefCount() == 0 && object->IsDeletedAtZero()) delete object;
}
