// CValueHolder boxes one value behind a reference count; the value is fixed
// at construction, so a new value means a new holder. CValueHolderPointer is
// the handle the texture and font cache gives out for its entries: when the
// last handle to an entry goes, the cache is told, so it can forget the entry.
#pragma once

#include <utility>

#include "App/ref_counter.h"

template <class T>
class CValueHolder : public CRefCounter {
 public:
  explicit CValueHolder(T value) : m_value(std::move(value)) {}

  const T& GetValue() const { return m_value; }

 private:
  const T m_value;
};

template <class T, class Manager>
class CValueHolderPointer {
 public:
  using Holder = CValueHolder<T>;
  // The manager's operation that erases and deletes an entry nobody holds.
  using ReleaseOperation = void (Manager::*)(Holder*);

  CValueHolderPointer() = default;
  CValueHolderPointer(Manager* manager, Holder* holder, ReleaseOperation release)
      : m_holder(holder), m_manager(manager), m_release(release) {
    Take();
  }
  CValueHolderPointer(const CValueHolderPointer& other)
      : m_holder(other.m_holder), m_manager(other.m_manager), m_release(other.m_release) {
    Take();
  }
  CValueHolderPointer& operator=(const CValueHolderPointer& other) {
    CValueHolderPointer copy(other);
    Swap(copy);
    return *this;
  }
  ~CValueHolderPointer() { Release(); }

  void Release() {
    Holder* holder = m_holder;
    Manager* manager = m_manager;
    ReleaseOperation release = m_release;
    m_holder = nullptr;
    m_manager = nullptr;
    m_release = nullptr;
    if (!holder) return;
    holder->DecRef();
    if (holder->GetRefCount() != 0) return;
    if (manager && release) {
      (manager->*release)(holder);
    } else {
      delete holder;
    }
  }

  void Swap(CValueHolderPointer& other) noexcept {
    std::swap(m_holder, other.m_holder);
    std::swap(m_manager, other.m_manager);
    std::swap(m_release, other.m_release);
  }

  // Only for a handle that is not empty.
  const T& GetValue() const { return m_holder->GetValue(); }
  bool IsEmpty() const { return m_holder == nullptr; }

 private:
  void Take() {
    if (m_holder) m_holder->IncRef();
  }

  Holder* m_holder = nullptr;
  Manager* m_manager = nullptr;
  ReleaseOperation m_release = nullptr;
};
