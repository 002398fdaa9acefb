// The shape of the element tree: a root owns its children, holding one
// reference on each, a leaf knows its parent through a plain pointer, and a
// branch is both. T is the element class, which must derive from
// CTreeLeave<T> and offer GetZ() for sorting.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "App/pointer.h"
#include "App/ref_counter.h"

template <class T>
class CTreeLeave;

template <class T>
class CTreeRoot : public virtual CRefCounter {
 public:
  // In insertion order (after sorting, in ascending z). The root holds a
  // reference on each; the list holds plain pointers so that a child which
  // is being destroyed can be taken out without touching it again.
  using Children = std::vector<T*>;

  CTreeRoot() = default;
  CTreeRoot(const CTreeRoot&) = delete;
  CTreeRoot& operator=(const CTreeRoot&) = delete;
  ~CTreeRoot() override { ClearChildren(); }

  const Children& GetChildren() const { return m_children; }

  // Appends the child with its parent link set to this root. A child that
  // hangs under another root is taken from there first, so it is never in
  // two lists.
  void AddChild(T* child) {
    if (!child) return;
    child->IncRef();
    CTreeLeave<T>& leaf = *child;
    if (leaf.m_parent) leaf.m_parent->RemoveChild(child);
    leaf.m_parent = this;
    leaf.m_self = child;
    m_children.push_back(child);
  }

  void MarkForSorting() { m_treeFlags |= kNeedsSorting; }
  bool NeedsSorting() const { return (m_treeFlags & kNeedsSorting) != 0; }

  // Ascending z; children of equal z keep their insertion order.
  void SortChildren() {
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const T* a, const T* b) { return a->GetZ() < b->GetZ(); });
    m_treeFlags &= ~kNeedsSorting;
  }

  void SortChildrenIfMarked() {
    if (NeedsSorting()) SortChildren();
  }

  // Calls step on each child in list order, holding a reference to the
  // child for the duration, so a step that drops the last other reference
  // does not pull the child away under itself.
  template <class Step>
  void ForEachChild(Step step) {
    for (std::size_t i = 0; i < m_children.size(); ++i) {
      CPointer<T> child(m_children[i]);
      step(*child);
    }
  }

 protected:
  // Parent links go first, so the children that die with the list do not
  // try to take themselves out of it while it is being freed.
  void ClearChildren() {
    Children children;
    children.swap(m_children);
    for (T* child : children) static_cast<CTreeLeave<T>&>(*child).m_parent = nullptr;
    for (T* child : children) ReleaseReference(child);
  }

 private:
  friend class CTreeLeave<T>;
  static constexpr unsigned kNeedsSorting = 1u;

  // Takes the child out of the list and lets go of the list's reference.
  void RemoveChild(T* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    ReleaseReference(child);
  }

  // A child being destroyed only leaves the list: its reference goes with it.
  void ForgetDyingChild(const T* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
  }

  unsigned m_treeFlags = 0;
  Children m_children;
};

template <class T>
class CTreeLeave : public virtual CRefCounter {
 public:
  CTreeLeave() = default;
  CTreeLeave(const CTreeLeave&) = delete;
  CTreeLeave& operator=(const CTreeLeave&) = delete;
  ~CTreeLeave() override {
    if (m_parent) m_parent->ForgetDyingChild(m_self);
    m_parent = nullptr;
  }

  CTreeRoot<T>* GetParent() const { return m_parent; }

 private:
  friend class CTreeRoot<T>;

  CTreeRoot<T>* m_parent = nullptr;
  // This leaf as its parent lists it, noted when it was added: by the time
  // this destructor runs the element is no longer a T to convert to.
  const T* m_self = nullptr;
};

template <class T>
class CTreeBranch : public CTreeRoot<T>, public CTreeLeave<T> {};
