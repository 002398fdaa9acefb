// The one engine object of the process. Its constructor stores its address
// here; entities take it as their owner, and script functions and the static
// engine callbacks reach the managers through it. Code below the engine
// object only ever needs the pointer, so this header carries no definition of
// the class.
#pragma once

namespace ROZOFramework {

class CEngine;

extern CEngine* g_pEngine;

}  // namespace ROZOFramework
