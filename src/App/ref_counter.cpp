/*
 * Tracks which objects owned elsewhere still exist: each one's constructor, copies included, adds
 * a fresh identity to a process-wide set and its destructor removes it, so IsOwnedElsewhereAndLive
 * answers by lookup.
 */
#include "App/ref_counter.h"

#include <unordered_set>

namespace {

// Identities of the objects owned elsewhere that exist now.
std::unordered_set<std::uint64_t>& LiveOwnedElsewhere() {
  static auto* live = new std::unordered_set<std::uint64_t>;
  return *live;
}

std::uint64_t NextIdentity() {
  static std::uint64_t next = 0;
  // Starts at 1, so 0 is never an identity.
  return ++next;
}

}  // namespace

CRefCounter::CRefCounter(RefOwnership ownership) : m_ownership(ownership), m_identity(NextIdentity()) {
  if (!IsDeletedAtZero()) LiveOwnedElsewhere().insert(m_identity);
}

CRefCounter::CRefCounter(const CRefCounter& other) : m_ownership(other.m_ownership), m_identity(NextIdentity()) {
  if (!IsDeletedAtZero()) LiveOwnedElsewhere().insert(m_identity);
}

CRefCounter::~CRefCounter() {
  if (!IsDeletedAtZero()) LiveOwnedElsewhere().erase(m_identity);
}

bool CRefCounter::IsOwnedElsewhereAndLive(std::uint64_t identity) { return LiveOwnedElsewhere().count(identity) != 0; }
