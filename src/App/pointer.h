// CPointer: the strong pointer to a CRefCounter object. While it holds an
// object, that object's count includes one for this pointer; letting go of
// the last reference deletes the object (unless another owner has it).
#pragma once

#include <utility>

#include "App/ref_counter.h"

template <class T>
class CPointer {
 public:
  CPointer() = default;
  CPointer(T* object) : m_object(object) { Take(); }
  CPointer(const CPointer& other) : m_object(other.m_object) { Take(); }
  CPointer(CPointer&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  ~CPointer() { Release(); }

  // The new reference is taken before the old one goes, so assigning the
  // object the pointer already holds never lets its count touch 0.
  CPointer& operator=(T* object) {
    CPointer(object).Swap(*this);
    return *this;
  }
  CPointer& operator=(const CPointer& other) {
    CPointer(other).Swap(*this);
    return *this;
  }
  CPointer& operator=(CPointer&& other) noexcept {
    CPointer(std::move(other)).Swap(*this);
    return *this;
  }

  void Release() {
    T* object = m_object;
    m_object = nullptr;
    ReleaseReference(object);
  }

  void Swap(CPointer& other) noexcept { std::swap(m_object, other.m_object); }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  bool IsNull() const { return m_object == nullptr; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  void Take() {
    if (m_object) m_object->IncRef();
  }

  T* m_object = nullptr;
};

// Lets the script binding hand a counted pointer to scripts, which then hold
// a reference of their own until their value is collected.
template <class T>
T* get_pointer(const CPointer<T>& pointer) {
  return pointer.Get();
}
