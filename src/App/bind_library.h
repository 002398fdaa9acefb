// Opening the binding library on a script state. The script host opens it
// on its own state; the classes' script faces (bind_app.cpp and the other
// binding files) call scripts through that host, so this stays apart from
// them and knows the host's error handler only as an argument.
#pragma once

struct lua_State;

// Opens the binding library on L, sends its protected calls through
// `errorHandler`, and makes a native exception's script error read as the
// exception's own message.
void OpenScriptBindingLibrary(lua_State* L, int (*errorHandler)(lua_State*));
