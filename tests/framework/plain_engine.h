// The engine object as the tests hold it on its own.
#pragma once

#include "framework/engine.h"

// The engine object's destructor is not virtual: it is deleted through its
// most derived type, which this one, being final, always is.
class PlainEngine final : public ROZOFramework::CEngine {};
