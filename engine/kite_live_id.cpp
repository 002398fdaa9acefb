#include "engine/kite_live_id.h"

#include <unordered_set>

namespace {

std::uint64_t NextId() {
  static std::uint64_t s_lastId = 0;
  return ++s_lastId;
}

// Never destroyed: objects of static storage may outlive any static set.
std::unordered_set<std::uint64_t>& LiveIds() {
  static auto* s_ids = new std::unordered_set<std::uint64_t>;
  return *s_ids;
}

}  // namespace

kiteLiveId::kiteLiveId() : id_(NextId()) { LiveIds().insert(id_); }

kiteLiveId::kiteLiveId(const kiteLiveId&) : kiteLiveId() {}

kiteLiveId::~kiteLiveId() { LiveIds().erase(id_); }

bool kiteLiveId::IsLive(std::uint64_t id) { return LiveIds().count(id) != 0; }
