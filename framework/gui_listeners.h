// How the framework's GUI entities tell their owner what happened to them.
// Owners implement only the operations they care about; the others stay
// empty.
#pragma once

#include <string>

namespace ROZOFramework {

// Events of a button, each with the button's name.
class CButtonListener {
 public:
  virtual ~CButtonListener() = default;

  // The left button went down on the button.
  virtual void OnButtonPress(const std::string& name);
  // The press ended.
  virtual void OnButtonRelease(const std::string& name);
  // The mouse came over the button.
  virtual void OnButtonEnter(const std::string& name);
  // The mouse left it.
  virtual void OnButtonLeave(const std::string& name);
};

// A press on a list box, with the list box's name.
class CListboxListener {
 public:
  virtual ~CListboxListener() = default;

  virtual void OnItemSelect(const std::string& listboxName, const std::string& text);
};

}  // namespace ROZOFramework
