/*
 * Gives the button and list box listener operations empty default bodies, so an owner overrides
 * only the ones it needs.
 */
#include "framework/gui_listeners.h"

namespace ROZOFramework {

void CButtonListener::OnButtonPress(const std::string&) {}
void CButtonListener::OnButtonRelease(const std::string&) {}
void CButtonListener::OnButtonEnter(const std::string&) {}
void CButtonListener::OnButtonLeave(const std::string&) {}

void CListboxListener::OnItemSelect(const std::string&, const std::string&) {}

}  // namespace ROZOFramework
