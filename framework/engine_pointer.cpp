#include "framework/engine_pointer.h"

namespace ROZOFramework {

// Null until the engine object is constructed.
CEngine* g_pEngine = nullptr;

}  // namespace ROZOFramework
