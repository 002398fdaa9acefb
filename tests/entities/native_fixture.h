// Native tests of the animation family: an entity manager the entities
// report to, steps of a binary-exact length, and the rows that reach
// "Log.html" in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/app/script_error_capture.h"
#include "tests/framework/entity_probe.h"
#include "tests/framework/temp_folder.h"

namespace entitiestest {

constexpr float kStep = 0.125f;

// Rows of "Log.html" in a fresh folder, counted by what they say.
class LogCapture : public apptest::ScriptErrorCapture {
 public:
  // How often the text occurs in the log file.
  int Count(const std::string& text) const {
    const std::string html = frameworktest::ReadFile(Folder() / "Log.html");
    int count = 0;
    for (std::size_t at = html.find(text); at != std::string::npos; at = html.find(text, at + 1)) ++count;
    return count;
  }
};

class NativeTest : public entitytest::EntityTest {
 protected:
  // Frames of the manager, each with the same step.
  void Step(int frames, float dt = kStep) {
    for (int i = 0; i < frames; ++i) manager->Update(dt);
  }
};

}  // namespace entitiestest
