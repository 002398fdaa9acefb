// A two-state box that toggles on click, drawn with its on or off image
// stretched over the control's rect.
#pragma once

#include "Entities/gui_control.h"
#include "Entities/owned_image.h"

class CCheckBox : public CGUIControl {
 public:
  void Render() override;
  // On a release over the box the state toggles, whether or not the box is
  // enabled; then the action as for any control.
  void OnMouseButton(bool down) override;

  int GetState() const { return m_state; }
  // No action.
  void SetState(int state) { m_state = state; }
  void SetOnImage(OwnedImage image) { m_on = std::move(image); }
  void SetOffImage(OwnedImage image) { m_off = std::move(image); }

 private:
  int m_state = 0;
  OwnedImage m_on = NoImage();
  OwnedImage m_off = NoImage();
};
