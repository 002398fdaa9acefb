// Ownership: a comic screen belongs to the entity manager from its
// construction on; scripts hold it through CEntityRef.
#include "Screens/bind_comic_screen.h"

#include "Entities/entity_binding.h"
#include "Screens/comic_screen.h"

void RegisterComicScreenClass(lua_State* L) { luabind::module(L)[EntityClass<ComicScreen>("ComicScreen")]; }
