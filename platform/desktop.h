// What the desktop gives a program: the per-user data folder and opening a
// file or address with the desktop's handler.
#pragma once

#include <string>

namespace platform {

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share;
// native form with a trailing '/'.
std::string UserDataFolder();

// Opens a file or address with the desktop's handler (xdg-open). The target
// is passed as one argument, never through a shell. True when the handler
// could be started.
bool OpenWithDesktop(const std::string& target);

}  // namespace platform
