// One line of a level's task panel: a kind of object to find, one or several
// of them. The singular text key is the task's identity; the plural key is
// shown while more than one object is still open. Found objects move from
// the set still to find to the set on the way until their flight to the
// panel ends. A level screen keeps its own copy of every task it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "engine/kite_live_id.h"

class CTask {
 public:
  explicit CTask(const std::string& textSingular, const std::string& textPlural = std::string())
      : m_textSingular(textSingular), m_textPlural(textPlural) {}

  void AddObject(const std::string& name) { m_objects.insert(name); }
  bool HasObject(const std::string& name) const { return m_objects.count(name) != 0; }
  const std::string& GetTextSingular() const { return m_textSingular; }
  const std::string& GetTextPlural() const { return m_textPlural; }
  unsigned GetNumberOfObjects() const { return static_cast<unsigned>(m_objects.size()); }
  unsigned GetNumberOfObjectsOnTheWay() const { return static_cast<unsigned>(m_objectsOnTheWay.size()); }
  const std::set<std::string>& GetObjects() const { return m_objects; }

  // The name is on its way to the panel, also when it was not listed as
  // still to find.
  void OnObjectFound(const std::string& name) {
    m_objects.erase(name);
    m_objectsOnTheWay.insert(name);
  }
  void OnObjectArrived(const std::string& name) { m_objectsOnTheWay.erase(name); }

  // Scripts may keep a task the level lent them past the level; the id
  // tells them it is gone.
  std::uint64_t GetLiveId() const { return m_liveId.Get(); }

 private:
  kiteLiveId m_liveId;
  std::string m_textSingular;
  std::string m_textPlural;
  std::set<std::string> m_objects;
  std::set<std::string> m_objectsOnTheWay;
};
