// One reference on the engine object, held for as long as its owner lives.
// A copy takes a reference of its own, so objects that copy their fields
// (meshes, resource descriptions) keep the engine counted right without a
// hand-written copy constructor.
#pragma once

#include "engine/kite.h"

class KiteEngineRef {
 public:
  KiteEngineRef() : kite_(kiteCreate(KITE_VERSION)) {}
  KiteEngineRef(const KiteEngineRef&) : KiteEngineRef() {}
  // Both sides already hold a reference each; nothing changes hands.
  KiteEngineRef& operator=(const KiteEngineRef&) { return *this; }
  ~KiteEngineRef() {
    if (kite_) kite_->Release();
  }

  Kite* operator->() const { return kite_; }
  Kite* get() const { return kite_; }

 private:
  Kite* kite_;
};
