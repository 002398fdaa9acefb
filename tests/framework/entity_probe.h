// Test entities that write what happens to them into a shared journal, and a
// fixture that owns the entity manager the entities report to.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/entity.h"
#include "framework/entity_manager.h"

namespace entitytest {

using Journal = std::vector<std::string>;

// Journals every virtual operation with its tag ("update:a", "render:a",
// "focus-set:a", ...). Hooks let a test act from inside Update and Render.
class ProbeEntity : public ROZOFramework::CEntity {
 public:
  ProbeEntity(Journal* journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {
    SetName(m_tag);
  }

  void Update(float) override {
    Note("update");
    if (onUpdate) onUpdate();
  }
  void Render() override {
    Note("render");
    if (onRender) onRender();
  }
  void OnFocusSet() override { Note("focus-set"); }
  void OnFocusReleased() override { Note("focus-released"); }
  void OnAdded() override { Note("added"); }
  void OnAttached() override { Note("attached"); }
  void OnPositionChanged() override {
    Note("position");
    CEntity::OnPositionChanged();
  }
  void OnScaleChanged() override {
    Note("scale");
    CEntity::OnScaleChanged();
  }

  std::function<void()> onUpdate;
  std::function<void()> onRender;

 private:
  void Note(const char* what) { m_journal->push_back(std::string(what) + ":" + m_tag); }

  Journal* m_journal;
  std::string m_tag;
};

class EntityTest : public ::testing::Test {
 protected:
  // A probe handed to the manager; it is admitted by the next update.
  ProbeEntity* Add(const std::string& tag) {
    auto* entity = new ProbeEntity(&journal, tag);
    manager->AddEntity(entity);
    return entity;
  }

  // A probe handed to the manager and admitted at once.
  ProbeEntity* Admit(const std::string& tag) {
    ProbeEntity* entity = Add(tag);
    manager->Update(0);
    journal.clear();
    return entity;
  }

  // The journal entries that start with the prefix, in order.
  Journal Entries(const std::string& prefix) const {
    Journal picked;
    for (const std::string& entry : journal) {
      if (entry.rfind(prefix, 0) == 0) picked.push_back(entry);
    }
    return picked;
  }

  Journal journal;
  std::unique_ptr<ROZOFramework::CEntityManager> manager = std::make_unique<ROZOFramework::CEntityManager>();
};

}  // namespace entitytest
