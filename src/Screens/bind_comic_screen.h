// The script face of the comic screen.
#pragma once

struct lua_State;

// "ComicScreen": a script class without base, constructor or methods, so
// that a comic screen handed to a script arrives as itself.
void RegisterComicScreenClass(lua_State* L);
