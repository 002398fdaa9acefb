// The script face of the region entity and the mouse holder: one
// registration function per start-up row. The binding library stays in
// bind_regions.cpp.
#pragma once

struct lua_State;

// "CRegionEntity" (with its script constructor) and "CreateRegionEntity".
void RegisterRegionClasses(lua_State* L);

// "CMouseHolder": a class without methods of its own; scripts reach the one
// holder through the global "MouseHolder".
void RegisterMouseHolderClass(lua_State* L);
