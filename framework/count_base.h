// Counts the live objects of the entity hierarchy, so that shutdown can
// report entities that were never freed.
#pragma once

namespace ROZOFramework {

class CCountBase {
 public:
  CCountBase() { ++s_liveCount; }
  CCountBase(const CCountBase&) { ++s_liveCount; }
  CCountBase& operator=(const CCountBase&) = default;
  virtual ~CCountBase() { --s_liveCount; }

  static int GetLiveCount() { return s_liveCount; }

 private:
  static inline int s_liveCount = 0;
};

}  // namespace ROZOFramework
