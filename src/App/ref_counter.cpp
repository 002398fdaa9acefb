#include "App/ref_counter.h"

namespace {

std::uint64_t NextIdentity() {
  static std::uint64_t next = 0;
  return ++next;
}

}  // namespace

CRefCounter::CRefCounter(RefOwnership ownership) : m_ownership(ownership), m_identity(NextIdentity()) {}

CRefCounter::CRefCounter(const CRefCounter& other)
    : m_ownership(other.m_ownership), m_identity(NextIdentity()) {}
