// Intrusive reference counting for the XML nodes and the timed actions.
// The count lives in the object; holders (CountedRef) maintain it. An object
// starts with no holders and is deleted, through its virtual destructor, when
// the last holder lets go. Counts are plain integers: one thread only.
#pragma once

#include <cstddef>
#include <utility>

namespace ROZOFramework {

class RefCounted {
 public:
  RefCounted() = default;
  // A copy is a new object: it starts without holders of its own.
  RefCounted(const RefCounted&) : m_refCount(0) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
  virtual ~RefCounted() = default;

  void AddRef() { ++m_refCount; }
  // Drops one reference; the object deletes itself when that was the last.
  void Release() {
    if (m_refCount-- == 1) delete this;
  }
  int GetRefCount() const { return m_refCount; }

 private:
  int m_refCount = 0;
};

// A holder that owns one reference to a RefCounted object (or holds null).
template <class T>
class CountedRef {
 public:
  CountedRef() = default;
  CountedRef(std::nullptr_t) {}
  CountedRef(T* object) : m_object(object) { Take(); }
  CountedRef(const CountedRef& other) : m_object(other.m_object) { Take(); }
  CountedRef(CountedRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  template <class U>
  CountedRef(const CountedRef<U>& other) : m_object(other.Get()) {
    Take();
  }
  ~CountedRef() { Drop(); }

  // Copy-and-swap keeps self-assignment and assigning a holder of the same
  // object from ever dropping the count to zero in between.
  CountedRef& operator=(CountedRef other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }

  void Reset() { CountedRef().Swap(*this); }
  void Swap(CountedRef& other) noexcept { std::swap(m_object, other.m_object); }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  friend bool operator==(const CountedRef& a, const CountedRef& b) { return a.m_object == b.m_object; }
  friend bool operator!=(const CountedRef& a, const CountedRef& b) { return a.m_object != b.m_object; }

 private:
  void Take() {
    if (m_object) m_object->AddRef();
  }
  void Drop() {
    if (m_object) m_object->Release();
    m_object = nullptr;
  }

  T* m_object = nullptr;
};

}  // namespace ROZOFramework
